// The MPP export of a small plan package: the mapping finds the plan's
// tasks, links, resources, assignments and calendar; the written file is
// read back before it takes its name; failures of the writer reach the
// caller; long names are cut at whole characters.

#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ConstraintWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ProjectWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPEMapper.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace zk {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

const char* kToc = R"(<?xml version="1.0" encoding="UTF-8"?>
<zarvik xmlns="http://www.varoworks.com/namespace/Zarvik/v2" file-format-version="2">
  <window><editing-scenario>s1</editing-scenario></window>
  <project><title>Small</title><scenario id="s1" name="Actual" filename="Actual.xml"/></project>
</zarvik>)";

const char* kScenario = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario xmlns="http://www.varoworks.com/namespace/Zarvik/v2" id="s1">
  <start-date>2024-03-04T08:00:00Z</start-date>
  <top-resource idref="r-1"/>
  <resource id="r-1"><type>Group</type>
    <schedule>
      <schedule-day day-of-week="monday"><time-span start-time="28800" end-time="43200"/></schedule-day>
      <calendar name="Time Off" editable="yes" overtime="no">
        <event start="2024-03-08T00:00:00Z" end="2024-03-08T23:59:00Z"/>
        <event start="2024-04-01T00:00:00Z" end="2024-04-15T23:59:00Z" rrule="FREQ=WEEKLY;INTERVAL=1;COUNT=3;BYDAY=MO"/>
      </calendar>
    </schedule>
    <child-resource idref="r1"/><child-resource idref="r2"/>
  </resource>
  <resource id="r1"><name>Anna</name><type>Staff</type><units-available>1</units-available></resource>
  <resource id="r2"><type>Group</type><name>Lab</name><child-resource idref="r3"/></resource>
  <resource id="r3"><name>Ben</name><type>Staff</type></resource>
  <top-task idref="t-1"/>
  <task id="t-1"><type>group</type><child-task idref="t1"/><child-task idref="t2"/></task>
  <task id="t1"><title>Design</title><type>task</type><effort>57600</effort>
    <locked-start-date>2024-03-04T08:00:00Z</locked-start-date><locked-end-date>2024-03-05T17:00:00Z</locked-end-date>
    <assignment idref="r1" units="0.5"/>
    <user-data><key>Budget</key><string>A-7</string></user-data></task>
  <task id="t2"><title>Build</title><type>task</type><effort>28800</effort>
    <start-no-earlier-than>2024-03-06T08:00:00Z</start-no-earlier-than>
    <prerequisite-task idref="t1" kind="SS"><lead-time is-percentage="false">14400</lead-time></prerequisite-task>
    <prerequisite-task idref="t9" kind="FS"/></task>
</scenario>)";

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

fs::path smallPackage(const ScratchFolder& folder)
{
    fs::path package = folder.file("Small.zklx");
    fs::create_directories(package);
    writeText(package / "__TOC.xml", kToc);
    writeText(package / "Actual.xml", kScenario);
    return package;
}

std::unique_ptr<HNMPPProject> mapText(const std::string& scenario)
{
    Error error;
    Ref<VFXMLDocument> plan = VFXMLDocument::withString(scenario, &error);
    Ref<VFXMLDocument> toc = VFXMLDocument::withString(kToc, &error);
    return HNMSPEMapper(plan->rootElement(), toc->rootElement(), {}).map();
}

TEST(MppExportMapping, MapsTasksLinksResourcesAndCalendar)
{
    std::unique_ptr<HNMPPProject> project = mapText(kScenario);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, "Small");
    ASSERT_EQ(project->tasks.size(), 3u); // the top task, Design, Build
    const HNMPPTask& design = *project->tasks[1];
    const HNMPPTask& build = *project->tasks[2];
    EXPECT_EQ(design.title, "Design");
    EXPECT_EQ(design.duration, 16 * 3600.0);
    EXPECT_EQ(design.parent, project->tasks[0].get());
    EXPECT_EQ(build.constraintType, 4);
    // The link to a task outside the plan is dropped.
    ASSERT_EQ(project->constraints.size(), 1u);
    EXPECT_EQ(project->constraints[0].constraintType, 3);
    EXPECT_EQ(project->constraints[0].lag, 14400);
    EXPECT_EQ(project->constraints[0].task2, &design);
    // The placeholder, Anna and Ben (in the group Lab); groups make no record.
    ASSERT_EQ(project->resources.size(), 3u);
    EXPECT_EQ(project->resources[2]->name, "Ben");
    EXPECT_EQ(project->resources[2]->group, "Lab");
    // Design's assignment at 50 %, a placeholder assignment for Build.
    ASSERT_EQ(project->assignments.size(), 2u);
    EXPECT_EQ(project->assignments[0]->assignmentUnits, 5000);
    EXPECT_EQ(project->assignments[1]->resource, nullptr);
    // One holiday and three Mondays of a weekly event.
    EXPECT_EQ(project->standardCalendar->exceptions.size(), 4u);
    ASSERT_EQ(project->customTaskFieldNames.size(), 1u);
    EXPECT_EQ(std::get<std::string>(design.customFieldValues[0]), "A-7");
}

