// The resource's side of its assignments: the list with its indexed
// notices, the total notices that climb to the root resource, queries by
// task, and the capacity and efficiency notices passed to the assignments.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"

#include <algorithm>

namespace zk {

const std::vector<Ref<ZKAssignment>>& ZKResource::assignments() const
{
    static const std::vector<Ref<ZKAssignment>> none;
    return assignments_ ? *assignments_ : none;
}

void ZKResource::addAssignment(const Ref<ZKAssignment>& assignment)
{
    Ref<ZKTask> task = assignment->task();
    if (task && task->isPrototype())
        return;
    if (!assignments_)
        assignments_ = std::make_shared<std::vector<Ref<ZKAssignment>>>();
    assignmentUnitsWillChange(assignment.get());
    const std::vector<size_t> index{assignments_->size()};
    willChange(KeyValueChange::Insertion, index, "assignments");
    assignments_->push_back(assignment);
    // A plan being read sets its indexes up once it is complete.
    Ref<ZKScenario> plan = scenario();
    if (!plan || !plan->isLoading())
        assignedDates()->addAssignment(assignment);
    didChange(KeyValueChange::Insertion, index, "assignments");
    assignmentUnitsDidChange(assignment.get());
}

void ZKResource::removeAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignments_)
        return;
    auto found = std::find(assignments_->begin(), assignments_->end(), assignment);
    if (found == assignments_->end())
        return;
    Ref<ZKAssignment> keepAlive = assignment;
    assignmentUnitsWillChange(assignment.get());
    const std::vector<size_t> index{size_t(found - assignments_->begin())};
    willChange(KeyValueChange::Removal, index, "assignments");
    assignedDates()->removeAssignment(assignment);
    assignments_->erase(found);
    didChange(KeyValueChange::Removal, index, "assignments");
    assignmentUnitsDidChange(assignment.get());
}

void ZKResource::assignmentUnitsWillChange(const ZKAssignment*)
{
    Ref<ZKResource> parent = parentResource();
    if (isMaterial()) {
        willChangeValueForKey("unitsAvailableForBinding");
        if (parent)
            parent->childWillChangeSummaryValue();
    }
    willChangeValueForKey("currentTotalCost");
    willChangeValueForKey("totalHours");
    if (parent)
        parent->assignmentUnitsWillChange(nullptr);
}

void ZKResource::assignmentUnitsDidChange(const ZKAssignment*)
{
    Ref<ZKResource> parent = parentResource();
    if (isMaterial()) {
        didChangeValueForKey("unitsAvailableForBinding");
        if (parent)
            parent->childDidChangeSummaryValue();
    }
    didChangeValueForKey("currentTotalCost");
    didChangeValueForKey("totalHours");
    if (parent)
        parent->assignmentUnitsDidChange(nullptr);
}

// --- Queries

std::vector<Ref<ZKTask>> ZKResource::assignedTasks() const
{
    std::vector<Ref<ZKTask>> tasks;
    const std::vector<Ref<ZKAssignment>>& list = assignments();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (Ref<ZKTask> task = (*it)->task())
            tasks.push_back(task);
    }
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return a->compareByStartDate(*b) < 0; });
    return tasks;
}

Ref<ZKAssignment> ZKResource::assignmentForTask(const ZKTask& task) const
{
    for (const auto& assignment : assignments()) {
        if (assignment->task().get() == &task)
            return assignment;
    }
    return nullptr;
}

std::vector<Ref<ZKAssignment>> ZKResource::assignmentsForTask(const ZKTask& task) const
{
    std::vector<Ref<ZKAssignment>> found;
    for (const auto& assignment : assignments()) {
        if (assignment->task().get() == &task)
            found.push_back(assignment);
    }
    return found;
}

// --- Notices to the assignments (each on a copy of the list, since a
// notice may change it)

void ZKResource::tellAssignmentsValuesWillChange() const
{
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (const auto& assignment : list)
        assignment->resourceValuesWillChange();
}

void ZKResource::tellAssignmentsValuesDidChange() const
{
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (const auto& assignment : list)
        assignment->resourceValuesDidChange();
}

void ZKResource::tellAssignmentsEfficiencyWillChange() const
{
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->resourceEfficiencyWillChange();
}

void ZKResource::tellAssignmentsEfficiencyDidChange() const
{
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->resourceEfficiencyDidChange();
}

} // namespace zk
