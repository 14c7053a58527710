#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/TextLayout.h"
#include "StrovaneShapes/RTF/RTFAttributedText.h"
#include "StrovaneShapes/Text/TextArea.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

TextAttributes sans(double size = 12)
{
    TextAttributes a;
    a.font = Font("DejaVu Sans", size);
    return a;
}

struct Fixture {
    Ref<TextArea> area = make<TextArea>();
    UndoManager undo;
    Fixture() { undo.setGroupsByEvent(false); }
    // Runs one change as an undo group.
    template <typename F> void change(F f)
    {
        undo.beginUndoGrouping();
        f(&undo);
        undo.endUndoGrouping();
    }
    std::optional<double> kernAt(size_t i) { return area->contents()->attributesAt(i)->kern; }
};

} // namespace

TEST(TextAreaAttributes, KerningSteps)
{
    // Runs: no kerning, -0.5, 0 (kerning off), 1.
    Fixture f;
    AttributedString text;
    TextAttributes a = sans();
    text.append("ab", a);
    a.kern = -0.5;
    text.append("cd", a);
    a.kern = 0;
    text.append("ef", a);
    a.kern = 1;
    text.append("gh", a);
    f.area->setContents(text, nullptr);
    EXPECT_EQ(f.area->kerning(), std::nullopt);
    f.change([&](UndoManager* u) { f.area->loosenKerning(u); });
    EXPECT_EQ(f.kernAt(0), 0.5);
    EXPECT_EQ(f.kernAt(2), std::nullopt);
    EXPECT_EQ(f.kernAt(4), 0.0);
    EXPECT_EQ(f.kernAt(6), 1.5);
    f.undo.undo();
    EXPECT_EQ(f.area->contents()->attributedString().runs().size(), 4u);
    EXPECT_EQ(f.kernAt(2), -0.5);
    EXPECT_EQ(f.kernAt(6), 1.0);

    // Kerning off, then standard kerning for the spans without it: no
    // kerning attribute is left.
    f.area->turnOffKerning(nullptr);
    EXPECT_EQ(f.area->kerning(), 0.0);
    f.area->useStandardKerningForUnkernedSpans(nullptr);
    for (const auto& run : f.area->contents()->attributedString().runs())
        EXPECT_FALSE(run.attributes.kern);
    EXPECT_EQ(f.area->kerning(), 0.0); // absent counts as 0

    // Tightening from nothing gives -0.5; tracking sets one value throughout.
    f.area->tightenKerning(nullptr);
    EXPECT_EQ(f.area->kerning(), -0.5);
    f.change([&](UndoManager* u) { f.area->setTracking(2, u); });
    EXPECT_EQ(f.area->kerning(), 2.0);
    f.undo.undo();
    EXPECT_EQ(f.area->kerning(), -0.5);
    f.area->useStandardKerning(nullptr);
    EXPECT_EQ(f.kernAt(0), std::nullopt);
}

TEST(TextAreaAttributes, LineSpacing)
{
    Fixture f;
    AttributedString text;
    TextAttributes a = sans();
    a.paragraphStyle = ParagraphStyle{2, 0.5};
    text.append("one\ntwo", a);
    f.area->setContents(text, nullptr);
    EXPECT_EQ(f.area->interLineSpacing(), 0.5);
    f.area->decreaseInterLineSpacing(nullptr);
    EXPECT_EQ(f.area->interLineSpacing(), 0.0); // never negative
    EXPECT_EQ(f.area->contents()->attributesAt(0)->paragraphStyle->alignment, 2); // the alignment stays
    f.change([&](UndoManager* u) { f.area->increaseInterLineSpacing(u); });
    EXPECT_EQ(f.area->interLineSpacingAtIndex(5), 1.0);
    f.undo.undo();
    EXPECT_EQ(f.area->interLineSpacing(), 0.0);
    f.area->setInterLineSpacing(3, {4, 3}, false, nullptr);
    EXPECT_EQ(f.area->interLineSpacing(), std::nullopt);
    EXPECT_EQ(f.area->interLineSpacingAtIndex(0), 0.0);
    EXPECT_EQ(f.area->interLineSpacingAtIndex(4), 3.0);

    // The text layer puts the spacing after each line of the paragraph.
    f.area->setInterLineSpacing(4, nullptr);
    double lineHeight = Font("DejaVu Sans", 12).metrics().lineHeight;
    TextLayout layout(f.area->contents()->attributedString());
    ASSERT_EQ(layout.lineFragments().size(), 2u);
    EXPECT_EQ(layout.lineFragments()[1].rect.origin.y, lineHeight + 4);

    // Text without a paragraph style has spacing 0 and none at an index.
    auto plain = make<TextArea>();
    plain->setContents(AttributedString("x", sans()), nullptr);
    EXPECT_EQ(plain->interLineSpacing(), 0.0);
    EXPECT_EQ(plain->interLineSpacingAtIndex(0), std::nullopt);
    EXPECT_EQ(plain->interLineSpacingAtIndex(7), std::nullopt);
}

