// The MS Project XML the export writes for small plans: project settings,
// tasks, links, constraints, assignments, resources, custom fields and
// calendars, and the driver's handling of scenarios and destinations.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/tests/ExportTestSupport.h"

#include <sys/stat.h>

namespace zk::test {
namespace {

const std::string kTopResource = "<resource id='r-1'><type>Group</type></resource>";

std::string topTask(const std::string& children) { return taskText("t-1", "<type>group</type>" + children); }

// The document text is written straight to a string; it must be the text
// libxml2 writes for the same tree, byte for byte.
TEST(MspdiDocumentText, IsTheTextLibxmlWrites)
{
    MSPEWriter writer;
    MSPENode root = writer.root();
    writer.add(root, "Name", "a < b & c > d\r\ne \xC3\xA9 \"q\" 'p'");
    writer.add(root, "Empty", "");
    writer.add(root, "Bare");
    MSPENode outer = writer.add(root, "Tasks");
    MSPENode task = writer.add(outer, "Task");
    writer.add(task, "UID", "1");
    MSPENode deep = writer.add(task, "Baseline");
    writer.add(deep, "Number", "0");
    writer.comment(task, "a comment");
    writer.add(writer.add(outer, "Task"), "UID", "2");
    writer.comment(root, "exported");
    EXPECT_EQ(writer.serialize(), writer.serializeWithLibxml());
}

TEST_F(ExportTest, ProjectSettingsFollowTheScenario)
{
    Ref<HNMSPCXMLDocument> plain = exportScenario(scenarioText(
        kTopResource + topTask("<child-task idref='t1'/>") + taskText("t1", "<title>A</title>") +
        "<start-date>2027-01-04T08:00:00Z</start-date>"));
    ASSERT_TRUE(plain) << log_;
    EXPECT_EQ(text(*plain, "SaveVersion"), "14");
    EXPECT_EQ(text(*plain, "Title"), "Test plan");
    EXPECT_EQ(text(*plain, "ScheduleFromStart"), "1");
    EXPECT_EQ(text(*plain, "StartDate"), "2027-01-04T08:00:00");
    EXPECT_EQ(count(*plain, "HonorConstraints"), 0u) << "no prerequisites";
    EXPECT_EQ(text(*plain, "CurrencyCode"), "USD");
    EXPECT_EQ(plain->rootElement()->childAtIndex(plain->rootElement()->childCount() - 1)->kind(),
              HNMSPCXMLCommentKind);

    Ref<HNMSPCXMLDocument> fixedEnd = exportScenario(
        scenarioText(kTopResource + topTask("<child-task idref='t1'/><child-task idref='t2'/>") + taskText("t1", "") +
                         taskText("t2", "<prerequisite-task idref='t1'/>"),
                     " fixed-end='yes'"),
        "<currency-format>1,234 kr</currency-format>");
    ASSERT_TRUE(fixedEnd) << log_;
    EXPECT_EQ(text(*fixedEnd, "ScheduleFromStart"), "0");
    EXPECT_EQ(count(*fixedEnd, "StartDate"), 0u);
    EXPECT_EQ(count(*fixedEnd, "FinishDate"), 1u) << "the current time";
    EXPECT_EQ(text(*fixedEnd, "HonorConstraints"), "1");
    EXPECT_EQ(text(*fixedEnd, "CurrencySymbol"), "kr");
    EXPECT_EQ(text(*fixedEnd, "CurrencySymbolPosition"), "3");
    EXPECT_EQ(text(*fixedEnd, "CurrencyDigits"), "0");
    EXPECT_EQ(text(*fixedEnd, "CurrencyCode"), "SEK");
}

TEST_F(ExportTest, TasksCarryTypesPrioritiesLinksAndConstraints)
{
    std::string tasks =
        taskText("t1", "<title>Units</title><priority>100</priority><recalculate>units</recalculate>") +
        taskText("t2", "<title>Lagged</title><priority>900</priority><prerequisite-task idref='t1'><lead-time>7200"
                       "</lead-time></prerequisite-task><prerequisite-task idref='t3' kind='SS'><lead-time "
                       "is-percentage='true'>0.25</lead-time></prerequisite-task>") +
        taskText("t3", "<title>Finish by</title><priority>500</priority>"
                       "<end-constraint-date>2027-01-08T17:00:00Z</end-constraint-date>") +
        taskText("t4", "<title>Start after</title><type>milestone</type>"
                       "<start-constraint-date>2027-01-05T08:00:00Z</start-constraint-date>");
    Ref<HNMSPCXMLDocument> document = exportScenario(scenarioText(
        kTopResource +
        topTask("<child-task idref='t1'/><child-task idref='t2'/><child-task idref='t3'/><child-task idref='t4'/>") +
        tasks));
    ASSERT_TRUE(document) << log_;
    // The top task is the project summary task, UID and ID 0, outline level 0.
    EXPECT_EQ(text(*document, "Tasks/Task[1]/UID"), "0");
    EXPECT_EQ(text(*document, "Tasks/Task[1]/OutlineLevel"), "0");
    EXPECT_EQ(text(*document, "Tasks/Task[1]/Summary"), "1");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/OutlineLevel"), "1");
    // Priorities scale from 0 (the top task's) to the highest, 900.
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Priority"), "111");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/Priority"), "1000");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Type"), "2");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/EffortDriven"), "1");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/Type"), "2") << "no recalculate: fixed work";
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[1]/PredecessorUID"), "1");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[1]/Type"), "1");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[1]/LinkLag"), "1200");
    EXPECT_EQ(count(*document, "Tasks/Task[UID=2]/PredecessorLink[1]/LagFormat"), 0u);
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[2]/Type"), "3");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[2]/LinkLag"), "25");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=2]/PredecessorLink[2]/LagFormat"), "19");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=3]/ConstraintType"), "7");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=3]/ConstraintDate"), "2027-01-08T17:00:00");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=4]/ConstraintType"), "4");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=4]/Milestone"), "1");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=3]/Start"), "2027-01-04T08:00:00");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=3]/Duration"), "PT8H0M0S");
}

