#include "Model/tests/PlanFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

// Generic dates: day 0 is a Monday, the standard week works 8-12 and 13-17.
using test::at;

class EarnedValueTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        baseline = make<ZKScenario>();
        edit([&] { project->addScenario(baseline); });
        settle();
    }

    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask, parent);
        task->setEffort(hours * hour);
        return task;
    }

    Ref<ZKResource> addRatedResource(double perUse, double perHour)
    {
        Ref<ZKResource> resource = addResource(0);
        resource->setCostPerUse(perUse);
        resource->setCostPerHour(perHour);
        return resource;
    }

    // The baseline's copy of an actual task: the same identifier, the given
    // effort, and its cost from one resource at an hourly rate.
    Ref<ZKTask> addBaselineTask(const ZKTask& actualTask, double hours, double perHour)
    {
        Ref<ZKTask> task = baseline->newTaskOfType(ZKTask::StandardTask);
        task->setObjectId(actualTask.objectId());
        baseline->rootTask()->insertObject(task, baseline->rootTask()->countOfChildren());
        task->setEffort(hours * hour);
        Ref<ZKResource> resource = baseline->newResourceOfType(0);
        baseline->rootResource()->insertObject(resource, baseline->rootResource()->countOfChildren());
        resource->setCostPerHour(perHour);
        ZKAssignment::assignmentWithTask(task, 1.0, resource);
        baseline->recomputeSchedulingForTasks();
        return task;
    }

    Ref<ZKScenario> baseline;
};

// The figures worked through by hand: the baseline task works 40 h at 25
// an hour from Monday 8:00 (BAC 1000); the status date Wednesday 15:30
// counts to Wednesday 0:00, 16 working hours (BCWS 400). The actual task is
// 30 % done (BCWP 300) and in progress at the status date with a fixed cost
// of 600 counted in full (ACWP 600).
TEST_F(EarnedValueTest, MeasuresOfATaskInProgressAgainstItsBaseline)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addWorkTask(40);
        task->setStaticCost(600);
        task->setEffortDone(12 * hour);
        actual->setCurrentEditingDate(at(2, 15.5));
    });
    Ref<ZKTask> base = addBaselineTask(*task, 40, 25);
    ASSERT_DOUBLE_EQ(base->totalCost(), 1000);
    const ZKScenario* b = baseline.get();

    const struct {
        const char* name;
        std::optional<double> value;
        double expected;
    } cases[] = {
        {"BCWS", task->budgetedCostOfWorkScheduledForBaseline(b), 400},
        {"BCWP", task->budgetedCostOfWorkPerformedForBaseline(b), 300},
        {"ACWP", task->actualCostOfWorkPerformedForBaseline(b), 600},
        {"BAC", task->budgetedAtCompletionForBaseline(b), 1000},
        {"CV", task->costVarianceForBaseline(b), -300},
        {"SV", task->scheduleVarianceForBaseline(b), -100},
        {"CPI", task->costPerformanceIndexForBaseline(b), 0.5},
        {"SPI", task->schedulePerformanceIndexForBaseline(b), 0.75},
        {"EAC", task->estimateAtCompletionForBaseline(b), 2000},
        {"VAC", task->varianceAtCompletionForBaseline(b), -1000},
        {"CV%", task->costVariancePercentForBaseline(b), -1},
        {"SV%", task->scheduleVariancePercentForBaseline(b), -1.0 / 3},
        {"TCPI", task->toCompletePerformanceIndexForBaseline(b), 1.75},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.value.has_value()) << c.name;
        EXPECT_NEAR(*c.value, c.expected, 1e-9) << c.name;
    }

    // The same figures by identifier, with or without the prefix.
    EXPECT_DOUBLE_EQ(ZKTask::earnedValueForKey("ev_estimateAtCompletion", *task, b).doubleValue(), 2000);
    EXPECT_DOUBLE_EQ(ZKTask::earnedValueForKey("toCompletePerformanceIndex", *task, b).doubleValue(), 1.75);
    EXPECT_TRUE(ZKTask::earnedValueForKey("ev_nothingLikeThis", *task, b).isNull());
}

