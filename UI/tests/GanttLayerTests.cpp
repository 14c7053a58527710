#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Transaction.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKCAGroupShadingLayer.h"
#include "UI/ZKCAMiniGanttLayer.h"
#include "UI/ZKCAMonteCarloFrameLayer.h"
#include "UI/ZKHandleLayer.h"
#include "UI/ZKVisualScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zk::test {
namespace {

double grayOf(uint32_t argb)
{
    double a = (argb >> 24) / 255.0;
    return a > 0 ? ((argb >> 16) & 0xff) / 255.0 / a : 0;
}

TEST(GroupShading, SevenPartsLaidOutInTheBox)
{
    ZKCAGanttCell::screenScales() = [] { return std::vector<double>{1}; };
    ZKCAGanttCell::defaultContentsScaleMayHaveChanged();
    auto shading = make<ZKCAGroupShadingLayer>();
    shading->setAnchorPoint({0, 0});
    shading->setBounds({0, 0, 100, 50});
    shading->setColor(RGBAColor{0.2, 0.4, 0.8, 1}, 3, RGBAColor{1, 1, 1, 1});
    shading->layoutIfNeeded();
    EXPECT_EQ(shading->curveRadius(), 3);
    struct Part { Layer* layer; Rect frame; } parts[] = {
        {shading->bottomLeftCorner(), {0, 46, 4, 4}},
        {shading->bottomMiddle(), {4, 46, 92, 3}},
        {shading->middle(), {1, 0, 98, 46}},
        {shading->left(), {0, 0, 1, 46}},
        {shading->right(), {99, 0, 1, 46}},
        {shading->bottom(), {4, 49, 92, 1}},
    };
    for (const Part& p : parts)
        EXPECT_EQ(p.layer->frame(), p.frame);
    // The right corner is the left one mirrored, reaching left of its position.
    EXPECT_EQ(shading->bottomRightCorner()->frame(), (Rect{96, 46, 4, 4}));
    EXPECT_EQ(shading->bottomRightCorner()->contents(), shading->bottomLeftCorner()->contents());

    // Outlined edges: half the brightness at alpha 0.5; the interior at 0.15.
    auto edge = shading->left()->backgroundColor();
    auto inside = shading->middle()->backgroundColor();
    EXPECT_NEAR(edge.alpha, 0.5, 1e-6);
    EXPECT_NEAR(inside.alpha, 0.15, 1e-6);
    EXPECT_NEAR(edge.hsb()[2], inside.hsb()[2] / 2, 1e-6);

    // The same colour and radius again draws nothing; radius 0 leaves
    // one-point corner squares.
    int drawn = shading->cornerDrawings();
    shading->setColor(RGBAColor{0.2, 0.4, 0.8, 1}, 3, RGBAColor{1, 1, 1, 1});
    EXPECT_EQ(shading->cornerDrawings(), drawn);
    shading->setColor(RGBAColor{0.2, 0.4, 0.8, 1}, 0, RGBAColor{1, 1, 1, 1});
    EXPECT_EQ(shading->bottomLeftCorner()->bounds().size, (Size{1, 1}));

    // After a scale change the corners come back at the new scale, same radius.
    shading->setColor(RGBAColor{0.2, 0.4, 0.8, 1}, 3, RGBAColor{1, 1, 1, 1});
    shading->backingScaleDidChange(2);
    EXPECT_EQ(shading->curveRadius(), 3);
    ASSERT_NE(shading->bottomLeftCorner()->contents(), nullptr);
    EXPECT_EQ(shading->bottomLeftCorner()->contents()->pixelWidth(), 8);  // (2 + 2 × 3) pixels
}

TEST(GroupShading, VectorOutputBeforeAnyColourDrawsNothing)
{
    auto shading = make<ZKCAGroupShadingLayer>();
    shading->setBounds({0, 0, 40, 30});
    BitmapContext context({40, 30}, 1);
    EXPECT_TRUE(shading->drawInVectorContext(context));
    Ref<Image> image = context.makeImage();
    EXPECT_EQ(image->pixel(20, 15), 0u);
    EXPECT_EQ(image->pixel(0, 10), 0u);
}

TEST(MonteCarloFrame, OneCachedImagePerHeightBounded)
{
    Ref<Image> twenty = ZKCAMonteCarloFrameLayer::monteCarloFrameImageWithHeight(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->pixelWidth(), 40);
    EXPECT_EQ(twenty->pixelHeight(), 20);
    // The pointed ends reach the middle height at the edges.
    EXPECT_NE(twenty->pixel(0, 10) >> 24, 0u);
    EXPECT_EQ(twenty->pixel(0, 1) >> 24, 0u);
    EXPECT_EQ(ZKCAMonteCarloFrameLayer::monteCarloFrameImageWithHeight(20).get(), twenty.get());
    for (int h = 1; h <= 100; ++h)
        ZKCAMonteCarloFrameLayer::monteCarloFrameImageWithHeight(h + 0.5);
    EXPECT_LE(ZKCAMonteCarloFrameLayer::cachedImageCount(), ZKCAMonteCarloFrameLayer::cacheLimit);
}

TEST(HandleShapes, HoverLightensAndRingsTheShape)
{
    TYHandleGeometry square;
    square.gray = 0.25;
    square.points = {{{-6, -6}, {0, -6}, {6, -6}, {6, 0}, {6, 6}, {0, 6}, {-6, 6}, {-6, 0}}};
    struct Case { bool dark; double hover; double fill; } cases[] = {
        {false, 0, 0.25},
        {true, 0, 0.25},
        {true, 1, 0.625},   // min(1, 0.5 + 0.5 × 0.25)
        {false, 1, 0.125},  // 0.5 × 0.25
    };
    for (const Case& c : cases) {
        Ref<Image> image = TYHandleLayerCreateImageUsingDrawer(TYHandleDrawGeometryDrawer, c.dark, &square, 15, 15, c.hover, 1);
        EXPECT_NEAR(grayOf(image->pixel(7, 7)), c.fill, 0.01) << c.dark << " " << c.hover;
    }
    Ref<Image> twice = TYHandleLayerCreateImageUsingDrawer(TYHandleDrawGeometryDrawer, false, &square, 15, 15, 0, 2);
    EXPECT_EQ(twice->pixelWidth(), 30);
    EXPECT_EQ(twice->pixelHeight(), 30);
}

TEST(HandleLayer, OpacityFollowsTheDrawingModeAndHover)
{
    auto handle = make<TYHandleLayer>();
    EXPECT_EQ(handle->opacity(), 0.75);
    EXPECT_EQ(handle->time(), 1);
    handle->setDrawingMode(TYHandleLayer::Hover);
    EXPECT_EQ(handle->opacity(), 0);
    handle->setHoveringOverRow(true);
    EXPECT_EQ(handle->opacity(), 0.5);
    handle->setHoverState(1);
    EXPECT_EQ(handle->opacity(), 0.75);
    handle->setDrawingMode(TYHandleLayer::Never);
    EXPECT_EQ(handle->opacity(), 0);
}

TEST(HandleLayer, ARestingDotShowsASharedImage)
{
    auto handle = make<TYHandleLayer>();
    handle->setBounds({0, 0, 15, 15});
    handle->displayIfNeeded();
    const TYHandleImage* image = handle->staticImageForCurrentValues();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(handle->contents(), image->scale1.get());
    // A dark hovered dot takes its own image.
    handle->setIsDark(true);
    handle->setHoverState(1);
    EXPECT_NE(handle->staticImageForCurrentValues(), image);
}

TEST(HandleLayer, ShapeChangesAnimateFromWhereTheyAre)
{
    auto handle = make<TYHandleLayer>();
    TransactionScope actions(false);
    handle->setExpandable(true);
    EXPECT_TRUE(handle->isAnimatingShape());
    RunLoop::main().advanceClock(TYHandleLayer::animationDuration / 2);
    TYHandleGeometry from = handle->sourceGeometry(), to = handle->destinationGeometry();
    double t = handle->presentationTime();
    EXPECT_NEAR(t, 0.5, 0.05);  // the loop's clock also runs on its own
    handle->setExpanded(true);
    // The new start is the shape shown when the change came.
    TYHandleGeometry mid = from.interpolated(to, t);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(handle->sourceGeometry().points[i].x, mid.points[i].x, 0.01);
        EXPECT_NEAR(handle->sourceGeometry().points[i].y, mid.points[i].y, 0.01);
    }
    EXPECT_NEAR(handle->destinationGeometry().rotation, -std::numbers::pi / 2, 1e-12);
    RunLoop::main().advanceClock(TYHandleLayer::animationDuration);
    EXPECT_FALSE(handle->isAnimatingShape());
    handle->finishedAnimatingContent();
    handle->setExpanded(true);  // no change: no animation
    EXPECT_FALSE(handle->isAnimatingShape());
}

