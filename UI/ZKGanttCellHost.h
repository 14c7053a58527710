#pragma once
// What the rows of a Gantt chart ask of the chart that hosts them: the view
// mode, the mapping between dates and positions, bar heights, colours, label
// values and update requests. Every question but the first three has an
// answer for a chart that does not care (no colours, zero sizes).

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"
#include "UI/VFExtent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class Layer;
class ZKCAGanttCell;
class ZKDateTime;
class ZKTask;
class ZKVisualScale;

// View modes of a Gantt chart.
enum ZKGanttViewMode : int32_t { ZKViewModePlan = 0, ZKViewModeActual = 1, ZKViewModeBoth = 2, ZKViewModeSplit = 3, ZKViewModeChangesSplit = 4 };

// The three label places of a row.
enum class ZKGanttTextLocation { Left, Right, Over };

// Editing alignments of the chart's field editor, naming the label edited.
enum ZKGanttEditingAlignment : int32_t { ZKEditingRightLabel = 0, ZKEditingLeftLabel = 1, ZKEditingOverLabel = 2 };

class ZKGanttCellHost {
public:
    virtual ~ZKGanttCellHost() = default;
    virtual int32_t viewMode() const = 0;
    virtual double xPositionForDate(const ZKDateTime& date) = 0;
    virtual double xPositionForDate(const ZKDateTime& date, double withPreviousXPosition, const ZKDateTime* forPreviousDate) = 0;
    // The comparison baseline's task matching an actual task, or null.
    virtual Ref<ZKTask> baselineTaskForActualTask(const ZKTask& task) = 0;

    // The layer the rows hang their layers in.
    virtual Layer* layer() { return nullptr; }
    virtual ZKVisualScale* visualScale() { return nullptr; }
    virtual VFExtent fullHorizontalExtent() { return {}; }
    virtual Rect visibleRect() { return {}; }
    virtual bool isPrinting() const { return false; }
    // Bar height in points for a row, its padding included.
    virtual double desiredBarHeightForCell(const ZKCAGanttCell&) { return 0; }
    // Device pixels per point of layer images (1 while printing).
    virtual double backingScale() { return 1; }
    virtual double singlePointHeight() { return 1; }
    virtual Rect pixelAlignedRectForRect(const Rect& r) { return r; }

    virtual bool shouldDisplaySubCells() const { return false; }
    virtual bool showConstraints() const { return false; }
    virtual bool showSlack() const { return false; }
    virtual bool showCriticalPath() const { return false; }
    virtual bool showGroupShading() const { return false; }

    // Colours; nothing means none.
    virtual std::optional<RGBAColor> ganttBackgroundColor() { return std::nullopt; }
    virtual std::optional<RGBAColor> newRowBackgroundColorForCell(const ZKCAGanttCell&) { return std::nullopt; }
    virtual std::optional<RGBAColor> newRowSeparatorColorForCell(const ZKCAGanttCell&) { return std::nullopt; }
    virtual std::optional<RGBAColor> newSelectionFillColor() { return std::nullopt; }
    virtual std::optional<RGBAColor> newSelectionLineColor() { return std::nullopt; }

    // Labels: the task key shown at a place for a task type (empty for
    // none), and the display text of a task's value for a key.
    virtual std::string ganttTextKeyForTaskType(uint64_t, ZKGanttTextLocation) { return {}; }
    virtual std::string ganttTextStringValueForKey(const std::string&, const ZKTask&) { return {}; }
    // 0 none, 1 outline numbers, 2 numerical order, 3 object identifiers.
    virtual int32_t labelNumberingMode() { return 0; }

    // In-place editing of a label.
    virtual int32_t editingAlignment() { return -1; }
    virtual Rect editingFrame() { return {}; }
    virtual std::string editingKey() { return {}; }
    virtual bool abortEditing() { return true; }
    virtual void editingRowWillDelete() {}

    // Update requests: one row's bar (coalesced by the chart), all bars.
    virtual void updateBarForCell(ZKCAGanttCell&) {}
    virtual void scheduleUpdateBars() {}
    // Optional: a chart that shows off-screen markers redraws them; one
    // that updates the rows of a group's children answers true.
    virtual void updateChevronsForCell(ZKCAGanttCell&) {}
    virtual bool updateChildrenForCell(ZKCAGanttCell&) { return false; }
};

} // namespace zk
