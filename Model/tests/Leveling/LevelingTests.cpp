#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKRelatedTaskSet.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Scheduling/ZKEngineWork.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace zk {
namespace {

using test::dumpPlan;
using test::PlanTest;

using test::hour;

using Day = std::pair<int64_t, double>;

Day levelledDay(const Ref<ZKDateTime>& date)
{
    if (!date)
        return {-1, -1};
    return {date->dayNumber(), date->timeOfDay() / hour};
}

bool hasLevelingIssue(const ZKTask& task)
{
    const auto& issues = task.issues();
    return std::any_of(issues.begin(), issues.end(),
                       [](const Ref<ZKIssue>& issue) { return issue->issueKind() == ZKTask::levelingIssueKind; });
}

bool isStuck(const ZKTask& task)
{
    if (hasLevelingIssue(task))
        return true;
    Ref<ZKTask> parent = task.isSplitChunk() ? task.parentTask() : nullptr;
    return parent && hasLevelingIssue(*parent);
}

double seconds(const ZKDateTime& date)
{
    return double(date.dayNumber()) * 86400 + date.timeOfDay();
}

// The over-allocations left in the plan: for every resource, the moments
// where the work still to do of tasks that are not reported stuck needs
// more units than the resource has (compared in hundredths, as levelling
// does). Each entry names the resource and the day.
std::vector<std::string> overAllocations(ZKScenario& scenario)
{
    std::vector<Ref<ZKTask>> leaves;
    scenario.rootTask()->addLeafTasksToArray(leaves);
    struct Load {
        double at;
        long long hundredths;
    };
    std::map<const ZKResource*, std::vector<Load>> loads;
    for (const auto& task : leaves) {
        if (isStuck(*task))
            continue;
        Ref<ZKDateTime> from = task->uncompletedStartDate();
        Ref<ZKDateTime> to = task->endDate();
        if (!from || !to || !from->isEarlierThanDate(*to))
            continue;
        for (const auto& assignment : task->assignments()) {
            std::vector<Ref<ZKAssignment>> loading;
            if (assignment->specificAssignments() && !assignment->specificAssignments()->empty())
                loading = *assignment->specificAssignments();
            else
                loading.push_back(assignment);
            for (const auto& a : loading) {
                Ref<ZKResource> resource = a->resource();
                if (!resource || resource->isGroup())
                    continue;
                const long long units = std::llround(a->unitsAssigned() * 100);
                loads[resource.get()].push_back({seconds(*from), units});
                loads[resource.get()].push_back({seconds(*to), -units});
            }
        }
    }
    std::vector<std::string> found;
    for (auto& [resource, events] : loads) {
        // Ends before starts at the same moment: touching tasks do not overlap.
        std::sort(events.begin(), events.end(), [](const Load& a, const Load& b) {
            return a.at != b.at ? a.at < b.at : a.hundredths < b.hundredths;
        });
        long long load = 0;
        const long long available = std::llround(resource->unitsAvailable() * 100);
        for (const auto& event : events) {
            load += event.hundredths;
            if (load > available)
                found.push_back(resource->name() + " on day " + std::to_string(int64_t(event.at / 86400)));
        }
    }
    return found;
}

class LevelingTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        return task;
    }
    Ref<ZKResource> addStaff(double units = 1.0)
    {
        Ref<ZKResource> resource = addResource(0);
        resource->setUnitsAvailable(units);
        return resource;
    }
    static void assign(const Ref<ZKTask>& task, const Ref<ZKResource>& resource, double units = 1.0)
    {
        ZKAssignment::assignmentWithTask(task, units, resource);
    }
    // A fresh plan for the next case of a table.
    void reset()
    {
        TearDown();
        SetUp();
    }
    void level(const std::vector<Ref<ZKTask>>* tasks = nullptr)
    {
        edit([&] { EXPECT_TRUE(actual->levelResourcesForTasks(tasks)); });
    }

    // A plan of `count` tasks of 4 to 24 hours over `resources` staff
    // resources: each task uses one or two resources at 50 % or 100 %, some
    // tasks follow an earlier one, priorities vary.
    // With `groups`, that many teams of two or three members are added and
    // a third of the tasks ask one team for 50 % to 150 % instead of naming
    // their resources.
    void buildRandomPlan(unsigned seed, int count, int resources, int groups = 0)
    {
        std::mt19937 random(seed);
        edit([&] {
            std::vector<Ref<ZKResource>> staff;
            for (int r = 0; r < resources; ++r)
                staff.push_back(addStaff(r % 3 == 0 ? 2.0 : 1.0));
            std::vector<Ref<ZKResource>> teams;
            for (int g = 0; g < groups; ++g) {
                Ref<ZKResource> team = addResource(ZKResourceType::GroupRank);
                for (int m = 0; m < 2 + g % 2; ++m)
                    addResource(ZKResourceType::StaffRank, team);
                teams.push_back(team);
            }
            std::vector<Ref<ZKTask>> tasks;
            for (int i = 0; i < count; ++i) {
                Ref<ZKTask> task = addWorkTask(double(4 + random() % 21));
                task->setPriority(int32_t(random() % 3) * 100);
                const int uses = 1 + int(random() % 2);
                if (!teams.empty() && random() % 3 == 0) {
                    assign(task, teams[random() % teams.size()], 0.5 * double(1 + random() % 3));
                } else {
                    for (int u = 0; u < uses; ++u)
                        assign(task, staff[random() % staff.size()], random() % 2 ? 1.0 : 0.5);
                }
                if (i > 0 && random() % 4 == 0)
                    ZKDependency::dependencyWithPrerequisite(tasks[random() % tasks.size()], task);
                tasks.push_back(task);
            }
        });
    }
};