TEST(TextAreaAttributes, OneAttributeAndItsUndo)
{
    Fixture f;
    AttributedString text("plain ", sans());
    TextAttributes red = sans();
    red.color = {1, 0, 0, 1};
    text.append("red", red);
    f.area->setContents(text, nullptr);

    // A value that already covers the whole text: no change, no undo.
    f.change([&](UndoManager* u) { f.area->setAttribute(TextAttributeKey::Font, Font("DejaVu Sans", 12), u); });
    EXPECT_FALSE(f.undo.canUndo());

    // A colour over a range in which it varied: undo restores each run.
    f.change([&](UndoManager* u) { f.area->setColor(RGBAColor{0, 0, 1, 1}, {3, 5}, u); });
    EXPECT_EQ(f.area->contents()->attributesAt(7)->color, (RGBAColor{0, 0, 1, 1}));
    f.undo.undo();
    EXPECT_EQ(f.area->contents()->attributesAt(3)->color, (RGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(f.area->contents()->attributesAt(7)->color, (RGBAColor{1, 0, 0, 1}));
    f.undo.redo();
    EXPECT_EQ(f.area->contents()->attributesAt(3)->color, (RGBAColor{0, 0, 1, 1}));

    // Strikethrough and outline follow the sender's state.
    f.area->strikeThrough(false, nullptr);
    EXPECT_TRUE(f.area->contents()->attributesAt(0)->strikethrough);
    f.area->strikeThrough(true, nullptr);
    EXPECT_FALSE(f.area->contents()->attributesAt(8)->strikethrough);
    f.area->outline(false, nullptr);
    EXPECT_EQ(f.area->contents()->attributesAt(8)->strokeWidth, 3.0);
    f.area->outline(true, nullptr);
    EXPECT_EQ(f.area->contents()->attributesAt(8)->strokeWidth, std::nullopt);
    f.area->setUnderline(true, nullptr);
    EXPECT_TRUE(f.area->contents()->attributesAt(4)->underline);
}

TEST(TextAreaAttributes, Capitalisation)
{
    Fixture f;
    AttributedString text("hello ", sans());
    TextAttributes bold = sans();
    bold.font = bold.font.withBold(true);
    text.append("wide world", bold);
    f.area->setContents(text, nullptr);
    f.change([&](UndoManager* u) { f.area->setCaps(3, u); });
    EXPECT_EQ(f.area->string(), "Hello Wide World");
    EXPECT_TRUE(f.area->contents()->attributesAt(6)->font.isBold()); // each character keeps its attributes
    f.area->setCaps(2, {6, 4}, nullptr);
    EXPECT_EQ(f.area->string(), "Hello WIDE World");
    f.area->setCaps(0, nullptr);
    EXPECT_EQ(f.area->string(), "hello wide world");
    f.area->setCaps(9, nullptr); // unknown: nothing changes
    EXPECT_EQ(f.area->string(), "hello wide world");
    f.undo.undo();
    EXPECT_EQ(f.area->string(), "hello wide world"); // only the first change was recorded
    EXPECT_EQ(f.area->capsType(), 0);
}

TEST(TextAreaAttributes, ParagraphFontAttributesCopyAStyle)
{
    auto source = make<TextArea>();
    AttributedString text("first\n", sans(12));
    TextAttributes serif;
    serif.font = Font("DejaVu Serif", 18, true);
    serif.color = {0, 0.5, 0, 1};
    serif.kern = 1.5;
    text.append("second", serif);
    source->setContents(text, nullptr);
    std::optional<ValueArray> list = source->paragraphFontAttributes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The stored form survives plistlib.
    Value back = zk::test::throughPlistlib(Value(*list));
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.arrayValue()[1].dictionaryValue().at(NSKernAttributeName).doubleValue(), 1.5);

    Fixture f;
    f.area->setContents(AttributedString("a\nb\nc", sans(30)), nullptr);
    f.change([&](UndoManager* u) { f.area->applyParagraphFontAttributes(back.arrayValue(), u); });
    EXPECT_EQ(f.area->contents()->attributesAt(0)->font, Font("DejaVu Sans", 12));
    EXPECT_EQ(f.area->contents()->attributesAt(0)->kern, std::nullopt);
    for (size_t i : {2, 4}) {
        TextAttributes a = *f.area->contents()->attributesAt(i);
        EXPECT_EQ(a.font, Font("DejaVu Serif", 18, true));
        EXPECT_EQ(a.color, (RGBAColor{0, 0.5, 0, 1}));
        EXPECT_EQ(a.kern, 1.5);
    }
    f.undo.undo();
    EXPECT_EQ(f.area->contents()->attributesAt(4)->font, Font("DejaVu Sans", 30));

    // Entries whose font or colour cannot be made leave those alone.
    ValueArray broken{ValueDictionary{{NSFontAttributeName, ValueDictionary{{NSFontNameAttribute, "NoSuchFont"}}},
                                      {NSForegroundColorAttributeName, "red"}}};
    f.area->applyParagraphFontAttributes(broken, nullptr);
    EXPECT_EQ(f.area->contents()->attributesAt(4)->font, Font("DejaVu Sans", 30));
    EXPECT_FALSE(make<TextArea>()->paragraphFontAttributes());
}

TEST(TextAreaAttributes, ScaleFontAndSimilarity)
{
    auto g = make<zk::test::RecordingGraphic>();
    Fixture f;
    f.area = make<TextArea>(g.get());
    AttributedString text("ab", sans(10));
    text.append("cd", sans(20));
    f.area->setContents(text, nullptr);
    f.change([&](UndoManager* u) { f.area->scaleFont(1.5, u); });
    EXPECT_EQ(f.area->contents()->attributesAt(0)->font.pointSize(), 15);
    EXPECT_EQ(f.area->contents()->attributesAt(2)->font.pointSize(), 30);
    EXPECT_EQ(f.area->verticalPadding(), 7.5);
    EXPECT_EQ(f.area->padding(), 7.5);
    f.undo.undo();
    EXPECT_EQ(f.area->contents()->attributesAt(2)->font.pointSize(), 20);
    EXPECT_EQ(f.area->padding(), 5);

    auto a = make<TextArea>(), b = make<TextArea>();
    TextAttributes shadowed = sans();
    shadowed.shadow = TextShadow{{1, 1}, 2, {0, 0, 0, 0.5}};
    a->setContents(AttributedString("x", shadowed), nullptr);
    shadowed.shadow->blurRadius = 4;
    b->setContents(AttributedString("x", shadowed), nullptr);
    EXPECT_FALSE(a->isSimilarToTextArea(*b));
    EXPECT_TRUE(a->isSimilarToTextArea(*b, StyleTypeAll & ~uint64_t(StyleTypeText)));
    b->setAttribute(TextAttributeKey::Shadow, a->contents()->attributesAt(0)->shadow.value(), nullptr);
    EXPECT_TRUE(a->isSimilarToTextArea(*b));
    b->setTracking(1, nullptr);
    EXPECT_FALSE(a->isSimilarToTextArea(*b));

    std::optional<TextArea::FontAttributes> start = a->startingFontAttributes();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->shadow->blurRadius, 2);
    EXPECT_FALSE(make<TextArea>()->startingFontAttributes());
}

