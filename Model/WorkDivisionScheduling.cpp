#include "Model/WorkDivisionScheduling.h"

#include "Model/DateTime.h"
#include "Model/WorkDaySequence.h"
#include "Model/ZKDateTime.h"

namespace zk {

namespace {

// Working seconds and effort of the combined schedules from start to end,
// for start <= end.
struct Totals {
    int64_t duration = 0;
    int64_t effort = 0;
};

Totals totalsBetween(const WorkDivisionScheduling& division, DateTime start, DateTime end)
{
    WorkDaySequence sequence{start, end, division.schedules(), division.combiner()};
    CappedWorkDayIterator days = sequence.makeIterator();
    Totals totals;
    while (auto day = days.next()) {
        totals.duration += day->second.totalDuration().d();
        totals.effort += day->second.totalEffort().e();
    }
    return totals;
}

} // namespace

WorkDivisionScheduling::WorkDivisionScheduling(std::vector<ScheduleAndEfficiency> schedules, unsigned granularity,
                                               WorkDayCombiner combiner)
    : schedules_(std::move(schedules)), granularity_(granularity), combiner_(combiner)
{
}

double WorkDivisionScheduling::durationBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const
{
    const DateTime s(start), e(andEndDate);
    if (e < s)
        return -double(totalsBetween(*this, e, s).duration);
    return double(totalsBetween(*this, s, e).duration);
}

double WorkDivisionScheduling::effortBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const
{
    const DateTime s(start), e(andEndDate);
    if (e < s)
        return -double(totalsBetween(*this, e, s).effort);
    return double(totalsBetween(*this, s, e).effort);
}

} // namespace zk
