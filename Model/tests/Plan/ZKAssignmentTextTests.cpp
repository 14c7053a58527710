#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTask.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

namespace zk::test {
namespace {

class AssignmentTextTest : public PlanTest {
protected:
    void SetUp() override
    {
        savedLocale_ = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        PlanTest::SetUp();
        edit([&] {
            task = addTask(ZKTask::StandardTask);
            ann = addResource(ZKResourceType::StaffRank);
            ann->setName("Ann");
            bob = addResource(ZKResourceType::StaffRank);
            bob->setName("Bob");
        });
        settle();
    }
    void TearDown() override
    {
        UserDefaults::standardUserDefaults().removeObjectForKey("DisplayPercentagesInAssignments");
        PlanTest::TearDown();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

    ZKAssignment::List annHalfAndBob()
    {
        return {ZKAssignment::ghostAssignmentWithTask(task, 0.5, ann),
                ZKAssignment::ghostAssignmentWithTask(task, 1.0, bob)};
    }
    std::string id(const Ref<ZKResource>& resource) { return std::to_string(resource->objectId()); }

    Ref<ZKTask> task;
    Ref<ZKResource> ann;
    Ref<ZKResource> bob;
    icu::Locale savedLocale_;
};

TEST_F(AssignmentTextTest, DisplayTextShowsUnitsOnlyWhenTheDefaultIsOn)
{
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value(false), "DisplayPercentagesInAssignments");
    EXPECT_EQ(ZKAssignment::stringForAssignments(annHalfAndBob()), "Ann; Bob");
    defaults.setObject(Value(true), "DisplayPercentagesInAssignments");
    EXPECT_EQ(ZKAssignment::stringForAssignments(annHalfAndBob()), "Ann {50% out of 100%}; Bob");
    EXPECT_EQ(ZKAssignment::stringForAssignments({}), "");
}

TEST_F(AssignmentTextTest, ChangeLogTextNamesIdsAndWholePercents)
{
    EXPECT_EQ(ZKAssignment::changeLogStringForAssignments(annHalfAndBob()), id(ann) + " {50}; " + id(bob));
    EXPECT_EQ(ZKAssignment::changeLogStringForAssignments({}), "");

    Ref<ZKResource> group;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Team");
    });
    Ref<ZKAssignment> general = ZKAssignment::ghostAssignmentWithTask(task, 1.0, group);
    general->setSpecificAssignments(ZKAssignment::List{ZKAssignment::ghostAssignmentWithTask(task, 0.4, ann),
                                                       ZKAssignment::ghostAssignmentWithTask(task, 0.6, bob)});
    EXPECT_EQ(ZKAssignment::changeLogStringForAssignments({general}),
              id(group) + "[" + id(ann) + " {40}; " + id(bob) + " {60}]");
}

TEST_F(AssignmentTextTest, ChangeLogUnitsReadAsFractionOrPercent)
{
    const struct {
        std::string units;
        double expected;
    } cases[] = {{"0.5", 0.5}, {"50", 0.5}, {"5", 0.05}, {"125", 1.25}};
    for (const auto& c : cases) {
        ZKAssignment::List made =
            ZKAssignment::assignmentsForChangelogString(id(ann) + " {" + c.units + "}", task, false);
        ASSERT_EQ(made.size(), 1u) << c.units;
        EXPECT_DOUBLE_EQ(made[0]->unitsAssigned(), c.expected) << c.units;
        EXPECT_TRUE(made[0]->isGhost());
    }
}

TEST_F(AssignmentTextTest, ChangeLogReadingSkipsUnknownIdsAndKeepsGoing)
{
    ZKAssignment::List made =
        ZKAssignment::assignmentsForChangelogString("4242 {50}; " + id(bob) + "; ;" + id(ann), task, false);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->resource(), bob);
    EXPECT_TRUE(ZKAssignment::assignmentsForChangelogString("", task, false).empty());
}

