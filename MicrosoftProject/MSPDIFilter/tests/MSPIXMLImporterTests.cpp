#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/MSPIXMLImporter.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

class MSPIXMLImporterTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("mspdi-import-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    MSPIInfo info() const
    {
        return {{kInfoZKLXTemplateUrl, std::string(ZK_TEST_DATA_DIR) + "/Template.zklx"},
                {kInfoMSPProjectName, "Plan"}};
    }
    fs::path write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder_ / name) << text;
        return folder_ / name;
    }
    // Imports the text; the log lines land in `log`.
    bool import(const std::string& text, std::vector<std::string>* log = nullptr, MSPIInfo settings = {})
    {
        if (settings.empty())
            settings = info();
        ScopedLogCapture capture;
        MSPIXMLImporter importer(settings);
        bool result = importer.importFromMspdiURL(write("plan.xml", text), folder_ / "Plan.zklx");
        destination_ = importer.destination();
        if (log)
            for (const auto& line : capture.lines())
                log->push_back(line.message);
        return result;
    }
    Ref<HNMSPCXMLDocument> scenario(const std::string& name = "Actual.xml") const
    {
        return newXmlDocFromUrlStripNamespace((destination_ / name).string(), nullptr);
    }

    fs::path folder_;
    fs::path destination_;
};

const char* const kSmallPlan = R"(<?xml version="1.0"?>
<Project xmlns="http://schemas.microsoft.com/project">
  <SaveVersion>14</SaveVersion>
  <Title>Small</Title>
  <ScheduleFromStart>1</ScheduleFromStart>
  <StartDate>2010-03-01T08:00:00</StartDate>
  <CalendarUID>1</CalendarUID>
  <Calendars>
    <Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID>
      <WeekDays>
        <WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>
        <WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>
          <WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>
      </WeekDays>
      <Exceptions><Exception><TimePeriod><FromDate>2010-03-04T00:00:00</FromDate><ToDate>2010-03-09T23:59:00</ToDate></TimePeriod>
        <Type>1</Type><DayWorking>0</DayWorking></Exception></Exceptions>
    </Calendar>
  </Calendars>
  <Tasks>
    <Task><UID>0</UID><Name>Small</Name><OutlineLevel>0</OutlineLevel><Summary>1</Summary><Type>1</Type>
      <Start>2010-03-01T08:00:00</Start><Finish>2010-03-02T17:00:00</Finish></Task>
    <Task><UID>1</UID><Name>Phase</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary><Type>1</Type>
      <Duration>PT16H0M0S</Duration></Task>
    <Task><UID>2</UID><Name>Dig</Name><OutlineLevel>2</OutlineLevel><Type>0</Type><Duration>PT8H0M0S</Duration>
      <FixedCost>1250</FixedCost><ConstraintType>4</ConstraintType><ConstraintDate>2010-03-02T08:00:00</ConstraintDate>
      <Notes>a

b</Notes></Task>
    <Task><UID>5</UID><Name>Done</Name><OutlineLevel>2</OutlineLevel><Type>2</Type><Duration>PT0H0M0S</Duration>
      <PredecessorLink><PredecessorUID>2</PredecessorUID><Type>1</Type><LinkLag>4800</LinkLag><LagFormat>7</LagFormat></PredecessorLink>
      <PredecessorLink><PredecessorUID>99</PredecessorUID><Type>1</Type></PredecessorLink></Task>
  </Tasks>
  <Resources>
    <Resource><UID>0</UID><Name>Unassigned</Name></Resource>
    <Resource><UID>3</UID><Name>Ann</Name><Type>1</Type><CostPerUse>5000</CostPerUse></Resource>
  </Resources>
  <Assignments>
    <Assignment><UID>1</UID><TaskUID>2</TaskUID><ResourceUID>3</ResourceUID><Units>-1</Units></Assignment>
    <Assignment><UID>2</UID><TaskUID>5</TaskUID><ResourceUID>-65535</ResourceUID><Units>1</Units></Assignment>
  </Assignments>
</Project>
)";

