#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/CalDav/VCDCalRepetition.h"
#include "Platform/Foundation/Calendar.h"
#include "Model/tests/PlanDates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zk;

namespace {

using test::hour;
// Day 0 is Monday 1 January 2001.
constexpr int64_t cacheMonday = 7, cacheSunday = 13;

using Spans = std::vector<std::pair<int64_t, int64_t>>;

Spans cachedSpansOf(const WorkDay& day)
{
    Spans result;
    for (const WorkSpan& s : day.spans())
        result.emplace_back(s.startTime().t(), s.endTime().t());
    return result;
}

const Spans standardDay{{8 * 3600, 12 * 3600}, {13 * 3600, 17 * 3600}};

Ref<ZKCalendar> addCalendar(ZKSchedule& schedule, bool overtime)
{
    Ref<ZKCalendar> calendar = make<ZKCalendar>(&schedule);
    calendar->setName(overtime ? "Overtime" : "Time Off");
    calendar->setIsOvertime(overtime);
    calendar->setIsEditable(true);
    schedule.addCalendar(calendar);
    return calendar;
}

Ref<ZKCalendarEvent> addEvent(ZKCalendar& calendar, int64_t startDay, double startTime, int64_t endDay,
                              double endTime, const char* rule = nullptr)
{
    Ref<ZKCalendarEvent> event = make<ZKCalendarEvent>(&calendar);
    if (rule)
        event->setRepetition(make<VCDCalRepetition>(rule));
    event->setStart(make<ZKDateTime>(startDay, startTime));
    event->setEnd(make<ZKDateTime>(endDay, endTime));
    calendar.addEvent(event);
    return event;
}

// Switches the shared calendar's zone for one test and back.
struct CacheZoneScope {
    explicit CacheZoneScope(const char* zone) : previous(Calendar::cachedCalendar().timeZoneName())
    {
        Calendar::setCachedCalendarTimeZone(zone);
    }
    ~CacheZoneScope() { Calendar::setCachedCalendarTimeZone(previous); }
    std::string previous;
};

} // namespace

TEST(WorkScheduleCache, ScheduleWithoutOwnDaysFollowsTheStandardWeek)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
    EXPECT_EQ(snapshot->parent(), Schedule::standard());
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheMonday)), standardDay);
    EXPECT_TRUE(cachedSpansOf(snapshot->workDay(cacheSunday)).empty());
    EXPECT_EQ(snapshot->startDay(), -730000);
    EXPECT_EQ(snapshot->endDay(), 730000);
}

TEST(WorkScheduleCache, OwnDaysBoundsAndInheritance)
{
    Ref<ZKSchedule> parent = make<ZKSchedule>();
    parent->beginScheduleChanges();
    parent->addHoursBetweenStart(10 * hour, 14.5 * hour + 0.9, 0);  // Sundays; fraction dropped
    parent->finishedScheduleChanges();

    Ref<ZKSchedule> child = make<ZKSchedule>();
    child->setInheritedSchedule(parent);
    child->setCustomStartOfSchedule(make<ZKDateTime>(100, 5 * hour));
    child->setCustomEndOfSchedule(make<ZKDateTime>(200, 0.0));

    Ref<Schedule> snapshot = cachedWorkSchedule(*child);
    EXPECT_EQ(snapshot->parent(), cachedWorkSchedule(*parent));
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheSunday)), (Spans{{10 * 3600, 14 * 3600 + 1800}}));
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheMonday)), standardDay);
    EXPECT_EQ(snapshot->startDay(), 100);
    EXPECT_EQ(snapshot->endDay(), 200);
}

TEST(WorkScheduleCache, SnapshotIsRebuiltExactlyWhenTheChangeCountMoves)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<Schedule> first = cachedWorkSchedule(*schedule);
    EXPECT_EQ(cachedWorkSchedule(*schedule), first);

    schedule->beginScheduleChanges();
    addEvent(*addCalendar(*schedule, true), cacheMonday, 18 * hour, cacheMonday, 20 * hour);
    EXPECT_EQ(cachedWorkSchedule(*schedule), first);  // still inside the bracket
    schedule->finishedScheduleChanges();

    Ref<Schedule> second = cachedWorkSchedule(*schedule);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->exceptions().size(), 1u);
    EXPECT_EQ(cachedWorkSchedule(*schedule), second);
}

TEST(WorkScheduleCache, SwitchingTheTimeZoneRebuildsSnapshots)
{
    // Snapshots carry the clock-change days of their zone: a snapshot built
    // in UTC must not answer for Berlin, where March has a 23-hour day.
    const std::string previous = Calendar::cachedCalendar().timeZoneName();
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<Schedule> utc = cachedWorkSchedule(*schedule);
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Europe/Berlin"));
    Ref<Schedule> berlin = cachedWorkSchedule(*schedule);
    Calendar::setCachedCalendarTimeZone(previous);
    EXPECT_NE(berlin, utc);
    EXPECT_NE(cachedWorkSchedule(*schedule), berlin);
}

