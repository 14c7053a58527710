#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCDateTimeConverter.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MSPExtensions.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/tests/DateTestSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zk;

using Converter = HNMSPCDateTimeConverter;

TEST(HNMSPCDateTimeConverter, ReadsMspdiTextsAsLocalTime)
{
    ZoneScope zone("Europe/Berlin");
    struct Case {
        const char* text;
        std::optional<SystemDate> date;
    } cases[] = {
        {" 2010-01-05T08:00:00\n", utc(2010, 1, 5, 7)},
        {"2010-07-05T08:00:00", utc(2010, 7, 5, 6)},
        {"2010-01-05", utc(2010, 1, 4, 23)},
        {"2010-01-05T08:00:00Z", std::nullopt},
        {"2010-01-05T08:00:00.000", std::nullopt},
        {"2010-01-05T08:00", std::nullopt},
        {"2010-02-30T08:00:00", std::nullopt},
        {"2010-01-05T24:00:00", std::nullopt},
        {"x2010-01-05T08:00:0", std::nullopt},
        {"2010-01-05 T08:00:00", std::nullopt},
        {"", std::nullopt},
        {" \r\n\t", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Converter::mppFromMspdiDateTime(k.text), k.date) << k.text;
    EXPECT_EQ(Converter::mppFromMspdiDateOnly("2010-01-05T08:00:00"), std::nullopt);
}

TEST(HNMSPCDateTimeConverter, ReadsZklxTextsWithTheirZone)
{
    ZoneScope zone("Europe/Berlin");
    struct Case {
        const char* text;
        std::optional<SystemDate> date;
    } cases[] = {
        {"2010-01-05T08:00:00.000Z", utc(2010, 1, 5, 8)},
        {"2010-01-05T08:00:00Z", utc(2010, 1, 5, 8)},
        {"2010-01-05T08:00:00.000+01:00", utc(2010, 1, 5, 7)},
        {"2010-01-05T08:00:00.000-05:30:00", utc(2010, 1, 5, 13, 30)},
        {"2010-01-05T08:00:00+01:00:00", utc(2010, 1, 5, 7)},
        {"2010-01-05T08:00:00+0100", utc(2010, 1, 5, 7)},
        {"2010-01-05T08:00:00-01", utc(2010, 1, 5, 9)},
        {"\t2010-01-05T08:00:00Z \n", utc(2010, 1, 5, 8)},
        {"2010-01-05", utc(2010, 1, 4, 23)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2010-01-05T08:00:00", std::nullopt},
        {"2010-01-05T08:00:00.Z", std::nullopt},
        {"2010-01-05T08:00:00+25:00", std::nullopt},
        {"2010-01-05T08:00:00+01:60", std::nullopt},
        {"2010-01-05T08:00:00+01:", std::nullopt},
        {"2010-01-05T08:00:00+01:0", std::nullopt},
        {"2010-01-05T08:00:00+01:00:00:00", std::nullopt},
        {"2010-01-05T08:00:00+01:00\n+02:00", std::nullopt},
        {"2010-01-05T08:00:00Zjunk", std::nullopt},
        {"T", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Converter::mppFromZklxDateTime(k.text), k.date) << k.text;
    // Fractions of a second are kept.
    EXPECT_EQ(Converter::mppFromZklxDateTime("2010-01-05T08:00:00.250Z"),
              utc(2010, 1, 5, 8).dateByAddingTimeInterval(0.25));
}

TEST(HNMSPCDateTimeConverter, WritesZklxTextsInTheSystemZoneOrUTC)
{
    const SystemDate eight = utc(2010, 1, 5, 8);
    struct Case {
        const char* zone;
        bool forceUTC;
        const char* dateTime;
        const char* date;
    } cases[] = {
        {"Europe/Berlin", true, "2010-01-05T08:00:00Z", "2010-01-05"},
        {"Europe/Berlin", false, "2010-01-05T09:00:00+01:00:00", "2010-01-05"},
        {"UTC", false, "2010-01-05T08:00:00+00:00:00", "2010-01-05"},
        {"America/New_York", false, "2010-01-05T03:00:00-05:00:00", "2010-01-05"},
        {"Asia/Kolkata", false, "2010-01-05T13:30:00+05:30:00", "2010-01-05"},
        {"Pacific/Kiritimati", false, "2010-01-05T22:00:00+14:00:00", "2010-01-05"},
        {"Pacific/Pago_Pago", false, "2010-01-04T21:00:00-11:00:00", "2010-01-04"},
    };
    for (const Case& k : cases) {
        ZoneScope zone(k.zone);
        EXPECT_EQ(Converter::zklxFromMppDateTime(eight, k.forceUTC), k.dateTime) << k.zone;
        EXPECT_EQ(Converter::zklxFromMppDateOnly(eight, k.forceUTC), k.date) << k.zone;
        // What is written reads back as the same instant.
        EXPECT_EQ(Converter::mppFromZklxDateTime(k.dateTime), eight) << k.zone;
    }
    EXPECT_EQ(Converter::zklxFromMppDateTime(std::nullopt), std::nullopt);
    EXPECT_EQ(Converter::zklxFromMppDateOnly(std::nullopt, true), std::nullopt);
}

TEST(HNMSPCDateTimeConverter, RewritesFormatterZones)
{
    struct Case {
        const char* text;
        bool forceUTC;
        const char* result;
    } cases[] = {
        {"2010-01-05", false, "2010-01-05T00:00:00Z"},
        {"2010-01-05T08:00:00", true, "2010-01-05T08:00:00Z"},
        {"2010-01-05T08:00:00+0000", true, "2010-01-05T08:00:00Z"},
        {"2010-01-05T08:00:00+0100", false, "2010-01-05T08:00:00+01:00:00"},
        {"2010-01-05T08:00:00-053000", false, "2010-01-05T08:00:00-05:30:00"},
        {"2010-01-05T08:00:00-05300", false, "2010-01-05T08:00:00-05:30:00"},
        {"2010-01-05T08:00:00+0100000", false, "2010-01-05T08:00:00+0100000Z"},
        {"+0100", false, "+01:00:00"},
        {"0100", false, "0100T00:00:00Z"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Converter::ensureISOTimeZoneFormat(k.text, k.forceUTC), k.result) << k.text;
    try {
        Converter::ensureISOTimeZoneFormat("", false);
        ADD_FAILURE() << "an empty text must be refused";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No date string specified.");
    }
}

TEST(HNMSPCDateTimeConverter, TwoStepConversions)
{
    ZoneScope zone("Europe/Berlin");
    EXPECT_EQ(Converter::zklxFromMspdiDateTime("2010-01-05T08:00:00"), "2010-01-05T08:00:00+01:00:00");
    EXPECT_EQ(Converter::zklxFromMspdiDateTime("2010-01-05T08:00:00", true), "2010-01-05T07:00:00Z");
    EXPECT_EQ(Converter::mspdiFromZklxDateTime("2010-01-05T07:00:00Z"), "2010-01-05T08:00:00");
    EXPECT_EQ(Converter::mspdiFromZklxDateTime("2010-01-05T08:00:00+01:00:00"), "2010-01-05T08:00:00");
    EXPECT_EQ(Converter::zklxFromMspdiDateOnly("2010-01-05"), "2010-01-05");
    EXPECT_EQ(Converter::mspdiFromZklxDateOnly("2010-01-05"), "2010-01-05");
    EXPECT_EQ(Converter::mspdiFromMppDateOnly(utc(2010, 1, 4, 23, 30)), "2010-01-05");
    for (const char* bad : {"no date", "", "2010-13-01T00:00:00", "2010-01-05T08:00:00+01:00"}) {
        EXPECT_EQ(Converter::zklxFromMspdiDateTime(bad), std::nullopt) << bad;
        EXPECT_EQ(Converter::zklxFromMspdiDateOnly(bad), std::nullopt) << bad;
    }
    for (const char* bad : {"no date", "", "2010-01-05T08:00:00"})
        EXPECT_EQ(Converter::mspdiFromZklxDateTime(bad), std::nullopt) << bad;
}

TEST(MSPExtensions, AdvancesOverTheStandardWeek)
{
    ZoneScope zone("UTC");
    // 2012-01-06 is a Friday: 16:00 plus two working hours is Monday 09:00.
    const SystemDate friday = utc(2012, 1, 6, 16);
    EXPECT_EQ(dateAdvancedByDuration(friday, 7200, true, nullptr), utc(2012, 1, 9, 9));
    EXPECT_EQ(dateAdvancedByDuration(utc(2012, 1, 9, 9), 7200, false, nullptr), friday);
    // Edge time: four hours from 08:00 stop at 12:00, or move on to 13:00.
    EXPECT_EQ(dateAdvancedByDuration(utc(2012, 1, 9, 8), 14400, true, true, nullptr), utc(2012, 1, 9, 12));
    EXPECT_EQ(dateAdvancedByDuration(utc(2012, 1, 9, 8), 14400, true, false, nullptr), utc(2012, 1, 9, 13));
    EXPECT_TRUE(isWorkingDayInCalendar(friday, nullptr));
    EXPECT_FALSE(isWorkingDayInCalendar(utc(2012, 1, 7, 10), nullptr));
    EXPECT_THROW(dateAdvancedByDuration(friday, -1, true, nullptr), std::logic_error);

    // A custom calendar is not supported yet: warned about, the standard week used.
    Ref<HNMSPEScheduleCalendar> empty = make<HNMSPEScheduleCalendar>();
    ScopedLogCapture log;
    EXPECT_EQ(dateAdvancedByDuration(friday, 7200, true, empty.get()), utc(2012, 1, 9, 9));
    EXPECT_TRUE(isWorkingDayInCalendar(friday, empty.get()));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("WARINING: Custom Calendars not supported to advance date by duration yet."));
    EXPECT_TRUE(log.contains("WARINING: Custom Calendars not supported to determine working days yet."));
}

TEST(MSPExtensions, RemovesLineFeedsOnly)
{
    EXPECT_EQ(stringByReplacingOccurrencesOfNewline("a\nb\r\nc"), "ab\rc");
    EXPECT_EQ(stringByReplacingOccurrencesOfNewline("\n\n"), "");
}
