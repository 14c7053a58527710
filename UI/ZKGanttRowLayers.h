#pragma once
// The layers a Gantt row hosts but does not draw itself: the task bar, the
// constraint markers, the slack lines and the Monte Carlo distribution. The
// row sets what these base classes hold and places them; the drawing
// classes derive from them and are made through ZKGanttRowLayerFactory, so
// that the row does not depend on how a bar looks. Until a drawing class is
// installed, bars are drawn by a plain rounded bar (ZKPlainBarLayer) and
// the markers, slack lines and distributions are left out.

#include "Platform/Layers/Layer.h"

#include <cstdint>
#include <functional>

namespace zk {

class VSStyle;
class ZKCAGanttCell;
class ZKTimeVaryingValue;
class ZKVisualScale;

// A task bar. The row sets the bar's kind and state, its size (through the
// layer's bounds) and its colours from the task's style.
class ZKGanttBarLayer : public Layer {
public:
    bool isTopHalf() const { return isTopHalf_; }
    void setIsTopHalf(bool v) { isTopHalf_ = v; barDidChange(); }
    bool isBottomHalf() const { return isBottomHalf_; }
    void setIsBottomHalf(bool v) { isBottomHalf_ = v; barDidChange(); }
    // The task type drawn: 0 a task bar, 1 a milestone, 2 an expanded group,
    // 3 a hammock.
    uint64_t taskType() const { return taskType_; }
    void setTaskType(uint64_t v) { taskType_ = v; barDidChange(); }
    int64_t scheduleType() const { return scheduleType_; }
    void setScheduleType(int64_t v) { scheduleType_ = v; barDidChange(); }
    bool scenarioHasFixedEndDate() const { return fixedEnd_; }
    void setScenarioHasFixedEndDate(bool v) { fixedEnd_ = v; barDidChange(); }
    bool lockedStart() const { return lockedStart_; }
    void setLockedStart(bool v) { lockedStart_ = v; barDidChange(); }
    bool lockedEnd() const { return lockedEnd_; }
    void setLockedEnd(bool v) { lockedEnd_ = v; barDidChange(); }
    bool splitStart() const { return splitStart_; }
    void setSplitStart(bool v) { splitStart_ = v; barDidChange(); }
    bool splitEnd() const { return splitEnd_; }
    void setSplitEnd(bool v) { splitEnd_ = v; barDidChange(); }
    // Width of the finished part from the bar's start.
    double completionWidth() const { return completionWidth_; }
    void setCompletionWidth(double v) { completionWidth_ = v; barDidChange(); }
    double realPointHeight() const { return realPointHeight_; }
    void setRealPointHeight(double v) { realPointHeight_ = v; barDidChange(); }
    // The row that owns the bar (weak).
    ZKCAGanttCell* ganttCell() const { return cell_; }
    void setGanttCell(ZKCAGanttCell* cell) { cell_ = cell; }

    // Colours from a style (desaturated for comparison bars), or one flat
    // fill for every part (the critical-path outline).
    virtual void setColorStyle(VSStyle* style, bool desaturate) = 0;
    virtual void setFlatFillColor(const RGBAColor& color) = 0;
    virtual RGBAColor fillColor() const = 0;
    // The height of the bar itself and the width of its end caps.
    virtual double barHeight() const = 0;
    virtual double barEndingWidth() const = 0;
    // The bar's own rectangle in the layer's bounds (the caps excluded).
    virtual Rect internalBarRect() const = 0;

protected:
    // Called after any setting changed; redraws by default.
    virtual void barDidChange() { setNeedsDisplay(); }

private:
    bool isTopHalf_ = false, isBottomHalf_ = false;
    uint64_t taskType_ = 0;
    int64_t scheduleType_ = 0;
    bool fixedEnd_ = false, lockedStart_ = false, lockedEnd_ = false, splitStart_ = false, splitEnd_ = false;
    double completionWidth_ = 0;
    double realPointHeight_ = 0;
    ZKCAGanttCell* cell_ = nullptr;
};

// A no-earlier-than or no-later-than marker.
class ZKGanttConstraintLayer : public Layer {
public:
    // Whether the constraint holds the task's end (else its start).
    virtual bool constrainedTaskEnd() const = 0;
    virtual void setLightTheme(bool light) = 0;
    // Sets the anchor point from the marker's side and width.
    virtual void setAnchor() = 0;
    // The distance from the layer's edge to the marker's point.
    virtual double contentAnchorX() const = 0;
};

// An early or late slack line below a bar.
class ZKGanttSlackLayer : public Layer {
public:
    virtual void setStrokeColor(const RGBAColor& color) = 0;
};

// The distribution of simulated finish dates drawn over a row.
class ZKGanttDistributionLayer : public Layer {
public:
    virtual void setPercentageBars(bool percentages) = 0;
    virtual void setScale(ZKVisualScale* scale) = 0;
    virtual void setValues(Ref<ZKTimeVaryingValue> values) = 0;
    virtual void setBarColor(const RGBAColor& color) = 0;
};

// The makers of the hosted layers; a maker left empty means the row goes
// without that layer. Process-wide, main thread.
struct ZKGanttRowLayerFactory {
    std::function<Ref<ZKGanttBarLayer>()> makeBarLayer;
    std::function<Ref<ZKGanttConstraintLayer>(bool constrainedTaskEnd, bool isNoEarlier)> makeConstraintLayer;
    std::function<Ref<ZKGanttSlackLayer>(bool leftSide)> makeSlackLayer;
    std::function<Ref<ZKGanttDistributionLayer>()> makeDistributionLayer;

    static ZKGanttRowLayerFactory& shared();
};

} // namespace zk
