// The Gantt row's metrics pass: extents from dates, chunk cells, bar
// layers by view mode, labels, the group handle, constraint markers and
// slack lines; and the chart's notifications.
#include "UI/ZKCAGanttCell.h"

#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Layers/Transaction.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "UI/ZKHandleLayer.h"
#include "UI/ZKStyleColors.h"

#include <cmath>
#include <unordered_map>

namespace zk {

namespace {
// Bars narrower than this are widened about their middle, so that they stay
// visible and can be grabbed.
constexpr double minimumBarWidth = 7;

VFExtent widenedToMinimum(VFExtent e, bool& widened)
{
    if (e.length < minimumBarWidth) {
        e = {e.location + e.length / 2 - minimumBarWidth / 2, minimumBarWidth};
        widened = true;
    }
    return e;
}

VFExtent grown(const VFExtent& e, double d) { return {e.location - d, e.length + 2 * d}; }
} // namespace

void ZKCAGanttCell::metricsDidChange()
{
    if (!task_ || !host_)
        return;
    ZKGanttCellHost& host = *host_;
    int32_t mode = host.viewMode();
    // 1. Extents from dates.
    barExtent_ = barExtentForTask(*task_);
    Ref<ZKTask> c = host.baselineTaskForActualTask(*task_);
    planExtent_ = c ? barExtentForTask(*c) : barExtent_;
    // 2. Minimum width.
    bool widened = false;
    barExtent_ = widenedToMinimum(barExtent_, widened);
    if (widened)
        setFlag(HitMinimumWidth, true);
    bool planWidened = false;
    planExtent_ = widenedToMinimum(planExtent_, planWidened);
    // 3. Drawing extent by view mode.
    drawingExtent_ = mode == ZKViewModeActual ? barExtent_ : mode == ZKViewModePlan ? planExtent_ : barExtent_.unionWith(planExtent_);
    Ref<ZKTask> p = mode == ZKViewModePlan ? c : task_;
    // 4.
    if (isSubcell())
        isExpanded_ = false;
    // 5. Expand handle.
    if (p && p->isGroup() && !host.isPrinting()) {
        Rect e = expandRect();
        expandArrowExtent_ = {e.minX(), e.width()};
    } else {
        expandArrowExtent_ = {barExtent_.location, 0};
    }
    drawingExtent_ = drawingExtent_.unionWith(expandArrowExtent_);
    selectionExtent_ = drawingExtent_;
    // 6. Chunk cells.
    if (host.shouldDisplaySubCells() && mode != ZKViewModePlan && task_->isSplitTask()) {
        updateSubcells(subcells_, *task_);
        for (const Ref<ZKCAGanttCell>& s : *subcells_) {
            s->setIsComparisonSubcell(false);
            s->metricsDidChange();
        }
    } else {
        dropSubcells(subcells_);
    }
    if (host.shouldDisplaySubCells() && mode != ZKViewModeActual && c && c->isSplitTask()) {
        updateSubcells(comparisonSubcells_, *c);
        for (const Ref<ZKCAGanttCell>& s : *comparisonSubcells_) {
            s->setIsComparisonSubcell(true);
            s->metricsDidChange();
        }
    } else {
        dropSubcells(comparisonSubcells_);
    }
    // 7.
    drawingExtent_ = grown(drawingExtent_, 10);
    // 8. Constraint positions.
    if (p && p->noEarlierThanConstraintDate() && host.showConstraints()) {
        startConstraintX_ = std::floor(host.xPositionForDate(*p->noEarlierThanConstraintDate()));
        drawingExtent_ = drawingExtent_.unionWith(VFExtent::between(startConstraintX_, barExtent_.location));
    } else {
        startConstraintX_ = barExtent_.location;
    }
    if (p && p->noLaterThanConstraintDate() && host.showConstraints()) {
        endConstraintX_ = std::ceil(host.xPositionForDate(*p->noLaterThanConstraintDate()));
        drawingExtent_ = drawingExtent_.unionWith(VFExtent::between(endConstraintX_, barExtent_.end()));
    } else {
        endConstraintX_ = barExtent_.end();
    }
    // 9. First and last chunk.
    if (p && p->isSplitChunk()) {
        if (Ref<ZKProjectItem> parent = p->parent(); parent && parent->children()) {
            const auto& siblings = *parent->children();
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i].get() == p.get()) {
                    setIsFirstSubcell(i == 0);
                    setIsLastSubcell(i + 1 == siblings.size());
                }
        }
    }
    // 10-11. Layers.
    Layer* cellLayer = layer();
    if (!host.layer() || !cellLayer) {
        setFlag(DelayedLayout, true);
        return;
    }
    setFlag(DelayedLayout, cellLayer->bounds().height() <= 0);
    cellLayer->setBounds({0, 0, host.fullHorizontalExtent().length, std::max(desiredBarHeight(), 2 * centerlineOffset_)});
    // 12. The tasks the layers show.
    Ref<ZKTask> a, cc;
    if (isSubcell()) {
        (isComparisonSubcell() ? cc : a) = task_;
    } else {
        a = task_;
        cc = c;
    }
    // 13.
    int32_t j = mode;
    if (a && a->isGroup() && settings().groupDrawingStyle == 1 && j >= 2)
        j = ZKViewModeActual;
    // 14. Bar layers by mode.
    switch (j) {
    case ZKViewModePlan:
        eliminate(barLayer_);
        setMetricsForBarLayer(true, planExtent_, cc.get(), false, false);
        break;
    case ZKViewModeActual:
        setMetricsForBarLayer(false, barExtent_, a.get(), false, false);
        eliminate(comparisonLayer_);
        break;
    case ZKViewModeBoth:
        setMetricsForBarLayer(false, barExtent_, a.get(), false, false);
        setMetricsForBarLayer(true, planExtent_, cc.get(), false, false);
        if (host.isPrinting() && comparisonLayer_)
            comparisonLayer_->setZPosition(2);
        break;
    case ZKViewModeSplit:
        setMetricsForBarLayer(false, barExtent_, a.get(), true, true);
        setMetricsForBarLayer(true, planExtent_, cc.get(), true, false);
        break;
    default: break;
    }
    // 15. Labels.
    updateDrawingStrings();
    positionTextAnimated(!Transaction::disableActions());
    setFlag(StyleDidChange, false);
    // 16. Selection and drawing extents, on whole points.
    VFExtent sel = grown(selectionExtent_, 9);
    double s0 = std::floor(sel.location), s1 = std::ceil(sel.end());
    selectionExtent_ = {s0, s1 - s0};
    VFExtent d = drawingExtent_.unionWith(selectionExtent_);
    double d0 = std::floor(d.location), d1 = std::ceil(d.end());
    drawingExtent_ = {d0, d1 - d0};
    // 17.
    double midY = std::floor(cellLayer->bounds().midY());
    Ref<ZKTask> s = j != ZKViewModePlan ? task_ : cc;
    ZKGanttBarLayer* drawn = j != ZKViewModePlan ? barLayer_.get() : comparisonLayer_.get();
    // 18. Group handle.
    if (drawHandles() && s && s->isGroup()) {
        if (isExpanded_ && settings().groupDrawingStyle == 1 && drawn)
            midY = cellLayer->bounds().maxY() - std::floor(drawn->barHeight() / 2);
        Rect e = expandRect();
        if (!handleLayer_) {
            handleLayer_ = make<ZKHandleLayer>();
            handleLayer_->setExpandable(true);
            handleLayer_->setDontPrint(true);
            handleLayer_->setIsDark(!lightTheme());
            handleLayer_->setBounds({0, 0, e.width(), e.height()});
            handleLayer_->setZPosition(7);
            handleLayer_->setContentsScale(host.backingScale());
        }
        handleLayer_->setExpanded(isExpanded_);
        handleLayer_->setPosition({e.minX() + std::floor(e.width() / 2), midY + 0.5});
        if (!handleLayer_->superlayer())
            cellLayer->addSublayer(handleLayer_);
    } else {
        eliminate(handleLayer_);
    }
    // 19.
    double hb = drawn ? drawn->barHeight() : 16;
    double we = (!drawn || (task_->isGroup() && isExpanded_)) ? 0 : drawn->barEndingWidth();
    double markerY = midY + std::fmod(std::trunc(hb), 2.0) * 0.5;
    // 20-21. Constraint markers.
    auto marker = [&](Ref<ZKGanttConstraintLayer>& field, const Ref<ZKDateTime>& date, bool hasNeighbourChunk, int32_t constrainedEnd,
                      bool noEarlier, double constraintX) {
        auto& factory = ZKGanttRowLayerFactory::shared();
        if (!s || !date || !host.showConstraints() || hasNeighbourChunk || !factory.makeConstraintLayer) {
            eliminate(field);
            return;
        }
        if (field && field->constrainedTaskEnd() != (constrainedEnd != 0))
            eliminate(field);
        if (!field) {
            field = factory.makeConstraintLayer(constrainedEnd != 0, noEarlier);
            if (!field)
                return;
            field->setZPosition(7);
        }
        double attach = barExtent_.location + (constrainedEnd ? barExtent_.length : 0);
        double gap = noEarlier ? attach - constraintX : constraintX - attach;
        double width = std::ceil(std::max(we, (drawn ? drawn->barEndingWidth() : 0) + gap));
        field->setBounds({0, 0, width, hb});
        field->setLightTheme(lightTheme());
        field->setAnchor();
        field->setPosition({noEarlier ? constraintX - field->contentAnchorX() : constraintX + field->contentAnchorX(), markerY});
        if (!field->superlayer())
            cellLayer->addSublayer(field);
    };
    marker(noEarlierThanConstraintLayer_, s ? s->noEarlierThanConstraintDate() : nullptr, s && s->previousSplitChunk(),
           s ? s->noEarlierThanConstrainedTaskEnd() : 0, true, startConstraintX_);
    marker(noLaterThanConstraintLayer_, s ? s->noLaterThanConstraintDate() : nullptr, s && s->nextSplitChunk(),
           s ? s->noLaterThanConstrainedTaskEnd() : 1, false, endConstraintX_);
    // 22. Row-wide layers.
    if (isSubcell())
        return;
    configureCriticalPathLayer();
    auto& factory = ZKGanttRowLayerFactory::shared();
    if (s && host.showSlack() && (s->isStandardTask() || s->isMilestone()) && factory.makeSlackLayer && s->currentStartLimit() &&
        s->currentEndLimit()) {
        Ref<ZKDateTime> startLimit = s->currentStartLimit();
        double x1 = host.xPositionForDate(*startLimit);
        double x2 = host.xPositionForDate(*s->currentEndLimit(), x1, startLimit.get());
        double y = std::floor(cellLayer->bounds().maxY() - (cellLayer->bounds().height() - hb) / 2);
        RGBAColor color = styleColor(s->style().get(), ZKGanttStyle::fillColor()).value_or(RGBAColor{0, 0, 0, 1});
        auto slack = [&](Ref<ZKGanttSlackLayer>& field, double amount, bool left) {
            if (amount < 1) {
                eliminate(field);
                return;
            }
            if (!field && !(field = factory.makeSlackLayer(left)))
                return;
            field->setZPosition(7);
            field->setStrokeColor(color);
            field->setPosition({left ? barExtent_.location + we : barExtent_.end() - we, y});
            field->setBounds({0, 0, amount + we, 4});
            if (!field->superlayer())
                cellLayer->addSublayer(field);
        };
        slack(earlySlackLayer_, barExtent_.location - x1, true);
        slack(lateSlackLayer_, x2 - barExtent_.end(), false);
    } else {
        eliminate(earlySlackLayer_);
        eliminate(lateSlackLayer_);
    }
    {
        TransactionScope scope;
        configureSelectionLayer();
        configureGroupShadingLayer();
        configureAlternatingRowsLayer();
        configureMonteCarloLayer();
    }
    host.updateChevronsForCell(*this);
}

