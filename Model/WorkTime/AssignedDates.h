#pragma once
// The index of when a resource's assignments occupy it: the time line from
// day -730000 to day 730000 cut into contiguous ranges, each holding the
// assignments active throughout it. An assignment occupies the resource from
// its task's uncompleted start to its task's end; one whose start is not
// before its end occupies nothing and is only watched for date changes.
//
// Changes are batched: added assignments and assignments whose task dates
// are about to change wait in a queue and are recorded, reading their task's
// dates then, when the index is next read. The first change after a read
// posts ZKAssignedDateEnumeratorDidChangeNotification (object the index);
// later ones post nothing until the index has been read again.
//
// Assignments are held strongly and compared by identity. Units are read
// from the assignments when asked, never stored. Main thread only.

#include "Model/Plan/ZKAssignment.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/SortedRanges.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk {

class AssignedDatesEnumerator;
class ZKTimeVaryingValue;

extern const char* const ZKAssignedDateEnumeratorDidChangeNotification;

// Which date of an assignment's task bounds the assignment.
enum class AssignedDateBound : int { startDate = 0, progressDate = 1, endDate = 2 };

struct AssignmentIdentityHash {
    size_t operator()(const Ref<ZKAssignment>& a) const { return std::hash<const ZKAssignment*>()(a.get()); }
};

using AssignedDateRanges = SortedRanges<DateTime, Ref<ZKAssignment>, AssignmentIdentityHash>;
using AssignedDateRange = AssignedDateRanges::Range;

// The date of a task bound as the index records it: the day number and the
// whole seconds, kept strictly inside day -730000 ... 730000 (a date at or
// beyond a bound is moved to one second inside it).
DateTime assignedDateFor(const ZKDateTime& date);
// The bound date of an assignment, clamped as above; none when the task has
// no such date.
std::optional<DateTime> assignedDateOf(const ZKAssignment& assignment, AssignedDateBound bound);

class AssignedDates : public Object {
public:
    // Bounds progressDate and endDate; every assignment is recorded at once.
    explicit AssignedDates(const std::vector<Ref<ZKAssignment>>& assignments = {});

    AssignedDateBound lowerBound() const { return lowerBound_; }
    AssignedDateBound upperBound() const { return upperBound_; }

    // Queues the assignment for recording.
    void addAssignment(const Ref<ZKAssignment>& assignment);
    // Drops the assignment from the queue, the watch list and the ranges.
    void removeAssignment(const Ref<ZKAssignment>& assignment);
    // A recorded or watched assignment is taken out of the ranges and queued
    // to be recorded with its new dates; any other is ignored.
    void assignmentTaskDatesWillChange(const Ref<ZKAssignment>& assignment);

    // Records every queued assignment and resets the notification flag.
    void updateChangedAssignments();

    // Snapshots of the index positioned on the range that contains the date,
    // or (ending date) on the range that ends at it.
    AssignedDatesEnumerator enumeratorWithBeginningDate(const ZKDateTime& date);
    AssignedDatesEnumerator enumeratorWithEndingDate(const ZKDateTime& date);

    // Enumerators made afterwards step over the schedule's off time.
    void skipDowntimeInSchedule(const Ref<ZKSchedule>& schedule);
    const Ref<ZKSchedule>& skipSchedule() const { return skipSchedule_; }

    // The largest total of units among the ranges from the one containing
    // `from` to the one before `to`; 0 when from is not before to.
    double maxAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate);
    double maxLocallyAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate);

    // The external assignments: recorded ones, then queued ones. No update.
    std::vector<Ref<ZKAssignment>> allExternalAssignments() const;

    // The largest load of each day as a step function of days.
    Ref<ZKTimeVaryingValue> dailyAssignedUnitsLocalOnly(bool localOnly);

    // Every range with its dates and assignments, one per line.
    std::string debugDescription();

    // The ranges after an update.
    const AssignedDateRanges& ranges();
    bool sentChangeNotification() const { return sentChangeNotification_; }
    bool isWatched(const Ref<ZKAssignment>& assignment) const { return watchedAssignments_.count(assignment) > 0; }
    bool isQueued(const Ref<ZKAssignment>& assignment) const { return changedAssignments_.count(assignment) > 0; }

private:
    using AssignmentSet = std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash>;

    void record(const Ref<ZKAssignment>& assignment);
    void unrecord(const Ref<ZKAssignment>& assignment);
    void noteChange();
    double maxUnits(const ZKDateTime& from, const ZKDateTime& to, bool localOnly);

    AssignedDateBound lowerBound_ = AssignedDateBound::progressDate;
    AssignedDateBound upperBound_ = AssignedDateBound::endDate;
    AssignedDateRanges ranges_;
    AssignmentSet changedAssignments_;
    AssignmentSet watchedAssignments_;
    std::unordered_map<Ref<ZKAssignment>, DateTime, AssignmentIdentityHash> assignmentStarts_;
    Ref<ZKSchedule> skipSchedule_;
    bool sentChangeNotification_ = false;
};

} // namespace zk
