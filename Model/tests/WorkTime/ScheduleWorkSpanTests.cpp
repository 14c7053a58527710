#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/WorkTime/ZKScheduleWorkSpans.h"
#include "Platform/Foundation/Calendar.h"
#include "Model/tests/PlanDates.h"

#include <gtest/gtest.h>

#include <random>

using namespace zk;

namespace {

using test::hour;
constexpr int64_t secondsPerHour = 3600;
// Day 0 is a Monday; day 8490 is Sunday 31 March 2024, when Berlin's clocks
// go forward.
constexpr int64_t spanMonday = 7, spanSunday = 13, clockChangeSunday = 8490;

using Pairs = std::vector<std::pair<int64_t, int64_t>>;  // (day, seconds)

Pairs flat(const std::vector<Ref<ZKDateTime>>& dates)
{
    Pairs result;
    for (const Ref<ZKDateTime>& d : dates)
        result.emplace_back(d->dayNumber(), int64_t(d->timeOfDay()));
    return result;
}

Pairs enumerated(const ZKSchedule& schedule, const ZKDateTime& start, const ZKDateTime& end)
{
    Ref<WorkSpanEnumerator> e = workSpanEnumeratorInRange(schedule, start, end);
    Pairs result;
    while (Ref<ZKDateTime> d = e->nextObject())
        result.emplace_back(d->dayNumber(), int64_t(d->timeOfDay()));
    EXPECT_FALSE(e->nextObject());  // stays exhausted
    return result;
}

void addEvent(ZKSchedule& schedule, bool overtime, int64_t startDay, double startTime, int64_t endDay, double endTime)
{
    Ref<ZKCalendar> calendar = overtime ? schedule.calendarNamed("Overtime") : schedule.calendarNamed("Time Off");
    if (!calendar) {
        calendar = make<ZKCalendar>(&schedule);
        calendar->setName(overtime ? "Overtime" : "Time Off");
        calendar->setIsOvertime(overtime);
        calendar->setIsEditable(true);
        schedule.addCalendar(calendar);
    }
    Ref<ZKCalendarEvent> event = make<ZKCalendarEvent>(calendar.get());
    event->setStart(make<ZKDateTime>(startDay, startTime));
    event->setEnd(make<ZKDateTime>(endDay, endTime));
    calendar->addEvent(event);
}

// Standard week with a day off, a working Sunday and a late evening.
Ref<ZKSchedule> busySchedule()
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    addEvent(*schedule, false, spanMonday + 2, 0, spanMonday + 3, 0);
    addEvent(*schedule, true, spanSunday, 10 * hour, spanSunday, 12 * hour);
    addEvent(*schedule, true, spanMonday + 8, 18 * hour, spanMonday + 9, 0);
    return schedule;
}

struct SpanZoneScope {
    explicit SpanZoneScope(const char* zone) : previous(Calendar::cachedCalendar().timeZoneName())
    {
        Calendar::setCachedCalendarTimeZone(zone);
    }
    ~SpanZoneScope() { Calendar::setCachedCalendarTimeZone(previous); }
    std::string previous;
};

struct Granularity : ZKScheduleDelegate {
    UndoManager* undoManagerForSchedule(ZKSchedule*) override { return nullptr; }
    void scheduleWillChange() override {}
    void scheduleDidChange() override {}
    unsigned scheduleGranularity() override { return 2; }
    std::vector<Ref<ZKSchedule>> childSchedules() override { return {}; }
    Ref<ZKDateTime> scenarioStartDate() override { return nullptr; }
};

} // namespace

