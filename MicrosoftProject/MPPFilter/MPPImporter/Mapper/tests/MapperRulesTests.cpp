// The rules of the import mappers that need no MPP file: identifiers and
// hammock links, notes and custom fields, the currency pattern, elapsed
// durations, merging of timephased runs, recurrence rules and first
// occurrences of calendar exceptions, and the events cut from a day.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPICalendarMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIHammockTaskMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIIdMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIProjectMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITaskMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITimephasedDataMapper.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zk {
namespace {

std::string xml(const Ref<HNMSPCXMLElement>& element)
{
    return element ? element->XMLStringWithOptions(HNMSPCXMLNodeCompactEmptyElement) : std::string("(none)");
}

SystemDate utc(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0)
{
    DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    parts.second = 0;
    return *Calendar("UTC").dateFromComponents(parts);
}

TEST(ImportIdentifiers, MapUIDsAndRefuseNegativeOnes)
{
    HNMSPIIdMapper ids;
    EXPECT_EQ(ids.taskIdFromMspdiUID("0"), "t0");
    EXPECT_EQ(ids.resourceIdFromMspdiUID("12"), "r12");
    EXPECT_EQ(ids.taskIdFromMspdiUID(""), "");
    EXPECT_THROW(ids.taskIdFromMspdiUID("-1"), std::logic_error);
    EXPECT_THROW(ids.resourceIdFromMspdiUID("-65535"), std::logic_error);
}

TEST(ImportHammocks, LinkOnceAllThreeAreKnownWhateverTheOrder)
{
    HNMSPIHammockTaskMapper hammocks;
    Ref<HNMSPCXMLElement> first = HNMSPCXMLNode::elementWithName("task");
    hammocks.addPostHammockTaskWithName("t3");
    hammocks.addPreHammockTaskWithName("t1");
    EXPECT_EQ(first->childCount(), 0u);
    hammocks.addHammockTask(first);
    EXPECT_EQ(xml(first), "<task><prerequisite-task idref=\"t1\"/><prerequisite-task idref=\"t3\" kind=\"SF\"/></task>");

    // The next hammock starts from nothing: without its end marker it stays unlinked.
    Ref<HNMSPCXMLElement> second = HNMSPCXMLNode::elementWithName("task");
    hammocks.addPreHammockTaskWithName("t5");
    hammocks.addHammockTask(second);
    EXPECT_EQ(second->childCount(), 0u);
}

TEST(ImportNotes, OneParagraphPerLine)
{
    HNMSPINoteMapper notes;
    EXPECT_EQ(xml(notes.newNoteFromMSPNotes("a\n\nb")),
              "<note><text><p><run><lit>a</lit></run></p><p><run><lit/></run></p><p><run><lit>b</lit></run></p>"
              "</text></note>");
    EXPECT_EQ(xml(notes.newNoteFromMSPNotes("a\r\nb\n")),
              "<note><text><p><run><lit>a</lit></run></p><p><run><lit>b</lit></run></p></text></note>");
    EXPECT_EQ(xml(notes.newNoteFromMSPNotes("\x01\x02")), "<note><text/></note>");
}

TEST(ImportCustomFields, ValuesAndKeyLists)
{
    MSPIUserDataTOCElements table;
    HNMSPIUserDataMapper mapper(table);
    MSPICustomFieldValues values = {{"Text1", std::string("x")}, {"Flag1", std::nullopt}};
    EXPECT_EQ(xml(mapper.newUserDataFromDictionary(values)), "<user-data><key>Text1</key><string>x</string></user-data>");
    EXPECT_EQ(xml(mapper.newUserDataFromDictionary({{"Flag1", std::nullopt}})), "(none)");
    EXPECT_FALSE(mapper.setUserDataTOCElementsForTag(std::string("task-user-data-keys"), {}));

    EXPECT_TRUE(mapper.setUserDataTOCElementsForTag(std::string("task-user-data-keys"), values));
    EXPECT_TRUE(mapper.setUserDataTOCElementsForTag(std::string("task-user-data-keys"), {{"Cost1", std::string("2")}}));
    EXPECT_EQ(xml(table[std::string("task-user-data-keys")]), "<user-data><key>Cost1</key><null/></user-data>");
    EXPECT_TRUE(mapper.setUserDataTOCElementsForTag(std::nullopt, values));
    EXPECT_EQ(xml(table[std::nullopt]), "<user-data><key>Text1</key><string>x</string><key>Flag1</key><null/></user-data>");
}

TEST(ImportFrame, CurrencyPattern)
{
    struct Case {
        const char* symbol;
        int64_t digits;
        int64_t position;
        const char* pattern;
    };
    for (const Case& c : std::vector<Case>{{"$", 2, 0, "$1,234.56"},
                                           {"$", 2, 3, "1,234.56 $"},
                                           {"$", 0, 0, "$1,234"},
                                           {"€", 9, 1, "1,234.56789€"},
                                           {"kr", 1, 2, "kr 1,234.5"}})
        EXPECT_EQ(HNMSPIMapper::currencyPattern(c.symbol, c.digits, c.position), c.pattern);
}

TEST(ImportTasks, ElapsedDurations)
{
    double effort = 0;
    EXPECT_EQ(HNMSPITaskMapper::mapElapsedDuration(172800, 8, &effort), "2.000ed");
    EXPECT_DOUBLE_EQ(effort, 57600);
    EXPECT_EQ(HNMSPITaskMapper::mapElapsedDuration(28800, 8, &effort), "0.333ed");
    EXPECT_EQ(HNMSPITaskMapper::mapElapsedDuration(7200, 6, &effort), "2.000eh");
    EXPECT_DOUBLE_EQ(effort, 7200);
    EXPECT_EQ(HNMSPITaskMapper::mapElapsedDuration(604800, 10, &effort), "1.000ew");
    EXPECT_DOUBLE_EQ(effort, 144000);
    EXPECT_EQ(HNMSPITaskMapper::mapElapsedDuration(5, 99, &effort), "5.000es");
}

// Runs of eight working hours on Monday 5, Tuesday 6 and Thursday 8 March 2012.
MSPITimephasedDataInfo run(const char* start, const char* finish, const char* value)
{
    return MSPITimephasedDataInfo("T", 1, start, finish, value ? std::optional<std::string_view>(value) : std::nullopt);
}

TEST(ImportSplitTasks, TouchingRunsJoinAndGapsSplit)
{
    const HNMSPEScheduleCalendar& calendar = HNMSPEScheduleCalendar::standardCalendar();
    std::vector<MSPITimephasedDataInfo> merged = HNMSPITimephasedDataMapper::mergedRuns(
        {run("2012-03-08T08:00:00", "2012-03-08T17:00:00", "PT8H0M0S"),
         run("2012-03-05T08:00:00", "2012-03-06T08:00:00", "PT8H0M0S"),
         run("2012-03-06T08:00:00", "2012-03-06T17:00:00", "PT8H0M0S"),
         run("2012-03-07T08:00:00", "2012-03-07T09:00:00", "PT0H0M0S"),
         run("2012-03-07T10:00:00", "2012-03-07T11:00:00", nullptr)},
        calendar);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_DOUBLE_EQ(merged[0].duration(), 16 * 3600);
    EXPECT_EQ(HNMSPIDateTimeUtilities::mppToMspdiDateTime(*merged[0].endDate()), "2012-03-06T17:00:00");

    // Overlapping runs of two assignments: the working time of their union;
    // a run inside a longer one does not cut it short.
    merged = HNMSPITimephasedDataMapper::mergedRuns(
        {run("2012-03-05T08:00:00", "2012-03-06T17:00:00", "PT16H0M0S"),
         run("2012-03-05T13:00:00", "2012-03-05T17:00:00", "PT4H0M0S"),
         run("2012-03-06T13:00:00", "2012-03-07T17:00:00", "PT12H0M0S")},
        calendar);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_DOUBLE_EQ(merged[0].duration(), 24 * 3600);
    EXPECT_EQ(HNMSPIDateTimeUtilities::mppToMspdiDateTime(*merged[0].endDate()), "2012-03-07T17:00:00");
}

TEST(ImportCalendars, RecurrenceRules)
{
    struct Case {
        int32_t freq;
        int32_t count;
        std::vector<int64_t> parameters;
        const char* rule;
    };
    for (const Case& c : std::vector<Case>{
             {1, 1, {}, ""},
             {7, 3, {2}, "FREQ=DAILY;INTERVAL=2;COUNT=3"},
             {6, 10, {2, 0b0001010}, "FREQ=WEEKLY;INTERVAL=2;COUNT=10;BYDAY=MO,WE"},
             {6, 4, {1, 0}, "FREQ=WEEKLY;INTERVAL=1;COUNT=4"},
             {5, 6, {1, 4, 5}, "FREQ=MONTHLY;INTERVAL=1;COUNT=6;BYDAY=-1FR"},
             {4, 2, {3, 15}, "FREQ=MONTHLY;INTERVAL=3;COUNT=2;BYMONTHDAY=15"},
             {3, 5, {2, 4, 0}, "FREQ=YEARLY;INTERVAL=1;COUNT=5;BYMONTH=3;BYDAY=-1SU"},
             {2, 5, {0, 11, 25}, "FREQ=YEARLY;INTERVAL=1;COUNT=5;BYMONTH=12;BYMONTHDAY=25"}})
        EXPECT_EQ(HNMSPICalendarMapper::newReoccurenceRule(c.freq, c.count, c.parameters), c.rule) << c.freq;
}

TEST(ImportCalendars, FirstOccurrences)
{
    struct Case {
        int32_t freq;
        std::vector<int64_t> parameters;
        SystemDate from;
        SystemDate first;
    };
    // 1 March 2012 was a Thursday.
    for (const Case& c : std::vector<Case>{
             {7, {1}, utc(2012, 3, 1), utc(2012, 3, 1)},
             {5, {1, 4, 5}, utc(2012, 3, 1), utc(2012, 3, 30)},      // last Friday of March
             {5, {2, 0, 1}, utc(2012, 3, 10), utc(2012, 5, 7)},      // first Monday, two months on
             {4, {1, 15}, utc(2012, 3, 1), utc(2012, 3, 15)},
             {4, {1, 15}, utc(2012, 3, 15), utc(2012, 3, 15)},
             {4, {1, 15}, utc(2012, 3, 20), utc(2012, 4, 15)},
             {3, {2, 4, 0}, utc(2012, 1, 10), utc(2012, 3, 25)},     // last Sunday of March
             {3, {2, 4, 0}, utc(2012, 4, 1), utc(2013, 3, 31)},
             {2, {0, 11, 25}, utc(2012, 12, 26), utc(2013, 12, 25)},
             {6, {1, 0b0100000}, utc(2012, 3, 1), utc(2012, 3, 2)},  // Friday of the same week
             {6, {1, 0b0010000}, utc(2012, 3, 1), utc(2012, 3, 1)},  // Thursday itself
             {6, {2, 0b0000010}, utc(2012, 3, 1), utc(2012, 3, 12)}})  // Monday, two weeks on
        EXPECT_EQ(HNMSPICalendarMapper::firstOccurrenceDate(c.freq, c.parameters, c.from).timeIntervalSinceReferenceDate,
                  c.first.timeIntervalSinceReferenceDate)
            << c.freq << " from " << HNMSPIDateTimeUtilities::mppToMspdiDateTime(c.from);
}

TEST(ImportCalendars, DaysCutIntoTimeOffAndOvertime)
{
    Ref<HNMSPCXMLElement> overtime = HNMSPCXMLNode::elementWithName("calendar");
    Ref<HNMSPCXMLElement> offtime = HNMSPCXMLNode::elementWithName("calendar");
    HNMSPICalendarMapper::addEvents(utc(2012, 3, 5), utc(2012, 3, 5), {}, "", *overtime, *offtime);
    EXPECT_EQ(xml(offtime), "<calendar><event start=\"2012-03-05T00:00:00Z\" end=\"2012-03-05T23:59:00Z\"/></calendar>");
    EXPECT_EQ(overtime->childCount(), 0u);

    offtime = HNMSPCXMLNode::elementWithName("calendar");
    HNMSPICalendarMapper::addEvents(utc(2012, 3, 5), utc(2012, 3, 7), {{8 * 60, 12 * 60}}, "FREQ=DAILY;INTERVAL=1;COUNT=1",
                                    *overtime, *offtime);
    EXPECT_EQ(xml(offtime),
              "<calendar><event start=\"2012-03-05T00:00:00Z\" end=\"2012-03-07T08:00:00Z\" rrule=\"FREQ=DAILY;INTERVAL=1;COUNT=1\"/>"
              "<event start=\"2012-03-05T12:00:00Z\" end=\"2012-03-07T23:59:00Z\" rrule=\"FREQ=DAILY;INTERVAL=1;COUNT=1\"/></calendar>");
    EXPECT_EQ(xml(overtime),
              "<calendar><event start=\"2012-03-05T08:00:00Z\" end=\"2012-03-07T12:00:00Z\" rrule=\"FREQ=DAILY;INTERVAL=1;COUNT=1\"/></calendar>");
}

TEST(ImportCalendars, AvailabilityGapsOfADayOrMoreAreTimeOff)
{
    Ref<HNMSPCXMLElement> offtime = HNMSPCXMLNode::elementWithName("calendar");
    HNMSPICalendarMapper::addCalendarEventFromAvailability({{utc(2012, 3, 1), utc(2012, 3, 5), 1}}, *offtime);
    EXPECT_EQ(offtime->childCount(), 0u);
    HNMSPICalendarMapper::addCalendarEventFromAvailability(
        {{utc(2012, 3, 1), utc(2012, 3, 5), 1}, {utc(2012, 3, 5, 23), utc(2012, 3, 9), 1},
         {utc(2012, 3, 10, 23), utc(2012, 3, 12), 1}},
        *offtime);
    EXPECT_EQ(xml(offtime),
              "<calendar><event start=\"2012-03-09T00:00:00Z\" end=\"2012-03-10T23:00:00Z\"/></calendar>");
}

TEST(ImportGroups, ChildReferencesGoAfterTheTypeAndBeforeTheNote)
{
    Ref<HNMSPCXMLElement> scenario = HNMSPCXMLNode::elementWithName("scenario");
    Ref<HNMSPCXMLElement> group = scenario->addChildElementWithName("task");
    group->addChildElementWithName("type", "group");
    group->addChildElementWithName("recalculate", "effort");
    group->addChildElementWithName("note");
    for (const char* id : {"t3", "t4"}) {
        Ref<HNMSPCXMLElement> reference = HNMSPCXMLNode::elementWithName("child-task");
        reference->setAttributeWithName("idref", std::string_view(id));
        HNMSPIProjectMapper::addChildTaskRef(reference, group);
    }
    EXPECT_EQ(xml(group), "<task><type>group</type><recalculate>effort</recalculate><child-task idref=\"t3\"/>"
                          "<child-task idref=\"t4\"/><note/></task>");

    Ref<HNMSPCXMLElement> empty = HNMSPCXMLNode::elementWithName("task");
    EXPECT_THROW(HNMSPIProjectMapper::addChildTaskRef(HNMSPCXMLNode::elementWithName("child-task"), empty),
                 std::logic_error);
}

} // namespace
} // namespace zk
