// The attribute edits of a text area: fonts, colours, kerning, line
// spacing, underline, strikethrough, outline, capitalisation and the
// per-paragraph font attributes that style dictionaries carry.

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/Styles/StyleColor.h"
#include "StrovaneShapes/Styles/StyleValues.h"
#include "StrovaneShapes/Text/TextArea.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

AttributedRange clampedRange(AttributedRange range, size_t length)
{
    if (range.location == TextArea::NotFound)
        return {0, length};
    size_t start = std::min(range.location, length);
    size_t end = range.length > length - start ? length : start + range.length;
    return {start, end - start};
}

// The runs of one attribute inside a range, each clipped to it.
std::vector<AttributedRange> attributeRuns(const AttributedString& text, TextAttributeKey key, AttributedRange range)
{
    std::vector<AttributedRange> runs;
    for (size_t i = range.location; i < range.end();) {
        AttributedRange run;
        textAttributeValueAt(text, key, i, range, &run);
        size_t end = std::max(run.end(), i + 1);
        runs.push_back({i, end - i});
        i = end;
    }
    return runs;
}

// Font names carry the traits as suffixes, so that a style copied through a
// dictionary keeps bold and italic.
std::string fontName(const Font& font)
{
    if (font.isBold() && font.isItalic())
        return font.family() + "-BoldItalic";
    if (font.isBold())
        return font.family() + "-Bold";
    if (font.isItalic())
        return font.family() + "-Italic";
    return font.family();
}

std::optional<Font> fontFromName(std::string_view name, double size)
{
    bool bold = false, italic = false;
    auto strip = [&](std::string_view suffix) {
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
            name.remove_suffix(suffix.size());
            return true;
        }
        return false;
    };
    if (strip("-BoldItalic"))
        bold = italic = true;
    else if (strip("-Bold"))
        bold = true;
    else if (strip("-Italic"))
        italic = true;
    if (name.empty() || !(size > 0 && size < 10000) || !Font::isFamilyAvailable(name))
        return std::nullopt;
    return Font(std::string(name), size, bold, italic);
}

Value colorForm(const RGBAColor& c)
{
    return colorPropertyList(*Color::withRed(c.red, c.green, c.blue, c.alpha));
}

std::optional<RGBAColor> colorFromForm(const Value& form)
{
    Ref<Color> color = colorFromPropertyList(form);
    if (!color)
        return std::nullopt;
    auto rgb = color->rgbComponents();
    return RGBAColor{rgb[0], rgb[1], rgb[2], color->alpha()};
}

bool similar(const RGBAColor& a, const RGBAColor& b)
{
    return isSimilarToColor(Color::withRed(a.red, a.green, a.blue, a.alpha).get(),
                            Color::withRed(b.red, b.green, b.blue, b.alpha).get());
}

std::u16string convertCase(std::u16string_view text, int64_t type)
{
    icu::UnicodeString s(false, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()));
    icu::UnicodeString copy(s);
    const icu::Locale& locale = icu::Locale::getDefault();
    if (type == 0)
        copy.toLower(locale);
    else if (type == 1 || type == 2)
        copy.toUpper(locale);
    else
        copy.toTitle(nullptr, locale);
    return std::u16string(reinterpret_cast<const char16_t*>(copy.getBuffer()), size_t(copy.length()));
}

} // namespace

void TextArea::editRuns(AttributedRange range, const std::function<void(TextAttributes&)>& change)
{
    if (!contents_)
        return;
    range = clampedRange(range, contents_->length());
    contents_->beginEditing();
    for (size_t i = range.location; i < range.end();) {
        AttributedRange run;
        TextAttributes attributes = contents_->attributedString().attributesAt(i, &run);
        size_t end = std::min(range.end(), std::max(run.end(), i + 1));
        change(attributes);
        contents_->setAttributes(attributes, {i, end - i});
        i = end;
    }
    contents_->endEditing();
}

