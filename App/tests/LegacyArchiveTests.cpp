#include "App/ZKLegacyPlanFile.h"
#include "App/ZKZarvikExporter.h"
#include "App/tests/AppTestSupport.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/PropertyList.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

class ExpansionRecorder : public ZKProjectIODelegateProtocol {
public:
    bool itemIsExpanded(const ZKProjectItem& item) const override { return !collapsed.count(item.objectId()); }
    void setItem(ZKProjectItem& item, bool isExpanded) override
    {
        if (!isExpanded)
            collapsed.insert(item.objectId());
    }
    bool itemNoteIsExpanded(const ZKProjectItem& item) const override { return notes.count(item.objectId()); }
    void setItemNoteIsExpanded(ZKProjectItem& item, bool expanded) override
    {
        if (expanded)
            notes.insert(item.objectId());
    }
    std::set<int64_t> collapsed;
    std::set<int64_t> notes;
};

fs::path scratchFolder(const std::string& name)
{
    fs::path path = fs::temp_directory_path() / ("zk-legacy-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path);
    return path;
}

void writeBytes(const fs::path& path, const Data& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Data plistBytes(const ValueDictionary& dict)
{
    return propertyListData(Value(dict), PropertyListFormat::XML);
}

// A second document and project to read plans into.
struct Reader {
    FakeDocument document;
    Ref<ZKProject> project = make<ZKProject>(&document);
    ~Reader()
    {
        project->invalidate();
        RunLoop::main().runUntilIdle();
    }
    Ref<ZKScenario> scenario(size_t index)
    {
        return index < project->scenarioPlaceholders().size()
            ? project->scenarioPlaceholders()[index]->scenarioIfLoaded()
            : nullptr;
    }
};

Ref<ZKTask> childNamed(const Ref<ZKTask>& parent, const std::string& title)
{
    for (const Ref<ZKTask>& child : parent->childTasks())
        if (child->title() == title)
            return child;
    return nullptr;
}

class LegacyArchiveTest : public PlanTest {};

TEST_F(LegacyArchiveTest, PlanRoundTripsThroughThePackage)
{
    Ref<ZKTask> design, build, review, launch;
    Ref<ZKResource> team, alice;
    edit([&] {
        project->setTitle("Bridge");
        Ref<ZKTask> phase = addTask(ZKTask::Group);
        phase->setTitle("Phase");
        design = addTask(ZKTask::StandardTask, phase);
        design->setTitle("Design");
        design->setEffort(8 * 3600);
        design->setNotes(Value("Sketch first.\nThen \u00e9valuer \u2192 done"));
        design->setUserData(std::string("north"), "Site");
        build = addTask(ZKTask::StandardTask, phase);
        build->setTitle("Build");
        build->setEffort(16 * 3600);
        build->setPriority(7);
        review = addTask(ZKTask::StandardTask);
        review->setTitle("Review");
        review->setEffort(3600);
        launch = addTask(ZKTask::Milestone);
        launch->setTitle("Launch");
        ZKDependency::dependencyWithPrerequisite(design, build, ZKDependency::FinishToStart)->setLeadTimePercentage(50);
        ZKDependency::dependencyWithPrerequisite(build, review, ZKDependency::FinishToFinish);
        ZKDependency::dependencyWithPrerequisite(review, launch, ZKDependency::FinishToStart);
        team = addResource(ZKResourceType::GroupRank);
        team->setName("Team");
        alice = addResource(ZKResourceType::StaffRank, team);
        alice->setName("Alice");
        alice->setCostPerHour(0.1);
        alice->setEmailAddress(std::string("alice@example.org"));
        ZKAssignment::assignmentWithTask(build, 0.5, alice);
    });
    settle();

    ExpansionRecorder windowState;
    windowState.collapsed.insert(design->parentTask()->objectId());
    windowState.notes.insert(design->objectId());
    ZKLegacyExportWindow window;
    window.editingScenario = actual;
    window.ioDelegate = &windowState;
    window.displayProperties = {Value(ValueDictionary{{"window", Value(1)}})};
    window.timelineTaskBarLabels = ValueDictionary{{"right", Value("name")}};
    const fs::path package = scratchFolder("roundtrip.zarvik");
    Error error;
    ASSERT_TRUE(ZKZarvikExporter::writePackage(*project, window, package, &error)) << error.description();

    Reader reader;
    ExpansionRecorder readState;
    std::optional<ZKLegacyPlanFile::ReadResult> result =
        ZKLegacyPlanFile::readPlan(*reader.project, package, &readState, nullptr, &error);
    ASSERT_TRUE(result) << error.description();
    EXPECT_TRUE(result->log.empty());
    EXPECT_EQ(result->displayProperties.size(), 1u);
    EXPECT_EQ(result->timelineTaskBarLabels["right"].stringValue(), "name");
    EXPECT_EQ(reader.project->title(), "Bridge");
    ASSERT_EQ(reader.project->scenarioPlaceholders().size(), 1u) << "no plan dates, so no baseline";

    Ref<ZKScenario> read = reader.scenario(0);
    ASSERT_TRUE(read);
    Ref<ZKTask> root = read->rootTask();
    ASSERT_EQ(root->childTasks().size(), 3u);
    Ref<ZKTask> phase = childNamed(root, "Phase");
    ASSERT_TRUE(phase);
    EXPECT_TRUE(phase->isGroup());
    Ref<ZKTask> readDesign = childNamed(phase, "Design");
    Ref<ZKTask> readBuild = childNamed(phase, "Build");
    Ref<ZKTask> readReview = childNamed(root, "Review");
    Ref<ZKTask> readLaunch = childNamed(root, "Launch");
    ASSERT_TRUE(readDesign && readBuild && readReview && readLaunch);
    EXPECT_EQ(readDesign->objectId(), design->objectId());
    EXPECT_EQ(readDesign->effort(), 8 * 3600);
    EXPECT_EQ(readDesign->noteString(), design->noteString());
    EXPECT_EQ(readDesign->userDataForKey("Site"), "north");
    EXPECT_EQ(readBuild->effort(), 16 * 3600);
    EXPECT_EQ(readBuild->priority(), 7);
    EXPECT_TRUE(readLaunch->isMilestone());
    EXPECT_EQ(readState.collapsed, std::set<int64_t>{phase->objectId()});
    EXPECT_EQ(readState.notes, std::set<int64_t>{readDesign->objectId()});

    ASSERT_EQ(readBuild->prerequisites().size(), 1u);
    const Ref<ZKDependency>& lead = readBuild->prerequisites().front();
    EXPECT_EQ(lead->prerequisite(), readDesign);
    EXPECT_EQ(lead->dependencyKind(), ZKDependency::FinishToStart);
    EXPECT_TRUE(lead->leadTimeIsPercentage());
    EXPECT_EQ(lead->leadTimePercentage(), 50);
    ASSERT_EQ(readReview->prerequisites().size(), 1u);
    EXPECT_EQ(readReview->prerequisites().front()->dependencyKind(), ZKDependency::FinishToFinish);
    EXPECT_EQ(readReview->prerequisites().front()->prerequisite(), readBuild);
    ASSERT_EQ(readLaunch->prerequisites().size(), 1u);
    EXPECT_EQ(readLaunch->prerequisites().front()->prerequisite(), readReview);

    std::vector<Ref<ZKResource>> top = read->rootResource()->childResources();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->name(), "Team");
    EXPECT_TRUE(top[0]->isGroup());
    ASSERT_EQ(top[0]->childResources().size(), 1u);
    Ref<ZKResource> readAlice = top[0]->childResources()[0];
    EXPECT_EQ(readAlice->name(), "Alice");
    EXPECT_EQ(readAlice->costPerHour(), double(0.1f));
    EXPECT_EQ(readAlice->emailAddress().value_or(""), "alice@example.org");
    ASSERT_EQ(readBuild->assignments().size(), 1u);
    EXPECT_EQ(readBuild->assignments()[0]->resource(), readAlice);
    EXPECT_EQ(readBuild->assignments()[0]->unitsAssigned(), 0.5);
    fs::remove_all(package);
}

TEST_F(LegacyArchiveTest, FilteredSetLeavesOutHiddenPrerequisitesAndPinsTheStart)
{
    Ref<ZKTask> first, second;
    edit([&] {
        first = addTask(ZKTask::StandardTask);
        first->setTitle("First");
        first->setEffort(3600);
        second = addTask(ZKTask::StandardTask);
        second->setTitle("Second");
        second->setEffort(3600);
        ZKDependency::dependencyWithPrerequisite(first, second);
    });
    settle();
    ZKLegacyArchive archive(*project);
    ZKLegacyArchive::TaskSet shown{second};
    ValueDictionary dict = archive.taskArchiveDictionary(*second, nullptr, &shown);
    EXPECT_TRUE(dict["prerequisites"].arrayValue().empty());
    EXPECT_TRUE(dict.count("forcedStart"));
    shown.insert(first);
    dict = archive.taskArchiveDictionary(*second, nullptr, &shown);
    EXPECT_EQ(dict["prerequisites"].arrayValue().size(), 1u);
    EXPECT_FALSE(dict.count("forcedStart"));
}

TEST_F(LegacyArchiveTest, ComparisonScenarioGivesPlanDatesAndABaseline)
{
    edit([&] {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setTitle("Pour");
        task->setEffort(8 * 3600);
    });
    settle();
    ZKLegacyExportWindow window;
    window.editingScenario = actual;
    window.comparisonScenario = actual;
    const ValueDictionary contents = ZKZarvikExporter::contentsDictionaryForWindow(*project, window);
    const fs::path file = scratchFolder("baseline.zarvik");
    writeBytes(file, plistBytes(contents));

    Reader reader;
    Error error;
    ASSERT_TRUE(ZKLegacyPlanFile::readPlan(*reader.project, file, nullptr, nullptr, &error)) << error.description();
    ASSERT_EQ(reader.project->scenarioPlaceholders().size(), 2u);
    EXPECT_EQ(reader.project->scenarioPlaceholders()[1]->name(), "Baseline");
    Ref<ZKScenario> baseline = reader.scenario(1);
    ASSERT_TRUE(baseline);
    ASSERT_EQ(baseline->rootTask()->childTasks().size(), 1u);
    EXPECT_EQ(baseline->rootTask()->childTasks()[0]->title(), "Pour");
    fs::remove(file);
}

// An old plan written by hand: a root (id 1) holding one task whose effort
// is given in hours per resource, assigned in the oldest pair form.
ValueDictionary versionOnePlan(const Value& version)
{
    ValueDictionary task{{"objectId", Value(2)},
                         {"task", Value("Dig")},
                         {"taskType", Value(0)},
                         {"workTime", Value(2.0)},
                         {"assignments", Value(ValueArray{Value(5), Value(1.0), Value(6), Value("1.0"), Value(7)})}};
    ValueDictionary root{{"objectId", Value(1)}, {"task", Value("Old plan")}, {"children", Value(ValueArray{Value(2)})}};
    ValueDictionary group{{"objectId", Value(4)}, {"type", Value(3)}, {"children", Value(ValueArray{Value(5), Value(6)})}};
    ValueDictionary a{{"objectId", Value(5)}, {"name", Value("A")}};
    ValueDictionary b{{"objectId", Value(6)}, {"name", Value("B")}};
    ValueDictionary plan{{"tasks", Value(ValueArray{Value(root), Value(task)})},
                         {"topTasks", Value(ValueArray{Value(1)})},
                         {"resources", Value(ValueArray{Value(group), Value(a), Value(b)})},
                         {"topResources", Value(ValueArray{Value(4)})},
                         {"startDate", Value("20240301")}};
    if (!version.isNull())
        plan["version"] = version;
    return plan;
}

TEST_F(LegacyArchiveTest, OldVersionsConvertEffortInEveryStoredForm)
{
    struct Case {
        const char* name;
        Value version;
        bool compressed;
        bool folder;
    };
    const Case cases[] = {
        {"v0-plain-file", Value(), false, false},
        {"v1-gzip-file", Value(1), true, false},
        {"v1-gzip-folder", Value(1), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data bytes = plistBytes(versionOnePlan(c.version));
        if (c.compressed)
            bytes = *ZKLegacyPlanFile::gzipCompressedData(bytes, nullptr);
        fs::path path = scratchFolder(c.name);
        if (c.folder) {
            fs::create_directories(path);
            writeBytes(path / "contents.xml", bytes);
        } else {
            writeBytes(path, bytes);
        }
        Reader reader;
        Error error;
        std::optional<ZKLegacyPlanFile::ReadResult> result =
            ZKLegacyPlanFile::readPlan(*reader.project, path, nullptr, nullptr, &error);
        ASSERT_TRUE(result) << error.description();
        Ref<ZKScenario> scenario = reader.scenario(0);
        ASSERT_EQ(scenario->rootTask()->childTasks().size(), 1u);
        Ref<ZKTask> dig = scenario->rootTask()->childTasks()[0];
        ASSERT_EQ(dig->assignments().size(), 2u);
        // 2 hours for each of two resources at full efficiency.
        EXPECT_EQ(dig->effort(), 14400);
        EXPECT_EQ(dig->taskType(), ZKTask::StandardTask);
        // The trailing identifier without units is dropped and logged.
        ASSERT_EQ(result->log.size(), 1u);
        EXPECT_NE(result->log[0].find("without units"), std::string::npos);
        EXPECT_EQ(reader.project->title(), "Old plan");
        EXPECT_FALSE(scenario->hasGenericDates());
        fs::remove_all(path);
    }
}

TEST_F(LegacyArchiveTest, NewerVersionAsksBeforeReading)
{
    const fs::path file = scratchFolder("v3.zarvik");
    writeBytes(file, plistBytes(versionOnePlan(Value(3))));
    for (bool proceed : {false, true}) {
        Reader reader;
        int64_t asked = 0;
        Error error;
        std::optional<ZKLegacyPlanFile::ReadResult> result = ZKLegacyPlanFile::readPlan(
            *reader.project, file, nullptr, [&](int64_t version) { return asked = version, proceed; }, &error);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(result.has_value(), proceed);
        if (!proceed) {
            EXPECT_EQ(error.domain, ZKErrorDomain);
            EXPECT_EQ(error.code, ZKLegacyPlanReadError);
            EXPECT_TRUE(reader.project->scenarioPlaceholders().empty());
        } else {
            // Version 3 is not converted as an old plan: the effort stays.
            EXPECT_EQ(reader.scenario(0)->rootTask()->childTasks()[0]->effort(), 0);
        }
    }
    fs::remove(file);
}

TEST_F(LegacyArchiveTest, TaskFirstPassRules)
{
    ZKLegacyArchive archive(*project);
    const std::string date = "20240301090000";
    struct Case {
        const char* name;
        ValueDictionary dict;
        std::function<void(ZKTask&)> check;
    };
    const Case cases[] = {
        {"empty children make a group", {{"taskType", Value(0)}, {"children", Value(ValueArray{})}},
         [](ZKTask& t) { EXPECT_TRUE(t.isGroup()); }},
        {"no effort is a half-done milestone", {{"effort", Value(0.0)}, {"completionPercentage", Value(0.5)}},
         [](ZKTask& t) {
             EXPECT_TRUE(t.isMilestone());
             // A milestone is either done or not; any progress counts.
             EXPECT_GT(t.completed(), 0);
         }},
        {"a locked group start becomes a constraint", {{"children", Value(ValueArray{})}, {"lockedStartDate", Value(date)}},
         [](ZKTask& t) {
             EXPECT_FALSE(t.startLockedDate());
             ASSERT_TRUE(t.noEarlierThanConstraintDate());
             EXPECT_EQ(t.noEarlierThanConstrainedTaskEnd(), 0);
         }},
        {"wrong kinds read as defaults", {{"task", Value(7)}, {"priority", Value("high")}, {"effort", Value("lots")},
                                          {"taskType", Value(99)}},
         [](ZKTask& t) {
             EXPECT_EQ(t.title(), "");
             EXPECT_EQ(t.priority(), 0);
             EXPECT_TRUE(t.isMilestone());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> task = make<ZKTask>();
        archive.loadTaskAttributes(*task, c.dict);
        c.check(*task);
    }
}

TEST_F(LegacyArchiveTest, OutlinesDeeperThanTheLimitAreCut)
{
    // Task and resource chains one level deeper than a plan may nest. The
    // link that would place an item below the limit is refused and logged:
    // the deepest one when the archive lists the root first (the cut-off
    // item then hangs below the root, as unlisted items do), the root's own
    // when it lists the deepest first (the chain, too deep to hang
    // anywhere, is left out).
    const int64_t deepest = int64_t(ZKProjectItem::maximumOutlineDepth) + 1;
    struct Case {
        const char* name;
        bool bottomUp;
        size_t depth;
    };
    const Case cases[] = {{"root first", false, ZKProjectItem::maximumOutlineDepth}, {"deepest first", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueArray tasks, resources;
        for (int64_t level = 0; level <= deepest; ++level) {
            ValueDictionary task{{"objectId", Value(level == 0 ? int64_t(-1) : level)}};
            ValueDictionary resource = task;
            if (level < deepest) {
                task["children"] = Value(ValueArray{Value(level + 1)});
                resource["children"] = task["children"];
            }
            tasks.push_back(Value(task));
            resources.push_back(Value(resource));
        }
        if (c.bottomUp) {
            std::reverse(tasks.begin(), tasks.end());
            std::reverse(resources.begin(), resources.end());
        }
        const ValueDictionary plan{{"version", Value(2)},
                                   {"tasks", Value(tasks)},
                                   {"topTasks", Value(ValueArray{Value(-1)})},
                                   {"resources", Value(resources)},
                                   {"topResources", Value(ValueArray{Value(-1)})}};
        const fs::path file = scratchFolder("deep.zarvik");
        writeBytes(file, plistBytes(plan));
        Reader reader;
        Error error;
        std::optional<ZKLegacyPlanFile::ReadResult> result =
            ZKLegacyPlanFile::readPlan(*reader.project, file, nullptr, nullptr, &error);
        fs::remove(file);
        ASSERT_TRUE(result) << error.description();
        Ref<ZKScenario> scenario = reader.scenario(0);
        ASSERT_TRUE(scenario);
        EXPECT_EQ(chainDepth(*scenario->rootTask()), c.depth);
        EXPECT_EQ(chainDepth(*scenario->rootResource()), c.depth);
        EXPECT_GE(std::count_if(result->log.begin(), result->log.end(),
                                [](const std::string& line) { return line.find("levels deep") != std::string::npos; }),
                  2)
            << "each refused link is logged";
    }
}

TEST(LegacyPlanFileTest, HostileFilesGiveErrors)
{
    const Data plist = plistBytes(ValueDictionary{{"version", Value(2)}});
    const Data gzip = *ZKLegacyPlanFile::gzipCompressedData(plist, nullptr);
    struct Case {
        const char* name;
        Data bytes;
    };
    const Case cases[] = {
        {"truncated gzip", Data(gzip.begin(), gzip.begin() + long(gzip.size() / 2))},
        {"gzip with trailing junk", [&] {
             Data d = gzip;
             d.push_back('x');
             return d;
         }()},
        {"array at the top", propertyListData(Value(ValueArray{Value(1)}), PropertyListFormat::XML)},
        {"not a property list", Data{'h', 'e', 'l', 'l', 'o'}},
        {"empty", Data{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratchFolder("hostile");
        writeBytes(path, c.bytes);
        Error error;
        EXPECT_FALSE(ZKLegacyPlanFile::contentsDictionaryFromPath(path, &error));
        EXPECT_EQ(error.domain, ZKErrorDomain);
        EXPECT_FALSE(error.localizedDescription.empty());
        fs::remove(path);
    }
    Error error;
    EXPECT_FALSE(ZKLegacyPlanFile::contentsDictionaryFromPath(scratchFolder("missing"), &error));
}

TEST(LegacyPlanFileTest, ExpansionStopsAtTheLimit)
{
    const Data zeros(1 << 20, 0);
    const Data bomb = *ZKLegacyPlanFile::gzipCompressedData(zeros, nullptr);
    Error error;
    EXPECT_FALSE(ZKLegacyPlanFile::decompressedData(bomb, &error, 1 << 19));
    EXPECT_NE(error.localizedDescription.find("expands to more than"), std::string::npos);
    std::optional<Data> whole = ZKLegacyPlanFile::decompressedData(bomb, &error, 1 << 20);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, zeros);
}

TEST_F(LegacyArchiveTest, PythonReadsTheWrittenPropertyList)
{
    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    edit([&] {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setTitle("Caf\u00e9 <&> \"quoted\"");
        task->setNotes(Value("line one\nline two"));
    });
    settle();
    ZKLegacyExportWindow window;
    window.editingScenario = actual;
    const fs::path package = scratchFolder("python.zarvik");
    ASSERT_TRUE(ZKZarvikExporter::writePackage(*project, window, package, nullptr));
    const std::string file = (package / "contents.xml").string();
    EXPECT_EQ(runProgram({"/usr/bin/python3", "-c",
                          "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                          "sys.exit(0 if d['version']==2 and isinstance(d['tasks'],list) else 3)",
                          file}),
              0);
    fs::remove_all(package);
}

} // namespace
} // namespace zk::test
