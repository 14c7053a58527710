#pragma once
// The rich text of a solid graphic: its text storage, the horizontal
// alignment, the hyphenation factor and the text-position keys, with the
// property-list form a document stores under "Text". The text travels as
// RTF; translucent text colours, which RTF drops, travel as "alpha" ranges.
// Archived copies of the text ("RTFD") are neither written nor read: they
// are binary archives of another platform's classes and are treated as
// absent.

#include "Platform/Foundation/Value.h"
#include "Platform/Text/TextLayout.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"
#include "StrovaneShapes/Text/DTTextStorage.h"
#include "StrovaneShapes/Text/TextAttributeKeys.h"
#include "StrovaneShapes/Text/TextTag.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class UndoManager;

inline constexpr const char* TextAlignmentKey = "Align";
// The entries of a graphic's default font info.
inline constexpr const char* StrovaneColor = "Color";
inline constexpr const char* StrovaneFontName = "Font";
inline constexpr const char* StrovaneFontSize = "Size";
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

    // 0 left, 1 centre, 2 right, 3 justified. With text, the paragraph
    // style of the first character decides (and is remembered).
    uint64_t horizontalAlignment() const;
    uint64_t currentHorizontalAlignment() const { return horizontalAlignment(); }
    // Registers the inverse, gives the graphic's text position style the
    // alignment and imposes it on every paragraph of the text.
    void setHorizontalAlignment(uint64_t alignment, UndoManager* undoManager);
    static ParagraphStyle paragraphStyleForHorizontalTextAlignment(uint64_t horizontalAlignment);
    // The text takes the stored alignment, without undo.
    void makeContentsUseHorizontalAlignment();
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
    // Resolves the text tags for a canvas of a document (none when the
    // canvas has none), with the graphic as it is shown there; without a
    // canvas, or when nothing was replaced, the display contents are
    // dropped. The canvas, document and graphic are recorded (the first two
    // weakly) as the current display model.
    void attachLayoutManagerToDisplayContentsForModel(const Ref<TextTagCanvas>& canvas, const TextTagGraphic& graphic,
                                                      const Ref<TextTagDocument>& document);
    // Resolves the tags again for the current display model, as a change of
    // the text does; a canvas that is gone counts as none.
    void attachLayoutManagerToDisplayContentsForCurrentDisplayModel();
    void clearDisplayContents();
    // The graphic caches its drawing only for text without resolved tags.
    bool shouldCache() const { return !displayContents_; }
    // A plain copy of the text for outlines: the characters, each run in its
    // font's family at 12 points.
    Ref<DTTextStorage> outlineContents();
    bool containsVisibleCharacters() const;
    // Whether the text runs right to left (its last character's embedding
    // level is odd); empty text answers what the last text answered.
    bool isRightToLeft();

    // The text shown: the display contents while tags are resolved, else
    // the contents.
    AttributedString currentText() const;
    // The layout of the text shown, in a container as wide as the graphic
    // lets the text be, aligned as the text area is. Made on first use and
    // kept in step with the text.
    TextLayout& layoutManager();
    // The size the text needs within a width, whole points, at least the
    // height of one line.
    Size sizeRequiredToFitContentsWithMaxWidth(double maxWidth);
    // The height of the lines that hold the range.
    double minimumHeightForRange(AttributedRange range);
    // The height of one line in the font of the first character (the
    // user font for empty text).
    double minHeightForCurrentFont() const;

    // Flags the host sets for in-place editing; all off while none is set.
    struct TextAreaDefaults {
        bool continuallyCheckSpelling = false;
        bool checkGrammarWithSpelling = false;
        bool automaticQuoteSubstitutionEnabled = false;
        bool automaticDashSubstitutionEnabled = false;
        bool automaticTextReplacementEnabled = false;
    };
    static void setTextAreaDefaults(std::optional<TextAreaDefaults> defaults);
    static TextAreaDefaults textAreaDefaults();
    // While set, changes of the stored text are not passed on.
    void setIgnoreDidProcessEditing(bool flag) { ignoreDidProcessEditing_ = flag; }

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
    // empty text change nothing. A range whose location is NotFound stands
    // for the whole text.
    static constexpr size_t NotFound = SIZE_MAX;

    // Registers the inverse of a coming change of one attribute over the
    // range: the attribute's value when it is the same over all of the
    // range, otherwise the whole text.
    void saveUndo(TextAttributeKey key, AttributedRange range, UndoManager* undoManager);
    // One attribute over a range (removed for an absent value).
    void setAttribute(TextAttributeKey key, const TextAttributeValue& value, AttributedRange range, UndoManager* undoManager);
    // One attribute over the whole text; nothing happens when it already
    // has that value throughout.
    void setAttribute(TextAttributeKey key, const TextAttributeValue& value, UndoManager* undoManager);
    void setColor(std::optional<RGBAColor> color, AttributedRange range, UndoManager* undoManager);
    void setFont(const Font& font, AttributedRange range, UndoManager* undoManager);
    void setAttributes(const TextAttributes& attributes, AttributedRange range, UndoManager* undoManager);
    void changeTextColor(const RGBAColor& color, UndoManager* undoManager);
    // Each run's attributes replaced by what the conversion makes of them.
    void changeAttributes(const std::function<TextAttributes(const TextAttributes&)>& conversion);

    // Fonts run by run through a conversion (none removes the font): bold
    // and italic toggled, sizes one point up or down, scaled with the
    // paddings.
    void convertFonts(const std::function<std::optional<Font>(const Font&)>& conversion, UndoManager* undoManager);
    void bold(UndoManager* undoManager);
    void italicize(UndoManager* undoManager);
    void increaseFontSize(UndoManager* undoManager);
    void decreaseFontSize(UndoManager* undoManager);
    void scaleFont(double factor, UndoManager* undoManager);
    // The retired font-panel entry: a diagnostic, then each font run gets
    // the conversion's font.
    void changeFont(const std::function<Font(const Font&)>& convertFont, UndoManager* undoManager);

    // Kerning acts on the whole text outside in-place editing.
    AttributedRange trackingAndKerningRange() const { return {0, contentsLength()}; }
    void loosenKerning(UndoManager* undoManager) { modifyKerning(0.5, undoManager); }
    void tightenKerning(UndoManager* undoManager) { modifyKerning(-0.5, undoManager); }
    void modifyKerning(double step, UndoManager* undoManager);
    void setTracking(double kerning, UndoManager* undoManager);
    // An explicit 0: kerning off.
    void turnOffKerning(UndoManager* undoManager) { setTracking(0, undoManager); }
    // No kerning attribute: the font's standard kerning.
    void useStandardKerning(UndoManager* undoManager);
    void useStandardKerningForUnkernedSpans(UndoManager* undoManager);
    // The kerning of the whole text when one value (absent counting as 0)
    // covers it; none otherwise or for empty text.
    std::optional<double> kerning() const;

    // Line spacing, absolute or added to each paragraph's own, never below 0.
    void setInterLineSpacing(double spacing, AttributedRange range, bool relative, UndoManager* undoManager);
    void setInterLineSpacing(double spacing, UndoManager* undoManager);
    void increaseInterLineSpacing(UndoManager* undoManager);
    void decreaseInterLineSpacing(UndoManager* undoManager);
    std::optional<double> interLineSpacing() const;
    std::optional<double> interLineSpacingAtIndex(size_t index) const;

    void setUnderline(bool underline, UndoManager* undoManager);
    // The sender's state tells whether the style is on now: on turns it off.
    void strikeThrough(bool senderIsOn, UndoManager* undoManager);
    void outline(bool senderIsOn, UndoManager* undoManager);

    // Case conversion in the user's locale: 0 lower case, 1 and 2 upper
    // case, 3 and 4 each word capitalised; other types change nothing.
    void setCaps(int64_t type, AttributedRange range, UndoManager* undoManager);
    void setCaps(int64_t type, UndoManager* undoManager);
    int64_t capsType() const { return 0; }

    void setVerticalPadding(double padding, UndoManager* undoManager);
    void setPaddingAroundTextInPixels(double padding, UndoManager* undoManager);
    double verticalPaddingWithScale(double scale) const { return verticalPadding_ * scale; }
    double paddingAroundTextInModelPoints() const { return padding_; }

    // The font, colour and kerning at the start of each paragraph that has
    // any, in the form style dictionaries store under "FontStyle"; none for
    // empty text.
    std::optional<ValueArray> paragraphFontAttributes() const;
    // Paragraph i takes entry i, or the last entry when there are fewer.
    void applyParagraphFontAttributes(const ValueArray& entries, UndoManager* undoManager);
    // The font, colour, kerning and shadow at index 0, none when the text is
    // empty.
    struct FontAttributes {
        std::optional<Font> font;
        std::optional<RGBAColor> color;
        std::optional<double> kern;
        std::optional<TextShadow> shadow;
    };
    std::optional<FontAttributes> startingFontAttributes() const;
    FontAttributes fontAttributesInRange(AttributedRange range) const;
    // Whether the first characters share font, (similar) colour, kerning
    // and shadow; always when the filter lacks the text aspect or a text is
    // empty.
    bool isSimilarToTextArea(const TextArea& other, uint64_t filter = StyleTypeAll) const;

    // Sizes measured from the text are stale: the graphic is told.
    void sizeChange();

    void textStorageDidEndEditing() override;
    void adjustAlignmentInTextStorage(DTTextStorage& storage, bool onlyIfMissing) override;

