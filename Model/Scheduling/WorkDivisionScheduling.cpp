#include "Model/Scheduling/WorkDivisionScheduling.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/ElapsedDuration.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace zk {

namespace {

constexpr int64_t lowestDay = Schedule::noStartDay;   // -730000
constexpr int64_t highestDay = Schedule::noEndDay;    // 730000

// One worker of a task with the assignment whose time spent it measures.
struct DivisionEntry {
    ZKAssignment* assignment;
    ScheduleAndEfficiency schedule;
};

// The rate of an assignment in whole percent, rounded half away from zero.
// A rate that is not a number works at 0 %; a huge one is held to a bound
// that still leaves room for the arithmetic of a day.
Efficiency rateOf(double resourceEfficiency, double units)
{
    const double rate = std::round(resourceEfficiency * units * 100);
    if (!std::isfinite(rate) && !std::isinf(rate))
        return Efficiency(0);
    constexpr double bound = 1e9;
    return Efficiency(static_cast<int64_t>(std::clamp(rate, -bound, bound)));
}

// The entries of an assignment: none when its resource is missing or does
// not contribute effort, those of its specific assignments when it has a
// list of them (an empty list gives none), else its own.
void gatherEntries(ZKAssignment& assignment, std::vector<DivisionEntry>& into)
{
    if (!assignment.hasContributingResource())
        return;
    if (const auto& specific = assignment.specificAssignments()) {
        for (const auto& member : *specific) {
            if (member)
                gatherEntries(*member, into);
        }
        return;
    }
    Ref<ZKSchedule> schedule = assignment.resourceSchedule();
    if (!schedule)
        return;
    into.push_back({&assignment,
                    {cachedWorkSchedule(*schedule), rateOf(assignment.resourceEfficiency(), assignment.unitsAssigned())}});
}

std::vector<DivisionEntry> entriesOf(const std::vector<Ref<ZKAssignment>>& assignments)
{
    std::vector<DivisionEntry> entries;
    for (const auto& assignment : assignments) {
        if (assignment)
            gatherEntries(*assignment, entries);
    }
    return entries;
}

ZKTask* lastChunkOf(const ZKTask& task)
{
    ZKTask* last = nullptr;
    if (const auto& items = task.children()) {
        for (const auto& item : *items) {
            if (auto* chunk = dynamic_cast<ZKTask*>(item.get()))
                last = chunk;
        }
    }
    return last;
}

WorkDayIterator iteratorOver(const std::vector<ScheduleAndEfficiency>& schedules, WorkDayCombiner combiner,
                             int64_t dayNumber, bool forward, const WeekFolds* folds)
{
    if (schedules.size() == 1)
        return WorkDayIterator(schedules.front().schedule, dayNumber, forward, schedules.front().efficiency);
    return WorkDayIterator(schedules, dayNumber, forward, combiner, folds);
}

// Walks the days from `from` to `to` (forward) or from `to` back to `from`,
// the day of `from` cut to its work at or after its time and the day of `to`
// to its work before its time. visit(dayNumber, day) answers false to stop;
// the walk answers whether it was stopped.
template <class Visit>
bool walk(const WorkDivisionScheduling& c, DateTime from, DateTime to, bool forward, Visit visit)
{
    WorkDayIterator days =
        iteratorOver(c.schedules(), c.combiner(), forward ? from.dayNumber() : to.dayNumber(), forward, c.weekFolds());
    WorkDay cut;
    int64_t n = 0;
    while (const WorkDay* day = days.advance(n)) {
        if (forward ? n > to.dayNumber() : n < from.dayNumber())
            return false;
        const WorkDay* use = day;
        if (n == from.dayNumber() || n == to.dayNumber()) {
            cut = *day;
            if (n == from.dayNumber())
                cut.spansAfter(from.timeOfDay());
            if (n == to.dayNumber())
                cut.spansBefore(to.timeOfDay());
            use = &cut;
        }
        if (!visit(n, *use))
            return true;
    }
    return false;
}

// Whole seconds of an effort given as a double: truncated towards zero; not
// a number counts as 0, and the infinities stay beyond every calendar.
int64_t wholeEffort(double effort)
{
    if (std::isnan(effort))
        return 0;
    constexpr double bound = 4e15;  // far more than 1.46 million days of seconds
    return static_cast<int64_t>(std::clamp(effort, -bound, bound));
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return q * b == a ? q : q + 1;
}

} // namespace

