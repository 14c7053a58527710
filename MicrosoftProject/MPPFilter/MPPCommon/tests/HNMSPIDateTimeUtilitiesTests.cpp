#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/tests/DateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace zk;

using U = HNMSPIDateTimeUtilities;

namespace {

// The message of the logic_error the call throws, or "<none>".
std::string failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "<none>";
}

} // namespace

TEST(HNMSPIDateTimeUtilities, ParsesDateTimeTexts)
{
    struct Case {
        const char* text;
        int64_t fields;
        const char* formatted;  // the record written back with the fields found
    } cases[] = {
        {"2012-01-02T08:00:00", 252, "2012-01-02T08:00:00"},
        {"2012-01-02", 28, "2012-01-02"},
        {"-2012-01-02", 28, "2012-01-02"},
        {"08:00:00", 224, "08:00:00"},
        {"08:00:00.5Z", 224 | kMSPUnitUTCDesignator, "08:00:00Z"},
        {"2012-01-02T08:00:00Z", 252 | kMSPUnitUTCDesignator, "2012-01-02T08:00:00Z"},
        {"2012-01-02T08:00:00-03:30", 252 | 0x600000, "2012-01-02T08:00:00-03:30"},
        {"2012-01-02T08:00:00+00:00", 252 | 0x600000, "2012-01-02T08:00:00+00:00"},
        {"2012-01-02T08:00:00.125+05:30", 252 | 0x600000, "2012-01-02T08:00:00+05:30"},
        {"2012-01-02T08:00:00+0100", 252, "2012-01-02T08:00:00"},
        {"hello", 0, ""},
        {"", kMSPNotFound, nullptr},
        {"123456789012345678-01-02T08:00:00", kMSPNotFound, nullptr},
        {"2012-01-02T08:00:00+1234567890123456:00", kMSPNotFound, nullptr},
    };
    for (const Case& k : cases) {
        MSPCDateComponents c;
        const int64_t fields = U::updateDateTimeComponents(c, k.text);
        EXPECT_EQ(fields, k.fields) << k.text;
        const std::optional<std::string> text = U::stringFromComponents(c, fields);
        if (k.formatted)
            EXPECT_EQ(text, k.formatted) << k.text;
        else
            EXPECT_EQ(text, std::nullopt) << k.text;
    }
    const std::optional<MSPCDateComponents> offset = U::componentsFromISODateTime("2012-01-02T08:00:00-03:30");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->timeZoneHour(), -3);
    EXPECT_EQ(offset->timeZoneMinute(), -30);
    EXPECT_FALSE(offset->isUTC());

    // A date must be followed by "T" and the time.
    EXPECT_EQ(failure([] {
                  MSPCDateComponents c;
                  U::updateDateTimeComponents(c, "2012-01-02 08:00:00");
              }),
              "");
    EXPECT_EQ(U::componentsFromISODateTime("2012-01-02 08:00:00"), std::nullopt);
    EXPECT_EQ(U::componentsFromISODateTime(std::string(300, '1')), std::nullopt);
    EXPECT_EQ(U::componentsFromISODateTime(std::string("2012-01-02T08:00:00\0Z", 21)), std::nullopt);
}

TEST(HNMSPIDateTimeUtilities, ParsesDurationsAndFormatsFieldSets)
{
    struct Case {
        const char* text;
        int64_t fields;
    } cases[] = {
        {"PT8H30M0S", 224}, {"P1DT8H0M0S", 16 | 224}, {"P1Y2M3DT", 28}, {"PT", 0},
        {"8H", kMSPNotFound}, {"P1D", kMSPNotFound}, {"", kMSPNotFound},
    };
    for (const Case& k : cases) {
        MSPCDateComponents c;
        EXPECT_EQ(U::updateDateTimeComponentsFromISODuration(c, k.text), k.fields) << k.text;
        EXPECT_EQ(U::isMspdiDuration(k.text), k.fields != kMSPNotFound) << k.text;
    }

    MSPCDateComponents c = *U::componentsFromISODateTime("2012-01-02T08:05:09-03:30");
    EXPECT_EQ(U::stringFromComponents(c, kMSPUnitYear | kMSPUnitTimeZoneHour), "2012--T-03:00");
    EXPECT_EQ(U::stringFromComponents(c, kMSPUnitMinute), "05:");
    // Offset fields whose bits are absent count 0.
    EXPECT_EQ(U::stringFromComponents(c, kMSPUnitUTCDesignator), "+00:00");
    EXPECT_EQ(U::stringFromComponents(c, 0), "");
}