// Two tasks on one resource: the one levelling places first keeps its dates,
// the other starts when the resource is free again. Priority decides; equal
// priorities go by outline position (reversed in a plan with a fixed end).
TEST_F(LevelingTest, CompetingTasksArePlacedByPriorityThenPosition)
{
    const struct {
        const char* name;
        bool fixedEnd;
        int32_t firstPriority;
        int32_t secondPriority;
        bool firstMoves;
    } cases[] = {
        {"equal priority, forward: the earlier in outline stays", false, 0, 0, false},
        {"higher priority of the later task, forward", false, 0, 500, true},
        {"higher priority of the earlier task, forward", false, 500, 0, false},
        {"equal priority, fixed end: the later in outline stays", true, 0, 0, true},
        {"higher priority of the earlier task, fixed end", true, 500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> first, second;
        edit([&] {
            if (c.fixedEnd)
                actual->setHasFixedEndDate(true);
            Ref<ZKResource> r = addStaff();
            first = addWorkTask(8);
            second = addWorkTask(8);
            assign(first, r);
            assign(second, r);
            first->setPriority(c.firstPriority);
            second->setPriority(c.secondPriority);
        });
        const Day firstBefore = levelledDay(first->startDate());
        const Day secondBefore = levelledDay(second->startDate());
        ASSERT_EQ(firstBefore, secondBefore);
        level();
        const Ref<ZKTask>& moved = c.firstMoves ? first : second;
        const Ref<ZKTask>& kept = c.firstMoves ? second : first;
        EXPECT_EQ(levelledDay(kept->startDate()), firstBefore);
        // Forward: the next working day; fixed end: the working day before.
        EXPECT_EQ(levelledDay(moved->startDate()).first, firstBefore.first + (c.fixedEnd ? -1 : 1));
        EXPECT_EQ(levelledDay(moved->startDate()).second, firstBefore.second);
        EXPECT_TRUE(overAllocations(*actual).empty());
        reset();
    }
}

// Units are compared in hundredths; a task that alone needs more than the
// resource has is stuck without moving.
TEST_F(LevelingTest, UnitsAreComparedInHundredths)
{
    const struct {
        const char* name;
        std::vector<double> units;
        size_t movedTasks;
        size_t stuckTasks;
    } cases[] = {
        {"two halves share a full resource", {0.5, 0.5}, 0, 0},
        {"three of 0.334 count as 0.67 against 0.67 spare", {0.334, 0.334, 0.334}, 0, 0},
        {"0.6 and 0.6 do not fit together", {0.6, 0.6}, 1, 0},
        {"150 % of a full resource", {1.5}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<ZKTask>> tasks;
        edit([&] {
            Ref<ZKResource> r = addStaff();
            for (double units : c.units) {
                Ref<ZKTask> task = addWorkTask(8);
                assign(task, r, units);
                tasks.push_back(task);
            }
        });
        std::vector<Day> before;
        for (const auto& task : tasks)
            before.push_back(levelledDay(task->startDate()));
        level();
        size_t moved = 0, stuck = 0;
        for (size_t i = 0; i < tasks.size(); ++i) {
            moved += levelledDay(tasks[i]->startDate()) != before[i];
            stuck += hasLevelingIssue(*tasks[i]);
        }
        EXPECT_EQ(moved, c.movedTasks);
        EXPECT_EQ(stuck, c.stuckTasks);
        for (const auto& task : tasks) {
            if (hasLevelingIssue(*task)) {
                EXPECT_FALSE(task->resourceLeveledDate());
            }
        }
        reset();
    }
}

// Tasks outside the given set stay where they are and keep loading their
// resources; a task of the set moves around them even with a higher
// priority.
TEST_F(LevelingTest, TasksOutsideTheSetStayAndLoadTheirResources)
{
    Ref<ZKTask> outside, inside;
    edit([&] {
        Ref<ZKResource> r = addStaff();
        outside = addWorkTask(16);
        inside = addWorkTask(8);
        assign(outside, r);
        assign(inside, r);
        inside->setPriority(900);
    });
    const std::vector<Ref<ZKTask>> set{inside};
    level(&set);
    EXPECT_EQ(levelledDay(outside->startDate()), (Day{0, 8}));
    EXPECT_FALSE(outside->resourceLeveledDate());
    EXPECT_EQ(levelledDay(inside->startDate()), (Day{2, 8}));
}

// A scenario that is not the project's actual one is left alone.
TEST_F(LevelingTest, OnlyTheActualScenarioIsLeveled)
{
    Ref<ZKScenario> baseline = make<ZKScenario>();
    Ref<ZKTask> a, b;
    edit([&] {
        project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(baseline), 1);
        baseline->setProject(project.get());
        Ref<ZKResource> r = baseline->newResourceOfType(0);
        baseline->rootResource()->insertObject(r, 0);
        for (Ref<ZKTask>* task : {&a, &b}) {
            *task = baseline->newTaskOfType(ZKTask::StandardTask);
            baseline->rootTask()->insertObject(*task, baseline->rootTask()->countOfChildren());
            assign(*task, r);
        }
    });
    baseline->recomputeSchedulingForTasks();
    const std::string before = dumpPlan(*project);
    edit([&] { EXPECT_TRUE(baseline->levelResourcesForTasks(nullptr)); });
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_EQ(levelledDay(a->startDate()), levelledDay(b->startDate()));
}

// After levelling random plans no resource is over-allocated except by
// tasks reported stuck, forward and with a fixed end; the run is one undo
// step, and undo and redo give back exactly the plans before and after.
TEST_F(LevelingTest, RandomPlansAreFreeOfOverAllocationAndUndoAsOneStep)
{
    for (const bool fixedEnd : {false, true}) {
        for (const unsigned seed : {1u, 7u, 42u}) {
            SCOPED_TRACE(std::string(fixedEnd ? "fixed end" : "forward") + " seed " + std::to_string(seed));
                if (fixedEnd)
                edit([&] { actual->setHasFixedEndDate(true); });
            buildRandomPlan(seed, 40, 6);
            settle();
            const std::string before = dumpPlan(*project);
            EXPECT_FALSE(overAllocations(*actual).empty()) << "the plan should need levelling";
            level();
            const std::string after = dumpPlan(*project);
            EXPECT_NE(after, before);
            const std::vector<std::string> left = overAllocations(*actual);
            EXPECT_TRUE(left.empty()) << left.size() << " over-allocations, first: " << left.front();

            document.undo->undo();
            RunLoop::main().runUntilIdle();
            EXPECT_EQ(dumpPlan(*project), before);
            EXPECT_FALSE(document.undo->canUndo());
            document.undo->redo();
            RunLoop::main().runUntilIdle();
            EXPECT_EQ(dumpPlan(*project), after);
            EXPECT_TRUE(overAllocations(*actual).empty());
            reset();
        }
    }
}

// Each move of a task clears its dates up to the plan's root, and work that
// walks all of the root's children after every move makes a run grow with
// the square of the plan. Counted, not timed: over a whole run (and the pass
// after it) the groups' bounds read the plan's tasks a few times, not once
// per move.
TEST_F(LevelingTest, ARunReadsThePlansTasksAFewTimesNotOncePerMove)
{
    constexpr int count = 400;
    buildRandomPlan(3, count, 20);
    settle();
    const uint64_t before = groupBoundChildReadsOnThread();
    level();
    // Far more than a pass needs, far less than the thousands of walks of
    // the root's children that one per move would take.
    EXPECT_LE(groupBoundChildReadsOnThread() - before, uint64_t(20 * count));
}

// The same with teams: every group assignment of a task that is not stuck
// is covered by members, the members' loads fit, and undo and redo give
// back the plans before and after, members included.
TEST_F(LevelingTest, RandomPlansWithTeamsGiveEveryGroupAssignmentFreeMembers)
{
    for (const unsigned seed : {3u, 11u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        buildRandomPlan(seed, 40, 4, 3);
        settle();
        const std::string before = dumpPlan(*project);
        level();
        const std::string after = dumpPlan(*project);
        std::vector<Ref<ZKTask>> leaves;
        actual->rootTask()->addLeafTasksToArray(leaves);
        size_t staffed = 0;
        for (const auto& task : leaves) {
            if (isStuck(*task))
                continue;
            for (const auto& assignment : task->assignments()) {
                if (!assignment->resource()->isGroup())
                    continue;
                EXPECT_TRUE(assignment->specificAssignmentsFullySpecified()) << task->title();
                ++staffed;
            }
        }
        EXPECT_GT(staffed, 0u);
        const std::vector<std::string> left = overAllocations(*actual);
        EXPECT_TRUE(left.empty()) << left.size() << " over-allocations, first: " << left.front();

        document.undo->undo();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dumpPlan(*project), before);
        document.undo->redo();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dumpPlan(*project), after);
        reset();
    }
}

