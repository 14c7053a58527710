#include "StrovaneShapes/RTF/VUIRTFReader.h"

#include "Platform/Foundation/Unicode.h"
#include "StrovaneShapes/RTF/RTFCodePages.h"

#include <array>
#include <map>

namespace zk {

namespace {

struct ControlWordAction {
    void (VUIRTFReader::*operation)(int32_t);
    int32_t defaultValue = 1;
    bool forceValue = false;

    void perform(VUIRTFReader& reader) const { (reader.*operation)(defaultValue); }
    void perform(VUIRTFReader& reader, int32_t parameter) const { (reader.*operation)(forceValue ? defaultValue : parameter); }
};

const std::map<std::string, ControlWordAction, std::less<>>& controlWords()
{
    static const auto table = [] {
        std::map<std::string, ControlWordAction, std::less<>> t;
        t["uc"] = {&VUIRTFReader::actionSetUnicodeSkipCount};
        t["u"] = {&VUIRTFReader::actionAppendUnicodeCharacter};
        t["b"] = {&VUIRTFReader::actionSetBold};
        t["i"] = {&VUIRTFReader::actionSetItalic};
        t["fs"] = {&VUIRTFReader::actionSetFontSize};
        t["f"] = {&VUIRTFReader::actionSetFontNumber};
        t["fonttbl"] = {&VUIRTFReader::actionReadFontTable};
        t["fcharset"] = {&VUIRTFReader::actionSetFontCharacterSet};
        for (const char* word :
             {"page", "cb", "cf", "super", "sub", "nosupersub", "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb",
              "ulnone", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulwave", "ulhwave", "ulldash",
              "ulthldash", "ululdbwave", "par", "pard", "qc", "qj", "ql", "qr", "fi", "li", "ri", "colortbl", "red",
              "green", "blue", "author", "buptim", "comment", "creatim", "doccomm", "footer", "footerf", "footerl",
              "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "header", "headerf", "headerl", "headerr", "info",
              "keywords", "operator", "pict", "printim", "private1", "revtim", "rxe", "stylesheet", "subject", "tc",
              "title", "txe", "xe"})
            t[word] = {&VUIRTFReader::actionSkipDestination};
        return t;
    }();
    return table;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDelimiter(char c, bool withSemicolon)
{
    return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || (withSemicolon && c == ';');
}

} // namespace

AttributedString VUIRTFReader::parseRTFString(std::string_view rtf)
{
    return VUIRTFReader(rtf).attributedString_;
}

std::vector<VUIRTFReaderFontTableEntry> VUIRTFReader::parseRTFontTable(std::string_view rtf)
{
    return VUIRTFReader(rtf).fontTable_;
}

VUIRTFReader::VUIRTFReader(std::string_view rtf) : input_(rtf)
{
    while (!atEnd())
        parseGroup(nullptr);
}

void VUIRTFReader::parseGroup(SemicolonAction semicolonAction)
{
    size_t depthAtEntry = pushedStates_.size() + overflowDepth_;
    bool withSemicolon = semicolonAction != nullptr;
    while (!atEnd()) {
        char c = peek();
        if (c == '}') {
            ++position_;
            closeGroup();
            if (pushedStates_.size() + overflowDepth_ < depthAtEntry)
                return;
        } else if (c == '{') {
            ++position_;
            openGroup();
        } else if (c == '\\') {
            ++position_;
            if (!atEnd() && isLetter(peek()))
                parseKeyword();
            else
                parseControlSymbol();
        } else if (c == '\r' || c == '\n') {
            ++position_;
        } else if (c == ';' && withSemicolon) {
            (this->*semicolonAction)();
        } else {
            std::string_view text = scanUpToDelimiter(withSemicolon);
            if (!currentState_.discardText && overflowDepth_ == 0)
                appendString(text);
        }
    }
}

void VUIRTFReader::openGroup()
{
    if (pushedStates_.size() >= rtfMaximumGroupDepth || overflowDepth_ > 0) {
        ++overflowDepth_;
        return;
    }
    pushedStates_.push_back(currentState_);
    currentState_.cachedStringAttributes.reset();
}

void VUIRTFReader::closeGroup()
{
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (pushedStates_.empty()) {
        currentState_ = VUIRTFReaderState();
        return;
    }
    currentState_ = std::move(pushedStates_.back());
    pushedStates_.pop_back();
}

std::string_view VUIRTFReader::scanUpToDelimiter(bool withSemicolon)
{
    size_t start = position_;
    while (position_ < input_.size() && !isDelimiter(input_[position_], withSemicolon))
        ++position_;
    return input_.substr(start, position_ - start);
}

void VUIRTFReader::skipCharacter()
{
    if (atEnd())
        return;
    size_t i = position_;
    decodeUTF8(input_, i);
    position_ = i > position_ ? i : position_ + 1;
}

void VUIRTFReader::parseKeyword()
{
    size_t start = position_;
    while (!atEnd() && isLetter(peek()))
        ++position_;
    std::string_view word = input_.substr(start, position_ - start);
    const auto& table = controlWords();
    auto action = table.find(word);
    if (!atEnd() && (isDigit(peek()) || peek() == '-')) {
        bool negative = peek() == '-';
        if (negative)
            ++position_;
        int64_t value = 0;
        while (!atEnd() && isDigit(peek())) {
            if (value <= INT32_MAX)
                value = value * 10 + (peek() - '0');
            ++position_;
        }
        if (negative)
            value = -value;
        value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
        if (!atEnd() && peek() == ' ')
            ++position_;
        if (action != table.end() && overflowDepth_ == 0)
            action->second.perform(*this, int32_t(value));
    } else {
        if (!atEnd() && peek() == ' ')
            ++position_;
        if (action != table.end() && overflowDepth_ == 0)
            action->second.perform(*this);
    }
}

void VUIRTFReader::parseControlSymbol()
{
    if (atEnd())
        return;
    char c = peek();
    if (c == '\'') {
        ++position_;
        parseHexByte();
    } else if (c == '*') {
        ++position_;
        actionSkipDestination(1);
    } else {
        size_t start = position_;
        skipCharacter();
        if (overflowDepth_ == 0)
            appendString(input_.substr(start, position_ - start));
    }
}

void VUIRTFReader::parseHexByte()
{
    auto readByte = [this]() -> std::optional<char> {
        int value = 0, digits = 0;
        while (digits < 2 && !atEnd() && hexValue(peek()) >= 0) {
            value = value * 16 + hexValue(peek());
            ++position_;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return char(value);
    };
    std::string bytes;
    if (auto b = readByte())
        bytes += *b;
    if (position_ + 1 < input_.size() && input_[position_] == '\\' && input_[position_ + 1] == '\'') {
        position_ += 2;
        if (auto b = readByte())
            bytes += *b;
    }
    if (bytes.empty() || overflowDepth_ > 0)
        return;
    if (auto text = rtfDecodeBytes(bytes, currentState_.stringEncoding))
        appendString(*text);
}

void VUIRTFReader::appendString(std::string_view text)
{
    if (currentState_.discardText)
        return;
    if (currentState_.alternateDestination) {
        currentState_.alternateDestination->append(text);
        return;
    }
    // Text from outside may hold bytes that are not UTF-8; they are dropped
    // rather than passed into the text.
    if (isValidUTF8(text)) {
        attributedString_.append(text, stringAttributes());
        return;
    }
    std::string clean;
    for (size_t i = 0; i < text.size();) {
        size_t before = i;
        char32_t c = decodeUTF8(text, i);
        if (i <= before)
            i = before + 1;
        if (c != 0xFFFD || text.substr(before, i - before) == "\xEF\xBF\xBD")
            appendUTF8(clean, c);
    }
    attributedString_.append(clean, stringAttributes());
}

const TextAttributes& VUIRTFReader::stringAttributes()
{
    VUIRTFReaderState& s = currentState_;
    if (!s.cachedStringAttributes) {
        std::string family = "Helvetica";
        if (s.fontNumber >= 0 && size_t(s.fontNumber) < fontTable_.size() && fontTable_[size_t(s.fontNumber)].name)
            family = *fontTable_[size_t(s.fontNumber)].name;
        TextAttributes attributes;
        attributes.font = Font(family, s.fontSize, s.bold, s.italic);
        attributes.underline = (s.underline & 0xFF) != 0;
        s.cachedStringAttributes = attributes;
    }
    return *s.cachedStringAttributes;
}

// Actions

void VUIRTFReader::actionSetUnicodeSkipCount(int32_t value)
{
    currentState_.unicodeSkipCount = value;
}

void VUIRTFReader::actionAppendUnicodeCharacter(int32_t value)
{
    char16_t unit = char16_t(uint32_t(value) & 0xFFFF);
    std::string text;
    // A lone surrogate cannot stand in UTF-8 text; it shows as the
    // replacement character.
    appendUTF8(text, unit >= 0xD800 && unit <= 0xDFFF ? char32_t(0xFFFD) : char32_t(unit));
    appendString(text);
    for (int32_t i = 0; i < currentState_.unicodeSkipCount && !atEnd(); ++i)
        skipCharacter();
}

void VUIRTFReader::actionSetBold(int32_t value)
{
    currentState_.bold = value != 0;
    currentState_.cachedStringAttributes.reset();
}

void VUIRTFReader::actionSetItalic(int32_t value)
{
    currentState_.italic = value != 0;
    currentState_.cachedStringAttributes.reset();
}

void VUIRTFReader::actionSetFontSize(int32_t value)
{
    currentState_.fontSize = value / 2.0;
    currentState_.cachedStringAttributes.reset();
}

void VUIRTFReader::actionSetFontNumber(int32_t value)
{
    currentState_.fontNumber = value;
    uint32_t encoding = RTFEncodingWindowsLatin1;
    if (value >= 0 && size_t(value) < fontTable_.size() && !fontTable_[size_t(value)].isPlaceholder())
        encoding = fontTable_[size_t(value)].encoding;
    currentState_.stringEncoding = encoding;
    currentState_.cachedStringAttributes.reset();
}

void VUIRTFReader::actionSetFontCharacterSet(int32_t value)
{
    currentState_.fontCharacterSet = value;
}

void VUIRTFReader::actionSkipDestination(int32_t)
{
    currentState_.discardText = true;
}

void VUIRTFReader::actionReadFontTable(int32_t)
{
    // A font table inside a font table is not read again: that would nest
    // without bound.
    if (readingFontTable_)
        return;
    readingFontTable_ = true;
    currentState_.alternateDestination = std::make_shared<std::string>();
    parseGroup(&VUIRTFReader::addFontTableEntry);
    readingFontTable_ = false;
}

void VUIRTFReader::addFontTableEntry()
{
    ++position_; // the semicolon
    std::string name;
    if (currentState_.alternateDestination) {
        name = *currentState_.alternateDestination;
        currentState_.alternateDestination->clear();
    }
    int32_t number = currentState_.fontNumber;
    if (number < 0 || number > rtfMaximumFontNumber)
        return;
    VUIRTFReaderFontTableEntry entry{name, rtfEncodingForCharacterSet(currentState_.fontCharacterSet)};
    if (size_t(number) >= fontTable_.size())
        fontTable_.resize(size_t(number) + 1);
    fontTable_[size_t(number)] = std::move(entry);
}

} // namespace zk
