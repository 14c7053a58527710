// Schedule types, splitting and rejoining of chunks, replacing links and the
// chains of linked tasks, on a plan whose week is Monday to Friday 8-12 and
// 13-17. Day 9002 is a Monday.

#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/WorkTime/ZKDateTime.h"

namespace zk::test {
namespace {

constexpr int64_t monday = 9002;
using test::hour;

using test::at;

std::string text(const Ref<ZKDateTime>& date)
{
    return date ? std::to_string(date->dayNumber() - monday) + "@" + std::to_string(date->timeOfDay() / hour) : "-";
}

std::vector<Ref<ZKTask>> chunksOf(const ZKTask& task)
{
    std::vector<Ref<ZKTask>> result;
    if (const auto& items = task.children()) {
        for (const auto& item : *items)
            result.push_back(dynamicRefCast<ZKTask>(item));
    }
    return result;
}

class ScheduleTypeSplitTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] { actual->setStartDate(at(monday, 8)); });
    }

    Ref<ZKTask> taskOfHours(double hours)
    {
        Ref<ZKTask> task;
        edit([&] {
            task = addTask(ZKTask::StandardTask);
            task->setEffort(hours * hour);
        });
        return task;
    }
};

TEST_F(ScheduleTypeSplitTest, GroupFollowsTheScenarioDirection)
{
    Ref<ZKTask> group;
    edit([&] {
        group = addTask(ZKTask::Group);
        addTask(ZKTask::StandardTask, group);
    });
    for (const bool fixedEnd : {false, true}) {
        for (const int32_t type : {ZKTask::AsSoonAsPossible, ZKTask::AsLateAsPossible}) {
            edit([&] {
                actual->setHasFixedEndDate(fixedEnd);
                group->setScheduleType(type);
            });
            EXPECT_EQ(group->scheduleType(), fixedEnd ? 1 : 0) << fixedEnd << type;
            EXPECT_EQ(chunksOf(*group).front()->scheduleType(), type) << "the type reaches the group's tasks";
            EXPECT_TRUE(group->scheduleTypeNumber().isNull());
        }
    }
}

TEST_F(ScheduleTypeSplitTest, FixedEndPlacesLateTaskAndItsPrerequisiteBackward)
{
    Ref<ZKTask> late;
    Ref<ZKTask> before;
    edit([&] {
        actual->setEndDate(at(monday + 4, 17));
        late = addTask(ZKTask::StandardTask);
        late->setEffort(8 * hour);
        late->setScheduleType(ZKTask::AsLateAsPossible);
        before = addTask(ZKTask::StandardTask);
        before->setEffort(16 * hour);
        ZKDependency::dependencyWithPrerequisite(before, late, ZKDependency::FinishToStart);
    });
    EXPECT_EQ(text(late->startDate()), "4@8.000000");
    EXPECT_EQ(text(late->endDate()), "4@17.000000");
    EXPECT_EQ(text(before->startDate()), "2@8.000000");
    EXPECT_EQ(text(before->endDate()), "3@17.000000");
}

// A 40-hour task from Monday 8:00 split at the end of its 16th hour
// (Tuesday 17:00), resuming the next Monday: effort done counts against the
// earliest work.
TEST_F(ScheduleTypeSplitTest, SplitCarriesEffortAndEffortDone)
{
    struct Case {
        double doneHours;
        double keptDone;
        double resumedDone;
    };
    for (const Case c : {Case{20, 16, 4}, Case{10, 10, 0}, Case{0, 0, 0}}) {
        Ref<ZKTask> task = taskOfHours(40);
        edit([&] { task->setEffortDone(c.doneHours * hour); });
        bool split = false;
        edit([&] { split = task->splitAtDate(at(monday + 1, 17), at(monday + 7, 8), false); });
        ASSERT_TRUE(split);
        ASSERT_TRUE(task->isSplitTask());
        const auto chunks = chunksOf(*task);
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0]->effort(), 16 * hour);
        EXPECT_EQ(text(chunks[0]->endDate()), "1@17.000000");
        EXPECT_EQ(chunks[1]->effort(), 24 * hour);
        EXPECT_EQ(text(chunks[1]->startDate()), "7@8.000000");
        EXPECT_EQ(text(chunks[1]->noEarlierThanConstraintDate()), "7@8.000000");
        EXPECT_EQ(chunks[1]->noEarlierThanConstrainedTaskEnd(), 0);
        EXPECT_EQ(chunks[0]->effortDone(), c.keptDone * hour) << c.doneHours;
        EXPECT_EQ(chunks[1]->effortDone(), c.resumedDone * hour) << c.doneHours;
        EXPECT_EQ(task->effort(), 40 * hour);
        EXPECT_EQ(task->effortDone(), c.doneHours * hour);
        edit([&] { task->deleteSelf(); });
    }
}

