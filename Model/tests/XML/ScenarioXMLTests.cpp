#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKIssue.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk::test {
namespace {

Data dataOf(const std::string& text) { return Data(text.begin(), text.end()); }
std::string scenarioTextOf(const Data& data) { return std::string(data.begin(), data.end()); }

std::string wrap(const std::string& attributes, const std::string& children)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><scenario xmlns=\"") + ZKPlanXMLNamespace +
           "\" id=\"base-1\"" + attributes + ">" + children + "</scenario>";
}

// A minimal task list: the root task and one standard task under it.
const char* const twoTasks = "<top-task idref=\"t-1\"/>"
                             "<task id=\"t-1\"><type>group</type><child-task idref=\"t7\"/></task>"
                             "<task id=\"t7\"><title>Only</title><type>task</type></task>";

// A chain of tasks or resources one level deeper than a plan may nest,
// its elements from the root down or from the deepest up.
std::string tooDeepChain(const std::string& element, char prefix, bool bottomUp)
{
    const size_t deepest = ZKProjectItem::maximumOutlineDepth + 1;
    std::vector<std::string> items;
    for (size_t level = 0; level <= deepest; ++level) {
        std::string item = "<" + element + " id=\"" + prefix + (level == 0 ? "-1" : std::to_string(level)) + "\">";
        if (level < deepest)
            item += "<child-" + element + " idref=\"" + prefix + std::to_string(level + 1) + "\"/>";
        items.push_back(item + "</" + element + ">");
    }
    if (bottomUp)
        std::reverse(items.begin(), items.end());
    std::string xml = "<top-" + element + " idref=\"" + prefix + "-1\"/>";
    for (const std::string& item : items)
        xml += item;
    return xml;
}

class ScenarioXMLTest : public PlanTest {
protected:
    // The scenario's document as a save writes it afresh.
    std::string written(ZKScenarioPlaceholder& placeholder, const std::set<int64_t>* taskIds = nullptr)
    {
        Error error;
        std::optional<Data> data = placeholder.xmlDataWithError(&error, taskIds, std::nullopt, *project);
        EXPECT_TRUE(data) << error.localizedDescription;
        return data ? scenarioTextOf(*data) : std::string();
    }

    // Adds a baseline placeholder holding the document, not yet loaded.
    Ref<ZKScenarioPlaceholder> addBaseline(const std::string& xml, bool editable = true)
    {
        auto placeholder = make<ZKScenarioPlaceholder>("Baseline", dataOf(xml));
        placeholder->setIsEditable(editable);
        edit([&] { project->insertInScenarioPlaceholders(placeholder, project->scenarioPlaceholders().size()); });
        return placeholder;
    }

    Ref<ZKScenario> load(ZKScenarioPlaceholder& placeholder)
    {
        Error error;
        Ref<ZKScenario> scenario = placeholder.scenarioInProject(*project, &error);
        EXPECT_TRUE(scenario) << error.localizedDescription;
        return scenario;
    }
};