// A split task is one task whose assignments carry one work phase per
// piece, timed in working minutes from the first piece's start (seconds
// kept); the pieces make no tasks of their own.
TEST(MppExportMapping, SplitTasksBecomeWorkPhases)
{
    std::string scenario = kScenario;
    scenario.replace(scenario.find("<child-task idref=\"t2\"/>"), 0, "<child-task idref=\"t3\"/>");
    scenario.replace(scenario.find("</scenario>"), 0, R"(
  <task id="t3"><title>Paint</title><split/><effort>43200</effort><assignment idref="r3"/>
    <child-task idref="t4"/><child-task idref="t5"/></task>
  <task id="t4"><title>Paint</title><effort>28800</effort><start-date>2024-03-04T08:00:00Z</start-date>
    <end-date>2024-03-04T17:00:00Z</end-date><duration>28800</duration></task>
  <task id="t5"><title>Paint</title><effort>14400</effort><start-date>2024-03-06T08:00:30Z</start-date>
    <end-date>2024-03-06T11:00:30Z</end-date><duration>14400</duration></task>)");
    std::unique_ptr<HNMPPProject> project = mapText(scenario);
    ASSERT_TRUE(project);
    ASSERT_EQ(project->tasks.size(), 4u); // the top task, Design, Paint, Build
    const HNMPPTask& paint = *project->tasks[2];
    EXPECT_EQ(paint.title, "Paint");
    EXPECT_TRUE(paint.hasSplits);
    EXPECT_EQ(paint.duration, 12 * 3600.0);
    ASSERT_TRUE(paint.endDate);
    EXPECT_EQ(paint.endDate->unixTime(), systemDateFromXMLString("2024-03-06T11:00:30Z")->unixTime());
    const auto found = std::find_if(project->assignments.begin(), project->assignments.end(),
                                    [&](const auto& a) { return a->task == &paint; });
    ASSERT_NE(found, project->assignments.end());
    const std::vector<HNMPPAssignmentPhase>& phases = (*found)->assignmentPhases;
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0].startShift, 0);
    EXPECT_EQ(phases[0].finishShift, 480);
    EXPECT_EQ(phases[0].work, 28800);
    EXPECT_EQ(phases[1].startShift, 960.5);
    EXPECT_EQ(phases[1].finishShift, 1140.5);
    // A group cannot be split.
    scenario.replace(scenario.find("<split/>"), 0, "<type>group</type>");
    EXPECT_THROW(mapText(scenario), HNMSPEMappingError);
}

// A baseline scenario of the package: Design planned a month earlier, Build
// not in it; Anna's planned cost.
const char* kBaseline = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario xmlns="http://www.varoworks.com/namespace/Zarvik/v2" id="s2">
  <resource id="r1"><name>Anna</name><type>Staff</type><total-cost>640.004</total-cost><total-hours>57600</total-hours></resource>
  <task id="t1"><title>Design</title><type>task</type><effort>43200</effort><static-cost>12.345</static-cost>
    <total-cost>652.349</total-cost><start-date>2024-02-05T08:00:00Z</start-date><end-date>2024-02-06T12:00:00Z</end-date>
    <duration>43200</duration><assignment idref="r1" units="0.5"/></task>
</scenario>)";

// An elapsed lag of a day, with the date it imposes as the extended form of
// the package writes it.
std::string withElapsedLag(std::string scenario)
{
    const std::string lead = R"(<lead-time is-percentage="false">14400</lead-time>)";
    scenario.replace(scenario.find(lead), lead.size(),
                     R"(<lead-time is-percentage="false" elapsed="1 ed">86400</lead-time>)"
                     R"(<lead-time-ends-date>2024-03-06T17:00:00Z</lead-time-ends-date>)");
    return scenario;
}

