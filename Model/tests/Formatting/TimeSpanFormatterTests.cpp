#include "Model/Formatting/ZKTimeSpanFormatter.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

Ref<VFXMLDocument> parseSpanXML(const std::string& xml)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(document) << error.localizedDescription;
    return document;
}

float secondsOf(const ZKTimeSpanObjectValue& value)
{
    if (const float* seconds = std::get_if<float>(&value))
        return *seconds;
    if (const VFTimeSpan* span = std::get_if<VFTimeSpan>(&value))
        return span->floatValue();
    return -1;
}

void displayOnly(ZKTimeSpanFormatter& f, bool h, bool d, bool w, bool m, bool y)
{
    f.setDisplaySeconds(false);
    f.setDisplayMinutes(false);
    f.setDisplayHours(h);
    f.setDisplayDays(d);
    f.setDisplayWeeks(w);
    f.setDisplayMonths(m);
    f.setDisplayYears(y);
}

} // namespace

TEST(ZKTimeSpanFormatter, HoursPerDaySetsTheLargerUnitsAndStaysAboveZero)
{
    ZKTimeSpanFormatter f;
    f.setHoursPerDay(8);
    EXPECT_EQ(f.hoursPerWeek(), 40);
    EXPECT_EQ(f.hoursPerMonth(), 160);
    EXPECT_EQ(f.hoursPerYear(), 1920);
    EXPECT_EQ(f.timeIntervalPerDay(), 8 * 3600);

    f.setHoursPerDay(0);
    EXPECT_FLOAT_EQ(f.hoursPerDay(), 0.1f);
    EXPECT_FLOAT_EQ(f.hoursPerWeek(), 0.5f);
    EXPECT_FLOAT_EQ(f.hoursPerMonth(), 2);
    EXPECT_FLOAT_EQ(f.hoursPerYear(), 24);

    f.setHoursPerWeek(-3);
    EXPECT_FLOAT_EQ(f.hoursPerWeek(), 0.1f);
    f.setTimeIntervalPerDay(7.5f * 3600);
    EXPECT_FLOAT_EQ(f.hoursPerDay(), 7.5f);
    EXPECT_FLOAT_EQ(f.hoursPerWeek(), 37.5f);
}

TEST(ZKTimeSpanFormatter, ReadsBareUnitsAndRefusesNegativeSpans)
{
    ZKTimeSpanFormatter f;
    f.setShouldReturnNumber(true);
    ZKTimeSpanObjectValue value;
    std::string error;
    ASSERT_TRUE(f.getObjectValue(&value, "d", &error)) << error;
    EXPECT_FLOAT_EQ(secondsOf(value), 8 * 3600);

    EXPECT_FALSE(f.getObjectValue(&value, "-2d", &error));
    EXPECT_EQ(error, "Negative time intervals are not supported in Zarvik.  Found \"-2d\" in input");

    // The reason is the base's for the text with the leading "1".
    std::string baseReason;
    EXPECT_FALSE(f.timeSpanValueForString("1x", &baseReason));
    EXPECT_FALSE(f.getObjectValue(&value, "x", &error));
    EXPECT_EQ(error, baseReason);

    f.setShouldReturnNumber(false);
    ASSERT_TRUE(f.getObjectValue(&value, "2d", &error));
    ASSERT_TRUE(std::holds_alternative<VFTimeSpan>(value));
    EXPECT_EQ(std::get<VFTimeSpan>(value).days(), 2);

    std::string editing;
    EXPECT_TRUE(f.isPartialStringValid("3h", &editing, nullptr));
    EXPECT_EQ(editing, "3h");
    EXPECT_FALSE(f.isPartialStringValid("-3h", nullptr));
}

