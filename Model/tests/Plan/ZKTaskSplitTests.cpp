#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

using test::hour;

// The plan dump with what it leaves out about links, assignments and
// constraints, task by task in pre-order.
std::string dumpWithLinks(ZKProject& project, ZKScenario& scenario)
{
    std::ostringstream out;
    out << dumpPlan(project);
    const auto dateText = [](const Ref<ZKDateTime>& date) {
        return date ? std::to_string(date->dayNumber()) : std::string("-");
    };
    for (const auto& task : scenario.rootTask()->allTasksButSelf()) {
        out << "task#" << task->objectId() << " net=" << dateText(task->noEarlierThanConstraintDate())
            << " nlt=" << dateText(task->noLaterThanConstraintDate()) << " assigned:";
        for (const auto& assignment : task->assignments())
            out << " " << assignment->resource()->objectId() << "@" << assignment->unitsAssigned();
        out << " after:";
        for (const auto& link : task->prerequisites())
            out << " " << link->prerequisite()->objectId() << "/" << link->dependencyKind();
        out << "\n";
    }
    return out.str();
}

class TaskSplitTest : public PlanTest {
protected:
    std::string dump() { return dumpWithLinks(*project, *actual); }

    Ref<ZKTask> detachedTask(double effort, double done = 0)
    {
        Ref<ZKTask> task = make<ZKTask>();
        task->setEffort(effort);
        task->setEffortDone(done);
        return task;
    }

    int milestoneNotices(const std::function<void()>& change)
    {
        int notices = 0;
        const auto token = actual->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "milestones");
        edit(change);
        actual->removeObserver(token);
        return notices;
    }
};