// Switching automatic levelling on levels at once; later edits are
// levelled by the recomputation pass.
TEST_F(LevelingTest, AutomaticLevelingRunsWhenSwitchedOnAndAfterEdits)
{
    Ref<ZKResource> r;
    Ref<ZKTask> a, b;
    edit([&] {
        r = addStaff();
        a = addWorkTask(8);
        b = addWorkTask(8);
        assign(a, r);
        assign(b, r);
    });
    edit([&] { project->setAutoLevelResources(true); });
    EXPECT_EQ(levelledDay(b->startDate()), (Day{1, 8}));
    Ref<ZKTask> c;
    edit([&] {
        c = addWorkTask(8);
        assign(c, r);
    });
    EXPECT_EQ(levelledDay(c->startDate()), (Day{2, 8}));
    EXPECT_TRUE(overAllocations(*actual).empty());
}

// With a minimum split duration a splittable task is cut where its resource
// stops being free and resumes when it is free again; without one it only
// moves.
TEST_F(LevelingTest, SplittingFillsTheRoomBeforeABusyStretch)
{
    for (const double minimumSplit : {0.0, hour}) {
        SCOPED_TRACE(minimumSplit);
        Ref<ZKTask> busy, flexible;
        edit([&] {
            project->setMinimumSplitDuration(minimumSplit);
            Ref<ZKResource> r = addStaff();
            busy = addWorkTask(8);
            flexible = addWorkTask(16);
            assign(busy, r);
            assign(flexible, r);
            busy->setPriority(900);
            busy->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(1), 8 * hour));
        });
        const std::string before = dumpPlan(*project);
        level();
        EXPECT_EQ(levelledDay(busy->startDate()), (Day{1, 8}));
        EXPECT_TRUE(overAllocations(*actual).empty());
        if (minimumSplit == 0) {
            EXPECT_FALSE(flexible->isSplitTask());
            EXPECT_EQ(levelledDay(flexible->startDate()), (Day{2, 8}));
        } else {
            ASSERT_TRUE(flexible->isSplitTask());
            const std::vector<Ref<ZKTask>> chunks = flexible->childTasks();
            ASSERT_EQ(chunks.size(), 2u);
            EXPECT_EQ(levelledDay(chunks[0]->startDate()), (Day{0, 8}));
            EXPECT_EQ(levelledDay(chunks[0]->endDate()), (Day{0, 17}));
            EXPECT_EQ(levelledDay(chunks[1]->startDate()), (Day{2, 8}));
            EXPECT_EQ(levelledDay(flexible->endDate()), (Day{2, 17}));
            document.undo->undo();
            RunLoop::main().runUntilIdle();
            EXPECT_FALSE(flexible->isSplitTask());
            EXPECT_EQ(dumpPlan(*project), before);
        }
        reset();
    }
}

TEST_F(LevelingTest, CountStringGivesSetsLargestShareAndSizes)
{
    EXPECT_EQ(ZKScenario::countStringOfTasksInSets({}), "0 sets 100% ()");
    Ref<ZKTask> a, b, c;
    edit([&] {
        a = addWorkTask(8);
        b = addWorkTask(8);
        c = addWorkTask(8);
    });
    ZKRelatedTaskSet::Sets sets{make<ZKRelatedTaskSet>(), make<ZKRelatedTaskSet>()};
    sets[0]->addTask(a);
    sets[0]->addTask(b);
    sets[1]->addTask(c);
    EXPECT_EQ(ZKScenario::countStringOfTasksInSets(sets), "2 sets 66% (2,1)");
}

} // namespace
} // namespace zk
