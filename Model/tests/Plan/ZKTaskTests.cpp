#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk {
namespace {

using test::dumpPlan;
using test::PlanTest;

std::vector<std::string> titlesOf(const std::vector<Ref<ZKTask>>& tasks)
{
    std::vector<std::string> titles;
    for (const auto& task : tasks)
        titles.push_back(task->title());
    return titles;
}

TEST(ZKTaskClassTest, ANewTaskHasItsStartingValues)
{
    auto task = make<ZKTask>();
    EXPECT_EQ(task->objectId(), 0);
    EXPECT_EQ(task->effort(), 28800);
    EXPECT_EQ(task->minEffortEstimate(), 28800);
    EXPECT_EQ(task->expectedEffortEstimate(), 28800);
    EXPECT_EQ(task->maxEffortEstimate(), 28800);
    EXPECT_EQ(task->effortDone(), 0);
    EXPECT_EQ(task->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_EQ(task->noLaterThanConstrainedTaskEnd(), 1);
    EXPECT_TRUE(task->isSplittableTask());
    EXPECT_EQ(task->taskFlags(), 0u);
    // Detached: no parent, so the running number reads 0 and the WBS "0".
    EXPECT_EQ(task->numericalOrder(), 0);
    EXPECT_EQ(task->wbsNumber(), "0");
    EXPECT_FALSE(task->fullTitle());
}

TEST(ZKTaskClassTest, TypeTextsConvertBothWaysAndRejectTheRest)
{
    struct Case {
        uint64_t type;
        const char* string;
        const char* display;
        const char* plural;
    };
    const Case cases[] = {
        {ZKTask::StandardTask, "taskTypeTask", "task", "Tasks"},
        {ZKTask::Milestone, "taskTypeMilestone", "milestone", "Milestones"},
        {ZKTask::Group, "taskTypeGroup", "group", "Groups"},
        {ZKTask::Hammock, "taskTypeHammock", "hammock", "Hammocks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKTask::stringForTaskType(c.type), c.string);
        EXPECT_EQ(ZKTask::taskTypeForString(c.string), c.type) << c.string;
        EXPECT_EQ(ZKTask::displayStringForTaskType(c.type), c.display);
        EXPECT_EQ(ZKTask::pluralDisplayStringForTaskType(c.type), c.plural);
    }
    EXPECT_EQ(ZKTask::taskTypeForString("Hammock"), ZKTask::Hammock);
    EXPECT_EQ(ZKTask::taskTypeForString("hammock"), ~uint64_t(0));
    EXPECT_EQ(ZKTask::stringForTaskType(4), "");
    EXPECT_EQ(ZKTask::displayStringForTaskType(7), "");
    EXPECT_EQ(ZKTask::displayStringForResourceAssignmentType(ZKTask::BothFixed), "variable units");
    EXPECT_EQ(ZKTask::displayStringForResourceAssignmentType(3), "");

    EXPECT_EQ(ZKTask::taskTypeForScriptingType("milestone task"), ZKTask::Milestone);
    EXPECT_EQ(ZKTask::taskTypeForScriptingType("group task"), ZKTask::Group);
    EXPECT_EQ(ZKTask::taskTypeForScriptingType("hamoock task"), ZKTask::Hammock);
    EXPECT_EQ(ZKTask::taskTypeForScriptingType("hammock task"), ZKTask::Hammock);
    EXPECT_EQ(ZKTask::taskTypeForScriptingType("task"), ZKTask::StandardTask);
}

TEST(ZKTaskClassTest, TheAttributeTableFindsEffortTwiceAndPassesUnknownNamesThrough)
{
    EXPECT_EQ(ZKTask::keyForIdentifier(ZKEffort), "effort");
    EXPECT_EQ(ZKTask::identifierForKey("effortNumber"), "Effort");
    EXPECT_EQ(ZKTask::identifierForKey("effort"), "Effort");
    EXPECT_EQ(ZKTask::keyForLocalizedColumnTitle("Effort"), "effortNumber");
    EXPECT_EQ(ZKTask::keyForLocalizedColumnTitle("No such column"), std::nullopt);
    EXPECT_EQ(ZKTask::keyForIdentifier("Start"), "startDate");
    EXPECT_EQ(ZKTask::keyForIdentifier("Unique ID"), "objectId");
    EXPECT_EQ(ZKTask::keyForIdentifier("whatever"), "whatever");
    EXPECT_EQ(ZKTask::identifierForKey("whatever"), "whatever");
    // The table is built once.
    EXPECT_EQ(&ZKTask::attributes(), &ZKTask::attributes());

    using Kind = ZKTask::ValueKind;
    const std::pair<const char*, Kind> kinds[] = {
        {"Title", Kind::Text},        {"Start", Kind::Date},          {"Time", Kind::TimeSpan},
        {"%Done", Kind::Number},      {"Prerequisites", Kind::Array}, {"Status", Kind::Dictionary},
        {"ev_costVariance", Kind::Number}, {"Start Before", Kind::Text}, {"NoteContents", Kind::AttributedText},
    };
    for (const auto& [identifier, kind] : kinds)
        EXPECT_EQ(ZKTask::valueKindForIdentifier(identifier), kind) << identifier;
}

class TaskTest : public PlanTest {
protected:
    Ref<ZKTask> titled(uint64_t type, const std::string& title, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(type, parent);
        task->setTitle(title);
        return task;
    }
};

TEST_F(TaskTest, AFirstTitleIsNoEditButARenameIsUndoable)
{
    auto task = make<ZKTask>();
    task->setTitle("Draft");
    edit([&] { actual->rootTask()->insertObject(task, 0); });
    document.undo->removeAllActions();

    edit([&] { task->setTitle("Final"); });
    EXPECT_EQ(document.undo->undoActionName(), "Set Title");
    document.undo->undo();
    EXPECT_EQ(task->title(), "Draft");

    auto fresh = make<ZKTask>();
    edit([&] { actual->rootTask()->insertObject(fresh, 0); });
    document.undo->removeAllActions();
    edit([&] { fresh->setTitle("First"); });
    EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(TaskTest, FullTitlesJoinTheAncestorsBelowTheRoot)
{
    Ref<ZKTask> group;
    Ref<ZKTask> inner;
    Ref<ZKTask> leaf;
    edit([&] {
        group = titled(ZKTask::Group, "Build");
        inner = titled(ZKTask::Group, "Walls", group);
        leaf = titled(ZKTask::StandardTask, "Paint", inner);
    });
    EXPECT_EQ(group->fullTitle(), "Build");
    EXPECT_EQ(leaf->fullTitle(), "Build : Walls : Paint");
    EXPECT_FALSE(actual->rootTask()->fullTitle());
    EXPECT_EQ(actual->rootTask()->localizedTaskTypeString(), "Plan");
    EXPECT_EQ(group->localizedTaskTypeString(), "group");
    EXPECT_EQ(group->valueForKey(ZKFullTitle).stringValue(), "Build");

    EXPECT_FALSE(actual->rootTask()->longTitledChild());
    edit([&] { leaf->setTitle(std::string(256, 'x')); });
    EXPECT_EQ(actual->rootTask()->longTitledChild(), leaf);
}

TEST_F(TaskTest, RunningAndWbsNumbersFollowTheOutline)
{
    Ref<ZKTask> group, a, b, second, x, y, z;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        a = titled(ZKTask::StandardTask, "A", group);
        b = titled(ZKTask::StandardTask, "B", group);
        second = titled(ZKTask::Group, "S");
        x = titled(ZKTask::StandardTask, "X", second);
        y = titled(ZKTask::StandardTask, "Y", second);
        z = titled(ZKTask::StandardTask, "Z", second);
    });
    EXPECT_EQ(actual->rootTask()->numericalOrder(), 0);
    const std::vector<std::pair<Ref<ZKTask>, int32_t>> numbers = {{group, 1}, {a, 2}, {b, 3}, {second, 4}, {z, 7}};
    for (const auto& [task, n] : numbers)
        EXPECT_EQ(task->numericalOrder(), n) << task->title();
    EXPECT_EQ(z->wbsNumber(), "2.3");
    EXPECT_EQ(z->headingString(), "2.3)");
    edit([&] { project->setUseFlatNumbering(true); });
    EXPECT_EQ(z->headingString(), "7)");
    EXPECT_EQ(z->valueForKey(ZKID).stringValue(), "7");

    // A move renumbers lazily on the next request.
    edit([&] { group->insertObject(b, 0); });
    EXPECT_EQ(b->numericalOrder(), 2);
    EXPECT_EQ(a->numericalOrder(), 3);
}

TEST_F(TaskTest, InFlatModeOnlyRenumberedTasksAnnounceTheirHeading)
{
    Ref<ZKTask> a, b, c;
    edit([&] {
        project->setUseFlatNumbering(true);
        a = titled(ZKTask::StandardTask, "A");
        b = titled(ZKTask::StandardTask, "B");
        c = titled(ZKTask::StandardTask, "C");
    });
    ASSERT_EQ(c->numericalOrder(), 3);
    std::map<std::string, int> heard;
    std::vector<KeyValueObserverToken> tokens;
    for (const auto& task : {a, b, c})
        tokens.push_back(task->addObserver([&heard, t = task.get()](const KeyValueChangeInfo&) { ++heard[t->title()]; },
                                           "headingString"));
    edit([&] { actual->rootTask()->insertObject(b, 0); });
    EXPECT_EQ(b->numericalOrder(), 1);
    EXPECT_EQ(heard, (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
    for (size_t i = 0; i < tokens.size(); ++i)
        std::vector<Ref<ZKTask>>{a, b, c}[i]->removeObserver(tokens[i]);
}

// Tasks linked to a renumbered task hear that their link texts change.
TEST_F(TaskTest, LinkedTasksHearOfRenumbering)
{
    Ref<ZKTask> first, before, middle, after;
    edit([&] {
        project->setUseFlatNumbering(true);
        first = titled(ZKTask::StandardTask, "First");
        before = titled(ZKTask::StandardTask, "Before");
        middle = titled(ZKTask::StandardTask, "Middle");
        after = titled(ZKTask::StandardTask, "After");
        ZKDependency::dependencyWithPrerequisite(before, middle);
        ZKDependency::dependencyWithPrerequisite(middle, after);
    });
    ASSERT_EQ(middle->numericalOrder(), 3);
    std::vector<std::string> heard;
    const auto listen = [&](const Ref<ZKTask>& task, const char* key) {
        return task->addObserver(
            [&heard, t = task.get()](const KeyValueChangeInfo& info) { heard.push_back(t->title() + " " + info.keyPath); },
            key);
    };
    const KeyValueObserverToken onAfter = listen(after, "prerequisites");
    const KeyValueObserverToken onBefore = listen(before, "dependents");
    // Moving the first task to the end renumbers every other task.
    edit([&] { actual->rootTask()->insertObject(first, actual->rootTask()->countOfChildren()); });
    EXPECT_EQ(middle->numericalOrder(), 2);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"After prerequisites", "Before dependents"}));
    after->removeObserver(onAfter);
    before->removeObserver(onBefore);
}

// Split chunks take no running number of their own: each answers its split
// task's number and positional identifier, and the tasks after the split
// task go on from the split task's number.
TEST_F(TaskTest, SplitChunksAnswerTheirSplitTasksNumbers)
{
    struct Case {
        const char* name;
        bool inGroup;
        size_t chunks;
        bool flat;
        int32_t split;
        int32_t next;
        const char* positional;
    };
    const Case cases[] = {
        {"top level, two chunks", false, 2, false, 2, 3, "2"},
        {"top level, three chunks", false, 3, false, 2, 3, "2"},
        {"second in a group", true, 3, false, 4, 5, "2.2"},
        {"second in a group, flat numbering", true, 2, true, 4, 5, "4"},
    };
    for (const Case& c : cases) {
        Ref<ZKTask> split, next;
        std::vector<Ref<ZKTask>> chunks;
        edit([&] {
            project->setUseFlatNumbering(c.flat);
            titled(ZKTask::StandardTask, "A");
            Ref<ZKTask> group = c.inGroup ? titled(ZKTask::Group, "G") : nullptr;
            if (group)
                titled(ZKTask::StandardTask, "B", group);
            split = titled(ZKTask::StandardTask, "S", group);
            next = titled(ZKTask::StandardTask, "D");
            for (size_t i = 0; i < c.chunks; ++i) {
                chunks.push_back(make<ZKTask>());
                chunks.back()->setEffort(8 * 3600);
                // Days apart, so that the chunks are not rejoined.
                if (i > 0)
                    chunks.back()->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(10 * i), 0.0));
            }
            split->setTaskType(ZKTask::StandardTask, true, chunks);
        });
        ASSERT_EQ(split->countOfChildren(), c.chunks) << c.name;
        EXPECT_EQ(split->numericalOrder(), c.split) << c.name;
        for (const Ref<ZKTask>& chunk : chunks) {
            EXPECT_EQ(chunk->numericalOrder(), c.split) << c.name;
            EXPECT_EQ(chunk->positionalIDString(), c.positional) << c.name;
            EXPECT_EQ(chunk->headingString(), std::string(c.positional) + ")") << c.name;
        }
        EXPECT_EQ(next->numericalOrder(), c.next) << c.name;
        edit([&] {
            for (const Ref<ZKTask>& task : actual->rootTask()->childTasks())
                task->deleteSelf();
        });
    }
}

