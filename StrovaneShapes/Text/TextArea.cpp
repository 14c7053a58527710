#include "StrovaneShapes/Text/TextArea.h"

#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/RTF/RTFAttributedText.h"
#include "StrovaneShapes/RTF/VUIRTFReader.h"
#include "StrovaneShapes/Styles/StyleColor.h"
#include "StrovaneShapes/Styles/StyleValues.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

const char* glyphAnchorName(GlyphAnchor anchor)
{
    return anchor == GlyphAnchor::Center ? "center" : "left";
}

} // namespace

TextArea::TextArea(StyleGraphic* graphic) : graphic_(graphic) {}

Ref<DTTextStorage> TextArea::contents()
{
    if (!contents_)
        setContents(std::string_view(), nullptr);
    return contents_;
}

void TextArea::prepareForContentsChanges(UndoManager* undoManager)
{
    if (!undoManager)
        return;
    Ref<TextArea> self(this);
    AttributedString old = contents_ ? contents_->attributedString() : AttributedString();
    registerUndo(undoManager, self, [self, old, undoManager] { self->setContents(old, undoManager); });
}

void TextArea::setContents(const AttributedString& text, UndoManager* undoManager)
{
    prepareForContentsChanges(undoManager);
    replaceContents(make<DTTextStorage>(text), undoManager);
}

void TextArea::setContents(std::string_view plain, UndoManager* undoManager)
{
    // Making the first, empty storage is no change: nothing to undo or tell.
    const bool counts = contents_ || !plain.empty();
    if (counts)
        prepareForContentsChanges(undoManager);
    if (contents_ && contents_->length() > 0) {
        // The new characters take the attributes of the first old one.
        replaceContents(make<DTTextStorage>(plain, contents_->attributedString().attributesAt(0)), undoManager);
        return;
    }
    // New text takes the alignment and the graphic's default font info,
    // each part only when it can be made.
    TextAttributes attributes;
    attributes.paragraphStyle = paragraphStyleForHorizontalTextAlignment(horizontalAlignment_);
    if (Ref<StyleGraphic> g = graphic()) {
        ValueDictionary info = g->defaultFontInfo();
        if (auto c = info.find(StrovaneColor); c != info.end())
            if (Ref<Color> color = colorFromPropertyList(c->second)) {
                auto rgb = color->rgbComponents();
                attributes.color = {rgb[0], rgb[1], rgb[2], color->alpha()};
            }
        auto name = info.find(StrovaneFontName), size = info.find(StrovaneFontSize);
        if (name != info.end() && size != info.end() && name->second.isString() &&
            Font::isFamilyAvailable(name->second.stringValue())) {
            double points = numberValue(size->second);
            if (points > 0 && points < 10000)
                attributes.font = Font(name->second.stringValue(), points);
        }
    }
    replaceContents(make<DTTextStorage>(plain, attributes), undoManager, counts);
}

void TextArea::attachLayoutManagerToDisplayContentsForModel(const Ref<TextTagCanvas>& canvas, const TextTagGraphic& graphic,
                                                            const Ref<TextTagDocument>& document)
{
    currentDisplayModel_ = canvas;
    currentDisplayDocument_ = document;
    currentDisplayGraphic_ = graphic;
    // The graphic's resize below may change the text again; that change
    // finds the display contents being updated and leaves them.
    if (updatingDisplayContents_)
        return;
    updatingDisplayContents_ = true;
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{updatingDisplayContents_};
    if (canvas && contentsLength() > 0 && TextTag::hasPossibleTags(contents_->attributedString())) {
        AttributedString shown = contents_->attributedString();
        if (TextTag::replaceTagsInText(shown, graphic, *canvas, document.get())) {
            bool same = displayContents_ && displayContents_->string() == shown.string() &&
                        displayContents_->runs().size() == shown.runs().size();
            if (same)
                for (size_t i = 0; i < shown.runs().size() && same; ++i)
                    same = displayContents_->runs()[i].range == shown.runs()[i].range &&
                           displayContents_->runs()[i].attributes == shown.runs()[i].attributes;
            if (!same) {
                if (Ref<StyleGraphic> g = graphic_.lock())
                    g->willChange();
                displayContents_ = std::move(shown);
                if (layout_)
                    layout_->setText(currentText());
                sizeChange();
                if (Ref<StyleGraphic> g = graphic_.lock()) {
                    g->didChange(GraphicChangeAll);
                    if (g->sizesToFitText())
                        g->sizeToFitText(nullptr);
                }
            }
            return;
        }
    }
    // No tag had a value: the stored text is what shows.
    clearDisplayContents();
}