void TextArea::saveUndo(TextAttributeKey key, AttributedRange range, UndoManager* undoManager)
{
    if (!undoManager || !contents_)
        return;
    range = clampedRange(range, contents_->length());
    AttributedRange effective;
    TextAttributeValue value = textAttributeValueAt(contents_->attributedString(), key, range.location, range, &effective);
    Ref<TextArea> self(this);
    if (effective == range) {
        registerUndo(undoManager, self,
                     [self, key, value, range, undoManager] { self->setAttribute(key, value, range, undoManager); });
        return;
    }
    AttributedString old = contents_->attributedString();
    registerUndo(undoManager, self, [self, old, undoManager] { self->setContents(old, undoManager); });
}

void TextArea::setAttribute(TextAttributeKey key, const TextAttributeValue& value, AttributedRange range,
                            UndoManager* undoManager)
{
    range = clampedRange(range, contentsLength());
    if (range.length == 0)
        return;
    saveUndo(key, range, undoManager);
    editRuns(range, [&](TextAttributes& a) { setTextAttributeValue(a, key, value); });
}

void TextArea::setAttribute(TextAttributeKey key, const TextAttributeValue& value, UndoManager* undoManager)
{
    if (contentsLength() == 0)
        return;
    AttributedRange range{0, contentsLength()};
    AttributedRange effective;
    TextAttributeValue old = textAttributeValueAt(contents_->attributedString(), key, 0, range, &effective);
    if (effective == range) {
        if (old == value)
            return;
        if (undoManager) {
            Ref<TextArea> self(this);
            registerUndo(undoManager, self, [self, key, old, undoManager] { self->setAttribute(key, old, undoManager); });
        }
    } else {
        prepareForContentsChanges(undoManager);
    }
    editRuns(range, [&](TextAttributes& a) { setTextAttributeValue(a, key, value); });
}

void TextArea::setColor(std::optional<RGBAColor> color, AttributedRange range, UndoManager* undoManager)
{
    // The inverse restores each run's own colour where the range held more
    // than one, not the first character's colour over all of it.
    setAttribute(TextAttributeKey::ForegroundColor, color.value_or(RGBAColor{0, 0, 0, 1}), range, undoManager);
}

void TextArea::setFont(const Font& font, AttributedRange range, UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::Font, font, range, undoManager);
    sizeChange();
}

void TextArea::setAttributes(const TextAttributes& attributes, AttributedRange range, UndoManager* undoManager)
{
    range = clampedRange(range, contentsLength());
    if (range.length == 0)
        return;
    AttributedRange run;
    TextAttributes old = contents_->attributedString().attributesAt(range.location, &run);
    if (undoManager) {
        Ref<TextArea> self(this);
        if (run.location <= range.location && run.end() >= range.end())
            registerUndo(undoManager, self, [self, old, range, undoManager] { self->setAttributes(old, range, undoManager); });
        else
            prepareForContentsChanges(undoManager);
    }
    contents_->beginEditing();
    contents_->setAttributes(attributes, range);
    contents_->endEditing();
    sizeChange();
}

void TextArea::changeTextColor(const RGBAColor& color, UndoManager* undoManager)
{
    if (contentsLength() == 0)
        return;
    contents_->beginEditing();
    for (AttributedRange run :
         attributeRuns(contents_->attributedString(), TextAttributeKey::ForegroundColor, {0, contentsLength()}))
        if (!(contents_->attributedString().attributesAt(run.location).color == color))
            setColor(color, run, undoManager);
    contents_->endEditing();
}

void TextArea::changeAttributes(const std::function<TextAttributes(const TextAttributes&)>& conversion)
{
    if (contentsLength() == 0)
        return;
    AttributedString copy = contents_->attributedString();
    for (const auto& run : contents_->attributedString().runs())
        copy.setAttributes(run.range, conversion(run.attributes));
    Ref<StyleGraphic> g = graphic();
    setContents(copy, g ? g->undoManager() : nullptr);
    if (g)
        g->didChange(GraphicChangeAll);
}

void TextArea::convertFonts(const std::function<std::optional<Font>(const Font&)>& conversion, UndoManager* undoManager)
{
    if (contentsLength() == 0)
        return;
    for (AttributedRange run : attributeRuns(contents_->attributedString(), TextAttributeKey::Font, {0, contentsLength()})) {
        std::optional<Font> font = conversion(contents_->attributedString().attributesAt(run.location).font);
        setAttribute(TextAttributeKey::Font, font ? TextAttributeValue(*font) : TextAttributeValue(), run, undoManager);
    }
    sizeChange();
}

