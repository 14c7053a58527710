#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/WeirdDay.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

class ClockChangeDays : public ::testing::Test {
protected:
    void TearDown() override { Calendar::setCachedCalendarTimeZone("UTC"); }

    static void useZone(const char* zone) { ASSERT_TRUE(Calendar::setCachedCalendarTimeZone(zone)) << zone; }

    static int64_t day(int64_t year, int64_t month, int64_t dayOfMonth)
    {
        return Calendar::daysFromCivil(year, month, dayOfMonth);
    }
};

TimeOfDay clockAt(int64_t hour, int64_t minute = 0) { return TimeOfDay(hour, minute, 0); }

} // namespace

TEST_F(ClockChangeDays, ZoneWithoutDaylightSavingHasNone)
{
    useZone("UTC");
    EXPECT_TRUE(weirdDays()->empty());
    EXPECT_FALSE(weirdDay(0));
    useZone("Asia/Kolkata");
    EXPECT_TRUE(weirdDays()->empty());
}

TEST_F(ClockChangeDays, SpansMapToElapsedSecondsOnChangeDays)
{
    useZone("Europe/Berlin");
    const int64_t spring = day(2023, 3, 26);  // 2:00 -> 3:00
    const int64_t autumn = day(2023, 10, 29); // 3:00 -> 2:00
    const auto springEntry = weirdDay(spring);
    ASSERT_TRUE(springEntry);
    EXPECT_EQ(*springEntry, (WeirdDay{spring, TimeOfDay(82800)}));
    EXPECT_EQ(weirdDay(spring + 1)->dayNumber, autumn);  // the later entry, not the asked day
    EXPECT_EQ(weirdDay(autumn)->endOfDay, TimeOfDay(90000));

    struct Case {
        int64_t day;
        TimeOfDay start, end;
        int64_t mappedStart, mappedEnd;
    };
    const Case cases[] = {
        {spring, clockAt(8), clockAt(12), 25200, 39600},
        {spring, clockAt(2, 30), TimeOfDay::normalMax, 7200, 82800},  // skipped 2:30 resolves to 3:00
        {autumn, clockAt(8), clockAt(12), 32400, 46800},
        {autumn, clockAt(2, 30), clockAt(4), 12600, 18000},                // repeated 2:30: the later one
        {autumn - 7, clockAt(8), clockAt(12), 28800, 43200},               // an ordinary day
    };
    for (const Case& c : cases) {
        const WorkSpan mapped = WorkSpan(c.start, c.end, Efficiency(50)).mapped(c.day);
        EXPECT_EQ(mapped.startTime().t(), c.mappedStart) << c.day << " " << c.start.debugDescription();
        EXPECT_EQ(mapped.endTime().t(), c.mappedEnd) << c.day << " " << c.end.debugDescription();
        EXPECT_EQ(mapped.efficiency(), Efficiency::standard);
    }
    const WorkDay mappedDay = WorkDay::standard().mapped(spring, TimeOfDay(82800));
    EXPECT_EQ(mappedDay.totalDuration(), WorkDuration(28800));
    EXPECT_EQ(mappedDay.dayLength(), TimeOfDay(82800));
}

// Every day whose length is not 86400, found by measuring each day, against
// the table built from the zone's transitions. Casablanca suspends daylight
// saving for Ramadan and Santiago had changes weeks apart in 2016-2018: both
// put two opposite changes within a few weeks.
TEST_F(ClockChangeDays, AgreeWithDayByDayScan)
{
    for (const char* zone : {"Africa/Casablanca", "America/Santiago", "Europe/Berlin", "Australia/Lord_Howe",
                             "Pacific/Apia", "Asia/Tehran"}) {
        useZone(zone);
        const int64_t from = day(2008, 1, 1);
        const int64_t to = day(2047, 1, 1);
        WeirdDayTable scanned;
        for (int64_t d = from; d < to; ++d) {
            const auto length = static_cast<int64_t>(dateWithDayNumber(d + 1).timeIntervalSinceDate(dateWithDayNumber(d)));
            if (length != 86400)
                scanned.push_back(WeirdDay{d, TimeOfDay(length)});
        }
        EXPECT_FALSE(scanned.empty()) << zone;
        EXPECT_EQ(findWeirdDays(from, to), scanned) << zone;
    }
}

TEST_F(ClockChangeDays, TableFollowsZoneSwitchAndSpansItsReach)
{
    useZone("UTC");
    EXPECT_TRUE(weirdDays()->empty());
    useZone("America/New_York");
    const auto table = weirdDays();
    ASSERT_FALSE(table->empty());
    const int64_t today = dayNumber(SystemDate::now());
    EXPECT_GE(table->front().dayNumber, today - 7300);
    EXPECT_LT(table->back().dayNumber, today + 7300);
    EXPECT_LT(table->front().dayNumber, today - 7300 + 366);
    useZone("UTC");
    EXPECT_TRUE(weirdDays()->empty());
    EXPECT_FALSE(table->empty());  // a reader keeps the table it got
}

// A snapshot records the clock-change days on which its hours shift, with
// the day's own length; the shared standard snapshot follows the zone.
TEST_F(ClockChangeDays, SnapshotsRecordShiftedDays)
{
    useZone("Europe/Berlin");
    auto everyDay = make<Schedule>();
    for (int w = 0; w < 7; ++w)
        everyDay->setWeekday(w, WorkDay::standard());
    everyDay->finishBuilding();
    const int64_t spring = day(2023, 3, 26);
    const WorkDay* changed = everyDay->exceptionWorkDay(spring);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->spans().front().startTime(), TimeOfDay(25200));
    EXPECT_EQ(changed->dayLength(), TimeOfDay(82800));
    EXPECT_EQ(everyDay->exceptions().size(), weirdDays()->size());

    // Berlin changes on Sundays, when the standard week does not work.
    EXPECT_TRUE(Schedule::standard()->exceptions().empty());
    useZone("Asia/Tehran");  // changed at midnight on 21/22 March until 2022
    const auto standard = Schedule::standard();
    ASSERT_FALSE(standard->exceptions().empty());
    for (const ExceptionDay& e : standard->exceptions()) {
        EXPECT_TRUE(DateTime::weekday(e.dayNumber()) % 6 != 0) << e.debugDescription();
    }
    useZone("UTC");
    EXPECT_TRUE(Schedule::standard()->exceptions().empty());
}