WorkDivisionScheduling::WorkDivisionScheduling(std::vector<ScheduleAndEfficiency> schedules, unsigned granularity,
                                               WorkDayCombiner combiner)
    : schedules_(std::move(schedules)), granularity_(granularity), combiner_(combiner)
{
    if (granularity_ > days) {
        ZK_NOT_REACHED("scheduling granularity out of range");
        granularity_ = exact;
    }
    if (!combiner_)
        combiner_ = &WorkDay::summed;
    if (schedules_.size() > 1)
        folds_ = foldedWeeks(schedules_, combiner_);
}

Ref<const Schedule> WorkDivisionScheduling::allHoursSchedule()
{
    return Schedule::allHours();
}

Ref<WorkDivisionScheduling> WorkDivisionScheduling::withTask(const ZKTask& task)
{
    Ref<ZKScenario> scenario = task.scenario();
    if (!scenario)
        return nullptr;
    const ZKTask* source = &task;
    if (task.isSplitTask()) {
        if (ZKTask* chunk = lastChunkOf(task))
            source = chunk;
    }
    std::vector<ScheduleAndEfficiency> schedules;
    for (const DivisionEntry& entry : entriesOf(source->assignments()))
        schedules.push_back(entry.schedule);
    if (schedules.empty()) {
        Ref<ZKSchedule> own = scenario->schedule();
        if (!own)
            return nullptr;
        schedules.push_back({cachedWorkSchedule(*own), Efficiency::standard});
    }
    const WorkDayCombiner combiner = task.multiResourceWorkType() != 0 ? &WorkDay::meeting : &WorkDay::summed;
    return make<WorkDivisionScheduling>(std::move(schedules), scenario->scheduleGranularity(), combiner);
}

WorkDayIterator WorkDivisionScheduling::dayIterator(int64_t dayNumber, bool forward) const
{
    return iteratorOver(schedules_, combiner_, dayNumber, forward, weekFolds());
}

bool WorkDivisionScheduling::isAllHoursOnly() const
{
    return schedules_.size() == 1 && schedules_.front().schedule.get() == Schedule::allHours().get() &&
           schedules_.front().efficiency == Efficiency::standard;
}

int64_t WorkDivisionScheduling::firstDay() const
{
    int64_t first = lowestDay;
    for (const auto& entry : schedules_)
        first = std::max(first, entry.schedule->startDay());
    return first;
}

int64_t WorkDivisionScheduling::lastDay() const
{
    int64_t last = highestDay;
    for (const auto& entry : schedules_)
        last = std::min(last, entry.schedule->endDay());
    return last;
}

// --- Working time between dates

bool WorkDivisionScheduling::offBetweenDates(DateTime start, DateTime end) const
{
    if (!(start < end) || schedules_.empty())
        return true;
    return !walk(*this, start, end, true, [](int64_t, const WorkDay& day) { return day.totalDuration().d() == 0; });
}

bool WorkDivisionScheduling::offBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const
{
    return offBetweenDates(DateTime(start), DateTime(andEndDate));
}

int64_t WorkDivisionScheduling::effortBetweenDates(DateTime start, DateTime end) const
{
    if (end < start)
        return -effortBetweenDates(end, start);
    if (schedules_.empty())
        return 0;
    int64_t sum = 0;
    walk(*this, start, end, true, [&sum](int64_t, const WorkDay& day) {
        sum += day.totalEffort().e();
        return true;
    });
    return sum;
}

int64_t WorkDivisionScheduling::durationBetweenDates(DateTime start, DateTime end, bool skipWeeks) const
{
    if (end < start)
        return -durationBetweenDates(end, start, skipWeeks);
    if (schedules_.empty())
        return 0;
    int64_t sum = 0;
    if (skipWeeks && schedules_.size() == 1) {
        // Whole ordinary weeks inside the range add the weekly work at once.
        // Skips stay within the schedule's own days and never cross or land
        // on an exception day, so the total equals that of the plain walk.
        const Schedule& schedule = *schedules_.front().schedule;
        const int64_t weekly = schedule.weeklyWorkDuration().d();
        int64_t s = start.dayNumber();
        int64_t e = end.dayNumber();
        if (s >= schedule.startDay() && e <= schedule.endDay()) {
            if (e - s >= 8) {
                const int64_t d = schedule.exceptionBound(s, true);
                const int64_t a = std::min(e, d) - s - 1;
                if (a >= 7) {
                    sum += (a / 7) * weekly;
                    s += 7 * (a / 7);
                }
            }
            if (e - s >= 8) {
                const int64_t u = schedule.exceptionBound(e + 1, false);
                const int64_t v = std::min(e - s - 1, e - u - 1);
                if (v >= 7) {
                    sum += (v / 7) * weekly;
                    e -= 7 * (v / 7);
                }
            }
        }
        start = DateTime(s, start.timeOfDay());
        end = DateTime(e, end.timeOfDay());
    }
    walk(*this, start, end, true, [&sum](int64_t, const WorkDay& day) {
        sum += day.totalDuration().d();
        return true;
    });
    return sum;
}