TEST_F(TaskTest, TheFirstChildMakesATaskAGroupAndUndoRestoresThePlan)
{
    Ref<ZKTask> parent, other, child;
    edit([&] {
        parent = titled(ZKTask::StandardTask, "Parent");
        other = titled(ZKTask::Group, "Other");
        child = titled(ZKTask::StandardTask, "Child", other);
    });
    const std::string before = dumpPlan(*project);

    edit([&] {
        parent->addChildTask(child);
        parent->insertChildTask(titled(ZKTask::Milestone, "Done"), 0);
        other->deleteTask();
    });
    const std::string after = dumpPlan(*project);
    EXPECT_EQ(parent->taskType(), ZKTask::Group);
    EXPECT_TRUE(parent->isGroup());
    EXPECT_EQ(titlesOf(parent->allTasksButSelf()), (std::vector<std::string>{"Done", "Child"}));
    EXPECT_FALSE(other->scenario());

    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_EQ(parent->taskType(), ZKTask::StandardTask);
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), after);
}

TEST_F(TaskTest, RefusedTreeEditsChangeNothing)
{
    Ref<ZKTask> group, child, stranger;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        child = titled(ZKTask::StandardTask, "C", group);
        stranger = titled(ZKTask::StandardTask, "S");
    });
    const std::string before = dumpPlan(*project);
    edit([&] {
        group->removeChildTask(stranger);
        child->insertObject(group, 0);
        EXPECT_FALSE(group->replaceChildTaskAtIndex(5, stranger));
        EXPECT_FALSE(group->replaceChildTaskAtIndex(0, nullptr));
    });
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_EQ(child->taskType(), ZKTask::StandardTask);
}