TEST_F(MSPIXMLImporterTests, MapsTasksResourcesLinksAndCalendar)
{
    std::vector<std::string> log;
    ASSERT_TRUE(import(kSmallPlan, &log));
    Ref<HNMSPCXMLDocument> actual = scenario();
    ASSERT_TRUE(actual);
    auto text = [&](const char* path) { return actual->rootElement()->stringValueForXQuery(path, nullptr).value_or("?"); };
    auto count = [&](const char* path) { return actual->rootElement()->objectsForXQuery(path, nullptr).size(); };
    // The project summary task gives its dates to the top task and is dropped.
    EXPECT_EQ(count("task[@id='t0']"), 0u);
    EXPECT_EQ(text("task[@id='t-1']/child-task/@idref"), "t1");
    EXPECT_EQ(text("task[@id='t1']/type"), "group");
    EXPECT_EQ(count("task[@id='t1']/child-task"), 2u);
    EXPECT_EQ(text("task[@id='t2']/type"), "task");
    EXPECT_EQ(text("task[@id='t2']/recalculate"), "duration");
    // Costs are held in hundredths.
    EXPECT_EQ(text("task[@id='t2']/static-cost"), "12.500000");
    // The constraint is the task's last child.
    EXPECT_EQ(count("task[@id='t2']/*[last()][self::start-no-earlier-than]"), 1u);
    EXPECT_EQ(text("task[@id='t2']/note/text"), "a\n\nb");
    EXPECT_EQ(text("task[@id='t2']/assignment/@idref"), "r3");
    EXPECT_EQ(text("task[@id='t2']/assignment/@units"), "-1.000000");
    EXPECT_EQ(text("task[@id='t5']/type"), "milestone");
    // The link to a task that does not exist is left out; the lag counts
    // tenths of minutes.
    EXPECT_EQ(count("task[@id='t5']/prerequisite-task"), 1u);
    EXPECT_EQ(text("task[@id='t5']/prerequisite-task/@kind"), "FS");
    EXPECT_EQ(text("task[@id='t5']/prerequisite-task/lead-time"), "28800");
    EXPECT_EQ(count("task[@id='t5']/assignment"), 0u);
    // Resource 0 is not imported.
    EXPECT_EQ(count("resource"), 2u);
    EXPECT_EQ(text("resource[@id='r3']/cost-per-use"), "50.00");
    EXPECT_EQ(text("resource[@id='r3']/units-available"), "1.000000");
    // The project calendar: Sunday off, Monday 8-12, and the exception from
    // Thursday to Tuesday cut at the end of the week.
    EXPECT_EQ(count("resource[@id='r-1']/schedule/schedule-day"), 2u);
    EXPECT_EQ(text("resource[@id='r-1']/schedule/schedule-day[2]/time-span/@end-time"), "43200");
    EXPECT_EQ(count("resource[@id='r-1']/schedule/calendar[@name='Time Off']/event"), 2u);
    EXPECT_EQ(text("resource[@id='r-1']/schedule/calendar[@name='Time Off']/event[2]/@start"), "2010-03-07T00:00:00Z");

    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((destination_ / "__TOC.xml").string(), nullptr);
    auto tocText = [&](const char* path) { return toc->rootElement()->stringValueForXQuery(path, nullptr).value_or("?"); };
    EXPECT_EQ(tocText("project/title"), "Small");
    EXPECT_EQ(tocText("project/next-task-id"), "6");
    EXPECT_EQ(tocText("project/next-resource-id"), "4");
    EXPECT_EQ(tocText("window/editing-scenario"), actual->rootElement()->attributeForName("id")->stringValue());
    EXPECT_EQ(tocText("window/task-view/outline/expanded-items/@idrefs"), "t1");
    EXPECT_FALSE(fs::exists(destination_ / "Baseline.xml"));
}