// One assignment of a resource costing 10 a use and 50 an hour at 50 %
// units. The status date is the day of the editing date at 0:00, or the
// task's uncompleted start when that is later.
TEST_F(EarnedValueTest, ActualCostCountsPerUseInFullAndHourlyWorkToTheStatusDate)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addWorkTask(16);
        ZKAssignment::assignmentWithTask(task, 0.5, addRatedResource(10, 50));
        actual->setCurrentEditingDate(at(1, 15.5));
    });
    ASSERT_EQ(task->startDate()->dayNumber(), 0);
    // Tuesday 15:30 counts to Tuesday 0:00: Monday's 8 working hours.
    EXPECT_DOUBLE_EQ(*task->actualCostOfWorkPerformedForBaseline(nullptr), 10 + 0.5 * 50 * 8);

    // 8 h done at half units reach Tuesday 17:00; the status date moves
    // there: 16 working hours.
    edit([&] { task->setEffortDone(8 * hour); });
    EXPECT_DOUBLE_EQ(*task->actualCostOfWorkPerformedForBaseline(nullptr), 10 + 0.5 * 50 * 16);
}

TEST_F(EarnedValueTest, ActualCostIsNothingBeforeTheStartAndTheTotalCostAfterTheEnd)
{
    Ref<ZKTask> done, notStarted;
    edit([&] {
        done = addWorkTask(8);
        ZKAssignment::assignmentWithTask(done, 1.0, addRatedResource(10, 50));
        done->setStaticCost(5);
        notStarted = addWorkTask(8);
        notStarted->setNoEarlierThanConstraintDate(at(7, 8));
        notStarted->setStaticCost(100);
        actual->setCurrentEditingDate(at(3, 9));
    });
    EXPECT_DOUBLE_EQ(*done->actualCostOfWorkPerformedForBaseline(nullptr), done->totalCost());
    EXPECT_DOUBLE_EQ(done->totalCost(), 5 + 10 + 50 * 8);

    // Not started: no ACWP, so no CPI, and EAC is what is left of the budget.
    addBaselineTask(*notStarted, 8, 25);
    const ZKScenario* b = baseline.get();
    EXPECT_DOUBLE_EQ(*notStarted->actualCostOfWorkPerformedForBaseline(b), 0);
    EXPECT_FALSE(notStarted->costPerformanceIndexForBaseline(b).has_value());
    EXPECT_DOUBLE_EQ(*notStarted->estimateAtCompletionForBaseline(b), 200);
}

TEST_F(EarnedValueTest, WithoutBaselineTaskTheBudgetsAreZeroAndTheirRatiosHaveNoValue)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addWorkTask(16);
        task->setStaticCost(50);
        task->setEffortDone(4 * hour);
        actual->setCurrentEditingDate(at(1, 10));
    });
    // No baseline at all, and a baseline that lacks the task.
    const ZKScenario* const baselines[] = {nullptr, baseline.get()};
    for (const ZKScenario* b : baselines) {
        EXPECT_DOUBLE_EQ(*task->budgetedCostOfWorkScheduledForBaseline(b), 0);
        EXPECT_DOUBLE_EQ(*task->budgetedCostOfWorkPerformedForBaseline(b), 0);
        EXPECT_DOUBLE_EQ(*task->budgetedAtCompletionForBaseline(b), 0);
        EXPECT_FALSE(task->schedulePerformanceIndexForBaseline(b).has_value());
        EXPECT_FALSE(task->costVariancePercentForBaseline(b).has_value());
        EXPECT_FALSE(task->scheduleVariancePercentForBaseline(b).has_value());
        // Money spent and nothing earned: a CPI of 0 and no end in sight.
        EXPECT_DOUBLE_EQ(*task->costPerformanceIndexForBaseline(b), 0);
        EXPECT_TRUE(std::isnan(*task->estimateAtCompletionForBaseline(b)));
        EXPECT_TRUE(ZKTask::earnedValueForKey("ev_schedulePerformanceIndex", *task, b).isNull());
    }
}