void ZKCAGanttCell::setRowVerticalExtent(const VFExtent& row, double centerlineOffset, const VFExtent& children)
{
    centerlineOffset_ = centerlineOffset;
    bool rowChanged = !(row == rowVerticalExtent_);
    if (rowChanged) {
        rowVerticalExtent_ = row;
        if (!isSubcell() && host_)
            host_->updateBarForCell(*this);
        if (subcells_)
            for (const Ref<ZKCAGanttCell>& s : *subcells_)
                s->setRowVerticalExtent(row, centerlineOffset, row);
    }
    bool childrenChanged = !(children == childrenVerticalExtent_);
    childrenVerticalExtent_ = children;
    if (isSubcell())
        return;
    if (rowChanged) {
        if (Layer* l = layer()) {
            l->setPosition({0, row.location});
            l->setBounds({0, 0, host_ ? host_->fullHorizontalExtent().length : 0, std::max(desiredBarHeight(), 2 * centerlineOffset)});
        }
        if (delayedLayout()) {
            metricsDidChange();
        } else {
            configureCriticalPathLayer();
            configureSelectionLayer();
            configureMonteCarloLayer();
            for (const Ref<ZKGanttLine>& line : dependentLines())
                line->updateFromDependency();
            for (const Ref<ZKGanttLine>& line : prerequisiteLines())
                line->updateFromDependency();
        }
    }
    if (childrenChanged)
        configureGroupShadingLayer();
}

