#pragma once
// Markers beside a task bar: the bracket of a no-earlier-than or
// no-later-than constraint on the task's start or end, and the slack line
// between a bar and its earliest start or latest end. The Gantt row makes,
// sizes and places them.
//
// The markers draw as paths on screen as in print, so that they keep their
// shape at any size (their bitmap forms, which the platform cannot stretch
// by a centre part, serve as their layer contents for callers that read
// them).

#include "UI/ZKGanttRowLayers.h"

namespace zk {

class ZKCAConstraintLayer final : public ZKGanttConstraintLayer {
public:
    // Settings shared by all markers of the process (the chart's).
    // 0: curved brackets; otherwise straight ones.
    static int constraintDrawingStyle();
    static void setConstraintDrawingStyle(int style);
    static double defaultContentsScale();
    static void setDefaultContentsScale(double scale);

    // taskEnd: 0 the start, 1 the end; a marker on the end is mirrored.
    ZKCAConstraintLayer(int32_t taskEnd, bool isNoEarlier);

    bool isNoEarlier() const { return isNoEarlier_; }
    // True while the layer is mirrored (a constraint on the task's end).
    bool constrainedTaskEnd() const override { return transform().a != 1; }
    bool isRightFacing() const { return isNoEarlier_ != constrainedTaskEnd(); }
    bool lightTheme() const { return lightTheme_; }
    void setLightTheme(bool light) override;
    // The anchor on the side the bracket's back stands.
    void setAnchor() override;
    // From the anchor edge to the line aligned with the constraint's date.
    double contentAnchorX() const override { return contentAnchorX_; }

    bool drawsContent() const override { return false; }
    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;
    bool drawCurvedInVectorContext(DrawingContext& context) const;
    static bool drawStraight(DrawingContext& context, const Rect& r, bool lightTheme, bool rightFacing);
    // The shared bitmap of a marker (four in all), made on first use.
    static Ref<Image> markerImage(bool rightFacing, bool lightTheme);

private:
    bool isNoEarlier_;
    bool lightTheme_ = false;
    double contentAnchorX_ = 0;
};

class ZKCASlackLayer final : public ZKGanttSlackLayer {
public:
    explicit ZKCASlackLayer(bool isLeftSide);
    bool isLeftSide() const { return leftSide_; }
    RGBAColor strokeColor() const { return strokeColor_; }
    // A new colour draws a new slack image; the same colour does nothing.
    void setStrokeColor(const RGBAColor& color) override;

    bool drawsContent() const override { return false; }
    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;
    // The square slack image: end tick, line and fading shadow.
    static Ref<Image> newSlackImage(bool leftSide, const RGBAColor& color, double scale);

private:
    bool leftSide_;
    RGBAColor strokeColor_ = RGBAColor::clear();
    bool hasColor_ = false;
};

} // namespace zk
