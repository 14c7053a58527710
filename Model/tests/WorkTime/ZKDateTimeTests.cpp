#include "Model/Plan/ZKScenario.h"
#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace zk;

namespace {

// Switches the shared calendar for one test and restores it.
class DateTimeZoneScope {
public:
    explicit DateTimeZoneScope(const char* zone) : previous_(Calendar::cachedCalendar().timeZoneName())
    {
        EXPECT_TRUE(Calendar::setCachedCalendarTimeZone(zone)) << zone;
    }
    ~DateTimeZoneScope() { Calendar::setCachedCalendarTimeZone(previous_); }

private:
    std::string previous_;
};

SystemDate wallClock(int64_t y, int64_t mo, int64_t d, int64_t h = 0, int64_t mi = 0, int64_t s = 0)
{
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return *Calendar::cachedCalendar().dateFromComponents(c);
}

} // namespace

TEST(ZKDateTimeTest, DayZeroIsMondayFirstJanuary2001InEveryZone)
{
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Apia"}) {
        DateTimeZoneScope scoped(zone);
        const auto first = make<ZKDateTime>(wallClock(2001, 1, 1));
        EXPECT_EQ(first->dayNumber(), 0) << zone;
        EXPECT_EQ(first->timeOfDay(), 0) << zone;
        EXPECT_EQ(first->weekday(), 1) << zone;
        const auto before = make<ZKDateTime>(wallClock(2000, 12, 31, 23, 59, 59));
        EXPECT_EQ(before->dayNumber(), -1) << zone;
        EXPECT_EQ(before->dayNumber(), -1) << zone;  // a stored -1 is a real day, asked twice
        EXPECT_EQ(before->weekday(), 0) << zone;
        EXPECT_EQ(before->timeOfDay(), 86399) << zone;
    }
    EXPECT_EQ(ZKScenario::genericStartDate()->dayNumber(), 0);
    EXPECT_EQ(ZKScenario::genericStartDate()->timeOfDay(), 0);
    EXPECT_EQ(ZKScenario::genericStartDate().get(), ZKScenario::genericStartDate().get());
}