TEST(HandleLayer, MilestoneDiamondAndPrintSwitch)
{
    auto handle = make<ZKHandleLayer>();
    handle->setBounds({0, 0, 15, 15});
    handle->setMilestone(true);
    EXPECT_EQ(handle->geometryForCurrentState().points[4], (Point{3.5, 0}));
    handle->setMilestone(true);  // the same value: no animation
    EXPECT_FALSE(handle->isAnimatingShape());
    handle->displayIfNeeded();
    ASSERT_NE(handle->staticImageForCurrentValues(), nullptr);
    EXPECT_EQ(handle->contents(), handle->staticImageForCurrentValues()->scale1.get());
    handle->setHoverState(1);
    EXPECT_EQ(handle->geometryForCurrentState().points[4], (Point{3, 0}));

    // Kept out of vector output when asked, drawn otherwise.
    auto drawnPixels = [&] {
        BitmapContext context({15, 15}, 1);
        handle->drawInVectorContext(context);
        Ref<Image> image = context.makeImage();
        int n = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                n += (image->pixel(x, y) >> 24) != 0;
        return n;
    };
    EXPECT_GT(drawnPixels(), 0);
    handle->setDontPrint(true);
    EXPECT_EQ(drawnPixels(), 0);
}

struct DayScale : ZKVisualScaleDelegate {
    void updateVisualScaleIfNecessary(ZKVisualScale& scale) override
    {
        scale.setZeroDate(make<ZKDateTime>(0, 0));
        scale.setSchedule(nullptr);
    }
    std::pair<double, double> xPositionLimitForVisualScale(ZKVisualScale&) override { return {-1e7, 1e7}; }
};