TEST_F(ScenarioXMLTest, FullScenarioRoundTripsToTheSameBytes)
{
    Ref<ZKTask> group;
    Ref<ZKTask> leaf;
    edit([&] {
        actual->setHasFixedEndDate(true);
        actual->setEndDate(make<ZKDateTime>(int64_t(400), 17 * 3600.0));
        actual->setScheduleGranularity(2);
        Ref<ZKResource> staff = addResource(0);
        staff->setName("Ann");
        addResource(1)->setName("Crane");
        group = addTask(2);
        leaf = addTask(0, group);
        leaf->setTitle("Dig");
        addTask(1)->setTitle("Done");
        actual->setPrototypeTask(actual->newPrototypeFromTask(*leaf));
        actual->setPrototypeStaffResource(actual->newResourceFromPrototype(*staff));
        actual->setIsTrackingChanges(true);
    });
    edit([&] {
        Ref<ZKCriticalPath> path = make<ZKCriticalPath>(*group);
        path->setIncludeResourceConstraints(true);
        actual->addCriticalPath(path);
    });
    settle();

    const std::string first = written(*project->actualScenarioPlaceholder());
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("id=\"" + actual->scenarioUUID() + "\""), std::string::npos);
    // The random identifier may itself begin with the letter of the
    // scenario's own identifiers, so it is taken out before looking.
    std::string withoutIdentifier = first;
    if (const size_t at = withoutIdentifier.find("id=\"" + actual->scenarioUUID() + "\""); at != std::string::npos)
        withoutIdentifier.erase(at, actual->scenarioUUID().size() + 5);
    EXPECT_EQ(withoutIdentifier.find("id=\"p"), std::string::npos) << "the scenario's own identifier leaked";

    Ref<ZKScenarioPlaceholder> baseline = addBaseline(first);
    Ref<ZKScenario> copy = load(*baseline);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->hasFixedEndDate());
    EXPECT_EQ(copy->scheduleGranularity(), 2u);
    EXPECT_TRUE(copy->isTrackingChanges());
    ASSERT_TRUE(copy->prototypeTask());
    EXPECT_EQ(copy->prototypeTask()->title(), "Dig");
    ASSERT_TRUE(copy->prototypeStaffResource());
    ASSERT_EQ(copy->criticalPaths().size(), 2u);
    EXPECT_TRUE(copy->criticalPaths()[1]->includeResourceConstraints());
    EXPECT_TRUE(copy->criticalPaths()[1]->pathColor());

    std::ostringstream before;
    std::ostringstream after;
    dumpTask(*actual->rootTask(), 0, before);
    dumpTask(*copy->rootTask(), 0, after);
    EXPECT_EQ(after.str(), before.str());

    // Prototypes made in memory are numbered by the engines, while read ones
    // take the fixed negative identifiers; from the first reading on the
    // document is stable.
    const std::string second = written(*baseline);
    Ref<ZKScenarioPlaceholder> again = addBaseline(second);
    ASSERT_TRUE(load(*again));
    EXPECT_EQ(written(*again), second);
}

