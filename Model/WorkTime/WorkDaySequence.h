#pragma once
// A walk over the work days between two dates: forward from a start, or
// backward from an end, over one schedule snapshot or the snapshots of all
// resources of a task at once. Its iterator stops at the two dates and clips
// the first and last day at their times of day.

#include "Model/WorkTime/CappedWorkDayIterator.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/WorkDayIterator.h"

#include "Platform/Foundation/Object.h"

#include <optional>
#include <vector>

namespace zk {

class ZKSchedule;

struct WorkDaySequence {
    // Where a forward walk begins; absent for a backward walk.
    std::optional<DateTime> start;
    // Where the walk ends (forward) or begins (backward).
    std::optional<DateTime> end;
    // Everybody working, each snapshot with its rate; at least one.
    std::vector<ScheduleAndEfficiency> schedules;
    // Folds the days of several schedules into one; unused for one schedule.
    WorkDayCombiner combiner = keepFirst;

    // Forward from the start when there is one, else backward from the end.
    // A sequence with neither date, or without schedules, is a programming
    // error.
    CappedWorkDayIterator makeIterator() const;
};

// What the walk needs to know of an assignment: whether its resource
// contributes effort, its specific assignments, and its resource's schedule,
// efficiency and assigned units. Assignments implement it.
class AssignmentScheduleSource {
public:
    virtual ~AssignmentScheduleSource() = default;
    // Whether the assignment has a resource and that resource contributes
    // effort.
    virtual bool hasContributingResource() const = 0;
    // The specific assignments, in order; empty for a plain assignment.
    virtual std::vector<const AssignmentScheduleSource*> specificAssignmentSources() const = 0;
    // The resource's schedule; a contributing resource without one is a
    // programming error.
    virtual Ref<ZKSchedule> resourceSchedule() const = 0;
    // 1.0 is 100 %.
    virtual double resourceEfficiency() const = 0;
    virtual double unitsAssigned() const = 0;
};

// One worker of a task: the assignment, its resource's snapshot and the rate.
struct AssignmentSchedule {
    const AssignmentScheduleSource* assignment = nullptr;
    Ref<const Schedule> schedule;
    Efficiency efficiency;
};

// The (assignment, snapshot, rate) entries of everybody who does the work of
// the assignments, in order: nothing for an assignment whose resource does
// not contribute effort, the entries of its specific assignments when it has
// any, else one entry rated efficiency x units, rounded half away from zero
// to a whole percent.
std::vector<AssignmentSchedule> schedulesOfAssignments(const std::vector<const AssignmentScheduleSource*>& assignments);

} // namespace zk