TEST_F(ExportTest, AssignmentsShareTheDurationByUnits)
{
    std::string resources = "<resource id='r-1'><type>Group</type><child-resource idref='r1'/><child-resource "
                            "idref='r2'/></resource><resource id='r1'><name>Ann</name><type>Staff</type>"
                            "<cost-per-use>12.5</cost-per-use><cost-per-hour>40</cost-per-hour></resource>"
                            "<resource id='r2'><name>Bo</name><type>Staff</type>"
                            "<units-available>0.5</units-available></resource>";
    std::string tasks = taskText("t1", "<effort>57600</effort><effort-done>28800</effort-done><assignment "
                                       "idref='r1'/><assignment idref='r2' units='0.5'/>") +
                        taskText("t2", "<effort>14400</effort>") + taskText("t3", "<type>milestone</type><assignment "
                                                                                  "idref='r1'/>");
    Ref<HNMSPCXMLDocument> document = exportScenario(scenarioText(
        resources + topTask("<child-task idref='t1'/><child-task idref='t2'/><child-task idref='t3'/>") + tasks));
    ASSERT_TRUE(document) << log_;
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=1 and ResourceUID=1]/Work"), "PT8H0M0S");
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=1 and ResourceUID=2]/Work"), "PT4H0M0S");
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=1 and ResourceUID=1]/ActualWork"), "PT4H0M0S");
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=1 and ResourceUID=2]/RemainingWork"), "PT2H0M0S");
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=1 and ResourceUID=1]/PercentWorkComplete"), "50");
    // A task without resources has one assignment to no resource.
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=2]/ResourceUID"), "-65535");
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=2]/Work"), "PT4H0M0S");
    EXPECT_EQ(count(*document, "Assignments/Assignment[TaskUID=2]/ActualWork"), 0u);
    EXPECT_EQ(text(*document, "Assignments/Assignment[TaskUID=3]/Milestone"), "1");
    // The group top task has none; the placeholder resource comes first.
    EXPECT_EQ(count(*document, "Assignments/Assignment[TaskUID=0]"), 0u);
    EXPECT_EQ(text(*document, "Resources/Resource[1]/UID"), "0");
    EXPECT_EQ(text(*document, "Resources/Resource[UID=1]/CostPerUse"), "1250.00");
    EXPECT_EQ(text(*document, "Resources/Resource[UID=1]/StandardRate"), "40");
    EXPECT_EQ(text(*document, "Resources/Resource[UID=1]/MaxUnits"), "1.000000");
    EXPECT_EQ(text(*document, "Resources/Resource[UID=2]/MaxUnits"), "0.500000");

    Ref<HNMSPCXMLDocument> unknown = exportScenario(
        scenarioText(kTopResource + topTask("<child-task idref='t1'/>") + taskText("t1", "<assignment idref='r9'/>")));
    EXPECT_FALSE(unknown);
    EXPECT_NE(log_.find("Failed to find assigned resourse (id='r9')."), std::string::npos) << log_;
}