TEST_F(TaskSplitTest, TypeChangesMoveWorkAndCompletion)
{
    const double defaultEffort = actual->defaultTaskEffortIgnorePrototype(false);
    struct Case {
        const char* name;
        uint64_t from;
        double effort;
        double completion;
        uint64_t to;
        double effortAfter;
        double completedAfter;
        bool groupAfter;
    };
    const Case cases[] = {
        {"60 % task to milestone ends not complete", ZKTask::StandardTask, 10 * hour, 0.6, ZKTask::Milestone, 0, 0,
         false},
        {"complete task to milestone ends complete", ZKTask::StandardTask, 10 * hour, 1, ZKTask::Milestone, 0, 1,
         false},
        {"complete milestone to task gets default effort, all done", ZKTask::Milestone, 0, 1, ZKTask::StandardTask,
         defaultEffort, 1, false},
        {"open milestone to task gets default effort", ZKTask::Milestone, 0, 0, ZKTask::StandardTask, defaultEffort,
         0, false},
        {"empty group to task gets default effort", ZKTask::Group, 0, 0, ZKTask::StandardTask, defaultEffort, 0,
         false},
        {"task to group drops its work", ZKTask::StandardTask, 10 * hour, 0.5, ZKTask::Group, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> task;
        edit([&] {
            task = addTask(c.from);
            if (c.from == ZKTask::StandardTask)
                task->setEffort(c.effort);
            task->setCompleted(c.completion);
        });
        settle();
        const std::string before = dump();
        edit([&] { task->setTaskType(c.to); });
        EXPECT_EQ(task->taskType(), c.to);
        EXPECT_EQ(task->effort(), c.effortAfter);
        EXPECT_EQ(task->completed(), c.completedAfter);
        EXPECT_EQ(task->isGroup(), c.groupAfter);
        EXPECT_EQ(task->expectedEffortEstimate(), c.effortAfter);
        EXPECT_EQ(document.undo->undoActionName(), "Set Task Type");
        document.undo->undo();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(TaskSplitTest, RefusedChangesRegisterNothingAndTellNobody)
{
    Ref<ZKTask> task;
    Ref<ZKTask> group;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        group = addTask(ZKTask::Group);
        addTask(ZKTask::StandardTask, group);
        addTask(ZKTask::StandardTask, group);
    });
    settle();
    const std::string before = dump();
    // Same kind; a group holding tasks; a hammock without links at both
    // ends; a split that is not of a standard task.
    EXPECT_EQ(milestoneNotices([&] {
                  task->setTaskType(ZKTask::StandardTask);
                  group->setTaskType(ZKTask::Milestone);
                  group->setTaskType(ZKTask::StandardTask, true);
                  task->setTaskType(ZKTask::Hammock);
                  task->setTaskType(ZKTask::Milestone, true);
              }),
              0);
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(task->taskType(), uint64_t(ZKTask::StandardTask));
}

TEST_F(TaskSplitTest, MilestoneChangesAreAnnounced)
{
    Ref<ZKTask> task;
    edit([&] { task = addTask(ZKTask::StandardTask); });
    EXPECT_EQ(milestoneNotices([&] { task->setTaskType(ZKTask::Milestone); }), 1);
    EXPECT_EQ(actual->milestones().size(), 1u);
    EXPECT_EQ(milestoneNotices([&] { task->setTaskType(ZKTask::StandardTask); }), 1);
    EXPECT_TRUE(actual->milestones().empty());
    EXPECT_EQ(milestoneNotices([&] { task->setTaskType(ZKTask::Group); }), 0);
}

TEST_F(TaskSplitTest, HammocksNeedLinksAtBothEndsAndKeepEffortOnlyWhenAnchored)
{
    Ref<ZKTask> before;
    Ref<ZKTask> after;
    Ref<ZKTask> hammock;
    edit([&] {
        before = addTask(ZKTask::StandardTask);
        after = addTask(ZKTask::StandardTask);
        hammock = addTask(ZKTask::StandardTask);
        hammock->setEffort(3 * hour);
        ZKDependency::dependencyWithPrerequisite(before, hammock, ZKDependency::FinishToStart);
    });
    edit([&] { hammock->setTaskType(ZKTask::Hammock); });
    EXPECT_EQ(hammock->taskType(), uint64_t(ZKTask::StandardTask)) << "one end only";

    edit([&] { ZKDependency::dependencyWithPrerequisite(after, hammock, ZKDependency::FinishToFinish); });
    edit([&] { hammock->setTaskType(ZKTask::Hammock); });
    ASSERT_TRUE(hammock->isHammock());
    EXPECT_EQ(hammock->resourceAssignmentType(), ZKTask::FixedEffort);
    edit([&] { hammock->setTaskType(ZKTask::StandardTask); });
    EXPECT_EQ(hammock->effort(), 3 * hour) << "anchored at both ends";

    edit([&] { hammock->setTaskType(ZKTask::Hammock); });
    edit([&] { hammock->prerequisites().back()->setDependencyKind(ZKDependency::FinishToStart); });
    edit([&] { hammock->setTaskType(ZKTask::StandardTask); });
    EXPECT_EQ(hammock->effort(), actual->defaultTaskEffortIgnorePrototype(false)) << "start links only";
}

class SplitTaskTest : public TaskSplitTest {
protected:
    void SetUp() override
    {
        TaskSplitTest::SetUp();
        edit([&] {
            ann = addResource(0);
            bob = addResource(0);
            neighbour = addTask(ZKTask::StandardTask);
            task = addTask(ZKTask::StandardTask);
            task->setEffort(8 * hour);
            ZKAssignment::assignmentWithTask(task, 1, ann);
            ZKAssignment::assignmentWithTask(task, 0.5, bob);
            task->setNoEarlierThanConstraintDate(make<ZKDateTime>(10, 0));
            task->setNoLaterThanConstraintDate(make<ZKDateTime>(20, 0));
            ZKDependency::dependencyWithPrerequisite(neighbour, task);
        });
        settle();
        whole = dump();
        first = detachedTask(3 * hour, 2 * hour);
        second = detachedTask(5 * hour);
        // Days after the first chunk, so the chunks do not touch and are
        // not rejoined when the edit's group closes.
        second->setNoEarlierThanConstraintDate(make<ZKDateTime>(21, 0));
        edit([&] { task->setTaskType(ZKTask::StandardTask, true, std::vector<Ref<ZKTask>>{first, second}); });
        split = dump();
    }

    Ref<ZKResource> ann;
    Ref<ZKResource> bob;
    Ref<ZKTask> neighbour;
    Ref<ZKTask> task;
    Ref<ZKTask> first;
    Ref<ZKTask> second;
    std::string whole;
    std::string split;
};

TEST_F(SplitTaskTest, SplittingSumsTheChunksAndHandsThemTheAssignments)
{
    EXPECT_TRUE(task->isSplitTask());
    // A split task is still a standard task; its chunks are not.
    EXPECT_TRUE(task->isStandardTask());
    for (const auto& chunk : *task->children())
        EXPECT_FALSE(static_cast<const ZKTask&>(*chunk).isStandardTask());
    EXPECT_EQ(task->taskType(), uint64_t(ZKTask::StandardTask));
    EXPECT_EQ(task->effort(), 8 * hour);
    EXPECT_EQ(task->effortDone(), 2 * hour);
    EXPECT_FALSE(task->noEarlierThanConstraintDate());
    EXPECT_FALSE(task->noLaterThanConstraintDate());
    EXPECT_TRUE(task->assignments().empty());
    EXPECT_EQ(task->prerequisites().size(), 1u);
    ASSERT_EQ(task->countOfChildren(), 2u);
    for (const auto& chunk : {first, second}) {
        EXPECT_TRUE(chunk->isSplitChunk());
        EXPECT_EQ(chunk->scenario().get(), actual.get());
        ASSERT_EQ(chunk->assignments().size(), 2u);
        EXPECT_EQ(chunk->assignments()[0]->resource().get(), ann.get());
        EXPECT_EQ(chunk->assignments()[1]->unitsAssigned(), 0.5);
    }
    EXPECT_EQ(document.undo->undoActionName(), "Set Task Type");
}

TEST_F(SplitTaskTest, UndoAndRedoOfASplitRestoreBothStatesExactly)
{
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dump(), whole);
    EXPECT_FALSE(task->isSplitTask());
    EXPECT_FALSE(first->isSplitChunk());
    EXPECT_EQ(task->assignments().size(), 2u);

    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dump(), split);
    ASSERT_EQ(task->countOfChildren(), 2u);
    EXPECT_EQ(task->objectInChildrenAtIndex(0).get(), first.get());
    EXPECT_EQ(task->objectInChildrenAtIndex(1).get(), second.get());
    EXPECT_TRUE(second->isSplitChunk());
}