void TextArea::attachLayoutManagerToDisplayContentsForCurrentDisplayModel()
{
    Ref<TextTagCanvas> canvas = currentDisplayModel_.lock();
    Ref<TextTagDocument> document = currentDisplayDocument_.lock();
    attachLayoutManagerToDisplayContentsForModel(canvas, TextTagGraphic(currentDisplayGraphic_), document);
}

void TextArea::clearDisplayContents()
{
    if (!displayContents_)
        return;
    displayContents_.reset();
    if (layout_)
        layout_->setText(currentText());
}

Ref<DTTextStorage> TextArea::outlineContents()
{
    if (!outlineContents_)
        outlineContents_ = make<DTTextStorage>();
    AttributedString plain;
    if (contents_) {
        const AttributedString& text = contents_->attributedString();
        for (const auto& run : text.runs()) {
            TextAttributes a;
            a.font = Font(run.attributes.font.family(), 12);
            plain.append(utf8FromUTF16(std::u16string_view(text.string()).substr(run.range.location, run.range.length)), a);
        }
    }
    outlineContents_->setAttributedString(plain);
    return outlineContents_;
}

bool TextArea::containsVisibleCharacters() const
{
    if (!contents_)
        return false;
    for (char16_t c : contents_->string())
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0 ||
              c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
              c == 0x3000))
            return true;
    return false;
}

void TextArea::replaceContents(Ref<DTTextStorage> storage, UndoManager* undoManager, bool counts)
{
    if (storage->length() == 0 || !TextTag::hasPossibleTags(storage->attributedString()))
        displayContents_.reset();
    storage->setIgnoreFontSetChanged(forPreviewGeneration_);
    // No callback may reach the area while the storage is being swapped.
    if (contents_)
        contents_->setFastDelegate(nullptr);
    contents_ = std::move(storage);
    contents_->setFastDelegate(this);
    if (layout_)
        layout_->setText(currentText());
    if (counts)
        contentsChanged();
    if (Ref<StyleGraphic> g = graphic(); g && g->sizesToFitText())
        g->sizeToFitText(undoManager);
}

void TextArea::contentsChanged()
{
    Ref<StyleGraphic> g = graphic();
    if (g)
        g->willChange();
    // The tags of the new text take their values for the canvas shown last.
    attachLayoutManagerToDisplayContentsForCurrentDisplayModel();
    if (layout_)
        layout_->setText(currentText());
    sizeChange();
    if (g)
        g->didChange(GraphicChangeAll);
}

uint64_t TextArea::horizontalAlignment() const
{
    if (contentsLength() > 0)
        if (const auto& style = contents_->attributedString().attributesAt(0).paragraphStyle)
            horizontalAlignment_ = horizontalAlignmentFromTextAlignment(uint64_t(style->alignment));
    return horizontalAlignment_;
}

void TextArea::setHorizontalAlignment(uint64_t alignment, UndoManager* undoManager)
{
    if (undoManager) {
        Ref<TextArea> self(this);
        uint64_t old = horizontalAlignment();
        registerUndo(undoManager, self, [self, old, undoManager] { self->setHorizontalAlignment(old, undoManager); });
    }
    if (Ref<StyleGraphic> g = graphic())
        g->setTextPositionHorizontalAlignment(alignment);
    horizontalAlignment_ = alignment;
    makeContentsUseHorizontalAlignment();
    if (layout_)
        layout_.reset();
}

ParagraphStyle TextArea::paragraphStyleForHorizontalTextAlignment(uint64_t horizontalAlignment)
{
    ParagraphStyle style;
    style.alignment = int64_t(textAlignment(horizontalAlignment));
    return style;
}