void TextArea::bold(UndoManager* undoManager)
{
    convertFonts([](const Font& f) { return f.withBold(!f.isBold()); }, undoManager);
}

void TextArea::italicize(UndoManager* undoManager)
{
    convertFonts([](const Font& f) { return Font(f.family(), f.pointSize(), f.isBold(), !f.isItalic()); }, undoManager);
}

void TextArea::increaseFontSize(UndoManager* undoManager)
{
    convertFonts([](const Font& f) { return f.withSize(f.pointSize() + 1); }, undoManager);
}

void TextArea::decreaseFontSize(UndoManager* undoManager)
{
    // A font keeps at least one point.
    convertFonts([](const Font& f) { return f.withSize(std::max(1.0, f.pointSize() - 1)); }, undoManager);
}

void TextArea::scaleFont(double factor, UndoManager* undoManager)
{
    if (contentsLength() == 0 || !(factor > 0) || !std::isfinite(factor))
        return;
    contents_->beginEditing();
    for (AttributedRange run : attributeRuns(contents_->attributedString(), TextAttributeKey::Font, {0, contentsLength()})) {
        Font old = contents_->attributedString().attributesAt(run.location).font;
        Font scaled = old.withSize(old.pointSize() * factor);
        if (!(scaled == old))
            setAttribute(TextAttributeKey::Font, scaled, run, undoManager);
    }
    contents_->endEditing();
    setVerticalPadding(verticalPaddingWithScale(factor), undoManager);
    setPaddingAroundTextInPixels(paddingAroundTextInModelPoints() * factor, undoManager);
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

void TextArea::changeFont(const std::function<Font(const Font&)>& convertFont, UndoManager* undoManager)
{
    ZK_NOT_REACHED("changeFont is a retired font-panel entry");
    if (contentsLength() > 0)
        for (AttributedRange run :
             attributeRuns(contents_->attributedString(), TextAttributeKey::Font, {0, contentsLength()})) {
            Font old = contents_->attributedString().attributesAt(run.location).font;
            Font converted = convertFont(old);
            if (!(converted == old))
                setAttribute(TextAttributeKey::Font, converted, run, undoManager);
        }
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

void TextArea::modifyKerning(double step, UndoManager* undoManager)
{
    AttributedRange range = trackingAndKerningRange();
    if (range.length == 0)
        return;
    saveUndo(TextAttributeKey::Kern, range, undoManager);
    editRuns(range, [step](TextAttributes& a) {
        if (a.kern && *a.kern == -step)
            a.kern.reset(); // it would become 0, which means kerning off
        else if (a.kern && *a.kern == 0)
            return; // kerning stays off
        else
            a.kern = a.kern.value_or(0) + step;
    });
    sizeChange();
}

void TextArea::setTracking(double kerning, UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::Kern, kerning, trackingAndKerningRange(), undoManager);
}

void TextArea::useStandardKerning(UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::Kern, TextAttributeValue(), trackingAndKerningRange(), undoManager);
}

void TextArea::useStandardKerningForUnkernedSpans(UndoManager* undoManager)
{
    AttributedRange range = trackingAndKerningRange();
    if (range.length == 0)
        return;
    saveUndo(TextAttributeKey::Kern, range, undoManager);
    editRuns(range, [](TextAttributes& a) {
        if (a.kern && *a.kern == 0)
            a.kern.reset();
    });
}

std::optional<double> TextArea::kerning() const
{
    if (contentsLength() == 0)
        return std::nullopt;
    AttributedRange all{0, contentsLength()}, effective;
    textAttributeValueAt(contents_->attributedString(), TextAttributeKey::Kern, 0, all, &effective);
    if (!(effective == all))
        return std::nullopt;
    return contents_->attributedString().attributesAt(0).kern.value_or(0);
}

void TextArea::setInterLineSpacing(double spacing, AttributedRange range, bool relative, UndoManager* undoManager)
{
    if (contentsLength() == 0 || !std::isfinite(spacing))
        return;
    if (range.location == NotFound && range.length == NotFound)
        range = {0, contentsLength()};
    range = clampedRange(range, contentsLength());
    if (range.length == 0)
        return;
    saveUndo(TextAttributeKey::ParagraphStyle, range, undoManager);
    editRuns(range, [&](TextAttributes& a) {
        ParagraphStyle style = a.paragraphStyle.value_or(ParagraphStyle{});
        style.lineSpacing = std::max(0.0, relative ? style.lineSpacing + spacing : spacing);
        a.paragraphStyle = style;
    });
    sizeChange();
}