double WorkDivisionScheduling::durationBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const
{
    return double(durationBetweenDates(DateTime(start), DateTime(andEndDate)));
}

double WorkDivisionScheduling::effortBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const
{
    return double(effortBetweenDates(DateTime(start), DateTime(andEndDate)));
}

// --- Effort to dates

DateTime WorkDivisionScheduling::endOnDay(int64_t dayNumber, const WorkDay& day, int64_t effort) const
{
    int64_t left = effort;
    TimeOfDay done = day.hasSpans() ? day.spans().back().endTime() : TimeOfDay(0);
    for (const WorkSpan& span : day.spans()) {
        const int64_t f = span.efficiency().units();
        const int64_t offer = (span.endTime() - span.startTime()).d() * f / 100;
        if (f > 0 && offer >= left) {
            done = TimeOfDay(span.startTime().t() + (f == 100 ? left : ceilDiv(left * 100, f)));
            break;
        }
        left -= offer;
    }
    switch (granularity_) {
    case hours:
        return adjustForEnd(DateTime(dayNumber, done));
    case days:
        return DateTime(dayNumber, day.hasSpans() ? day.spans().back().endTime() : TimeOfDay(0));
    default:
        return DateTime(dayNumber, done);
    }
}

DateTime WorkDivisionScheduling::startOnDay(int64_t dayNumber, const WorkDay& day, int64_t effort) const
{
    int64_t left = effort;
    TimeOfDay begun = day.hasSpans() ? day.spans().front().startTime() : TimeOfDay(0);
    const auto& spans = day.spans();
    for (size_t i = spans.size(); i-- > 0;) {
        const WorkSpan& span = spans[i];
        const int64_t f = span.efficiency().units();
        const int64_t offer = (span.endTime() - span.startTime()).d() * f / 100;
        if (f > 0 && offer >= left) {
            begun = TimeOfDay(span.endTime().t() - (f == 100 ? left : ceilDiv(left * 100, f)));
            break;
        }
        left -= offer;
    }
    switch (granularity_) {
    case hours:
        return adjustForStart(DateTime(dayNumber, begun));
    case days:
        return DateTime(dayNumber, day.hasSpans() ? day.spans().front().startTime() : TimeOfDay(0));
    default:
        return DateTime(dayNumber, begun);
    }
}

DateTime WorkDivisionScheduling::endDateTimeForStart(DateTime start, int64_t effort, bool skipWeeks) const
{
    if (effort == 0 || schedules_.empty())
        return start;
    if (effort < 0)
        return startDateTimeForEnd(start, -effort);
    int64_t left = effort;
    if (skipWeeks && schedules_.size() == 1) {
        // k whole weeks of effort, k x weekly < left, each ending on an
        // ordinary weekday before the next exception and within the
        // schedule's days; the walk cuts the new start day at the same time.
        const Schedule& schedule = *schedules_.front().schedule;
        const int64_t weekly = schedule.weeklyWorkDuration().d() * schedules_.front().efficiency.units() / 100;
        const int64_t s = start.dayNumber();
        if (weekly > 0 && s >= schedule.startDay() && s <= schedule.endDay()) {
            const int64_t nextException = schedule.exceptionBound(s, true);
            const int64_t byEffort = (left - 1) / weekly;
            const int64_t byException = nextException > s ? (nextException - 1 - s) / 7 : 0;
            const int64_t byEnd = (schedule.endDay() - s) / 7;
            const int64_t k = std::max<int64_t>(0, std::min({byEffort, byException, byEnd}));
            left -= k * weekly;
            start = DateTime(s + 7 * k, start.timeOfDay());
        }
    }
    DateTime result;
    const bool done = walk(*this, start, DateTime(highestDay, int64_t{0}), true, [&](int64_t n, const WorkDay& day) {
        const int64_t e = day.totalEffort().e();
        if (e < left) {
            left -= e;
            return true;
        }
        result = endOnDay(n, day, left);
        return false;
    });
    if (done)
        return result;
    if (isAllHoursOnly())
        return DateTime::distantFuture;
    const int64_t last = lastDay();
    const DateTime resume = last < highestDay ? DateTime(last, TimeOfDay::max) : start;
    WorkDivisionScheduling aroundTheClock({{Schedule::allHours(), Efficiency::standard}}, granularity_,
                                          &WorkDay::summed);
    return aroundTheClock.endDateTimeForStart(resume, left, skipWeeks);
}