// Baselines of other scenarios go to the tasks, resources and assignments
// they hold, and elapsed lags keep their elapsed unit; both read back from
// the written file.
TEST(MppExport, WritesBaselinesAndElapsedLags)
{
    Error error;
    Ref<VFXMLDocument> plan = VFXMLDocument::withString(withElapsedLag(kScenario), &error);
    Ref<VFXMLDocument> toc = VFXMLDocument::withString(kToc, &error);
    Ref<VFXMLDocument> baseline = VFXMLDocument::withString(kBaseline, &error);
    ASSERT_TRUE(plan && toc && baseline);
    std::unique_ptr<HNMPPProject> project =
        HNMSPEMapper(plan->rootElement(), toc->rootElement(), {baseline->rootElement()}).map();
    ASSERT_TRUE(project);
    const HNMPPTask& design = *project->tasks[1];
    const HNMPPTask& build = *project->tasks[2];
    ASSERT_EQ(design.baselines.size(), 1u);
    EXPECT_EQ(design.baselines[0].number, 0);
    EXPECT_EQ(design.baselines[0].work, 43200);
    EXPECT_EQ(design.baselines[0].fixedCost, 12.35); // to the cent, as "%.02f" rounds
    EXPECT_EQ(design.baselines[0].cost, 652.35);
    EXPECT_TRUE(build.baselines.empty());
    EXPECT_TRUE(build.baselineSetted);
    ASSERT_EQ(project->resources[1]->baselines.size(), 1u);
    EXPECT_EQ(project->resources[1]->baselines[0].cost, 640.004);
    ASSERT_EQ(project->assignments[0]->baselines.size(), 1u);
    EXPECT_EQ(project->assignments[0]->baselines[0].name, "Baseline0-r1");
    EXPECT_EQ(project->assignments[0]->baselines[0].cost, 640.0);
    EXPECT_TRUE(project->baseline0SaveDate);
    EXPECT_TRUE(project->baselineSaveDates.empty());
    ASSERT_EQ(project->constraints.size(), 1u);
    EXPECT_TRUE(project->constraints[0].isElapsedDuration);

    ScratchFolder folder;
    const fs::path file = folder.file("baselines.mpp");
    ASSERT_TRUE(HNMPP15ProjectWriter::writeProject(*project, file, ZK_MPP_TEMPLATE));
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPAbsProjectReader* read = reader ? reader->projectReader() : nullptr;
    ASSERT_TRUE(read);
    // Each task's fields by its name, in the scenario the reader has chosen.
    auto fields = [&](const char* name) {
        std::map<std::string, std::string> found;
        for (const Value& value : read->objectsForXQuery("Tasks/Task", nullptr)) {
            Ref<Object> object = value.objectValue();
            auto* task = dynamic_cast<HNMSPIXQuery*>(object.get());
            if (!task || task->stringValueForXQuery("Name", nullptr) != std::optional<std::string>(name))
                continue;
            for (const char* field : {"Start", "Finish"})
                found[field] = task->stringValueForXQuery(field, nullptr).value_or("-").substr(0, 16);
            for (const Value& link : task->objectsForXQuery("PredecessorLink", nullptr)) {
                Ref<Object> linkObject = link.objectValue();
                if (auto* query = dynamic_cast<HNMSPIXQuery*>(linkObject.get()))
                    for (const char* field : {"LagFormat", "LinkLag"}) {
                        Error unread;
                        const int64_t number = query->intValueForXQuery(field, &unread);
                        found[field] = unread.isSet() ? "-" : std::to_string(number);
                    }
            }
        }
        return found;
    };
    std::map<std::string, std::string> built = fields("Build");
    EXPECT_EQ(built["LagFormat"], "6"); // elapsed hours
    EXPECT_EQ(built["LinkLag"], "14400"); // a day from Design's end, in tenths of a minute
    read->setBaselineNumber(0);
    std::map<std::string, std::string> planned = fields("Design");
    EXPECT_EQ(planned["Start"], "2024-02-05T08:00");
    EXPECT_EQ(planned["Finish"], "2024-02-06T12:00");
}

// An MPP file holds eleven baselines: a package with more exports the first
// eleven instead of failing.
TEST(MppExport, WritesAtMostElevenBaselines)
{
    Error error;
    Ref<VFXMLDocument> plan = VFXMLDocument::withString(kScenario, &error);
    Ref<VFXMLDocument> toc = VFXMLDocument::withString(kToc, &error);
    Ref<VFXMLDocument> baseline = VFXMLDocument::withString(kBaseline, &error);
    ASSERT_TRUE(plan && toc && baseline);
    std::unique_ptr<HNMPPProject> project =
        HNMSPEMapper(plan->rootElement(), toc->rootElement(), std::vector<Ref<VFXMLElement>>(12, baseline->rootElement()))
            .map();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->tasks[1]->baselines.size(), 11u);
    EXPECT_EQ(project->baselineSaveDates.size(), 10u);
    ScratchFolder folder;
    EXPECT_TRUE(HNMPP15ProjectWriter::writeProject(*project, folder.file("eleven.mpp"), ZK_MPP_TEMPLATE));
}