TEST_F(ExportTest, CustomFieldsAndGroupsOfResources)
{
    std::string member = "<type>Staff</type><user-data><key>Dept</key><string>A</string><key>Site</key>"
                         "<string>B</string></user-data>";
    std::string resources =
        "<resource id='r-1'><type>Group</type><child-resource idref='r1'/><child-resource idref='r4'/></resource>"
        "<resource id='r1'><name>Design</name><type>Group</type><child-resource idref='r2'/><child-resource "
        "idref='r3'/></resource><resource id='r2'><name>Ann</name>" + member + "</resource>"
        "<resource id='r3'><name>Bo</name>" + member + "</resource><resource id='r4'><name>Cy</name>" + member +
        "</resource>";
    Ref<HNMSPCXMLDocument> document = exportScenario(scenarioText(
        resources + topTask("<child-task idref='t1'/>") +
        taskText("t1", "<title>Notetaker</title><note><text><p><run><lit>A</lit></run></p><p><run><lit>B</lit>"
                       "</run></p></text></note><user-data><key>Dept</key><string>T</string></user-data>")));
    ASSERT_TRUE(document) << log_;
    EXPECT_EQ(count(*document, "ExtendedAttributes/ExtendedAttribute"), 3u);
    EXPECT_EQ(text(*document, "ExtendedAttributes/ExtendedAttribute[Alias='Dept' and FieldID='205520904']/FieldName"),
              "Text1");
    EXPECT_EQ(text(*document, "ExtendedAttributes/ExtendedAttribute[Alias='Site']/FieldID"), "205520905");
    EXPECT_EQ(text(*document, "ExtendedAttributes/ExtendedAttribute[FieldID='188743731']/Alias"), "Dept");
    EXPECT_EQ(count(*document, "Resources/Resource/ExtendedAttribute[FieldID='205520905']"), 3u);
    EXPECT_EQ(text(*document, "Resources/Resource[UID=2]/Group"), "Design");
    EXPECT_EQ(count(*document, "Resources/Resource[UID=4]/Group"), 0u);
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Notes"), "A\nB\n");
}

