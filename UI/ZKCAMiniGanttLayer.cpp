#include "UI/ZKCAMiniGanttLayer.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Style/Color.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKStyleColors.h"
#include "UI/ZKVisualScale.h"

#include <cmath>
#include <numbers>

namespace zk {

ZKCAMiniGanttLayer::~ZKCAMiniGanttLayer()
{
    if (datesToken_)
        NotificationCenter::defaultCenter().removeObserver(datesToken_);
}

void ZKCAMiniGanttLayer::setScenario(Ref<ZKScenario> scenario)
{
    if (scenario.get() == scenario_.get())
        return;
    if (datesToken_)
        NotificationCenter::defaultCenter().removeObserver(datesToken_);
    datesToken_ = 0;
    scenario_ = std::move(scenario);
    if (scenario_) {
        Weak<ZKCAMiniGanttLayer> weak(this);
        datesToken_ = NotificationCenter::defaultCenter().addObserver(ZKScenarioTaskDatesDidChange, scenario_.get(), [weak](const Notification&) {
            if (Ref<ZKCAMiniGanttLayer> self = weak.lock())
                self->setNeedsLayout();
        });
    }
    setNeedsLayout();
}

void ZKCAMiniGanttLayer::setShowCriticalPath(bool show)
{
    showCriticalPath_ = show;
    setNeedsLayout();
}

void ZKCAMiniGanttLayer::setFixedBarColor(std::optional<RGBAColor> color)
{
    if (color && fixedBarColor_ && *color == *fixedBarColor_)
        return;
    fixedBarColor_ = color;
    setNeedsLayout();
}

void ZKCAMiniGanttLayer::setFixedCompletionColor(std::optional<RGBAColor> color)
{
    if (color && fixedCompletionColor_ && *color == *fixedCompletionColor_)
        return;
    fixedCompletionColor_ = color;
    setNeedsLayout();
}

void ZKCAMiniGanttLayer::layoutSublayers()
{
    std::vector<Ref<ZKTask>> tasks;
    if (scenario_ && scenario_->rootTask())
        scenario_->rootTask()->addStandardTaskDescendentsToArray(tasks);
    std::vector<Ref<Layer>> old = std::move(barLayers_);
    barLayers_.clear();
    size_t next = 0;
    // Layers are reused in order, whatever they were before.
    auto nextLayer = [&](const char* name) {
        if (next < old.size()) {
            Ref<Layer> l = old[next++];
            barLayers_.push_back(l);
            return l;
        }
        auto l = make<Layer>();
        l->setAnchorPoint({0, 0});
        if (name)
            l->setName(name);
        addSublayer(l);
        barLayers_.push_back(l);
        return Ref<Layer>(l);
    };
    double height = bounds().height(), n = static_cast<double>(tasks.size());
    double row = n > 0 ? height / n : 0, y = 0;
    if (row > 8) {
        row = 8;
        y = (height - n * 8) / 2;
    } else if (row < 4) {
        y = (row - 4) / 2;
    }
    for (const Ref<ZKTask>& t : tasks) {
        Ref<ZKDateTime> start = t->startDate(), end = t->endDate();
        if (!start || !end || !scale_)
            continue;
        Ref<Layer> bar = nextLayer(nullptr);
        double c = t->completed();
        Ref<ZKDateTime> s = start->dateWithTimeOnSameDay(0), e = end->dateWithTimeOnSameDay(86400);
        double x1 = scale_->xPositionForDate(*s);
        double x2 = scale_->xPositionForDate(*e, x1, s.get());
        Ref<VSStyle> style = t->style();
        std::optional<RGBAColor> fill = styleColor(style.get(), ZKGanttStyle::fillColor());
        RGBAColor color = fill.value_or(RGBAColor{0.5, 0.5, 0.5, 1});
        if (showCriticalPath_)
            if (Ref<ZKCriticalPath> path = t->onCriticalPath(); path && path->pathColor()) {
                auto rgb = path->pathColor()->rgbComponents();
                color = {rgb[0], rgb[1], rgb[2], path->pathColor()->alpha()};
            }
        bar->setBackgroundColor(fixedBarColor_.value_or(color));
        bar->setZPosition(3);
        bar->setPosition({x1, y});
        bar->setBounds({0, 0, x2 - x1, std::max(4.0, row)});
        if (c != 0) {
            Ref<Layer> done = nextLayer("completion");
            RGBAColor doneColor;
            if (fixedCompletionColor_) {
                doneColor = *fixedCompletionColor_;
            } else {
                std::optional<RGBAColor> styled = styleColor(style.get(), ZKGanttStyle::completionColor());
                doneColor = styled && styled->alpha > 0 ? *styled : generateCompletionOSColorForFillOSColor(color);
            }
            done->setBackgroundColor(doneColor);
            done->setZPosition(4);
            done->setPosition({x1, y});
            done->setBounds({0, 0, c * (x2 - x1), row});
        }
        y += row;
    }
    for (size_t i = next; i < old.size(); ++i)
        old[i]->removeFromSuperlayer();
}

// --- Disclosure triangle

namespace {
const std::vector<GradientStop>& disclosureGradient()
{
    static const std::vector<GradientStop> stops{{0, RGBAColor::white(static_cast<double>(0.81f))},
                                                 {1, RGBAColor::white(static_cast<double>(0.72f))}};
    return stops;
}
} // namespace

Ref<Image> ZKCADisclosureLayer::newImageForCollapsed(bool collapsed)
{
    double s = ZKCAGanttCell::defaultContentsScale();
    if (s <= 0)
        s = 1;
    double pixels = std::trunc(20 * s);
    BitmapContext context({pixels / s, pixels / s}, s);
    // Drawn with y upwards, as the triangle's gradient runs.
    context.translate(0, 20);
    context.scale(1, -1);
    double w = static_cast<double>(std::sqrt(19.0f * 19.0f - 9.5f * 9.5f)) + 0.5;
    Path triangle;
    triangle.moveTo({0.5, 0.5});
    triangle.lineTo({w, 10});
    triangle.lineTo({0.5, 19.5});
    triangle.closeSubpath();
    context.clipToPath(triangle);
    if (collapsed)
        context.drawLinearGradient(disclosureGradient(), {10, 20}, {10, 0}, {0, 0, 20, 20});
    else
        context.drawLinearGradient(disclosureGradient(), {0, 10}, {20, 10}, {0, 0, 20, 20});
    return context.makeImage();
}

ZKCADisclosureLayer::ZKCADisclosureLayer()
{
    setContentsGravity(ContentsGravity::Center);
    double s = ZKCAGanttCell::defaultContentsScale();
    setContentsScale(s > 0 ? s : 1);
    expanded_ = true;
    setExpanded(false);
}

void ZKCADisclosureLayer::setExpanded(bool expanded)
{
    static const Ref<Image> collapsedImage = newImageForCollapsed(true);
    static const Ref<Image> expandedImage = newImageForCollapsed(false);
    expanded_ = expanded;
    if (expanded) {
        setContents(expandedImage);
        setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    } else {
        setContents(collapsedImage);
        setTransform(AffineTransform::identity());
    }
}

} // namespace zk
