#include "StrovaneShapes/RTF/RTFAttributedText.h"

#include "Platform/Foundation/Unicode.h"
#include "StrovaneShapes/RTF/RTFCodePages.h"
#include "StrovaneShapes/RTF/VUIRTFReader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace zk {

namespace {

int colorByte(double component)
{
    double v = std::round(component * 255);
    if (!(v >= 0))
        return 0;
    return v > 255 ? 255 : int(v);
}

void appendEscaped(std::string& out, std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        size_t before = i;
        char32_t c = decodeUTF8(utf8, i);
        if (i <= before)
            i = before + 1;
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\n':
        case 0x2029: out += "\\par\n"; break;
        case 0x2028: out += "\\line "; break;
        case '\t': out += "\\tab "; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else if (c < 0x20) {
                // other control characters carry nothing in RTF
            } else {
                std::u16string units;
                appendUTF16(units, c);
                for (char16_t u : units)
                    out += "\\u" + std::to_string(int(int16_t(u))) + "?";
            }
        }
    }
}

// Lengths in twentieths of a point, bounded so that hostile values stay
// within the reader's parameter range.
long twips(double points)
{
    double v = std::round(points * 20);
    if (!(v == v))
        return 0;
    return long(std::clamp(v, -1.0e9, 1.0e9));
}

std::string paragraphControls(const std::optional<ParagraphStyle>& style)
{
    std::string out = "\\pard";
    if (!style)
        return out;
    static const char* const alignments[] = {"\\ql", "\\qr", "\\qc", "\\qj", "\\qnatural"};
    out += alignments[style->alignment >= 0 && style->alignment <= 4 ? style->alignment : 4];
    if (style->lineSpacing != 0)
        out += "\\slleading" + std::to_string(twips(style->lineSpacing));
    return out;
}

} // namespace