TEST(WorkScheduleCache, OvertimeAndTimeOffEvents)
{
    const int64_t s18 = 18 * 3600, s20 = 20 * 3600;
    struct Case {
        const char* name;
        bool overtime;
        int64_t startDay;
        double startTime;
        int64_t endDay;
        double endTime;
        int copies;
        std::vector<std::pair<int64_t, Spans>> exceptions;
    } cases[] = {
        {"overtime after hours", true, cacheMonday, 18 * hour, cacheMonday, 20 * hour, 1,
         {{cacheMonday, {{8 * 3600, 12 * 3600}, {13 * 3600, 17 * 3600}, {s18, s20}}}}},
        {"same overtime twice", true, cacheMonday, 18 * hour, cacheMonday, 20 * hour, 2,
         {{cacheMonday, {{8 * 3600, 12 * 3600}, {13 * 3600, 17 * 3600}, {s18, s20}}}}},
        {"overtime touching a span", true, cacheMonday, 17 * hour, cacheMonday, 19 * hour, 1,
         {{cacheMonday, {{8 * 3600, 12 * 3600}, {13 * 3600, 19 * 3600}}}}},
        {"time off on a Sunday", false, cacheSunday, 0, cacheSunday + 1, 0, 1, {}},
        // Thursday 10 to Saturday 12: Saturday has nothing to take.
        {"time off over three days", false, 10, 9 * hour, 12, 17 * hour, 1,
         {{10, {{8 * 3600, 9 * 3600}}}, {11, {{8 * 3600, 9 * 3600}}}}},
        {"ends at midnight", false, 10, 12 * hour, 12, 0, 1, {{10, {{8 * 3600, 12 * 3600}}}, {11, {{8 * 3600, 12 * 3600}}}}},
        {"ends before it starts", false, 14, 0, 14, 0, 1, {}},
    };
    for (const Case& c : cases) {
        Ref<ZKSchedule> schedule = make<ZKSchedule>();
        Ref<ZKCalendar> calendar = addCalendar(*schedule, c.overtime);
        for (int i = 0; i < c.copies; ++i)
            addEvent(*calendar, c.startDay, c.startTime, c.endDay, c.endTime);
        Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
        std::vector<std::pair<int64_t, Spans>> got;
        for (const ExceptionDay& e : snapshot->exceptions())
            got.emplace_back(e.dayNumber(), cachedSpansOf(e.workDay()));
        EXPECT_EQ(got, c.exceptions) << c.name;
    }
}

TEST(WorkScheduleCache, OwnCalendarsApplyBeforeInheritedOnes)
{
    Ref<ZKSchedule> parent = make<ZKSchedule>();
    addEvent(*addCalendar(*parent, false), cacheMonday, 0, cacheMonday + 1, 0);
    Ref<ZKSchedule> child = make<ZKSchedule>();
    child->setInheritedSchedule(parent);
    addEvent(*addCalendar(*child, true), cacheMonday, 18 * hour, cacheMonday, 20 * hour);

    EXPECT_EQ(allCalendars(*child).size(), 2u);
    EXPECT_EQ(allCalendars(*child).front(), child->calendars().front());
    EXPECT_TRUE(cachedSpansOf(cachedWorkSchedule(*child)->workDay(cacheMonday)).empty());
}

TEST(WorkScheduleCache, RepetitionsApplyOnEachInstanceDayWithoutYearLimit)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    Ref<ZKCalendar> overtime = addCalendar(*schedule, true);
    addEvent(*overtime, cacheMonday, 18 * hour, cacheMonday, 20 * hour, "FREQ=DAILY;COUNT=3");
    // Every 1 January from 2019 on, taken off: instances long after 2019
    // still apply.
    Ref<ZKCalendar> timeOff = addCalendar(*schedule, false);
    addEvent(*timeOff, 6574, 0, 6575, 0, "FREQ=YEARLY;COUNT=10");  // 2019-01-01, a Tuesday

    Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
    for (int64_t day : {cacheMonday, cacheMonday + 1, cacheMonday + 2})
        EXPECT_EQ(cachedSpansOf(snapshot->workDay(day)).back(), (std::pair<int64_t, int64_t>{18 * 3600, 20 * 3600})) << day;
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheMonday + 3)), standardDay);
    // 1 January 2025 (day 8766) is a Wednesday.
    EXPECT_TRUE(cachedSpansOf(snapshot->workDay(8766)).empty());
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(8767)), standardDay);
}