TEST_F(EarnedValueTest, ToCompleteIndexWhenTheBudgetIsSpentExactly)
{
    Ref<ZKTask> finished, empty;
    edit([&] {
        // Done by Monday 17:00 at 25 an hour: 200 spent, 200 budgeted.
        finished = addWorkTask(8);
        ZKAssignment::assignmentWithTask(finished, 1.0, addRatedResource(0, 25));
        finished->setCompleted(1.0);
        empty = addWorkTask(8);
        actual->setCurrentEditingDate(at(3, 9));
    });
    addBaselineTask(*finished, 8, 25);
    const ZKScenario* b = baseline.get();
    ASSERT_DOUBLE_EQ(*finished->actualCostOfWorkPerformedForBaseline(b), 200);
    EXPECT_DOUBLE_EQ(*finished->toCompletePerformanceIndexForBaseline(b), 1);
    // Nothing budgeted and nothing spent.
    EXPECT_FALSE(empty->toCompletePerformanceIndexForBaseline(b).has_value());
}

// A group sums the four base measures of its children and derives its
// indices from the sums.
TEST_F(EarnedValueTest, GroupIndicesComeFromTheSumsOfItsChildren)
{
    Ref<ZKTask> group, first, second;
    edit([&] {
        group = addTask(ZKTask::Group);
        first = addWorkTask(8, group);
        second = addWorkTask(16, group);
        first->setStaticCost(300);
        second->setStaticCost(100);
        first->setCompleted(1.0);
        second->setCompleted(0.5);
        actual->setCurrentEditingDate(at(5, 9));
    });
    addBaselineTask(*first, 8, 25);   // 200, all of it scheduled by Saturday
    addBaselineTask(*second, 16, 25); // 400
    const ZKScenario* b = baseline.get();
    EXPECT_DOUBLE_EQ(*group->budgetedCostOfWorkScheduledForBaseline(b), 600);
    EXPECT_DOUBLE_EQ(*group->budgetedCostOfWorkPerformedForBaseline(b), 200 + 200);
    EXPECT_DOUBLE_EQ(*group->actualCostOfWorkPerformedForBaseline(b), 400);
    // (200/300 + 200/100) / 2 would be the mean of the children's indices.
    EXPECT_DOUBLE_EQ(*group->costPerformanceIndexForBaseline(b), 1.0);
    EXPECT_DOUBLE_EQ(*group->budgetedAtCompletionForBaseline(b), 600);
}

// A group resource's assignment with specific assignments costs through the
// members' rates, not the group's.
TEST_F(EarnedValueTest, SpecificAssignmentsAreCostedThroughTheirMembers)
{
    Ref<ZKTask> task;
    edit([&] {
        Ref<ZKResource> group = addResource(3);
        Ref<ZKResource> member = addResource(0, group);
        member->setCostPerUse(7);
        member->setCostPerHour(20);
        Ref<ZKResource> other = addResource(0, group);
        other->setCostPerHour(1000);
        task = addWorkTask(24);
        Ref<ZKAssignment> general = ZKAssignment::assignmentWithTask(task, 1.0, group);
        ASSERT_TRUE(general);
        general->setSpecificAssignments(
            ZKAssignment::List{ZKAssignment::ghostAssignmentWithTask(task, 1.0, member)});
        actual->setCurrentEditingDate(at(1, 12));
    });
    ASSERT_TRUE(task->endDate()->isLaterThanDate(*at(1, 0)));
    // Monday's 8 hours of the member at 20, plus its cost per use.
    EXPECT_DOUBLE_EQ(*task->actualCostOfWorkPerformedForBaseline(nullptr), 7 + 20 * 8);
}

} // namespace
} // namespace zk
