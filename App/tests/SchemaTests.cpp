// The plan schemas against hand-written documents (checked with xmllint as
// an independent RELAX NG processor and with our own validation), against
// broken documents, and against what the model's writers produce.

#include "App/ZKXMLValidation.h"
#include "App/tests/AppTestSupport.h"

#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/ViewState/ZKPersistentViewState.h"
#include "Model/ViewState/ZKPersistentWindowState.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zk::test {
namespace {

std::string ns() { return ZKPlanXMLNamespace; }

const std::string validScenario =
    "<scenario xmlns='" + ns() + "' xmlns:zkns='" + ns() + "' id='S1' fixed-end='true'>"
    "<end-date>2024-03-01T17:00:00.000Z</end-date>"
    "<granularity>days</granularity>"
    "<named-styles-proxy><named-style-proxy name='Warm' id='s1'/></named-styles-proxy>"
    "<note><styled-text><run font='Helvetica'>Site plan</run></styled-text></note>"
    "<attachment name='plan.pdf'/>"
    "<user-data><key>Client</key><string>City</string></user-data>"
    "<prototype-task><task id='t-2'><effort>28800</effort></task></prototype-task>"
    "<prototype-resource><resource id='r-2'><type>Staff</type></resource></prototype-resource>"
    "<top-resource idref='r-1'/>"
    "<resource id='r-1'><type>Group</type><child-resource idref='r1'/></resource>"
    "<resource id='r1'><name>Ann</name><type>Staff</type><style><font size='12'/></style>"
    "<cost-per-hour>40</cost-per-hour><units-available>0.5</units-available>"
    "<schedule><schedule-day day-of-week='monday'><time-span start-time='28800' end-time='43200'/>"
    "<time-span start-time='46800' end-time='61200'/></schedule-day><schedule-day day-of-week='saturday'/>"
    "<schedule-start>2024-01-01T00:00:00Z</schedule-start><calendar><event/></calendar></schedule>"
    "<email-address>ann@example.com</email-address></resource>"
    "<top-task idref='t-1'/>"
    "<task id='t-1'><type>group</type><child-task idref='t1'/><child-task idref='t2'/></task>"
    "<task id='t1'><title>Dig</title><schedule-type>alap</schedule-type><priority>3</priority>"
    "<effort>28800</effort><max-estimate>57600</max-estimate>"
    "<recalculate>units</recalculate><fixed-duration elapsed='1d'>86400</fixed-duration>"
    "<assignment idref='r-1' units='0.5'><assignment idref='r1'/></assignment></task>"
    "<task id='t2'><title>Fill</title><type>milestone</type><completion-percentage>0.5</completion-percentage>"
    "<start-constraint-date>2024-02-01T09:00:00.000+01:00</start-constraint-date>"
    "<prerequisite-task idref='t1' kind='SS'><lead-time is-percentage='true'>0.25</lead-time></prerequisite-task>"
    "<prerequisite-task idref='t9' external='yes'/>"
    "<start-no-earlier-than>2024-02-01T09:00:00.000+01:00</start-no-earlier-than></task>"
    "<critical-path root='-1' enabled='true' resources='false'><color red='1'/></critical-path>"
    "<tracking-changes/>"
    "</scenario>";

const std::string validTOC =
    "<zarvik xmlns='" + ns() + "' xmlns:zknx='" + ns() + "' file-format-version='2'>"
    "<attachments/>"
    "<window x='0' y='22' w='800' h='600'>"
    "<editing-scenario>S1</editing-scenario><view>task</view><overview/>"
    "<status-display>basic</status-display>"
    "<task-view><split-view-divider-position>300</split-view-divider-position>"
    "<outline x='0' y='0' w='300' h='500'><column name='Title' width='200'/><column name='Start'/>"
    "<column name='Notes' width='80'><hidden/></column><expanded-items idrefs='t-1 t1'/></outline>"
    "<gantt-view x='0' y='0' w='500' h='500'><view-mode>plan</view-mode><critical-path/><slack/>"
    "<task-bar-label task-type='task' position='left'><key>Title</key></task-bar-label>"
    "<scale scale-name='days' full-day-width='24'><selected/></scale>"
    "<offtime-display>weekends</offtime-display></gantt-view></task-view>"
    "<resource-view/><calendar/>"
    "<network-view><network-view><task-table-style>x</task-table-style><milestone-table-style/>"
    "<group-table-style/></network-view></network-view>"
    "</window>"
    "<project><title>Bridge</title><next-task-id>3</next-task-id><next-resource-id>2</next-resource-id>"
    "<scenario id='S1' name='Actual' filename='S1.xml'/>"
    "<date-display dates='true' times='false' seconds='false'/><numbering-style>wbs</numbering-style>"
    "<critical-path-slack>0</critical-path-slack><currency-format>Euro</currency-format>"
    "<duration-format hours-per-day='8' hours-per-week='40' hours-per-month='160' hours-per-year='1920'"
    " days='true'/>"
    "<effort-format hours-per-day='8' hours-per-week='40' hours-per-month='160' hours-per-year='1920'/>"
    "<base-style><style/></base-style><named-styles/>"
    "<user-data><key>Client</key><string>City</string><key>Phase</key><null/></user-data>"
    "<task-user-data-keys><user-data><key>Cost centre</key><null/></user-data></task-user-data-keys>"
    "<filter name='Late' flat='0' id='f1'>AAAA</filter>"
    "<publish publish-allocations='true'><key>class</key><string>ZKICalPublishAction</string>"
    "<key>enabled</key><bool>true</bool><key>count</key><integer>3</integer>"
    "<key>options</key><dict><key>list</key><array><real>0.5</real><data>AAEC</data></array></dict>"
    "<key>last-updated</key><date>2024-01-01T00:00:00.000Z</date></publish>"
    "<subscribe-refresh>0</subscribe-refresh>"
    "<leveling><minimum-split-duration>3600</minimum-split-duration></leveling>"
    "<printinfo-dictionary><key>copies</key><integer>1</integer></printinfo-dictionary>"
    "<page-adornment header-top-margin='24'><master-page-headers><header location='center'><styled-text/>"
    "</header><footer location='left'><styled-text/></footer></master-page-headers>"
    "<first-page-headers is-active='true'/></page-adornment>"
    "<publishing-client client-identifier='sync' document-identifier='42'/>"
    "</project></zarvik>";

const std::string validChangeLog =
    "<changelog xmlns='" + ns() + "'><version>2.1</version>"
    "<change-truncation-date>2024-01-01T00:00:00.000Z</change-truncation-date>"
    "<task-change-set user='me' date='2024-01-02T00:00:00.000Z' timestamp='2024-01-02T00:00:00.000Z'>"
    "<change idref='t3' attribute='title' type='string' from='a' to='b'/>"
    "<change idref='t3' from='t-1' from-position='0' to='t2' to-position='1' resolved='yes'/>"
    "<change idref='t4' to='t-1' to-position='2' resurrection='yes'>"
    "<change idref='t4' attribute='effort' type='real' to='28800'/></change>"
    "</task-change-set>"
    "<conflict idref='t3' attribute='title' from-change='0' to-change='1' local-change='0'/>"
    "<resource-change-set><change idref='r1' from='r-1' from-position='0'/></resource-change-set>"
    "<metadata-change-set user='me' date='2024-01-02T00:00:00Z' timestamp='2024-01-02T00:00:01Z'>"
    "<change idref='m0' attribute='startDate' type=''/></metadata-change-set>"
    "</changelog>";

Data dataOf(const std::string& text) { return Data(text.begin(), text.end()); }

std::string withReplaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Validates and answers the outcome, with the logged lines for messages.
struct Outcome {
    bool valid = false;
    std::string log;
};

Outcome validate(const std::string& xml, const char* schema, const char* member = "member.xml")
{
    ScopedLogCapture capture;
    Outcome outcome;
    Error error;
    outcome.valid = validateXMLData(dataOf(xml), schema, member, &error);
    EXPECT_FALSE(error.isSet()) << error.localizedDescription;
    for (const auto& line : capture.lines())
        outcome.log += line.message + "\n";
    return outcome;
}

std::optional<std::string> findXmllint()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/xmllint";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Runs xmllint on the instance; answers its exit status and its output.
std::pair<int, std::string> runXmllint(const std::string& xmllint, const std::filesystem::path& schema,
                                       const std::string& instance)
{
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("schema-instance-" + std::to_string(getpid()) + ".xml");
    std::ofstream(file) << instance;
    std::pair<int, std::string> outcome =
        runMergingOutput({xmllint, "--noout", "--nonet", "--relaxng", schema.string(), file.string()});
    std::filesystem::remove(file);
    return outcome;
}

struct Instance {
    const char* schema;
    const std::string* xml;
};

const Instance validInstances[] = {
    {"Scenario", &validScenario},
    {"Project", &validTOC},
    {"ChangeLog", &validChangeLog},
};

TEST(Schemas, AreFoundBesideTheLibrariesWhereTheBuildCopiesThem)
{
    const std::vector<std::filesystem::path> folders = schemaDirectories();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front().filename(), "schemas");
    for (const Instance& instance : validInstances) {
        std::optional<std::filesystem::path> path = schemaPath(instance.schema);
        ASSERT_TRUE(path) << instance.schema;
        EXPECT_EQ(path->parent_path(), folders.front()) << instance.schema;
    }
    EXPECT_FALSE(schemaPath("Nothing"));
    EXPECT_FALSE(schemaPath("../Schemas/Project"));
}

