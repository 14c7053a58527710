#pragma once
// A value that changes over time drawn as bars along a time axis: one bar
// per period in which the value holds, from the dates of the period mapped
// through a visual scale, as high as the value against a maximum. Single
// mode draws one series, as plain bars with an optional outline or (in
// percentage mode) as one striped bar per day; stacked mode draws several
// series on top of each other and marks where their total exceeds an
// overload limit. Bars stand on the bottom edge of the layer.
//
// The layer never draws pixels itself: it reuses plain sublayers for its
// bars, making new ones only when a layout needs more than ever before.

#include "UI/ZKGanttRowLayers.h"

#include <optional>
#include <vector>

namespace zk {

class ZKTimeVaryingValue;
class ZKVisualScale;

class ZKCABarChartLayer final : public ZKGanttDistributionLayer {
public:
    ZKCABarChartLayer();
    ~ZKCABarChartLayer() override;

    const Ref<ZKTimeVaryingValue>& values() const { return values_; }
    // A new series returns the layer to single mode.
    void setValues(Ref<ZKTimeVaryingValue> values) override;
    RGBAColor barColor() const { return barColor_; }
    void setBarColor(const RGBAColor& color) override;
    std::optional<RGBAColor> outlineColor() const { return outlineColor_; }
    void setOutlineColor(std::optional<RGBAColor> color) { outlineColor_ = color; }
    bool percentageBars() const { return percentageBars_; }
    void setPercentageBars(bool percentage) override { percentageBars_ = percentage; }
    const Ref<ZKVisualScale>& scale() const { return scale_; }
    void setScale(Ref<ZKVisualScale> scale) { scale_ = std::move(scale); }
    void setScale(ZKVisualScale* scale) override;
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double maximum) { maximumValue_ = maximum; }

    // Stacked mode while at least one colour is set; the first series is
    // laid out last, on top, and is the one checked for overload.
    void setStackedBarColors(std::vector<RGBAColor> colors);
    // Absent (or clear) outlines draw none.
    void setStackedOutlineColors(std::vector<RGBAColor> colors) { stackedOutlineColors_ = std::move(colors); }
    void setStackedValues(std::vector<Ref<ZKTimeVaryingValue>> values);
    double overloadLimit() const { return overloadLimit_; }
    void setOverloadLimit(double limit) { overloadLimit_ = limit; }
    std::optional<RGBAColor> overloadColor() const { return overloadColor_; }
    void setOverloadColor(std::optional<RGBAColor> color);

    void layoutSublayers() override;
    // The bar layers in the tree after the last layout.
    std::vector<Layer*> barLayers() const;
    // Horizontal stripes s points high (s = a tenth of the layer's height)
    // in two tints of the bar colour, over at least `height` points: the
    // fill of percentage bars.
    Ref<Image> newPercentagePatternImage(double height) const;

private:
    struct Period {
        int64_t firstDay, endDay;  // endDay excluded
        double value;
    };
    static std::vector<Period> periodsOf(const ZKTimeVaryingValue& values);
    double x(int64_t dayNumber) const;
    Layer& nextBar(size_t& used);
    void layOutSingle(size_t& used);
    void layOutStacked(size_t& used);

    std::vector<Ref<Layer>> bars_;
    RGBAColor barColor_{0.4, 0.6, 0.9, 1};
    bool percentageBars_ = false;
    Ref<ZKVisualScale> scale_;
    std::optional<RGBAColor> outlineColor_;
    Ref<ZKTimeVaryingValue> values_;
    std::vector<RGBAColor> stackedBarColors_;
    std::vector<RGBAColor> stackedOutlineColors_;
    std::vector<Ref<ZKTimeVaryingValue>> stackedValues_;
    double maximumValue_ = 1;
    double overloadLimit_ = 0;
    std::optional<RGBAColor> overloadColor_;
};

} // namespace zk