TEST(ZKDateTimeTest, WeekdaysOfDayNumbers)
{
    struct Case {
        int64_t day;
        int64_t weekday;
    };
    const Case cases[] = {
        {0, 1}, {-1, 0}, {-8, 0}, {6, 0}, {5, 6}, {-2, 6}, {-730000, 3}, {730000, 6},
        {std::numeric_limits<int64_t>::max(), 1},
        {std::numeric_limits<int64_t>::min(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZKDateTime::weekdayForDayNumber(c.day), c.weekday) << c.day;

    EXPECT_EQ(ZKDateTime::distantPast()->dayNumber(), -730000);
    EXPECT_EQ(ZKDateTime::distantFuture()->dayNumber(), 730000);
    EXPECT_EQ(ZKDateTime::distantPast()->weekday(), 3);
    EXPECT_EQ(ZKDateTime::distantFuture()->weekday(), 6);
    EXPECT_EQ(ZKDateTime::distantPast().get(), ZKDateTime::distantPast().get());
}

TEST(ZKDateTimeTest, SameDayTimesWithinOneSecondAreEqualAndHashAlike)
{
    struct Case {
        double a;
        double b;
        int expected;
    };
    const Case cases[] = {
        {36000, 36000.9, 0}, {36000.9, 36000, 0}, {36000, 36001, -1}, {36001, 36000, 1}, {0, 86400, -1},
    };
    for (const Case& c : cases) {
        const auto a = make<ZKDateTime>(7, c.a);
        const auto b = make<ZKDateTime>(7, c.b);
        EXPECT_EQ(a->compare(*b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(a->reverseCompare(*b), -c.expected);
        EXPECT_EQ(a->isEqual(b.get()), c.expected == 0);
        EXPECT_EQ(a->isEqualToDate(b.get()), c.expected == 0);
        EXPECT_EQ(a->isEarlierThanDate(*b), c.expected == -1);
        EXPECT_EQ(a->isLaterThanDate(*b), c.expected == 1);
        if (c.expected == 0) {
            EXPECT_EQ(a->hash(), b->hash());
        }
    }
    // A smaller day number is earlier whatever the times.
    EXPECT_EQ(make<ZKDateTime>(6, 90000.0)->compare(*make<ZKDateTime>(7, 0.0)), -1);

    const auto a = make<ZKDateTime>(7, 100.0);
    const auto tie = make<ZKDateTime>(7, 100.5);
    const auto later = make<ZKDateTime>(8, 0.0);
    EXPECT_EQ(a->earlierDate(tie), a);
    EXPECT_EQ(a->laterDate(tie), a);
    EXPECT_EQ(later->earlierDate(a), a);
    EXPECT_EQ(a->laterDate(later), later);
    EXPECT_EQ(a->earlierDate(nullptr), a);
    EXPECT_EQ(ZKDateTime::earlierDate(later, a), a);
    EXPECT_EQ(ZKDateTime::laterDate(a, later), later);
    EXPECT_EQ(ZKDateTime::earlierDate(nullptr, later), later);
    EXPECT_EQ(ZKDateTime::laterDate(a, nullptr), a);
    EXPECT_EQ(ZKDateTime::earlierDate(nullptr, nullptr), nullptr);
    EXPECT_FALSE(a->isEqualToDate(nullptr));
    EXPECT_FALSE(a->isEqual(nullptr));

    std::vector<Ref<ZKDateTime>> dates = {later, tie, a, make<ZKDateTime>(-3, 5.0)};
    std::sort(dates.begin(), dates.end(), ZKDateTimeOrder());
    EXPECT_EQ(dates[0]->dayNumber(), -3);
    EXPECT_EQ(dates[1], a);
    EXPECT_EQ(dates[2], tie);
    EXPECT_EQ(dates[3], later);
}

TEST(ZKDateTimeTest, DerivedDates)
{
    DateTimeZoneScope zone("Europe/Berlin");
    const auto date = make<ZKDateTime>(100, 45296.0);  // 12:34:56
    EXPECT_EQ(date->hour(), 12);
    EXPECT_EQ(date->minute(), 34);
    EXPECT_EQ(date->second(), 56);
    EXPECT_EQ(date->dateWithTimeOnSameDay(45296.0).get(), date.get());
    const auto moved = date->dateWithTimeOnSameDay(3600.0);
    EXPECT_NE(moved.get(), date.get());
    EXPECT_EQ(moved->dayNumber(), 100);

    const auto end = date->dateWithEndOfPreviousDay();
    EXPECT_EQ(end->dayNumber(), 99);
    EXPECT_EQ(end->timeOfDay(), 86400);
    EXPECT_EQ(end->hour(), 24);
    EXPECT_TRUE(end->isEarlierThanDate(*make<ZKDateTime>(100, 0.0)));
    EXPECT_EQ(end->nsDate(), dateWithDayNumber(100));

    const auto next = date->dateWithBeginningOfNextDay();
    EXPECT_EQ(next->dayNumber(), 101);
    EXPECT_EQ(next->timeOfDay(), 0);
    EXPECT_EQ(date->dateByAddingDays(-200)->dayNumber(), -100);
    EXPECT_EQ(date->dateByAddingDays(-200)->timeOfDay(), 45296);

    const auto shifted = date->dateByAddingTimeInterval(12 * 3600);
    EXPECT_EQ(shifted->dayNumber(), 101);
    EXPECT_EQ(shifted->timeOfDay(), 45296 - 43200);
    EXPECT_EQ(make<ZKDateTime>(0, 0.0)->description(), "2000-12-31 23:00:00 +0000");
}

TEST(ZKDateTimeTest, ClockChangeDayKeepsWallClockTime)
{
    DateTimeZoneScope zone("America/New_York");
    // 12 March 2023 lost the hour 2:00-3:00.
    const SystemDate tenOClock = wallClock(2023, 3, 12, 10, 15, 30);
    const auto date = make<ZKDateTime>(tenOClock);
    EXPECT_EQ(date->timeOfDay(), 36930);
    EXPECT_EQ(date->hour(), 10);
    EXPECT_EQ(timeIntervalSinceBeginningOfDay(tenOClock), 36930 - 3600);
    EXPECT_EQ(dateWithTimeIntervalSinceBeginningOfDay(tenOClock, 36930 - 3600), tenOClock);
    // Made from numbers, the same wall-clock time gives the same instant.
    EXPECT_EQ(make<ZKDateTime>(date->dayNumber(), 36930.0)->nsDate(), tenOClock);
    // A time inside the skipped hour moves forward by the gap.
    EXPECT_EQ(make<ZKDateTime>(date->dayNumber(), 9000.0)->nsDate(), wallClock(2023, 3, 12, 3, 30));
    EXPECT_EQ(dateWithBeginningOfNextDay(tenOClock), wallClock(2023, 3, 13));
}

TEST(ZKDateTimeTest, DayNumbersRoundTripToTheEndsOfTheRange)
{
    for (const char* zone : {"UTC", "America/New_York", "Australia/Lord_Howe"}) {
        DateTimeZoneScope scoped(zone);
        for (int64_t day : {-730000LL, -149999LL, -1LL, 0LL, 8125LL, 8126LL, 730000LL}) {
            const SystemDate start = dateWithDayNumber(day);
            EXPECT_EQ(dayNumber(start), day) << zone;
            EXPECT_EQ(dayNumber(start.dateByAddingTimeInterval(-1)), day - 1) << zone;
            const auto date = make<ZKDateTime>(day, 0.0);
            EXPECT_EQ(make<ZKDateTime>(date->nsDate())->dayNumber(), day) << zone;
        }
    }
}

TEST(ZKDateTimeTest, AnchorStaysAwayFromTheDistantPast)
{
    DateTimeZoneScope zone("Europe/Berlin");
    const SystemDate planDay = dateWithDayNumber(8000).dateByAddingTimeInterval(3600);
    ASSERT_EQ(dayNumber(planDay), 8000);
    CachedDateAndDayNumber& cache = dateTimeCache();
    EXPECT_EQ(cache.lastDayNumber, 8000);
    EXPECT_EQ(*cache.lastDate, dateWithDayNumber(8000));

    EXPECT_EQ(dayNumber(dateWithDayNumber(-700000)), -700000);
    EXPECT_EQ(dayNumber(dateWithDayNumber(-150000)), -150000);
    EXPECT_EQ(cache.lastDayNumber, 8000);
    EXPECT_EQ(dayNumber(dateWithDayNumber(-149999)), -149999);
    EXPECT_EQ(cache.lastDayNumber, -149999);

    // Answers never depend on where the anchor stands.
    const Calendar& calendar = Calendar::cachedCalendar();
    for (double t = -4e9; t < 4e9; t += 123456789.5) {
        EXPECT_EQ(dayNumber(SystemDate(t)), calendar.localDay(SystemDate(t)));
        EXPECT_EQ(dayNumber(SystemDate(t + 3600)), calendar.localDay(SystemDate(t + 3600)));
    }
    // A swap of the shared calendar starts the anchor afresh: 23:30 UTC on
    // 31 December 2000 is 00:30 on day 0 in Berlin.
    ASSERT_EQ(dayNumber(SystemDate(-1800)), 0);
    DateTimeZoneScope utc("UTC");
    EXPECT_EQ(dayNumber(SystemDate(-1800)), -1);
    EXPECT_EQ(dateWithDayNumber(0), SystemDate(0));
}

TEST(ZKDateTimeTest, UnusableInputsGiveDefinedResults)
{
    DateTimeZoneScope zone("UTC");
    const auto unset = make<ZKDateTime>(5, -1.0);
    EXPECT_EQ(unset->timeOfDay(), 0);
    EXPECT_EQ(unset->nsDate(), SystemDate(5 * 86400));
    EXPECT_EQ(make<ZKDateTime>(5, std::nan(""))->timeOfDay(), 0);

    const auto notANumber = make<ZKDateTime>(SystemDate(std::nan("")));
    EXPECT_EQ(notANumber->dayNumber(), 0);
    EXPECT_EQ(notANumber->timeOfDay(), 0);

    const auto farFuture = make<ZKDateTime>(SystemDate(1e300));
    EXPECT_EQ(farFuture->dayNumber(), int64_t(Calendar::maxSupportedSeconds) / 86400);
    EXPECT_GT(farFuture->dayNumber(), 730000);
    const auto farPast = make<ZKDateTime>(SystemDate(-std::numeric_limits<double>::infinity()));
    EXPECT_LT(farPast->dayNumber(), -730000);
    EXPECT_EQ(farPast->compare(*ZKDateTime::distantPast()), -1);

    const auto huge = make<ZKDateTime>(std::numeric_limits<int64_t>::max(), 1e30);
    EXPECT_TRUE(std::isfinite(huge->nsDate().timeIntervalSinceReferenceDate));
    EXPECT_LE(huge->nsDate().timeIntervalSinceReferenceDate, Calendar::maxSupportedSeconds);
    EXPECT_EQ(huge->hour(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(make<ZKDateTime>(std::numeric_limits<int64_t>::min(), 0.0)->nsDate().timeIntervalSinceReferenceDate,
              -std::floor(Calendar::maxSupportedSeconds / 86400) * 86400);
}

TEST(ZKDateTimeTest, SharedDateReadFromManyThreads)
{
    DateTimeZoneScope zone("Australia/Lord_Howe");
    const SystemDate instant = wallClock(2023, 10, 1, 14, 0);
    const int64_t expectedDay = Calendar::cachedCalendar().localDay(instant);
    for (int round = 0; round < 20; ++round) {
        const auto shared = make<ZKDateTime>(instant);
        const auto fromNumbers = make<ZKDateTime>(expectedDay, 50400.0);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                EXPECT_EQ(shared->dayNumber(), expectedDay);
                EXPECT_EQ(shared->timeOfDay(), 50400);
                EXPECT_EQ(fromNumbers->nsDate(), instant);
            });
        for (auto& t : threads)
            t.join();
    }
}