TEST_F(SplitTaskTest, RejoiningMergesTheChunksAndUndoBringsThemBackWithTheirAssignments)
{
    edit([&] {
        first->setNoEarlierThanConstraintDate(make<ZKDateTime>(12, 0));
        second->setNoLaterThanConstraintDate(make<ZKDateTime>(30, 0));
    });
    const std::string chunked = dump();
    edit([&] { task->setTaskType(ZKTask::StandardTask); });
    EXPECT_FALSE(task->isSplitTask());
    EXPECT_FALSE(task->isGroup());
    EXPECT_EQ(task->effort(), 8 * hour);
    EXPECT_EQ(task->effortDone(), 2 * hour);
    ASSERT_TRUE(task->noEarlierThanConstraintDate());
    EXPECT_EQ(task->noEarlierThanConstraintDate()->dayNumber(), 12);
    EXPECT_EQ(task->noEarlierThanConstrainedTaskEnd(), 0);
    ASSERT_TRUE(task->noLaterThanConstraintDate());
    EXPECT_EQ(task->noLaterThanConstraintDate()->dayNumber(), 30);
    EXPECT_EQ(task->noLaterThanConstrainedTaskEnd(), 1);
    ASSERT_EQ(task->assignments().size(), 2u);
    EXPECT_EQ(task->assignments()[1]->resource().get(), bob.get());
    EXPECT_FALSE(first->scenario());
    EXPECT_EQ(task->prerequisites().size(), 1u);
    const std::string joined = dump();

    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dump(), chunked);
    EXPECT_EQ(first->assignments().size(), 2u);
    EXPECT_EQ(second->assignments().size(), 2u);
    EXPECT_TRUE(task->assignments().empty());
    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dump(), joined);
}

TEST_F(SplitTaskTest, ASplitTaskMadeAGroupKeepsItsChunksAsSubtasks)
{
    edit([&] { task->setTaskType(ZKTask::Group); });
    EXPECT_TRUE(task->isGroup());
    EXPECT_FALSE(task->isSplitTask());
    EXPECT_FALSE(first->isSplitChunk());
    EXPECT_EQ(task->countOfChildren(), 2u);
    EXPECT_EQ(task->effort(), 8 * hour);
    EXPECT_EQ(task->effortDone(), 2 * hour);
    EXPECT_EQ(first->assignments().size(), 2u);
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dump(), split);
}

TEST_F(SplitTaskTest, ChunkCompletionChangesOnlyInOrder)
{
    EXPECT_TRUE(first->allowCompletionChange()) << "partly done";
    edit([&] { first->setCompleted(0); });
    EXPECT_TRUE(first->allowCompletionChange()) << "no chunk before it";
    EXPECT_FALSE(second->allowCompletionChange()) << "first chunk not finished";
    edit([&] { first->setCompleted(1); });
    EXPECT_TRUE(second->allowCompletionChange());
    EXPECT_TRUE(first->allowCompletionChange()) << "next chunk not started";
    edit([&] { second->setCompleted(0.5); });
    edit([&] { second->setCompleted(1); });
    EXPECT_TRUE(second->allowCompletionChange()) << "no chunk after it";
    EXPECT_TRUE(task->allowCompletionChange());
}

TEST_F(TaskSplitTest, PermissionsFollowTheKind)
{
    Ref<ZKTask> task;
    Ref<ZKTask> milestone;
    Ref<ZKTask> group;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        milestone = addTask(ZKTask::Milestone);
        group = addTask(ZKTask::Group);
    });
    EXPECT_TRUE(task->allowDurationChange());
    EXPECT_FALSE(milestone->allowDurationChange());
    EXPECT_FALSE(group->allowDurationChange());
    EXPECT_FALSE(group->allowCompletionChange());
    EXPECT_TRUE(milestone->allowCompletionChange());
    edit([&] { task->setStartLockedDate(make<ZKDateTime>(3, 0)); });
    EXPECT_TRUE(task->allowDurationChange()) << "start locked only";
    edit([&] { task->setEndLockedDate(make<ZKDateTime>(5, 0)); });
    EXPECT_FALSE(task->allowDurationChange());
}

} // namespace
} // namespace zk::test