// MS Project's custom text fields have fixed ids, not evenly spaced; keys
// beyond the 30th field of a kind are left out, told once in the log.
TEST_F(ExportTest, CustomFieldsTakeMSProjectsFieldIds)
{
    std::string taskData, resourceData;
    for (int k = 1; k <= 32; ++k)
        taskData += "<key>K" + std::to_string(k) + "</key><string>v" + std::to_string(k) + "</string>";
    for (int k = 1; k <= 3; ++k)
        resourceData += "<key>R" + std::to_string(k) + "</key><string>v</string>";
    Ref<HNMSPCXMLDocument> document = exportScenario(scenarioText(
        "<resource id='r-1'><type>Group</type><child-resource idref='r1'/></resource><resource id='r1'><name>Ann"
        "</name><type>Staff</type><user-data>" + resourceData + "</user-data></resource>" +
        topTask("<child-task idref='t1'/><child-task idref='t2'/>") +
        taskText("t1", "<user-data>" + taskData + "</user-data>") +
        taskText("t2", "<user-data>" + taskData + "</user-data>")));
    ASSERT_TRUE(document) << log_;
    const std::pair<const char*, const char*> fields[] = {
        {"K1", "188743731"}, {"K6", "188743746"}, {"K7", "188743747"}, {"K10", "188743750"},
        {"K11", "188743997"}, {"K30", "188744016"}, {"R2", "205520905"}, {"R3", "205520926"}};
    for (const auto& [alias, id] : fields)
        EXPECT_EQ(text(*document, ("ExtendedAttributes/ExtendedAttribute[Alias='" + std::string(alias) + "']/FieldID")
                                      .c_str()),
                  id)
            << alias;
    EXPECT_EQ(count(*document, "ExtendedAttributes/ExtendedAttribute"), 33u);
    EXPECT_EQ(count(*document, "Tasks/Task[UID=1]/ExtendedAttribute"), 30u);
    size_t first = log_.find("the custom field 'K31' is not exported");
    EXPECT_NE(first, std::string::npos) << log_;
    EXPECT_EQ(log_.find("the custom field 'K31' is not exported", first + 1), std::string::npos) << log_;
}

// Texts go into the file without the characters XML 1.0 cannot carry, so
// that every reader can read it back.
TEST(ExportTextTests, CharactersXMLCannotCarryAreLeftOut)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Tab\tand\nlines\r", "Tab\tand\nlines\r"},
        {"bell\x07 escape\x1b nul", "bell escape nul"},
        {std::string("nul\0inside", 10), "nulinside"},
        {"r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"},
        {"not a character \xEF\xBF\xBE\xEF\xBF\xBF", "not a character "},
        {"broken \xC3 byte", "broken \xEF\xBF\xBD byte"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(mspeXmlText(input), expected) << input;
    EXPECT_EQ(mspeLineText("Ann\nLee"), "AnnLee");
}