void ZKCAGanttCell::updateSubcells(std::optional<std::vector<Ref<ZKCAGanttCell>>>& cells, const ZKTask& task)
{
    if (!cells)
        cells.emplace();
    std::unordered_map<const ZKTask*, Ref<ZKCAGanttCell>> old;
    for (const Ref<ZKCAGanttCell>& c : *cells)
        if (c->task_)
            old.emplace(c->task_.get(), c);
    cells->clear();
    if (task.children()) {
        for (const Ref<ZKProjectItem>& item : *task.children()) {
            auto* child = dynamic_cast<ZKTask*>(item.get());
            if (!child)
                continue;
            Ref<ZKCAGanttCell> cell;
            if (auto it = old.find(child); it != old.end()) {
                cell = it->second;
                old.erase(it);
            } else {
                cell = make<ZKCAGanttCell>(host_);
                cell->setIsSubcell(true);
                cell->setIsFirstSubcell(false);
                cell->setIsLastSubcell(false);
                cell->setTask(Ref<ZKTask>(child));
                cell->setOutlineRow(outlineRow());
                cell->setRowVerticalExtent(rowVerticalExtent_, centerlineOffset_, rowVerticalExtent_);
            }
            cells->push_back(cell);
        }
    }
    if (!cells->empty()) {
        cells->front()->setIsFirstSubcell(true);
        cells->back()->setIsLastSubcell(true);
    }
    for (auto& [t, c] : old) {
        c->setTask(nullptr);
        c->prepareForRemoval();
    }
    for (const Ref<ZKCAGanttCell>& c : *cells)
        c->setSubcellContainingLayer(layer());
}

