#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

class ModelNameTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask, parent);
        task->setEffort(hours * hour);
        return task;
    }
};

// A 3 days -> B 2 days, A -> C 4 days, B and C -> D 1 day: B and C share the
// window from the end of A to the start of D, A and D have no slack.
TEST_F(ModelNameTest, MostSlackPutsTheWiderWindowFirstAndBreaksTiesByPriority)
{
    Ref<ZKTask> a, b, c, d;
    edit([&] {
        a = addWorkTask(24);
        b = addWorkTask(16);
        c = addWorkTask(32);
        d = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(a, b);
        ZKDependency::dependencyWithPrerequisite(a, c);
        ZKDependency::dependencyWithPrerequisite(b, d);
        ZKDependency::dependencyWithPrerequisite(c, d);
        c->setPriority(800);
    });
    ASSERT_TRUE(b->absoluteStartLimit() && b->absoluteEndLimit());
    EXPECT_EQ(b->compareByMostSlack(*a), -1);
    EXPECT_EQ(a->compareByMostSlack(*b), 1);
    EXPECT_EQ(d->compareByMostSlack(*c), 1);
    // Equal windows: the higher priority (C) first.
    EXPECT_EQ(b->compareByMostSlack(*c), b->compareByPriority(*c));
    EXPECT_EQ(b->compareByMostSlack(*c), 1);
    EXPECT_EQ(c->compareByMostSlack(*b), -1);
}

TEST_F(ModelNameTest, DescendentsWithResourcesAreTheAssignedTasksBelowGroupsInOrder)
{
    Ref<ZKTask> group, inner, assignedDeep, assignedTop, unassigned, milestone;
    edit([&] {
        Ref<ZKResource> ann = addResource(ZKResourceType::StaffRank);
        group = addTask(ZKTask::Group);
        inner = addTask(ZKTask::Group, group);
        assignedDeep = addWorkTask(8, inner);
        unassigned = addWorkTask(8, group);
        assignedTop = addWorkTask(8);
        milestone = addTask(ZKTask::Milestone);
        ZKAssignment::assignmentWithTask(assignedDeep, 1.0, ann);
        ZKAssignment::assignmentWithTask(assignedTop, 1.0, ann);
    });
    std::vector<Ref<ZKTask>> found;
    actual->rootTask()->addDescendentsWithResourcesToArray(found);
    EXPECT_EQ(found, (std::vector<Ref<ZKTask>>{assignedDeep, assignedTop}));

    // The array is appended to, never cleared.
    group->addDescendentsWithResourcesToArray(found);
    EXPECT_EQ(found, (std::vector<Ref<ZKTask>>{assignedDeep, assignedTop, assignedDeep}));
}

TEST_F(ModelNameTest, AllTasksIsThePreOrderWalkFromTheRoot)
{
    Ref<ZKTask> group, first, second, last;
    edit([&] {
        group = addTask(ZKTask::Group);
        first = addWorkTask(8, group);
        second = addWorkTask(8, group);
        last = addWorkTask(8);
    });
    EXPECT_EQ(actual->allTasks(), (std::vector<Ref<ZKTask>>{actual->rootTask(), group, first, second, last}));
}

TEST(ModelNameAttributes, SimulationAndEarnedValueKeysAreTheirOwnIdentifiersInOrder)
{
    auto set = make<ZKProjectItemAttributeSet>();
    set->addAttributesForKeys({"title"});
    ZKTask::addMonteCarloAttributes(*set);
    ZKTask::addEarnedValueAttributes(*set);

    const std::vector<std::string> expected = {
        "title", "mc_minimumCost", "mc_averageCost", "mc_maximumCost", "mc_earliestCompletion",
        "mc_fiftyPercentCompletion", "mc_latestCompletion", "ev_budgetedCostOfWorkScheduled",
        "ev_budgetedCostOfWorkPerformed", "ev_actualCostOfWorkPerformed", "ev_costVariance", "ev_scheduleVariance",
        "ev_estimateAtCompletion", "ev_budgetedAtCompletion", "ev_varianceAtCompletion", "ev_costPerformanceIndex",
        "ev_schedulePerformanceIndex", "ev_costVariancePercent", "ev_scheduleVariancePercent",
        "ev_toCompletePerformanceIndex"};
    std::vector<std::string> listed;
    for (const auto& attribute : set->attributeList()) {
        EXPECT_EQ(attribute->identifier(), attribute->keyPath());
        listed.push_back(attribute->identifier());
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(set->attributesByKey().size(), expected.size());
    EXPECT_EQ(set->attributesByIdentifier().at("ev_costVariance"), set->attributeWithKeyPath("ev_costVariance"));

    // The shared task table carries them too.
    EXPECT_TRUE(ZKTask::attributes().attributeWithIdentifier("mc_latestCompletion"));
    EXPECT_TRUE(ZKTask::attributes().attributeWithIdentifier("ev_toCompletePerformanceIndex"));
}

TEST(ModelNameDependentKeys, ConstraintViewsAndDurationsFollowTheirStoredValues)
{
    using Keys = PropertyTable::KeySet;
    const struct {
        const char* key;
        Keys expected;
    } cases[] = {
        {"startAfter", {"noEarlierThanConstrainedTaskEnd", "noEarlierThanConstraintDate"}},
        {"endAfter", {"noEarlierThanConstrainedTaskEnd", "noEarlierThanConstraintDate"}},
        {"startBefore", {"noLaterThanConstrainedTaskEnd", "noLaterThanConstraintDate"}},
        {"endBefore", {"noLaterThanConstrainedTaskEnd", "noLaterThanConstraintDate"}},
        {"duration", {"effort", "startDate", "endDate"}},
        {"durationNumber", {"taskType", "effort", "startDate", "endDate", "resourceAssignmentType"}},
        {"completed", {"effort", "effortDone"}},
    };
    const PropertyTable& table = ZKTask::classPropertyTable();
    for (const auto& c : cases)
        EXPECT_EQ(table.keyPathsForValuesAffectingValueForKey(c.key), c.expected) << c.key;
}

} // namespace
} // namespace zk