// Recurring exceptions become one event with their rule from the first
// occurrence; a working exception's hours replace the day's, so the gaps
// around them are time off; a type MS Project does not write gives nothing.
TEST_F(MSPIXMLImporterTests, MapsRecurringAndWorkingExceptions)
{
    std::string plan = kSmallPlan;
    const std::string exceptions = R"(
        <Exception><TimePeriod><FromDate>2001-01-01T00:00:00</FromDate><ToDate>2001-02-13T23:59:00</ToDate></TimePeriod>
          <Occurrences>4</Occurrences><Type>6</Type><Period>2</Period><DaysOfWeek>4</DaysOfWeek><DayWorking>0</DayWorking></Exception>
        <Exception><TimePeriod><FromDate>2010-01-01T00:00:00</FromDate><ToDate>2010-03-06T23:59:00</ToDate></TimePeriod>
          <Occurrences>3</Occurrences><Type>5</Type><Period>1</Period><MonthItem>9</MonthItem><MonthPosition>0</MonthPosition>
          <DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>09:00:00</FromTime><ToTime>13:00:00</ToTime></WorkingTime>
          <WorkingTime><FromTime>14:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes></Exception>
        <Exception><TimePeriod><FromDate>2010-03-10T00:00:00</FromDate><ToDate>2010-03-10T23:59:00</ToDate></TimePeriod>
          <Type>1</Type><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>10:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime></WorkingTimes></Exception>
        <Exception><TimePeriod><FromDate>2011-01-01T00:00:00</FromDate><ToDate>2011-01-01T23:59:00</ToDate></TimePeriod>
          <Type>9</Type><DayWorking>0</DayWorking></Exception>
        <Exception><TimePeriod><FromDate>2012-01-02T00:00:00</FromDate><ToDate>2012-01-03T23:59:00</ToDate></TimePeriod>
          <Occurrences>2</Occurrences><Type>7</Type><Period>99999999999</Period><DayWorking>0</DayWorking></Exception>)";
    plan.insert(plan.find("</Exceptions>"), exceptions);
    ASSERT_TRUE(import(plan));
    Ref<HNMSPCXMLDocument> actual = scenario();
    ASSERT_TRUE(actual);
    auto events = [&](const char* calendar) {
        std::vector<std::string> found;
        for (const Value& value : actual->rootElement()->objectsForXQuery(
                 std::string("resource[@id='r-1']/schedule/calendar[@name='") + calendar + "']/event", nullptr)) {
            Ref<HNMSPCXMLElement> event = xqObjectAs<HNMSPCXMLElement>(value);
            auto attribute = [&](const char* name) {
                Ref<HNMSPCXMLNode> node = event->attributeForName(name);
                return node ? node->stringValue().value_or("") : std::string();
            };
            // Dates to the second; the zone's label depends on the machine.
            found.push_back(attribute("start").substr(0, 19) + " " + attribute("end").substr(0, 19) + " " +
                            attribute("rrule"));
        }
        return found;
    };
    EXPECT_EQ(events("Time Off"), (std::vector<std::string>{
        // The one-off exception of the plan, cut at the end of the week.
        "2010-03-04T00:00:00 2010-03-06T23:59:59 ",
        "2010-03-07T00:00:00 2010-03-09T23:59:59 ",
        // Every second week on Tuesday, from the first Tuesday.
        "2001-01-02T00:00:00 2001-02-13T23:59:59 FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU",
        // The first Saturday of each month, working 9-13 and 14-17.
        "2010-01-02T00:00:00 2010-03-06T09:00:00 FREQ=MONTHLY;INTERVAL=1;COUNT=3;BYDAY=1SA",
        "2010-01-02T13:00:00 2010-03-06T14:00:00 FREQ=MONTHLY;INTERVAL=1;COUNT=3;BYDAY=1SA",
        "2010-01-02T17:00:00 2010-03-06T23:59:59 FREQ=MONTHLY;INTERVAL=1;COUNT=3;BYDAY=1SA",
        // One day working 10-12 only.
        "2010-03-10T00:00:00 2010-03-10T10:00:00 ",
        "2010-03-10T12:00:00 2010-03-10T23:59:59 ",
        // A recurrence MS Project cannot write is read as its whole range.
        "2012-01-02T00:00:00 2012-01-03T23:59:59 ",
    }));
    EXPECT_EQ(events("Overtime"), (std::vector<std::string>{
        "2010-01-02T09:00:00 2010-03-06T13:00:00 FREQ=MONTHLY;INTERVAL=1;COUNT=3;BYDAY=1SA",
        "2010-01-02T14:00:00 2010-03-06T17:00:00 FREQ=MONTHLY;INTERVAL=1;COUNT=3;BYDAY=1SA",
        "2010-03-10T10:00:00 2010-03-10T12:00:00 ",
    }));
}