TEST_F(ExportTest, CalendarsWithWeekDaysAndExceptions)
{
    std::string resources =
        "<resource id='r-1'><type>Group</type><child-resource idref='r1'/><child-resource idref='r2'/></resource>"
        "<resource id='r1'><name>Ann</name><type>Staff</type><schedule><calendar name='Holidays' overtime='no'>"
        "<event start='2027-01-06T00:00:00Z' end='2027-01-07T00:00:00Z'/></calendar></schedule></resource>"
        "<resource id='r2'><name>Bo</name><type>Staff</type><schedule>"
        "<flattened-schedule-day day-of-week='monday'><time-span start-time='28800' end-time='43200'/>"
        "</flattened-schedule-day>"
        "<flattened-schedule-day date='2027-05-03T00:00:00Z'><time-span start-time='32400' end-time='36000'/>"
        "</flattened-schedule-day><flattened-schedule-day date='2027-05-04T00:00:00Z'><time-span "
        "start-time='32400' end-time='36000'/></flattened-schedule-day></schedule></resource>";
    Ref<HNMSPCXMLDocument> document =
        exportScenario(scenarioText(resources + topTask("<child-task idref='t1'/>") + taskText("t1", "")));
    ASSERT_TRUE(document) << log_;
    EXPECT_EQ(text(*document, "Calendars/Calendar[1]/UID"), "1");
    EXPECT_EQ(text(*document, "Calendars/Calendar[1]/Name"), "Standard");
    EXPECT_EQ(text(*document, "Calendars/Calendar[1]/BaseCalendarUID"), "-1");
    EXPECT_EQ(count(*document, "Calendars/Calendar[1]/WeekDays/WeekDay"), 7u);
    EXPECT_EQ(text(*document, "Calendars/Calendar[1]/WeekDays/WeekDay[DayType=1]/DayWorking"), "0");
    EXPECT_EQ(text(*document, "Calendars/Calendar[1]/WeekDays/WeekDay[DayType=2]/WorkingTimes/WorkingTime[2]/FromTime"),
              "13:00:00");
    // One day off, in both the week-day form and the exception form.
    EXPECT_EQ(text(*document, "Calendars/Calendar[2]/BaseCalendarUID"), "1");
    EXPECT_EQ(text(*document, "Calendars/Calendar[2]/WeekDays/WeekDay[DayType=0]/TimePeriod/FromDate"),
              "2027-01-06T00:00:00");
    EXPECT_EQ(text(*document, "Calendars/Calendar[2]/Exceptions/Exception/TimePeriod/ToDate"), "2027-01-06T23:59:59");
    EXPECT_EQ(text(*document, "Calendars/Calendar[2]/Exceptions/Exception/Occurrences"), "1");
    EXPECT_EQ(text(*document, "Calendars/Calendar[2]/Exceptions/Exception/Name"), "Holidays");
    EXPECT_EQ(count(*document, "Calendars/Calendar[2]/Exceptions/Exception/WorkingTimes"), 0u);
    // Two dated working days with the same hours merge into one exception,
    // with a work week over them.
    EXPECT_EQ(count(*document, "Calendars/Calendar[3]/Exceptions/Exception"), 1u);
    EXPECT_EQ(text(*document, "Calendars/Calendar[3]/Exceptions/Exception/Occurrences"), "2");
    EXPECT_EQ(text(*document, "Calendars/Calendar[3]/Exceptions/Exception/WorkingTimes/WorkingTime/FromTime"),
              "09:00:00");
    EXPECT_EQ(count(*document, "Calendars/Calendar[3]/WorkWeeks/WorkWeek/WeekDays/WeekDay"), 2u);
    EXPECT_EQ(text(*document, "Resources/Resource[UID=2]/CalendarUID"), "3");
}

TEST_F(ExportTest, SplitTasksAndMaterialsWriteTimephasedData)
{
    // Friday 14:00 to Monday 10:00.
    std::string resources = "<resource id='r-1'><type>Group</type><child-resource idref='r1'/></resource>"
                            "<resource id='r1'><name>Sand</name><type>Material</type></resource>";
    std::string tasks =
        taskText("t1", "<assignment idref='r1' units='2'/>", "2027-01-08T14:00:00Z", "2027-01-11T10:00:00Z") +
        taskText("t2", "<split/><effort>57600</effort><child-task idref='t3'/><child-task idref='t4'/>",
                 "2027-01-04T08:00:00Z", "2027-01-08T17:00:00Z") +
        taskText("t3", "<effort>28800</effort>", "2027-01-04T08:00:00Z", "2027-01-04T17:00:00Z") +
        taskText("t4", "<effort>28800</effort>", "2027-01-06T08:00:00Z", "2027-01-06T17:00:00Z");
    Ref<HNMSPCXMLDocument> document = exportScenario(
        scenarioText(resources + topTask("<child-task idref='t1'/><child-task idref='t2'/>") + tasks));
    ASSERT_TRUE(document) << log_;
    const std::string material = "Assignments/Assignment[TaskUID=1]/TimephasedData";
    ASSERT_EQ(count(*document, material), 4u);
    EXPECT_EQ(text(*document, material + "[1]/Value"), "PT1H0M0S");
    EXPECT_EQ(text(*document, material + "[2]/Value"), "");
    EXPECT_EQ(text(*document, material + "[4]/Finish"), "2027-01-11T10:00:00");
    EXPECT_EQ(text(*document, material + "[1]/UID"), text(*document, "Assignments/Assignment[TaskUID=1]/UID"));
    // The first part's day, the gap's three days without value (Monday's
    // evening to Wednesday's morning), the second part's day.
    const std::string split = "Assignments/Assignment[TaskUID=2]/TimephasedData";
    EXPECT_EQ(count(*document, split), 5u);
    EXPECT_EQ(count(*document, split + "[Value]"), 2u);
    EXPECT_EQ(count(*document, "Tasks/Task[UID=3]"), 0u) << "parts are no tasks of their own";
}

