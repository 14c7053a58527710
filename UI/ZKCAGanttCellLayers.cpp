// The Gantt row's layer tree: which layers a row owns, where each hangs,
// and when each is made, placed and taken away; observing the task and its
// style.
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKIndicatorIcons.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCAGroupShadingLayer.h"
#include "UI/ZKCAMonteCarloFrameLayer.h"
#include "UI/ZKHandleLayer.h"
#include "UI/ZKStyleColors.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>

namespace zk {

namespace {
// The task keys whose change sends the row back to its chart.
const char* const observedTaskKeys[] = {"childrenSet", "completed", ZKTask::ZKNoEarlierThanConstrainedTaskEnd,
                                        ZKTask::ZKNoLaterThanConstrainedTaskEnd, "prerequisites", "dependents",
                                        "startDate", "endDate", "planStartDate", "planEndDate", "isStartDateLocked",
                                        "isEndDateLocked", "taskType", "criticalPath", "isSplitChunk", "hasNote",
                                        "issues", "monteCarloValues"};
} // namespace

Layer* ZKCAGanttCell::layer()
{
    if (isSubcell())
        return containingLayer_.peek();
    if (!layer_) {
        layer_ = make<Layer>();
        layer_->setAnchorPoint({0, 0});
        layer_->setPosition({0, 0});
        layer_->setZPosition(8);
        layerHook_ = make<LayerHook>();
        layerHook_->cell = this;
        layer_->setDelegate(layerHook_.get());
        leftTextLayer_ = makeTextLayer();
        leftTextLayer_->setAnchorPoint({1, 0});
        rightTextLayer_ = makeTextLayer();
        rightTextLayer_->setAnchorPoint({0, 0});
        overTextLayer_ = makeTextLayer();
        overTextLayer_->setAnchorPoint({0.5, 0});
    }
    return layer_.get();
}

Ref<Layer> ZKCAGanttCell::makeTextLayer()
{
    auto l = make<Layer>();
    l->setZPosition(9);
    double scale = defaultContentsScale();
    l->setContentsScale(scale > 0 ? scale : 1);
    l->setDelegate(layerHook_.get());
    return l;
}

ZKGanttBarLayer* ZKCAGanttCell::barLayer()
{
    if (!barLayer_) {
        barLayer_ = ZKGanttRowLayerFactory::shared().makeBarLayer();
        barLayer_->setBounds({0, 0, 0, 22});
        barLayer_->setAnchorPoint({0, 0.5});
        barLayer_->setZPosition(8);
        isDragDestination_ = false;
    }
    return barLayer_.get();
}

ZKGanttBarLayer* ZKCAGanttCell::comparisonLayer()
{
    if (!comparisonLayer_) {
        comparisonLayer_ = ZKGanttRowLayerFactory::shared().makeBarLayer();
        comparisonLayer_->setBounds({0, 0, 0, 20});
        comparisonLayer_->setAnchorPoint({0, 0.5});
        comparisonLayer_->setZPosition(7);
        isDragDestination_ = false;
    }
    return comparisonLayer_.get();
}

void ZKCAGanttCell::eliminateLayer(Ref<Layer>& field)
{
    if (field) {
        field->removeFromSuperlayer();
        field = nullptr;
    }
}

void ZKCAGanttCell::setMetricsForBarLayer(bool comparison, const VFExtent& extent, ZKTask* task, bool isHalved, bool isTop)
{
    Ref<ZKGanttBarLayer>& field = comparison ? comparisonLayer_ : barLayer_;
    if (!task) {
        eliminate(field);
        return;
    }
    ZKGanttBarLayer* l = comparison ? comparisonLayer() : barLayer();
    l->setHidden(task->isSplitTask());
    l->setGanttCell(this);
    l->setIsTopHalf(isHalved && isTop);
    l->setIsBottomHalf(isHalved && !isTop);
    l->setTaskType(task->isGroup() ? (isExpanded_ ? ZKTask::Group : ZKTask::StandardTask) : task->taskType());
    l->setScheduleType(task->scheduleType());
    Ref<ZKScenario> scenario = task->scenario();
    l->setScenarioHasFixedEndDate(scenario && scenario->hasFixedEndDate());
    l->setLockedStart(task->isStartDateLocked());
    l->setLockedEnd(task->isEndDateLocked());
    l->setCompletionWidth(completionXForTask(*task) - extent.location);
    l->setSplitStart(task->isSplitChunk() && !isFirstSubcell());
    l->setSplitEnd(task->isSplitChunk() && !isLastSubcell());
    if (!l->superlayer())
        if (Layer* parent = layer())
            parent->addSublayer(Ref<Layer>(l));
    pixelAlignBarLayer(l, extent);
    l->setColorStyle(task->style().get(), comparison);
}

void ZKCAGanttCell::pixelAlignBarLayer(ZKGanttBarLayer* l, const VFExtent& extent)
{
    if (!l)
        return;
    double h = desiredBarHeight();
    if (task_ && task_->isMilestone() && task_->monteCarloValues())
        h /= 2;
    Layer* cellLayer = layer();
    double m = cellLayer ? cellLayer->bounds().midY() : 0, b = h;
    if (l->isTopHalf()) {
        b = h / 2;
        m = m - std::floor(b / 2) + 1;
    } else if (l->isBottomHalf()) {
        b = h / 2;
        m = m + std::ceil(b / 2);
    }
    double fb = std::floor(b);
    l->setBounds({0, 0, extent.length, fb});
    l->setPosition({std::floor(extent.location), std::fmod(fb, 2) == 1 ? std::floor(m) + 0.5 : std::floor(m)});
    l->setRealPointHeight(fb);
}

void ZKCAGanttCell::configureCriticalPathLayer()
{
    if (subcells_)
        for (const Ref<ZKCAGanttCell>& s : *subcells_)
            s->configureCriticalPathLayer();
    Ref<ZKCriticalPath> path = task_ ? task_->onCriticalPath() : nullptr;
    Layer* cellLayer = layer();
    if (!host_ || host_->viewMode() == ZKViewModePlan || !path || !host_->showCriticalPath() || !barLayer_ || !cellLayer ||
        !cellLayer->superlayer()) {
        if (criticalPathLayer_)
            criticalPathLayer_->removeFromSuperlayer();
        return;
    }
    if (!criticalPathLayer_)
        criticalPathLayer_ = ZKGanttRowLayerFactory::shared().makeBarLayer();
    ZKGanttBarLayer& c = *criticalPathLayer_;
    c.setIsTopHalf(barLayer_->isTopHalf());
    c.setIsBottomHalf(barLayer_->isBottomHalf());
    c.setTaskType(barLayer_->taskType());
    c.setLockedStart(barLayer_->lockedStart());
    c.setLockedEnd(barLayer_->lockedEnd());
    c.setSplitStart(barLayer_->splitStart());
    c.setSplitEnd(barLayer_->splitEnd());
    c.setCompletionWidth(0);
    c.setGanttCell(this);
    double d = 2 * host_->singlePointHeight();
    Rect r = barLayer_->frame();
    r = cellLayer->convertRectToLayer(r, cellLayer->superlayer()).insetBy(-d, -d);
    if (c.isTopHalf()) {
        r.origin.y -= d;
        if (c.taskType() == ZKTask::Milestone)
            r.origin.x -= d;
    }
    c.setBounds({0, 0, r.width(), r.height()});
    c.setAnchorPoint({0, 0});
    c.setPosition(r.origin);
    c.setZPosition(3);
    auto rgb = path->pathColor() ? path->pathColor()->rgbComponents() : std::array<double, 3>{0.85, 0.1, 0.1};
    c.setFlatFillColor({rgb[0], rgb[1], rgb[2], path->pathColor() ? path->pathColor()->alpha() : 1.0});
    if (!c.superlayer())
        cellLayer->superlayer()->addSublayer(criticalPathLayer_);
}

void ZKCAGanttCell::configureAlternatingRowsLayer()
{
    Layer* cellLayer = layer();
    if (!host_ || !cellLayer)
        return;
    std::optional<RGBAColor> fill, line;
    double z = 1;
    if (isSelected() && settings().selectionDrawingStyle == 1) {
        fill = host_->newSelectionFillColor();
        line = host_->newSelectionLineColor();
        z = 4;
    } else {
        fill = host_->newRowBackgroundColorForCell(*this);
        line = host_->newRowSeparatorColorForCell(*this);
    }
    if (!fill && !line) {
        eliminateLayer(alternatingRowsLayer_);
        return;
    }
    Layer* parent = cellLayer->superlayer();
    if (!parent)
        return;
    if (!alternatingRowsLayer_) {
        alternatingRowsLayer_ = make<Layer>();
        alternatingRowsLayer_->setZPosition(1);
        alternatingRowsLayer_->setAnchorPoint({0, 0});
        alternatingRowsLayer_->setName("altLayer");
    }
    Layer& band = *alternatingRowsLayer_;
    band.setHidden(false);
    band.setBackgroundColor(fill.value_or(RGBAColor::clear()));
    Rect p = parent->bounds();
    double height = rowVerticalExtent_.length - (settings().horizontalGridLines ? host_->singlePointHeight() : 0);
    band.setPosition({p.minX(), rowVerticalExtent_.location});
    band.setBounds({0, 0, p.width(), height});
    if (line) {
        if (band.sublayers().empty()) {
            for (const char* name : {"top", "bottom"}) {
                auto l = make<Layer>();
                l->setName(name);
                l->setBackgroundColor(*line);
                l->setZPosition(1);
                l->setAnchorPoint({0, std::string(name) == "top" ? 0.0 : 1.0});
                band.addSublayer(l);
            }
        }
        for (const Ref<Layer>& l : band.sublayers()) {
            l->setBounds({0, 0, p.width(), host_->singlePointHeight()});
            l->setHidden(false);
        }
        if (Layer* top = band.sublayerNamed("top"))
            top->setPosition({0, height});
        band.setZPosition(z);
    } else {
        for (const Ref<Layer>& l : band.sublayers())
            l->setHidden(true);
        band.setZPosition(1);
    }
    if (band.superlayer() != parent)
        parent->addSublayer(alternatingRowsLayer_);
}

void ZKCAGanttCell::configureSelectionLayer()
{
    if (!selectionLayer_ || !host_)
        return;
    Ref<ZKTask> owner;
    if (host_->viewMode() != ZKViewModePlan) {
        if (!(isSubcell() && isComparisonSubcell()))
            owner = task_;
    } else if (isSubcell()) {
        if (isComparisonSubcell())
            owner = task_;
    } else if (task_) {
        owner = host_->baselineTaskForActualTask(*task_);
    }
    Layer* cellLayer = layer();
    if (!owner || !cellLayer || !cellLayer->superlayer()) {
        selectionLayer_->removeFromSuperlayer();
        return;
    }
    Rect row = rowRect();
    Rect r{selectionExtent_.location, row.minY(), selectionExtent_.length, row.height()};
    if (isEditing())
        r = r.unionWith(host_->editingFrame());
    selectionLayer_->setBounds({0, 0, r.width(), r.height() + 1});
    selectionLayer_->setPosition({r.minX(), cellLayer->position().y - 1});
    if (!selectionLayer_->superlayer())
        cellLayer->superlayer()->addSublayer(selectionLayer_);
}

void ZKCAGanttCell::configureGroupShadingLayer()
{
    Layer* cellLayer = layer();
    if (!host_ || !cellLayer)
        return;
    Layer* parent = cellLayer->superlayer();
    bool wanted = host_->showGroupShading() && barLayer_ && barLayer_->taskType() == ZKTask::Group &&
                  (isExpanded_ || settings().groupDrawingStyle != 0) && rowVerticalExtent_.length < childrenVerticalExtent_.length &&
                  parent;
    if (wanted) {
        double b = settings().groupDrawingStyle != 0 ? 0 : rowVerticalExtent_.length / 2;
        Rect bar = barRect();
        Rect r0{bar.minX(), rowVerticalExtent_.location + rowVerticalExtent_.length - b, bar.width(),
                std::ceil(childrenVerticalExtent_.length - rowVerticalExtent_.length + b - 1)};
        Rect r = pixelBoundariedRectForTextRect(r0);
        Point p{r.minX(), r.minY() + cellLayer->frame().minY()};
        if (groupShadingLayer_ && groupShadingLayer_->superlayer() && groupShadingLayer_->position() == p &&
            groupShadingLayer_->bounds().size == r.size)
            return;
        {
            TransactionScope scope;
            if (!groupShadingLayer_) {
                groupShadingLayer_ = make<ZKCAGroupShadingLayer>();
                groupShadingLayer_->setAnchorPoint({0, 0});
                groupShadingLayer_->setBounds({0, 0, r.width(), 0});
            }
            if (!groupShadingLayer_->superlayer()) {
                groupShadingLayer_->setPosition(p);
                parent->addSublayer(groupShadingLayer_);
            }
            double depth = task_ && task_->ancestryPath() ? static_cast<double>(task_->ancestryPath()->size()) : 0;
            groupShadingLayer_->setZPosition(depth * 0.01 - 7);
            recolorGroupShadingLayer();
        }
        groupShadingLayer_->setPosition(p);
        Rect target{0, 0, r.width(), r.height()};
        if (!Transaction::disableActions()) {
            auto grow = make<BasicAnimation>("bounds");
            grow->fromValue = groupShadingLayer_->bounds();
            grow->toValue = target;
            grow->duration = Transaction::animationDuration();
            groupShadingLayer_->addAnimation(grow, "bounds");
        }
        groupShadingLayer_->setBounds(target);
        return;
    }
    if (!groupShadingLayer_ || groupShadingLayer_->superlayer() != parent || groupShadingLayer_->bounds().height() <= 0)
        return;
    if (Transaction::disableActions()) {
        eliminate(groupShadingLayer_);
        return;
    }
    // Shrink upwards to nothing, then go; the completion holds the row.
    Ref<ZKCAGanttCell> self(this);
    Transaction::begin();
    Transaction::setCompletionBlock([self] { self->eliminate(self->groupShadingLayer_); });
    Rect target{0, 0, barRect().width(), 0};
    auto shrink = make<BasicAnimation>("bounds");
    shrink->fromValue = groupShadingLayer_->bounds();
    shrink->toValue = target;
    shrink->duration = Transaction::animationDuration();
    groupShadingLayer_->addAnimation(shrink, "bounds");
    groupShadingLayer_->setBounds(target);
    Transaction::commit();
}

void ZKCAGanttCell::recolorGroupShadingLayer()
{
    if (!groupShadingLayer_ || !host_)
        return;
    const ZKUIAppearance& look = ZKUIAppearance::appearance();
    RGBAColor fill = styleColor(style_.get(), ZKGanttStyle::fillColor()).value_or(RGBAColor{0.5, 0.5, 0.5, 1});
    double radius = look.roundGroupShadingBottomCorners ? std::floor(desiredBarHeight() * 3 / 5 * look.taskBarRoundedProportion) : 0;
    groupShadingLayer_->setColor(fill, radius, host_->ganttBackgroundColor());
}

void ZKCAGanttCell::configureMonteCarloLayer()
{
    Ref<ZKTimeVaryingValue> values = task_ ? task_->monteCarloValues() : nullptr;
    Layer* cellLayer = layer();
    Layer* hostLayer = host_ ? host_->layer() : nullptr;
    auto& factory = ZKGanttRowLayerFactory::shared();
    if (!values || !cellLayer || !hostLayer) {
        if (monteCarloResultLayer_)
            monteCarloResultLayer_->removeFromSuperlayer();
    } else if (monteCarloResultLayer_ || factory.makeDistributionLayer) {
        if (!monteCarloResultLayer_) {
            monteCarloResultLayer_ = factory.makeDistributionLayer();
            monteCarloResultLayer_->setPercentageBars(true);
            monteCarloResultLayer_->setZPosition(2);
            monteCarloResultLayer_->setAnchorPoint({0, 0});
            monteCarloResultLayer_->setScale(host_->visualScale());
            monteCarloResultLayer_->setName("monteCarlo");
            hostLayer->addSublayer(monteCarloResultLayer_);
        }
        monteCarloResultLayer_->setPosition(cellLayer->position());
        monteCarloResultLayer_->setValues(values);
        Rect b = cellLayer->bounds();
        monteCarloResultLayer_->setBounds({b.minX(), b.minY(), b.width(), b.height() - 1});
        monteCarloResultLayer_->setBarColor(styleColor(style_.get(), ZKGanttStyle::fillColor()).value_or(RGBAColor{0, 0, 0, 1}));
        monteCarloResultLayer_->setNeedsLayout();
        if (monteCarloResultLayer_->superlayer() != hostLayer)
            hostLayer->addSublayer(monteCarloResultLayer_);
    }
    configureMonteCarloFrameLayer();
}

void ZKCAGanttCell::configureMonteCarloFrameLayer()
{
    Ref<ZKTimeVaryingValue> values = task_ ? task_->monteCarloValues() : nullptr;
    Layer* cellLayer = layer();
    Layer* hostLayer = host_ ? host_->layer() : nullptr;
    Ref<ZKDateTime> first = values ? values->firstDate() : nullptr, last = values ? values->lastDate() : nullptr;
    if (!first || !last || !cellLayer || !hostLayer) {
        if (monteCarloFrameLayer_)
            monteCarloFrameLayer_->removeFromSuperlayer();
        return;
    }
    double x1 = host_->xPositionForDate(*first), x2 = host_->xPositionForDate(*last);
    double left = std::min(x1, x2), w = std::max(x1, x2) - left;
    if (!monteCarloFrameLayer_) {
        monteCarloFrameLayer_ = make<ZKCAMonteCarloFrameLayer>();
        monteCarloFrameLayer_->setName("monteCarloFrame");
        monteCarloFrameLayer_->setZPosition(1.5);
        monteCarloFrameLayer_->setAnchorPoint({0, 0});
        monteCarloFrameLayer_->setContentsGravity(ContentsGravity::Resize);
    }
    double h = cellLayer->bounds().height();
    double left2 = left - h / 2, w2 = w + h;
    double scale = defaultContentsScale();
    monteCarloFrameLayer_->setContentsScale(scale > 0 ? scale : 1);
    monteCarloFrameLayer_->setBounds({0, 0, w2, h});
    monteCarloFrameLayer_->setPosition({left2, cellLayer->position().y});
    if (monteCarloFrameLayer_->superlayer() != hostLayer)
        hostLayer->addSublayer(monteCarloFrameLayer_);
    VFExtent frame{left2, w2};
    drawingExtent_ = drawingExtent_.unionWith(frame);
    selectionExtent_ = selectionExtent_.unionWith(frame);
}

void ZKCAGanttCell::configureIndicatorLayers(double midY)
{
    Layer* cellLayer = layer();
    if (!cellLayer || !host_)
        return;
    const double scale = host_->backingScale();
    auto place = [&](Ref<Layer>& field, bool wanted, ZKIndicatorIconKind kind, double anchorX, bool leftAnchor) {
        if (!wanted) {
            eliminateLayer(field);
            return;
        }
        if (!field) {
            field = make<Layer>();
            field->setZPosition(9);
            field->setAnchorPoint({leftAnchor ? 0.0 : 1.0, 0.5});
        }
        field->setContents(indicatorIcon(kind, lightTheme(), scale));
        field->setContentsScale(scale);
        Rect r = pixelBoundariedIndicatorRect(midY, anchorX, indicatorIconSize(), leftAnchor);
        field->setPosition({leftAnchor ? r.minX() : r.maxX(), r.midY()});
        field->setBounds({0, 0, r.width(), r.height()});
        if (!field->superlayer())
            cellLayer->addSublayer(field);
    };
    place(issueIndicatorLayer_, task_ && !task_->issues().empty(), ZKIndicatorIconKind::Issue,
          leftTextExtent_.location - 10, false);
    place(noteIndicatorLayer_, task_ && task_->hasNote(), ZKIndicatorIconKind::Note, leftTextExtent_.end() + 10, true);
}

Rect ZKCAGanttCell::pixelBoundariedIndicatorRect(double midY, double anchorX, Size size, bool leftAnchor)
{
    double sph = host_ ? host_->singlePointHeight() : 1;
    Size points{size.width / sph, size.height / sph};
    Rect r{leftAnchor ? anchorX : anchorX - points.width, midY + rowVerticalExtent_.location - points.height / 2,
           points.width, points.height};
    return pixelBoundariedRectForTextRect(r);
}

Rect ZKCAGanttCell::pixelBoundariedRectForTextRect(const Rect& r)
{
    Layer* cellLayer = layer();
    if (!cellLayer || !host_)
        return {};
    Rect aligned = host_->pixelAlignedRectForRect(r);
    return cellLayer->convertRectFromLayer(aligned, host_->layer());
}

void ZKCAGanttCell::setIsDragDestination(bool destination)
{
    isDragDestination_ = destination;
    Layer* cellLayer = layer();
    if (destination && !highlightLayer_ && cellLayer) {
        highlightLayer_ = make<Layer>();
        highlightLayer_->setBorderWidth(1);
        highlightLayer_->setBorderColor({0.5, 0.5, 0.5, 1});
        highlightLayer_->setCornerRadius(6);
        highlightLayer_->setBackgroundColor({0, 0, 0, 0.3});
        highlightLayer_->setAnchorPoint({0, 0.5});
        ZKGanttBarLayer* bar = barLayer();
        if (!bar->superlayer())
            cellLayer->addSublayer(Ref<Layer>(bar));
        const auto& subs = cellLayer->sublayers();
        size_t index = 0;
        while (index < subs.size() && subs[index].get() != bar)
            ++index;
        cellLayer->insertSublayer(highlightLayer_, index);
    }
    if (!highlightLayer_)
        return;
    highlightLayer_->setHidden(!destination);
    ZKGanttBarLayer* bar = barLayer();
    Rect b = bar->bounds();
    highlightLayer_->setBounds({b.minX() - 5, b.minY() - 2, b.width() + 10, b.height() + 4});
    highlightLayer_->setPosition({bar->position().x - 5, bar->position().y});
}

void ZKCAGanttCell::setSubcellContainingLayer(Layer* containing)
{
    if (containingLayer_.refersTo(containing))
        return;
    containingLayer_ = containing;
    for (Layer* l : {static_cast<Layer*>(barLayer_.get()), static_cast<Layer*>(comparisonLayer_.get()),
                     static_cast<Layer*>(noEarlierThanConstraintLayer_.get()), static_cast<Layer*>(noLaterThanConstraintLayer_.get())}) {
        if (!l)
            continue;
        Ref<Layer> keep(l);
        l->removeFromSuperlayer();
        if (containing)
            containing->addSublayer(keep);
    }
}

void ZKCAGanttCell::backingScaleDidChange(Layer& changed)
{
    if (&changed == layer_.get()) {
        viewDidFinishZooming();
        return;
    }
    changed.setContents(nullptr);
    changed.setNeedsDisplay();
    if (&changed == leftTextLayer_.get())
        recacheTextLayer(&changed, leftText_.get());
    else if (&changed == rightTextLayer_.get())
        recacheTextLayer(&changed, rightText_.get());
    else if (&changed == overTextLayer_.get())
        recacheTextLayer(&changed, overText_.get());
}

// --- Observing the task and its style

void ZKCAGanttCell::registerAsObserver()
{
    registerTextKeys();
    setStyle(task_->style());
    Weak<ZKCAGanttCell> weak(this);
    for (const char* key : observedTaskKeys) {
        std::string path = key;
        taskTokens_.push_back(task_->addObserver(
            [weak, path](const KeyValueChangeInfo&) {
                if (Ref<ZKCAGanttCell> cell = weak.lock())
                    cell->taskDidChange(path);
            },
            key));
    }
}

void ZKCAGanttCell::unregisterAsObserver()
{
    unregisterTextKeys();
    setStyle(nullptr);
    for (KeyValueObserverToken token : taskTokens_)
        task_->removeObserver(token);
    taskTokens_.clear();
}

void ZKCAGanttCell::taskDidChange(const std::string& keyPath)
{
    if (!host_ || !task_)
        return;
    if (keyPath == "taskType" || keyPath == "isSplitChunk") {
        if (task_->taskType() != registeredTaskType()) {
            unregisterTextKeys();
            registerTextKeys();
        }
        setStyle(task_->style());
    } else if (keyPath == "childrenSet") {
        if (isExpanded_) {
            if (!host_->updateChildrenForCell(*this))
                host_->scheduleUpdateBars();
        } else {
            host_->updateBarForCell(*this);
        }
        return;
    }
    if (isEditing() && keyPath == host_->editingKey())
        host_->abortEditing();
    host_->updateBarForCell(*this);
}

void ZKCAGanttCell::setStyle(Ref<VSStyle> style)
{
    if (style.get() == style_.get())
        return;
    if (style_)
        style_->removeListener(this);
    style_ = std::move(style);
    if (style_) {
        style_->addListener(this);
        setFlag(StyleDidChange, true);
        if (host_)
            host_->updateBarForCell(*this);
    }
}

void ZKCAGanttCell::styleDidChange(VSStyle&, const VSStyleChangedKeys&)
{
    setFlag(StyleDidChange, true);
    recolorGroupShadingLayer();
    if (host_)
        host_->updateBarForCell(*this);
}

} // namespace zk