private:
    // Inside one editing transaction of the storage, `change` is given the
    // attributes of each run inside the range, clipped to it.
    void editRuns(AttributedRange range, const std::function<void(TextAttributes&)>& change);
    void replaceContents(Ref<DTTextStorage> storage, UndoManager* undoManager, bool counts = true);
    // Sets a number, registering the setter with the old value as the
    // inverse; false when the value is unchanged.
    bool changeNumber(double& field, double value, UndoManager* undoManager, void (TextArea::*setter)(double, UndoManager*));
    void contentsChanged();

    Weak<StyleGraphic> graphic_;
    Ref<DTTextStorage> contents_;
    Ref<DTTextStorage> outlineContents_;
    std::optional<AttributedString> displayContents_;
    Weak<TextTagCanvas> currentDisplayModel_;
    Weak<TextTagDocument> currentDisplayDocument_;
    TextTagGraphic currentDisplayGraphic_;
    bool updatingDisplayContents_ = false;
    std::unique_ptr<TextLayout> layout_;
    mutable uint64_t horizontalAlignment_ = 1;
    bool wasRightToLeft_ = false;
    bool ignoreDidProcessEditing_ = false;
    double hyphenationFactor_ = 0;
    double padding_ = 5;
    double verticalPadding_ = 5;
    GlyphAnchor glyphAnchor_ = GlyphAnchor::Left;
    bool forPreviewGeneration_ = false;
};

} // namespace zk