TEST_F(ScenarioXMLTest, ReadingFollowsTheFixedChildOrder)
{
    struct Case {
        const char* name;
        std::string attributes;
        std::string children;
        unsigned granularity;
        bool tracking;
        bool hasRealDate;
    };
    const std::string date = "<start-date>2024-03-04T08:00:00Z</start-date>";
    const Case cases[] = {
        {"start date read forward", "", date + "<granularity>days</granularity>" + twoTasks + "<tracking-changes/>", 2,
         true, true},
        // Only "end-date" is looked for: the "start-date" is not taken, and
        // the values after it are skipped with a warning; the tasks and the
        // later sections are still read.
        {"fixed end skips a start date", " fixed-end=\"true\"",
         date + "<granularity>hours</granularity>" + twoTasks + "<tracking-changes/>", 0, true, false},
        {"no date keeps generic dates", "", std::string("<granularity>exact</granularity>") + twoTasks, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKScenario> scenario = load(*addBaseline(wrap(c.attributes, c.children)));
        ASSERT_TRUE(scenario);
        EXPECT_EQ(scenario->scheduleGranularity(), c.granularity);
        EXPECT_EQ(scenario->isTrackingChanges(), c.tracking);
        EXPECT_EQ(!scenario->hasGenericDates(), c.hasRealDate);
        ASSERT_TRUE(scenario->rootTask());
        EXPECT_EQ(scenario->rootTask()->scenario().get(), scenario.get()) << "root task left detached";
    }
}

TEST_F(ScenarioXMLTest, CriticalPathsAreReadStrictly)
{
    struct Case {
        const char* name;
        std::string paths;
        size_t count;
        int64_t firstRoot;
        bool firstEnabled;
    };
    const Case cases[] = {
        {"none gives one on the root task", "", 1, -1, true},
        {"only \"true\" enables", "<critical-path root=\"7\" enabled=\"1\" resources=\"true\"/>", 1, 7, false},
        {"unknown root passed over", "<critical-path root=\"99\" enabled=\"true\"/>", 1, -1, true},
        {"malformed root passed over", "<critical-path root=\"7x\" enabled=\"true\"/>", 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKScenario> scenario = load(*addBaseline(wrap("", std::string(twoTasks) + c.paths)));
        ASSERT_TRUE(scenario);
        ASSERT_EQ(scenario->criticalPaths().size(), c.count);
        const Ref<ZKCriticalPath>& path = scenario->criticalPaths().front();
        ASSERT_TRUE(path->pathRoot());
        EXPECT_EQ(path->pathRoot()->objectId(), c.firstRoot);
        EXPECT_EQ(path->isEnabled(), c.firstEnabled);
    }
}

TEST_F(ScenarioXMLTest, GranularityWords)
{
    EXPECT_EQ(ZKScenario::xmlStringForGranularity(0), "exact");
    EXPECT_EQ(ZKScenario::xmlStringForGranularity(2), "days");
    EXPECT_EQ(ZKScenario::xmlStringForGranularity(7), "");
    EXPECT_EQ(ZKScenario::granularityForXMLString("hours"), 1u);
    EXPECT_EQ(ZKScenario::granularityForXMLString("weeks"), 0u);
}

TEST_F(ScenarioXMLTest, SubsetWritesOnlyLiveTasksAndTheirPaths)
{
    Ref<ZKTask> kept;
    Ref<ZKTask> other;
    Ref<ZKTask> deleted;
    edit([&] {
        kept = addTask(0);
        kept->setTitle("Kept");
        other = addTask(0);
        other->setTitle("Other");
        deleted = addTask(0);
    });
    edit([&] { actual->addCriticalPath(make<ZKCriticalPath>(*other)); });
    const int64_t deletedId = deleted->objectId();
    edit([&] { deleted->deleteSelf(); });
    settle();

    const std::set<int64_t> ids = {kept->objectId(), deletedId, 4242};
    const std::string xml = written(*project->actualScenarioPlaceholder(), &ids);
    EXPECT_NE(xml.find("Kept"), std::string::npos);
    EXPECT_EQ(xml.find("Other"), std::string::npos);
    EXPECT_EQ(xml.find("t" + std::to_string(deletedId) + "\""), std::string::npos);
    EXPECT_EQ(xml.find("root=\"" + std::to_string(other->objectId()) + "\""), std::string::npos);
}

TEST_F(ScenarioXMLTest, BaselineLoadsLazilyAndSavesItsBytesUntilEditable)
{
    const std::string xml = wrap("", std::string("<granularity>hours</granularity>") + twoTasks);
    Ref<ZKScenarioPlaceholder> frozen = addBaseline(xml, false);
    Ref<ZKScenarioPlaceholder> editable = addBaseline(xml, true);
    EXPECT_FALSE(frozen->scenarioIfLoaded());
    EXPECT_EQ(written(*frozen), xml);

    ASSERT_TRUE(load(*frozen));
    ASSERT_TRUE(load(*editable));
    EXPECT_EQ(editable->scenarioIfLoaded()->rootTask()->countOfChildren(), 1u);
    EXPECT_EQ(written(*frozen), xml) << "a non-editable baseline keeps its stored document";
    const std::string fresh = written(*editable);
    EXPECT_NE(fresh, xml);
    EXPECT_NE(fresh.find("<granularity>hours</granularity>"), std::string::npos);
    EXPECT_NE(fresh.find("id=\"base-1\""), std::string::npos);
}

TEST_F(ScenarioXMLTest, OutlinesDeeperThanTheLimitAreCut)
{
    // The link that would place an item below the limit is refused: the
    // deepest one when the elements come from the root down, the root's own
    // when they come from the bottom up. Either way the load ends quickly,
    // with no item deeper than the limit. Resources come from the root
    // down, as plans write them.
    struct Case {
        const char* name;
        bool bottomUp;
        size_t depth;
    };
    const Case cases[] = {{"root down", false, ZKProjectItem::maximumOutlineDepth}, {"bottom up", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKScenarioPlaceholder> placeholder =
            addBaseline(wrap("", tooDeepChain("resource", 'r', false) + tooDeepChain("task", 't', c.bottomUp)));
        Ref<ZKScenario> scenario = load(*placeholder);
        ASSERT_TRUE(scenario);
        EXPECT_EQ(chainDepth(*scenario->rootTask()), c.depth);
        EXPECT_EQ(chainDepth(*scenario->rootResource()), ZKProjectItem::maximumOutlineDepth);
        EXPECT_EQ(scenario->rootTask()->allTasksButSelf().size(), c.depth);
    }
}

TEST_F(ScenarioXMLTest, TasksOfUnlikelyKindsAndLocksSchedule)
{
    // A hostile file may give the root task any kind, and a lock to a task
    // whose end comes from its end limit; each once asked itself for its
    // end limit without end.
    const char* const lockedStart = "<locked-start-date>2020-01-07T10:00:00Z</locked-start-date>";
    struct Case {
        const char* name;
        std::string tasks;
    };
    const Case cases[] = {
        {"hammock root", "<task id=\"t-1\"><type>hammock</type></task>"},
        {"milestone root", "<task id=\"t-1\"><type>milestone</type></task>"},
        {"locked hammock", std::string("<task id=\"t-1\"><type>group</type><child-task idref=\"t1\"/></task>"
                                       "<task id=\"t1\"><type>hammock</type>") + lockedStart + "</task>"},
        {"locked empty group", std::string("<task id=\"t-1\"><type>group</type><child-task idref=\"t1\"/></task>"
                                           "<task id=\"t1\"><type>group</type><schedule-type>alap</schedule-type>") +
                                   lockedStart + "</task>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKScenarioPlaceholder> placeholder = addBaseline(wrap("", "<top-task idref=\"t-1\"/>" + c.tasks));
        Ref<ZKScenario> scenario = load(*placeholder);
        ASSERT_TRUE(scenario);
        scenario->recomputeSchedulingForTasks();
        EXPECT_TRUE(scenario->rootTask()->endDate());
        for (const Ref<ZKTask>& task : scenario->rootTask()->allTasksButSelf())
            EXPECT_TRUE(task->endDate());
    }
}

TEST_F(ScenarioXMLTest, CopyOfALoadedScenarioGetsItsOwnIdentity)
{
    edit([&] { addTask(0)->setTitle("Copied"); });
    Ref<ZKScenarioPlaceholder> copy = project->actualScenarioPlaceholder()->copy();
    ASSERT_TRUE(copy);
    edit([&] { project->insertInScenarioPlaceholders(copy, 1); });
    Ref<ZKScenario> scenario = load(*copy);
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->rootTask()->countOfChildren(), 1u);
    EXPECT_NE(scenario->scenarioUUID(), actual->scenarioUUID());
}

// Reading a plan leaves out the notices that nobody could hear while it is
// read, and makes an assignment with its units at once where it can: what
// the groups sum and what every task derives from its assignments (costs,
// over-allocation issues) must still be what the plan was built with.
TEST_F(ScenarioXMLTest, ReadPlanHoldsTheSumsCostsAndIssuesItWasBuiltWith)
{
    edit([&] {
        Ref<ZKResource> ann = addResource(0);
        ann->setUnitsAvailable(0.5);
        ann->setCostPerHour(40);
        Ref<ZKResource> bo = addResource(0);
        bo->setCostPerHour(25);
        Ref<ZKTask> group = addTask(2);
        Ref<ZKTask> inner = addTask(2, group);
        Ref<ZKTask> plain = addTask(0, group);
        plain->setEffort(8 * 3600.0);
        plain->setMinEffortEstimate(4 * 3600.0);
        ZKAssignment::assignmentWithTask(plain, 0.75, ann);
        ZKAssignment::assignmentWithTask(plain, 0.5, bo);
        Ref<ZKTask> keptDuration = addTask(0, inner);
        keptDuration->setResourceAssignmentType(ZKTask::FixedDuration);
        keptDuration->setEffort(16 * 3600.0);
        ZKAssignment::assignmentWithTask(keptDuration, 0.25, bo);
        Ref<ZKTask> bothFixed = addTask(0, inner);
        bothFixed->setEffort(6 * 3600.0);
        bothFixed->setResourceAssignmentType(ZKTask::BothFixed);
        ZKAssignment::assignmentWithTask(bothFixed, 1.0, ann);
        ZKAssignment::assignmentWithTask(bothFixed, 0.5, bo);
        bothFixed->setCompleted(0.5);
        addTask(1, inner)->setCompleted(1);
    });
    settle();
    const auto state = [](const ZKTask& root) {
        std::ostringstream out;
        dumpTask(root, 0, out);
        for (const Ref<ZKTask>& task : root.allTasksButSelf()) {
            out << task->objectId() << ": " << task->assignmentsCost() << " " << task->totalCost() << " issues";
            for (const Ref<ZKIssue>& issue : task->issues())
                out << " " << issue->issueKind();
            out << "\n";
        }
        return out.str();
    };

    Ref<ZKScenario> copy = load(*addBaseline(written(*project->actualScenarioPlaceholder())));
    ASSERT_TRUE(copy);
    EXPECT_EQ(state(*copy->rootTask()), state(*actual->rootTask()));
    EXPECT_NE(state(*copy->rootTask()).find("issues Assignment"), std::string::npos)
        << "the plan should hold an over-allocation for the comparison to cover";
}

} // namespace
} // namespace zk::test
