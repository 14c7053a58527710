#include "StrovaneShapes/Text/TextArea.h"

#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/RTF/RTFAttributedText.h"
#include "StrovaneShapes/RTF/VUIRTFReader.h"
#include "StrovaneShapes/Styles/StyleValues.h"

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
    // Making the first, empty storage is no change to undo.
    if (contents_ || !plain.empty())
        prepareForContentsChanges(undoManager);
    if (contents_ && contents_->length() > 0) {
        // The new characters take the attributes of the first old one.
        replaceContents(make<DTTextStorage>(plain, contents_->attributedString().attributesAt(0)), undoManager);
        return;
    }
    replaceContents(make<DTTextStorage>(plain), undoManager);
}

void TextArea::attachLayoutManagerToDisplayContentsForModel(const TextTagCanvas* canvas, const TextTagGraphic& graphic,
                                                            const TextTagDocument* document)
{
    if (canvas && contentsLength() > 0 && TextTag::hasPossibleTags(contents_->attributedString())) {
        AttributedString shown = contents_->attributedString();
        if (TextTag::replaceTagsInText(shown, graphic, *canvas, document)) {
            bool same = displayContents_ && displayContents_->string() == shown.string() &&
                        displayContents_->runs().size() == shown.runs().size();
            if (same)
                for (size_t i = 0; i < shown.runs().size() && same; ++i)
                    same = displayContents_->runs()[i].range == shown.runs()[i].range &&
                           displayContents_->runs()[i].attributes == shown.runs()[i].attributes;
            if (!same) {
                displayContents_ = std::move(shown);
                if (Ref<StyleGraphic> g = graphic_.lock())
                    g->didChange(GraphicChangeAll);
            }
        }
        return;
    }
    displayContents_.reset();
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

void TextArea::replaceContents(Ref<DTTextStorage> storage, UndoManager*)
{
    if (storage->length() == 0 || !TextTag::hasPossibleTags(storage->attributedString()))
        displayContents_.reset();
    storage->setIgnoreFontSetChanged(forPreviewGeneration_);
    // No callback may reach the area while the storage is being swapped.
    if (contents_)
        contents_->setFastDelegate(nullptr);
    contents_ = std::move(storage);
    contents_->setFastDelegate(this);
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

void TextArea::setHorizontalAlignment(uint64_t alignment, UndoManager* undoManager)
{
    if (alignment == horizontalAlignment_)
        return;
    if (undoManager) {
        Ref<TextArea> self(this);
        uint64_t old = horizontalAlignment_;
        registerUndo(undoManager, self, [self, old, undoManager] { self->setHorizontalAlignment(old, undoManager); });
    }
    horizontalAlignment_ = alignment;
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

void TextArea::setHyphenationFactor(double factor, UndoManager* undoManager)
{
    if (factor == hyphenationFactor_)
        return;
    if (undoManager) {
        Ref<TextArea> self(this);
        double old = hyphenationFactor_;
        registerUndo(undoManager, self, [self, old, undoManager] { self->setHyphenationFactor(old, undoManager); });
    }
    hyphenationFactor_ = factor;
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
    if (horizontalAlignment_ != 1)
        d[TextAlignmentKey] = Value(int64_t(horizontalAlignment_));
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

void TextArea::saveUndo(UndoManager* undoManager)
{
    prepareForContentsChanges(undoManager);
}

void TextArea::textStorageDidEndEditing()
{
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(GraphicChangeAll);
}

void TextArea::adjustAlignmentInTextStorage(DTTextStorage&, bool)
{
    // Paragraph alignment is drawn from the area's horizontal alignment; the
    // attributed text carries none of its own to adjust.
}

} // namespace zk
