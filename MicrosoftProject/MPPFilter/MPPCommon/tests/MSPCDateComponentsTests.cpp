#include "MicrosoftProject/MPPFilter/MPPCommon/MSPCDateComponents.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/tests/DateTestSupport.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

MSPCDateComponents wallClock(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute)
{
    MSPCDateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return c;
}

} // namespace

TEST(MSPCDateComponents, UTCFlagFollowsTheOffset)
{
    MSPCDateComponents fresh;
    EXPECT_TRUE(fresh.isUTC());
    EXPECT_EQ(fresh.timeZoneHour(), 0);
    EXPECT_EQ(fresh.timeZoneMinute(), 0);

    struct Case {
        int64_t hour, minute;
        bool isUTC;
    } cases[] = {{0, 30, false}, {0, 0, true}, {-3, -30, false}, {1, 0, false}};
    for (const Case& k : cases) {
        MSPCDateComponents c;
        c.setIsUTC(!k.isUTC);
        c.setTimeZoneHour(k.hour);
        c.setTimeZoneMinute(k.minute);
        c.fixUTC();
        EXPECT_EQ(c.isUTC(), k.isUTC) << k.hour << ":" << k.minute;
    }
}

TEST(MSPCDateComponents, ConvertsBetweenZonesKeepingTheInstant)
{
    MSPCDateComponents c = wallClock(2010, 1, 5, 8, 0);
    c.setIsUTC(false);
    c.setTimeZoneHour(1);
    ASSERT_EQ(c.convertToUTC(), kMSPAllDateTimeUnits);
    EXPECT_EQ(c, wallClock(2010, 1, 5, 7, 0));

    ASSERT_EQ(c.convertToTimeZoneForSecondsFromGMT(-19800), kMSPAllDateTimeUnits);
    EXPECT_EQ(*c.day, 5);
    EXPECT_EQ(*c.hour, 1);
    EXPECT_EQ(*c.minute, 30);
    EXPECT_FALSE(c.isUTC());
    EXPECT_EQ(c.timeZoneHour(), -5);
    EXPECT_EQ(c.timeZoneMinute(), -30);
    EXPECT_EQ(*c.instant(), utc(2010, 1, 5, 7));

    // Across midnight and the year's end.
    MSPCDateComponents late = wallClock(2010, 12, 31, 23, 30);
    ASSERT_EQ(late.convertToTimeZoneForSecondsFromGMT(3600), kMSPAllDateTimeUnits);
    EXPECT_EQ(late, [] {
        MSPCDateComponents e = wallClock(2011, 1, 1, 0, 30);
        e.setIsUTC(false);
        e.setTimeZoneHour(1);
        return e;
    }());
}

TEST(MSPCDateComponents, RefusedConversionsLeaveTheFieldsAlone)
{
    MSPCDateComponents wideOffset = wallClock(2010, 1, 5, 8, 0);
    wideOffset.setIsUTC(false);
    wideOffset.setTimeZoneHour(int64_t(1) << 60);  // from a hostile text; must not overflow
    MSPCDateComponents farYear = wallClock(int64_t(1) << 50, 1, 5, 8, 0);

    for (MSPCDateComponents* c : {&wideOffset, &farYear}) {
        const MSPCDateComponents before = *c;
        EXPECT_EQ(c->convertToTimeZoneForSecondsFromGMT(3600), kMSPNotFound);
        EXPECT_EQ(c->convertToSystemTimezone(), kMSPNotFound);
        EXPECT_EQ(*c, before);
    }
    MSPCDateComponents c = wallClock(2010, 1, 5, 8, 0);
    EXPECT_EQ(c.convertToTimeZoneForSecondsFromGMT(90000), kMSPNotFound);
    EXPECT_EQ(*c.hour, 8);
}

TEST(MSPCDateComponents, SystemZoneOffsetAtTheDate)
{
    struct Case {
        const char* zone;
        SystemDate date;
        int64_t hour, minute;
        bool isUTC;
    } cases[] = {
        {"Europe/Berlin", utc(2012, 1, 2, 12), 1, 0, false},
        {"Europe/Berlin", utc(2012, 7, 2, 12), 2, 0, false},
        {"Asia/Kolkata", utc(2012, 1, 2, 12), 5, 30, false},
        {"America/St_Johns", utc(2012, 1, 2, 12), -3, -30, false},
        {"UTC", utc(2012, 7, 2, 12), 0, 0, true},
    };
    for (const Case& k : cases) {
        ZoneScope zone(k.zone);
        MSPCDateComponents c = wallClock(2000, 1, 1, 0, 0);
        ASSERT_EQ(c.forceSystemTimezoneforDate(k.date), kMSPAllDateTimeUnits);
        EXPECT_EQ(c.timeZoneHour(), k.hour) << k.zone;
        EXPECT_EQ(c.timeZoneMinute(), k.minute) << k.zone;
        EXPECT_EQ(c.isUTC(), k.isUTC) << k.zone;
        EXPECT_EQ(*c.year, 2000) << "clock fields stay";
    }
    // Without a date the fields name it: summer in Berlin.
    ZoneScope zone("Europe/Berlin");
    MSPCDateComponents summer = wallClock(2012, 7, 2, 8, 0);
    summer.forceSystemTimezoneforDate(std::nullopt);
    EXPECT_EQ(summer.timeZoneHour(), 2);
}

TEST(MSPCDateComponents, ConvertsToTheSystemZone)
{
    ZoneScope zone("Europe/Berlin");
    MSPCDateComponents c = wallClock(2012, 1, 2, 7, 0);
    ASSERT_EQ(c.convertToSystemTimezone(), kMSPAllDateTimeUnits);
    EXPECT_EQ(*c.hour, 8);
    EXPECT_EQ(c.timeZoneHour(), 1);
    EXPECT_FALSE(c.isUTC());
}

TEST(MSPCDateComponents, Descriptions)
{
    EXPECT_EQ(dateComponentsDescription(DateComponents()),
              "NSDateComponents:\n  era=-1\n  year=-1\n  month=-1\n  day=-1\n  hour=-1\n  minute=-1\n  second=-1"
              "\n  week=-1\n  weekday=-1\n  weekdayOrdinal=-1\n  quarter=-1");
    MSPCDateComponents c = wallClock(2010, 1, 5, 8, 0);
    c.setIsUTC(false);
    c.setTimeZoneHour(-3);
    c.setTimeZoneMinute(-30);
    const std::string text = c.description();
    EXPECT_EQ(text.rfind("MSPCDateComponents:\n  era=-1\n  year=2010\n  month=1", 0), 0u) << text;
    EXPECT_NE(text.find("\n  quarter=-1\n  isUTC=0\n  timeZoneHour=-3\n  timeZoneMinute=-30"), std::string::npos)
        << text;
}
