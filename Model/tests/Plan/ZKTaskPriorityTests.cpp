// Task priority, the levelled date and clearing levelling.

#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/tests/PlanFixture.h"

namespace zk::test {
namespace {

Ref<ZKDateTime> midnightOf(int64_t n)
{
    return make<ZKDateTime>(n, 0.0);
}

class TaskPriorityTest : public PlanTest {};

TEST_F(TaskPriorityTest, PriorityIsUndoableAndQueuesOnlyWhenLevellingAutomatically)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    settle();
    for (const bool autoLevel : {false, true}) {
        project->setAutoLevelResources(autoLevel);
        settle();
        task->setPriority(autoLevel ? 500 : 300);
        EXPECT_EQ(actual->hasQueuedTasks(), autoLevel) << "auto level " << autoLevel;
        settle();
    }
    const std::string before = dumpPlan(*project);
    edit([&] { task->setPriorityNumber(Value(static_cast<long long>(7))); });
    EXPECT_EQ(task->priority(), 7);
    EXPECT_EQ(document.undo->undoActionName(), "Set Priority");
    EXPECT_EQ(task->priorityNumber().integerValue(), 7);
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    edit([&] { task->setPriorityNumber(Value()); });
    EXPECT_EQ(task->priority(), 0);

    Ref<ZKTask> milestone = addTask(ZKTask::Milestone);
    EXPECT_TRUE(milestone->priorityNumber().isNull());
}

TEST_F(TaskPriorityTest, LevelledDateIsRefusedOnGroupsAndHammocksAndClearingDropsTheDelay)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> task = addTask(ZKTask::StandardTask, group);
    settle();
    edit([&] { group->setResourceLeveledDate(midnightOf(3)); });
    EXPECT_FALSE(group->resourceLeveledDate());
    EXPECT_FALSE(document.undo->canUndo());

    edit([&] { task->setResourceLeveledDate(midnightOf(3)); });
    task->setResourceLevelingDelay(7200);
    EXPECT_EQ(task->resourceLeveledDate()->dayNumber(), 3);
    EXPECT_EQ(task->resourceLeveledStartDate()->dayNumber(), 3);
    edit([&] { task->setResourceLeveledDate(nullptr); });
    EXPECT_EQ(task->resourceLevelingDelay(), 0);
    document.undo->undo();
    EXPECT_EQ(task->resourceLeveledDate()->dayNumber(), 3);
}

TEST_F(TaskPriorityTest, ClearingLevellingVisitsTheSetAndKeepsCompletedTasksDates)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> half = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> done = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> outside = addTask(ZKTask::StandardTask);
    edit([&] {
        half->setCompleted(0.5);
        done->setCompleted(1);
        for (const auto& t : {half, done, outside})
            t->setResourceLeveledDate(midnightOf(4));
        ZKLevelingStuckWarning::issueForTask(*half);
    });
    settle();
    const uint32_t warnings = actual->warningCount();

    const std::vector<Ref<ZKTask>> selection{half, done};
    edit([&] { actual->rootTask()->clearLevelingForTasks(&selection); });
    EXPECT_FALSE(half->resourceLeveledDate());
    EXPECT_TRUE(done->resourceLeveledDate()) << "a completed task keeps its levelled date";
    EXPECT_TRUE(outside->resourceLeveledDate()) << "a task outside the set is left alone";
    EXPECT_FALSE(half->hasIssuesOfKind(ZKTask::levelingIssueKind));
    EXPECT_EQ(actual->warningCount(), warnings - 1);

    edit([&] { actual->rootTask()->clearLevelingForTasks(nullptr); });
    EXPECT_FALSE(outside->resourceLeveledDate());
}

TEST_F(TaskPriorityTest, DesiredStartBecomesAStartConstraint)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    settle();
    edit([&] { task->setDesiredStartDate(midnightOf(6)); });
    ASSERT_TRUE(task->startAfter());
    EXPECT_EQ(task->startAfter()->dayNumber(), 6);
}

} // namespace
} // namespace zk::test
