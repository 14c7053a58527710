#pragma once
// The network diagram as one DOT graph for the layout service: the shown
// tasks and their dependencies, groups as subgraphs with an end node, laid
// out from left to right. Node names are the contract with the view: "n"
// and a task's id names the task's start cell, "e" and a group's id the
// group's end cell. Ids are the tasks' object ids read as unsigned numbers.
//
// The canvas that owns the cells answers which tasks are shown
// (ZKPertGraphCells); the two flags of each start cell record, during one
// run, whether a sibling precedes or follows it.

#include "Model/Plan/ZKTask.h"

#include <string>
#include <vector>

namespace zk {

class ZKScenario;

// The kind of a node cell.
enum ZKPertCellType : int { ZKPertCellTask = 0, ZKPertCellGroupStart = 1, ZKPertCellGroupEnd = 2, ZKPertCellMilestone = 3 };

struct ZKPertCellFlags {
    int cellType = ZKPertCellTask;
    bool hasInternalPrerequisite = false;
    bool hasInternalDependent = false;
};

class ZKPertGraphCells {
public:
    virtual ~ZKPertGraphCells() = default;
    // The start cell of a shown task, else null.
    virtual ZKPertCellFlags* cellForTask(const ZKTask& task) = 0;
    // Every shown task with its start cell, in a stable order.
    virtual std::vector<std::pair<Ref<ZKTask>, ZKPertCellFlags*>> allCells() = 0;
};

std::string graphAsDOT(const ZKScenario& scenario, bool clusterGroups, const ZKTask::TaskFilter& visiblePredicate,
                       ZKPertGraphCells& cells);

} // namespace zk
