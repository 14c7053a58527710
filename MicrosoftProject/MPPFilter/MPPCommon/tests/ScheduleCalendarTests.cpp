#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPEScheduleIterator.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zk;

namespace {

// 2024-01-05 is a Friday, 2024-01-08 a Monday.
SystemDate at(int64_t day, double hour)
{
    DateComponents c;
    c.year = 2024;
    c.month = 1;
    c.day = day;
    return Calendar::cachedCalendar().dateFromComponents(c)->dateByAddingTimeInterval(hour * 3600);
}

const HNMSPEScheduleCalendar& standard() { return HNMSPEScheduleCalendar::standardCalendar(); }

} // namespace

TEST(ScheduleCalendar, AdvancesOverWorkingTime)
{
    struct Case {
        SystemDate from;
        double seconds;
        bool forward;
        bool edge;
        SystemDate expected;
    };
    const Case cases[] = {
        {at(8, 10), 14400, true, true, at(8, 15)},    // the midday gap is skipped
        {at(8, 10), 7200, true, true, at(8, 12)},     // ends on the period's end
        {at(8, 10), 7200, true, false, at(8, 13)},    // ... or moves to the next period
        {at(5, 16), 7200, true, true, at(8, 9)},      // over the weekend
        {at(8, 9), 7200, false, true, at(5, 16)},
        {at(8, 12), 14400, false, true, at(8, 8)},
        {at(8, 12), 14400, false, false, at(5, 17)},  // before the day's first period
        {at(6, 10), 0.5, true, true, at(8, 8)},       // under a second: the nearest working instant
        {at(6, 10), 3600, true, true, at(8, 9)},
        {at(8, 8), 40 * 3600 * 52 + 3600, true, true, at(8, 9).dateByAddingTimeInterval(52 * 7 * 86400)},
        {at(8, 9), 40 * 3600 * 52 + 3600, false, true, at(8, 8).dateByAddingTimeInterval(-52 * 7 * 86400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.timeIntervalSinceReferenceDate);
        SCOPED_TRACE(c.seconds);
        std::optional<SystemDate> result = standard().date(c.from, c.seconds, c.forward, c.edge);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.expected);
    }
}

TEST(ScheduleCalendar, NearestWorkingInstant)
{
    SystemDate found;
    double seconds = 0;
    int64_t period = -1;
    ASSERT_TRUE(standard().startDate(&found, &seconds, &period, at(8, 12), true));
    EXPECT_EQ(found, at(8, 13));
    EXPECT_EQ(seconds, 13 * 3600);
    EXPECT_EQ(period, 1);
    ASSERT_TRUE(standard().startDate(&found, &seconds, &period, at(8, 13), false));
    EXPECT_EQ(found, at(8, 12));
    EXPECT_EQ(period, 0);
    ASSERT_TRUE(standard().startDate(&found, at(6, 20), false));
    EXPECT_EQ(found, at(5, 17));
}

TEST(ScheduleCalendar, WorkingTimeBetweenDates)
{
    EXPECT_EQ(standard().workingTimeFromDate(at(8, 10), at(8, 15)), 14400);
    EXPECT_EQ(standard().workingTimeFromDate(at(5, 16), at(8, 9)), 7200);
    EXPECT_EQ(standard().workingTimeFromDate(at(8, 10), at(8, 10)), 0);
    EXPECT_EQ(standard().workingTimeFromDate(at(8, 15), at(8, 10)), 0);
    // Over many weeks: whole weeks plus the part.
    SystemDate later = at(8, 15).dateByAddingTimeInterval(100 * 7 * 86400);
    EXPECT_EQ(standard().workingTimeFromDate(at(8, 10), later), 100 * 40 * 3600 + 14400);
}

TEST(ScheduleCalendar, WeekWithoutWorkingDaysGivesNothing)
{
    HNMSPEScheduleCalendar empty;
    EXPECT_FALSE(empty.date(at(8, 10), 3600, true));
    EXPECT_FALSE(empty.date(at(8, 10), 0, false));
    SystemDate found;
    EXPECT_FALSE(empty.startDate(&found, at(8, 10), true));
    EXPECT_EQ(empty.workingTimeFromDate(at(1, 0), at(31, 0)), 0);
    EXPECT_EQ(empty.durationOfWeekday(2), -1);
}

TEST(ScheduleCalendar, PeriodsThatCannotGiveTimeBackEndTheWalk)
{
    // A period whose end lies before its start adds no time; the walk still
    // ends on the other periods.
    HNMSPEScheduleCalendar calendar;
    calendar.addWorkingTimePeriod({9, 0, 0, 17, 0, 0}, 2);
    calendar.addWorkingTimePeriod({18, 0, 0, 10, 0, 0}, 2);
    EXPECT_EQ(calendar.date(at(8, 9), 9 * 3600, true), at(15, 10));
    EXPECT_FALSE(calendar.date(at(8, 9), std::numeric_limits<double>::infinity(), true));
}

