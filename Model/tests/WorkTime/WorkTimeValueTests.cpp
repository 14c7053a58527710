#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/Efficiency.h"
#include "Model/WorkTime/Effort.h"
#include "Model/WorkTime/TimeOfDay.h"
#include "Model/WorkTime/WorkDuration.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace zk;

TEST(TimeOfDay, PartsKeepTheSignAndAreNotClamped)
{
    const TimeOfDay late(25, 0, 0);
    EXPECT_EQ(late, TimeOfDay::max);
    EXPECT_EQ(late.hour(), 25);
    EXPECT_EQ(late.debugDescription(), "25:00:00");

    const TimeOfDay beforeMidnight(-1);
    EXPECT_EQ(beforeMidnight.hour(), 0);
    EXPECT_EQ(beforeMidnight.minute(), 0);
    EXPECT_EQ(beforeMidnight.second(), -1);

    EXPECT_EQ(TimeOfDay(8, 30, 5).debugDescription(), "08:30:05");
    EXPECT_EQ(TimeOfDay(TimeOfDay::normalMax + WorkDuration(3600)), TimeOfDay::max);
    EXPECT_EQ(TimeOfDay(10, 0, 0) - TimeOfDay(8, 0, 0), WorkDuration(7200));
}

TEST(TimeOfDay, FloatingPointSecondsTruncateTowardZero)
{
    EXPECT_EQ(TimeOfDay(3599.9).t(), 3599);
    EXPECT_EQ(TimeOfDay(-0.9).t(), 0);
    EXPECT_EQ(TimeOfDay(-59.5).t(), -59);
}

TEST(Efficiency, DividingEffortRoundsWorkingTimeUp)
{
    struct Case {
        int64_t effort, percent, seconds;
    };
    const Case cases[] = {
        {0, 30, 0},       {3600, 100, 3600}, {3600, 50, 7200}, {3600, 200, 1800},
        {3600, 30, 12000}, {100, 30, 334},   {1, 300, 1},      {7, 7, 100},
    };
    for (const Case& c : cases) {
        const WorkDuration d = Effort(c.effort) / Efficiency(c.percent);
        EXPECT_EQ(d.d(), c.seconds) << c.effort << " s at " << c.percent << " %";
        // Multiplying back never gives less effort than was asked for.
        EXPECT_GE((d * Efficiency(c.percent)).e(), c.effort);
    }
}

TEST(Efficiency, MultiplyingTruncates)
{
    EXPECT_EQ((WorkDuration(1) * Efficiency(99)).e(), 0);
    EXPECT_EQ((WorkDuration(7201) * Efficiency(33)).e(), 2376);
    EXPECT_EQ(Efficiency(50) + Efficiency(70), Efficiency(120));
}

TEST(DateTime, WeekdaysAndOrdering)
{
    EXPECT_EQ(DateTime::weekday(0), 1);
    EXPECT_EQ(DateTime::weekday(-1), 0);
    EXPECT_EQ(DateTime::weekday(-7), 1);
    EXPECT_EQ(DateTime::weekday(-730000), 3);
    EXPECT_EQ(DateTime(730000, int64_t{0}).weekday(), 6);

    EXPECT_LT(DateTime(5, 86399), DateTime(6, 0));
    EXPECT_LT(DateTime(5, 100), DateTime(5, 101));
    EXPECT_GT(DateTime(-1, 90000), DateTime(-2, 0));
    EXPECT_EQ(DateTime(6574, TimeOfDay(8, 30, 0)).debugDescription(), "6574@08:30:00");
    EXPECT_LT(DateTime::distantPast, DateTime::distantFuture);
}

class DateTimeConversion : public ::testing::Test {
protected:
    void SetUp() override { Calendar::setCachedCalendarTimeZone("UTC"); }
};

TEST_F(DateTimeConversion, SystemDateTimeOfDayIsTruncated)
{
    const DateTime d(SystemDate(36000.9));
    EXPECT_EQ(d, DateTime(0, 36000));
    EXPECT_EQ(DateTime::date(1), SystemDate(86400));
}

TEST_F(DateTimeConversion, RoundTripsThroughModelDate)
{
    for (const DateTime d : {DateTime(0, 0), DateTime(6574, 30600), DateTime(-730000, 0), DateTime(12, 86400)}) {
        const Ref<ZKDateTime> model = d.toZKDateTime();
        EXPECT_EQ(DateTime(*model), d) << d.debugDescription();
    }
    EXPECT_EQ(DateTime(ZKDateTime(3, 100.75)), DateTime(3, 100));
}