TEST(WorkScheduleCache, UnboundedRepetitionEndsAtTheRepetitionsLimit)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    addEvent(*addCalendar(*schedule, true), cacheMonday, 18 * hour, cacheMonday, 20 * hour, "FREQ=DAILY");
    Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
    EXPECT_GT(snapshot->exceptions().size(), 10000u);
    EXPECT_LE(snapshot->exceptions().size(), size_t(VCDCalRepetition::instanceLimit));
}

TEST(WorkScheduleCache, ExceptionlessScheduleHasNoExceptionDaysAtAll)
{
    // Berlin's clocks change early on Sundays: a schedule that works on
    // Sundays has clock-change days among its exceptions.
    CacheZoneScope zone("Europe/Berlin");
    Ref<ZKSchedule> shown = make<ZKSchedule>();
    shown->beginScheduleChanges();
    shown->addHoursBetweenStart(8 * hour, 17 * hour, 0);
    shown->finishedScheduleChanges();
    addEvent(*addCalendar(*shown, false), cacheMonday, 0, cacheMonday + 1, 0);
    ASSERT_GT(cachedWorkSchedule(*shown)->exceptions().size(), 10u);

    Ref<ZKExceptionlessSchedule> plain = make<ZKExceptionlessSchedule>();
    plain->setInheritedSchedule(shown);
    Ref<Schedule> snapshot = cachedWorkSchedule(*plain);
    EXPECT_TRUE(snapshot->exceptions().empty());
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheMonday)), standardDay);
    EXPECT_EQ(cachedSpansOf(snapshot->workDay(cacheSunday)), (Spans{{8 * 3600, 17 * 3600}}));
}

TEST(WorkScheduleCache, HasHoursBetweenIsAnOpenInterval)
{
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    EXPECT_FALSE(hasHoursBetween(*schedule, 12 * hour, 13 * hour, cacheMonday));
    EXPECT_TRUE(hasHoursBetween(*schedule, 12 * hour - 1, 13 * hour, cacheMonday));
    EXPECT_TRUE(hasHoursBetweenWithStart(*schedule, 9 * hour, 9 * hour + 60, cacheMonday));
    EXPECT_FALSE(hasHoursBetween(*schedule, 9 * hour, 10 * hour, cacheSunday));
}

TEST(WorkScheduleCache, SnapshotsOfFreedSchedulesAreFreed)
{
    WorkScheduleCache& cache = WorkScheduleCache::shared();
    cache.removeStaleEntries();
    const size_t before = cache.count();

    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    addEvent(*addCalendar(*schedule, true), cacheMonday, 18 * hour, cacheMonday, 20 * hour);
    Ref<Schedule> snapshot = cachedWorkSchedule(*schedule);
    EXPECT_EQ(snapshot->retainCount(), 2);  // ours and the cache's
    schedule.reset();
    cache.removeStaleEntries();
    EXPECT_EQ(snapshot->retainCount(), 1);
    EXPECT_EQ(cache.count(), before);

    // Without explicit sweeps, short-lived schedules (copies made for
    // simulations) never pile up in the cache.
    for (int i = 0; i < 2000; ++i) {
        Ref<ZKSchedule> copy = make<ZKSchedule>();
        cachedWorkSchedule(*copy);
        EXPECT_LE(cache.count(), before + 200) << i;
    }

    // An entry left by a freed schedule never answers for a new schedule at
    // the same address with the same change count.
    for (int i = 0; i < 20; ++i) {
        Ref<ZKSchedule> busy = make<ZKSchedule>();
        addEvent(*addCalendar(*busy, true), cacheMonday, 18 * hour, cacheMonday, 20 * hour);
        ASSERT_EQ(cachedWorkSchedule(*busy)->exceptions().size(), 1u);
        busy.reset();
        Ref<ZKSchedule> fresh = make<ZKSchedule>();
        EXPECT_TRUE(cachedWorkSchedule(*fresh)->exceptions().empty());
    }
}

TEST(WorkScheduleCache, ConcurrentLookupsAnswerTheSameSnapshots)
{
    std::vector<Ref<ZKSchedule>> shared;
    std::vector<Ref<Schedule>> expected;
    for (int i = 0; i < 3; ++i) {
        shared.push_back(make<ZKSchedule>());
        expected.push_back(cachedWorkSchedule(*shared.back()));
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                for (size_t k = 0; k < shared.size(); ++k)
                    if (cachedWorkSchedule(*shared[k]) != expected[k])
                        ++mismatches;
                Ref<ZKSchedule> own = make<ZKSchedule>();  // a worker's copy, built and dropped
                cachedWorkSchedule(*own);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}
