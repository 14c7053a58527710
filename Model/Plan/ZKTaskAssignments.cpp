// The task's side of its assignments: the list, the notices that keep the
// costs and the assignment text observable, the rescaling of units on
// tasks with both effort and dates fixed, and the over-allocation issues.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace zk {

const char* const ZKTask::assignmentIssueKind = "Assignment";

namespace {

// Working seconds of the resource's own schedule between the task's dates.
double workingTimeOf(const ZKResource& resource, const ZKDateTime& start, const ZKDateTime& end)
{
    const Ref<ZKSchedule>& schedule = resource.schedule();
    if (!schedule)
        return 0;
    return schedule->simpleWorkDivision()->durationBetweenStartDate(start, end);
}

bool contributesEffort(const ZKAssignment& assignment)
{
    Ref<ZKResource> resource = assignment.resource();
    return resource && resource->doesContributeEffort();
}

} // namespace

const std::vector<Ref<ZKAssignment>>& ZKTask::assignments() const
{
    static const std::vector<Ref<ZKAssignment>> none;
    return assignments_ ? *assignments_ : none;
}

Ref<ZKAssignment> ZKTask::assignmentForResource(const ZKResource& resource) const
{
    const std::vector<Ref<ZKAssignment>>& list = assignments();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->resource().get() == &resource)
            return *it;
    }
    return nullptr;
}

void ZKTask::tellAssignmentsTaskDurationDidChange()
{
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (const auto& assignment : list)
        assignment->taskDurationDidChange();
}

// --- The list

void ZKTask::addAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignments_)
        assignments_ = std::make_shared<std::vector<Ref<ZKAssignment>>>();
    Ref<ZKScenario> s = scenario();
    if (assignments_->empty() && s)
        s->willChangeValueForKey("unassignedTasks");
    unitsAssignedWillChange();
    if (resourceAssignmentType_ == BothFixed && !(taskFlags_ & ImplicitlyEditingUnitsFlag)) {
        // The newcomer starts at the largest units among those who work,
        // then everybody is rescaled so that the effort stays in the dates.
        double largest = 0;
        for (const auto& other : *assignments_) {
            if (contributesEffort(*other))
                largest = std::max(largest, other->unitsAssigned());
        }
        assignment->setUnitsAssigned(largest);
        std::vector<Ref<ZKAssignment>> all = *assignments_;
        all.push_back(assignment);
        setFlag(ImplicitlyEditingUnitsFlag, true);
        splitEffort(effort_, all);
        setFlag(ImplicitlyEditingUnitsFlag, false);
    }
    // An assignment that comes back through undo takes its old place, so
    // that undoing a removal gives back the list as it was.
    size_t place = assignments_->size();
    if (removedAssignmentPlaces_) {
        auto& places = *removedAssignmentPlaces_;
        for (auto it = places.begin(); it != places.end(); ++it) {
            if (it->first == assignment) {
                if (undoManager() && undoManager()->isUndoing())
                    place = std::min(it->second, place);
                places.erase(it);
                break;
            }
        }
    }
    assignments_->insert(assignments_->begin() + std::ptrdiff_t(place), assignment);
    assignmentUnitsDidChange();
    // The task now works by its resources' calendars: every limit that was
    // moved onto working time may move, as after a change of those
    // calendars.
    if (!isLoading())
        resourceScheduleDidChange();
    if (assignments_->size() == 1 && s)
        s->didChangeValueForKey("unassignedTasks");
}

void ZKTask::removeAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignments_)
        return;
    auto found = std::find(assignments_->begin(), assignments_->end(), assignment);
    if (found == assignments_->end())
        return;
    Ref<ZKAssignment> keepAlive = assignment;
    Ref<ZKScenario> s = scenario();
    const bool wasOnly = assignments_->size() == 1;
    if (wasOnly && s)
        s->willChangeValueForKey("unassignedTasks");
    unitsAssignedWillChange();
    if (undoManager()) {
        if (!removedAssignmentPlaces_)
            removedAssignmentPlaces_ = std::make_shared<std::vector<std::pair<Ref<ZKAssignment>, size_t>>>();
        removedAssignmentPlaces_->emplace_back(assignment, size_t(found - assignments_->begin()));
    }
    assignments_->erase(found);
    if (resourceAssignmentType_ == BothFixed && !(taskFlags_ & ImplicitlyEditingUnitsFlag)) {
        setFlag(ImplicitlyEditingUnitsFlag, true);
        splitEffort(effort_, std::vector<Ref<ZKAssignment>>(*assignments_));
        setFlag(ImplicitlyEditingUnitsFlag, false);
    }
    assignmentUnitsDidChange();
    if (!isLoading())
        resourceScheduleDidChange();
    if (assignments_->empty() && s)
        s->didChangeValueForKey("unassignedTasks");
}

// --- Notices