// Custom fields are named by their alias, else as an MPP file names them,
// and numbers, durations and dates read as the MPP import writes them.
TEST_F(MSPIXMLImporterTests, NamesAndWritesCustomFieldsAsTheMppImport)
{
    std::string plan = kSmallPlan;
    plan.insert(plan.find("  <Tasks>"), R"(<ExtendedAttributes>
    <ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1</FieldName></ExtendedAttribute>
    <ExtendedAttribute><FieldID>188743734</FieldID><FieldName>Text2</FieldName><Alias>Owner</Alias></ExtendedAttribute>
    <ExtendedAttribute><FieldID>188743767</FieldID><FieldName>Number1</FieldName><CFType>8</CFType></ExtendedAttribute>
    <ExtendedAttribute><FieldID>188743783</FieldID><FieldName>Duration1</FieldName><CFType>3</CFType></ExtendedAttribute>
    <ExtendedAttribute><FieldID>188743945</FieldID><FieldName>Date1</FieldName><CFType>4</CFType></ExtendedAttribute>
    <ExtendedAttribute><FieldID>205520904</FieldID><FieldName>Text1</FieldName></ExtendedAttribute>
  </ExtendedAttributes>
)");
    const std::string taskFields = R"(<ExtendedAttribute><FieldID>188743731</FieldID><Value>plain</Value></ExtendedAttribute>
      <ExtendedAttribute><FieldID>188743734</FieldID><Value>Ann</Value></ExtendedAttribute>
      <ExtendedAttribute><FieldID>188743767</FieldID><Value>9</Value></ExtendedAttribute>
      <ExtendedAttribute><FieldID>188743783</FieldID><Value>PT1H30M0S</Value></ExtendedAttribute>
      <ExtendedAttribute><FieldID>188743945</FieldID><Value>2014-01-01T09:00:00</Value></ExtendedAttribute>)";
    plan.insert(plan.find("<Notes>"), taskFields);
    plan.insert(plan.find("<CostPerUse>5000</CostPerUse>"),
                "<ExtendedAttribute><FieldID>205520904</FieldID><Value>room</Value></ExtendedAttribute>");
    ASSERT_TRUE(import(plan));
    Ref<HNMSPCXMLDocument> actual = scenario();
    ASSERT_TRUE(actual);
    auto fields = [&](const std::string& item) {
        std::vector<std::string> found;
        for (const Value& value : actual->rootElement()->objectsForXQuery(item + "/user-data/*", nullptr))
            if (Ref<HNMSPCXMLElement> element = xqObjectAs<HNMSPCXMLElement>(value))
                found.push_back(element->stringValue().value_or(""));
        return found;
    };
    EXPECT_EQ(fields("task[@id='t2']"),
              (std::vector<std::string>{"TASK_TEXT1", "plain", "Owner", "Ann", "TASK_NUMBER1", "9.000000",
                                        "TASK_DURATION1", "1:30:00", "TASK_DATE1", "2014-01-01 09:00:00 +0000"}));
    EXPECT_EQ(fields("resource[@id='r3']"), (std::vector<std::string>{"RESOURCE_TEXT1", "room"}));
}

TEST_F(MSPIXMLImporterTests, BadInputFailsWithItsReasonAndLeavesNoScenario)
{
    std::string plan = kSmallPlan;
    std::string noNamespace = plan;
    const std::string declaration = " xmlns=\"http://schemas.microsoft.com/project\"";
    noNamespace.replace(noNamespace.find(declaration), declaration.size(), "");
    std::string unknownType = plan;
    unknownType.replace(unknownType.find("<Type>0</Type>"), 14, "<Type>3</Type>");
    // An external entity is neither fetched nor expanded.
    std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                         plan.substr(plan.find("<Project"));
    entity.replace(entity.find("<Title>Small</Title>"), 20, "<Title>&x;</Title>");
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    for (const Case& test : {Case{"truncated", plan.substr(0, plan.size() / 2), "Failed to build XML DOM"},
                             Case{"not XML", "PK\x03\x04 zip", "Failed to build XML DOM"},
                             Case{"no MSPDI namespace", noNamespace, "not a valid MSPDI document"},
                             Case{"unknown task type", unknownType, "Unexpected MSPDI Task Type: 3"}}) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> log;
        EXPECT_FALSE(import(test.text, &log));
        std::string all;
        for (const std::string& line : log)
            all += line + "\n";
        EXPECT_NE(all.find(test.reason), std::string::npos) << all;
        EXPECT_NE(all.find("Exception: "), std::string::npos) << all;
    }
    if (import(entity)) {
        EXPECT_EQ(scenario()->XMLString().find("root:"), std::string::npos);
        Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((destination_ / "__TOC.xml").string(), nullptr);
        EXPECT_EQ(toc->XMLString().find("root:"), std::string::npos);
    }
}

