#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/SystemDateXML.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

SystemDate local(const Calendar& calendar, int64_t y, int64_t mo, int64_t d, int64_t h = 0, int64_t mi = 0,
                 int64_t s = 0)
{
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return *calendar.dateFromComponents(c);
}

} // namespace

TEST(DateFormatterTest, FixedPatternsFormatAndReadBack)
{
    const Calendar berlin("Europe/Berlin");
    struct Case {
        const char* pattern;
        SystemDate date;
        const char* text;
    };
    const Case cases[] = {
        {"yyyyMMdd", local(berlin, 2001, 1, 1), "20010101"},
        {"yyyyMMdd", local(berlin, 987, 6, 5, 23, 59), "09870605"},
        {"yyyyMMddHHmmss", local(berlin, 2023, 10, 29, 2, 30, 7), "20231029023007"},
        {"yyyyMMddHHmm", local(berlin, 2024, 2, 29, 17, 5), "202402291705"},
        {"h:mm", local(berlin, 2023, 5, 1, 13, 30), "1:30"},
        {"h:mm", local(berlin, 2023, 5, 1, 0, 5), "12:05"},
        {"h:mm", local(berlin, 2023, 5, 1, 11, 0), "11:00"},
    };
    for (const Case& c : cases) {
        const DateFormatter formatter(c.pattern, berlin);
        EXPECT_EQ(formatter.stringFromDate(c.date), c.text) << c.pattern;
        auto parsed = formatter.dateFromString(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(formatter.stringFromDate(*parsed), c.text);
    }
    EXPECT_EQ(DateFormatter("yyyyMMdd", berlin).dateFromString("20231029"), local(berlin, 2023, 10, 29));
    EXPECT_EQ(DateFormatter("h:mm", berlin).dateFromString("9:15"), local(berlin, 2001, 1, 1, 9, 15));
}

TEST(DateFormatterTest, ParsingIsStrict)
{
    const Calendar utc("UTC");
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case bad[] = {
        {"yyyyMMdd", ""},          {"yyyyMMdd", "2001011"},     {"yyyyMMdd", "200101011"},
        {"yyyyMMdd", "2001-1-1"},  {"yyyyMMdd", "2001O101"},    {"yyyyMMdd", "20011301"},
        {"yyyyMMdd", "20010001"},  {"yyyyMMdd", "20010230"},    {"yyyyMMdd", "20230229"},
        {"yyyyMMdd", "20010100"},  {"yyyyMMdd", " 20010101"},   {"yyyyMMdd", "+2010101"},
        {"yyyyMMddHHmmss", "20010101240000"}, {"yyyyMMddHHmmss", "20010101006000"},
        {"yyyyMMddHHmmss", "20010101000060"}, {"yyyyMMddHHmm", "2001010112"},
        {"h:mm", "0:30"},          {"h:mm", "13:00"},           {"h:mm", "1:3"},
        {"h:mm", "1-30"},          {"h:mm", "01:30x"},
    };
    for (const Case& c : bad)
        EXPECT_EQ(DateFormatter(c.pattern, utc).dateFromString(c.text), std::nullopt) << c.pattern << " " << c.text;
    EXPECT_TRUE(DateFormatter("yyyyMMdd", utc).dateFromString("20240229"));
}

TEST(DateFormatterTest, UnsupportedPatternIsInvalid)
{
    const DateFormatter formatter("EEEE d MMMM");
    EXPECT_FALSE(formatter.isValid());
    EXPECT_EQ(formatter.stringFromDate(SystemDate(0)), "");
    EXPECT_EQ(formatter.dateFromString("Monday 1 January"), std::nullopt);
}

TEST(DateFormatterTest, FollowsTheSharedCalendarAndItsClockChanges)
{
    const std::string original = Calendar::cachedCalendar().timeZoneName();
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("America/Santiago"));
    const DateFormatter formatter("yyyyMMddHHmm");
    // Santiago skipped 00:00-01:00 on 3 September 2023: midnight moves
    // forward by the gap.
    const auto midnight = DateFormatter("yyyyMMdd").dateFromString("20230903");
    ASSERT_TRUE(midnight);
    EXPECT_EQ(formatter.stringFromDate(*midnight), "202309030100");
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Asia/Kolkata"));
    EXPECT_EQ(formatter.stringFromDate(SystemDate(0)), "200101010530");
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone(original));
}

TEST(SystemDateXMLTest, WritesUTCAndReadsBackExactly)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {-1, "2000-12-31T23:59:59Z"},
        {0.25, "2001-01-01T00:00:00.25Z"},
        {-0.5, "2000-12-31T23:59:59.5Z"},
        {700297200, "2023-03-12T07:00:00Z"},
        {-63113904000, "0001-01-01T00:00:00Z"},
        {-63177062400, "-0001-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmlString(SystemDate(c.seconds)), c.text);
        EXPECT_EQ(systemDateFromXMLString(c.text), SystemDate(c.seconds)) << c.text;
    }
    // Arbitrary fractions survive the round trip bit for bit.
    for (double t : {725846400.123456789, 1e-7, 123.1, -987654321.000001, std::nextafter(5.0, 6.0)}) {
        const std::string text = xmlString(SystemDate(t));
        EXPECT_EQ(systemDateFromXMLString(text), SystemDate(t)) << text;
    }
}

TEST(SystemDateXMLTest, ReadsZoneDesignatorsAndRefusesMalformedText)
{
    EXPECT_EQ(systemDateFromXMLString("2001-01-01T01:00:00+01:00"), SystemDate(0));
    EXPECT_EQ(systemDateFromXMLString("2000-12-31T19:00:00-05:00"), SystemDate(0));
    EXPECT_EQ(systemDateFromXMLString("2001-01-01T00:00:00"), SystemDate(0));
    EXPECT_EQ(systemDateFromXMLString("2000-12-31T24:00:00Z"), SystemDate(0));
    for (const char* bad : {"", "2001-01-01", "2001-01-01T00:00Z", "2001-13-01T00:00:00Z", "2001-02-29T00:00:00Z",
                            "2001-01-01T00:60:00Z", "2001-01-01T24:00:01Z", "2001-01-01T00:00:00.Z",
                            "2001-01-01T00:00:00ZZ", "2001-01-01T00:00:00+1:00", "2001-01-01T00:00:00+15:00",
                            "2001-01-01 00:00:00Z", "01-01-01T00:00:00Z", "9999999-01-01T00:00:00Z",
                            "2001-01-01T00:00:00.1234567890123456789Z"})
        EXPECT_EQ(systemDateFromXMLString(bad), std::nullopt) << bad;
}

TEST(SystemDateXMLTest, DescriptionIsUTC)
{
    EXPECT_EQ(systemDateDescription(SystemDate(0)), "2001-01-01 00:00:00 +0000");
    EXPECT_EQ(systemDateDescription(SystemDate(-0.5)), "2000-12-31 23:59:59 +0000");
}
