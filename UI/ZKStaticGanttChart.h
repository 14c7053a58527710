#pragma once
// A Gantt chart of a scenario without a window: a date header, a row per
// task in outline order (groups expanded, split tasks drawn chunk by chunk)
// and weekends shaded, hosting one ZKCAGanttCell per row in view and a
// dependency line (ZKCAGanttLine) for each link between two rows in view. It builds
// the rows and days that meet the visible rect and keeps them while they
// stay in view, so scrolling by a row builds only that row. It renders any part of
// the chart into an image or a PDF page. Main thread only.

#include "Platform/Layers/Layer.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKCAGanttLine.h"
#include "UI/ZKGanttCellHost.h"
#include "UI/ZKVisualScale.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zk {

class TextLayer;
class ZKScenario;

class ZKStaticGanttChart final : public Object,
                                 public ZKGanttCellHost,
                                 public ZKGanttLineLayerHost,
                                 public ZKVisualScaleDelegate {
public:
    static constexpr double headerHeight = 36;
    static constexpr double rowHeight = 22;
    static constexpr double barHeight = 16;

    // `secondsPerPixel` of calendar time; the chart starts two days before
    // the scenario's first task.
    ZKStaticGanttChart(Ref<ZKScenario> scenario, double secondsPerPixel);
    ~ZKStaticGanttChart() override;

    Layer& rootLayer() { return *root_; }
    // The whole chart's size in points.
    Size contentSize() const;
    // The tasks shown, one per row, in outline order.
    const std::vector<Ref<ZKTask>>& rows() const { return rows_; }
    // Builds the rows meeting `rect` (chart coordinates) and drops the rest.
    void setVisibleRect(const Rect& rect);
    // The cell of a row in view, or null.
    ZKCAGanttCell* cellForRow(size_t row) const;
    // The dependency lines in view (both rows in view).
    size_t lineCount() const { return lines_.size(); }
    // Cells made since the chart was made (reused ones are not counted).
    size_t cellsBuilt() const { return cellsBuilt_; }

    // `area` of the chart at `scale` pixels per point.
    Ref<Image> renderToImage(const Rect& area, double scale);
    bool renderToPDF(const Rect& area, const std::string& path);

    // ZKGanttCellHost
    int32_t viewMode() const override { return comparison_ ? ZKViewModeBoth : ZKViewModeActual; }
    double xPositionForDate(const ZKDateTime& date) override;
    double xPositionForDate(const ZKDateTime& date, double previousX, const ZKDateTime* previousDate) override;
    Ref<ZKTask> baselineTaskForActualTask(const ZKTask& task) override;
    Layer* layer() override { return root_.get(); }
    ZKVisualScale* visualScale() override { return scale_.get(); }
    VFExtent fullHorizontalExtent() override { return {0, width_}; }
    Rect visibleRect() override { return visible_; }
    bool isPrinting() const override { return printing_; }
    double desiredBarHeightForCell(const ZKCAGanttCell&) override { return barHeight; }
    double backingScale() override { return printing_ ? 1 : backingScale_; }
    Rect pixelAlignedRectForRect(const Rect& r) override;
    bool shouldDisplaySubCells() const override { return true; }
    bool showConstraints() const override { return true; }
    bool showSlack() const override { return false; }
    bool showCriticalPath() const override { return true; }
    bool showGroupShading() const override { return true; }
    std::optional<RGBAColor> ganttBackgroundColor() override { return RGBAColor{1, 1, 1, 1}; }
    std::optional<RGBAColor> newRowBackgroundColorForCell(const ZKCAGanttCell& cell) override;
    std::string ganttTextKeyForTaskType(uint64_t taskType, ZKGanttTextLocation location) override;
    std::string ganttTextStringValueForKey(const std::string& key, const ZKTask& task) override;

    // ZKGanttLineLayerHost
    double backingScale() const override { return printing_ ? 1 : backingScale_; }
    double desiredBarHeightForCell(const ZKGanttLineEnd&) const override { return barHeight; }
    Layer* layer() const override { return root_.get(); }

    // ZKVisualScaleDelegate
    void updateVisualScaleIfNecessary(ZKVisualScale& scale) override;
    std::pair<double, double> xPositionLimitForVisualScale(ZKVisualScale& scale) override;

    // Pixels per point the rows' images are made at (1 or 2).
    void setBackingScale(double scale);
    // A baseline drawn with the bars: each task's baseline bar (the task of
    // the same identifier) in grey behind its actual bar, so that slips show
    // as grey to the left; null shows the actual bars alone. Set before the
    // first rows are built.
    void setComparisonScenario(Ref<ZKScenario> baseline) { comparison_ = std::move(baseline); }

private:
    class Row;
    void buildHeader();
    // Makes the header cells and weekend shading of the days meeting the
    // x range, and drops those of days out of it.
    void updateDays(double fromX, double toX);
    void placeCell(size_t row, ZKCAGanttCell& cell);
    VFExtent childrenExtent(size_t row) const;
    // Drops the lines of rows out of view and makes those between rows in view.
    void updateLines();

    Ref<ZKScenario> scenario_;
    Ref<ZKScenario> comparison_;
    Ref<ZKVisualScale> scale_;
    Ref<ZKDateTime> zeroDate_;
    Ref<Layer> root_;
    std::vector<Ref<ZKTask>> rows_;
    std::vector<size_t> depth_;
    std::vector<size_t> lastDescendant_;  // the last row of each row's subtree
    std::map<size_t, Ref<ZKCAGanttCell>> cells_;
    std::map<size_t, Ref<Row>> rowObjects_;  // the outline rows the cells refer to
    std::map<const ZKTask*, size_t> rowOfTask_;
    std::map<const ZKDependency*, Ref<ZKCAGanttLine>> lines_;
    std::map<int64_t, std::vector<Ref<Layer>>> days_;
    Rect visible_;
    double width_ = 0;
    double backingScale_ = 1;
    bool printing_ = false;
    size_t cellsBuilt_ = 0;
};

} // namespace zk