TEST_F(ScheduleTypeSplitTest, SplitBeforeStartMovesTheWholeChunkAndAfterEndDoesNothing)
{
    Ref<ZKTask> task = taskOfHours(16);
    bool split = false;
    edit([&] { split = task->splitAtDate(at(monday - 3, 8), at(monday + 2, 8), false); });
    EXPECT_TRUE(split);
    EXPECT_EQ(text(task->startDate()), "2@8.000000");
    EXPECT_EQ(task->effort(), 16 * hour);

    Ref<ZKTask> other = taskOfHours(8);
    edit([&] { split = other->splitAtDate(at(monday + 3, 8), at(monday + 4, 8), false); });
    EXPECT_FALSE(split);
    EXPECT_EQ(text(other->endDate()), "0@17.000000");
}

// Every chunk does its work with the task's resources: the piece a split
// cuts off keeps the assignments of the chunk it came from, on the first
// split and on a split of a split task, and undo takes them away again.
TEST_F(ScheduleTypeSplitTest, ResumedChunksKeepTheAssignmentsOfTheirChunk)
{
    Ref<ZKTask> task = taskOfHours(40);
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(0);
        resource->setName("Ann");
        ZKAssignment::assignmentWithTask(task, 0.5, resource);
    });
    const std::string whole = dumpPlan(*project);
    const auto staffing = [&] {
        std::vector<std::string> result;
        for (const auto& chunk : chunksOf(*task)) {
            std::string line;
            for (const auto& assignment : chunk->assignments())
                line += assignment->resource()->name() + "@" + std::to_string(assignment->unitsAssigned());
            result.push_back(line);
        }
        return result;
    };
    const std::string half = "Ann@0.500000";

    edit([&] { ASSERT_TRUE(task->splitAtDate(at(monday + 1, 17), at(monday + 14, 8), false)); });
    EXPECT_EQ(staffing(), (std::vector<std::string>{half, half}));
    edit([&] { ASSERT_TRUE(task->splitAtDate(at(monday + 15, 17), at(monday + 28, 8), false)); });
    EXPECT_EQ(staffing(), (std::vector<std::string>{half, half, half}));
    EXPECT_EQ(resource->assignments().size(), 3u);

    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(staffing(), (std::vector<std::string>{half, half}));
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dumpPlan(*project), whole);
}

TEST_F(ScheduleTypeSplitTest, UndoAndRedoOfSplitAndRejoinRestoreThePlan)
{
    Ref<ZKTask> task = taskOfHours(24);
    edit([&] { task->setNoEarlierThanConstraintDate(at(monday + 3, 8)); });
    const std::string whole = dumpPlan(*project);
    // Thursday and Friday, then Tuesday.
    edit([&] { ASSERT_TRUE(task->splitAtDate(at(monday + 4, 17), at(monday + 8, 8), false)); });
    const std::string split = dumpPlan(*project);
    ASSERT_EQ(chunksOf(*task).size(), 2u);

    // Only a weekend between the chunks: they join when the action ends and
    // the task is an ordinary one again.
    edit([&] { chunksOf(*task)[1]->setNoEarlierThanConstraintDate(at(monday + 7, 8)); });
    EXPECT_FALSE(task->isSplitTask());
    EXPECT_EQ(task->effort(), 24 * hour);
    EXPECT_EQ(text(task->endDate()), "7@17.000000");
    const std::string rejoined = dumpPlan(*project);

    for (const auto& [expected, step] : std::vector<std::pair<std::string, std::function<void()>>>{
             {split, [&] { document.undo->undo(); }},
             {whole, [&] { document.undo->undo(); }},
             {split, [&] { document.undo->redo(); }},
             {rejoined, [&] { document.undo->redo(); }},
         }) {
        step();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dumpPlan(*project), expected);
    }
}