TEST_F(TaskTest, IssueCountsMoveWithATaskToAnotherScenario)
{
    auto baseline = make<ZKScenario>();
    baseline->setName("Baseline");
    edit([&] { project->addScenario(baseline); });
    Ref<ZKTask> task;
    edit([&] {
        task = titled(ZKTask::StandardTask, "T");
        ZKAssignmentError::issueForTask(*task);
        ZKLevelingStuckWarning::issueForTask(*task);
        ZKAssignmentError::issueForTask(*task);
    });
    EXPECT_EQ(actual->errorCount(), 2u);
    EXPECT_EQ(actual->warningCount(), 1u);

    edit([&] { baseline->rootTask()->insertObject(task, 0); });
    EXPECT_EQ(task->scenario(), baseline);
    EXPECT_EQ(actual->errorCount(), 0u);
    EXPECT_EQ(actual->warningCount(), 0u);
    EXPECT_EQ(baseline->errorCount(), 2u);
    EXPECT_EQ(baseline->warningCount(), 1u);
    EXPECT_TRUE(baseline->taskWithIdentifier(task->objectId()));

    // Deleting drops the issues and the counts with them.
    edit([&] { task->deleteSelf(); });
    EXPECT_TRUE(task->issues().empty());
    EXPECT_EQ(baseline->errorCount(), 0u);
    EXPECT_EQ(baseline->warningCount(), 0u);
}