TEST_F(MSPIXMLImporterTests, ChecksNamesAndNeverOverwrites)
{
    MSPIInfo noTemplate = {{kInfoMSPProjectName, "Plan"}};
    std::vector<std::string> log;
    EXPECT_FALSE(import(kSmallPlan, &log, noTemplate));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("URL of Template zklx document not specified."), std::string::npos);

    MSPIXMLImporter importer(info());
    fs::path source = write("plan.MSPXML", kSmallPlan);
    EXPECT_FALSE(importer.importFromMspdiURL(source, folder_ / "x.ZKLX"));
    fs::create_directories(folder_ / "Plan.zklx");
    fs::create_directories(folder_ / "Plan-1.zklx");
    ASSERT_TRUE(importer.importFromMspdiURL(source, folder_ / "Plan.zklx"));
    EXPECT_EQ(importer.destination(), folder_ / "Plan-2.zklx");
    EXPECT_TRUE(fs::exists(folder_ / "Plan-2.zklx" / "Actual.xml"));
    EXPECT_TRUE(fs::is_empty(folder_ / "Plan.zklx"));
}

TEST_F(MSPIXMLImporterTests, BaselineScenarioHoldsOnlyObjectsWithThatBaseline)
{
    std::string plan = kSmallPlan;
    plan.replace(plan.find("<Notes>"), 7,
                 "<Baseline><Number>1</Number><Duration>PT24H0M0S</Duration></Baseline><Notes>");
    ASSERT_TRUE(import(plan));
    Ref<HNMSPCXMLDocument> baseline = scenario("Baseline1.xml");
    ASSERT_TRUE(baseline);
    auto count = [&](const char* path) { return baseline->rootElement()->objectsForXQuery(path, nullptr).size(); };
    EXPECT_EQ(count("task[@id='t2']"), 1u);
    EXPECT_EQ(count("task[@id='t5']"), 0u);
    EXPECT_EQ(baseline->rootElement()->stringValueForXQuery("task[@id='t2']/effort", nullptr), "86400");
    // The actual plan keeps its own values.
    EXPECT_EQ(scenario()->rootElement()->stringValueForXQuery("task[@id='t2']/effort", nullptr), "28800");
    EXPECT_FALSE(fs::exists(destination_ / "Baseline.xml"));
    Ref<HNMSPCXMLDocument> toc = newXmlDocFromUrlStripNamespace((destination_ / "__TOC.xml").string(), nullptr);
    EXPECT_EQ(toc->rootElement()->stringValueForXQuery("window/comparison-scenario", nullptr),
              baseline->rootElement()->attributeForName("id")->stringValue());
}

// Every MS Project XML file of the shared test data imports.
TEST_F(MSPIXMLImporterTests, EveryMspdiFileOfTheTestDataImports)
{
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp";
    if (!fs::exists(data))
        GTEST_SKIP() << "no shared test data at " << data;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        ScopedLogCapture capture;
        MSPIXMLImporter importer(info());
        bool imported = importer.importFromMspdiURL(entry.path(), folder_ / (entry.path().stem().string() + ".zklx"));
        std::string all;
        for (const auto& line : capture.lines())
            if (line.level >= LogLevel::Error)
                all += line.message + "\n";
        EXPECT_TRUE(imported) << all;
        fs::remove_all(importer.destination());
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace zk
