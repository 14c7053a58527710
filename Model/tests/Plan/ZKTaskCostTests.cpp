#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::test {
namespace {

using test::hour;

class TaskCostTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            task = addTask(ZKTask::StandardTask);
            ann = addResource(ZKResourceType::StaffRank);
            ann->setName("Ann");
        });
        settle();
    }

    Ref<ZKAssignment> assign(const Ref<ZKTask>& to, double units, const Ref<ZKResource>& resource)
    {
        Ref<ZKAssignment> made;
        edit([&] { made = ZKAssignment::assignmentWithTask(to, units, resource); });
        return made;
    }

    static std::vector<std::string> names(const std::vector<Ref<ZKResource>>& resources)
    {
        std::vector<std::string> result;
        for (const auto& resource : resources)
            result.push_back(resource->name());
        return result;
    }

    Ref<ZKTask> task;
    Ref<ZKResource> ann;
};

TEST_F(TaskCostTest, StaticCostIsUndoableAndGroupsSumTheirChildren)
{
    Ref<ZKTask> group, second;
    edit([&] {
        group = addTask(ZKTask::StandardTask);
        second = addTask(ZKTask::StandardTask, group);
    });
    edit([&] {
        Ref<ZKTask> first = addTask(ZKTask::StandardTask, group);
        first->setStaticCost(100);
    });
    const std::string before = dumpPlan(*project);
    edit([&] { second->setStaticCost(250); });
    EXPECT_DOUBLE_EQ(group->staticCost(), 350);
    EXPECT_EQ(document.undo->undoActionName(), "Set Task Cost");
    document.undo->undo();
    EXPECT_DOUBLE_EQ(second->staticCost(), 0);
    EXPECT_DOUBLE_EQ(group->staticCost(), 100);
    EXPECT_EQ(dumpPlan(*project), before);
}

TEST_F(TaskCostTest, TotalCostAddsAssignmentCostsThroughGroups)
{
    Ref<ZKTask> group, child;
    edit([&] {
        group = addTask(ZKTask::StandardTask);
        child = addTask(ZKTask::StandardTask, group);
        ann->setCostPerUse(40);
        child->setStaticCost(10);
    });
    assign(child, 1.0, ann);
    EXPECT_DOUBLE_EQ(child->assignmentsCost(), child->assignments()[0]->totalCost());
    EXPECT_GT(child->assignmentsCost(), 0);
    EXPECT_DOUBLE_EQ(group->assignmentsCost(), child->assignmentsCost());
    EXPECT_DOUBLE_EQ(group->totalCost(), 10 + child->assignmentsCost());
    EXPECT_DOUBLE_EQ(task->assignmentsCost(), 0);
}

TEST_F(TaskCostTest, ResourceAssignmentTypeFixesAndDropsTheDuration)
{
    edit([&] { task->setResourceAssignmentType(ZKTask::FixedDuration); });
    ASSERT_TRUE(task->durationObject());
    EXPECT_EQ(task->durationObject()->workSeconds(), int64_t(task->duration()));
    edit([&] { task->setResourceAssignmentType(ZKTask::FixedEffort); });
    EXPECT_FALSE(task->durationObject());
    EXPECT_EQ(task->resourceAssignmentType(), ZKTask::FixedEffort);

    Ref<ZKTask> group;
    edit([&] {
        group = addTask(ZKTask::StandardTask);
        addTask(ZKTask::StandardTask, group);
        group->setResourceAssignmentType(ZKTask::BothFixed);
    });
    EXPECT_EQ(group->resourceAssignmentType(), ZKTask::FixedEffort);
}

TEST_F(TaskCostTest, MultiResourceWorkTypeIsUndoable)
{
    edit([&] { task->setMultiResourceWorkType(1); });
    EXPECT_EQ(task->multiResourceWorkType(), 1u);
    document.undo->undo();
    EXPECT_EQ(task->multiResourceWorkType(), 0u);
}

TEST_F(TaskCostTest, AssignedResourcesListGroupsOncePerMemberSortedByName)
{
    Ref<ZKResource> team, bob;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        team->setName("Team");
        bob = addResource(ZKResourceType::StaffRank, team);
        bob->setName("Bob");
        Ref<ZKResource> cy = addResource(ZKResourceType::StaffRank, team);
        cy->setName("Cy");
    });
    assign(task, 1.0, bob);
    assign(task, 0.5, team->childResources()[1]);
    EXPECT_EQ(names(task->assignedResources()), (std::vector<std::string>{"Bob", "Cy", "Team", "Team"}));
    EXPECT_DOUBLE_EQ(task->totalRequirementForResource(*team), 1.5);
    EXPECT_DOUBLE_EQ(task->totalRequirementForResource(*bob), 1.0);
    EXPECT_DOUBLE_EQ(task->totalRequirementForResource(*ann), 0);
    EXPECT_EQ(task->specificAssignmentForResource(*bob), task->assignmentForResource(*bob));

    std::unordered_set<Ref<ZKResource>, RefIdentityHash> set;
    actual->rootTask()->recursivelyAddAssignedResourcesToSet(set);
    EXPECT_EQ(set.size(), 3u);
}

