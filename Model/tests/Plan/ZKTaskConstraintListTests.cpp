// The list of what holds a task where it is.

#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKTaskConstraintList.h"
#include "Model/Scheduling/ZKIssue.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

using test::at;

std::vector<int32_t> types(const std::vector<Ref<ZKTaskConstraint>>& list)
{
    std::vector<int32_t> out;
    for (const auto& c : list)
        out.push_back(c->type());
    return out;
}

class TaskConstraintListTest : public PlanTest {};

TEST_F(TaskConstraintListTest, AFreeTopLevelTaskIsHeldByTheProjectStartAlone)
{
    Ref<ZKTask> task;
    edit([&] { task = addTask(ZKTask::StandardTask); });
    const auto list = ZKTaskConstraint::constraintsActingOnTask(task);
    ASSERT_EQ(types(list), std::vector<int32_t>{ZKTaskConstraint::ProjectDateConstraint});
    EXPECT_TRUE(list[0]->constraint()->isEqualToDate(actual->fixedDate().get()));
    const std::string date = ZKIssue::stringForDate(actual->fixedDate(), actual.get());
    EXPECT_EQ(list[0]->description(), "Project start date: <span class=\"date-text\">" + date + "</span>");
}

TEST_F(TaskConstraintListTest, LocksConstraintsParentAndLinksMostBindingFirst)
{
    Ref<ZKTask> group, prerequisite, task;
    edit([&] {
        group = addTask(ZKTask::Group);
        group->setTitle("G & co");
        prerequisite = addTask(ZKTask::StandardTask);
        prerequisite->setTitle("<i>P</i>");
        prerequisite->setEffort(16 * hour);
        task = addTask(ZKTask::StandardTask, group);
        task->setEffort(8 * hour);
        ZKDependency::dependencyWithPrerequisite(prerequisite, task);
        task->setNoEarlierThanConstraintDate(at(3, 8));
        task->setStartLockedDate(at(4, 8));
        task->setEndLockedDate(at(5, 17));
    });
    const auto list = ZKTaskConstraint::constraintsActingOnTask(task);
    // Lock (day 4), constraint (day 3), link (prerequisite ends day 1),
    // then the group and the project, both at the project start.
    EXPECT_EQ(types(list), (std::vector<int32_t>{ZKTaskConstraint::LockedDateConstraint,
                                                  ZKTaskConstraint::ConstraintDateConstraint,
                                                  ZKTaskConstraint::DependencyConstraint,
                                                  ZKTaskConstraint::ParentGroupConstraint,
                                                  ZKTaskConstraint::ProjectDateConstraint}));
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1]->compare(*list[i]), 0) << i;
    EXPECT_TRUE(list[0]->constraint()->isEqualToDate(at(4, 8).get())) << "the start lock wins over the end lock";
    EXPECT_EQ(list[2]->involvedTask(), prerequisite);
    EXPECT_EQ(list[3]->involvedTask(), group);
    EXPECT_NE(list[2]->description().find("<b>&lt;i&gt;P&lt;/i&gt;</b> ends at: "), std::string::npos)
        << list[2]->description();
    EXPECT_NE(list[3]->description().find("Group <b>G &amp; co</b> start date: "), std::string::npos);

    // As late as possible: the end lock, and the project end only in a
    // plan with a fixed end.
    edit([&] { task->setScheduleType(ZKTask::AsLateAsPossible); });
    auto late = ZKTaskConstraint::constraintsActingOnTask(task);
    ASSERT_FALSE(late.empty());
    const auto lock = std::find_if(late.begin(), late.end(),
                                   [](const auto& c) { return c->type() == ZKTaskConstraint::LockedDateConstraint; });
    ASSERT_NE(lock, late.end());
    EXPECT_TRUE((*lock)->constraint()->isEqualToDate(at(5, 17).get()));
    EXPECT_EQ((*lock)->description().rfind("Locked end date: ", 0), 0u);
    for (size_t i = 1; i < late.size(); ++i)
        EXPECT_LE(late[i - 1]->compare(*late[i]), 0) << i;
}

TEST_F(TaskConstraintListTest, TheProjectDateCountsOnlyInTheTasksDirection)
{
    Ref<ZKTask> soon, late;
    edit([&] {
        soon = addTask(ZKTask::StandardTask);
        late = addTask(ZKTask::StandardTask);
        late->setScheduleType(ZKTask::AsLateAsPossible);
    });
    const auto hasProjectDate = [](const Ref<ZKTask>& task) {
        const auto list = ZKTaskConstraint::constraintsActingOnTask(task);
        return std::any_of(list.begin(), list.end(),
                           [](const auto& c) { return c->type() == ZKTaskConstraint::ProjectDateConstraint; });
    };
    EXPECT_TRUE(hasProjectDate(soon));
    EXPECT_FALSE(hasProjectDate(late));
    edit([&] { actual->setHasFixedEndDate(true); });
    EXPECT_FALSE(hasProjectDate(soon));
    EXPECT_TRUE(hasProjectDate(late));
}

} // namespace
} // namespace zk