void ZKCAGanttCell::expansionDidChange()
{
    if (ZKGanttOutlineRow* row = outlineRow())
        isExpanded_ = row->isExpanded();
    metricsDidChange();
}

void ZKCAGanttCell::viewDidChangeSize()
{
    configureAlternatingRowsLayer();
    if (!mightBeClipped() || !host_)
        return;
    if (isClipped())
        metricsDidChange();
    VFExtent full = host_->fullHorizontalExtent();
    bool clipMin = full.location > drawingExtent_.location;
    setFlag(IsClippedByViewMinimum, clipMin);
    auto cutLeft = [](VFExtent e, double h) { return e.location >= h ? e : VFExtent{h, std::max(0.0, e.end() - h)}; };
    auto cutRight = [](VFExtent e, double h) { return e.end() <= h ? e : VFExtent{e.location, std::max(0.0, h - e.location)}; };
    if (clipMin) {
        double h = full.location;
        if (leftText_) {
            leftTextExtent_.location = full.location;
            h = full.location + leftTextExtent_.length + 10;
        }
        if (task_ && task_->isGroup() && !host_->isPrinting()) {
            expandArrowExtent_.location = h;
            h += 10;
        }
        barExtent_ = cutLeft(barExtent_, h);
        planExtent_ = cutLeft(planExtent_, h);
        drawingExtent_ = VFExtent::between(full.location, drawingExtent_.end());
    }
    bool clipMax = drawingExtent_.end() > full.end();
    setFlag(IsClippedByViewMaximum, clipMax);
    if (clipMax) {
        double h = full.end();
        if (rightText_) {
            rightTextExtent_.location = full.end() - rightTextExtent_.length;
            h = full.end() - (10 + rightTextExtent_.length);
        }
        barExtent_ = cutRight(barExtent_, h);
        planExtent_ = cutRight(planExtent_, h);
        drawingExtent_ = VFExtent::between(drawingExtent_.location, full.end());
    }
}

