#pragma once
// A self-contained index of assigned dates with its cursor in one object,
// used for the dashboard's load curves: the time line from distantPast to
// distantFuture cut into contiguous ranges, each with the assignments active
// throughout it. Assignments are queued by addAssignment() and recorded, with
// their task's dates read then, at the next positioning. Dates less than one
// second apart count as equal, as ZKDateTime compares them.
//
// Bound types: 0 the task's start, 1 its uncompleted start, 2 its end.
// Assignments are held strongly and compared by identity. Main thread only.

#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk {

class WorkDivisionScheduling;
class ZKTimeVaryingValue;

class ZKAssignedDateRange : public Object {
public:
    ZKAssignedDateRange(Ref<ZKDateTime> start, Ref<ZKDateTime> end) : start_(std::move(start)), end_(std::move(end)) {}

    const Ref<ZKDateTime>& start() const { return start_; }
    void setStart(Ref<ZKDateTime> date) { start_ = std::move(date); }
    const Ref<ZKDateTime>& end() const { return end_; }
    void setEnd(Ref<ZKDateTime> date) { end_ = std::move(date); }
    std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash>& assignments() { return assignments_; }
    const std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash>& assignments() const { return assignments_; }

    // By start.
    int compare(const ZKAssignedDateRange& other) const { return start_->compare(*other.start_); }
    // "start<...> end<...>: Survey{50%},..."
    std::string description() const;

private:
    Ref<ZKDateTime> start_;
    Ref<ZKDateTime> end_;
    std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash> assignments_;
};

class ZKAssignedDateEnumerator : public Object {
public:
    ZKAssignedDateEnumerator();
    explicit ZKAssignedDateEnumerator(const std::vector<Ref<ZKAssignment>>& assignments);
    static Ref<ZKAssignedDateEnumerator> enumeratorForAssignments(const std::vector<Ref<ZKAssignment>>& assignments);

    int32_t lowerBoundType() const { return lowerBoundType_; }
    void setLowerBoundType(int32_t type) { lowerBoundType_ = type; }
    int32_t upperBoundType() const { return upperBoundType_; }
    void setUpperBoundType(int32_t type) { upperBoundType_ = type; }
    Ref<ZKDateTime> startDateForAssignment(const ZKAssignment& assignment) const;
    Ref<ZKDateTime> endDateForAssignment(const ZKAssignment& assignment) const;

    void skipDowntimeInSchedule(Ref<WorkDivisionScheduling> schedule);
    const Ref<WorkDivisionScheduling>& skipSchedule() const { return skipSchedule_; }

    void addAssignment(const Ref<ZKAssignment>& assignment);
    void removeAssignment(const Ref<ZKAssignment>& assignment);
    void assignmentTaskDatesWillChange(const Ref<ZKAssignment>& assignment);

    // Updates, then the range that contains the date is current.
    void setBeginningDate(const ZKDateTime& date);
    // The range that ends at the date (or contains it) is current.
    void setEndingDate(const ZKDateTime& date);
    void nextDateRange();
    void previousDateRange();
    bool isAtEnd() const;
    bool isAtBeginning() const;

    const Ref<ZKDateTime>& currentStartDate() const;
    const Ref<ZKDateTime>& currentEndDate() const;
    std::vector<Ref<ZKAssignment>> currentAssignments() const;
    double totalAssignedUnits() const;
    double locallyAssignedUnits() const;
    double externallyAssignedUnits() const;
    // Empty on the first and the last range.
    std::vector<Ref<ZKAssignment>> assignmentsStartingAtStartDate() const;
    std::vector<Ref<ZKAssignment>> assignmentsEndingAtEndDate() const;

    double maxAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate);
    Ref<ZKDateTime> currentFitEndDateWithSpareUnits(double units);
    Ref<ZKDateTime> currentFitStartDateWithSpareUnits(double units);
    void nextDateRangeWithSpareUnits(double units);
    void previousDateRangeWithSpareUnits(double units);

    std::vector<Ref<ZKAssignment>> allExternalAssignments() const;
    Ref<ZKTimeVaryingValue> dailyAssignedUnitsLocalOnly(bool localOnly);

    std::string description();
    bool checkInvariants() const;

    const std::vector<Ref<ZKAssignedDateRange>>& dateRanges() const { return dateRanges_; }
    size_t currentRangeIndex() const { return currentRangeIndex_; }
    bool sentChangeNotification() const { return sentChangeNotification_; }

private:
    void updateChangedAssignments();
    void insertAssignment(const Ref<ZKAssignment>& assignment);
    void removeRecordedAssignment(const Ref<ZKAssignment>& assignment);
    void possiblyRecombineRange(size_t index);
    void noteChange();
    // The number of ranges whose start is before the date.
    size_t positionFor(const ZKDateTime& date) const;
    bool isOffTime(const ZKAssignedDateRange& range) const;
    Ref<ZKDateTime> boundDate(const ZKAssignment& assignment, int32_t type) const;
    const ZKAssignedDateRange& current() const { return *dateRanges_[currentRangeIndex_]; }

    size_t currentRangeIndex_ = 0;
    std::vector<Ref<ZKAssignedDateRange>> dateRanges_;
    std::unordered_map<Ref<ZKAssignment>, Ref<ZKDateTime>, AssignmentIdentityHash> assignmentStarts_;
    std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash> changedAssignments_;
    std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash> watchedAssignments_;
    Ref<WorkDivisionScheduling> skipSchedule_;
    bool sentChangeNotification_ = false;
    int32_t lowerBoundType_ = 1;
    int32_t upperBoundType_ = 2;
};

} // namespace zk