void TextArea::makeContentsUseHorizontalAlignment()
{
    if (contentsLength() == 0)
        return;
    Ref<DTTextStorage> copy = contents_->copy();
    adjustAlignmentInTextStorage(*copy, false);
    setContents(copy->attributedString(), nullptr);
}

bool TextArea::changeNumber(double& field, double value, UndoManager* undoManager,
                            void (TextArea::*setter)(double, UndoManager*))
{
    if (value == field)
        return false;
    if (undoManager) {
        Ref<TextArea> self(this);
        double old = field;
        registerUndo(undoManager, self, [self, old, undoManager, setter] { (self.get()->*setter)(old, undoManager); });
    }
    field = value;
    return true;
}

void TextArea::setHyphenationFactor(double factor, UndoManager* undoManager)
{
    if (!changeNumber(hyphenationFactor_, factor, undoManager, &TextArea::setHyphenationFactor))
        return;
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

uint64_t TextArea::textAlignment(uint64_t horizontalAlignment)
{
    switch (horizontalAlignment) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

uint64_t TextArea::horizontalAlignmentFromTextAlignment(uint64_t textAlignment)
{
    switch (textAlignment) {
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return 0;
    }
}

std::optional<std::vector<TextArea::AlphaRun>> TextArea::containsTransparentText() const
{
    if (contentsLength() == 0)
        return std::nullopt;
    std::optional<std::vector<AlphaRun>> runs;
    for (const auto& run : contents_->attributedString().runs()) {
        if (run.attributes.color.alpha == 1)
            continue;
        if (!runs)
            runs.emplace();
        runs->push_back({run.range.location, run.range.length, run.attributes.color.alpha});
    }
    return runs;
}

ValueDictionary TextArea::propertyListRepresentation() const
{
    ValueDictionary d;
    if (isWorthSaving()) {
        d["Text"] = rtfFromAttributedString(contents_->attributedString());
        if (auto runs = containsTransparentText(); runs && !runs->empty()) {
            ValueArray alpha;
            for (const auto& r : *runs)
                alpha.push_back(ValueArray{Value(int64_t(r.location)), Value(int64_t(r.length)), Value(r.alpha)});
            d["alpha"] = std::move(alpha);
        }
    }
    if (uint64_t alignment = horizontalAlignment(); alignment != 1)
        d[TextAlignmentKey] = Value(int64_t(alignment));
    if (padding_ != 5)
        d[PaddingAroundTextInPixelsKey] = float(padding_);
    if (verticalPadding_ != 5)
        d[VerticalPaddingKey] = float(verticalPadding_);
    d["TextAlongPathGlyphAnchor"] = glyphAnchorName(glyphAnchor_);
    if (allowsHyphenation())
        d["Hyphenation"] = hyphenationFactor_;
    return d;
}

void TextArea::loadPropertyListRepresentation(const ValueDictionary& d, PropertyListImportContext* context,
                                              UndoManager* undoManager)
{
    forPreviewGeneration_ = context && context->forPreviewGeneration();
    auto find = [&](const char* key) -> const Value* {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    };
    if (auto* v = find(TextAlignmentKey))
        setHorizontalAlignment(uint64_t(integerNumberValue(*v)), undoManager);
    if (auto* v = find(PaddingAroundTextInPixelsKey))
        padding_ = double(float(numberValue(*v)));
    if (auto* v = find(VerticalPaddingKey))
        verticalPadding_ = double(float(numberValue(*v)));
    const Value* anchor = find("TextAlongPathGlyphAnchor");
    glyphAnchor_ = anchor && anchor->isString() && anchor->stringValue() == "center" ? GlyphAnchor::Center : GlyphAnchor::Left;

    std::optional<AttributedString> rtfText;
    if (auto* v = find("Text"); v && v->isString()) {
        rtfText = attributedStringFromRTF(v->stringValue());
        if (rtfText && context) {
            for (const auto& entry : VUIRTFReader::parseRTFontTable(v->stringValue())) {
                if (!entry.name || Font::isFamilyAvailable(*entry.name))
                    continue;
                std::string replacement = rtfText->length() ? rtfText->attributesAt(0).font.family() : Font::userFont(12).family();
                std::string message = formatWithObjects(strovaneLocalized("Font '%@' not found. Replacing with '%@' on text '%@'."),
                                                        {*entry.name, replacement, rtfText->utf8()});
                context->nonFatalError(Error(StrovaneErrorDomain, 4, message));
            }
        }
    }
    // "RTFD" holds an archive of another platform's classes: it is never
    // decoded, so the RTF text stands alone.
    if (rtfText)
        setContents(*rtfText, undoManager);

    const Value* hyphenation = find("Hyphenation");
    setHyphenationFactor(hyphenation ? double(float(numberValue(*hyphenation))) : 0.0, undoManager);

    const Value* alpha = find("alpha");
    if (alpha && alpha->isArray() && contentsLength() > 0) {
        AttributedString copy = contents_->attributedString();
        for (const Value& entry : alpha->arrayValue()) {
            if (!entry.isArray() || entry.arrayValue().size() < 3)
                continue;
            const ValueArray& e = entry.arrayValue();
            int64_t location = integerNumberValue(e[0]), length = integerNumberValue(e[1]);
            if (location < 0 || length < 0 || uint64_t(location) > copy.length() || uint64_t(length) > copy.length() - uint64_t(location))
                continue;
            RGBAColor color{0, 0, 0, 1};
            if (rtfText && size_t(location) < rtfText->length())
                color = rtfText->attributesAt(size_t(location)).color;
            color.alpha = numberValue(e[2]);
            // Each run keeps its font and underline; only the colour changes.
            size_t end = size_t(location + length);
            for (size_t i = size_t(location); i < end;) {
                AttributedRange run;
                TextAttributes attributes = copy.attributesAt(i, &run);
                size_t runEnd = std::min(end, run.end());
                attributes.color = color;
                copy.setAttributes({i, runEnd - i}, attributes);
                i = runEnd > i ? runEnd : i + 1;
            }
        }
        setContents(copy, undoManager);
    }
}

void TextArea::textStorageDidEndEditing()
{
    if (ignoreDidProcessEditing_)
        return;
    Ref<StyleGraphic> g = graphic();
    UndoManager* undoManager = g ? g->undoManager() : nullptr;
    if (undoManager && undoManager->isUndoingOrRedoing()) {
        undoManager->disableUndoRegistration();
        contentsChanged();
        undoManager->enableUndoRegistration();
        return;
    }
    contentsChanged();
}

void TextArea::adjustAlignmentInTextStorage(DTTextStorage& storage, bool onlyIfMissing)
{
    int64_t target = int64_t(textAlignment(horizontalAlignment_));
    storage.beginEditing();
    const size_t length = storage.length();
    for (size_t i = 0; i < length;) {
        AttributedRange run;
        TextAttributeValue value =
            textAttributeValueAt(storage.attributedString(), TextAttributeKey::ParagraphStyle, i, {0, length}, &run);
        size_t end = std::max(run.end(), i + 1);
        bool hasStyle = std::holds_alternative<ParagraphStyle>(value);
        if (!(onlyIfMissing && hasStyle)) {
            ParagraphStyle style = hasStyle ? std::get<ParagraphStyle>(value) : ParagraphStyle{};
            if (style.alignment != target) {
                style.alignment = target;
                for (size_t j = i; j < end;) {
                    AttributedRange piece;
                    TextAttributes a = *storage.attributesAt(j, &piece);
                    size_t pieceEnd = std::min(end, std::max(piece.end(), j + 1));
                    a.paragraphStyle = style;
                    storage.setAttributes(a, {j, pieceEnd - j});
                    j = pieceEnd;
                }
            }
        }
        i = end;
    }
    storage.endEditing();
}

bool TextArea::isRightToLeft()
{
    if (contentsLength() == 0)
        return wasRightToLeft_;
    const std::u16string& units = contents_->string();
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(units.size()), 0, &status);
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), int32_t(units.size()), UBIDI_DEFAULT_LTR, nullptr,
                      &status);
    if (U_SUCCESS(status))
        wasRightToLeft_ = (ubidi_getLevelAt(bidi, int32_t(units.size()) - 1) & 1) != 0;
    if (bidi)
        ubidi_close(bidi);
    return wasRightToLeft_;
}