TEST_F(ExportTest, TheComparedScenarioBecomesTheBaseline)
{
    std::string actual = scenarioText(kTopResource + topTask("<child-task idref='t1'/>") +
                                      taskText("t1", "<effort>28800</effort>"));
    std::string baseline = scenarioText(kTopResource + topTask("<child-task idref='t1'/>") +
                                        taskText("t1", "<effort>14400</effort><static-cost>12.345</static-cost>"));
    fs::path package = writePackage(
        {{"A", "A.xml", actual}, {"B", "B.xml", baseline}, {"C", "missing.xml", ""}}, "B");
    Ref<HNMSPCXMLDocument> document = exportPackage(package);
    ASSERT_TRUE(document) << log_;
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Baseline/Number"), "0");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Baseline/Work"), "PT4H0M0S");
    EXPECT_EQ(text(*document, "Tasks/Task[UID=1]/Baseline/FixedCost"), "1234.50");
    EXPECT_NE(log_.find("Baseline \"C\" will not be exported"), std::string::npos) << log_;
}

TEST_F(ExportTest, TheDestinationIsNeverOverwrittenAndFailuresLeaveNoFile)
{
    std::string scenario = scenarioText(kTopResource + topTask("") );
    fs::path package = writePackage({{"S1", "S1.xml", scenario}});
    fs::path target = folder_ / "out.XML";
    std::ofstream(target) << "keep";
    ASSERT_TRUE(exportPackage(package, target)) << log_;
    EXPECT_EQ(written_, folder_ / "out-1.XML");
    std::ifstream kept(target);
    std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptText, "keep");

    EXPECT_FALSE(exportPackage(package, folder_ / "out.mspxml"));
    EXPECT_NE(log_.find("Destination must be a MS Project XML document."), std::string::npos);
    // A file that cannot be written: the export fails and leaves nothing.
    EXPECT_FALSE(exportPackage(package, folder_ / "no-such-folder" / "plan.xml"));
    EXPECT_NE(log_.find("Failed to write"), std::string::npos) << log_;
    // A folder that cannot be written (unless the tests run as root).
    fs::path locked = folder_ / "locked";
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    if (::access(locked.c_str(), W_OK) != 0) {
        EXPECT_FALSE(exportPackage(package, locked / "plan.xml"));
        EXPECT_FALSE(fs::exists(locked / "plan.xml"));
    }
    ::chmod(locked.c_str(), 0700);
    // A task without dates is refused with the reason.
    EXPECT_FALSE(exportScenario(scenarioText(kTopResource + "<task id='t-1'><type>group</type></task>")));
    EXPECT_NE(log_.find("Task element 'start-date' not found."), std::string::npos);
}

TEST_F(ExportTest, EveryExportNumbersAfresh)
{
    std::string scenario = scenarioText(kTopResource + topTask("<child-task idref='t5'/>") + taskText("t5", ""));
    Ref<HNMSPCXMLDocument> first = exportScenario(scenario);
    Ref<HNMSPCXMLDocument> second = exportScenario(scenario);
    ASSERT_TRUE(first && second) << log_;
    for (HNMSPCXMLDocument* document : {first.get(), second.get()}) {
        EXPECT_EQ(text(*document, "Calendars/Calendar[1]/UID"), "1");
        EXPECT_EQ(text(*document, "Tasks/Task[UID=5]/ID"), "1");
        EXPECT_EQ(text(*document, "Assignments/Assignment[1]/UID"), "1");
    }
}

} // namespace
} // namespace zk::test