void TextArea::setInterLineSpacing(double spacing, UndoManager* undoManager)
{
    setInterLineSpacing(spacing, {NotFound, NotFound}, false, undoManager);
}

void TextArea::increaseInterLineSpacing(UndoManager* undoManager)
{
    setInterLineSpacing(1.0, {NotFound, NotFound}, true, undoManager);
}

void TextArea::decreaseInterLineSpacing(UndoManager* undoManager)
{
    setInterLineSpacing(-1.0, {NotFound, NotFound}, true, undoManager);
}

std::optional<double> TextArea::interLineSpacing() const
{
    if (contentsLength() == 0)
        return std::nullopt;
    AttributedRange all{0, contentsLength()}, effective;
    textAttributeValueAt(contents_->attributedString(), TextAttributeKey::ParagraphStyle, 0, all, &effective);
    if (!(effective == all))
        return std::nullopt;
    const auto& style = contents_->attributedString().attributesAt(0).paragraphStyle;
    return style ? style->lineSpacing : 0.0;
}

std::optional<double> TextArea::interLineSpacingAtIndex(size_t index) const
{
    if (index >= contentsLength())
        return std::nullopt;
    const auto& style = contents_->attributedString().attributesAt(index).paragraphStyle;
    return style ? std::optional(style->lineSpacing) : std::nullopt;
}

void TextArea::setUnderline(bool underline, UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::UnderlineStyle, underline ? TextAttributeValue(int64_t(1)) : TextAttributeValue(),
                 undoManager);
}

void TextArea::strikeThrough(bool senderIsOn, UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::StrikethroughStyle, senderIsOn ? TextAttributeValue() : TextAttributeValue(int64_t(1)),
                 undoManager);
}

void TextArea::outline(bool senderIsOn, UndoManager* undoManager)
{
    setAttribute(TextAttributeKey::StrokeWidth, senderIsOn ? TextAttributeValue() : TextAttributeValue(int64_t(3)),
                 undoManager);
}

void TextArea::setCaps(int64_t type, AttributedRange range, UndoManager* undoManager)
{
    if (type < 0 || type > 4) {
        ZK_NOT_REACHED("unknown capitalisation type");
        return;
    }
    range = clampedRange(range, contentsLength());
    if (range.length == 0)
        return;
    const AttributedString& text = contents_->attributedString();
    std::u16string converted = convertCase(std::u16string_view(text.string()).substr(range.location, range.length), type);
    AttributedString copy;
    if (converted.size() == range.length) {
        // Same length: every character keeps its own attributes.
        std::u16string units = text.string();
        units.replace(range.location, range.length, converted);
        for (const auto& run : text.runs())
            copy.append(utf8FromUTF16(std::u16string_view(units).substr(run.range.location, run.range.length)),
                        run.attributes);
    } else {
        copy = text;
        copy.replaceCharacters(range, utf8FromUTF16(converted));
        copy.setAttributes({range.location, converted.size()}, text.attributesAt(range.location));
    }
    setContents(copy, undoManager);
}

void TextArea::setCaps(int64_t type, UndoManager* undoManager)
{
    if (contentsLength() > 0)
        setCaps(type, {0, contentsLength()}, undoManager);
}

void TextArea::setVerticalPadding(double padding, UndoManager* undoManager)
{
    if (std::isfinite(padding) && changeNumber(verticalPadding_, padding, undoManager, &TextArea::setVerticalPadding))
        sizeChange();
}

void TextArea::setPaddingAroundTextInPixels(double padding, UndoManager* undoManager)
{
    if (std::isfinite(padding) && changeNumber(padding_, padding, undoManager, &TextArea::setPaddingAroundTextInPixels))
        sizeChange();
}