TEST_F(TaskTest, DeletingATaskTakesItsSubtreeOutOfTheScenario)
{
    Ref<ZKTask> group, child;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        child = titled(ZKTask::StandardTask, "C", group);
        ZKReserveTimeWarning::issueForTask(*child);
    });
    const int64_t childId = child->objectId();
    edit([&] { group->deleteSelf(); });
    EXPECT_FALSE(child->scenario());
    EXPECT_FALSE(actual->taskWithIdentifier(childId));
    EXPECT_EQ(actual->warningCount(), 0u);
    document.undo->undo();
    EXPECT_EQ(child->scenario(), actual);
    EXPECT_EQ(actual->taskWithIdentifier(childId), child);
}

TEST_F(TaskTest, CollectorsGatherTheirKindsOfDescendants)
{
    Ref<ZKTask> group, work, milestone, empty, hammock;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        work = titled(ZKTask::StandardTask, "W", group);
        milestone = titled(ZKTask::Milestone, "M", group);
        empty = titled(ZKTask::Group, "E");
        hammock = titled(ZKTask::StandardTask, "H");
        // A hammock without its two links, as a plan file may hold one.
        hammock->setIsLoading(true);
        hammock->setTaskType(ZKTask::Hammock);
        hammock->setIsLoading(false);
    });
    std::vector<Ref<ZKTask>> found;
    actual->rootTask()->addStandardTaskAndMilestoneDescendentsToArray(found);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"W", "M"}));
    found.clear();
    actual->rootTask()->addStandardTaskDescendentsToArray(found);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"W"}));

    EXPECT_FALSE(group->leafDescendentSet());
    ASSERT_TRUE(actual->rootTask()->leafDescendentSet());
    EXPECT_EQ(titlesOf(*actual->rootTask()->leafDescendentSet()), (std::vector<std::string>{"W", "M", "H"}));
}

