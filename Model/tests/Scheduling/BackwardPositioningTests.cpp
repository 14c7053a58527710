#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/Plan/ZKRelatedTaskSet.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

using test::at;

// Opens the positioning steps that levelling runs inside the scenario.
class PositioningScenario : public ZKScenario {
public:
    using ZKScenario::positionSetBackwards;
};

class BackwardPositioningTest : public PlanTest {
protected:
    Ref<ZKScenario> makeActualScenario() override { return make<PositioningScenario>(); }
    PositioningScenario& scenario() { return static_cast<PositioningScenario&>(*actual); }

    // An 8-hour task of the resource that must end by day 4, 17:00.
    Ref<ZKTask> addDeadlineTask(const Ref<ZKResource>& resource)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * hour);
        ZKAssignment::assignmentWithTask(task, 1.0, resource);
        task->setNoLaterThanConstraintDate(at(4, 17));
        return task;
    }

    // The same, held to day 4 by a no-earlier-than start as well.
    Ref<ZKTask> addPinnedTask(const Ref<ZKResource>& resource)
    {
        Ref<ZKTask> task = addDeadlineTask(resource);
        task->setNoEarlierThanConstraintDate(at(4, 8));
        return task;
    }

    // Positions the set inside a levelling run's scratch state; answers the
    // levelled day of each task (-1 for none).
    std::vector<int64_t> position(const std::vector<Ref<ZKTask>>& tasks)
    {
        std::vector<int64_t> days;
        edit([&] {
            document.undo->disableUndoRegistration();
            actual->setIsLevelingResources(true);
            auto info = make<ZKLevelingScratchInfo>(*actual, nullptr);
            actual->setLevelingInfo(info);
            auto set = make<ZKRelatedTaskSet>();
            for (const auto& task : tasks)
                set->addTask(task);
            scenario().positionSetBackwards(*set);
            for (const auto& task : tasks) {
                const Ref<ZKDateTime>& date = task->resourceLeveledDate();
                days.push_back(date ? date->dayNumber() : -1);
            }
            info->levelingComplete();
            actual->setLevelingInfo(nullptr);
            actual->setIsLevelingResources(false);
            document.undo->enableUndoRegistration();
        });
        return days;
    }
};

TEST_F(BackwardPositioningTest, NextPermutationStepsThroughEveryOrderOnce)
{
    std::vector<Ref<ZKTask>> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(make<ZKTask>());
    const auto ranks = [&](const std::vector<Ref<ZKTask>>& tasks) {
        std::vector<size_t> result;
        for (const auto& task : tasks)
            result.push_back(size_t(std::find(order.begin(), order.end(), task) - order.begin()));
        return result;
    };
    std::vector<Ref<ZKTask>> working = order;
    std::vector<std::vector<size_t>> seen{ranks(working)};
    while (Ref<ZKTask> changed = actual->nextPermutationInWorkingOrder(working, order)) {
        const std::vector<size_t> now = ranks(working);
        // The answer is the task at the first position that changed.
        const auto first = std::mismatch(now.begin(), now.end(), seen.back().begin()).first;
        ASSERT_NE(first, now.end());
        EXPECT_EQ(working[size_t(first - now.begin())], changed);
        seen.push_back(now);
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), (std::vector<size_t>{3, 2, 1, 0}));
    EXPECT_EQ(ranks(working), seen.back()) << "the last permutation is left as it was";
}

TEST_F(BackwardPositioningTest, NextPermutationOfFewerThanTwoTasksIsNone)
{
    const Ref<ZKTask> task = make<ZKTask>();
    for (std::vector<Ref<ZKTask>> working : {std::vector<Ref<ZKTask>>{}, std::vector<Ref<ZKTask>>{task}}) {
        const std::vector<Ref<ZKTask>> unchanged = working;
        EXPECT_FALSE(actual->nextPermutationInWorkingOrder(working, {task}));
        EXPECT_EQ(working, unchanged);
    }
}

// Both tasks need the resource on their last possible day; the later one
// in the set is placed first and keeps it, the earlier one moves a day back.
TEST_F(BackwardPositioningTest, ASetThatFitsIsPositionedInItsOrder)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> first, second;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        first = addDeadlineTask(ann);
        second = addDeadlineTask(ann);
    });
    settle();
    EXPECT_EQ(position({first, second}), (std::vector<int64_t>{3, 4}));
}

// The pinned task cannot give way, so the given order (the free task placed
// first, on day 4) fails; the next order reserves day 4 for the pinned task.
TEST_F(BackwardPositioningTest, ASmallSetThatDoesNotFitIsReordered)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> pinned, free;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        pinned = addPinnedTask(ann);
        free = addDeadlineTask(ann);
    });
    settle();
    EXPECT_EQ(position({pinned, free}), (std::vector<int64_t>{4, 3}));
}

// Two tasks pinned to the same day fit in no order: the failing one is
// dropped and the other keeps its reservation.
TEST_F(BackwardPositioningTest, ASmallSetDropsWhatFitsInNoOrder)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> first, second;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        first = addPinnedTask(ann);
        second = addPinnedTask(ann);
    });
    settle();
    const std::vector<int64_t> days = position({first, second});
    EXPECT_EQ(std::count(days.begin(), days.end(), 4), 1);
    EXPECT_EQ(std::count(days.begin(), days.end(), -1), 1);
}

// Eight tasks pinned to one day: the set drops its failures one by one and
// gives up after the fourth drop, keeping no reservation at all.
TEST_F(BackwardPositioningTest, ALargeSetGivesUpAfterMoreThanThreeDrops)
{
    Ref<ZKResource> ann;
    std::vector<Ref<ZKTask>> tasks;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        for (int i = 0; i < 8; ++i)
            tasks.push_back(addPinnedTask(ann));
    });
    settle();
    EXPECT_EQ(position(tasks), std::vector<int64_t>(8, -1));
}

} // namespace
} // namespace zk