void ZKCAGanttCell::viewDidChangeVisibleRect()
{
    if (settings().dynamicTextPositioning)
        positionTextAnimated(true);
}

void ZKCAGanttCell::viewDidFinishChangingDayWidth()
{
    if (overText_) {
        Size size = overText_->measuredSize();
        overTextExtent_.length = std::min(std::floor(barExtent_.length - 10), std::ceil(size.width));
        overTextHeight_ = std::ceil(size.height);
    } else {
        overTextExtent_.length = 0;
        overTextHeight_ = 0;
    }
    textLabelValueDidChange(overText_.get());
    positionTextAnimated(true);
}

void ZKCAGanttCell::viewDidFinishZooming()
{
    for (auto* list : {&subcells_, &comparisonSubcells_})
        if (*list)
            for (const Ref<ZKCAGanttCell>& s : **list)
                s->viewDidFinishZooming();
    pixelAlignBarLayer(barLayer_.get(), barExtent_);
    pixelAlignBarLayer(comparisonLayer_.get(), planExtent_);
    if (barLayer_)
        barLayer_->setColorStyle(style_.get(), false);
    if (comparisonLayer_)
        comparisonLayer_->setColorStyle(style_.get(), true);
    configureCriticalPathLayer();
    if (settings().dynamicTextPositioning)
        positionTextAnimated(true);
    double scale = host_ ? host_->backingScale() / host_->singlePointHeight() : 1;
    for (Layer* l : {leftTextLayer_.get(), rightTextLayer_.get(), overTextLayer_.get()})
        if (l)
            l->setContentsScale(scale);
    recacheTextLayer(leftTextLayer_.get(), leftText_.get());
    recacheTextLayer(rightTextLayer_.get(), rightText_.get());
    recacheTextLayer(overTextLayer_.get(), overText_.get());
}

void ZKCAGanttCell::setMetricsForProjectStartDate(const ZKDateTime& date)
{
    if (!host_)
        return;
    double x = std::floor(host_->xPositionForDate(date)) + 0.5;
    barExtent_ = planExtent_ = {x, 0};
    startConstraintX_ = endConstraintX_ = x;
    expandArrowExtent_ = leftTextExtent_ = rightTextExtent_ = {x, 0};
    drawingExtent_ = {std::floor(x), 1};
    leftText_.reset();
    rightText_.reset();
    overText_.reset();
}

} // namespace zk