AttributedString TextArea::currentText() const
{
    if (displayContents_)
        return *displayContents_;
    return contents_ ? contents_->attributedString() : AttributedString();
}

TextLayout& TextArea::layoutManager()
{
    if (!layout_) {
        layout_ = std::make_unique<TextLayout>(currentText());
        Ref<StyleGraphic> g = graphic();
        double width = g ? g->maxTextWidth() : 1000000;
        layout_->setContainers({{width > 0 ? width : 1000000, 1000000}});
        static const TextAlignment alignments[] = {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right,
                                                   TextAlignment::Left};
        layout_->setAlignment(alignments[std::min<uint64_t>(horizontalAlignment(), 3)]);
    }
    return *layout_;
}

namespace {

// The stored kerning across a line: each character's kerning is extra
// advance after it (negative tightens), up to the last character that
// shows. The text layer lays lines out without it, so measured widths add
// it here.
double kerningAcrossLine(const AttributedString& text, AttributedRange line)
{
    const std::u16string& units = text.string();
    size_t end = std::min(line.end(), units.size());
    auto trailing = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; };
    while (end > line.location && trailing(units[end - 1]))
        --end;
    double total = 0;
    AttributedRange run;
    std::optional<double> kern;
    for (size_t i = line.location; i < end; ++i) {
        bool lowSurrogate = units[i] >= 0xDC00 && units[i] < 0xE000 && i > line.location;
        if (lowSurrogate)
            continue; // the second half of a character counted already
        if (i >= run.end())
            kern = text.attributesAt(i, &run).kern;
        total += kern.value_or(0);
    }
    return total;
}

} // namespace