TEST_F(TaskTest, CopiesTakeSubtasksOnlyWhenAsked)
{
    Ref<ZKTask> group;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        titled(ZKTask::StandardTask, "A", group);
        titled(ZKTask::StandardTask, "B", group);
    });
    Ref<ZKTask> alone = group->copyIncludingSubtasks(false);
    EXPECT_EQ(alone->title(), "G");
    EXPECT_TRUE(alone->isGroup());
    EXPECT_EQ(alone->countOfChildren(), 0u);
    Ref<ZKTask> whole = group->copyIncludingSubtasks(true);
    EXPECT_EQ(titlesOf(whole->allTasksButSelf()), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(whole->scenario());
}

class TaskStatusTest : public TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        actual->setFixedDate(make<ZKDateTime>(int64_t(0), 0.0));
        ZKTask::setTodayProvider([] { return int64_t(100); });
    }
    void TearDown() override
    {
        ZKTask::setTodayProvider(nullptr);
        TaskTest::TearDown();
    }
};

TEST_F(TaskStatusTest, TheDueStatusCountsDaysFromTheInjectedToday)
{
    struct Case {
        int64_t endDay;
        ZKTask::Status status;
        const char* text;
    };
    const Case cases[] = {
        {100, ZKTask::DueToday, "Due in < 1 day"},  {101, ZKTask::AlmostDue, "Due in 1 day"},
        {103, ZKTask::AlmostDue, "Due in 3 days"},  {105, ZKTask::NoStatus, ""},
        {99, ZKTask::PastDue, "Overdue by 1 day"},  {97, ZKTask::PastDue, "Overdue by 3 days"},
    };
    Ref<ZKTask> task;
    edit([&] { task = titled(ZKTask::StandardTask, "T"); });
    for (const Case& c : cases) {
        task->setComputedDates(make<ZKDateTime>(int64_t(90), 0.0), make<ZKDateTime>(c.endDay, 36000.0));
        EXPECT_EQ(task->status(), c.status) << c.endDay;
        const ValueDictionary dict = task->statusDictionary();
        EXPECT_EQ(dict.at(ZKAbridgedStatusKey).stringValue(), c.text) << c.endDay;
        EXPECT_EQ(dict.at(ZKStatus).integerValue(), c.status);
        const std::string tip = c.status == ZKTask::NoStatus ? "Status" : std::string("This task is ") + c.text;
        EXPECT_EQ(dict.at(ZKStatusToolTipKey).stringValue(), tip);
    }
    // Plans with generic dates have no due dates.
    actual->setFixedDate(nullptr);
    EXPECT_EQ(task->status(), ZKTask::NoStatus);
}

