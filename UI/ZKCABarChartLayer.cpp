#include "UI/ZKCABarChartLayer.h"

#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "UI/ZKVisualScale.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// The first and last periods run to these, far outside any chart.
constexpr int64_t distantDays = 36500;

// `a` over `b`, linear RGBA.
RGBAColor over(const RGBAColor& a, const RGBAColor& b)
{
    double alpha = a.alpha + b.alpha * (1 - a.alpha);
    auto mix = [&](double x, double y) { return alpha > 0 ? (x * a.alpha + y * b.alpha * (1 - a.alpha)) / alpha : 0; };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), alpha};
}

} // namespace

ZKCABarChartLayer::ZKCABarChartLayer() = default;
ZKCABarChartLayer::~ZKCABarChartLayer() = default;

void ZKCABarChartLayer::setValues(Ref<ZKTimeVaryingValue> values)
{
    if (values == values_)
        return;
    values_ = std::move(values);
    if (values_) {
        stackedBarColors_.clear();
        stackedValues_.clear();
    }
    setNeedsLayout();
}

void ZKCABarChartLayer::setScale(ZKVisualScale* scale) { scale_ = Ref<ZKVisualScale>(scale); }

void ZKCABarChartLayer::setBarColor(const RGBAColor& color)
{
    if (color == barColor_)
        return;
    barColor_ = color;
    setNeedsLayout();
}

void ZKCABarChartLayer::setOverloadColor(std::optional<RGBAColor> color)
{
    if (color == overloadColor_)
        return;
    overloadColor_ = color;
    setNeedsLayout();
}

void ZKCABarChartLayer::setStackedBarColors(std::vector<RGBAColor> colors)
{
    stackedBarColors_ = std::move(colors);
    setNeedsLayout();
}

void ZKCABarChartLayer::setStackedValues(std::vector<Ref<ZKTimeVaryingValue>> values)
{
    stackedValues_ = std::move(values);
    setNeedsLayout();
}

std::vector<ZKCABarChartLayer::Period> ZKCABarChartLayer::periodsOf(const ZKTimeVaryingValue& v)
{
    std::vector<Period> periods;
    const std::vector<int64_t>& days = v.dayNumbers();
    const ValueArray& values = v.allSubsequentValues();
    int64_t first = days.empty() ? 0 : days.front();
    periods.push_back({first - distantDays, first, v.initialValue().doubleValue()});
    for (size_t i = 0; i < days.size(); ++i) {
        int64_t end = i + 1 < days.size() ? days[i + 1] : days[i] + distantDays;
        periods.push_back({days[i], end, values[i].doubleValue()});
    }
    return periods;
}

double ZKCABarChartLayer::x(int64_t dayNumber) const
{
    return scale_ ? scale_->xPositionForDate(ZKDateTime(dayNumber, 0)) : 0;
}

Layer& ZKCABarChartLayer::nextBar(size_t& used)
{
    if (used == bars_.size()) {
        auto bar = make<Layer>();
        bar->setAnchorPoint({0, 1});
        bars_.push_back(bar);
    }
    Layer& bar = *bars_[used++];
    bar.setZPosition(3);
    bar.setAnchorPoint({0, 1});
    bar.setTransform(AffineTransform::identity());
    bar.setBorderWidth(0);
    bar.setContents(nullptr);
    bar.removeFromSuperlayer();
    addSublayer(Ref<Layer>(&bar));
    return bar;
}

void ZKCABarChartLayer::layoutSublayers()
{
    size_t used = 0;
    if (!stackedBarColors_.empty())
        layOutStacked(used);
    else
        layOutSingle(used);
    for (size_t i = used; i < bars_.size(); ++i)
        bars_[i]->removeFromSuperlayer();
    Layer::layoutSublayers();
}

std::vector<Layer*> ZKCABarChartLayer::barLayers() const
{
    std::vector<Layer*> shown;
    for (const Ref<Layer>& bar : bars_)
        if (bar->superlayer() == this)
            shown.push_back(bar.get());
    return shown;
}

Ref<Image> ZKCABarChartLayer::newPercentagePatternImage(double height) const
{
    // The pattern's cell (two stripes) repeated over the height, as the
    // layers here show images without tiling them.
    double s = std::max(1.0, std::floor(bounds().maxY() / 10));
    BitmapContext context(Size{4, std::max(2 * s, height)}, 2);
    RGBAColor first = over(RGBAColor::white(1, 0.4), barColor_), second = over(RGBAColor::white(1, 0.6), barColor_);
    for (double y = 0; y < std::max(2 * s, height); y += 2 * s) {
        context.setFillColor(first);
        context.fillRect(Rect(0, y, 4, s));
        context.setFillColor(second);
        context.fillRect(Rect(0, y + s, 4, s));
    }
    return context.makeImage();
}