TEST(HNMSPIDateTimeUtilities, PredicatesNeverRaise)
{
    struct Case {
        const char* text;
        bool iso, zklx, mspdi;
    } cases[] = {
        {"2012-01-02T08:00:00", true, false, true},
        {"2012-01-02T08:00:00Z", true, true, false},
        {"2012-01-02T08:00:00+01:00", true, true, false},
        {"2012-01-02", true, false, true},
        {"2012-01-02 08:00:00", false, false, false},
        {"hello", false, false, false},
        {"", false, false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(U::isIsoiDateTime(k.text), k.iso) << k.text;
        EXPECT_EQ(U::isZklxDateTime(k.text), k.zklx) << k.text;
        EXPECT_EQ(U::isMspdiDateTime(k.text), k.mspdi) << k.text;
    }
}

TEST(HNMSPIDateTimeUtilities, MovesDateTimesBetweenZones)
{
    {
        ZoneScope zone("Europe/Berlin");
        EXPECT_EQ(U::mspdiToZklxDateTime("2012-01-02T08:00:00"), "2012-01-02T08:00:00+01:00");
        EXPECT_EQ(U::mspdiToZklxDateTime("2012-07-02T08:00:00"), "2012-07-02T08:00:00+02:00");
        EXPECT_EQ(U::mspdiToZklxDateTime("2012-01-02T08:00:00-03:30"), "2012-01-02T08:00:00-03:30");
        EXPECT_EQ(U::zklxToMspdiDateTime("2012-01-02T07:00:00Z"), "2012-01-02T08:00:00");
        EXPECT_EQ(U::zklxToMspdiDateTime("2012-01-02T23:30:00Z"), "2012-01-03T00:30:00");
        EXPECT_EQ(U::zklxToMspdiDateOnly("2012-01-02T23:30:00Z"), "2012-01-03");
        EXPECT_EQ(U::zklxToMspdiDateStartTime("2012-01-02T23:30:00Z"), "2012-01-03T00:00:00");
        EXPECT_EQ(U::zklxToMspdiDateEndTime("2012-01-02T08:00:00+01:00"), "2012-01-02T23:59:59");
        EXPECT_EQ(U::zklxToMspdiDateTime("2012-01-02T07:00:00Z", kMSPTimeUnits | kMSPUnitUTCDesignator), "08:00:00");
        EXPECT_EQ(U::mppToZklxDateTime(utc(2012, 1, 2, 7)), "2012-01-02T08:00:00+01:00");
        EXPECT_EQ(U::mppToZklxDateTime(utc(2012, 1, 2, 7), Calendar("UTC")), "2012-01-02T07:00:00+01:00");
        EXPECT_EQ(U::mppToMspdiDateTime(utc(2012, 1, 2, 7)), "2012-01-02T08:00:00");
        EXPECT_EQ(U::mspdiToMppDateTime("2012-01-02T08:00:00"), utc(2012, 1, 2, 7));
        EXPECT_EQ(U::zklxToMppDateTime("2012-01-02T08:00:00"), utc(2012, 1, 2, 7));
        EXPECT_EQ(U::mspdiDateTimeToString("2012-01-02T08:00:00"), "2012-01-02 07:00:00 +0000");
        EXPECT_EQ(U::mspdiToZklxTimeOnly("2012-01-02T08:30:15"), "30615");
    }
    {
        ZoneScope zone("UTC");
        EXPECT_EQ(U::mspdiToZklxDateTime("2012-01-02T08:00:00"), "2012-01-02T08:00:00Z");
        EXPECT_EQ(U::mppToZklxDateTime(utc(2012, 1, 2, 8)), "2012-01-02T08:00:00Z");
    }
    // Minus three and a half hours names the instant 12600 s after the
    // same wall clock in UTC.
    EXPECT_EQ(U::zklxToMppDateTime("2012-01-02T08:00:00-03:30")->timeIntervalSinceDate(utc(2012, 1, 2, 8)), 12600);
    EXPECT_EQ(U::zklxToMppDateTime("2012-01-02T08:00:00.5Z"), utc(2012, 1, 2, 8));

    for (const char* empty : {""}) {
        EXPECT_EQ(U::mspdiToZklxDateTime(empty), std::nullopt);
        EXPECT_EQ(U::zklxToMppDateTime(empty), std::nullopt);
        EXPECT_EQ(U::mspdiToMppDateTime(empty), std::nullopt);
        EXPECT_EQ(U::zklxToMspdiDateTime(empty), std::nullopt);
        EXPECT_EQ(U::mspdiToZklxTimeOnly(empty), std::nullopt);
        EXPECT_EQ(U::mspdiDateTimeToString(empty), std::nullopt);
    }
}

TEST(HNMSPIDateTimeUtilities, BadDateTextsRaiseNamingTheText)
{
    const std::string tooLong(300, '1');
    const std::string mspdi = "Failed to make MSPCDateComponents from MSPDI date-time: '";
    const std::string zklx = "Failed to make MSPCDateComponents from ZKLX date-time: '";
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[] { U::mspdiToZklxDateTime("hello"); }, mspdi + "hello'."},
        {[] { U::mspdiToZklxDateTime("99999999999999-01-02T08:00:00"); }, mspdi + "99999999999999-01-02T08:00:00'."},
        {[&] { U::mspdiToZklxDateTime(tooLong); }, mspdi + tooLong + "'."},
        {[] { U::mspdiDateTimeToString("2012-99999999999999-02T08:00:00"); },
         mspdi + "2012-99999999999999-02T08:00:00'."},
        {[] { U::mspdiToMppDateTime("2012-01-02T08:00:00Z"); },
         "Not a valid MSPDI date-time: '2012-01-02T08:00:00Z' (time zone?)."},
        {[] { U::mspdiToMppDateTime("hello"); }, "Not a valid MSPDI date-time: 'hello' (time zone?)."},
        {[] { U::compareMspdiDateTime("2012-01-02T08:00:00", "x"); }, mspdi + "x'."},
        {[] { U::zklxToMppDateTime("2012-01-02T08:00:00+99:00"); }, zklx + "2012-01-02T08:00:00+99:00'."},
        {[] { U::zklxToMppDateTime("1234567890123-01-02T08:00:00Z"); }, zklx + "1234567890123-01-02T08:00:00Z'."},
        {[] { U::zklxToMspdiDateTime("2012-01-02T08:00:00+99:00"); }, zklx + "2012-01-02T08:00:00+99:00'."},
        {[] { U::zklxToMspdiDateOnly("?"); }, zklx + "?'."},
        {[] { U::mspdiToZklxTimeOnly("x"); }, "Failed to get time only value from MSPDI date-time: 'x'."},
        {[] { U::mspdiToZklxDateTime("2012-01-02x08:00:00"); }, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(failure(k.call), k.message);
}

TEST(HNMSPIDateTimeUtilities, ComparesMspdiDateTimes)
{
    using R = MSPComparisonResult;
    struct Case {
        const char* a;
        const char* b;
        R result;
    } cases[] = {
        {"", "2012-01-02T08:00:00", R::Ascending},
        {"2012-01-02T08:00:00", "", R::Descending},
        {"", "", R::Same},
        {"2012-01-02T08:00:00", "2012-01-02T09:00:00", R::Ascending},
        {"2012-01-03", "2012-01-02T23:59:59", R::Descending},
        {"2012-01-02T08:00:00Z", "2012-01-02T08:00:00+05:00", R::Same},
    };
    for (const Case& k : cases)
        EXPECT_EQ(U::compareMspdiDateTime(k.a, k.b), k.result) << k.a << " / " << k.b;
}

TEST(HNMSPIDateTimeUtilities, AdvancesByWorkingTime)
{
    ZoneScope zone("UTC");
    // 2012-01-06 is a Friday.
    EXPECT_EQ(U::isoDateTime("2012-01-06T16:00:00", 7200, true, nullptr), "2012-01-09T09:00:00Z");
    EXPECT_EQ(U::isoDateTime("2012-01-06T16:00:00", std::string_view("7200"), true, nullptr), "2012-01-09T09:00:00Z");
    EXPECT_EQ(U::isoDateTime("2012-01-09T09:00:00", 7200, false, nullptr), "2012-01-06T16:00:00Z");
    EXPECT_EQ(U::isoDateTime("", 7200, true, nullptr), std::nullopt);
    EXPECT_EQ(U::isoDateTime("hello", 7200, true, nullptr), std::nullopt);
    EXPECT_EQ(U::isoDateTime("99999999999999-01-06T16:00:00", 7200, true, nullptr), std::nullopt);
    EXPECT_THROW(U::isoDateTime("2012-01-06T16:00:00", std::string_view("-5"), true, nullptr), std::logic_error);

    EXPECT_TRUE(U::isWorkingDay("2012-01-06T16:00:00", nullptr));
    EXPECT_FALSE(U::isWorkingDay("2012-01-07", nullptr));
    for (const char* bad : {"", "hello", "2012-01-06 16:00:00", "99999999999999-01-06"})
        EXPECT_FALSE(U::isWorkingDay(bad, nullptr)) << bad;
    EXPECT_EQ(U::durationFromIsoDateTimeStart("2012-01-06", "2012-01-09", nullptr), 0);
}

TEST(HNMSPIDateTimeUtilities, ConvertsDurations)
{
    EXPECT_EQ(U::mppToMspdiDuration(30600), "PT8H30M0S");
    EXPECT_EQ(U::mppToZklxDuration(30600), "30600.00");
    EXPECT_EQ(U::mppToZklxDuration(0.125), "0.12");
    EXPECT_EQ(U::mspdiDurationInSecs("PT8H30M0S"), 30600);
    EXPECT_EQ(U::mspdiToZklxDuration("PT8H30M0S"), "30600");
    EXPECT_EQ(U::mspdiToMppDuration("PT8H30M0S"), 30600);
    EXPECT_EQ(U::mspdiToMppDuration("P1DT8H0M0S"), 0);
    EXPECT_EQ(U::mspdiDurationInSecs("P1DT8H0M0S"), 28800);
    EXPECT_EQ(U::mspdiDurationInSecs("PT100H"), 360000);
    EXPECT_EQ(U::mspdiToMppDuration("PTHMS"), 0);
    EXPECT_EQ(U::mspdiToMppDuration("PT1HMS"), 3600);
    EXPECT_EQ(U::mspdiToMppDuration(" PT1H0M0S"), 0);
    EXPECT_EQ(U::mspdiToMppDuration("PT1234567890123456H0M0S"), 0);
    EXPECT_EQ(U::mspdiToMppDuration(""), 0);
    EXPECT_EQ(U::mspdiDurationInSecs(""), -1);
    EXPECT_EQ(U::mspdiToZklxDuration(""), std::nullopt);
    EXPECT_EQ(U::mspdiDurationInSecs("PT999999999999999H59M59S"), 999999999999999 * 3600 + 3599);
    EXPECT_EQ(failure([] { U::mspdiDurationInSecs("8 hours"); }), "Failed to convert MSPDI duration: '8 hours'.");
    EXPECT_EQ(failure([] { U::mspdiToZklxDuration("PT1234567890123456H"); }),
              "Failed to convert MSPDI duration: 'PT1234567890123456H'.");

    struct Case {
        double seconds;
        const char* mspdi;
    } cases[] = {
        {30600.9, "PT8H30M0S"},
        {-90, "PT0H-1M-30S"},
        {NAN, "PT0H0M0S"},
        {1e20, "PT596523H14M7S"},
        {-1e20, "PT-596523H-14M-8S"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(U::mppToMspdiDuration(k.seconds), k.mspdi) << k.seconds;

    struct TextCase {
        const char* zklx;
        const char* mspdi;
    } texts[] = {
        {"30600", "PT8H30M0S"}, {" 3600.75", "PT1H0M0S"}, {"abc", "PT0H0M0S"}, {"99999999999", "PT596523H14M7S"},
    };
    for (const TextCase& k : texts)
        EXPECT_EQ(U::zklxToMspdiDuration(k.zklx), k.mspdi) << k.zklx;

    EXPECT_EQ(U::hourMinSecFromDuration(90061), "25:01:01");
    EXPECT_EQ(U::hourMinSecFromDuration(59.9), "00:00:59");
    EXPECT_EQ(U::hourMinSecFromDuration(NAN), "00:00:00");
}

TEST(HNMSPIDateTimeUtilities, WritesElapsedDurations)
{
    ZoneScope zone("UTC");
    const SystemDate start = utc(2012, 1, 2, 8);
    EXPECT_EQ(U::mapElapsedDurationFromStart(start, utc(2012, 1, 4, 11)), "2ed3eh");
    EXPECT_EQ(U::mapElapsedDurationFromStart(start, utc(2012, 1, 2, 8, 1, 5)), "1em5es");
    EXPECT_EQ(U::mapElapsedDurationFromStart(start, start), "");
    EXPECT_EQ(U::mapElapsedDurationFromStart(start, utc(2012, 1, 1, 7, 30)), "-1ed-30em");
}