TEST_F(TaskStatusTest, TheStyleFollowsKindAndDueStatusWithoutAnUndoStep)
{
    Ref<ZKTask> task;
    edit([&] { task = titled(ZKTask::StandardTask, "T"); });
    Ref<VSStyle> style = task->style();
    ASSERT_TRUE(style);
    document.undo->removeAllActions();

    edit([&] { task->setComputedDates(make<ZKDateTime>(int64_t(90), 0.0), make<ZKDateTime>(int64_t(120), 0.0)); });
    ASSERT_EQ(style->cascadeStyles().size(), 1u);
    EXPECT_EQ(style->cascadeStyles()[0], project->standardTaskStyle());
    edit([&] { task->setComputedDates(make<ZKDateTime>(int64_t(90), 0.0), make<ZKDateTime>(int64_t(95), 0.0)); });
    ASSERT_EQ(style->cascadeStyles().size(), 1u);
    EXPECT_EQ(style->cascadeStyles()[0], project->overdueTaskStyle());
    EXPECT_FALSE(document.undo->canUndo());

    // A milestone looks like one whatever its dates.
    edit([&] { task->setTaskType(ZKTask::Milestone); });
    EXPECT_EQ(task->cascadeStyles(), (std::vector<Ref<VSStyle>>{project->milestoneTaskStyle()}));
    EXPECT_EQ(style->cascadeStyles()[0], project->milestoneTaskStyle());
    EXPECT_TRUE(make<ZKTask>()->cascadeStyles().empty());
}

TEST_F(TaskStatusTest, CompletedWorkAndEmptyGroupsReadAsCompleted)
{
    Ref<ZKTask> task, hammock, group;
    edit([&] {
        task = titled(ZKTask::StandardTask, "T");
        task->setEffort(0);
        hammock = titled(ZKTask::StandardTask, "H");
        // A hammock without its two links, as a plan file may hold one.
        hammock->setIsLoading(true);
        hammock->setTaskType(ZKTask::Hammock);
        hammock->setIsLoading(false);
        hammock->setEffort(0);
        group = titled(ZKTask::StandardTask, "G");
        group->setEffort(0);
        titled(ZKTask::Milestone, "M", group);
    });
    // No work and not a standard task: nothing left to do.
    EXPECT_EQ(hammock->status(), ZKTask::Completed);
    // A standard task without work is not done by that alone, and a group
    // waits for its milestones.
    EXPECT_NE(task->status(), ZKTask::Completed);
    EXPECT_NE(group->status(), ZKTask::Completed);
    const ValueDictionary dict = hammock->statusDictionary();
    EXPECT_EQ(dict.at(ZKAbridgedStatusKey).stringValue(), "Completed");
    EXPECT_EQ(dict.at(ZKStatusToolTipKey).stringValue(), "Status");
    EXPECT_EQ(ZKTask::displayStringForStatus(ZKTask::PastDue), "overdue");
    EXPECT_EQ(ZKTask::displayStringForStatus(ZKTask::Completed), "");
}

