// Tasks that hold a resource next to each other: which neighbours an
// assignment finds, and how critical paths and constraint lists use them.
// The plan (working days of 8 h): A (2 d) and B (2 d) both use R at 100 %, B
// is kept after A by a start-no-earlier-than date; C (3 d) uses nothing. A
// runs days 0-1, B days 2-3, C days 0-2, so B ends the plan.

#include "Model/Plan/ZKTaskConstraintList.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace zk {
namespace {

using test::hour;
using test::workingDay;

class ResourceConstraintTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            r = addResource(0);
            r->setName("R");
            a = task("A", 2 * workingDay);
            b = task("B", 2 * workingDay);
            c = task("C", 3 * workingDay);
            ZKAssignment::assignmentWithTask(a, 1.0, r);
            ZKAssignment::assignmentWithTask(b, 1.0, r);
            b->setDesiredStartDate(actual->dateWithDayIndex(2, 8 * hour));
        });
        if (!actual->rootTask()->criticalPathRoot())
            edit([&] { actual->addCriticalPath(make<ZKCriticalPath>(*actual->rootTask())); });
        mainPath = actual->rootTask()->criticalPathRoot();
        ASSERT_TRUE(mainPath);
    }

    Ref<ZKTask> task(const std::string& title, double effort)
    {
        Ref<ZKTask> t = addTask(ZKTask::StandardTask);
        t->setTitle(title);
        t->setEffort(effort);
        return t;
    }

    static std::vector<std::string> titles(const std::optional<std::vector<Ref<ZKTask>>>& tasks)
    {
        std::vector<std::string> result;
        for (const auto& t : tasks.value_or(std::vector<Ref<ZKTask>>{}))
            result.push_back(t->title());
        return result;
    }

    std::set<std::string> pathTitles()
    {
        std::set<std::string> result;
        for (const auto& t : mainPath->pathContents())
            if (t != actual->rootTask())
                result.insert(t->title());
        return result;
    }

    Ref<ZKResource> r;
    Ref<ZKTask> a, b, c;
    Ref<ZKCriticalPath> mainPath;
};

TEST_F(ResourceConstraintTest, NeighboursHoldingTheResourceAreFoundInBothDirections)
{
    ASSERT_EQ(actual->dayIndexOfDate(*b->startDate()), 2);
    EXPECT_EQ(titles(b->assignments().front()->previousResourceConstrainingTasks()), std::vector<std::string>{"A"});
    EXPECT_EQ(titles(a->assignments().front()->nextResourceConstrainingTasks()), std::vector<std::string>{"B"});
    // Nothing holds R before A or after B: an empty list, not none.
    EXPECT_EQ(a->assignments().front()->previousResourceConstrainingTasks(), std::vector<Ref<ZKTask>>{});
    EXPECT_EQ(b->assignments().front()->nextResourceConstrainingTasks(), std::vector<Ref<ZKTask>>{});
}

TEST_F(ResourceConstraintTest, NeighbourLeavingRoomForTheAssignmentDoesNotConstrain)
{
    struct Case {
        double capacity, unitsOfA, unitsOfB;
        std::vector<std::string> previousOfB;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.5, {}},    // exactly full together: room enough
        {1.0, 0.6, 0.5, {"A"}}, // over by a tenth
        {2.0, 1.0, 1.0, {}},
        {1.5, 1.0, 1.0, {"A"}},
    };
    // A day of work for A: at half units it still ends before B starts, so
    // A stays B's neighbour whatever its units.
    edit([&] { a->setEffort(workingDay); });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.unitsOfA << " " << c.unitsOfB);
        edit([&] {
            r->setUnitsAvailable(c.capacity);
            a->assignments().front()->setUnitsAssigned(c.unitsOfA);
            b->assignments().front()->setUnitsAssigned(c.unitsOfB);
        });
        ASSERT_DOUBLE_EQ(b->assignments().front()->unitsAssigned(), c.unitsOfB);
        EXPECT_EQ(titles(b->assignments().front()->previousResourceConstrainingTasks()), c.previousOfB);
    }
}

TEST_F(ResourceConstraintTest, ResourceThatContributesNoEffortAnswersNone)
{
    edit([&] { r->setResourceTypeRank(2); });
    ASSERT_TRUE(r->isMaterial());
    EXPECT_FALSE(b->assignments().front()->previousResourceConstrainingTasks().has_value());
    EXPECT_FALSE(a->assignments().front()->nextResourceConstrainingTasks().has_value());
}

TEST_F(ResourceConstraintTest, CriticalPathFollowsResourceConstraintsOnlyWhenAsked)
{
    EXPECT_EQ(pathTitles(), (std::set<std::string>{"B"}));
    EXPECT_DOUBLE_EQ(a->resourceConstrainedTotalSlackForCriticalPath(*mainPath), 2 * workingDay);

    mainPath->setIncludeResourceConstraints(true);
    EXPECT_EQ(pathTitles(), (std::set<std::string>{"A", "B"}));
    EXPECT_DOUBLE_EQ(a->resourceConstrainedTotalSlackForCriticalPath(*mainPath), 0);
    // The whole-plan limits are not touched by the path's.
    EXPECT_DOUBLE_EQ(a->totalSlack(), 2 * workingDay);

    // A task that follows A through a link anyway does not pull A's end.
    edit([&] { ZKDependency::dependencyWithPrerequisite(a, b); });
    EXPECT_EQ(pathTitles(), (std::set<std::string>{"A", "B"}));
}

TEST_F(ResourceConstraintTest, ConstraintListNamesTheTaskHoldingTheResource)
{
    const auto kinds = [](const std::vector<Ref<ZKTaskConstraint>>& list) {
        std::vector<std::pair<int32_t, std::string>> result;
        for (const auto& constraint : list) {
            Ref<ZKTask> involved = constraint->involvedTask();
            result.push_back({constraint->type(), involved ? involved->title() : ""});
        }
        return result;
    };
    const auto forB = ZKTaskConstraint::constraintsActingOnTask(b);
    const auto resourceEntry = std::find_if(forB.begin(), forB.end(),
                                            [](const auto& entry) { return entry->type() == 5; });
    ASSERT_NE(resourceEntry, forB.end()) << testing::PrintToString(kinds(forB));
    EXPECT_EQ((*resourceEntry)->involvedTask(), a);
    EXPECT_EQ((*resourceEntry)->involvedResource(), r);
    EXPECT_TRUE((*resourceEntry)->constraint()->isEqualToDate(a->endDate().get()));
}

} // namespace
} // namespace zk