TEST(Schemas, AreValidRelaxNGThatAcceptsHandWrittenDocuments)
{
    const std::optional<std::string> xmllint = findXmllint();
    for (const Instance& instance : validInstances) {
        SCOPED_TRACE(instance.schema);
        Outcome outcome = validate(*instance.xml, instance.schema);
        EXPECT_TRUE(outcome.valid) << outcome.log;
        EXPECT_NE(outcome.log.find("xml validates"), std::string::npos) << outcome.log;
        if (xmllint) {
            auto [status, output] = runXmllint(*xmllint, *schemaPath(instance.schema), *instance.xml);
            EXPECT_EQ(status, 0) << output;
        }
    }
    if (!xmllint)
        GTEST_SKIP() << "xmllint is not installed; the schemas were checked by the library only";
}

TEST(Schemas, RefuseDocumentsThatBreakOrderNamesOrValues)
{
    struct Case {
        const char* what;
        const char* schema;
        const std::string* valid;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"task children out of order", "Scenario", &validScenario, "<title>Dig</title><schedule-type>alap</schedule-type>",
         "<schedule-type>alap</schedule-type><title>Dig</title>"},
        {"unknown task child", "Scenario", &validScenario, "<priority>3</priority>", "<urgency>3</urgency>"},
        {"unknown dependency kind", "Scenario", &validScenario, "kind='SS'", "kind='XX'"},
        {"start date beside a fixed end", "Scenario", &validScenario, "<end-date>", "<start-date>"},
        {"critical path enabled by '1'", "Scenario", &validScenario, "enabled='true'", "enabled='1'"},
        {"resource list without its top resource", "Scenario", &validScenario, "<top-resource idref='r-1'/>", ""},
        {"prototype with an ordinary identifier", "Scenario", &validScenario, "<task id='t-2'>", "<task id='t0'>"},
        {"bad task identifier", "Scenario", &validScenario, "<task id='t1'>", "<task id='r1'>"},
        {"another namespace", "Scenario", &validScenario, "xmlns='" + ns() + "'", "xmlns='urn:other'"},
        {"window children out of order", "Project", &validTOC, "<editing-scenario>S1</editing-scenario><view>task</view>",
         "<view>task</view><editing-scenario>S1</editing-scenario>"},
        {"unknown file format version", "Project", &validTOC, "file-format-version='2'", "file-format-version='3'"},
        {"missing counter", "Project", &validTOC, "<next-task-id>3</next-task-id>", ""},
        {"typed dictionary value missing", "Project", &validTOC, "<key>count</key><integer>3</integer>", "<key>count</key>"},
        {"integer beyond 32 bits", "Project", &validTOC, "<integer>3</integer>", "<integer>4294967296</integer>"},
        {"active flag on the master page", "Project", &validTOC, "<master-page-headers>",
         "<master-page-headers is-active='true'>"},
        {"old change-log version", "ChangeLog", &validChangeLog, "<version>2.1</version>", "<version>2.0</version>"},
        {"deletion without position", "ChangeLog", &validChangeLog, " from-position='0'/>", "/>"},
        {"runs out of order", "ChangeLog", &validChangeLog, "<resource-change-set>",
         "<metadata-change-set/><resource-change-set>"},
        {"date that is not ISO 8601", "ChangeLog", &validChangeLog,
         "<change-truncation-date>2024-01-01T00:00:00.000Z", "<change-truncation-date>1 Jan 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = validate(withReplaced(*c.valid, c.from, c.to), c.schema);
        EXPECT_FALSE(outcome.valid);
        EXPECT_NE(outcome.log.find("xml fails to validate"), std::string::npos) << outcome.log;
        // The validator's own reason follows, naming the member.
        EXPECT_NE(outcome.log.find("member.xml:"), std::string::npos) << outcome.log;
    }
}