Size TextArea::sizeRequiredToFitContentsWithMaxWidth(double maxWidth)
{
    AttributedString text = currentText();
    bool limited = maxWidth > 0;
    double containerWidth = limited ? maxWidth : TextLayout::unlimited;
    double width = 0, height = 0;
    // Lines are broken without kerning; when kerning widens a line past the
    // width, the text is laid out again narrower by the excess, a few times
    // at most.
    for (int pass = 0; pass < 4; ++pass) {
        TextLayout layout(text);
        layout.setContainers({{containerWidth, TextLayout::unlimited}});
        width = height = 0;
        for (const LineFragment& line : layout.lineFragments()) {
            width = std::max(width, line.usedRect.size.width + kerningAcrossLine(text, line.characters));
            height = line.rect.origin.y + line.rect.size.height;
        }
        if (!limited || width <= maxWidth || containerWidth <= 1)
            break;
        containerWidth = std::max(1.0, containerWidth - (width - maxWidth));
    }
    return {std::ceil(width), std::ceil(std::max(height, minHeightForCurrentFont()))};
}

double TextArea::minimumHeightForRange(AttributedRange range)
{
    double top = -1, bottom = 0;
    for (const LineFragment& line : layoutManager().lineFragments()) {
        size_t start = line.characters.location, end = line.characters.end();
        bool touches = range.length == 0 ? range.location >= start && range.location <= end
                                         : start < range.end() && end > range.location;
        if (!touches)
            continue;
        if (top < 0)
            top = line.rect.origin.y;
        bottom = line.rect.origin.y + line.rect.size.height;
    }
    return top < 0 ? minHeightForCurrentFont() : bottom - top;
}

double TextArea::minHeightForCurrentFont() const
{
    Font font = contentsLength() > 0 ? contents_->attributedString().attributesAt(0).font : Font::userFont(12);
    return font.metrics().lineHeight;
}

namespace {
std::optional<TextArea::TextAreaDefaults>& sharedTextAreaDefaults()
{
    static std::optional<TextArea::TextAreaDefaults> defaults;
    return defaults;
}
} // namespace

void TextArea::setTextAreaDefaults(std::optional<TextAreaDefaults> defaults)
{
    sharedTextAreaDefaults() = defaults;
}

TextArea::TextAreaDefaults TextArea::textAreaDefaults()
{
    return sharedTextAreaDefaults().value_or(TextAreaDefaults{});
}

} // namespace zk
