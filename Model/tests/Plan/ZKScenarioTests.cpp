#include "Model/tests/PlanFixture.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::dumpPlan;
using test::PlanTest;

// Counts the posts of one notification while it lives.
class ScenarioNotificationCounter {
public:
    ScenarioNotificationCounter(const std::string& name, const Object* object)
        : token_(NotificationCenter::defaultCenter().addObserver(name, object, [this](const Notification&) { ++count; }))
    {
    }
    ~ScenarioNotificationCounter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

TEST(ZKScenarioLifeTest, AScenarioGetsItsRootsAndEnginesWhenItJoinsAProject)
{
    test::FakeDocument document;
    auto project = make<ZKProject>(&document);
    auto scenario = make<ZKScenario>();
    EXPECT_EQ(scenario->name(), "Actual");
    EXPECT_EQ(scenario->objectId(), 1);
    EXPECT_EQ(scenario->scenario().get(), scenario.get());
    EXPECT_FALSE(scenario->rootTask());
    EXPECT_FALSE(scenario->rootResource());

    scenario->setIsActualScenario(true);
    document.undo->beginUndoGrouping();
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    document.undo->endUndoGrouping();
    document.undo->removeAllActions();
    scenario->setProject(project.get());
    ASSERT_TRUE(scenario->rootTask());
    ASSERT_TRUE(scenario->rootResource());
    EXPECT_EQ(scenario->rootTask()->objectId(), -1);
    EXPECT_EQ(scenario->rootResource()->objectId(), -1);
    EXPECT_EQ(scenario->rootTask()->title(), "");
    EXPECT_EQ(scenario->schedule()->standardHoursString(), ZKSchedule::standardWorkHours()->standardHoursString());
    EXPECT_EQ(scenario->undoManager(), document.undo.get());
    // Making the roots is no edit the user could undo.
    EXPECT_FALSE(document.undo->canUndo());

    ScenarioNotificationCounter invalidated(ZKProjectInvalidate, nullptr);
    Ref<ZKTask> root = scenario->rootTask();
    project->invalidate();
    EXPECT_TRUE(scenario->isInvalid());
    EXPECT_FALSE(root->scenario());
    EXPECT_EQ(scenario->project(), nullptr);
    EXPECT_EQ(invalidated.count, 1);
    RunLoop::main().runUntilIdle();
}

class ScenarioTest : public PlanTest {};

TEST_F(ScenarioTest, NewTasksAreTitledUniquelyAndFollowTheScenarioDirection)
{
    actual->setHasFixedEndDate(true);
    Ref<ZKTask> task = actual->newTaskOfType(ZKTask::StandardTask);
    EXPECT_EQ(task->title(), "Task 1");
    EXPECT_EQ(task->effort(), 8 * 3600);
    EXPECT_EQ(task->scheduleType(), ZKTask::AsLateAsPossible);
    EXPECT_FALSE(task->scenario());
    EXPECT_EQ(task->objectId(), 0);

    edit([&] {
        actual->rootTask()->insertObject(task, 0);
        Ref<ZKTask> named = actual->newTaskOfType(ZKTask::StandardTask);
        named->setTitle("Task 7");
        actual->rootTask()->insertObject(named, 1);
    });
    EXPECT_EQ(actual->newTaskOfType(ZKTask::StandardTask)->title(), "Task 8");

    Ref<ZKTask> milestone = actual->newTaskOfType(ZKTask::Milestone);
    EXPECT_EQ(milestone->title(), "Milestone 1");
    EXPECT_TRUE(milestone->isMilestone());
    Ref<ZKTask> group = actual->newTaskOfType(ZKTask::Group);
    EXPECT_EQ(group->title(), "Group 1");
    EXPECT_TRUE(group->isGroup());
    EXPECT_FALSE(actual->newTaskOfType(3));

    // Titles deeper in the outline count as well.
    edit([&] {
        Ref<ZKTask> phase = actual->newTaskOfType(ZKTask::Group);
        actual->rootTask()->insertObject(phase, 2);
        Ref<ZKTask> nested = actual->newTaskOfType(ZKTask::StandardTask);
        nested->setTitle("Task 12");
        phase->insertObject(nested, 0);
    });
    EXPECT_EQ(actual->newTaskOfType(ZKTask::StandardTask)->title(), "Task 13");
    EXPECT_EQ(actual->newTaskOfType(ZKTask::Group)->title(), "Group 2");

    auto prototype = make<ZKTask>();
    prototype->setTitle("Review");
    prototype->setEffort(3600);
    actual->setPrototypeTask(prototype);
    Ref<ZKTask> fromPrototype = actual->newTaskOfType(ZKTask::StandardTask);
    EXPECT_EQ(fromPrototype->title(), "Review");
    EXPECT_EQ(fromPrototype->effort(), 3600);
    EXPECT_EQ(actual->newTaskOfType(ZKTask::StandardTask, true)->effort(), 8 * 3600);
}

TEST_F(ScenarioTest, ResourcesAreNamedWhenTheyJoinTheTree)
{
    Ref<ZKResource> first = actual->newResourceOfType(ZKResourceType::StaffRank);
    EXPECT_EQ(first->name(), "");
    EXPECT_FALSE(first->scenario());
    Ref<ZKResource> second, group, material;
    edit([&] {
        actual->rootResource()->insertObject(first, 0);
        second = addResource(ZKResourceType::StaffRank);
        group = addResource(ZKResourceType::GroupRank);
        material = addResource(ZKResourceType::MaterialRank);
    });
    EXPECT_EQ(first->name(), "Resource 1");
    EXPECT_EQ(second->name(), "Resource 2");
    EXPECT_EQ(group->name(), "Group 1");
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(material->name(), "Resource 3");
    EXPECT_EQ(material->unitsAvailable(), 0);
    EXPECT_EQ(actual->newResourceOfType(9)->resourceType(), nullptr);

    auto prototype = make<ZKResource>();
    prototype->setName("Crane");
    prototype->setResourceTypeRank(ZKResourceType::EquipmentRank);
    actual->setPrototypeEquipmentResource(prototype);
    Ref<ZKResource> crane;
    edit([&] { crane = actual->newResourceOfType(ZKResourceType::EquipmentRank); });
    EXPECT_EQ(crane->name(), "Crane");
    EXPECT_TRUE(crane->isEquipment());
    EXPECT_EQ(crane->scenario().get(), actual.get());
}

TEST_F(ScenarioTest, IdentifiersComeFromTheProjectAndLookupsSkipDeletedItems)
{
    Ref<ZKTask> a, b, c;
    Ref<ZKResource> anna;
    edit([&] {
        a = addTask(ZKTask::StandardTask);
        b = addTask(ZKTask::StandardTask);
        c = addTask(ZKTask::StandardTask);
        anna = addResource(ZKResourceType::StaffRank);
        anna->setName("Anna");
        anna->setEmailAddress("anna@example.org");
    });
    EXPECT_EQ(a->objectId(), 1);
    EXPECT_EQ(c->objectId(), 3);
    EXPECT_EQ(project->nextTaskId(), 4);
    EXPECT_EQ(anna->objectId(), 1);
    EXPECT_EQ(project->nextResourceId(), 2);

    EXPECT_EQ(actual->taskWithIdentifier(2), b);
    EXPECT_EQ(actual->resourceWithIdentifier(1), anna);
    EXPECT_FALSE(actual->taskWithIdentifier(9));
    const std::vector<Ref<ZKTask>> found = actual->tasksWithIdentifiers({Value(1), Value("2"), Value(" 3"), Value(42)});
    EXPECT_EQ(found, (std::vector<Ref<ZKTask>>{c, b, a}));

    EXPECT_EQ(actual->resourceWithName("Anna"), anna);
    EXPECT_EQ(actual->resourceWithEmailAddress("anna@example.org"), anna);
    // The hidden root resource has no name but is never found by it.
    EXPECT_FALSE(actual->resourceWithName(""));
    EXPECT_FALSE(actual->resourceWithEmailAddress("bob@example.org"));

    edit([&] { b->deleteSelf(); });
    EXPECT_FALSE(actual->taskWithIdentifier(2));
    document.undo->undo();
    EXPECT_EQ(actual->taskWithIdentifier(2), b);
    EXPECT_EQ(b->objectId(), 2);
}

TEST_F(ScenarioTest, OutlineNumbersFindTasksAndRejectWhatIsNotThere)
{
    Ref<ZKTask> group, g1, g2, second;
    edit([&] {
        group = addTask(ZKTask::Group);
        g1 = addTask(ZKTask::StandardTask, group);
        g2 = addTask(ZKTask::StandardTask, group);
        second = addTask(ZKTask::StandardTask);
    });
    EXPECT_EQ(group->numericalOrder(), 1);
    EXPECT_EQ(g2->numericalOrder(), 3);
    EXPECT_EQ(second->numericalOrder(), 4);

    const struct {
        const char* positionalID;
        Ref<ZKTask> expected;
    } positional[] = {
        {"1", group}, {"1.2", g2}, {"2", second}, {" 1.1", g1},
        {"", nullptr}, {"0", nullptr}, {"x", nullptr}, {"1.9", nullptr}, {"3", nullptr}, {"2.1", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const auto& c : positional)
        EXPECT_EQ(actual->taskFromPositionalID(c.positionalID), c.expected) << "\"" << c.positionalID << "\"";

    const struct {
        int32_t number;
        Ref<ZKTask> expected;
    } numerical[] = {{0, actual->rootTask()}, {1, group}, {2, g1}, {3, g2}, {4, second}, {5, nullptr}, {-1, nullptr}};
    for (const auto& c : numerical)
        EXPECT_EQ(actual->taskFromNumericalOrder(c.number), c.expected) << c.number;

    // Moving a task renumbers lazily, before the next answer.
    edit([&] { actual->rootTask()->insertObject(second, 0); });
    EXPECT_EQ(actual->taskFromNumericalOrder(1), second);
    EXPECT_EQ(actual->taskFromPositionalID("2.2"), g2);
}

TEST_F(ScenarioTest, ProjectChangesPostOneNoticePerTurnAndNoneForBaselines)
{
    ScenarioNotificationCounter changes(ZKProjectDidChangeNotification, actual.get());
    actual->projectDidChange();
    actual->projectDidChange();
    EXPECT_EQ(changes.count, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes.count, 1);
    actual->projectDidChange();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes.count, 2);

    auto baseline = make<ZKScenario>();
    baseline->setName("Baseline");
    edit([&] { project->addScenario(baseline); });
    ScenarioNotificationCounter baselineChanges(ZKProjectDidChangeNotification, baseline.get());
    baseline->projectDidChange();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(baselineChanges.count, 0);
}

TEST_F(ScenarioTest, UndoingAnEditRestoresTheWholePlan)
{
    edit([&] {
        Ref<ZKTask> group = addTask(ZKTask::Group);
        addTask(ZKTask::StandardTask, group);
        addResource(ZKResourceType::StaffRank)->setName("Anna");
    });
    const std::string before = dumpPlan(*project);

    edit([&] {
        Ref<ZKTask> moved = actual->taskWithIdentifier(2);
        actual->rootTask()->insertObject(moved, 0);
        moved->setTitle("Write");
        moved->setEffort(7200);
        addTask(ZKTask::Milestone);
        Ref<ZKResource> anna = actual->resourceWithName("Anna");
        anna->setName("Anna B");
        anna->setResourceTypeRank(ZKResourceType::MaterialRank);
        addResource(ZKResourceType::GroupRank);
        actual->setName("Plan");
    });
    const std::string after = dumpPlan(*project);
    ASSERT_NE(before, after);

    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_FALSE(actual->taskWithIdentifier(3));
    EXPECT_FALSE(actual->resourceWithIdentifier(2));
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), after);
}

