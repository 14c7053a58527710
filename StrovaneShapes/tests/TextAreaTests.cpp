#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/RTF/RTFAttributedText.h"
#include "StrovaneShapes/Text/TextArea.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

AttributedString sample()
{
    AttributedString s;
    TextAttributes plain;
    plain.font = Font("DejaVu Sans", 12);
    TextAttributes fancy;
    fancy.font = Font("DejaVu Serif", 15, true, true);
    fancy.color = {0.2, 0.4, 0.6, 0.5};
    fancy.underline = true;
    s.append("Caf\xC3\xA9 {x}\\ ", plain);
    s.append("\xE2\x82\xAC\xF0\x9F\x98\x80 done\nnext", fancy);
    return s;
}

} // namespace

TEST(TextArea, RichTextRoundTripsThroughRTF)
{
    AttributedString text = sample();
    std::optional<AttributedString> back = attributedStringFromRTF(rtfFromAttributedString(text));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->utf8(), text.utf8());
    ASSERT_EQ(back->runs().size(), 2u);
    EXPECT_EQ(back->runs()[1].attributes.font, text.runs()[1].attributes.font);
    EXPECT_TRUE(back->runs()[1].attributes.underline);
    EXPECT_EQ(back->runs()[1].attributes.color.alpha, 1); // RTF has no alpha
    EXPECT_FALSE(attributedStringFromRTF("plain words"));
    // Raw control characters are not text (the writer never emits them).
    EXPECT_EQ(attributedStringFromRTF(std::string("{\\rtf1 a\0b\x01" "c}", 13))->utf8(), "abc");
}

TEST(TextArea, PropertyListFormThroughPlistlib)
{
    auto area = make<TextArea>();
    EXPECT_EQ(area->propertyListRepresentation(), (ValueDictionary{{"TextAlongPathGlyphAnchor", "left"}}));
    area->setContents(sample(), nullptr);
    area->setHyphenationFactor(0.5, nullptr);
    area->setHorizontalAlignment(2, nullptr);
    ValueDictionary written = area->propertyListRepresentation();
    EXPECT_TRUE(written.count("Text"));
    EXPECT_FALSE(written.count("RTFD"));
    ASSERT_TRUE(written["alpha"].isArray());
    ASSERT_EQ(written["alpha"].arrayValue().size(), 1u);
    const ValueArray& run = written["alpha"].arrayValue()[0].arrayValue();
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[0].integerValue(), 10);
    EXPECT_EQ(run[1].integerValue(), 13);
    EXPECT_EQ(run[2].doubleValue(), 0.5);

    Value back = zk::test::throughPlistlib(Value(written));
    ASSERT_TRUE(back.isDictionary());
    auto read = make<TextArea>();
    PropertyListImportContext context;
    read->loadPropertyListRepresentation(back.dictionaryValue(), &context, nullptr);
    EXPECT_TRUE(context.nonFatalErrors().empty());
    EXPECT_EQ(read->string(), area->string());
    EXPECT_EQ(read->contents()->attributesAt(10)->color.alpha, 0.5);
    EXPECT_EQ(read->contents()->attributesAt(10)->color.red, 0.2);
    EXPECT_EQ(read->horizontalAlignment(), 2u);
    EXPECT_EQ(read->propertyListRepresentation(), written);

    // No "Hyphenation" turns hyphenation off; an archive is never decoded.
    read->loadPropertyListRepresentation({{"RTFD", Data{1, 2, 3}}}, &context, nullptr);
    EXPECT_EQ(read->hyphenationFactor(), 0);
    EXPECT_EQ(read->string(), area->string());
}

TEST(TextArea, MissingFontsAndAlphaRuns)
{
    auto area = make<TextArea>();
    PropertyListImportContext context;
    std::string rtf = "{\\rtf1{\\fonttbl\\f0\\fnil NoSuchFontAnywhere;}{\\colortbl;\\red255\\green0\\blue0;}\\f0 ab\\cf1 cd}";
    area->loadPropertyListRepresentation({{"Text", rtf}, {"alpha", ValueArray{ValueArray{Value(0), Value(2), Value(0.25)},
                                                                             ValueArray{Value(2), Value(2), Value(0.5)},
                                                                             ValueArray{Value(3), Value(9), Value(0.1)}}}},
                                         &context, nullptr);
    ASSERT_EQ(context.nonFatalErrors().size(), 1u);
    const Error& error = context.nonFatalErrors()[0];
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.localizedDescription, "Font 'NoSuchFontAnywhere' not found. Replacing with 'DejaVu Sans' on text 'abcd'.");
    EXPECT_EQ(area->contents()->attributesAt(0)->color, (RGBAColor{0, 0, 0, 0.25}));
    EXPECT_EQ(area->contents()->attributesAt(3)->color, (RGBAColor{1, 0, 0, 0.5}));
}