TEST(ScheduleCalendar, DayQueries)
{
    const HNMSPEScheduleCalendar& c = standard();
    EXPECT_EQ(c.durationOfWeekday(2), 8 * 3600);
    EXPECT_EQ(c.durationOfTimePeriod(1, 2), 4 * 3600);
    EXPECT_EQ(c.durationOfTimePeriod(2, 2), -1);
    EXPECT_EQ(c.durationOfTimePeriod(0, 9), -1);
    EXPECT_EQ(c.startTimeForTimePeriod(1, 3), 13 * 3600);
    EXPECT_EQ(c.endTimeForTimePeriod(0, 1), -1);
    int64_t h = 0, m = 0, s = 0;
    EXPECT_TRUE(c.endHour(&h, &m, &s, 0, 4));
    EXPECT_EQ(h, 12);
    EXPECT_FALSE(c.startHour(&h, nullptr, nullptr, 0, 7));
    // Amount of working time → period in which it runs out.
    struct Case {
        double duration;
        bool forward;
        int64_t period;
        int64_t dayTime;
    };
    const Case cases[] = {{3600, true, 0, 8 * 3600},          {14400, true, 0, 8 * 3600},
                          {14401, true, 1, 13 * 3600},        {3600, false, 1, 13 * 3600},
                          {20000, false, 0, 8 * 3600},        {0, true, HNMSPEScheduleCalendar::kNoTimePeriod, -1},
                          {28801, true, HNMSPEScheduleCalendar::kNoTimePeriod, -1}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.timePeriodFromDuration(k.duration, k.forward, 2), k.period) << k.duration;
        EXPECT_EQ(c.dayTimeEndDuration(k.duration, 0, k.forward, 2), k.dayTime) << k.duration;
    }
    EXPECT_EQ(c.timePeriodFromDuration(3600, true, 1), HNMSPEScheduleCalendar::kNoTimePeriod);
}

TEST(ScheduleCalendar, ConsistencyFailures)
{
    HNMSPEScheduleCalendar calendar;
    for (int64_t weekday : {0, 8})
        try {
            calendar.addWorkingTimePeriod({}, weekday);
            ADD_FAILURE();
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Incorrect value of weekdey (" + std::to_string(weekday) + "). Should be from 1 to 7.");
        }
    EXPECT_THROW(standard().isWorkingDayWeekday(-1), std::logic_error);
    EXPECT_THROW(standard().date(at(8, 10), -1, true), std::logic_error);
}

TEST(ScheduleCalendar, IteratorWalksPeriodsAndMarksNewDays)
{
    MSPEScheduleIterator iterator(standard(), at(5, 10), true);
    struct Step {
        int64_t index;
        SystemDate day;
        uint32_t flag;
    };
    const Step steps[] = {{0, at(5, 0), 0}, {1, at(5, 0), 0}, {0, at(8, 0), 1}, {1, at(8, 0), 0}};
    for (const Step& step : steps) {
        int64_t index = -1;
        SystemDate day;
        uint32_t flag = 9;
        ASSERT_TRUE(iterator.nextTimePeriod(nullptr, &index, &day, &flag));
        EXPECT_EQ(index, step.index);
        EXPECT_EQ(day, step.day);
        EXPECT_EQ(flag, step.flag);
    }
    HNMSPEScheduleCalendar empty;
    MSPEScheduleIterator none(empty, at(5, 10), false);
    EXPECT_FALSE(none.nextTimePeriod(nullptr, nullptr, nullptr, nullptr));
}

TEST(ScheduleCalendar, DescriptionListsEverySlot)
{
    std::string text = standard().description();
    EXPECT_NE(text.find("\n  0: '' isWorkingDay=NO timePeriods=0:"), std::string::npos);
    EXPECT_NE(text.find("\n  2: 'monday' isWorkingDay=YES timePeriods=2: 8:00:00-12:00:00 13:00:00-17:00:00"),
              std::string::npos);
}

TEST(ScheduleCalendar, DaysAreFixedStepsOverAClockChange)
{
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Europe/Berlin"));
    // 2024-03-31 moves the clocks forward one hour. Friday 16:00 + 2 hours
    // of work lands 3 fixed days after Friday's midnight plus 9 hours: 10:00
    // on Monday's wall clock.
    SystemDate friday = [] {
        DateComponents c;
        c.year = 2024;
        c.month = 3;
        c.day = 29;
        c.hour = 16;
        return *Calendar::cachedCalendar().dateFromComponents(c);
    }();
    std::optional<SystemDate> result = standard().date(friday, 7200, true);
    Calendar::setCachedCalendarTimeZone(Calendar::systemTimeZoneName());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->timeIntervalSinceDate(friday), 3 * 86400 - 7 * 3600);
}

TEST(ScheduleCalendar, BuiltFromAPlanScheduleElement)
{
    Error error;
    Ref<HNMSPCXMLElement> schedule = HNMSPCXMLElement::elementWithXMLString(
        "<schedule>"
        "<schedule-day day-of-week=\"monday\"><time-span start-time=\"32400.9\" end-time=\"61200\"/>"
        "<time-span start-time=\"nine\" end-time=\"70000\"/></schedule-day>"
        "<schedule-day day-of-week=\"Tuesday\"><time-span start-time=\"0\" end-time=\"3600\"/></schedule-day>"
        "<schedule-day><time-span start-time=\"0\" end-time=\"3600\"/></schedule-day>"
        "</schedule>",
        &error);
    ASSERT_TRUE(schedule);
    Ref<HNMSPEScheduleCalendar> calendar = HNMSPEScheduleCalendar::withZklxSchedule(schedule.get());
    for (int64_t weekday = 1; weekday <= 7; ++weekday)
        EXPECT_EQ(calendar->isWorkingDayWeekday(weekday), weekday == 2) << weekday;
    ASSERT_EQ(calendar->timePeriodsInWeekday(2), 1);
    EXPECT_EQ(calendar->workingDay(2).timePeriods[0], (MSPEWorkingTimePeriod{9, 0, 0, 17, 0, 0}));
    EXPECT_EQ(calendar->date(at(5, 10), 3600, true), at(8, 10));
}
