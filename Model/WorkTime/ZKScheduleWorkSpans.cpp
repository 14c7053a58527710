#include "Model/WorkTime/ZKScheduleWorkSpans.h"

#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/WeirdDay.h"
#include "Model/WorkTime/WorkDaySequence.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"

namespace zk {

namespace {

// The forward walk over the snapshot at standard rate, capped at the two
// dates (whole seconds).
CappedWorkDayIterator cappedWalk(const ZKSchedule& schedule, DateTime start, DateTime end)
{
    WorkDaySequence sequence{start, end, {{cachedWorkSchedule(schedule), Efficiency::standard}}, keepFirst};
    return sequence.makeIterator();
}

const ExceptionDay* exceptionDayOf(const Schedule& snapshot, int64_t dayNumber)
{
    const int64_t index = snapshot.exceptionIndex(dayNumber);
    const std::vector<ExceptionDay>& exceptions = snapshot.exceptions();
    if (index >= int64_t(exceptions.size()) || exceptions[size_t(index)].dayNumber() != dayNumber)
        return nullptr;
    return &exceptions[size_t(index)];
}

// Whether an exception day differs from its normal day by more than the
// shift of a clock change.
bool isExceptional(const Schedule& snapshot, const ExceptionDay& exception)
{
    const WorkDay& day = exception.workDay();
    if (day.dayLength() == TimeOfDay::normalMax)
        return true;
    std::optional<WeirdDay> weird = weirdDay(exception.dayNumber());
    if (!weird || weird->dayNumber != exception.dayNumber())
        return true;
    const WorkDay& normal = snapshot.normalWorkDay(DateTime::weekday(exception.dayNumber()));
    if (normal.totalDuration() != day.totalDuration())
        return true;
    return !(normal.mapped(exception.dayNumber(), weird->endOfDay) == day);
}

} // namespace

Ref<ZKDateTime> WorkSpanEnumerator::nextObject()
{
    if (spanEnd_)
        return std::exchange(spanEnd_, nullptr);
    while (spanIndex_ >= workDay_.spans().size()) {
        std::optional<std::pair<int64_t, WorkDay>> day = dayIterator_.next();
        if (!day) {
            workDay_ = WorkDay::empty();
            spanIndex_ = 0;
            return nullptr;
        }
        dayNumber_ = day->first;
        workDay_ = std::move(day->second);
        spanIndex_ = 0;
    }
    const WorkSpan& span = workDay_.spans()[spanIndex_++];
    spanEnd_ = make<ZKDateTime>(dayNumber_, span.endTime().timeInterval());
    return make<ZKDateTime>(dayNumber_, span.startTime().timeInterval());
}

std::vector<Ref<ZKDateTime>> workSpansInRange(const ZKSchedule& schedule, const ZKDateTime& startDate,
                                              const ZKDateTime& endDate)
{
    const DateTime start(startDate), end(endDate);
    if (end < start)
        return {};
    std::vector<Ref<ZKDateTime>> result;
    CappedWorkDayIterator days = cappedWalk(schedule, start, end);
    while (auto day = days.next()) {
        for (const WorkSpan& span : day->second.spans()) {
            result.push_back(make<ZKDateTime>(day->first, span.startTime().timeInterval()));
            result.push_back(make<ZKDateTime>(day->first, span.endTime().timeInterval()));
        }
    }
    return result;
}

Ref<WorkSpanEnumerator> workSpanEnumeratorInRange(const ZKSchedule& schedule, const ZKDateTime& startDate,
                                                  const ZKDateTime& endDate)
{
    return make<WorkSpanEnumerator>(cappedWalk(schedule, DateTime(startDate), DateTime(endDate)));
}

Ref<WorkDivisionScheduling> internalWorkDivision(const ZKSchedule& schedule)
{
    const unsigned granularity = schedule.delegate() ? schedule.delegate()->scheduleGranularity() : 0;
    return make<WorkDivisionScheduling>(
        std::vector<ScheduleAndEfficiency>{{cachedWorkSchedule(schedule), Efficiency::standard}}, granularity,
        keepFirst);
}

bool isWorkingDay(const ZKSchedule& schedule, int64_t dayNumber)
{
    return cachedWorkSchedule(schedule)->workDay(dayNumber).hasSpans();
}

bool isExceptionalDay(const ZKSchedule& schedule, int64_t dayNumber)
{
    Ref<Schedule> snapshot = cachedWorkSchedule(schedule);
    const ExceptionDay* exception = exceptionDayOf(*snapshot, dayNumber);
    return exception && isExceptional(*snapshot, *exception);
}

std::vector<int64_t> gatherWorkSpans(const ZKSchedule& schedule, int64_t dayNumber)
{
    Ref<Schedule> snapshot = cachedWorkSchedule(schedule);
    std::vector<int64_t> result;
    for (const WorkSpan& span : snapshot->workDay(dayNumber).spans()) {
        result.push_back(span.startTime().t());
        result.push_back(span.endTime().t());
    }
    return result;
}

std::vector<int64_t> exceptionalDayNumbers(const ZKSchedule& schedule)
{
    Ref<Schedule> snapshot = cachedWorkSchedule(schedule);
    std::vector<int64_t> result;
    result.reserve(snapshot->exceptions().size());
    for (const ExceptionDay& exception : snapshot->exceptions())
        result.push_back(exception.dayNumber());
    return result;
}

int64_t vacationDayCount(const ZKSchedule& schedule)
{
    Ref<Schedule> snapshot = cachedWorkSchedule(schedule);
    int64_t count = 0;
    for (const ExceptionDay& exception : snapshot->exceptions())
        if (!exception.workDay().hasSpans())
            ++count;
    return count;
}

int64_t exceptionDayCount(const ZKSchedule& schedule)
{
    Ref<Schedule> snapshot = cachedWorkSchedule(schedule);
    int64_t count = 0;
    for (const ExceptionDay& exception : snapshot->exceptions())
        if (exception.workDay().hasSpans() && isExceptional(*snapshot, exception))
            ++count;
    return count;
}

} // namespace zk