TEST(ScheduleWorkSpans, RangesOfAStandardWeek)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    struct Case {
        const char* name;
        ZKDateTime start, end;
        Pairs expected;
    } cases[] = {
        {"10:00 to 15:00", {spanMonday, 10 * hour}, {spanMonday, 15 * hour},
         {{spanMonday, 10 * secondsPerHour}, {spanMonday, 12 * secondsPerHour}, {spanMonday, 13 * secondsPerHour}, {spanMonday, 15 * secondsPerHour}}},
        {"end day before start day", {spanMonday + 1, 9 * hour}, {spanMonday, 10 * hour}, {}},
        {"end before start on one day", {spanMonday, 15 * hour}, {spanMonday, 10 * hour}, {}},
        {"start and end at one second", {spanMonday, 10 * hour}, {spanMonday, 10 * hour}, {}},
        {"starting at a span's end", {spanMonday, 12 * hour}, {spanMonday, 14 * hour}, {{spanMonday, 13 * secondsPerHour}, {spanMonday, 14 * secondsPerHour}}},
        {"over a weekend", {spanMonday + 4, 16 * hour}, {spanMonday + 7, 9 * hour},
         {{spanMonday + 4, 16 * secondsPerHour}, {spanMonday + 4, 17 * secondsPerHour}, {spanMonday + 7, 8 * secondsPerHour}, {spanMonday + 7, 9 * secondsPerHour}}},
        {"fractions of seconds are dropped", {spanMonday, 10 * hour + 0.7}, {spanMonday, 10 * hour + 30.9},
         {{spanMonday, 10 * secondsPerHour}, {spanMonday, 10 * secondsPerHour + 30}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flat(workSpansInRange(*schedule, c.start, c.end)), c.expected) << c.name;
        EXPECT_EQ(enumerated(*schedule, c.start, c.end), c.expected) << c.name;
    }
}

TEST(ScheduleWorkSpans, SpansMeetingAtMidnightStaySeparate)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    schedule->setInheritedSchedule(ZKSchedule::allHours());
    const Pairs expected{{spanMonday, 20 * secondsPerHour}, {spanMonday, 24 * secondsPerHour}, {spanMonday + 1, 0}, {spanMonday + 1, 2 * secondsPerHour}};
    EXPECT_EQ(flat(workSpansInRange(*schedule, ZKDateTime(spanMonday, 20 * hour), ZKDateTime(spanMonday + 1, 2 * hour))),
              expected);
}

TEST(ScheduleWorkSpans, ListAndEnumeratorAgreeWithANaiveWalk)
{
    Ref<ZKSchedule> schedule = busySchedule();
    Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        const ZKDateTime start(spanMonday - 2 + int64_t(random() % 14), double(random() % (25 * 4)) * 900);
        const ZKDateTime end(spanMonday - 2 + int64_t(random() % 14), double(random() % (25 * 4)) * 900);
        Pairs expected;
        for (int64_t d = start.dayNumber(); d <= end.dayNumber(); ++d) {
            for (const WorkSpan& span : snapshot->workDay(d).spans()) {
                int64_t from = span.startTime().t(), to = span.endTime().t();
                if (d == start.dayNumber())
                    from = std::max(from, int64_t(start.timeOfDay()));
                if (d == end.dayNumber())
                    to = std::min(to, int64_t(end.timeOfDay()));
                if (from < to) {
                    expected.emplace_back(d, from);
                    expected.emplace_back(d, to);
                }
            }
        }
        EXPECT_EQ(flat(workSpansInRange(*schedule, start, end)), expected) << start.description();
        EXPECT_EQ(enumerated(*schedule, start, end), expected) << start.description();
    }
}

TEST(ScheduleWorkSpans, EnumeratorKeepsTheSnapshotItWasMadeFrom)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<WorkSpanEnumerator> e = workSpanEnumeratorInRange(*schedule, ZKDateTime(spanMonday, 0), ZKDateTime(spanMonday + 1, 0));
    schedule->beginScheduleChanges();
    addEvent(*schedule, false, spanMonday, 0, spanMonday + 1, 0);
    schedule->finishedScheduleChanges();
    ASSERT_TRUE(workSpansInRange(*schedule, ZKDateTime(spanMonday, 0), ZKDateTime(spanMonday + 1, 0)).empty());
    Ref<ZKDateTime> first = e->nextObject();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timeOfDay(), 8 * hour);
}