TEST(Schemas, MalformedDataFailsWithTheParsersMessage)
{
    Outcome outcome = validate("<changelog xmlns='" + ns() + "'><version>2.1</changelog>", "ChangeLog");
    EXPECT_FALSE(outcome.valid);
    EXPECT_NE(outcome.log.find("xml fails to validate"), std::string::npos) << outcome.log;

    // Entities are neither loaded nor expanded: a document type is refused
    // before any entity is used.
    const std::string external = "<!DOCTYPE changelog [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>"
                                 "<changelog xmlns='" + ns() + "'><version>&e;</version></changelog>";
    std::string laughs = "<!DOCTYPE changelog [<!ENTITY a 'aaaaaaaaaa'>";
    for (char level = 'b'; level <= 'j'; ++level) {
        laughs += std::string("<!ENTITY ") + level + " '";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + char(level - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><changelog xmlns='" + ns() + "'><version>&j;</version></changelog>";
    for (const std::string* document : {&external, static_cast<const std::string*>(&laughs)}) {
        outcome = validate(*document, "ChangeLog");
        EXPECT_FALSE(outcome.valid);
        EXPECT_NE(outcome.log.find("document type declarations are not accepted"), std::string::npos) << outcome.log;
        EXPECT_EQ(outcome.log.find("root:"), std::string::npos) << outcome.log;
    }
}

TEST(Schemas, RefusedCallsReportWhy)
{
    Error error;
    EXPECT_FALSE(validateXMLData(dataOf(validChangeLog), "../ChangeLog", "x", &error));
    EXPECT_EQ(error.code, ZKXMLValidationInvalidCall);

    error = {};
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(validateXMLData(dataOf(validChangeLog), "Missing", "x", &error));
    }
    EXPECT_EQ(error.code, ZKXMLValidationSchemaMissing);

    // Data one byte over the limit is refused before any of it is read: the
    // range is reserved but not readable.
    const size_t length = ZKXMLValidationMaximumLength + 1;
    void* reserved = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    error = {};
    EXPECT_FALSE(validateXMLData(std::span<const uint8_t>(static_cast<const uint8_t*>(reserved), length), "ChangeLog",
                                 "big.xml", &error));
    EXPECT_EQ(error.code, ZKXMLValidationInvalidCall);
    EXPECT_EQ(error.localizedDescription, "XML data too long");
    munmap(reserved, length);
}

// What the model writes must satisfy the schemas.
class WrittenPlanSchemas : public PlanTest {
protected:
    void buildPlan()
    {
        edit([&] {
            project->setTitle("Bridge");
            actual->setScheduleGranularity(1);
            Ref<ZKResource> group = addResource(3);
            group->setName("Crew");
            Ref<ZKResource> ann = addResource(0, group);
            ann->setName("Ann");
            phase = addTask(2);
            phase->setTitle("Phase");
            Ref<ZKTask> dig = addTask(0, phase);
            dig->setTitle("Dig");
            Ref<ZKTask> fill = addTask(0, phase);
            fill->setTitle("Fill");
            addTask(1)->setTitle("Done");
            ZKAssignment::assignmentWithTask(dig, 0.5, ann);
            ZKDependency::dependencyWithPrerequisite(dig, fill, 0);
            dig->setPriority(4);
            dig->setStaticCost(120);
            dig->setUserData(std::string("North"), "Site");
            fill->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(400), 9 * 3600.0));
            actual->setHasFixedEndDate(true);
            actual->setEndDate(make<ZKDateTime>(int64_t(500), 17 * 3600.0));
            actual->setIsTrackingChanges(true);
        });
        settle();
    }

    static void expectValid(const std::string& xml, const char* schema)
    {
        Outcome outcome = validate(xml, schema);
        EXPECT_TRUE(outcome.valid) << outcome.log << "\n" << xml;
    }

    Ref<ZKTask> phase;
};