std::string rtfFromAttributedString(const AttributedString& text)
{
    std::vector<std::string> fonts;
    std::map<std::string, size_t> fontIndex;
    std::vector<RGBAColor> colors;
    auto colorIndexOf = [&](const RGBAColor& c) {
        RGBAColor opaque = c.withAlpha(1);
        for (size_t i = 0; i < colors.size(); ++i)
            if (colorByte(colors[i].red) == colorByte(opaque.red) && colorByte(colors[i].green) == colorByte(opaque.green) &&
                colorByte(colors[i].blue) == colorByte(opaque.blue))
                return i + 1;
        colors.push_back(opaque);
        return colors.size();
    };
    for (const auto& run : text.runs()) {
        const std::string& family = run.attributes.font.family();
        if (!fontIndex.count(family)) {
            fontIndex[family] = fonts.size();
            fonts.push_back(family);
        }
        colorIndexOf(run.attributes.color);
        if (run.attributes.shadow)
            colorIndexOf(run.attributes.shadow->color);
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\n{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        appendEscaped(out, fonts[i]);
        out += ";";
    }
    out += "}\n{\\colortbl;";
    for (const auto& c : colors)
        out += "\\red" + std::to_string(colorByte(c.red)) + "\\green" + std::to_string(colorByte(c.green)) + "\\blue" +
               std::to_string(colorByte(c.blue)) + ";";
    out += "}\n";
    std::u16string_view units = text.string();
    std::optional<ParagraphStyle> paragraph;
    bool paragraphWritten = false;
    for (const auto& run : text.runs()) {
        const TextAttributes& a = run.attributes;
        if (!paragraphWritten || a.paragraphStyle != paragraph) {
            out += paragraphControls(a.paragraphStyle);
            paragraph = a.paragraphStyle;
            paragraphWritten = true;
        }
        long halfPoints = std::lround(a.font.pointSize() * 2);
        // Each run starts from plain character formatting, so attributes a
        // run lacks are not carried over from the one before.
        out += "\\plain\\f" + std::to_string(fontIndex[a.font.family()]) + "\\fs" + std::to_string(halfPoints) +
               (a.font.isBold() ? "\\b" : "\\b0") + (a.font.isItalic() ? "\\i" : "\\i0") + (a.underline ? "\\ul" : "\\ulnone") +
               "\\cf" + std::to_string(colorIndexOf(a.color));
        if (a.kern)
            out += "\\expndtw" + std::to_string(twips(*a.kern));
        if (a.strikethrough)
            out += "\\strike";
        if (a.strokeWidth)
            out += "\\strokewidth" + std::to_string(twips(*a.strokeWidth));
        if (a.shadow)
            out += "\\shad\\shadx" + std::to_string(twips(a.shadow->offset.width)) + "\\shady" +
                   std::to_string(twips(a.shadow->offset.height)) + "\\shadr" + std::to_string(twips(a.shadow->blurRadius)) +
                   "\\shadc" + std::to_string(colorIndexOf(a.shadow->color)) + "\\shada" +
                   std::to_string(std::lround(std::clamp(a.shadow->color.alpha, 0.0, 1.0) * 1000));
        out += " ";
        appendEscaped(out, utf8FromUTF16(units.substr(run.range.location, run.range.length)));
    }
    out += "}";
    return out;
}

namespace {

struct ReaderState {
    int32_t font = 0;
    double size = 12;
    bool bold = false, italic = false, underline = false, strikethrough = false;
    int32_t color = 0;
    std::optional<double> kern, strokeWidth;
    bool shadow = false;
    double shadowX = 0, shadowY = 0, shadowBlur = 0, shadowAlpha = 1;
    int32_t shadowColor = 0;
    // Paragraph formatting, which \plain leaves alone.
    std::optional<ParagraphStyle> paragraph;
    int32_t skipCount = 1;
    bool discard = false;
    uint32_t encoding = RTFEncodingWindowsLatin1;
};

class AttributedRTFReader {
public:
    explicit AttributedRTFReader(std::string_view rtf) : in_(rtf)
    {
        for (const auto& entry : VUIRTFReader::parseRTFontTable(rtf))
            fonts_.push_back(entry);
    }

    AttributedString read()
    {
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                if (stack_.size() >= rtfMaximumGroupDepth || overflow_ > 0)
                    ++overflow_;
                else
                    stack_.push_back(state_);
            } else if (c == '}') {
                ++pos_;
                if (overflow_ > 0)
                    --overflow_;
                else if (!stack_.empty()) {
                    state_ = stack_.back();
                    stack_.pop_back();
                }
            } else if (c == '\\') {
                ++pos_;
                controlWord();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else {
                size_t start = pos_;
                while (pos_ < in_.size() && in_[pos_] != '\\' && in_[pos_] != '{' && in_[pos_] != '}' && in_[pos_] != '\r' &&
                       in_[pos_] != '\n')
                    ++pos_;
                append(in_.substr(start, pos_ - start));
            }
        }
        return out_;
    }

private:
    void append(std::string_view text)
    {
        if (state_.discard || overflow_ > 0 || text.empty())
            return;
        std::string clean;
        for (size_t i = 0; i < text.size();) {
            size_t before = i;
            char32_t c = decodeUTF8(text, i);
            if (i <= before)
                i = before + 1;
            // Control characters other than tab and line break are not text.
            if (c >= 0x20 || c == '\t' || c == '\n')
                appendUTF8(clean, c);
        }
        if (!clean.empty())
            out_.append(clean, attributes());
    }

    TextAttributes attributes() const
    {
        std::string family = Font::userFont(12).family();
        if (state_.font >= 0 && size_t(state_.font) < fonts_.size() && fonts_[size_t(state_.font)].name) {
            const std::string& asked = *fonts_[size_t(state_.font)].name;
            auto known = available_.find(asked);
            if (known == available_.end())
                known = available_.emplace(asked, Font::isFamilyAvailable(asked)).first;
            if (known->second)
                family = asked;
        }
        TextAttributes a;
        a.font = Font(family, state_.size, state_.bold, state_.italic);
        a.underline = state_.underline;
        if (state_.color > 0 && size_t(state_.color) <= colors_.size())
            a.color = colors_[size_t(state_.color) - 1];
        a.kern = state_.kern;
        a.strikethrough = state_.strikethrough;
        a.strokeWidth = state_.strokeWidth;
        a.paragraphStyle = state_.paragraph;
        if (state_.shadow) {
            TextShadow shadow;
            shadow.offset = {state_.shadowX, state_.shadowY};
            shadow.blurRadius = state_.shadowBlur;
            shadow.color = RGBAColor{0, 0, 0, 1};
            if (state_.shadowColor > 0 && size_t(state_.shadowColor) <= colors_.size())
                shadow.color = colors_[size_t(state_.shadowColor) - 1];
            shadow.color.alpha = state_.shadowAlpha;
            a.shadow = shadow;
        }
        return a;
    }

    void controlWord()
    {
        if (pos_ >= in_.size())
            return;
        char c = in_[pos_];
        if (c == '\'') {
            ++pos_;
            int value = 0, digits = 0;
            while (digits < 2 && pos_ < in_.size() && std::isxdigit((unsigned char)in_[pos_])) {
                char h = in_[pos_++];
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            if (digits > 0)
                if (auto text = rtfDecodeBytes(std::string(1, char(value)), state_.encoding))
                    append(*text);
            return;
        }
        if (c == '*') {
            ++pos_;
            state_.discard = true;
            return;
        }
        if (!std::isalpha((unsigned char)c)) {
            size_t start = pos_;
            decodeUTF8(in_, pos_);
            if (pos_ <= start)
                pos_ = start + 1;
            if (c == '\r' || c == '\n')
                append("\n");
            else
                append(in_.substr(start, pos_ - start));
            return;
        }
        size_t start = pos_;
        while (pos_ < in_.size() && std::isalpha((unsigned char)in_[pos_]))
            ++pos_;
        std::string word(in_.substr(start, pos_ - start));
        bool hasParameter = false;
        int64_t parameter = 0;
        if (pos_ < in_.size() && (in_[pos_] == '-' || std::isdigit((unsigned char)in_[pos_]))) {
            bool negative = in_[pos_] == '-';
            if (negative)
                ++pos_;
            while (pos_ < in_.size() && std::isdigit((unsigned char)in_[pos_])) {
                if (parameter <= INT32_MAX)
                    parameter = parameter * 10 + (in_[pos_] - '0');
                ++pos_;
            }
            parameter = std::clamp<int64_t>(negative ? -parameter : parameter, INT32_MIN, INT32_MAX);
            hasParameter = true;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        perform(word, hasParameter, int32_t(parameter));
    }

    void perform(const std::string& word, bool hasParameter, int32_t p)
    {
        static const std::set<std::string, std::less<>> destinations = {
            "fonttbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl",
            "footerr", "footerf", "footnote", "object", "listtable", "listoverridetable", "revtbl", "rsidtbl",
            "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
            "filetbl", "expandedcolortbl"};
        int32_t value = hasParameter ? p : 1;
        if (word == "colortbl") {
            readColorTable();
        } else if (destinations.count(word)) {
            state_.discard = true;
        } else if (word == "par" || word == "line") {
            append("\n");
        } else if (word == "tab") {
            append("\t");
        } else if (word == "f") {
            state_.font = value;
            state_.encoding = value >= 0 && size_t(value) < fonts_.size() ? fonts_[size_t(value)].encoding : RTFEncodingWindowsLatin1;
        } else if (word == "fs") {
            state_.size = value / 2.0;
        } else if (word == "b") {
            state_.bold = value != 0;
        } else if (word == "i") {
            state_.italic = value != 0;
        } else if (word == "ul") {
            state_.underline = value != 0;
        } else if (word == "ulnone") {
            state_.underline = false;
        } else if (word == "cf") {
            state_.color = value;
        } else if (word == "strike") {
            state_.strikethrough = value != 0;
        } else if (word == "expndtw") {
            state_.kern = value / 20.0;
        } else if (word == "expnd") {
            state_.kern = value / 4.0;
        } else if (word == "strokewidth") {
            state_.strokeWidth = value / 20.0;
        } else if (word == "shad") {
            state_.shadow = value != 0;
        } else if (word == "shadx") {
            state_.shadowX = value / 20.0;
        } else if (word == "shady") {
            state_.shadowY = value / 20.0;
        } else if (word == "shadr") {
            state_.shadowBlur = value / 20.0;
        } else if (word == "shadc") {
            state_.shadowColor = value;
        } else if (word == "shada") {
            state_.shadowAlpha = std::clamp(value, 0, 1000) / 1000.0;
        } else if (word == "pard") {
            state_.paragraph.reset();
        } else if (word == "ql" || word == "qr" || word == "qc" || word == "qj" || word == "qnatural") {
            if (!state_.paragraph)
                state_.paragraph.emplace();
            state_.paragraph->alignment = word == "ql" ? 0 : word == "qr" ? 1 : word == "qc" ? 2 : word == "qj" ? 3 : 4;
        } else if (word == "slleading") {
            if (!state_.paragraph)
                state_.paragraph.emplace();
            state_.paragraph->lineSpacing = value / 20.0;
        } else if (word == "plain") {
            ReaderState plain;
            plain.discard = state_.discard;
            plain.skipCount = state_.skipCount;
            plain.paragraph = state_.paragraph;
            state_ = plain;
        } else if (word == "uc") {
            state_.skipCount = value;
        } else if (word == "u") {
            char16_t unit = char16_t(uint32_t(value) & 0xFFFF);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                pendingHigh_ = unit;
            } else {
                std::string text;
                if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh_)
                    appendUTF8(text, char32_t(0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00)));
                else
                    appendUTF8(text, unit >= 0xDC00 && unit <= 0xDFFF ? char32_t(0xFFFD) : char32_t(unit));
                pendingHigh_ = 0;
                append(text);
            }
            for (int32_t i = 0; i < state_.skipCount && pos_ < in_.size(); ++i) {
                if (in_[pos_] == '\\' || in_[pos_] == '{' || in_[pos_] == '}')
                    break;
                size_t before = pos_;
                decodeUTF8(in_, pos_);
                if (pos_ <= before)
                    pos_ = before + 1;
            }
        }
    }

    // Reads "\redR\greenG\blueB;" entries up to the end of the group.
    void readColorTable()
    {
        RGBAColor current{0, 0, 0, 1};
        while (pos_ < in_.size() && in_[pos_] != '}') {
            char c = in_[pos_];
            if (c == ';') {
                if (!firstColorSkipped_)
                    firstColorSkipped_ = true; // the automatic colour
                else
                    colors_.push_back(current);
                current = {0, 0, 0, 1};
                ++pos_;
            } else if (c == '\\') {
                ++pos_;
                size_t start = pos_;
                while (pos_ < in_.size() && std::isalpha((unsigned char)in_[pos_]))
                    ++pos_;
                std::string word(in_.substr(start, pos_ - start));
                int value = 0;
                while (pos_ < in_.size() && std::isdigit((unsigned char)in_[pos_])) {
                    if (value < 1000)
                        value = value * 10 + (in_[pos_] - '0');
                    ++pos_;
                }
                if (pos_ < in_.size() && in_[pos_] == ' ')
                    ++pos_;
                double component = std::min(value, 255) / 255.0;
                if (word == "red")
                    current.red = component;
                else if (word == "green")
                    current.green = component;
                else if (word == "blue")
                    current.blue = component;
                else if (pos_ == start)
                    ++pos_; // a control symbol inside the table
            } else if (c == '{') {
                break; // nested groups belong to the main loop
            } else {
                ++pos_;
            }
        }
    }

    std::string_view in_;
    size_t pos_ = 0;
    ReaderState state_;
    std::vector<ReaderState> stack_;
    size_t overflow_ = 0;
    std::vector<VUIRTFReaderFontTableEntry> fonts_;
    std::vector<RGBAColor> colors_;
    // Whether the fonts asked for exist, looked up once per name.
    mutable std::map<std::string, bool, std::less<>> available_;
    bool firstColorSkipped_ = false;
    char16_t pendingHigh_ = 0;
    AttributedString out_;
};

} // namespace

std::optional<AttributedString> attributedStringFromRTF(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf")
        return std::nullopt;
    return AttributedRTFReader(rtf).read();
}

} // namespace zk