std::optional<ValueArray> TextArea::paragraphFontAttributes() const
{
    if (contentsLength() == 0)
        return std::nullopt;
    const AttributedString& text = contents_->attributedString();
    ValueArray list;
    for (size_t start = 0; start < text.length();) {
        TextAttributes a = text.attributesAt(start);
        ValueDictionary entry;
        entry[NSFontAttributeName] =
            ValueDictionary{{NSFontNameAttribute, fontName(a.font)}, {NSFontSizeAttribute, double(float(a.font.pointSize()))}};
        entry[NSForegroundColorAttributeName] = colorForm(a.color);
        if (a.kern)
            entry[NSKernAttributeName] = *a.kern;
        list.push_back(std::move(entry));
        size_t newline = text.string().find(u'\n', start);
        if (newline == std::u16string::npos)
            break;
        start = newline + 1;
    }
    return list;
}

void TextArea::applyParagraphFontAttributes(const ValueArray& entries, UndoManager* undoManager)
{
    if (entries.empty() || contentsLength() == 0)
        return;
    contents_->beginEditing();
    size_t index = 0;
    for (size_t start = 0; start < contentsLength(); ++index) {
        size_t newline = contents_->string().find(u'\n', start);
        size_t end = newline == std::u16string::npos ? contentsLength() : newline + 1;
        AttributedRange paragraph{start, end - start};
        const Value& entry = entries[std::min(index, entries.size() - 1)];
        if (entry.isDictionary()) {
            const ValueDictionary& d = entry.dictionaryValue();
            auto find = [&](const char* key) -> const Value* {
                auto it = d.find(key);
                return it == d.end() ? nullptr : &it->second;
            };
            if (const Value* f = find(NSFontAttributeName); f && f->isDictionary()) {
                const ValueDictionary& fd = f->dictionaryValue();
                auto name = fd.find(NSFontNameAttribute);
                auto size = fd.find(NSFontSizeAttribute);
                if (name != fd.end() && name->second.isString())
                    if (auto font = fontFromName(name->second.stringValue(), size == fd.end() ? 12 : numberValue(size->second)))
                        setAttribute(TextAttributeKey::Font, *font, paragraph, undoManager);
            }
            if (const Value* c = find(NSForegroundColorAttributeName))
                if (auto color = colorFromForm(*c))
                    setColor(*color, paragraph, undoManager);
            // A kerning that is no finite number counts as none.
            const Value* k = find(NSKernAttributeName);
            double kern = k ? double(float(numberValue(*k))) : 0;
            setAttribute(TextAttributeKey::Kern, k && std::isfinite(kern) ? TextAttributeValue(kern) : TextAttributeValue(),
                         paragraph, undoManager);
        }
        start = end;
    }
    contents_->endEditing();
    sizeChange();
}

TextArea::FontAttributes TextArea::fontAttributesInRange(AttributedRange range) const
{
    if (range.location >= contentsLength())
        return {};
    TextAttributes a = contents_->attributedString().attributesAt(range.location);
    return {a.font, a.color, a.kern, a.shadow};
}

std::optional<TextArea::FontAttributes> TextArea::startingFontAttributes() const
{
    if (contentsLength() == 0)
        return std::nullopt;
    return fontAttributesInRange({0, 1});
}

bool TextArea::isSimilarToTextArea(const TextArea& other, uint64_t filter) const
{
    if (!(filter & StyleTypeText) || contentsLength() == 0 || other.contentsLength() == 0)
        return true;
    FontAttributes mine = fontAttributesInRange({0, 1}), theirs = other.fontAttributesInRange({0, 1});
    if ((mine.color || theirs.color) &&
        !similar(mine.color.value_or(RGBAColor{0, 0, 0, 1}), theirs.color.value_or(RGBAColor{0, 0, 0, 1})))
        return false;
    if (!mine.font || !theirs.font || !(*mine.font == *theirs.font))
        return false;
    if (mine.kern.value_or(0) != theirs.kern.value_or(0))
        return false;
    if (mine.shadow.has_value() != theirs.shadow.has_value())
        return false;
    if (mine.shadow &&
        (!(mine.shadow->offset == theirs.shadow->offset) || mine.shadow->blurRadius != theirs.shadow->blurRadius ||
         !similar(mine.shadow->color, theirs.shadow->color)))
        return false;
    return true;
}

void TextArea::sizeChange()
{
    if (Ref<StyleGraphic> g = graphic())
        g->textSizeChanged();
}

} // namespace zk