TEST_F(ScenarioTest, BaselinesRegisterNoUndo)
{
    auto baseline = make<ZKScenario>();
    baseline->setName("Baseline");
    edit([&] { project->addScenario(baseline); });
    document.undo->removeAllActions();

    EXPECT_EQ(baseline->undoManager(), nullptr);
    edit([&] {
        Ref<ZKTask> task = baseline->newTaskOfType(ZKTask::StandardTask);
        baseline->rootTask()->insertObject(task, 0);
        task->setTitle("Other");
        task->setEffort(3600);
        baseline->setName("Old plan");
    });
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(baseline->taskWithIdentifier(1)->title(), "Other");
    EXPECT_EQ(project->scenarioPlaceholders()[1]->name(), "Old plan");
}

TEST_F(ScenarioTest, RenamingRenamesThePlaceholderAndAnEqualNameRegistersNothing)
{
    edit([&] { actual->setName("Plan A"); });
    EXPECT_EQ(project->actualScenarioPlaceholder()->name(), "Plan A");
    document.undo->removeAllActions();
    edit([&] { actual->setName("Plan A"); });
    EXPECT_FALSE(document.undo->canUndo());
}

TEST(UniquifyNameTest, NamesTakenGetOneMoreThanTheHighestNumberOfTheirBase)
{
    const struct {
        const char* name;
        std::vector<std::string> existing;
        const char* expected;
    } cases[] = {
        {"Task 1", {}, "Task 1"},
        {"Task 1", {"Task 1"}, "Task 2"},
        {"Task 1", {"Task 1", "Task 5", "Other 9"}, "Task 6"},
        {"Baseline", {"Baseline"}, "Baseline 1"},
        {"Baseline", {"Baseline", "Baseline 2"}, "Baseline 3"},
        {"Baseline", {"Baseline 2"}, "Baseline"},
        {"Phase 0", {"Phase 0"}, "Phase 0 1"},
        {"Step 123456789012345678901", {"Step 123456789012345678901"}, "Step 123456789012345678901 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniquifyName(c.name, c.existing), c.expected) << c.name;
}

} // namespace
} // namespace zk