TEST_F(AssignmentTextTest, DisplayReadingStopsAtAnUnclosedBrace)
{
    EXPECT_TRUE(ZKAssignment::assignmentsForString("Ann {50%; Bob", task, false).empty());
    ZKAssignment::List made = ZKAssignment::assignmentsForString(" Ann ;Bob; ", task, false);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->resource(), ann);
    EXPECT_EQ(made[1]->resource(), bob);
    EXPECT_DOUBLE_EQ(made[0]->unitsAssigned(), 1.0);
    EXPECT_TRUE(ZKAssignment::assignmentsForString("", task, false).empty());
}

TEST_F(AssignmentTextTest, DisplayReadingAssignsUnitsAndSpecificMembers)
{
    Ref<ZKResource> group;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Team");
    });
    ZKAssignment::List made;
    edit([&] { made = ZKAssignment::assignmentsForString("Bob {25%}; Team[Ann {40}]", task); });
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FLOAT_EQ(float(made[0]->unitsAssigned()), 0.25f);
    EXPECT_TRUE(made[0]->isValid());
    EXPECT_EQ(made[1]->resource(), group);
    EXPECT_EQ(made[2]->resource(), ann);
    EXPECT_FLOAT_EQ(float(made[2]->unitsAssigned()), 0.4f);
    ASSERT_TRUE(made[1]->specificAssignments());
    EXPECT_EQ(made[1]->specificAssignments()->size(), 1u);
    EXPECT_EQ(task->assignments().size(), 2u);
}

TEST_F(AssignmentTextTest, UnknownNameBecomesANewTopLevelResourceEvenForGhosts)
{
    ZKAssignment::List made;
    edit([&] { made = ZKAssignment::assignmentsForString("Cy", task, false); });
    ASSERT_EQ(made.size(), 1u);
    Ref<ZKResource> cy = actual->resourceWithName("Cy");
    ASSERT_TRUE(cy);
    EXPECT_EQ(made[0]->resource(), cy);
    EXPECT_EQ(actual->rootResource()->childResources().back(), cy);
    EXPECT_TRUE(task->assignments().empty());
}

TEST_F(AssignmentTextTest, MilestoneRefusesUnitsBelowFullTime)
{
    Ref<ZKTask> milestone;
    edit([&] { milestone = addTask(ZKTask::Milestone); });
    ZKAssignment::List made = ZKAssignment::assignmentsForString("Ann {50%}", milestone, false);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0]->unitsAssigned(), 1.0);
}

TEST_F(AssignmentTextTest, GroupTaskTextAssignsEveryLeaf)
{
    Ref<ZKTask> group, first, second;
    edit([&] {
        group = addTask(ZKTask::StandardTask);
        first = addTask(ZKTask::StandardTask, group);
        second = addTask(ZKTask::StandardTask, group);
    });
    edit([&] { ZKAssignment::assignmentsForString("Ann", group); });
    EXPECT_TRUE(first->assignmentForResource(*ann));
    EXPECT_TRUE(second->assignmentForResource(*ann));
}

TEST_F(AssignmentTextTest, ChangeLogShownToUserNamesDeletedIds)
{
    EXPECT_EQ(ZKAssignment::assignmentStringForChangelogString(id(ann) + " {50}; 42", task),
              "Ann {50% out of 100%}; <deleted resource id 42>");
    EXPECT_EQ(ZKAssignment::assignmentStringForChangelogString("42 {50}", task),
              "<deleted resource id 42> {50% out of 50%}");
}

TEST_F(AssignmentTextTest, RewritingAnIdReachesIntoSpecificLists)
{
    EXPECT_EQ(ZKAssignment::translateResourceIdFrom(7, 9, "12 {50}; 7[3 {20}]"), "12 {50}; 9[3 {20}]");
    EXPECT_EQ(ZKAssignment::translateResourceIdFrom(3, 8, "12 {50}; 7[3 {20}]"), "12 {50}; 7[8 {20}]");
    EXPECT_EQ(ZKAssignment::translateResourceIdFrom(5, 9, "12 {40}; 7"), "12 {40}; 7");
    // Only whole ids change: 17 contains 7 but is another resource.
    EXPECT_EQ(ZKAssignment::translateResourceIdFrom(7, 9, "17; 7"), "17; 9");
}

} // namespace
} // namespace zk::test
