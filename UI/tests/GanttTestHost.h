#pragma once
// A chart for row tests: dates land where the test puts them (placeDate),
// other dates at one point per hour; a root layer when asked for; labels
// from a table of task keys.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Layers/Layer.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKGanttCellHost.h"

#include <cmath>
#include <map>

namespace zk::test {

struct GanttTestHost : ZKGanttCellHost {
    int32_t mode = ZKViewModeActual;
    double barHeight = 16;
    bool hasLayer = false;
    bool constraints = true;
    bool criticalPath = false;
    bool shading = true;
    int32_t numbering = 0;
    int32_t editing = -1;
    Rect visible{0, 0, 2000, 400};
    std::map<ZKGanttTextLocation, std::string> textKeys;
    std::map<std::string, std::string> values;  // key -> text for every task
    std::map<double, double> placed;            // seconds since the reference date -> x
    Ref<Layer> root = make<Layer>();
    int updates = 0;
    // Above 0: rects are aligned to the pixels of this backing scale.
    double backing = 0;

    void placeDate(const ZKDateTime& date, double x) { placed[date.nsDate().timeIntervalSinceReferenceDate] = x; }

    int32_t viewMode() const override { return mode; }
    double xPositionForDate(const ZKDateTime& d) override
    {
        double s = d.nsDate().timeIntervalSinceReferenceDate;
        auto it = placed.find(s);
        return it != placed.end() ? it->second : s / 3600;
    }
    double xPositionForDate(const ZKDateTime& d, double, const ZKDateTime*) override { return xPositionForDate(d); }
    Ref<ZKTask> baselineTaskForActualTask(const ZKTask&) override { return nullptr; }
    Layer* layer() override { return hasLayer ? root.get() : nullptr; }
    VFExtent fullHorizontalExtent() override { return {0, 2000}; }
    Rect visibleRect() override { return visible; }
    double desiredBarHeightForCell(const ZKCAGanttCell&) override { return barHeight; }
    bool shouldDisplaySubCells() const override { return true; }
    bool showConstraints() const override { return constraints; }
    bool showCriticalPath() const override { return criticalPath; }
    bool showGroupShading() const override { return shading; }
    RGBAColor background{1, 1, 1, 1};
    std::optional<RGBAColor> ganttBackgroundColor() override { return background; }
    std::optional<RGBAColor> newSelectionFillColor() override { return RGBAColor{0.2, 0.4, 0.9, 0.65}; }
    std::optional<RGBAColor> newSelectionLineColor() override { return RGBAColor{0.1, 0.3, 0.8, 0.65}; }
    std::string ganttTextKeyForTaskType(uint64_t, ZKGanttTextLocation location) override
    {
        auto it = textKeys.find(location);
        return it == textKeys.end() ? std::string() : it->second;
    }
    std::string ganttTextStringValueForKey(const std::string& key, const ZKTask&) override
    {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    int32_t labelNumberingMode() override { return numbering; }
    int32_t editingAlignment() override { return editing; }
    void updateBarForCell(ZKCAGanttCell&) override { ++updates; }
    double backingScale() override { return backing > 0 ? backing : 1; }
    Rect pixelAlignedRectForRect(const Rect& r) override
    {
        if (backing <= 0)
            return r;
        double x0 = std::floor(r.minX() * backing) / backing, y0 = std::floor(r.minY() * backing) / backing;
        double x1 = std::ceil(r.maxX() * backing) / backing, y1 = std::ceil(r.maxY() * backing) / backing;
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace zk::test
