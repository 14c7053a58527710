#pragma once
// What the layers of a Gantt row ask of the chart that hosts them: the view
// mode and the mapping between dates and positions.

#include "Platform/Foundation/Object.h"

#include <cstdint>

namespace zk {

class ZKDateTime;
class ZKTask;

// View modes of a Gantt chart.
enum ZKGanttViewMode : int32_t { ZKViewModePlan = 0, ZKViewModeActual = 1, ZKViewModeBoth = 2, ZKViewModeSplit = 3, ZKViewModeChangesSplit = 4 };

class ZKGanttCellHost {
public:
    virtual ~ZKGanttCellHost() = default;
    virtual int32_t viewMode() const = 0;
    virtual double xPositionForDate(const ZKDateTime& date) = 0;
    virtual double xPositionForDate(const ZKDateTime& date, double withPreviousXPosition, const ZKDateTime* forPreviousDate) = 0;
    // The comparison baseline's task matching an actual task, or null.
    virtual Ref<ZKTask> baselineTaskForActualTask(const ZKTask& task) = 0;
};

} // namespace zk