TEST_F(TaskCostTest, AssignedResourcesStringReplacesEveryAssignment)
{
    assign(task, 1.0, ann);
    edit([&] { task->setAssignedResourcesString("Dee"); });
    EXPECT_EQ(names(task->assignedResources()), std::vector<std::string>{"Dee"});
    EXPECT_EQ(task->assignedResourcesString(), "Dee");
    edit([&] { task->setAssignedResourcesString(""); });
    EXPECT_TRUE(task->assignments().empty());
    EXPECT_EQ(task->assignedResourcesString(), "");
}

TEST_F(TaskCostTest, UnitEfficiencyCountsOnlyResourcesThatContributeEffort)
{
    Ref<ZKResource> crate;
    edit([&] {
        crate = addResource(ZKResourceType::MaterialRank);
        crate->setName("Crate");
    });
    assign(task, 0.5, ann);
    assign(task, 3, crate);
    EXPECT_DOUBLE_EQ(task->totalUnitEfficiencyAssigned(), 0.5 * ann->efficiency());
    edit([&] { task->clearAssignments(); });
    EXPECT_TRUE(task->assignments().empty());
    EXPECT_DOUBLE_EQ(task->totalUnitEfficiencyAssigned(), 0);
}

TEST_F(TaskCostTest, EndAndStartDatesFollowTheWork)
{
    // Monday is day 0; the plan works 8-12 and 13-17.
    const Ref<ZKDateTime> monday8 = make<ZKDateTime>(0, 8 * hour);
    const Ref<ZKDateTime> monday17 = make<ZKDateTime>(0, 17 * hour);
    Ref<ZKDateTime> end = task->endDateForStartDate(monday8);
    EXPECT_EQ(end->dayNumber(), 0);
    EXPECT_DOUBLE_EQ(end->timeOfDay(), 17 * hour);
    Ref<ZKDateTime> start = task->startDateForEndDate(monday17);
    EXPECT_EQ(start->dayNumber(), 0);
    EXPECT_DOUBLE_EQ(start->timeOfDay(), 8 * hour);

    edit([&] { task->setEffort(12 * hour); });
    end = task->endDateForStartDate(monday8);
    EXPECT_EQ(end->dayNumber(), 1);
    EXPECT_DOUBLE_EQ(end->timeOfDay(), 12 * hour);

    Ref<ZKTask> emptyGroup, milestone;
    edit([&] { milestone = addTask(ZKTask::Milestone); });
    edit([&] { milestone->setEffort(0); });
    EXPECT_EQ(milestone->endDateForStartDate(monday8), monday8);
    EXPECT_EQ(milestone->startDateForEndDate(monday17), monday17);
}

TEST_F(TaskCostTest, SplitChunksShareTheFixedCostByEffort)
{
    const struct {
        double first;
        double second;
        double firstShare;
        double secondShare;
    } cases[] = {{8 * hour, 16 * hour, 100, 200}, {0, 0, 150, 150}};
    for (const auto& c : cases) {
        Ref<ZKTask> split;
        Ref<ZKTask> first = make<ZKTask>(), second = make<ZKTask>();
        first->setEffort(c.first);
        second->setEffort(c.second);
        // Far enough from the first chunk not to be rejoined with it.
        second->setNoEarlierThanConstraintDate(make<ZKDateTime>(30, 0));
        edit([&] {
            split = addTask(ZKTask::StandardTask);
            split->setTaskType(ZKTask::StandardTask, true, std::vector<Ref<ZKTask>>{first, second});
        });
        ASSERT_TRUE(split->isSplitTask());
        edit([&] { split->setStaticCost(300); });
        EXPECT_DOUBLE_EQ(first->staticCost(), c.firstShare) << c.first;
        EXPECT_DOUBLE_EQ(second->staticCost(), c.secondShare) << c.first;
        EXPECT_DOUBLE_EQ(split->staticCost(), 300);
        ZKTask::setShowSplitsAsGroups(true);
        EXPECT_DOUBLE_EQ(split->staticCost(), 300);
        ZKTask::setShowSplitsAsGroups(false);
    }
}

TEST_F(TaskCostTest, ChainCostAddsEveryPrerequisiteThatIsNotAGroup)
{
    Ref<ZKTask> a, b, group, inner;
    edit([&] {
        a = addTask(ZKTask::StandardTask);
        b = addTask(ZKTask::StandardTask);
        group = addTask(ZKTask::StandardTask);
        inner = addTask(ZKTask::StandardTask, group);
        a->setStaticCost(10);
        b->setStaticCost(20);
        inner->setStaticCost(5);
        task->setStaticCost(1);
        ZKDependency::dependencyWithPrerequisite(a, b);
        ZKDependency::dependencyWithPrerequisite(b, task);
        ZKDependency::dependencyWithPrerequisite(a, task);
        ZKDependency::dependencyWithPrerequisite(group, a);
    });
    EXPECT_DOUBLE_EQ(task->chainCost(), 1 + 20 + 10);
    EXPECT_DOUBLE_EQ(b->chainCost(), 20 + 10);
    EXPECT_DOUBLE_EQ(group->chainCost(), 0);
}

} // namespace
} // namespace zk::test
