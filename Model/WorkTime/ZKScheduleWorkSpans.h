#pragma once
// Work-time questions answered from a schedule's snapshot (its
// cachedWorkSchedule()) instead of its object graph: the working spans
// between two dates, as one flat list or lazily; whether a day works or is
// exceptional; the spans of one day; the exceptional days and their counts;
// and a work calculator over the schedule alone. The queries keep no state:
// each takes the current snapshot, so a change to the schedule is seen by
// the next query.
//
// The work day of a day number is its exception day in the snapshot when it
// has one, else its weekday's normal day.

#include "Model/WorkTime/CappedWorkDayIterator.h"
#include "Model/WorkTime/WorkDay.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <vector>

namespace zk {

class WorkDivisionScheduling;
class ZKDateTime;
class ZKSchedule;

// Hands out the dates of workSpansInRange one by one (start, end, start,
// end, ...), computing one day at a time. Keeps its own walk and snapshot,
// so later changes to the schedule do not reach it.
class WorkSpanEnumerator : public Object {
public:
    explicit WorkSpanEnumerator(CappedWorkDayIterator dayIterator) : dayIterator_(std::move(dayIterator)) {}

    // The next date, or null at the end (and ever after).
    Ref<ZKDateTime> nextObject();

private:
    CappedWorkDayIterator dayIterator_;
    Ref<ZKDateTime> spanEnd_;
    size_t spanIndex_ = 0;
    WorkDay workDay_;
    int64_t dayNumber_ = 0;
};

// The working spans from startDate to endDate at standard rate, flat: the
// start and end of each span of each day in order. The first and last day
// are clipped at the dates' times (whole seconds); spans are not joined
// across midnight. Empty when the end lies before the start.
std::vector<Ref<ZKDateTime>> workSpansInRange(const ZKSchedule& schedule, const ZKDateTime& startDate,
                                              const ZKDateTime& endDate);
Ref<WorkSpanEnumerator> workSpanEnumeratorInRange(const ZKSchedule& schedule, const ZKDateTime& startDate,
                                                  const ZKDateTime& endDate);
// A new calculator on every call: this schedule's snapshot at standard rate,
// the delegate's granularity (0 without a delegate), keepFirst.
Ref<WorkDivisionScheduling> internalWorkDivision(const ZKSchedule& schedule);
// Whether the day's work day has a span; the schedule's bounds are not
// consulted.
bool isWorkingDay(const ZKSchedule& schedule, int64_t dayNumber);
// Whether the day is an exception day that differs from its normal day by
// more than a clock change.
bool isExceptionalDay(const ZKSchedule& schedule, int64_t dayNumber);
// The day's spans flat, in seconds since midnight: start, end, start, end.
std::vector<int64_t> gatherWorkSpans(const ZKSchedule& schedule, int64_t dayNumber);
// The day numbers of all exception days, ascending, clock-change days
// included.
std::vector<int64_t> exceptionalDayNumbers(const ZKSchedule& schedule);
// Exception days without any span.
int64_t vacationDayCount(const ZKSchedule& schedule);
// Exception days with spans that are exceptional (isExceptionalDay).
int64_t exceptionDayCount(const ZKSchedule& schedule);

// The same queries under the names other libraries send.
inline std::vector<Ref<ZKDateTime>> workSpansInRangeWithStartDate(const ZKSchedule& schedule,
                                                                  const ZKDateTime& startDate,
                                                                  const ZKDateTime& endDate)
{
    return workSpansInRange(schedule, startDate, endDate);
}
inline Ref<WorkSpanEnumerator> workSpanEnumeratorInRangeWithStartDate(const ZKSchedule& schedule,
                                                                      const ZKDateTime& startDate,
                                                                      const ZKDateTime& endDate)
{
    return workSpanEnumeratorInRange(schedule, startDate, endDate);
}
inline bool isWorkingDayWithDayNumber(const ZKSchedule& schedule, int64_t dayNumber)
{
    return isWorkingDay(schedule, dayNumber);
}
inline bool isExceptionalDayWithDayNumber(const ZKSchedule& schedule, int64_t dayNumber)
{
    return isExceptionalDay(schedule, dayNumber);
}
inline std::vector<int64_t> gatherWorkSpansWithDayNumber(const ZKSchedule& schedule, int64_t dayNumber)
{
    return gatherWorkSpans(schedule, dayNumber);
}

} // namespace zk