void ZKCABarChartLayer::layOutSingle(size_t& used)
{
    if (!values_ || maximumValue_ == 0)
        return;
    const double maxY = bounds().maxY();
    const double full = percentageBars_ ? std::floor(bounds().height() / 10) * 10 : bounds().height();
    Ref<Image> pattern = percentageBars_ ? newPercentagePatternImage(full) : nullptr;
    auto place = [&](Layer& bar, double x0, double width, double height) {
        if (pattern) {
            // The stripes from the base up: the bar is flipped, so the
            // image's first rows show at its foot.
            bar.setContents(pattern);
            bar.setContentsGravity(ContentsGravity::Resize);
            bar.setContentsRect(Rect(0, 0, 1, full > 0 ? height / pattern->size().height : 1));
            bar.setBackgroundColor(RGBAColor::clear());
        } else {
            bar.setBackgroundColor(barColor_);
            bar.setContentsRect(Rect(0, 0, 1, 1));
        }
        bar.setAnchorPoint({0, 0});
        bar.setTransform(AffineTransform::scaling(1, -1));
        bar.setPosition({x0, maxY});
        bar.setBounds(Rect(0, 0, width, height));
    };
    for (const Period& p : periodsOf(*values_)) {
        if (p.value == 0)
            continue;
        double x0 = x(p.firstDay), x1 = x(p.endDay);
        if (x0 >= x1)
            continue;
        double h = std::min(full, p.value / maximumValue_ * full);
        if (!percentageBars_) {
            Layer& bar = nextBar(used);
            place(bar, x0, x1 - x0, h);
            if (outlineColor_ && outlineColor_->alpha > 0) {
                bar.setBorderColor(*outlineColor_);
                bar.setBorderWidth(1);
            }
            continue;
        }
        double cx = x0;
        for (int64_t day = p.firstDay; x1 > cx && day < p.endDay; ++day) {
            double nx = std::min(x1, x(day + 1));
            if (nx > cx)
                place(nextBar(used), std::floor(cx + 2), std::max(0.0, std::ceil(nx - cx - 3)), h);
            cx = std::max(cx, nx);
        }
    }
}

void ZKCABarChartLayer::layOutStacked(size_t& used)
{
    if (maximumValue_ == 0)
        return;
    const double maxY = bounds().maxY();
    std::vector<const ZKTimeVaryingValue*> below;
    for (size_t k = stackedValues_.size(); k-- > 0;) {
        if (!stackedValues_[k])
            continue;
        const ZKTimeVaryingValue& series = *stackedValues_[k];
        std::optional<RGBAColor> fill, outline;
        if (k < stackedBarColors_.size() && stackedBarColors_[k].alpha > 0)
            fill = stackedBarColors_[k];
        if (k < stackedOutlineColors_.size() && stackedOutlineColors_[k].alpha > 0)
            outline = stackedOutlineColors_[k];
        const bool checksOverload = k == 0;
        double lastTop = 0;
        for (const Period& p : periodsOf(series)) {
            if (!(p.value != 0 || (outline && lastTop != 0) || (checksOverload && overloadLimit_ != 0)))
                continue;
            double x0 = x(p.firstDay);
            int64_t day = p.firstDay;
            double own = p.value / maximumValue_ * maxY;
            while (day < p.endDay) {
                int64_t e = p.endDay;
                double sum = 0;
                for (const ZKTimeVaryingValue* other : below) {
                    ZKDayRange range;
                    sum += other->valueOnDayNumber(day, &range).doubleValue();
                    if (range.second > day)
                        e = std::min(e, range.second);
                }
                double under = sum / maximumValue_ * maxY;
                double xe = x(e);
                if (maxY > under && xe > x0) {
                    double r = std::min(own, maxY - under);
                    own = r;
                    if (fill && r > 0) {
                        Layer& bar = nextBar(used);
                        bar.setBackgroundColor(*fill);
                        bar.setPosition({x0, maxY - under});
                        bar.setBounds(Rect(0, 0, xe - x0, r));
                    }
                    if (outline) {
                        if (r > 0) {
                            Layer& top = nextBar(used);
                            top.setBackgroundColor(*outline);
                            top.setPosition({x0, maxY - under - r + 1});
                            top.setBounds(Rect(0, 0, xe - x0, 1));
                        }
                        double topY = r + under;
                        if (topY != lastTop && xe - x0 > 1) {
                            Layer& side = nextBar(used);
                            side.setBackgroundColor(*outline);
                            side.setPosition({x0, maxY - std::min(topY, lastTop)});
                            side.setBounds(Rect(0, 0, 1, std::abs(topY - lastTop)));
                            lastTop = topY;
                        }
                    }
                }
                if (checksOverload && overloadLimit_ > 0 && sum + p.value > overloadLimit_ && overloadColor_) {
                    Layer& band = nextBar(used);
                    band.setZPosition(4);
                    band.setBackgroundColor(*overloadColor_);
                    band.setPosition({x0, maxY});
                    band.setBounds(Rect(0, 0, xe - x0, under + own));
                }
                day = e;
                x0 = xe;
            }
        }
        below.push_back(&series);
    }
}

} // namespace zk
