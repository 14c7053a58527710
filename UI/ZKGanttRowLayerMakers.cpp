// The layers Gantt rows host: task bars (ZKCABarLayer), constraint markers
// and slack lines (ZKCAMarkerLayers.h) and simulated finish dates
// (ZKCABarChartLayer), made through the row layer factory.
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCABarChartLayer.h"
#include "UI/ZKCABarLayer.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKCAMarkerLayers.h"
#include "UI/ZKGanttCellHost.h"
#include "UI/ZKGanttRowLayers.h"
#include "UI/ZKVisualScale.h"

namespace zk {

namespace {

class RowBarLayer;

// Answers a bar's questions from the row that shows it and the row's chart.
class RowBarHost final : public ZKCABarLayerHost {
public:
    explicit RowBarHost(const RowBarLayer* bar) : bar_(bar) {}
    void detach() { bar_ = nullptr; }

    double backingScale() const override
    {
        ZKGanttCellHost* h = chart();
        return h ? h->backingScale() : 1;
    }
    std::optional<RGBAColor> ganttBackgroundColor() const override
    {
        ZKGanttCellHost* h = chart();
        return h ? h->ganttBackgroundColor() : std::nullopt;
    }
    int groupDrawingStyle() const override { return ZKCAGanttCell::settings().groupDrawingStyle; }
    bool taskHasScenario() const override;

private:
    ZKCAGanttCell* cell() const;
    ZKGanttCellHost* chart() const
    {
        ZKCAGanttCell* c = cell();
        return c ? c->ganttView() : nullptr;
    }

    const RowBarLayer* bar_;
};

// The row's bar: a ZKCABarLayer filling the layer, kept in step with what
// the row sets.
class RowBarLayer final : public ZKGanttBarLayer {
public:
    RowBarLayer() : bar_(make<ZKCABarLayer>()), host_(make<RowBarHost>(this))
    {
        bar_->setHost(host_.get());
        bar_->setAnchorPoint({0, 0});
        addSublayer(bar_);
    }
    ~RowBarLayer() override { host_->detach(); }

    void setColorStyle(VSStyle* style, bool desaturate) override
    {
        syncBar();
        bar_->setColorStyle(style ? ZKBarStyleColors::fromStyle(*style) : ZKBarStyleColors{}, desaturate);
    }
    void setFlatFillColor(const RGBAColor& color) override
    {
        syncBar();
        bar_->setFlatFillColor(color);
    }
    RGBAColor fillColor() const override { return bar_->fillColor(); }
    double barHeight() const override { return syncedBar().barHeight(); }
    double barEndingWidth() const override { return syncedBar().barEndingWidth(); }
    Rect internalBarRect() const override { return syncedBar().internalBarRect(); }

    void layoutSublayers() override
    {
        syncBar();
        ZKGanttBarLayer::layoutSublayers();
    }

protected:
    void barDidChange() override { syncBar(); }

private:
    const ZKCABarLayer& syncedBar() const
    {
        const_cast<RowBarLayer*>(this)->syncBar();
        return *bar_;
    }
    // The bar's settings and geometry follow this layer's.
    void syncBar()
    {
        ZKCABarLayer& b = *bar_;
        b.setIsTopHalf(isTopHalf());
        b.setIsBottomHalf(isBottomHalf());
        b.setTaskType(taskType());
        b.setScheduleType(static_cast<int32_t>(scheduleType()));
        b.setScenarioHasFixedEndDate(scenarioHasFixedEndDate());
        b.setLockedStart(lockedStart());
        b.setLockedEnd(lockedEnd());
        b.setSplitStart(splitStart());
        b.setSplitEnd(splitEnd());
        b.setCompletionWidth(completionWidth());
        Rect r = bounds();
        if (b.bounds() != r || b.position() != r.origin) {
            b.setBounds(r);
            b.setPosition(r.origin);
        }
        if (realPointHeight() > 0 && b.realPointHeight() != realPointHeight())
            b.setRealPointHeight(realPointHeight());
    }

    Ref<ZKCABarLayer> bar_;
    Ref<RowBarHost> host_;
};

ZKCAGanttCell* RowBarHost::cell() const { return bar_ ? bar_->ganttCell() : nullptr; }

bool RowBarHost::taskHasScenario() const
{
    ZKCAGanttCell* c = cell();
    Ref<ZKTask> task = c ? c->task() : nullptr;
    // A bar outside any row (being set up) takes its colours all the same.
    return !task || task->scenario() != nullptr;
}

} // namespace

ZKGanttRowLayerFactory& ZKGanttRowLayerFactory::shared()
{
    static ZKGanttRowLayerFactory factory{
        [] { return Ref<ZKGanttBarLayer>(make<RowBarLayer>()); },
        [](bool constrainedTaskEnd, bool isNoEarlier) {
            return Ref<ZKGanttConstraintLayer>(make<ZKCAConstraintLayer>(constrainedTaskEnd ? 1 : 0, isNoEarlier));
        },
        [](bool leftSide) { return Ref<ZKGanttSlackLayer>(make<ZKCASlackLayer>(leftSide)); },
        [] { return Ref<ZKGanttDistributionLayer>(make<ZKCABarChartLayer>()); }};
    return factory;
}

} // namespace zk
