// The Gantt row's state, binding and geometry questions.
#include "UI/ZKCAGanttCell.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCAGroupShadingLayer.h"
#include "UI/ZKHandleLayer.h"
#include "UI/ZKCAMonteCarloFrameLayer.h"

#include <cmath>

namespace zk {

ZKCAGanttCell::DrawingSettings& ZKCAGanttCell::settings()
{
    static DrawingSettings shared;
    return shared;
}

namespace {
double& cachedContentsScale()
{
    static double scale = 0;
    return scale;
}
} // namespace

std::function<std::vector<double>()>& ZKCAGanttCell::screenScales()
{
    static std::function<std::vector<double>()> screens;
    return screens;
}

double ZKCAGanttCell::defaultContentsScale()
{
    double& scale = cachedContentsScale();
    if (scale == 0 && screenScales()) {
        for (double s : screenScales()())
            scale = s > 0 ? std::max(scale, s) : std::max(scale, 1.0);
    }
    return scale;
}

void ZKCAGanttCell::defaultContentsScaleMayHaveChanged() { cachedContentsScale() = 0; }

ZKCAGanttCell::ZKCAGanttCell(ZKGanttCellHost* host) : host_(host) {}

ZKCAGanttCell::~ZKCAGanttCell()
{
    if (style_)
        style_->removeListener(this);
    if (task_)
        unregisterAsObserver();
    host_ = nullptr;
    if (layerHook_)
        layerHook_->cell = nullptr;
    for (Layer* l : {layer_.get(), leftTextLayer_.get(), rightTextLayer_.get(), overTextLayer_.get()})
        if (l)
            l->setDelegate(nullptr);
}

void ZKCAGanttCell::setTask(Ref<ZKTask> task)
{
    if (task.get() == task_.get())
        return;
    if (task_)
        unregisterAsObserver();
    task_ = std::move(task);
    if (task_)
        registerAsObserver();
    else
        setStyle(nullptr);
    dropSubcells(subcells_);
    dropSubcells(comparisonSubcells_);
}

void ZKCAGanttCell::dropSubcells(std::optional<std::vector<Ref<ZKCAGanttCell>>>& cells)
{
    if (!cells)
        return;
    for (const Ref<ZKCAGanttCell>& c : *cells) {
        c->setTask(nullptr);
        c->prepareForRemoval();
    }
    cells.reset();
}

void ZKCAGanttCell::setOutlineRow(ZKGanttOutlineRow* row)
{
    outlineRow_ = row;
    if (row)
        expansionDidChange();
}

void ZKCAGanttCell::prepareForRemoval()
{
    if (isEditing() && host_)
        host_->editingRowWillDelete();
    setTask(nullptr);
    if (isSubcell()) {
        setSubcellContainingLayer(nullptr);
    } else {
        for (Layer* l : {layer_.get(), alternatingRowsLayer_.get(), static_cast<Layer*>(groupShadingLayer_.get()), selectionLayer_.get(),
                         static_cast<Layer*>(monteCarloFrameLayer_.get()), static_cast<Layer*>(monteCarloResultLayer_.get())})
            if (l)
                l->removeFromSuperlayer();
    }
    if (criticalPathLayer_)
        criticalPathLayer_->removeFromSuperlayer();
}

void ZKCAGanttCell::setIsSelected(bool selected)
{
    if (selected == isSelected())
        return;
    setFlag(IsSelected, selected);
    if (settings().selectionDrawingStyle != 0) {
        configureAlternatingRowsLayer();
        return;
    }
    if (selected) {
        selectionLayer_ = make<Layer>();
        selectionLayer_->setBorderWidth(1);
        selectionLayer_->setCornerRadius(6);
        selectionLayer_->setZPosition(4);
        selectionLayer_->setAnchorPoint({0, 0});
        updateSelectionLayerColor();
        configureSelectionLayer();
    } else {
        eliminateLayer(selectionLayer_);
        updateSelectionLayerColor();
    }
}

void ZKCAGanttCell::updateSelectionLayerColor()
{
    if (selectionLayer_ && host_) {
        selectionLayer_->setBorderColor(host_->newSelectionLineColor().value_or(RGBAColor::clear()));
        selectionLayer_->setBackgroundColor(host_->newSelectionFillColor().value_or(RGBAColor::clear()));
    }
    recacheTextLayer(leftTextLayer_.get(), leftText_.get());
    recacheTextLayer(rightTextLayer_.get(), rightText_.get());
}

void ZKCAGanttCell::setIsEditing(bool editing)
{
    setFlag(IsEditing, editing);
    if (!host_)
        return;
    Ref<Layer>* chosen = nullptr;
    switch (host_->editingAlignment()) {
    case ZKEditingLeftLabel: chosen = &leftTextLayer_; break;
    case ZKEditingRightLabel: chosen = &rightTextLayer_; break;
    case ZKEditingOverLabel: chosen = &overTextLayer_; break;
    default: return;
    }
    if (!*chosen)
        return;
    TransactionScope scope;
    if (editing)
        (*chosen)->removeFromSuperlayer();
    else if (Layer* l = layer())
        l->addSublayer(*chosen);
}

bool ZKCAGanttCell::isCritical() const { return task_ && task_->onCriticalPath() != nullptr; }

int ZKCAGanttCell::compareByBarPosition(const ZKCAGanttCell& other) const
{
    if (barExtent_.location != other.barExtent_.location)
        return barExtent_.location < other.barExtent_.location ? -1 : 1;
    if (barExtent_.length != other.barExtent_.length)
        return barExtent_.length > other.barExtent_.length ? -1 : 1;
    if (!task_ || !other.task_)
        return 0;
    return task_->compareByPosition(*other.task_);
}

double ZKCAGanttCell::desiredBarHeight() const { return host_ ? host_->desiredBarHeightForCell(*this) : 0; }

VFExtent ZKCAGanttCell::barExtentForTask(const ZKTask& task)
{
    if (!host_)
        return {};
    Ref<ZKDateTime> start = task.startDate(), end = task.endDate();
    if (!start || !end)
        return {};
    double x0 = host_->xPositionForDate(*start);
    bool squareMark = task.isMilestone() || (task.isGroup() && start->compare(*end) == 0);
    if (squareMark) {
        double h = desiredBarHeight() - 2;
        if (task.isMilestone() && task.monteCarloValues())
            h /= 2;
        return {std::floor(x0) - std::floor((h - 1) / 2) + 0.5, std::max(1.0, std::floor(h))};
    }
    double x1 = host_->xPositionForDate(*end, x0, start.get());
    return {std::floor(x0) + 0.5, std::max(1.0, std::ceil(x1) - std::floor(x0) + 1)};
}

VFExtent ZKCAGanttCell::barAndPlanExtent() const
{
    int32_t mode = host_ ? host_->viewMode() : ZKViewModeActual;
    if (mode == ZKViewModePlan)
        return planExtent_;
    if (mode == ZKViewModeActual)
        return barExtent_;
    return barExtent_.unionWith(planExtent_);
}

VFExtent ZKCAGanttCell::issueIndicatorExtent() const
{
    if (!task_ || task_->issues().empty() || !issueIndicatorLayer_)
        return {};
    Rect f = issueIndicatorLayer_->frame();
    return {f.minX(), f.width()};
}

double ZKCAGanttCell::earliestDateX()
{
    double x = startConstraintX_;
    if (task_ && task_->monteCarloValues())
        x = std::min(x, monteCarloFrameLayer_ ? monteCarloFrameLayer_->frame().minX() : 0.0);
    int32_t mode = host_ ? host_->viewMode() : ZKViewModeActual;
    if (mode != ZKViewModePlan && mode != ZKViewModeActual && task_ && host_) {
        x = std::min(x, planExtent_.location);
        if (Ref<ZKTask> c = host_->baselineTaskForActualTask(*task_)) {
            const Ref<ZKDateTime>& cd = c->noEarlierThanConstraintDate();
            const Ref<ZKDateTime>& own = task_->noEarlierThanConstraintDate();
            if (cd && (!own || cd->compare(*own) < 0))
                x = std::min(x, host_->xPositionForDate(*cd));
        }
    }
    return x;
}

double ZKCAGanttCell::latestDateX()
{
    double x = endConstraintX_;
    if (task_ && task_->monteCarloValues())
        x = std::max(x, monteCarloFrameLayer_ ? monteCarloFrameLayer_->frame().maxX() : 0.0);
    int32_t mode = host_ ? host_->viewMode() : ZKViewModeActual;
    if (mode != ZKViewModePlan && mode != ZKViewModeActual && task_ && host_) {
        x = std::max(x, planExtent_.end());
        if (Ref<ZKTask> c = host_->baselineTaskForActualTask(*task_)) {
            const Ref<ZKDateTime>& cd = c->noLaterThanConstraintDate();
            const Ref<ZKDateTime>& own = task_->noLaterThanConstraintDate();
            if (cd && (!own || cd->compare(*own) > 0))
                x = std::max(x, host_->xPositionForDate(*cd));
        }
    }
    return x;
}

Rect ZKCAGanttCell::rowRect() const
{
    VFExtent full = host_ ? host_->fullHorizontalExtent() : VFExtent{};
    return {full.location, rowVerticalExtent_.location, full.length, rowVerticalExtent_.length};
}

Rect ZKCAGanttCell::drawingRect() const { return {drawingExtent_.location, rowVerticalExtent_.location, drawingExtent_.length, rowVerticalExtent_.length}; }
Rect ZKCAGanttCell::selectionRect() const { return {selectionExtent_.location, rowVerticalExtent_.location, selectionExtent_.length, rowVerticalExtent_.length}; }

Rect ZKCAGanttCell::barRect() const
{
    auto fromLayer = [&](ZKGanttBarLayer* l, bool halfCorrection) {
        Rect r = l->internalBarRect();
        Layer* hostLayer = host_ ? host_->layer() : nullptr;
        Rect converted = l->convertRectToLayer(r, hostLayer);
        if (halfCorrection && l->isTopHalf())
            converted.size.height = l->barHeight();
        return converted;
    };
    if (barLayer_)
        return fromLayer(barLayer_.get(), true);
    if (subcells_ && !subcells_->empty())
        return subcells_->front()->barRect().unionWith(subcells_->back()->barRect());
    double h = desiredBarHeight(), m = std::max(h, 2 * centerlineOffset_), q = std::floor(h / 5);
    Rect row = rowRect();
    double y0 = row.minY(), b, top;
    if (isExpanded_ && task_ && task_->isGroup() && settings().groupDrawingStyle == 1) {
        b = h - q;
        top = y0 + (m - b);
    } else {
        b = h - 2 * q;
        if (m > b) {
            top = y0 + (m - b) / 2;
        } else {
            top = y0;
            b = row.height();
        }
    }
    return {barExtent_.location, std::floor(top) - 0.5, barExtent_.length, std::floor(b)};
}

Rect ZKCAGanttCell::planRect() const
{
    if (comparisonLayer_) {
        Layer* hostLayer = host_ ? host_->layer() : nullptr;
        return comparisonLayer_->convertRectToLayer(comparisonLayer_->internalBarRect(), hostLayer);
    }
    if (comparisonSubcells_ && !comparisonSubcells_->empty())
        return comparisonSubcells_->front()->planRect().unionWith(comparisonSubcells_->back()->planRect());
    if (!task_ || !host_ || !host_->baselineTaskForActualTask(*task_))
        return {};
    double h = desiredBarHeight(), m = std::max(h, 2 * centerlineOffset_), q = std::floor(h / 5);
    Rect row = rowRect();
    double b = h - 2 * q, top = row.minY();
    if (m > b)
        top += (m - b) / 2;
    else
        b = row.height();
    return {planExtent_.location, std::floor(top) - 0.5, planExtent_.length, std::floor(b)};
}

double ZKCAGanttCell::completionXForTask(const ZKTask& task) const
{
    auto walk = [](const std::vector<Ref<ZKCAGanttCell>>& cells) {
        for (const Ref<ZKCAGanttCell>& c : cells)
            if (c->task_ && c->task_->completed() < 1)
                return c->completionXForTask(*c->task_);
        const Ref<ZKCAGanttCell>& last = cells.back();
        return last->task_ ? last->completionXForTask(*last->task_) : 0.0;
    };
    if (&task == task_.get()) {
        if (subcells_ && !subcells_->empty())
            return walk(*subcells_);
        return barExtent_.location + task.completed() * barExtent_.length;
    }
    if (comparisonSubcells_ && !comparisonSubcells_->empty())
        return walk(*comparisonSubcells_);
    return planExtent_.location + task.completed() * planExtent_.length;
}

Rect ZKCAGanttCell::expandRect() const
{
    Size s = TYHandleLayer::defaultSize();
    return {barExtent_.location - s.width - 10, barRect().midY() - std::floor(s.height / 2), s.width, s.height};
}

Rect ZKCAGanttCell::startDateRect() const
{
    Rect b = barRect();
    return {b.minX(), b.midY() - 5, 10, 10};
}

Rect ZKCAGanttCell::endDateRect() const
{
    Rect b = barRect();
    return {b.maxX() - 10, b.midY() - 5, 10, 10};
}

Rect ZKCAGanttCell::startConstraintRect() const
{
    Rect b = barRect();
    return {startConstraintX_ - 3.5, b.minY(), 7, b.height()};
}

Rect ZKCAGanttCell::endConstraintRect() const
{
    Rect b = barRect();
    return {endConstraintX_ - 3.5, b.minY(), 7, b.height()};
}

Rect ZKCAGanttCell::startDependencyRect() const
{
    Rect b = barRect();
    return {b.minX() - 10, b.minY() - 1, 10, b.height() + 2};
}

Rect ZKCAGanttCell::endDependencyRect() const
{
    Rect b = barRect();
    return {b.maxX(), b.minY() - 1, 10, b.height() + 2};
}

VFExtent ZKCAGanttCell::leftChevronExtent() const
{
    if (!hasLeftChevron())
        return {};
    Rect v = host_ ? host_->visibleRect() : Rect{};
    return {v.minX() + 10, offScreenChevronWidth()};
}

VFExtent ZKCAGanttCell::rightChevronExtent() const
{
    if (!hasRightChevron())
        return {};
    Rect v = host_ ? host_->visibleRect() : Rect{};
    return {v.maxX() - 10 - offScreenChevronWidth(), offScreenChevronWidth()};
}

Rect ZKCAGanttCell::textRectForExtent(const VFExtent& extent, double height) const
{
    return {extent.location, barRect().midY() - height / 2, extent.length, height};
}

VFExtent ZKCAGanttCell::clippedMinimumDrawingExtent()
{
    VFExtent e = task_ ? barExtentForTask(*task_) : VFExtent{};
    bool printing = host_ && host_->isPrinting();
    if (task_ && task_->isGroup() && !printing)
        e = {e.location - 10, e.length + 10};
    if (leftText_)
        e = {e.location - leftTextExtent_.length - textSpacingFromBar(), e.length + leftTextExtent_.length + textSpacingFromBar()};
    if (rightText_)
        e.length += rightTextExtent_.length + textSpacingFromBar();
    return e;
}

double ZKCAGanttCell::barEndingWidth() const { return barLayer_ ? barLayer_->barEndingWidth() : -1; }
double ZKCAGanttCell::comparisonBarEndingWidth() const { return comparisonLayer_ ? comparisonLayer_->barEndingWidth() : -1; }

} // namespace zk
