#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Text/AttributedString.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLayout.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

// DejaVu Sans: 2048 units an em, ascender 1901, descender 483, "M" 1767
// wide, space 651 wide.
constexpr double em = 2048;

TEST(Font, MetricsAndWidthsFollowTheFontTables)
{
    Font font = Font::userFont(20);
    FontMetrics m = font.metrics();
    EXPECT_NEAR(m.ascent, 20 * 1901 / em, 0.1);
    EXPECT_NEAR(m.descent, 20 * 483 / em, 0.1);
    EXPECT_NEAR(font.widthOfString("MMMM"), 4 * 20 * 1767 / em, 0.05);
    EXPECT_NEAR(font.widthOfString("M M"), 20 * (2 * 1767 + 651) / em, 0.05);
    EXPECT_GT(Font::boldUserFont(20).widthOfString("MMMM"), font.widthOfString("MMMM"));
    EXPECT_EQ(font.widthOfString(""), 0);
}

TEST(AttributedString, RunsSplitMergeAndShiftInUTF16Units)
{
    TextAttributes plain, red;
    red.color = {1, 0, 0, 1};
    AttributedString s("été 😀 ok", plain);
    EXPECT_EQ(s.length(), 9u);  // the emoji takes two units
    s.setAttributes({4, 2}, red);
    ASSERT_EQ(s.runs().size(), 3u);
    AttributedRange range;
    EXPECT_EQ(s.attributesAt(5, &range), red);
    EXPECT_EQ(range, (AttributedRange{4, 2}));
    s.replaceCharacters({0, 3}, "summer");  // grows by three units
    EXPECT_EQ(s.utf8(), "summer 😀 ok");
    EXPECT_EQ(s.attributesAt(7, &range), red);
    EXPECT_EQ(range, (AttributedRange{7, 2}));
    s.setAttributes({0, 100}, plain);  // clamped, and merged into one run
    EXPECT_EQ(s.runs().size(), 1u);
    s.replaceCharacters({0, s.length()}, "");
    EXPECT_TRUE(s.runs().empty());
}

class TextLayoutTest : public testing::Test {
protected:
    static AttributedString text(const char* utf8)
    {
        TextAttributes attributes;
        attributes.font = Font::userFont(10);
        return AttributedString(utf8, attributes);
    }
    double lineHeight = Font::userFont(10).metrics().lineHeight;
    double widthM = 10 * 1767 / em;
};

TEST_F(TextLayoutTest, WrapsAtWordsAndFlowsIntoTheNextContainer)
{
    TextLayout layout(text("MMM MMM MMM"));
    // Room for "MMM " but not "MMM MMM": one word a line.
    layout.setContainers({{5 * widthM, 2 * lineHeight + 0.5}, {5 * widthM, 100}});
    const auto& lines = layout.lineFragments();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].characters, (AttributedRange{0, 4}));
    EXPECT_EQ(lines[1].characters, (AttributedRange{4, 4}));
    EXPECT_EQ(lines[2].characters, (AttributedRange{8, 3}));
    EXPECT_EQ(lines[0].container, 0u);
    EXPECT_EQ(lines[1].container, 0u);
    EXPECT_EQ(lines[2].container, 1u);
    EXPECT_EQ(lines[2].rect.origin.y, 0);  // the next container starts at its top
    EXPECT_NEAR(lines[1].rect.origin.y, lineHeight, 0.01);
    EXPECT_NEAR(lines[0].baseline, Font::userFont(10).metrics().ascent, 0.01);
    EXPECT_NEAR(layout.usedRect(0).size.width, 3 * widthM, 0.05);
    EXPECT_EQ(layout.firstUnlaidCharacterIndex(), 11u);
}

TEST_F(TextLayoutTest, TextBeyondTheLastContainerIsReportedUnlaid)
{
    TextLayout layout(text("MMM MMM MMM"));
    layout.setContainers({{5 * widthM, lineHeight}});
    EXPECT_EQ(layout.lineFragments().size(), 1u);
    EXPECT_EQ(layout.firstUnlaidCharacterIndex(), 4u);
}

TEST_F(TextLayoutTest, HitTestingGivesTheUnitAndTheFractionThroughIt)
{
    TextLayout layout(text("MMM\nMM"));
    double fraction = -1;
    EXPECT_EQ(layout.characterIndex(0, {1.5 * widthM, 1}, &fraction), 1u);
    EXPECT_NEAR(fraction, 0.5, 0.02);
    EXPECT_EQ(layout.characterIndex(0, {-5, 1}), 0u);                       // left of the line
    EXPECT_EQ(layout.characterIndex(0, {100, 1}), 2u);                      // right of it: its last unit
    EXPECT_EQ(layout.characterIndex(0, {0.5 * widthM, lineHeight + 1}), 4u);  // second line
    EXPECT_EQ(layout.characterIndex(0, {0.5 * widthM, 500}), 4u);           // below: the last line
    EXPECT_EQ(layout.characterIndex(3, {0, 0}), 6u);                        // no such container
}

TEST_F(TextLayoutTest, SelectionRectanglesCoverEachLineTouched)
{
    TextLayout layout(text("MMM\nMM"));
    auto rects = layout.selectionRects({1, 4});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[0].second.origin.x, widthM, 0.02);
    EXPECT_NEAR(rects[1].second.origin.x, 0, 0.02);
    EXPECT_NEAR(rects[1].second.size.width, widthM, 0.02);
    EXPECT_NEAR(rects[1].second.origin.y, lineHeight, 0.01);
    EXPECT_TRUE(layout.selectionRects({20, 2}).empty());
}

class TextDrawingTest : public testing::TestWithParam<double> {};

// Text lands where the layout says at either backing scale.
TEST_P(TextDrawingTest, DrawsGlyphsInsideTheirLine)
{
    double scale = GetParam();
    TextAttributes attributes;
    attributes.font = Font::userFont(20);
    TextLayout layout(AttributedString("MM", attributes));
    BitmapContext context({80, 40}, scale);
    layout.draw(context, 0, {10, 5});
    Ref<Image> image = context.makeImage();
    Rect used = layout.usedRect(0).offsetBy(10, 5);
    int inked = 0, outside = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (!(image->pixel(x, y) >> 24))
                continue;
            ++inked;
            if (!used.insetBy(-1, -1).contains({x / scale, y / scale}))
                ++outside;
        }
    EXPECT_GT(inked, 50 * scale * scale);
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, TextDrawingTest, testing::Values(1.0, 2.0));

} // namespace