bool ZKTask::noticesGoUnheard() const
{
    if (hasObservers())
        return false;
    Ref<ZKScenario> s = scenario();
    if (!s || !s->isLoading())
        return false;
    const ZKDifferenceEngine* engine = s->taskDifferenceEngine();
    return !engine || engine->isLoading();
}

void ZKTask::assignmentUnitsWillChange(const ZKAssignment*)
{
    unitsAssignedWillChange();
}

void ZKTask::unitsAssignedWillChange()
{
    if (Ref<ZKTask> parent = parentTask())
        parent->unitsAssignedWillChange();
    if (noticesGoUnheard())
        return;
    willChangeValueForKey("assignmentsCost");
    willChangeValueForKey("totalCost");
    willChangeValueForKey("assignedResourcesString");
}

void ZKTask::assignmentUnitsDidChange()
{
    const bool announce = !noticesGoUnheard();
    Ref<ZKScenario> s = scenario();
    if (!isLoading() && s && resourceAssignmentType_ == FixedDuration && taskType_ == StandardTask && !isSplitTask_) {
        // A fixed-duration task keeps its dates: its effort follows the
        // units. The step belongs to the units change, not an undo of its own.
        UndoManager* undo = undoManager();
        if (undo)
            undo->disableUndoRegistration();
        if (scheduleType_ == AsSoonAsPossible) {
            if (engine_->endDate)
                setEffortBasedOnEndDate(*engine_->endDate);
        } else if (engine_->startDate) {
            setEffortBasedOnStartDate(*engine_->startDate);
        }
        if (undo)
            undo->enableUndoRegistration();
    }
    // The units decide how long the task takes: its start limits go, and
    // with them, for a leaf, the date that follows from its length (the end
    // of an early task, the start of a late one) and its earliest end and
    // latest start, which a plan with a fixed end would not otherwise reach.
    unsigned caches = ZKSchedulingEngine::CurrentStartLimitCache | ZKSchedulingEngine::AbsoluteStartLimitCache;
    if (!isGroup() && !isHammock())
        caches |= scheduleType_ == AsLateAsPossible ? ZKSchedulingEngine::StartDateCache : ZKSchedulingEngine::EndDateCache;
    invalidateDateCaches(caches);
    calculateAssignmentErrors();
    if (announce) {
        didChangeValueForKey("assignmentsCost");
        didChangeValueForKey("totalCost");
        didChangeValueForKey("assignedResourcesString");
    }
    if (Ref<ZKTask> parent = parentTask())
        parent->assignmentUnitsDidChange();
}

// --- Rescaling

void ZKTask::splitEffort(double effort, const std::vector<Ref<ZKAssignment>>& amongAssignments)
{
    if (!(effort > 0) || isLoading())
        return;
    if (UndoManager* undo = undoManager(); undo && undo->isUndoingOrRedoing())
        return;
    if (!engine_->startDate || !engine_->endDate)
        return;
    double capacity = 0;
    for (const auto& assignment : amongAssignments) {
        if (!contributesEffort(*assignment))
            continue;
        Ref<ZKResource> resource = assignment->resource();
        const double workingTime = workingTimeOf(*resource, *engine_->startDate, *engine_->endDate);
        capacity += workingTime * resource->efficiency() * assignment->unitsAssigned();
    }
    if (!(capacity > 0))
        return;
    const double factor = effort / capacity;
    for (const auto& assignment : amongAssignments) {
        if (contributesEffort(*assignment))
            assignment->setUnitsAssigned(assignment->unitsAssigned() * factor);
    }
}

void ZKTask::specificAssignmentUnitsDidChange(const ZKAssignment& assignment)
{
    if (resourceAssignmentType_ != BothFixed)
        return;
    Ref<ZKResource> resource = assignment.resource();
    double own = 0;
    if (resource && engine_->startDate && engine_->endDate)
        own = assignment.unitsAssigned() * resource->efficiency() * workingTimeOf(*resource, *engine_->startDate, *engine_->endDate);
    std::vector<Ref<ZKAssignment>> others;
    for (const auto& other : assignments()) {
        if (other.get() != &assignment)
            others.push_back(other);
    }
    splitEffort(effort_ - own, others);
}

// --- Over-allocation

void ZKTask::calculateAssignmentErrors()
{
    removeIssuesOfKind(assignmentIssueKind);
    const std::vector<Ref<ZKAssignment>> list = assignments();
    for (const auto& assignment : list) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || resource->isMaterial())
            continue;
        // Compared in whole percent, so 100.4 % of a full resource is fine.
        const double available = std::round(resource->unitsAvailable() * 100);
        const double asked = resource->isGroup() ? totalRequirementForResource(*resource) : assignment->unitsAssigned();
        const double required = std::round(asked * 100);
        if (required > available)
            ZKAssignmentError::issueForTask(*this, resource.get());
    }
}

} // namespace zk
