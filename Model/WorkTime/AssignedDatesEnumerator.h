#pragma once
// A cursor over a snapshot of a resource's assigned dates: changes made to
// the index after the enumerator was made do not reach it (the snapshot
// shares the ranges until either side changes them). The cursor never leaves
// the list of ranges; stepping passes over ranges that lie wholly in the off
// time of the skip schedule, but never past the first or the last range.

#include "Model/WorkTime/AssignedDates.h"

#include <vector>

namespace zk {

class AssignedDatesEnumerator {
public:
    AssignedDatesEnumerator(AssignedDateRanges ranges, int64_t index, Ref<ZKSchedule> skipSchedule);

    void nextDateRange();
    void previousDateRange();
    bool isAtEnd() const;
    bool isAtBeginning() const;

    Ref<ZKDateTime> currentStartDate() const;
    Ref<ZKDateTime> currentEndDate() const;
    std::vector<Ref<ZKAssignment>> currentAssignments() const;
    double totalAssignedUnits() const;
    double locallyAssignedUnits() const;
    double externallyAssignedUnits() const;

    // The current range's assignments not in the previous (next) range;
    // empty on the first (last) range.
    std::vector<Ref<ZKAssignment>> assignmentsStartingAtStartDate() const;
    std::vector<Ref<ZKAssignment>> assignmentsEndingAtEndDate() const;

    // A range fits x spare units when its total is at most x. The end (start)
    // of the fitting stretch that holds the current range.
    Ref<ZKDateTime> currentFitEndDateWithSpareUnits(double units);
    Ref<ZKDateTime> currentFitStartDateWithSpareUnits(double units);
    // To the first fitting range after (before) the current stretch, or to
    // the last (first) range.
    void nextDateRangeWithSpareUnits(double units);
    void previousDateRangeWithSpareUnits(double units);

    const Ref<ZKSchedule>& skipSchedule() const { return skipSchedule_; }
    int64_t index() const { return enumerator_.index(); }
    const AssignedDateRange& currentRange() const { return enumerator_.current(); }

private:
    bool isOffTime(const AssignedDateRange& range) const;
    int64_t count() const { return enumerator_.r().count(); }

    SortedRangesEnumerator<DateTime, Ref<ZKAssignment>, AssignmentIdentityHash> enumerator_;
    Ref<ZKSchedule> skipSchedule_;
};

} // namespace zk
