// Giving a task a fixed duration: its end is placed from its start (its
// start from its end when it is scheduled as late as possible) and its
// effort is rewritten to the work between them. The new effort changes the
// task's length as its neighbours' limits see it, which can move the very
// date the other one was placed from; the task must still end no earlier
// than it starts, and where a fresh plan would put it.

#include "Model/tests/SchedulingRecipe.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

using test::hour;

struct FixedDurationCase {
    const char* name;
    Recipe recipe;
    // The task given the duration, the duration in hours, and its dates
    // afterwards.
    int task;
    double hours;
    const char* dates;
};

RecipeTask work(double hours, int32_t scheduleType = ZKTask::AsSoonAsPossible)
{
    RecipeTask task;
    task.effort = hours * hour;
    task.scheduleType = scheduleType;
    return task;
}

RecipeTask milestone()
{
    RecipeTask task;
    task.type = ZKTask::Milestone;
    return task;
}

RecipeTask group()
{
    RecipeTask task;
    task.type = ZKTask::Group;
    return task;
}

std::vector<FixedDurationCase> cases()
{
    std::vector<FixedDurationCase> all;
    {
        // T2 starts where the late T1 ends; T3 sets the plan's end. The
        // shorter T2 lets T1 end later, so T2 starts later than the start
        // its end was first placed from.
        Recipe r;
        r.tasks = {{1, work(8, ZKTask::AsLateAsPossible)}, {2, work(8)}, {3, work(20)}};
        r.children[0] = {1, 2, 3};
        r.links = {{1, 2, ZKDependency::FinishToStart, 0}};
        r.nextId = 4;
        all.push_back({"early task after a late one", r, 2, 3, "2+09:00 - 2+12:00"});
    }
    {
        // The late T3 finishes with T2 in group T1, whose start is tied to
        // milestone T4: the shorter T3 moves the group's end limit, and with
        // it the end T3's start was placed from.
        Recipe r;
        r.tasks = {{1, group()}, {2, work(8)}, {3, work(36, ZKTask::AsLateAsPossible)}, {4, milestone()}};
        r.children[0] = {1, 4};
        r.children[1] = {2, 3};
        r.links = {{1, 4, ZKDependency::StartToStart, 0}, {3, 2, ZKDependency::FinishToFinish, 0}};
        r.nextId = 5;
        all.push_back({"late task in a group", r, 3, 13, "0+08:00 - 1+14:00"});
    }
    {
        // A plan with a fixed end: the late T3 finishes with milestone T1;
        // both T2 and T3 work half time for R1.
        Recipe r;
        r.fixedEndDay = 64;
        r.resources = {{1, "", std::nullopt}};
        r.tasks = {{1, milestone()}, {2, work(34)}, {3, work(19, ZKTask::AsLateAsPossible)}};
        r.tasks[2].assignments = {{1, 0.5}};
        r.tasks[3].assignments = {{1, 0.5}};
        r.children[0] = {1, 2, 3};
        r.links = {{3, 1, ZKDependency::FinishToFinish, 0}};
        r.nextId = 4;
        all.push_back({"late task in a plan with a fixed end", r, 3, 10, "52+13:00 - 53+15:00"});
    }
    return all;
}

class FixedDurationTest : public PlanTest {};

TEST_F(FixedDurationTest, EditedTaskEndsNoEarlierThanItStartsAndWhereAFreshPlanPutsIt)
{
    for (FixedDurationCase& c : cases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::map<int, Ref<ZKTask>> live;
        edit([&] { live = buildRecipe(*actual, c.recipe); });
        settle();
        edit([&] {
            live.at(c.task)->setResourceAssignmentType(ZKTask::FixedDuration);
            live.at(c.task)->setDuration(c.hours * hour);
        });
        for (const auto& [id, task] : live) {
            Ref<ZKDateTime> start = task->startDate();
            Ref<ZKDateTime> end = task->endDate();
            ASSERT_TRUE(start && end) << recipeTitle(id);
            EXPECT_FALSE(end->isEarlierThanDate(*start))
                << recipeTitle(id) << " runs " << recipeDateText(start) << " - " << recipeDateText(end);
        }
        const ZKTask& edited = *live.at(c.task);
        EXPECT_EQ(recipeDateText(edited.startDate()) + " - " + recipeDateText(edited.endDate()), c.dates);

        RecipeTask& task = c.recipe.tasks.at(c.task);
        task.assignmentType = ZKTask::FixedDuration;
        task.duration = c.hours * hour;
        ScratchPlan fresh;
        std::map<int, Ref<ZKTask>> rebuilt;
        fresh.edit([&] { rebuilt = buildRecipe(*fresh.scenario, c.recipe); });
        fresh.settle();
        EXPECT_EQ(scheduleText(c.recipe, rebuilt), scheduleText(c.recipe, live));
    }
}

} // namespace
} // namespace zk::test
