#include "Model/Scheduling/WorkDivisionScheduling.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zk {
namespace {

constexpr int64_t hourSeconds = 3600;
// Day 0 is a Monday.
constexpr int64_t divisionMonday = 0, divisionTuesday = 1, divisionFriday = 4, divisionSaturday = 5, divisionPreviousFriday = -3;

Ref<Schedule> standardSchedule()
{
    return Schedule::standard();
}

// A snapshot with the same day on each weekday listed, optional end day and
// exceptions.
Ref<Schedule> weekSchedule(const std::vector<int>& weekdays, WorkSpanList spans, int64_t endDay = Schedule::noEndDay,
                           std::vector<ExceptionDay> exceptions = {}, int64_t startDay = Schedule::noStartDay)
{
    auto s = make<Schedule>();
    Schedule::WeekdayDefinitions week;
    for (int w = 0; w < 7; ++w)
        week[size_t(w)] = WorkDay();
    for (int w : weekdays)
        week[size_t(w)] = WorkDay(spans, Efficiency::standard);
    s->setWeekdays(week);
    s->setEndDay(endDay);
    s->setStartDay(startDay);
    s->setExceptions(std::move(exceptions));
    s->finishBuilding();
    return s;
}

Ref<WorkDivisionScheduling> calc(std::vector<ScheduleAndEfficiency> entries, unsigned granularity = 0,
                                 WorkDayCombiner combiner = &WorkDay::summed)
{
    return make<WorkDivisionScheduling>(std::move(entries), granularity, combiner);
}

DateTime dateTimeAt(int64_t day, int64_t seconds)
{
    return DateTime(day, seconds);
}

TEST(WorkDivision, EffortToEndDate)
{
    const WorkSpanList overlap{WorkSpan(TimeOfDay(9 * hourSeconds), TimeOfDay(11 * hourSeconds))};
    struct Case {
        const char* what;
        std::vector<ScheduleAndEfficiency> entries;
        WorkDayCombiner combiner;
        DateTime start;
        int64_t effort;
        DateTime end;
    } cases[] = {
        {"one at 100 %", {{standardSchedule(), Efficiency(100)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 8 * hourSeconds), 8 * hourSeconds, dateTimeAt(divisionMonday, 17 * hourSeconds)},
        {"two at 100 %", {{standardSchedule(), Efficiency(100)}, {standardSchedule(), Efficiency(100)}}, &WorkDay::summed,
         dateTimeAt(divisionMonday, 8 * hourSeconds), 16 * hourSeconds, dateTimeAt(divisionMonday, 17 * hourSeconds)},
        {"50 %", {{standardSchedule(), Efficiency(50)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 8 * hourSeconds), 8 * hourSeconds, dateTimeAt(divisionTuesday, 17 * hourSeconds)},
        {"60 %", {{standardSchedule(), Efficiency(60)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 8 * hourSeconds), 6 * hourSeconds, dateTimeAt(divisionTuesday, 10 * hourSeconds)},
        {"zero effort", {{standardSchedule(), Efficiency(100)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 9 * hourSeconds), 0, dateTimeAt(divisionMonday, 9 * hourSeconds)},
        {"negative effort", {{standardSchedule(), Efficiency(100)}}, &WorkDay::summed, dateTimeAt(divisionTuesday, 17 * hourSeconds), -8 * hourSeconds,
         dateTimeAt(divisionTuesday, 8 * hourSeconds)},
        {"start in the lunch break", {{standardSchedule(), Efficiency(100)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 12 * hourSeconds + 1800), hourSeconds,
         dateTimeAt(divisionMonday, 14 * hourSeconds)},
        {"end of schedule on a Friday", {{weekSchedule({1, 2, 3, 4, 5}, WorkDay::standard().spans(), divisionFriday), Efficiency(100)}},
         &WorkDay::summed, dateTimeAt(divisionFriday, 8 * hourSeconds), 16 * hourSeconds, dateTimeAt(divisionSaturday, 8 * hourSeconds)},
        {"no work at all", {{weekSchedule({}, {}), Efficiency(100)}}, &WorkDay::summed, dateTimeAt(divisionMonday, 8 * hourSeconds), 8 * hourSeconds,
         dateTimeAt(divisionMonday, 16 * hourSeconds)},
        {"meeting of two", {{standardSchedule(), Efficiency(100)}, {weekSchedule({1, 2, 3, 4, 5}, overlap), Efficiency(100)}},
         &WorkDay::meeting, dateTimeAt(divisionMonday, 8 * hourSeconds), 4 * hourSeconds, dateTimeAt(divisionMonday, 11 * hourSeconds)},
    };
    for (const Case& c : cases) {
        auto division = calc(c.entries, 0, c.combiner);
        EXPECT_EQ(division->endDateTimeForStart(c.start, c.effort), c.end) << c.what;
        const Ref<ZKDateTime> end = division->endDateForStartDate(*c.start.toZKDateTime(), double(c.effort));
        EXPECT_EQ(DateTime(*end), c.end) << c.what;
    }
}

TEST(WorkDivision, StartDateForEffortMirrors)
{
    auto division = calc({{standardSchedule(), Efficiency(50)}});
    EXPECT_EQ(division->startDateTimeForEnd(dateTimeAt(divisionTuesday, 17 * hourSeconds), 8 * hourSeconds), dateTimeAt(divisionMonday, 8 * hourSeconds));
    EXPECT_EQ(division->startDateTimeForEnd(dateTimeAt(divisionMonday, 8 * hourSeconds), 1 * hourSeconds), dateTimeAt(divisionPreviousFriday, 15 * hourSeconds));
    // A calendar that starts on a Monday: the rest goes around the clock
    // back from its first day.
    auto late = calc({{weekSchedule({1, 2, 3, 4, 5}, WorkDay::standard().spans(), Schedule::noEndDay, {}, divisionMonday),
                       Efficiency(100)}});
    EXPECT_EQ(late->startDateTimeForEnd(dateTimeAt(divisionMonday, 17 * hourSeconds), 10 * hourSeconds), dateTimeAt(divisionMonday - 1, 22 * hourSeconds));
}

TEST(WorkDivision, GranularityOfResults)
{
    auto byDays = calc({{standardSchedule(), Efficiency(100)}}, WorkDivisionScheduling::days);
    EXPECT_EQ(byDays->endDateTimeForStart(dateTimeAt(divisionMonday, 8 * hourSeconds), 2 * hourSeconds), dateTimeAt(divisionMonday, 17 * hourSeconds));
    EXPECT_EQ(byDays->startDateTimeForEnd(dateTimeAt(divisionMonday, 17 * hourSeconds), 2 * hourSeconds), dateTimeAt(divisionMonday, 8 * hourSeconds));

    auto byHours = calc({{standardSchedule(), Efficiency(100)}}, WorkDivisionScheduling::hours);
    struct Case {
        DateTime date;
        DateTime start;
        DateTime end;
    } cases[] = {
        {dateTimeAt(divisionMonday, 9 * hourSeconds + 1200), dateTimeAt(divisionMonday, 10 * hourSeconds), dateTimeAt(divisionMonday, 9 * hourSeconds + 1200)},
        {dateTimeAt(divisionMonday, 10 * hourSeconds + 1200), dateTimeAt(divisionMonday, 11 * hourSeconds), dateTimeAt(divisionMonday, 10 * hourSeconds + 1200)},
        {dateTimeAt(divisionMonday, 12 * hourSeconds + 1800), dateTimeAt(divisionMonday, 13 * hourSeconds), dateTimeAt(divisionMonday, 12 * hourSeconds)},
        {dateTimeAt(divisionFriday, 17 * hourSeconds + 1800), dateTimeAt(divisionFriday + 3, 8 * hourSeconds), dateTimeAt(divisionFriday, 17 * hourSeconds)},
        {dateTimeAt(divisionMonday, 7 * hourSeconds), dateTimeAt(divisionMonday, 8 * hourSeconds), dateTimeAt(divisionPreviousFriday, 17 * hourSeconds)},
    };
    for (const Case& c : cases) {
        Ref<ZKDateTime> date = c.date.toZKDateTime();
        EXPECT_EQ(DateTime(*byHours->adjustDateForUseAsStartDate(*date)), c.start) << c.date.debugDescription();
        EXPECT_EQ(DateTime(*byHours->adjustDateForUseAsEndDate(*date)), c.end) << c.date.debugDescription();
    }
}

TEST(WorkDivision, TimeBetweenDates)
{
    auto half = calc({{standardSchedule(), Efficiency(50)}});
    const Ref<ZKDateTime> ten = dateTimeAt(divisionMonday, 10 * hourSeconds).toZKDateTime(), three = dateTimeAt(divisionMonday, 15 * hourSeconds).toZKDateTime();
    EXPECT_EQ(half->durationBetweenStartDate(*ten, *three), 4 * hourSeconds);
    EXPECT_EQ(half->effortBetweenStartDate(*ten, *three), 2 * hourSeconds);
    EXPECT_EQ(half->durationBetweenStartDate(*three, *ten), -4 * hourSeconds);
    EXPECT_EQ(half->effortBetweenStartDate(*three, *ten), -2 * hourSeconds);

    struct Off {
        DateTime start, end;
        bool off;
    } offCases[] = {
        {dateTimeAt(divisionMonday, 12 * hourSeconds), dateTimeAt(divisionMonday, 13 * hourSeconds), true},
        {dateTimeAt(divisionMonday, 11 * hourSeconds + 3540), dateTimeAt(divisionMonday, 13 * hourSeconds), false},
        {dateTimeAt(divisionMonday, 14 * hourSeconds), dateTimeAt(divisionMonday, 14 * hourSeconds), true},
        {dateTimeAt(divisionMonday, 15 * hourSeconds), dateTimeAt(divisionMonday, 14 * hourSeconds), true},
        {dateTimeAt(divisionFriday, 17 * hourSeconds), dateTimeAt(divisionFriday + 3, 8 * hourSeconds), true},
        {dateTimeAt(divisionFriday, 17 * hourSeconds), dateTimeAt(divisionFriday + 3, 8 * hourSeconds + 1), false},
    };
    for (const Off& c : offCases)
        EXPECT_EQ(half->offBetweenDates(c.start, c.end), c.off) << c.start.debugDescription();
    auto idle = calc({{standardSchedule(), Efficiency(0)}});
    EXPECT_FALSE(idle->offBetweenDates(dateTimeAt(divisionMonday, 8 * hourSeconds), dateTimeAt(divisionMonday, 9 * hourSeconds)));
}

TEST(WorkDivision, WorkMomentBounds)
{
    auto unbounded = calc({{standardSchedule(), Efficiency(100)}});
    EXPECT_FALSE(unbounded->earliestPossibleWorkMoment());
    EXPECT_FALSE(unbounded->latestPossibleWorkMoment());
    auto bounded = calc({{weekSchedule({1}, WorkDay::standard().spans(), 40, {}, 10), Efficiency(100)},
                         {weekSchedule({1}, WorkDay::standard().spans(), 30, {}, 20), Efficiency(100)}});
    EXPECT_EQ(DateTime(*bounded->earliestPossibleWorkMoment()), dateTimeAt(20, 0));
    EXPECT_EQ(DateTime(*bounded->latestPossibleWorkMoment()), dateTimeAt(30, TimeOfDay::max.t()));
}

TEST(WorkDivision, NonFiniteEffortDoesNotStop)
{
    auto division = calc({{standardSchedule(), Efficiency(100)}});
    const Ref<ZKDateTime> start = dateTimeAt(divisionMonday, 8 * hourSeconds).toZKDateTime();
    EXPECT_EQ(DateTime(*division->endDateForStartDate(*start, std::nan(""))), dateTimeAt(divisionMonday, 8 * hourSeconds));
    EXPECT_EQ(DateTime(*division->endDateForStartDate(*start, INFINITY)), DateTime::distantFuture);
    EXPECT_EQ(DateTime(*division->startDateForEndDate(*start, INFINITY)), DateTime::distantPast);
    EXPECT_EQ(DateTime(*division->endDateForStartDate(*start, 1e300)), DateTime::distantFuture);
}

// Random calendars with some work each week, exceptions here and there and
// rates that divide whole minutes evenly.
TEST(WorkDivision, WeekSkippingEqualsPlainWalkAndEffortRoundTrips)
{
    std::mt19937 rng(12345);
    auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const int rates[] = {25, 50, 100, 200};
    for (int round = 0; round < 60; ++round) {
        auto s = make<Schedule>();
        Schedule::WeekdayDefinitions week;
        for (int w = 0; w < 7; ++w) {
            const int64_t from = pick(0, 20) * 1800;
            week[size_t(w)] = pick(0, 2) == 0 ? WorkDay()
                                              : WorkDay({WorkSpan(TimeOfDay(from), TimeOfDay(from + pick(1, 16) * 1800))},
                                                        Efficiency::standard);
        }
        week[1] = WorkDay::standard();
        s->setWeekdays(week);
        std::vector<ExceptionDay> exceptions;
        for (int64_t day = pick(-50, 50); day < 3000; day += pick(5, 400))
            exceptions.emplace_back(day, pick(0, 1) ? WorkDay() : WorkDay({WorkSpan(TimeOfDay(10 * hourSeconds), TimeOfDay(11 * hourSeconds))}, Efficiency::standard));
        s->setExceptions(exceptions);
        s->finishBuilding();
        auto single = calc({{s, Efficiency(rates[pick(0, 3)])}});
        auto pair = calc({{s, Efficiency(50)}, {standardSchedule(), Efficiency(rates[pick(0, 3)])}});
        for (int probe = 0; probe < 20; ++probe) {
            const DateTime start(pick(-20, 1500), pick(0, 48) * 1800);
            const int64_t effort = pick(1, 4000) * 60 * pick(1, 30);
            const DateTime end = single->endDateTimeForStart(start, effort);
            ASSERT_EQ(end, single->endDateTimeForStart(start, effort, false)) << round << "/" << probe;
            EXPECT_EQ(single->effortBetweenDates(start, end), effort) << round << "/" << probe;
            const DateTime later(start.dayNumber() + pick(0, 900), pick(0, 48) * 1800);
            EXPECT_EQ(single->durationBetweenDates(start, later), single->durationBetweenDates(start, later, false));
            const DateTime pairEnd = pair->endDateTimeForStart(start, effort);
            EXPECT_EQ(pair->effortBetweenDates(start, pairEnd), effort) << round << "/" << probe;
            const DateTime pairStart = pair->startDateTimeForEnd(pairEnd, effort);
            EXPECT_LE(start, pairStart);
            EXPECT_EQ(pair->effortBetweenDates(pairStart, pairEnd), effort) << round << "/" << probe;
        }
    }
}

class WorkDivisionTaskTest : public test::PlanTest {};

TEST_F(WorkDivisionTaskTest, TaskCalculatorUsesItsAssignments)
{
    Ref<ZKTask> alone, shared;
    Ref<ZKResource> fast;
    edit([&] {
        alone = addTask(0);
        shared = addTask(0);
        fast = addResource(0);
        fast->setEfficiency(1.2);
        ZKAssignment::assignmentWithTask(shared, 0.5, fast);
    });
    auto byPlan = WorkDivisionScheduling::withTask(*alone);
    ASSERT_TRUE(byPlan);
    ASSERT_EQ(byPlan->schedules().size(), 1u);
    EXPECT_EQ(byPlan->schedules().front().efficiency, Efficiency::standard);
    EXPECT_EQ(byPlan->endDateTimeForStart(dateTimeAt(divisionMonday, 8 * hourSeconds), 8 * hourSeconds), dateTimeAt(divisionMonday, 17 * hourSeconds));

    auto byResource = WorkDivisionScheduling::withTask(*shared);
    ASSERT_TRUE(byResource);
    ASSERT_EQ(byResource->schedules().size(), 1u);
    EXPECT_EQ(byResource->schedules().front().efficiency, Efficiency(60));

    const Ref<ZKDateTime> start = dateTimeAt(divisionMonday, 8 * hourSeconds).toZKDateTime(), end = dateTimeAt(divisionMonday, 17 * hourSeconds).toZKDateTime();
    byResource->setAssignmentTimeSpentForTask(*shared, *start, *end);
    // 8 working hours at 50 % units.
    EXPECT_NEAR(shared->assignments().front()->timeSpent(), 4 * hourSeconds, 1);
}

} // namespace
} // namespace zk