TEST(TextArea, ContentChangesUndo)
{
    auto area = make<TextArea>();
    area->setContents("first", nullptr);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    area->setContents("second", &undo);
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(area->string(), "first");
    EXPECT_EQ(TextArea::textAlignment(1), 2u);
    EXPECT_EQ(TextArea::horizontalAlignmentFromTextAlignment(4), 0u);
}

TEST(TextArea, AttributeEditingUndoesToTheWholeText)
{
    auto area = make<TextArea>();
    area->setContents(sample(), nullptr);
    AttributedString before = area->contents()->attributedString();
    UndoManager undo;
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    area->setColor(RGBAColor{1, 0, 0, 1}, {8, 6}, &undo);
    area->bold(&undo);
    area->increaseFontSize(&undo);
    undo.endUndoGrouping();
    EXPECT_EQ(area->contents()->attributesAt(8)->color, (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(area->contents()->attributesAt(0)->font, Font("DejaVu Sans", 13, true));
    EXPECT_EQ(area->contents()->attributesAt(12)->font, Font("DejaVu Serif", 16, false, true));
    undo.undo();
    EXPECT_EQ(area->contents()->attributedString().runs().size(), before.runs().size());
    EXPECT_EQ(area->contents()->attributesAt(12)->font, before.attributesAt(12).font);
    EXPECT_EQ(area->contents()->attributesAt(8)->color, before.attributesAt(8).color);

    // Similar text styles: same font and colour at the first character.
    auto other = make<TextArea>();
    other->setContents(sample(), nullptr);
    EXPECT_TRUE(area->isSimilarToTextArea(*other));
    other->bold(nullptr);
    EXPECT_FALSE(area->isSimilarToTextArea(*other));
    EXPECT_TRUE(area->isSimilarToTextArea(*other, StyleTypeFill));
}

TEST(TextArea, DisplayContentsOutlinesAndPlainReplacements)
{
    auto area = make<TextArea>();
    area->setContents(sample(), nullptr);
    area->setContents("Sheet <%Canvas%>", nullptr);
    EXPECT_EQ(area->contents()->attributesAt(0)->font, Font("DejaVu Sans", 12)); // the first old character's
    auto canvas = make<TextTagCanvas>();
    canvas->sheetTitle = "Plan";
    area->attachLayoutManagerToDisplayContentsForModel(canvas, {}, nullptr);
    ASSERT_TRUE(area->displayContents());
    EXPECT_EQ(area->displayContents()->utf8(), "Sheet Plan");
    EXPECT_EQ(area->layoutManager().text().utf8(), "Sheet Plan"); // the layout shows the resolved text
    EXPECT_EQ(area->string(), "Sheet <%Canvas%>");
    EXPECT_FALSE(area->shouldCache());
    area->attachLayoutManagerToDisplayContentsForModel(nullptr, {}, nullptr);
    EXPECT_TRUE(area->shouldCache());
    EXPECT_EQ(area->layoutManager().text().utf8(), "Sheet <%Canvas%>");

    area->setContents(sample(), nullptr);
    Ref<DTTextStorage> outline = area->outlineContents();
    EXPECT_EQ(outline->utf8(), area->string());
    EXPECT_EQ(outline->attributesAt(12)->font, Font("DejaVu Serif", 12));
    EXPECT_EQ(outline->attributesAt(12)->color, (RGBAColor{0, 0, 0, 1}));
    EXPECT_TRUE(area->containsVisibleCharacters());
    area->setContents(" \n\t", nullptr);
    EXPECT_FALSE(area->containsVisibleCharacters());
}

namespace {

struct TextGraphic : zk::test::RecordingGraphic {
    ValueDictionary fontInfo;
    std::vector<uint64_t> positionAlignments;
    ValueDictionary defaultFontInfo() const override { return fontInfo; }
    void setTextPositionHorizontalAlignment(uint64_t a) override { positionAlignments.push_back(a); }
};

} // namespace

TEST(TextArea, NewTextTakesTheGraphicsFontInfoAndAlignment)
{
    auto g = make<TextGraphic>();
    g->fontInfo = {{StrovaneFontName, "DejaVu Serif"}, {StrovaneFontSize, 17}, {StrovaneColor, ValueDictionary{{"r", "1"}, {"g", "0"}, {"b", "0"}}}};
    auto area = make<TextArea>(g.get());
    // The first, empty storage is no change.
    area->setContents(std::string_view(), nullptr);
    EXPECT_TRUE(g->changes.empty());
    EXPECT_EQ(area->contents()->length(), 0u);

    area->setContents("one\ntwo", nullptr);
    TextAttributes a = *area->contents()->attributesAt(5);
    EXPECT_EQ(a.font, Font("DejaVu Serif", 17));
    EXPECT_EQ(a.color, (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(a.paragraphStyle->alignment, 2); // centre
    EXPECT_FALSE(g->changes.empty());

    // Right alignment reaches every paragraph and the text position style;
    // undo brings the centre back.
    UndoManager undo;
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    area->setHorizontalAlignment(2, &undo);
    undo.endUndoGrouping();
    EXPECT_EQ(area->contents()->attributesAt(0)->paragraphStyle->alignment, 1);
    EXPECT_EQ(area->contents()->attributesAt(6)->paragraphStyle->alignment, 1);
    EXPECT_EQ(g->positionAlignments.back(), 2u);
    undo.undo();
    EXPECT_EQ(area->horizontalAlignment(), 1u);
    EXPECT_EQ(area->contents()->attributesAt(6)->paragraphStyle->alignment, 2);

    // A font the machine lacks leaves the font out.
    auto lacking = make<TextGraphic>();
    lacking->fontInfo = {{StrovaneFontName, "NoSuchFontAnywhere"}, {StrovaneFontSize, 17}};
    auto other = make<TextArea>(lacking.get());
    other->setContents("x", nullptr);
    EXPECT_EQ(other->contents()->attributesAt(0)->font, TextAttributes().font);
}

TEST(TextArea, AlignmentReadFromTheText)
{
    auto area = make<TextArea>();
    AttributedString text;
    TextAttributes natural;
    natural.paragraphStyle = ParagraphStyle{4, 0};
    text.append("natural\n", natural);
    TextAttributes none;
    text.append("none", none);
    area->setContents(text, nullptr);
    EXPECT_EQ(area->horizontalAlignment(), 0u);

    // Only paragraphs without a style take the alignment when asked so.
    area->setHorizontalAlignment(2, nullptr);
    Ref<DTTextStorage> copy = make<DTTextStorage>(text);
    area->adjustAlignmentInTextStorage(*copy, true);
    EXPECT_EQ(copy->attributesAt(0)->paragraphStyle->alignment, 4);
    EXPECT_EQ(copy->attributesAt(9)->paragraphStyle->alignment, 1);
    area->adjustAlignmentInTextStorage(*copy, false);
    EXPECT_EQ(copy->attributesAt(0)->paragraphStyle->alignment, 1);
    EXPECT_EQ(TextArea::paragraphStyleForHorizontalTextAlignment(3).alignment, 3);
}

TEST(TextArea, DirectionAndMeasuredSizes)
{
    auto area = make<TextArea>();
    EXPECT_FALSE(area->isRightToLeft());
    area->setContents("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", nullptr); // ends in Hebrew
    EXPECT_TRUE(area->isRightToLeft());
    area->setContents(std::string_view(), nullptr);
    EXPECT_TRUE(area->isRightToLeft()); // the last text's answer
    area->setContents("abc", nullptr);
    EXPECT_FALSE(area->isRightToLeft());

    // Sizes from the text layer's own measures of the font.
    Font font("DejaVu Sans", 12);
    TextAttributes a;
    a.font = font;
    area->setContents(AttributedString("wide words", a), nullptr);
    double lineHeight = font.metrics().lineHeight;
    Size one = area->sizeRequiredToFitContentsWithMaxWidth(0);
    EXPECT_EQ(one.width, std::ceil(font.widthOfString("wide words")));
    EXPECT_EQ(one.height, std::ceil(lineHeight));
    Size two = area->sizeRequiredToFitContentsWithMaxWidth(font.widthOfString("wide words") - 5);
    EXPECT_EQ(two.height, std::ceil(2 * lineHeight));
    EXPECT_LE(two.width, std::ceil(font.widthOfString("words ")));
    EXPECT_EQ(area->minHeightForCurrentFont(), lineHeight);
    EXPECT_EQ(area->minimumHeightForRange({0, 3}), lineHeight);

    // Kerning adds its advance after each character up to the last that
    // shows: ten times in "wide words", measured against the plain text.
    double plain = font.widthOfString("wide words");
    struct Case {
        double kern;
        double expected;
    } cases[] = {{2, plain + 20}, {-0.5, plain - 5}, {0, plain}};
    for (const Case& c : cases) {
        TextAttributes kerned = a;
        kerned.kern = c.kern;
        area->setContents(AttributedString("wide words", kerned), nullptr);
        EXPECT_NEAR(area->sizeRequiredToFitContentsWithMaxWidth(0).width, c.expected, 1) << c.kern;
    }
    // A character outside the basic plane counts once.
    TextAttributes kerned = a;
    kerned.kern = 3;
    area->setContents(AttributedString("a\xF0\x9D\x90\x80", kerned), nullptr);
    Size astral = area->sizeRequiredToFitContentsWithMaxWidth(0);
    area->setContents(AttributedString("a\xF0\x9D\x90\x80", a), nullptr);
    EXPECT_NEAR(astral.width - area->sizeRequiredToFitContentsWithMaxWidth(0).width, 6, 1);
    // Kerning that would push a line past the width breaks it earlier.
    kerned.kern = 4;
    area->setContents(AttributedString("wide words", kerned), nullptr);
    Size wrapped = area->sizeRequiredToFitContentsWithMaxWidth(plain + 5);
    EXPECT_LE(wrapped.width, std::ceil(plain + 5));
    EXPECT_EQ(wrapped.height, std::ceil(2 * lineHeight));

    EXPECT_FALSE(TextArea::textAreaDefaults().continuallyCheckSpelling);
    TextArea::TextAreaDefaults on;
    on.continuallyCheckSpelling = true;
    TextArea::setTextAreaDefaults(on);
    EXPECT_TRUE(TextArea::textAreaDefaults().continuallyCheckSpelling);
    TextArea::setTextAreaDefaults(std::nullopt);
}

TEST(TextArea, ChangedTextResolvesTagsForTheCanvasShownLast)
{
    auto area = make<TextArea>();
    auto canvas = make<TextTagCanvas>();
    canvas->sheetTitle = "Plan";
    auto document = make<TextTagDocument>();
    document->models = {make<TextTagCanvas>(), canvas};
    area->setContents("Sheet <%Canvas%>", nullptr);
    area->attachLayoutManagerToDisplayContentsForModel(canvas, {}, document);
    ASSERT_TRUE(area->displayContents());

    // A new text shows its tags' values at once, not the old text's.
    area->setContents("Canvas <%CanvasNumber%> <%Canvas%>", nullptr);
    ASSERT_TRUE(area->displayContents());
    EXPECT_EQ(area->displayContents()->utf8(), "Canvas 2 Plan");
    EXPECT_EQ(area->layoutManager().text().utf8(), "Canvas 2 Plan");
    // Tags without a value leave the stored text showing.
    area->setContents("<%Foo%>", nullptr);
    EXPECT_FALSE(area->displayContents());

    // The area does not keep the canvas or its document alive: once they
    // are gone a change shows the stored text.
    area->setContents("Sheet <%Canvas%>", nullptr);
    EXPECT_EQ(area->displayContents()->utf8(), "Sheet Plan");
    Weak<TextTagCanvas> watched = canvas;
    document = nullptr;
    canvas = nullptr;
    EXPECT_TRUE(watched.expired());
    area->setContents("Sheet <%Canvas%>!", nullptr);
    EXPECT_FALSE(area->displayContents());
    EXPECT_EQ(area->layoutManager().text().utf8(), "Sheet <%Canvas%>!");
}