TEST_F(ScheduleTypeSplitTest, MiddleChunkKeepsItsPlaceByOneConstraint)
{
    Ref<ZKTask> task = taskOfHours(24);
    edit([&] { task->splitAtDate(at(monday, 17), at(monday + 2, 8), false); });
    edit([&] { task->splitAtDate(at(monday + 2, 17), at(monday + 4, 8), false); });
    auto chunks = chunksOf(*task);
    ASSERT_EQ(chunks.size(), 3u);
    const Ref<ZKTask> middle = chunks[1];
    edit([&] { middle->setScheduleType(ZKTask::AsLateAsPossible); });
    EXPECT_EQ(text(middle->noLaterThanConstraintDate()), text(middle->endDate()));
    EXPECT_EQ(middle->noLaterThanConstrainedTaskEnd(), 1);
    EXPECT_FALSE(middle->noEarlierThanConstraintDate());
    edit([&] { middle->setScheduleType(ZKTask::AsSoonAsPossible); });
    EXPECT_EQ(text(middle->noEarlierThanConstraintDate()), text(middle->startDate()));
    EXPECT_EQ(middle->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_FALSE(middle->noLaterThanConstraintDate());
    EXPECT_EQ(middle->previousSplitChunk(), chunks[0]);
    EXPECT_EQ(middle->nextSplitChunk(), chunks[2]);
    EXPECT_FALSE(chunks[2]->nextSplitChunk());
    EXPECT_FALSE(chunks[0]->previousSplitChunk());
}

TEST_F(ScheduleTypeSplitTest, AllowedPrerequisitesAndReplacedLinks)
{
    Ref<ZKTask> group, inner, other, split;
    edit([&] {
        group = addTask(ZKTask::Group);
        inner = addTask(ZKTask::StandardTask, group);
        other = addTask(ZKTask::StandardTask);
        split = addTask(ZKTask::StandardTask);
        split->setEffort(16 * hour);
    });
    edit([&] { split->splitAtDate(at(monday, 17), at(monday + 2, 8), false); });
    const auto chunks = chunksOf(*split);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FALSE(inner->wouldBeAllowedPrerequisite(*inner));
    EXPECT_FALSE(inner->wouldBeAllowedPrerequisite(*group));
    EXPECT_FALSE(group->wouldBeAllowedPrerequisite(*inner));
    EXPECT_FALSE(chunks[1]->wouldBeAllowedPrerequisite(*chunks[0]));
    EXPECT_TRUE(inner->wouldBeAllowedPrerequisite(*other));

    edit([&] {
        Ref<ZKDependency> fromGroup = ZKDependency::ghostDependencyWithPrerequisite(group, inner);
        Ref<ZKDependency> fromOther =
            ZKDependency::ghostDependencyWithPrerequisite(other, inner, ZKDependency::StartToStart);
        inner->setPrerequisites({fromGroup, fromOther});
    });
    ASSERT_EQ(inner->prerequisites().size(), 1u);
    EXPECT_EQ(inner->prerequisites()[0]->prerequisite(), other);
    EXPECT_EQ(inner->prerequisites()[0]->dependencyKind(), ZKDependency::StartToStart);
}

TEST_F(ScheduleTypeSplitTest, ChainsAndControllingLinks)
{
    Ref<ZKTask> a, b, c, group, inner, after;
    edit([&] {
        a = addTask(ZKTask::StandardTask);
        b = addTask(ZKTask::StandardTask);
        group = addTask(ZKTask::Group);
        inner = addTask(ZKTask::StandardTask, group);
        c = addTask(ZKTask::StandardTask);
        after = addTask(ZKTask::StandardTask);
        ZKDependency::dependencyWithPrerequisite(a, inner);
        ZKDependency::dependencyWithPrerequisite(b, inner);
        ZKDependency::dependencyWithPrerequisite(c, group, ZKDependency::StartToStart);
        ZKDependency::dependencyWithPrerequisite(group, after);
    });
    const ZKTask::TaskSet before = group->prerequisiteChain();
    for (const auto& task : {inner, a, b, c})
        EXPECT_TRUE(before.count(task)) << task->title();
    EXPECT_FALSE(before.count(group));
    EXPECT_FALSE(before.count(after));
    const ZKTask::TaskSet later = inner->dependentChain();
    EXPECT_TRUE(later.count(after)) << "through the group above";
    EXPECT_FALSE(later.count(a));

    // Both prerequisites end Monday 17:00 and hold the task there.
    const auto controlling = inner->controllingDependencyTasks();
    ASSERT_TRUE(controlling);
    EXPECT_EQ(controlling->size(), 2u);
    EXPECT_TRUE(controlling->count(a) && controlling->count(b));
    EXPECT_FALSE(a->controllingDependencyTasks() && !a->controllingDependencyTasks()->empty());

    const ZKTask::TaskSet shown = after->prerequisiteTasksInFilter([&](const ZKTask& t) { return &t != group.get(); });
    EXPECT_TRUE(shown.count(c)) << "a hidden prerequisite gives way to its own";
    EXPECT_FALSE(shown.count(group));
}

} // namespace
} // namespace zk::test
