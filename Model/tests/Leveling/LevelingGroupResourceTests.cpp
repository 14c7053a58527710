#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::dumpPlan;
using test::PlanTest;

using test::hour;

// The members a group assignment was given, as "name@units" in order.
std::vector<std::string> members(const ZKTask& task)
{
    std::vector<std::string> names;
    for (const auto& assignment : task.assignments()) {
        if (!assignment->specificAssignments())
            continue;
        for (const auto& specific : *assignment->specificAssignments())
            names.push_back(specific->resource()->name() + "@" +
                            std::to_string(int(std::lround(specific->unitsAssigned() * 100))));
    }
    return names;
}

class LevelingGroupResourceTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            group = addResource(3);
            group->setName("Team");
            ann = addResource(0, group);
            ann->setName("Ann");
            bob = addResource(0, group);
            bob->setName("Bob");
        });
    }
    Ref<ZKTask> addTeamTask(double hours, double units = 1.0)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        ZKAssignment::assignmentWithTask(task, units, group);
        return task;
    }
    void level()
    {
        edit([&] { actual->levelResourcesForTasks(nullptr); });
    }

    Ref<ZKResource> group, ann, bob;
};

// Each group assignment is given the member who would finish soonest and
// is free: the first task gets Ann, the second Bob at the same time, the
// third waits for the group's load to change and then gets a member.
TEST_F(LevelingGroupResourceTest, GroupAssignmentsGetFreeMembersAndWaitWhenAllAreBusy)
{
    Ref<ZKTask> first, second, third;
    edit([&] {
        first = addTeamTask(8);
        second = addTeamTask(8);
        third = addTeamTask(8);
    });
    const std::string before = dumpPlan(*project);
    level();
    EXPECT_EQ(members(*first), std::vector<std::string>{"Ann@100"});
    EXPECT_EQ(members(*second), std::vector<std::string>{"Bob@100"});
    EXPECT_EQ(first->startDate()->dayNumber(), 0);
    EXPECT_EQ(second->startDate()->dayNumber(), 0);
    EXPECT_EQ(third->startDate()->dayNumber(), 1);
    ASSERT_EQ(members(*third).size(), 1u);
    EXPECT_FALSE(third->issues().size() > 0 && third->hasIssuesOfKind(std::string_view("Leveling")));

    const std::string after = dumpPlan(*project);
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_TRUE(members(*first).empty());
    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(dumpPlan(*project), after);
}

// A task needing the whole group at once is shared between the members;
// one needing more than the group has is stuck.
TEST_F(LevelingGroupResourceTest, UnitsAreSpreadOverMembersUpToTheGroupsCapacity)
{
    Ref<ZKTask> both, tooMuch;
    edit([&] {
        both = addTeamTask(8, 2.0);
        tooMuch = addTeamTask(8, 3.0);
    });
    level();
    EXPECT_EQ(members(*both), (std::vector<std::string>{"Ann@100", "Bob@100"}));
    EXPECT_TRUE(tooMuch->hasIssuesOfKind(std::string_view("Leveling")));
    EXPECT_TRUE(members(*tooMuch).empty());
}

// A member's own load limits its share of a group assignment: the group
// task placed after Ann's half-time task gets half of Ann and half of Bob.
// A task that needs Ann by name, placed after a group task that got Ann,
// takes her back by moving the group task to Bob, who would finish that
// work at the same moment; neither task is delayed.
TEST_F(LevelingGroupResourceTest, MembersShareByTheirFreeUnitsAndGiveWayToNamedAssignments)
{
    struct Case {
        const char* name;
        bool namedFirst;
        double namedUnits;
        std::vector<std::string> groupMembers;
    };
    const Case cases[] = {
        {"half of Ann is taken first", true, 0.5, {"Ann@50", "Bob@50"}},
        {"Ann is needed by name later", false, 1.0, {"Bob@100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> named, team;
        edit([&] {
            const auto addNamed = [&] {
                named = addTask(ZKTask::StandardTask);
                named->setEffort(8 * hour);
                ZKAssignment::assignmentWithTask(named, c.namedUnits, ann);
            };
            if (c.namedFirst)
                addNamed();
            team = addTeamTask(8);
            if (!c.namedFirst)
                addNamed();
        });
        level();
        EXPECT_EQ(members(*team), c.groupMembers);
        EXPECT_EQ(team->startDate()->dayNumber(), 0);
        EXPECT_EQ(named->startDate()->dayNumber(), 0);
        EXPECT_FALSE(team->hasIssuesOfKind(std::string_view("Leveling")));
        EXPECT_FALSE(named->hasIssuesOfKind(std::string_view("Leveling")));
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace zk