TEST_F(WrittenPlanSchemas, ScenarioDocument)
{
    buildPlan();
    Error error;
    std::optional<Data> data =
        project->actualScenarioPlaceholder()->xmlDataWithError(&error, nullptr, std::nullopt, *project);
    ASSERT_TRUE(data) << error.localizedDescription;
    expectValid(std::string(data->begin(), data->end()), "Scenario");
}

TEST_F(WrittenPlanSchemas, TableOfContentsWithWindowAndProject)
{
    buildPlan();
    project->actualScenarioPlaceholder()->setFilename("actual.xml");
    VFXMLDocument toc("zarvik", ZKPlanXMLNamespace);
    toc.setAttribute("xmlns:zknx", std::string_view(ZKPlanXMLNamespace));
    toc.setAttribute("file-format-version", int32_t(2));
    // Stands for the style platform's attachments element.
    toc.appendElement("attachments");

    auto window = make<ZKPersistentWindowState>();
    window->setFrame({0, 22, 800, 600});
    window->setEditingScenarioId(actual->scenarioUUID());
    window->setIsOverviewVisible(true);
    auto gantt = make<ZKPersistentGanttViewState>();
    gantt->setActiveColumnIdentifiers(std::vector<std::string>{"Title", "Effort"});
    gantt->setColumnWidthsByIdentifier(ZKPersistentViewState::ColumnWidths{{"Title", 180}, {"Cost", 72}});
    gantt->setExpandedItemsIDRefsSet(ZKPersistentViewState::IDRefSet{"t1"});
    gantt->setScaleWidths(ValueDictionary{{"days", 24.0f}});
    gantt->setSelectedScale("days");
    gantt->setShowCriticalPath(true);
    window->setGanttViewState(gantt);
    auto resources = make<ZKPersistentResourceViewState>();
    resources->setTimelineViewVisibleRect({0, 0, 900, 400});
    window->setResourceViewState(resources);
    window->setPertViewState(make<ZKPersistentPertViewState>());

    Error error;
    toc.pushElement("window");
    ASSERT_TRUE(window->writeContentsXML(toc, nullptr, &error)) << error.localizedDescription;
    toc.popElement();
    toc.pushElement("project");
    ASSERT_TRUE(project->writeContentsXML(toc, nullptr, &error)) << error.localizedDescription;
    toc.popElement();
    expectValid(toc.xmlString(), "Project");
}

TEST_F(WrittenPlanSchemas, ChangeLog)
{
    buildPlan();
    edit([&] { phase->setTitle("Stage"); });
    settle();
    Ref<VFXMLDocument> log = actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, false);
    ASSERT_TRUE(log);
    expectValid(log->xmlString(), "ChangeLog");
}

} // namespace
} // namespace zk::test