TEST_F(TaskTest, NoNoticesWhileTheScenarioLevels)
{
    Ref<ZKTask> task;
    edit([&] { task = titled(ZKTask::StandardTask, "T"); });
    int posts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ZKTaskDidChangeNotification, task.get(), [&](const Notification&) { ++posts; });
    edit([&] { task->setTitle("Renamed"); });
    EXPECT_EQ(posts, 1);
    actual->setIsLevelingResources(true);
    edit([&] { task->setTitle("Quiet"); });
    actual->setIsLevelingResources(false);
    EXPECT_EQ(posts, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TaskTest, IdentifiersReadAsKeysAndNilStoresZero)
{
    Ref<ZKTask> group, task, milestone;
    edit([&] {
        group = titled(ZKTask::Group, "G");
        task = titled(ZKTask::StandardTask, "T", group);
        milestone = titled(ZKTask::Milestone, "M");
    });
    EXPECT_TRUE(milestone->valueForKey(ZKEffort).isNull());
    EXPECT_TRUE(group->valueForKey(ZKPriority).isNull());
    EXPECT_EQ(task->valueForKey(ZKPriority).integerValue(), 0);
    EXPECT_EQ(task->valueForKey(ZKEffort).doubleValue(), task->effort());
    EXPECT_EQ(task->valueForKey(ZKWBSNumber).stringValue(), "1.1");
    EXPECT_EQ(task->valueForKey(ZKTaskLevel).integerValue(), 2);
    EXPECT_EQ(task->valueForKey(ZKUniqueID).integerValue(), task->objectId());
    EXPECT_EQ(actual->rootTask()->valueForKey(ZKUniqueID).integerValue(), 0);
    // Dates are computed when read.
    EXPECT_TRUE(task->valueForKey(ZKStartDate).isDate());

    task->setComputedDates(make<ZKDateTime>(int64_t(3), 0.0), make<ZKDateTime>(int64_t(4), 0.0));
    EXPECT_TRUE(task->valueForKey(ZKStartDate).isDate());
    EXPECT_EQ(task->valueForKey("startDate").dateValue(), make<ZKDateTime>(int64_t(3), 0.0)->nsDate());

    edit([&] { task->setNilValueForKey("effort"); });
    EXPECT_EQ(task->effort(), 0);
}

