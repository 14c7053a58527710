#pragma once
// A dependency line of the Gantt chart drawn with layers in the chart's
// root layer: up to five segments (a first segment leaving the
// prerequisite's bar, a corner, a horizontal run, a second corner and a
// final vertical run), an arrow head, and, on a highlighted critical path,
// a band of the path's colour behind each of them. Segments show small
// shared images (ZKCAGanttLineContents) stretched and mirrored by their
// layers, so moving or zooming only repositions layers. In print and PDF
// the line draws itself as one outline.
//
// The geometry (start x, end point, line type) is the base class's.

#include "Platform/Layers/Layer.h"
#include "UI/ZKGanttLine.h"

#include <array>

namespace zk {

class ZKCABarColorReference;
class ZKCAGanttLineContents;

// What a line's layers ask of the chart, beside ZKGanttCellHost; the chart
// object implements both.
class ZKGanttLineLayerHost {
public:
    virtual ~ZKGanttLineLayerHost() = default;
    virtual double backingScale() const = 0;
    // The height in device pixels of the thinnest line the chart draws.
    virtual double singlePointHeight() const { return 1; }
    virtual double desiredBarHeightForCell(const ZKGanttLineEnd& cell) const = 0;
    virtual bool showCriticalPath() const = 0;
    // The layer lines are added to.
    virtual Layer* layer() const = 0;
};

class ZKCAGanttLine final : public ZKGanttLine {
public:
    ZKCAGanttLine(Ref<ZKDependency> dependency, ZKGanttLineEnd* prerequisite, ZKGanttLineEnd* dependent, int32_t type);
    ~ZKCAGanttLine() override;

    // Takes the shared pieces of that colour and lays the line out again.
    void setColorReference(const Ref<ZKCABarColorReference>& reference);
    // Grey lines, unless told otherwise.
    static const Ref<ZKCABarColorReference>& defaultColorReference();

    void updateFromDependency() override;
    void setManualEndPoint(Point p) override;
    void prepareForRemoval() override;
    void viewDidFinishZooming() { adjustLayers(); }
    // The display's scale changed: the arrow is drawn again at the new one.
    void contentsScaleDidChange(double scale);

    // Takes every layer out of the chart; they come back with adjustLayers.
    void removeLayers();
    void adjustLayers();

    // Layers for inspection: null where the route needs none.
    Layer* segmentLayer(int index) const { return segments_[index].get(); }
    Layer* criticalPathLayer(int index) const { return bands_[index].get(); }
    Layer* arrowLayer() const { return arrow_.get(); }
    Layer* arrowCriticalLayer() const { return arrowBand_.get(); }

    // The arrow length and the first segment's thickness and extent for a
    // bar height.
    static double arrowLengthForBarHeight(double barHeight);
    static std::pair<double, double> angledLineHeightExtentForBarHeight(double barHeight);

private:
    class VectorDrawer;
    ZKGanttLineLayerHost* layerHost() const;
    Ref<Layer> newComponentLayer(double scale) const;
    Point pixelAligned(Point p) const;
    void destroySegment(int index);
    void layoutCriticalPath(ZKGanttLineLayerHost& host, double W, double H);
    bool drawArrowInVectorContext(DrawingContext& context);

    Ref<ZKCAGanttLineContents> contents_;
    Ref<VectorDrawer> drawer_;
    std::array<Ref<Layer>, 5> segments_;
    std::array<Ref<Layer>, 5> bands_;
    Ref<Layer> arrow_;
    Ref<Layer> arrowBand_;
    bool removed_ = false;
};

} // namespace zk
