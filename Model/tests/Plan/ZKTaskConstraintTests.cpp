// Locked dates and date constraints of tasks, and their move with the plan's
// anchor.

#include "Model/tests/PlanFixture.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace zk::test {
namespace {

Ref<ZKDateTime> dateOnDay(int64_t n, double seconds = 0)
{
    return make<ZKDateTime>(n, seconds);
}

int64_t dayOf(const Ref<ZKDateTime>& date)
{
    return date ? date->dayNumber() : -999;
}

class TaskConstraintTest : public PlanTest {};

TEST_F(TaskConstraintTest, ViewsCombineDateAndFlagAndClearingOneViewKeepsItsSibling)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    settle();
    EXPECT_EQ(task->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_EQ(task->noLaterThanConstrainedTaskEnd(), 1);

    struct Step {
        const char* name;
        std::function<void(ZKTask&)> apply;
        int64_t startAfter, endAfter, startBefore, endBefore;  // -999: none
    };
    const Step steps[] = {
        {"new task", [](ZKTask&) {}, -999, -999, -999, -999},
        {"end after 5", [](ZKTask& t) { t.setEndAfter(dateOnDay(5)); }, -999, 5, -999, -999},
        {"start after nil keeps end after", [](ZKTask& t) { t.setStartAfter(nullptr); }, -999, 5, -999, -999},
        {"end after nil clears", [](ZKTask& t) { t.setEndAfter(nullptr); }, -999, -999, -999, -999},
        {"start before 9 turns the flag", [](ZKTask& t) { t.setStartBefore(dateOnDay(9)); }, -999, -999, 9, -999},
        {"end before nil keeps start before", [](ZKTask& t) { t.setEndBefore(nullptr); }, -999, -999, 9, -999},
        {"end before 12 moves it to the end", [](ZKTask& t) { t.setEndBefore(dateOnDay(12)); }, -999, -999, -999, 12},
        {"start after 3", [](ZKTask& t) { t.setStartAfter(dateOnDay(3)); }, 3, -999, -999, 12},
    };
    for (const Step& step : steps) {
        edit([&] { step.apply(*task); });
        EXPECT_EQ(dayOf(task->startAfter()), step.startAfter) << step.name;
        EXPECT_EQ(dayOf(task->endAfter()), step.endAfter) << step.name;
        EXPECT_EQ(dayOf(task->startBefore()), step.startBefore) << step.name;
        EXPECT_EQ(dayOf(task->endBefore()), step.endBefore) << step.name;
    }
}

TEST_F(TaskConstraintTest, ConstraintEditsUndoToTheSamePlan)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    settle();
    const std::string before = dumpPlan(*project);
    edit([&] {
        task->setStartBefore(dateOnDay(9, 3600));
        task->setEndAfter(dateOnDay(4));
    });
    EXPECT_EQ(document.undo->undoActionName(), "Start Constraint Type");
    EXPECT_NE(dumpPlan(*project), before);
    const std::string after = dumpPlan(*project);
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), after);
}

TEST_F(TaskConstraintTest, SameDateRegistersNoUndoButAbsentOverAbsentDoes)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    edit([&] { task->setNoEarlierThanConstraintDate(dateOnDay(7)); });
    settle();
    edit([&] { task->setNoEarlierThanConstraintDate(dateOnDay(7, 0.5)); });
    EXPECT_FALSE(document.undo->canUndo()) << "a date within one second is the same date";
    edit([&] { task->setNoLaterThanConstraintDate(nullptr); });
    EXPECT_TRUE(document.undo->canUndo());
    EXPECT_EQ(document.undo->undoActionName(), "End Constraint");
}

TEST_F(TaskConstraintTest, LockingTakesTheComputedDateAndBothLocksFixTheDuration)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    Ref<ZKTask> group = addTask(ZKTask::Group);
    addTask(ZKTask::StandardTask, group);
    // Two working days from Wednesday 8:00 to Thursday 17:00.
    edit([&] {
        task->setEffort(16 * 3600);
        task->setNoEarlierThanConstraintDate(dateOnDay(2, 28800));
    });
    settle();

    int startNotices = 0;
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        ZKTask::ZKTaskStartDateLockedStateChange, task.get(), [&](const Notification&) { ++startNotices; });

    edit([&] { task->setIsEndDateLocked(true); });
    EXPECT_EQ(dayOf(task->endLockedDate()), 3);
    EXPECT_EQ(task->resourceAssignmentType(), ZKTask::FixedEffort);
    edit([&] { task->setIsStartDateLocked(true); });
    EXPECT_EQ(document.undo->undoActionName(), "Lock Start Date");
    EXPECT_EQ(dayOf(task->startLockedDate()), 2);
    EXPECT_EQ(task->resourceAssignmentType(), ZKTask::FixedDuration);
    EXPECT_EQ(startNotices, 1);

    edit([&] { task->setIsStartDateLocked(false); });
    EXPECT_FALSE(task->isStartDateLocked());
    EXPECT_EQ(document.undo->undoActionName(), "Unlock Start Date");
    EXPECT_EQ(startNotices, 2);
    NotificationCenter::defaultCenter().removeObserver(token);

    edit([&] {
        group->setIsStartDateLocked(true);
        group->setIsEndDateLocked(true);
        group->setStartLockedDate(dateOnDay(1));
    });
    EXPECT_FALSE(group->isStartDateLocked());
    EXPECT_FALSE(group->isEndDateLocked());
}

TEST_F(TaskConstraintTest, TypeNamesFollowTheFlags)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    EXPECT_EQ(task->localizedNoEarlierThanConstraintTypeName(), "Start no earlier than");
    EXPECT_EQ(task->localizedNoLaterThanConstraintTypeName(), "End no later than Type");
    task->setNoEarlierThanConstrainedTaskEnd(1);
    task->setNoLaterThanConstrainedTaskEnd(0);
    EXPECT_EQ(task->localizedNoEarlierThanConstraintTypeName(), "End no earlier than Type");
    EXPECT_EQ(task->localizedNoLaterThanConstraintTypeName(), "Start no later than");
}

// Leaving generic dates moves every task's locked and constraint dates by the
// days between the anchors; undoing the move puts each date back once.
TEST_F(TaskConstraintTest, AnchorMoveShiftsLocksAndConstraintsAndUndoesExactly)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> inner = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> top = addTask(ZKTask::StandardTask);
    edit([&] {
        inner->setStartLockedDate(dateOnDay(10));
        inner->setNoEarlierThanConstraintDate(dateOnDay(20));
        top->setNoLaterThanConstraintDate(dateOnDay(30));
        top->setEndLockedDate(dateOnDay(40));
        top->setResourceLeveledDate(dateOnDay(5));
    });
    settle();
    ASSERT_TRUE(actual->hasGenericDates());

    edit([&] { actual->setStartDate(dateOnDay(-3)); });
    EXPECT_EQ(dayOf(inner->startLockedDate()), 7);
    EXPECT_EQ(dayOf(inner->noEarlierThanConstraintDate()), 17);
    EXPECT_EQ(dayOf(top->noLaterThanConstraintDate()), 27);
    EXPECT_EQ(dayOf(top->endLockedDate()), 37);
    EXPECT_FALSE(top->resourceLeveledDate());

    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dayOf(inner->noEarlierThanConstraintDate()), 20);
    EXPECT_EQ(dayOf(top->noLaterThanConstraintDate()), 30);
    EXPECT_EQ(dayOf(inner->startLockedDate()), 10);
}

} // namespace
} // namespace zk::test