TEST(ZKTimeSpanFormatter, SelectionsShowTheirCommonValueOnly)
{
    ZKTimeSpanFormatter f;
    const std::string eightHours = f.stringForObjectValue(Value(8 * 3600.0));
    ASSERT_FALSE(eightHours.empty());
    struct Case {
        ValueArray values;
        std::string expected;
    } cases[] = {
        {{Value(8 * 3600.0), Value(8 * 3600.0), Value(8 * 3600.0)}, eightHours},
        {{Value(8 * 3600.0)}, eightHours},
        {{Value(1.0), Value(2.0)}, ""},
        {{}, ""},
        {{Value("8h"), Value("8h")}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.stringForObjectValue(Value(c.values)), c.expected) << c.values.size() << " values";
}

TEST(ZKTimeSpanFormatter, StepsByTheDisplayedUnits)
{
    ZKTimeSpanFormatter f;
    f.setShouldReturnNumber(true);
    const float hour = 3600, day = 8 * hour, week = 40 * hour, year = 1920 * hour;
    const ZKTimeSpanObjectValue zero = 0.0f;

    displayOnly(f, true, true, false, false, false);
    EXPECT_FLOAT_EQ(secondsOf(f.stepUpValue(zero)), hour);
    EXPECT_FLOAT_EQ(secondsOf(f.largeStepUpValue(zero)), day);

    displayOnly(f, false, true, true, false, false);
    EXPECT_FLOAT_EQ(secondsOf(f.stepUpValue(zero)), day);
    EXPECT_FLOAT_EQ(secondsOf(f.largeStepUpValue(zero)), week);

    displayOnly(f, false, false, false, false, true);
    EXPECT_FLOAT_EQ(secondsOf(f.stepUpValue(zero)), year);
    EXPECT_FLOAT_EQ(secondsOf(f.largeStepUpValue(zero)), 10 * year);

    // Only days: a large step changes nothing, the value comes back as it was.
    displayOnly(f, false, true, false, false, false);
    const ZKTimeSpanObjectValue two = 2 * hour;
    EXPECT_FLOAT_EQ(secondsOf(f.largeStepUpValue(two)), 2 * hour);

    // Stepping 2h down by a day never goes below zero.
    f.setShouldReturnNumber(false);
    VFTimeSpan twoHours(f);
    twoHours.setHours(2);
    EXPECT_FLOAT_EQ(secondsOf(f.stepDownValue(twoHours)), 0);
}

TEST(ZKTimeSpanFormatter, XMLAttributesRoundTripAndFlagsAreWrittenOnlyWhenTrue)
{
    ZKTimeSpanFormatter f;
    f.setHoursPerDay(7.5f);
    f.setHoursPerWeek(30);
    displayOnly(f, true, true, false, false, false);
    VFXMLDocument document("duration-format");
    ASSERT_TRUE(f.writeContentsXML(document, nullptr, nullptr));
    const std::string xml = document.xmlString();
    EXPECT_NE(xml.find("<duration-format hours-per-day=\"7.5\" hours-per-week=\"30\" hours-per-month=\"150\" "
                       "hours-per-year=\"1800\" hours=\"true\" days=\"true\"/>"),
              std::string::npos)
        << xml;

    ZKTimeSpanFormatter read;
    VFXMLCursor cursor = parseSpanXML(xml)->cursor();
    ASSERT_TRUE(read.readContentsXML(cursor, nullptr, nullptr));
    EXPECT_EQ(read.archiveDictionary(), f.archiveDictionary());
}

TEST(ZKTimeSpanFormatter, MissingOrHostileAttributesReadAsTheSmallestHours)
{
    struct Case {
        const char* xml;
        float day, week;
        bool hours;
    } cases[] = {
        {"<effort-format hours-per-day=\"7.5\"/>", 7.5f, 0.1f, false},
        {"<effort-format hours-per-day=\"-4\" hours-per-week=\"1e300\" hours=\"1\"/>", 0.1f, 0.1f, true},
        {"<effort-format hours-per-day=\"nonsense\" hours-per-week=\"40\" hours=\"yes\"/>", 0.1f, 40, false},
    };
    for (const Case& c : cases) {
        ZKTimeSpanFormatter f;
        VFXMLCursor cursor = parseSpanXML(c.xml)->cursor();
        ASSERT_TRUE(f.readContentsXML(cursor, nullptr, nullptr));
        EXPECT_FLOAT_EQ(f.hoursPerDay(), c.day) << c.xml;
        EXPECT_FLOAT_EQ(f.hoursPerWeek(), c.week) << c.xml;
        EXPECT_FLOAT_EQ(f.hoursPerYear(), 0.1f) << c.xml;
        EXPECT_EQ(f.displayHours(), c.hours) << c.xml;
        EXPECT_FALSE(f.displayDays()) << c.xml;
    }
}

TEST(ZKTimeSpanFormatter, PropertyListRoundTripsAndMissingKeysFallBack)
{
    ZKTimeSpanFormatter f;
    f.setHoursPerDay(6);
    f.setHoursPerYear(1000);
    displayOnly(f, false, true, true, false, false);
    ZKTimeSpanFormatter copy;
    copy.loadFromArchiveDictionary(f.archiveDictionary());
    EXPECT_EQ(copy.archiveDictionary(), f.archiveDictionary());
    EXPECT_FLOAT_EQ(copy.hoursPerYear(), 1000);

    ZKTimeSpanFormatter sparse;
    sparse.loadFromArchiveDictionary({{"hoursPerDay", Value(8.0)}, {"displayDays", Value(true)}});
    EXPECT_FLOAT_EQ(sparse.hoursPerDay(), 8);
    EXPECT_FLOAT_EQ(sparse.hoursPerWeek(), 0.1f);
    EXPECT_TRUE(sparse.displayDays());
    EXPECT_FALSE(sparse.displayHours());
}