TEST(TextAreaAttributes, NewAttributesRoundTripThroughRTF)
{
    AttributedString text;
    TextAttributes a = sans();
    a.kern = 1.5;
    a.strikethrough = true;
    a.paragraphStyle = ParagraphStyle{3, 2.25};
    text.append("kerned\n", a);
    TextAttributes b = sans(14);
    b.strokeWidth = 3;
    b.shadow = TextShadow{{2, -1}, 3, {0, 0, 1, 0.25}};
    b.kern = 0;
    text.append("outlined", b);
    text.append(" plain", sans());
    std::optional<AttributedString> back = attributedStringFromRTF(rtfFromAttributedString(text));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->runs().size(), text.runs().size());
    for (size_t i = 0; i < text.runs().size(); ++i) {
        EXPECT_EQ(back->runs()[i].range, text.runs()[i].range);
        EXPECT_EQ(back->runs()[i].attributes, text.runs()[i].attributes) << i;
    }
}

TEST(TextAreaAttributes, WholeTextConversions)
{
    auto g = make<zk::test::RecordingGraphic>();
    Fixture f;
    f.area = make<TextArea>(g.get());
    AttributedString text("red ", sans());
    TextAttributes blue = sans(20);
    blue.color = {0, 0, 1, 1};
    text.append("blue", blue);
    f.area->setContents(text, nullptr);

    // Every run whose colour differs takes the new one; undo gives each back.
    f.change([&](UndoManager* u) { f.area->changeTextColor(RGBAColor{1, 0, 0, 1}, u); });
    EXPECT_EQ(f.area->contents()->attributedString().runs().size(), 2u); // the sizes still differ
    EXPECT_EQ(f.area->contents()->attributesAt(5)->color, (RGBAColor{1, 0, 0, 1}));
    f.undo.undo();
    EXPECT_EQ(f.area->contents()->attributesAt(5)->color, (RGBAColor{0, 0, 1, 1}));
    EXPECT_EQ(f.area->contents()->attributesAt(0)->color, (RGBAColor{0, 0, 0, 1}));

    // A sender's conversion of each run's attributes, told to the graphic.
    size_t before = g->changes.size();
    f.area->changeAttributes([](const TextAttributes& a) {
        TextAttributes b = a;
        b.underline = true;
        return b;
    });
    EXPECT_TRUE(f.area->contents()->attributesAt(0)->underline);
    EXPECT_TRUE(f.area->contents()->attributesAt(6)->underline);
    EXPECT_GT(g->changes.size(), before);

    // A conversion that gives no font removes it: the default font is left.
    f.area->convertFonts([](const Font& font) -> std::optional<Font> {
        if (font.pointSize() == 20)
            return std::nullopt;
        return font;
    }, nullptr);
    EXPECT_EQ(f.area->contents()->attributesAt(6)->font, TextAttributes().font);
    EXPECT_EQ(f.area->contents()->attributesAt(0)->font, Font("DejaVu Sans", 12));
}
