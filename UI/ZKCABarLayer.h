#pragma once
// One task bar of a Gantt row: the task's bar, its comparison (baseline)
// bar, or the flat critical-path outline behind it. The bar is a fixed tree
// of sublayers showing shared images: a left and a right ending and a centre
// strip stretched to the bar's length, the same again in the completion
// colours inside a container cut off at the completion width, and chevrons
// for a task scheduled against its scenario's direction.
//
// The row that shows the bar sizes and places it and pushes the task's
// settings into it; the bar reads only the backing scale, the chart's
// background and the group drawing style from its host. In vector output
// (print, PDF) the bar draws its pieces as paths.

#include "Platform/Layers/Layer.h"
#include "UI/ZKBarImages.h"

#include <optional>

namespace zk {

class VSStyle;
class ZKCABarColorReference;

// What a bar asks of the row that shows it.
class ZKCABarLayerHost : public Object {
public:
    virtual double backingScale() const = 0;
    // The chart's background, when it has one.
    virtual std::optional<RGBAColor> ganttBackgroundColor() const = 0;
    // 0: groups hang feet from their bar; 1: groups are a tinted bar.
    virtual int groupDrawingStyle() const = 0;
    // False while the row's task is in no scenario: its colours are kept.
    virtual bool taskHasScenario() const = 0;
};

// The three bar colours a task style sets; an absent one reads as clear.
struct ZKBarStyleColors {
    std::optional<RGBAColor> fill, stroke, completion;
    static ZKBarStyleColors fromStyle(const VSStyle& style);
};

class ZKCABarLayer final : public Layer {
public:
    enum : uint64_t { StandardTask = 0, Milestone = 1, Group = 2, Hammock = 3 };

    ZKCABarLayer();
    ~ZKCABarLayer() override;

    ZKCABarLayerHost* host() const { return host_.peek(); }
    void setHost(ZKCABarLayerHost* host) { host_ = host; }

    bool isTopHalf() const { return shape_.isTopHalf; }
    void setIsTopHalf(bool flag);
    bool isBottomHalf() const { return shape_.isBottomHalf; }
    void setIsBottomHalf(bool flag);
    bool lockedStart() const { return lockedStart_; }
    void setLockedStart(bool flag);
    bool lockedEnd() const { return lockedEnd_; }
    void setLockedEnd(bool flag);
    bool splitStart() const { return shape_.splitStart; }
    void setSplitStart(bool flag);
    bool splitEnd() const { return shape_.splitEnd; }
    void setSplitEnd(bool flag);
    bool scenarioHasFixedEndDate() const { return scenarioHasFixedEndDate_; }
    void setScenarioHasFixedEndDate(bool flag);
    uint64_t taskType() const { return shape_.taskType; }
    void setTaskType(uint64_t type);
    int32_t scheduleType() const { return scheduleType_; }
    void setScheduleType(int32_t type);
    double completionWidth() const { return completionWidth_; }
    void setCompletionWidth(double width);
    bool desaturated() const { return desaturated_; }

    // The bar's height in points before the layer is stretched (zooming);
    // taken from the first bounds when never set.
    double realPointHeight() const { return shape_.realPointHeight; }
    void setRealPointHeight(double height);
    void setBounds(const Rect& r);
    double barScalingFactor() const;
    double barHeight() const;
    double barEndingWidth() const;
    // The visible bar inside the bounds.
    Rect internalBarRect() const;

    // Colours from a task style (desaturated for comparison bars); nothing
    // changes while the host's task is in no scenario.
    void setColorStyle(const ZKBarStyleColors& style, bool desaturate);
    // One colour for fill, outline and completion (the critical-path band).
    void setFlatFillColor(const RGBAColor& color);
    const Ref<ZKCABarColorReference>& barColorReference() const { return barColors_; }
    const Ref<ZKCABarColorReference>& completionColorReference() const { return completionColors_; }
    RGBAColor fillColor() const { return fillColor_; }
    RGBAColor strokeColor() const { return strokeColor_; }

    Layer* centerBar() const { return centerBar_.get(); }
    Layer* leftEdge() const { return leftEdge_.get(); }
    Layer* rightEdge() const { return rightEdge_.get(); }
    Layer* completedContainer() const { return completedContainer_.get(); }
    Layer* completedLeft() const { return completedLeft_.get(); }
    Layer* completedRight() const { return completedRight_.get(); }
    Layer* completedBar() const { return completedBar_.get(); }
    Layer* scheduleChevron() const { return scheduleChevron_.get(); }

    void layoutSublayers() override;
    // Vector output of one of the bar's image sublayers.
    bool drawSublayerInVectorContext(Layer& sublayer, DrawingContext& context);

    const ZKBarShape& shape() const { return shape_; }

private:
    class VectorDrawer;
    double scale() const;
    double pixelHeight() const { return scale() * shape_.fullHeight(); }
    void setupContents();
    void resetContent(Layer* layer);
    Ref<Image> lookupEndingImage(bool left, bool complete);
    void syncGroupStyle();

    Weak<ZKCABarLayerHost> host_;
    Ref<VectorDrawer> drawer_;
    Ref<ZKCABarColorReference> barColors_;
    Ref<ZKCABarColorReference> completionColors_;
    ZKBarShape shape_;
    bool lockedStart_ = false;
    bool lockedEnd_ = false;
    bool scenarioHasFixedEndDate_ = false;
    int32_t scheduleType_ = 0;
    bool desaturated_ = false;
    double completionWidth_ = 0;
    RGBAColor fillColor_ = RGBAColor::clear();
    RGBAColor strokeColor_ = RGBAColor::clear();
    Ref<Layer> centerBar_, leftEdge_, rightEdge_, completedContainer_, completedBar_, completedLeft_, completedRight_,
        scheduleChevron_;
};

} // namespace zk
