#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKCABarChartLayer.h"
#include "UI/ZKVisualScale.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

constexpr int64_t day0 = 10000;

// Ten points per calendar day from day0.
Ref<ZKVisualScale> tenPointsADay()
{
    auto scale = make<ZKVisualScale>();
    scale->setZeroDate(make<ZKDateTime>(day0, 0));
    scale->setTimeIntervalPerPixel(8640);
    return scale;
}

// 0 before `from`, then the values day by day, then 0.
Ref<ZKTimeVaryingValue> series(int64_t from, std::vector<double> values)
{
    auto v = make<ZKTimeVaryingValue>(Value(0.0));
    for (size_t i = 0; i < values.size(); ++i)
        v->setValue(Value(values[i]), from + static_cast<int64_t>(i));
    v->setValue(Value(0.0), from + static_cast<int64_t>(values.size()));
    return v;
}

Ref<ZKCABarChartLayer> chart(double height)
{
    auto layer = make<ZKCABarChartLayer>();
    layer->setBounds(Rect(0, 0, 200, height));
    layer->setScale(tenPointsADay());
    return layer;
}

TEST(BarChartLayer, SingleBarsArePeriodsCappedAtFullHeight)
{
    auto layer = chart(40);
    layer->setMaximumValue(2);
    layer->setValues(series(day0 + 1, {1, 4}));
    layer->layoutIfNeeded();
    std::vector<Layer*> bars = layer->barLayers();
    ASSERT_EQ(bars.size(), 2u) << "one bar per period of one value";
    EXPECT_EQ(bars[0]->frame(), Rect(10, 20, 10, 20));
    EXPECT_EQ(bars[1]->frame(), Rect(20, 0, 10, 40)) << "twice the maximum: exactly the full height";

    // Percentage bars: one per day, 2 after its start and 3 narrower; the
    // full height rounded down to tens.
    auto percent = chart(57);
    percent->setPercentageBars(true);
    percent->setValues(series(day0, {1, 1, 1}));
    percent->layoutIfNeeded();
    bars = percent->barLayers();
    ASSERT_EQ(bars.size(), 3u);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i]->frame(), Rect(2 + 10.0 * i, 7, 7, 50)) << i;
        EXPECT_NE(bars[i]->contents(), nullptr);
    }
    EXPECT_EQ(percent->newPercentagePatternImage(50)->pixelHeight(), 100) << "stripes 5 points high at two pixels a point";
    // Bars are reused, not made again.
    Layer* first = bars[0];
    percent->setValues(series(day0, {1}));
    percent->layoutIfNeeded();
    ASSERT_EQ(percent->barLayers().size(), 1u);
    EXPECT_EQ(percent->barLayers()[0], first);
}

TEST(BarChartLayer, StackedSeriesAndOverload)
{
    auto layer = chart(100);
    layer->setMaximumValue(4);
    layer->setStackedValues({series(day0, {1}), series(day0, {2})});
    layer->setStackedBarColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
    layer->setOverloadLimit(2.5);
    layer->setOverloadColor(RGBAColor{1, 1, 0, 0.5});
    layer->layoutIfNeeded();
    Rect blue, red, band;
    for (Layer* bar : layer->barLayers()) {
        if (bar->backgroundColor() == (RGBAColor{0, 0, 1, 1}))
            blue = bar->frame();
        else if (bar->backgroundColor() == (RGBAColor{1, 0, 0, 1}))
            red = bar->frame();
        else if (bar->zPosition() == 4)
            band = bar->frame();
    }
    EXPECT_EQ(blue, Rect(0, 50, 10, 50)) << "the last series is laid out first, at the bottom";
    EXPECT_EQ(red, Rect(0, 25, 10, 25));
    EXPECT_EQ(band, Rect(0, 25, 10, 75)) << "the overload covers the whole stack";

    // A single series again: back to single mode.
    layer->setValues(series(day0, {1}));
    layer->layoutIfNeeded();
    ASSERT_EQ(layer->barLayers().size(), 1u);
    layer->setValues(nullptr);
    layer->layoutIfNeeded();
    EXPECT_TRUE(layer->barLayers().empty());
}

TEST(BarChartLayer, StackedOutlinesClimbAndFall)
{
    auto layer = chart(30);
    layer->setMaximumValue(3);
    layer->setStackedValues({series(day0 + 1, {1, 3})});
    layer->setStackedBarColors({{0, 0, 0, 0}});
    layer->setStackedOutlineColors({{0, 0, 0, 1}});
    layer->layoutIfNeeded();
    std::vector<Rect> tops, sides;
    for (Layer* bar : layer->barLayers())
        (bar->bounds().height() == 1 ? tops : sides).push_back(bar->frame());
    EXPECT_EQ(tops, (std::vector<Rect>{Rect(10, 20, 10, 1), Rect(20, 0, 10, 1)}));
    EXPECT_EQ(sides, (std::vector<Rect>{Rect(10, 20, 1, 10), Rect(20, 0, 1, 20), Rect(30, 0, 1, 30)}))
        << "up from the base, up to the second top, down to the base";
}

} // namespace
} // namespace zk::test