class MiniGanttTest : public PlanTest {};

TEST_F(MiniGanttTest, RowsOfEightCentredOrOverlappingWhenCrowded)
{
    DayScale days;
    auto scale = make<ZKVisualScale>();
    scale->setDelegate(&days);
    scale->setTimeIntervalPerPixel(3600);
    std::vector<Ref<ZKTask>> tasks;
    edit([&] {
        for (int i = 0; i < 10; ++i) {
            tasks.push_back(addTask(ZKTask::StandardTask));
            tasks.back()->setDuration(8 * 3600);
        }
        tasks[0]->setCompleted(0.5);
    });
    auto mini = make<ZKCAMiniGanttLayer>();
    mini->setScale(scale);
    mini->setScenario(actual);
    mini->setBounds({0, 0, 300, 200});
    mini->layoutIfNeeded();
    // Ten bars and one finished part.
    ASSERT_EQ(mini->barLayers().size(), 11u);
    EXPECT_EQ(mini->barLayers()[0]->position().y, 60);
    EXPECT_EQ(mini->barLayers()[0]->bounds().height(), 8);
    EXPECT_EQ(mini->barLayers()[1]->name(), "completion");
    EXPECT_EQ(mini->barLayers()[1]->bounds().width(), mini->barLayers()[0]->bounds().width() / 2);
    EXPECT_EQ(mini->barLayers()[2]->position().y, 68);
    // A whole day wide: from the start of the start day to the end of the end day.
    EXPECT_EQ(mini->barLayers()[0]->bounds().width(), 24);

    // Crowded: 2-point rows, 4-point bars starting above the top.
    mini->setBounds({0, 0, 300, 20});
    edit([&] { tasks[0]->setCompleted(0); });
    mini->setNeedsLayout();
    mini->layoutIfNeeded();
    ASSERT_EQ(mini->barLayers().size(), 10u);
    EXPECT_EQ(mini->barLayers()[0]->position().y, -1);
    EXPECT_EQ(mini->barLayers()[0]->bounds().height(), 4);
    EXPECT_EQ(mini->sublayers().size(), 10u);

    // A fixed colour wins over everything.
    mini->setFixedBarColor(RGBAColor{1, 0, 0, 1});
    mini->layoutIfNeeded();
    EXPECT_EQ(mini->barLayers()[3]->backgroundColor(), (RGBAColor{1, 0, 0, 1}));
    mini->setScenario(nullptr);
}

TEST(DisclosureLayer, TurnsDownWhenExpanded)
{
    auto disclosure = make<ZKCADisclosureLayer>();
    EXPECT_TRUE(disclosure->transform().isIdentity());
    Image* collapsed = disclosure->contents();
    disclosure->setExpanded(true);
    EXPECT_EQ(disclosure->transform(), AffineTransform::rotation(std::numbers::pi / 2));
    EXPECT_NE(disclosure->contents(), collapsed);
    ASSERT_NE(collapsed, nullptr);
    // Lighter at the top than at the bottom, inside the triangle.
    EXPECT_GT(grayOf(collapsed->pixel(5, 6)), grayOf(collapsed->pixel(5, 14)));
}

} // namespace
} // namespace zk::test