TEST(ScheduleWorkSpans, DayQueries)
{
    Ref<ZKSchedule> schedule = busySchedule();
    EXPECT_FALSE(isWorkingDay(*schedule, spanMonday + 2));
    EXPECT_TRUE(isWorkingDay(*schedule, spanSunday));
    EXPECT_TRUE(isWorkingDayWithDayNumber(*schedule, spanMonday));
    EXPECT_FALSE(isWorkingDay(*schedule, spanSunday + 7));

    EXPECT_EQ(gatherWorkSpans(*schedule, spanMonday), (std::vector<int64_t>{8 * secondsPerHour, 12 * secondsPerHour, 13 * secondsPerHour, 17 * secondsPerHour}));
    EXPECT_TRUE(gatherWorkSpans(*schedule, spanMonday + 2).empty());
    EXPECT_EQ(gatherWorkSpansWithDayNumber(*schedule, spanSunday), (std::vector<int64_t>{10 * secondsPerHour, 12 * secondsPerHour}));

    EXPECT_FALSE(isExceptionalDay(*schedule, spanMonday));
    EXPECT_TRUE(isExceptionalDay(*schedule, spanSunday));
    EXPECT_TRUE(isExceptionalDayWithDayNumber(*schedule, spanMonday + 8));
    EXPECT_EQ(exceptionalDayNumbers(*schedule), (std::vector<int64_t>{spanMonday + 2, spanSunday, spanMonday + 8}));
    EXPECT_EQ(vacationDayCount(*schedule), 1);
    EXPECT_EQ(exceptionDayCount(*schedule), 2);
}

TEST(ScheduleWorkSpans, ClockChangeDaysAreExceptionalOnlyWhenTheHoursChanged)
{
    SpanZoneScope zone("Europe/Berlin");
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    schedule->beginScheduleChanges();
    schedule->addHoursBetweenStart(8 * hour, 17 * hour, 0);  // Sundays work
    schedule->finishedScheduleChanges();

    const std::vector<int64_t> days = exceptionalDayNumbers(*schedule);
    ASSERT_TRUE(std::binary_search(days.begin(), days.end(), clockChangeSunday));
    EXPECT_FALSE(isExceptionalDay(*schedule, clockChangeSunday));
    EXPECT_TRUE(isWorkingDay(*schedule, clockChangeSunday));
    EXPECT_EQ(exceptionDayCount(*schedule), 0);
    EXPECT_EQ(vacationDayCount(*schedule), 0);

    schedule->beginScheduleChanges();
    addEvent(*schedule, true, clockChangeSunday, 18 * hour, clockChangeSunday, 20 * hour);
    addEvent(*schedule, false, clockChangeSunday + 7, 0, clockChangeSunday + 8, 0);
    schedule->finishedScheduleChanges();
    EXPECT_TRUE(isExceptionalDay(*schedule, clockChangeSunday));
    EXPECT_EQ(exceptionDayCount(*schedule), 1);
    EXPECT_EQ(vacationDayCount(*schedule), 1);
    EXPECT_LE(exceptionDayCount(*schedule) + vacationDayCount(*schedule),
              int64_t(exceptionalDayNumbers(*schedule).size()));
}

TEST(ScheduleWorkSpans, InternalWorkDivision)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<WorkDivisionScheduling> first = internalWorkDivision(*schedule);
    Ref<WorkDivisionScheduling> second = internalWorkDivision(*schedule);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->granularity(), 0u);
    ASSERT_EQ(first->schedules().size(), 1u);
    EXPECT_EQ(first->schedules()[0].schedule, cachedWorkSchedule(*schedule));
    EXPECT_EQ(first->schedules()[0].efficiency, Efficiency::standard);

    Granularity delegate;
    schedule->setDelegate(&delegate);
    EXPECT_EQ(internalWorkDivision(*schedule)->granularity(), 2u);
    schedule->setDelegate(nullptr);

    // Monday 10:00 to Tuesday 9:00: 6 hours, then 1.
    EXPECT_EQ(first->durationBetweenStartDate(ZKDateTime(spanMonday, 10 * hour), ZKDateTime(spanMonday + 1, 9 * hour)), 7 * hour);
    EXPECT_EQ(first->durationBetweenStartDate(ZKDateTime(spanMonday + 1, 9 * hour), ZKDateTime(spanMonday, 10 * hour)), -7 * hour);
}