DateTime WorkDivisionScheduling::startDateTimeForEnd(DateTime end, int64_t effort) const
{
    if (effort == 0 || schedules_.empty())
        return end;
    if (effort < 0)
        return endDateTimeForStart(end, -effort);
    int64_t left = effort;
    DateTime result;
    const bool done = walk(*this, DateTime(lowestDay, int64_t{0}), end, false, [&](int64_t n, const WorkDay& day) {
        const int64_t e = day.totalEffort().e();
        if (e < left) {
            left -= e;
            return true;
        }
        result = startOnDay(n, day, left);
        return false;
    });
    if (done)
        return result;
    if (isAllHoursOnly())
        return DateTime::distantPast;
    const int64_t first = firstDay();
    const DateTime resume = first > lowestDay ? DateTime(first, int64_t{0}) : end;
    WorkDivisionScheduling aroundTheClock({{Schedule::allHours(), Efficiency::standard}}, granularity_,
                                          &WorkDay::summed);
    return aroundTheClock.startDateTimeForEnd(resume, left);
}

Ref<ZKDateTime> WorkDivisionScheduling::endDateForStartDate(const ZKDateTime& start, double andEffort) const
{
    if (std::isinf(andEffort))
        return andEffort > 0 ? ZKDateTime::distantFuture() : ZKDateTime::distantPast();
    const int64_t effort = wholeEffort(andEffort);
    if (effort == 0)
        return make<ZKDateTime>(start.dayNumber(), start.timeOfDay());
    return endDateTimeForStart(DateTime(start), effort).toZKDateTime();
}

Ref<ZKDateTime> WorkDivisionScheduling::startDateForEndDate(const ZKDateTime& end, double andEffort) const
{
    if (std::isinf(andEffort))
        return andEffort > 0 ? ZKDateTime::distantPast() : ZKDateTime::distantFuture();
    const int64_t effort = wholeEffort(andEffort);
    if (effort == 0)
        return make<ZKDateTime>(end.dayNumber(), end.timeOfDay());
    return startDateTimeForEnd(DateTime(end), effort).toZKDateTime();
}

namespace {

Ref<ZKDateTime> addingElapsed(const ZKDateTime& date, ElapsedDuration elapsed, bool negate)
{
    if (negate) {
        elapsed = ElapsedDuration{-elapsed.years,  -elapsed.months,  -elapsed.weeks,  -elapsed.days,
                                  -elapsed.hours, -elapsed.minutes, -elapsed.seconds};
    }
    return make<ZKDateTime>(Calendar::cachedCalendar().dateByAddingComponents(elapsed.asDateComponents(), date.nsDate()));
}

} // namespace

Ref<ZKDateTime> WorkDivisionScheduling::endDateForStartDate(const ZKDateTime& start, const ZKDuration& andDuration) const
{
    if (andDuration.usesElapsedTime())
        return addingElapsed(start, andDuration.d().asElapsed(), false);
    return endDateForStartDate(start, double(andDuration.workSeconds().value_or(0)));
}

Ref<ZKDateTime> WorkDivisionScheduling::startDateForEndDate(const ZKDateTime& end, const ZKDuration& andDuration) const
{
    if (andDuration.usesElapsedTime())
        return addingElapsed(end, andDuration.d().asElapsed(), true);
    return startDateForEndDate(end, double(andDuration.workSeconds().value_or(0)));
}

// --- Time spent

void WorkDivisionScheduling::setAssignmentTimeSpentForTask(const ZKTask& task, const ZKDateTime& start,
                                                           const ZKDateTime& end) const
{
    const DateTime s(start), e(end);
    for (const DivisionEntry& entry : entriesOf(task.assignments())) {
        WorkDivisionScheduling single({entry.schedule}, granularity_, &WorkDay::summed);
        const double effort = double(single.effortBetweenDates(s, e));
        const double efficiency = entry.assignment->resourceEfficiency();
        entry.assignment->setTimeSpent(efficiency != 0 ? effort / efficiency : 0);
    }
}

// --- Moving dates to working moments

DateTime WorkDivisionScheduling::adjustForStart(DateTime date) const
{
    if (schedules_.empty())
        return date;
    const int64_t t = date.timeOfDay().t();
    std::optional<DateTime> result;
    walk(*this, date, DateTime(highestDay, int64_t{0}), true, [&](int64_t n, const WorkDay& day) {
        if (!day.hasSpans())
            return true;
        const int64_t spanStart = day.spans().front().startTime().t();
        if (n == date.dayNumber()) {
            int64_t f = t;
            if (granularity_ == hours)
                f = ceilDiv(t, 3600) * 3600;
            else if (granularity_ == days)
                f = spanStart;
            result = DateTime(n, std::max(f, spanStart));
        } else {
            result = DateTime(n, spanStart);
        }
        return false;
    });
    return result.value_or(date);
}