// The identifiers read through the task's own answers: costs with the
// assignments', the assigned names, the links, the constraint and levelled
// dates, the duration and the slack.
TEST_F(TaskTest, IdentifiersAnswerWhatTheTaskComputes)
{
    Ref<ZKTask> before, task;
    Ref<ZKDependency> link;
    Ref<ZKResource> ann;
    const Ref<ZKDateTime> notBefore = make<ZKDateTime>(int64_t(2), 9 * 3600.0);
    const Ref<ZKDateTime> leveled = make<ZKDateTime>(int64_t(5), 8 * 3600.0);
    edit([&] {
        before = titled(ZKTask::StandardTask, "Before");
        task = titled(ZKTask::StandardTask, "Task");
        ann = addResource(ZKResourceType::StaffRank);
        ann->setName("Ann");
        ann->setCostPerHour(0);
        ann->setCostPerUse(410);
        task->setStaticCost(10);
        link = ZKDependency::dependencyWithPrerequisite(before, task);
        ZKAssignment::assignmentWithTask(task, 1.0, ann);
        task->setNoEarlierThanConstraintDate(notBefore);
        task->setResourceLeveledDate(leveled);
    });
    ASSERT_EQ(task->assignments().size(), 1u);
    ASSERT_FALSE(task->assignedResourcesString().empty());

    const auto number = [](double n) { return Value(n); };
    const auto date = [](const Ref<ZKDateTime>& d) { return Value(d->nsDate()); };
    const auto objects = [](std::initializer_list<Ref<Object>> items) {
        ValueArray array;
        for (const auto& item : items)
            array.push_back(Value(item));
        return Value(std::move(array));
    };
    struct Case {
        const ZKTask* task;
        std::string key;
        Value expected;
    };
    const Case cases[] = {
        {task.get(), ZKAssignmentCost, number(410)},
        {task.get(), ZKTaskTotalCost, number(420)},
        {task.get(), "Total Cost", number(420)},
        {task.get(), ZKAssigned, Value(task->assignedResourcesString())},
        {task.get(), ZKPrerequisiteNumbers, objects({link})},
        {task.get(), "Dependencies", objects({link})},
        {task.get(), ZKDependentNumbers, objects({})},
        {before.get(), ZKDependentNumbers, objects({link})},
        {task.get(), ZKStartConstraint, date(notBefore)},
        {task.get(), "startConstraintDate", date(notBefore)},
        {task.get(), ZKEndAfterConstraint, Value()},
        {task.get(), ZKStartBeforeConstraint, Value()},
        {task.get(), ZKEndConstraint, Value()},
        {task.get(), ZKResourceLeveledDate, date(leveled)},
        {task.get(), ZKTime, number(task->duration())},
        {task.get(), ZKEffortRemaining, number(task->effortRemaining())},
        {task.get(), ZKFreeSlack, number(task->freeSlack())},
        {task.get(), ZKTotalSlack, number(task->totalSlack())},
        {task.get(), ZKStartDate, date(task->startDate())},
        {task.get(), ZKViolations, Value(ValueArray())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.task->valueForKey(c.key), c.expected) << c.key;

    // The constraint's side decides which identifier answers it.
    edit([&] { task->setNoEarlierThanConstrainedTaskEnd(1); });
    EXPECT_TRUE(task->valueForKey(ZKStartConstraint).isNull());
    EXPECT_EQ(task->valueForKey(ZKEndAfterConstraint), date(notBefore));
}

TEST_F(TaskTest, ComparatorsOrderByEndEffortAndPosition)
{
    Ref<ZKTask> a, b;
    edit([&] {
        a = titled(ZKTask::StandardTask, "A");
        b = titled(ZKTask::StandardTask, "B");
        b->setEffort(3600);
    });
    a->setComputedDates(make<ZKDateTime>(int64_t(0), 0.0), make<ZKDateTime>(int64_t(5), 0.0));
    b->setComputedDates(make<ZKDateTime>(int64_t(1), 0.0), make<ZKDateTime>(int64_t(9), 0.0));
    EXPECT_EQ(b->compareByEndDate(*a), -1);
    EXPECT_EQ(a->compareByStartDate(*b), -1);
    EXPECT_EQ(b->compareByEffort(*a), -1);
    EXPECT_EQ(a->compareByPosition(*b), -1);
    // Equal priorities and schedule types fall back to the position,
    // reversed when the plan is scheduled from its end.
    EXPECT_EQ(a->compareByPriority(*b), -1);
    actual->setHasFixedEndDate(true);
    EXPECT_EQ(a->compareByPriority(*b), 1);
    EXPECT_EQ(a->compareByReversePriority(*b), -1);
}

TEST_F(TaskTest, VarianceOfNumbersAgainstABaseline)
{
    auto baseline = make<ZKScenario>();
    edit([&] { project->addScenario(baseline); });
    Ref<ZKTask> task;
    edit([&] {
        task = titled(ZKTask::StandardTask, "T");
        task->setEffort(36000);
    });
    EXPECT_TRUE(ZKTask::valueForComparisonKey("comparison_effort", *task, *baseline).isNull());
    Ref<ZKTask> old = make<ZKTask>();
    old->setTitle("T");
    old->setObjectId(task->objectId());
    edit([&] { baseline->rootTask()->insertObject(old, 0); });
    ASSERT_EQ(old->objectId(), task->objectId());
    EXPECT_EQ(ZKTask::valueForVarianceKey("variance_effort", *task, *baseline).doubleValue(), 7200);
    EXPECT_EQ(ZKTask::valueForComparisonKey("comparison_title", *task, *baseline).stringValue(), "T");
    EXPECT_TRUE(ZKTask::valueForEarnedValueKey("ev_noSuchFigure", *task, *baseline).isNull());
}

TEST_F(TaskTest, ArchiveTextsOfDatesReadBackInEveryForm)
{
    Ref<ZKTask> task;
    edit([&] { task = titled(ZKTask::StandardTask, "T"); });
    const Ref<ZKDateTime> date = make<ZKDateTime>(int64_t(3), 4 * 3600.0 + 30 * 60.0);
    ASSERT_TRUE(actual->hasGenericDates());
    EXPECT_EQ(task->archiveStringForDate(*date), "T3:4:30:0");
    Ref<ZKDateTime> read = ZKTask::dateForArchiveString("T3:4:30");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->compare(*date), 0);

    actual->setFixedDate(make<ZKDateTime>(int64_t(0), 0.0));
    const std::string text = task->archiveStringForDate(*date);
    EXPECT_EQ(text.size(), 14u);
    Ref<ZKDateTime> current = ZKTask::dateForArchiveString(text);
    Ref<ZKDateTime> older = ZKTask::dateForArchiveString(text.substr(0, 12));
    ASSERT_TRUE(current && older);
    EXPECT_EQ(current->compare(*date), 0);
    EXPECT_EQ(older->compare(*date), 0);

    for (const char* bad : {"", "T3:4", "T1:2:3:4:5", "T1:x:3", "T99999999999:0:0", "yesterday"})
        EXPECT_FALSE(ZKTask::dateForArchiveString(bad)) << bad;
}

} // namespace
} // namespace zk
