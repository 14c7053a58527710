#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKCAMarkerLayers.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

TEST(ConstraintMarkers, FacingMirrorAnchorAndContentAnchor)
{
    struct Case {
        int32_t end;
        bool noEarlier;
        bool mirrored, rightFacing;
        double curvedAnchorX;
    } cases[] = {
        {0, true, false, true, 0},   // no earlier than the start: opens to the right
        {0, false, false, false, 4},  // no later than the start
        {1, true, true, false, 4},    // no earlier than the end
        {1, false, true, true, 0},    // no later than the end
    };
    for (int style : {0, 1}) {
        ZKCAConstraintLayer::setConstraintDrawingStyle(style);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "style " << style << " end " << c.end << " noEarlier " << c.noEarlier);
            auto marker = make<ZKCAConstraintLayer>(c.end, c.noEarlier);
            EXPECT_EQ(marker->constrainedTaskEnd(), c.mirrored ? 1 : 0);
            EXPECT_EQ(marker->isRightFacing(), c.rightFacing);
            marker->setAnchor();
            EXPECT_EQ(marker->anchorPoint(), (Point{c.rightFacing ? 0.0 : 1.0, 0.5}));
            EXPECT_EQ(marker->contentAnchorX(), style == 0 ? c.curvedAnchorX : 0);
            EXPECT_EQ(marker->zPosition(), -2);
        }
    }
    ZKCAConstraintLayer::setConstraintDrawingStyle(0);
}

TEST(ConstraintMarkers, ThemesSwapImagesOnlyForStraightMarkers)
{
    ZKCAConstraintLayer::setConstraintDrawingStyle(0);
    EXPECT_EQ(ZKCAConstraintLayer::markerImage(true, false), ZKCAConstraintLayer::markerImage(true, true))
        << "curved markers look the same on both backgrounds";
    auto marker = make<ZKCAConstraintLayer>(0, true);
    Image* dark = marker->contents();
    marker->setLightTheme(false);
    EXPECT_EQ(marker->contents(), dark) << "the same theme again changes nothing";
    EXPECT_EQ(dark->pixelWidth(), 16);
    EXPECT_EQ(dark->pixelHeight(), 40);

    ZKCAConstraintLayer::setConstraintDrawingStyle(1);
    EXPECT_NE(ZKCAConstraintLayer::markerImage(false, false), ZKCAConstraintLayer::markerImage(false, true));
    EXPECT_EQ(ZKCAConstraintLayer::markerImage(false, true)->pixelWidth(), 32);
    ZKCAConstraintLayer::setConstraintDrawingStyle(0);

    // Too narrow to draw: nothing, but done.
    marker->setBounds(Rect(0, 0, 0.5, 20));
    BitmapContext context(Size{4, 20}, 1);
    EXPECT_TRUE(marker->drawInVectorContext(context));
    Ref<Image> blank = context.makeImage();
    EXPECT_EQ(blank->pixel(0, 10), 0u);
}

TEST(SlackLines, ImageRowsAndAnchors)
{
    Ref<Image> image = ZKCASlackLayer::newSlackImage(true, {0, 0, 1, 1}, 2);
    ASSERT_EQ(image->pixelWidth(), 8);
    ASSERT_EQ(image->pixelHeight(), 8);
    auto alphaAt = [&](int x, int row) { return static_cast<int>(image->pixel(x, 7 - row) >> 24); };  // rows from the bottom
    EXPECT_EQ(alphaAt(4, 0), 255);
    EXPECT_NEAR(alphaAt(4, 1), 102, 1);
    EXPECT_NEAR(alphaAt(4, 2), 64, 1);
    for (int row = 3; row < 8; ++row)
        EXPECT_NEAR(alphaAt(4, row), 26, 1) << row;
    EXPECT_EQ(alphaAt(0, 5), 255) << "the end tick on the left side";

    auto left = make<ZKCASlackLayer>(true), right = make<ZKCASlackLayer>(false);
    EXPECT_EQ(left->anchorPoint(), (Point{1, 1}));
    EXPECT_EQ(right->anchorPoint(), (Point{0, 1}));
    left->setStrokeColor({1, 0, 0, 1});
    Image* first = left->contents();
    left->setStrokeColor({1, 0, 0, 1});
    EXPECT_EQ(left->contents(), first) << "the same colour does not redraw";
}

} // namespace
} // namespace zk::test