DateTime WorkDivisionScheduling::adjustForEnd(DateTime date) const
{
    if (schedules_.empty())
        return date;
    std::optional<DateTime> result;
    walk(*this, DateTime(lowestDay, int64_t{0}), date, false, [&](int64_t n, const WorkDay& day) {
        if (!day.hasSpans())
            return true;
        result = DateTime(n, day.spans().back().endTime());
        return false;
    });
    return result.value_or(date);
}

Ref<ZKDateTime> WorkDivisionScheduling::adjustDateForUseAsStartDate(const ZKDateTime& date) const
{
    const DateTime d(date);
    const DateTime adjusted = adjustForStart(d);
    return adjusted == d ? make<ZKDateTime>(date.dayNumber(), date.timeOfDay()) : adjusted.toZKDateTime();
}

Ref<ZKDateTime> WorkDivisionScheduling::adjustDateForUseAsEndDate(const ZKDateTime& date) const
{
    const DateTime d(date);
    const DateTime adjusted = adjustForEnd(d);
    return adjusted == d ? make<ZKDateTime>(date.dayNumber(), date.timeOfDay()) : adjusted.toZKDateTime();
}

Ref<ZKDateTime> WorkDivisionScheduling::earliestPossibleWorkMoment() const
{
    if (schedules_.empty())
        return nullptr;
    const int64_t first = firstDay();
    return first == lowestDay ? nullptr : make<ZKDateTime>(first, 0.0);
}

Ref<ZKDateTime> WorkDivisionScheduling::latestPossibleWorkMoment() const
{
    if (schedules_.empty())
        return nullptr;
    const int64_t last = lastDay();
    return last == highestDay ? nullptr : make<ZKDateTime>(last, TimeOfDay::max.timeInterval());
}

std::string WorkDivisionScheduling::debugDescription() const
{
    std::string text;
    for (const auto& entry : schedules_) {
        text += "\n------\n";
        text += entry.schedule->debugDescription();
    }
    return text;
}

// --- Calculators kept for a pass

namespace {

// A task keeps its calculator itself, stamped with the generation of the
// scope it was made in. Every scope's start and every forgetAll take a new
// generation from one counter for all threads, so a stamp can never match
// a later or another thread's scope; the kept calculators are let go when
// the outermost scope ends.
std::atomic<uint64_t> lastGeneration{0};

struct KeptCalculators {
    int scopes = 0;
    uint64_t generation = 0;
    std::vector<Ref<ZKTask>> holders;
};

// Per thread: a private copy of a plan is scheduled on a worker.
KeptCalculators& keptCalculators()
{
    thread_local KeptCalculators kept;
    return kept;
}

uint64_t newGeneration()
{
    return lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TaskCalculatorReuse::TaskCalculatorReuse()
{
    KeptCalculators& kept = keptCalculators();
    if (kept.scopes++ == 0)
        kept.generation = newGeneration();
}

TaskCalculatorReuse::~TaskCalculatorReuse()
{
    KeptCalculators& kept = keptCalculators();
    if (--kept.scopes != 0)
        return;
    kept.generation = 0;
    for (const Ref<ZKTask>& task : kept.holders)
        task->engine_->keptCalculator = nullptr;
    kept.holders.clear();
}

Ref<WorkDivisionScheduling> TaskCalculatorReuse::find(const ZKTask& task)
{
    const KeptCalculators& kept = keptCalculators();
    if (kept.scopes == 0 || task.engine_->keptCalculatorGeneration != kept.generation)
        return nullptr;
    return task.engine_->keptCalculator;
}

void TaskCalculatorReuse::keep(const ZKTask& task, const Ref<WorkDivisionScheduling>& calculator)
{
    KeptCalculators& kept = keptCalculators();
    if (kept.scopes == 0 || !calculator)
        return;
    if (!task.engine_->keptCalculator)
        kept.holders.push_back(Ref<ZKTask>(const_cast<ZKTask*>(&task)));
    task.engine_->keptCalculator = calculator;
    task.engine_->keptCalculatorGeneration = kept.generation;
}

void TaskCalculatorReuse::forgetAll()
{
    KeptCalculators& kept = keptCalculators();
    if (kept.scopes != 0)
        kept.generation = newGeneration();
}

} // namespace zk
