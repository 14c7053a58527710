#pragma once
// The rich text of a solid graphic: its text storage, the horizontal
// alignment, the hyphenation factor and the text-position keys, with the
// property-list form a document stores under "Text". The text travels as
// RTF; translucent text colours, which RTF drops, travel as "alpha" ranges.
// Archived copies of the text ("RTFD") are neither written nor read: they
// are binary archives of another platform's classes and are treated as
// absent.

#include "Platform/Foundation/Value.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"
#include "StrovaneShapes/Text/DTTextStorage.h"
#include "StrovaneShapes/Text/TextTag.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class UndoManager;

inline constexpr const char* TextAlignmentKey = "Align";
inline constexpr const char* PaddingAroundTextInPixelsKey = "Pad";
inline constexpr const char* VerticalPaddingKey = "VerticalPad";

// How the glyphs of text along a path are anchored.
enum class GlyphAnchor : int64_t { Center = 0, Left = 1 };

class TextArea final : public DTTextStorageFastDelegate {
public:
    struct AlphaRun {
        size_t location = 0, length = 0;
        double alpha = 1;
        friend bool operator==(const AlphaRun&, const AlphaRun&) = default;
    };

    explicit TextArea(StyleGraphic* graphic = nullptr);

    Ref<StyleGraphic> graphic() const { return graphic_.lock(); }

    // The storage, made empty on first use.
    Ref<DTTextStorage> contents();
    size_t contentsLength() const { return contents_ ? contents_->length() : 0; }
    std::string string() const { return contents_ ? contents_->utf8() : std::string(); }
    // Replaces the text; the inverse is registered on the undo manager.
    void setContents(const AttributedString& text, UndoManager* undoManager);
    void setContents(std::string_view plain, UndoManager* undoManager);
    void prepareForContentsChanges(UndoManager* undoManager);

    // 0 left, 1 centre, 2 right, 3 justified.
    uint64_t horizontalAlignment() const { return horizontalAlignment_; }
    void setHorizontalAlignment(uint64_t alignment, UndoManager* undoManager);
    double hyphenationFactor() const { return hyphenationFactor_; }
    void setHyphenationFactor(double factor, UndoManager* undoManager);
    bool allowsHyphenation() const { return hyphenationFactor_ > 0; }
    double padding() const { return padding_; }
    double verticalPadding() const { return verticalPadding_; }
    GlyphAnchor glyphAnchor() const { return glyphAnchor_; }
    bool forPreviewGeneration() const { return forPreviewGeneration_; }

    // The text with its tags replaced for the canvas it is shown on; none
    // when the text holds no tag (the stored text is shown).
    const std::optional<AttributedString>& displayContents() const { return displayContents_; }
    // Resolves the text tags for a canvas; without a canvas, or when
    // nothing was replaced, the display contents are dropped.
    void attachLayoutManagerToDisplayContentsForModel(const TextTagCanvas* canvas, const TextTagGraphic& graphic,
                                                      const TextTagDocument* document);
    void clearDisplayContents() { displayContents_.reset(); }
    // The graphic caches its drawing only for text without resolved tags.
    bool shouldCache() const { return !displayContents_; }
    // A plain copy of the text for outlines: the characters, each run in its
    // font's family at 12 points.
    Ref<DTTextStorage> outlineContents();
    bool containsVisibleCharacters() const;

    // Horizontal alignment to the text system's paragraph alignment and back.
    static uint64_t textAlignment(uint64_t horizontalAlignment);
    static uint64_t horizontalAlignmentFromTextAlignment(uint64_t textAlignment);

    bool isWorthSaving() const { return contentsLength() > 0; }
    // The translucent colour runs, or none when every colour is opaque.
    std::optional<std::vector<AlphaRun>> containsTransparentText() const;
    ValueDictionary propertyListRepresentation() const;
    void loadPropertyListRepresentation(const ValueDictionary& plist, PropertyListImportContext* context,
                                        UndoManager* undoManager);

    // Attribute changes outside in-place editing; each registers its inverse
    // on the undo manager (none: nothing registered). Empty ranges and
    // empty text change nothing.
    void setColor(std::optional<RGBAColor> color, AttributedRange range, UndoManager* undoManager);
    void setFont(const Font& font, AttributedRange range, UndoManager* undoManager);
    void setAttributes(const TextAttributes& attributes, AttributedRange range, UndoManager* undoManager);
    void changeTextColor(const RGBAColor& color, UndoManager* undoManager);
    void setUnderline(bool underline, UndoManager* undoManager);
    // Fonts run by run through a conversion: bold and italic toggled, sizes
    // one point up or down.
    void convertFonts(const std::function<Font(const Font&)>& conversion, UndoManager* undoManager);
    void bold(UndoManager* undoManager);
    void italicize(UndoManager* undoManager);
    void increaseFontSize(UndoManager* undoManager);
    void decreaseFontSize(UndoManager* undoManager);
    // Whether the first characters share font and (similar) colour; always
    // when the filter lacks the text aspect or a text is empty.
    bool isSimilarToTextArea(const TextArea& other, uint64_t filter = StyleTypeAll) const;

    void textStorageDidEndEditing() override;
    void adjustAlignmentInTextStorage(DTTextStorage& storage, bool onlyIfMissing) override;

private:
    // Registers the text as it is now as the inverse of a coming change.
    void saveUndo(UndoManager* undoManager);
    void replaceContents(Ref<DTTextStorage> storage, UndoManager* undoManager);

    Weak<StyleGraphic> graphic_;
    Ref<DTTextStorage> contents_;
    Ref<DTTextStorage> outlineContents_;
    std::optional<AttributedString> displayContents_;
    uint64_t horizontalAlignment_ = 1;
    double hyphenationFactor_ = 0;
    double padding_ = 5;
    double verticalPadding_ = 5;
    GlyphAnchor glyphAnchor_ = GlyphAnchor::Left;
    bool forPreviewGeneration_ = false;
};

} // namespace zk