// Lags as the file stores them: a value and its unit (7 days, 6 elapsed
// hours, 4 elapsed minutes, 19 and 20 percent). An elapsed lag keeps an
// elapsed unit also without the date it imposes.
TEST(MppExportMapping, LagsKeepTheirUnits)
{
    HNMPPTask predecessor;
    predecessor.endDate = SystemDate(0);
    struct Case {
        double lag;
        bool percentage, elapsed;
        std::optional<double> endsAfter; // seconds after the predecessor's end
        int64_t value;
        uint16_t unit;
    } cases[] = {
        {28800, false, false, std::nullopt, 4800, 7},
        {50, true, false, std::nullopt, 5000, 19},
        {50, true, true, std::nullopt, 5000, 20},
        {0, false, true, 5400, 900, 4},
        {0, false, true, 7200, 1200, 6},
        {86400, false, true, std::nullopt, 14400, 6},
        {5400, false, true, std::nullopt, 900, 4},
    };
    for (const Case& c : cases) {
        HNMPPConstraint link;
        link.task2 = &predecessor;
        link.lag = c.lag;
        link.isPercentage = c.percentage;
        link.isElapsedDuration = c.elapsed;
        if (c.endsAfter)
            link.elapsedLeadTimeEndDate = SystemDate(*c.endsAfter);
        EXPECT_EQ(HNMPP15ConstraintWriter::storedLag(link), std::make_pair(c.value, c.unit)) << c.lag;
    }
}

TEST(MppExportMapping, RefusesAPlanWithoutTopTask)
{
    EXPECT_THROW(mapText(R"(<scenario id="s1"><top-resource idref="r-1"/></scenario>)"), HNMSPEMappingError);
    EXPECT_EQ(mapText(R"(<plan/>)"), nullptr);
}

TEST(MppExport, WritesReadsBackAndNeverOverwrites)
{
    ScratchFolder folder;
    const fs::path package = smallPackage(folder);
    const fs::path destination = folder.file("Small.mpp");
    writeText(destination, "not to be overwritten");
    std::string log;
    std::optional<fs::path> written =
        exportZklxBundle({package, destination, ZK_MPP_TEMPLATE, [&log](const std::string& line) { log += line + "\n"; }});
    ASSERT_TRUE(written) << log;
    EXPECT_EQ(written->filename(), "Small-1.mpp");
    EXPECT_EQ(test::readFile(destination.string()).size(), std::string("not to be overwritten").size());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("")), fs::directory_iterator()), 3); // no scratch left
}

TEST(MppExport, VerificationFailsForAFileThatDiffersOrIsNoMppFile)
{
    ScratchFolder folder;
    std::unique_ptr<HNMPPProject> project = mapText(kScenario);
    ASSERT_TRUE(HNMPP15ProjectWriter::writeProject(*project, folder.file("a.mpp"), ZK_MPP_TEMPLATE));
    std::string reason;
    EXPECT_TRUE(verifyWrittenMppFile(folder.file("a.mpp"), *project, &reason)) << reason;
    project->tasks[0]->title = "Renamed after writing";
    EXPECT_FALSE(verifyWrittenMppFile(folder.file("a.mpp"), *project, &reason));
    EXPECT_NE(reason.find("Renamed"), std::string::npos);
    writeText(folder.file("b.mpp"), "plain text");
    EXPECT_FALSE(verifyWrittenMppFile(folder.file("b.mpp"), *project, &reason));
}

TEST(MppExport, WriterFailsWhenTheFileCannotBeCompleted)
{
    // Every write to /dev/full fails: the writer must not report success.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<HNMPPProject> project = mapText(kScenario);
    EXPECT_FALSE(HNMPP15ProjectWriter::writeProject(*project, "/dev/full", ZK_MPP_TEMPLATE));
}

TEST(MppExport, LongNamesAreCutAtWholeCharacters)
{
    // 254 units, then a character of two UTF-16 units across the limit of
    // 255: it is kept whole, not cut in half.
    const std::string longName = std::string(254, 'a') + "\xF0\x9F\x98\x80" + "tail";
    std::string scenario = kScenario;
    scenario.replace(scenario.find("<title>Design</title>"), 21, "<title>" + longName + "</title>");
    ScratchFolder folder;
    std::unique_ptr<HNMPPProject> project = mapText(scenario);
    ASSERT_TRUE(HNMPP15ProjectWriter::writeProject(*project, folder.file("long.mpp"), ZK_MPP_TEMPLATE));
    std::string reason;
    EXPECT_TRUE(verifyWrittenMppFile(folder.file("long.mpp"), *project, &reason)) << reason;
    project->tasks[0]->title = std::string(254, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_TRUE(verifyWrittenMppFile(folder.file("long.mpp"), *project, &reason)) << reason;
}

} // namespace
} // namespace zk
