#include "Model/Analysis/ZKMonteCarlo.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

Data seedOf(unsigned simulations, uint8_t salt)
{
    Data seed(size_t(simulations) * 16);
    for (size_t i = 0; i < seed.size(); ++i)
        seed[i] = uint8_t(i * 131 + salt);
    return seed;
}

// "day:value" pairs of a curve, initial value first.
std::string stepsOf(const Ref<ZKTimeVaryingValue>& curve)
{
    if (!curve)
        return "none";
    std::string text = std::to_string(curve->initialValue().doubleValue());
    for (size_t i = 0; i < curve->dayNumbers().size(); ++i)
        text += " " + std::to_string(curve->dayNumbers()[i]) + ":" +
                std::to_string(curve->allSubsequentValues()[i].doubleValue());
    return text;
}

std::string everythingOf(const ZKMonteCarloResults& results)
{
    std::string text;
    for (const auto& [id, curve] : results.resultsByObjectId())
        text += "#" + std::to_string(id) + " " + stepsOf(curve) + "\n";
    for (const auto& [id, costs] : results.costsByObjectId())
        text += "$" + std::to_string(id) + " " + std::to_string(costs->minimumCost()) + "/" +
                std::to_string(costs->averageCost()) + "/" + std::to_string(costs->maximumCost()) + "\n";
    return text;
}

class MonteCarloTest : public PlanTest {
protected:
    void TearDown() override
    {
        ZKScenario::computationQueue().setMaxConcurrentOperationCount(OperationQueue::defaultMaxConcurrentOperationCount);
        PlanTest::TearDown();
    }

    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask, parent);
        task->setEffort(hours * hour);
        return task;
    }

    // Runs and waits for the results on the main loop.
    Ref<ZKMonteCarloResults> simulate(unsigned count, const Data& seed)
    {
        Ref<ZKMonteCarloResults> delivered;
        bool done = false;
        actual->runMonteCarloSimulations(count, seed, [&](const Ref<ZKMonteCarloResults>& results) {
            delivered = results;
            done = true;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 120)) << "the result block was never called";
        return delivered;
    }

    // Twelve tasks in chains of three below groups, each with estimates
    // that differ, a milestone after every chain, and some cost.
    void buildUncertainPlan()
    {
        edit([&] {
            Ref<ZKResource> worker = addResource(0);
            worker->setCostPerHour(10);
            for (int chain = 0; chain < 4; ++chain) {
                Ref<ZKTask> group = addTask(ZKTask::Group);
                Ref<ZKTask> previous;
                for (int step = 0; step < 3; ++step) {
                    Ref<ZKTask> task = addWorkTask(8 + chain + step, group);
                    task->setStaticCost(5 * step);
                    if (step == 1)
                        ZKAssignment::assignmentWithTask(task, 1.0, worker);
                    if (previous)
                        ZKDependency::dependencyWithPrerequisite(previous, task);
                    previous = task;
                }
                Ref<ZKTask> milestone = addTask(ZKTask::Milestone);
                ZKDependency::dependencyWithPrerequisite(group, milestone);
            }
            actual->resetWithMaxEstimatePercentage(2.5, false);
        });
    }
};

TEST(VFRandomTest, SeedFixesTheSequenceAndDoublesAreUniformOnTheUnitInterval)
{
    const uint32_t seed[4] = {1, 2, 3, 4};
    VFRandomState a(seed, 4), b(seed, 4);
    const uint32_t other[4] = {1, 2, 3, 5};
    VFRandomState c(other, 4);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.nextDouble();
        EXPECT_EQ(x, b.nextDouble());
        differs = differs || x != c.nextDouble();
    }
    EXPECT_TRUE(differs) << "different seeds gave one sequence";

    // An all-zero seed would stick at zero in this generator.
    const uint32_t zeros[4] = {0, 0, 0, 0};
    VFRandomState zero(zeros, 4);
    double sum = 0;
    int below[10] = {};
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const double x = zero.nextDouble();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
        ++below[int(x * 10)];
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    for (int decile : below)
        EXPECT_NEAR(double(decile) / draws, 0.1, 0.01);
    EXPECT_EQ(VFRandomCreateDataOfLength(48).size(), 48u);
}

// Worked by hand for min 4 h, mode 8 h, max 16 h (14400, 28800, 57600 s):
// the mode sits at share 1/3.
TEST(TriangularEffortTest, InverseDistributionFunction)
{
    const struct {
        double min, expected, max, u, effort;
    } cases[] = {
        {14400, 28800, 57600, 0.2, 14400 + std::sqrt(14400.0 * 43200 * 0.2)},  // 25553.9
        {14400, 28800, 57600, 0.9, 57600 - std::sqrt(43200 * 0.1 * 28800)},     // 46446.1
        {14400, 28800, 57600, 0.0, 14400},
        {14400, 28800, 57600, 1.0 / 3, 28800},
        {28800, 28800, 28800, 0.7, 28800},
        {0, 0, 0, 0.5, 0},
        {28800, 28800, 57600, 0.0, 28800},
        {14400, 57600, 57600, 0.75, 14400 + 43200 * std::sqrt(0.75)},
        {57600, 28800, 14400, 0.5, 28800},  // out of order: the expected estimate
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ZKTask::triangularEffort(c.min, c.expected, c.max, c.u), c.effort, 0.01)
            << c.min << "/" << c.expected << "/" << c.max << " at " << c.u;
    EXPECT_EQ(std::round(ZKTask::triangularEffort(14400, 28800, 57600, 0.2)), 25554);
    EXPECT_EQ(std::round(ZKTask::triangularEffort(14400, 28800, 57600, 0.9)), 46446);
}

TEST_F(MonteCarloTest, DrawKeepsEffortDoneAndLeavesMilestonesAndEqualEstimatesAlone)
{
    Ref<ZKTask> done, fixed, milestone, inGroup;
    edit([&] {
        Ref<ZKTask> group = addTask(ZKTask::Group);
        inGroup = addWorkTask(8, group);
        inGroup->setMaxEffortEstimate(16 * hour);
        inGroup->setMinEffortEstimate(4 * hour);
        done = addWorkTask(8);
        done->setMaxEffortEstimate(16 * hour);
        done->setMinEffortEstimate(4 * hour);
        fixed = addWorkTask(6);
        milestone = addTask(ZKTask::Milestone);
    });
    const double doneBefore = 8 * hour;
    int keptDone = 0;
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t words[4] = {i, 1, 2, 3};
        VFRandomState state(words, 4);
        VFRandomState twin = state;
        const double first = twin.nextDouble();
        const double second = twin.nextDouble();
        edit([&] {
            for (const auto& task : {inGroup, done}) {
                task->setMaxEffortEstimate(16 * hour);
                task->setExpectedEffortEstimate(8 * hour);
                task->setMinEffortEstimate(4 * hour);
            }
            done->setEffortDone(doneBefore);
        });
        edit([&] { actual->rootTask()->recursivelyRandomizeEffort(state); });
        // Outline order: the group's task draws the first number, the
        // next task the second, and the task without spread draws too.
        EXPECT_EQ(inGroup->effort(), std::round(ZKTask::triangularEffort(4 * hour, 8 * hour, 16 * hour, first)));
        EXPECT_EQ(done->effort(),
                  std::max(doneBefore, std::round(ZKTask::triangularEffort(4 * hour, 8 * hour, 16 * hour, second))));
        keptDone += done->effort() == doneBefore;
        EXPECT_EQ(fixed->effort(), 6 * hour);
        EXPECT_EQ(milestone->effort(), 0);
    }
    EXPECT_GT(keptDone, 0) << "no draw fell below the effort done";
}

TEST_F(MonteCarloTest, MaxEstimatePercentageKeepsTheEffortAsWeightedMean)
{
    const struct {
        double factor;
        bool preserve;
        bool differingBefore;
        double min, expected, max;
    } cases[] = {
        {1.5, false, false, 14400, 28800, 43200},
        {3, false, false, 0, 28800, 57600},
        {1.5, true, false, 14400, 28800, 43200},
        {1.5, true, true, 3600, 28800, 100800},
    };
    for (const auto& c : cases) {
        Ref<ZKTask> task;
        edit([&] {
            task = addWorkTask(8);
            if (c.differingBefore) {
                task->setMaxEffortEstimate(28 * hour);
                task->setMinEffortEstimate(1 * hour);
            }
        });
        const double effort = task->effort();
        edit([&] { actual->resetWithMaxEstimatePercentage(c.factor, c.preserve); });
        SCOPED_TRACE("factor " + std::to_string(c.factor) + (c.preserve ? " preserving" : ""));
        if (!c.differingBefore) {
            EXPECT_EQ(task->effort(), effort);
        }
        if (!c.differingBefore || c.preserve) {
            EXPECT_EQ(task->minEffortEstimate(), c.min);
            EXPECT_EQ(task->expectedEffortEstimate(), c.expected);
            EXPECT_EQ(task->maxEffortEstimate(), c.max);
        }
        edit([&] { task->deleteTask(); });
    }
}

TEST_F(MonteCarloTest, CurveCountsSimulationsFinishedByEachDay)
{
    Ref<ZKTimeVaryingValue> curve = ZKScenario::buildPercentagesFromCounts({{10, 2}, {12, 1}, {15, 1}}, 4);
    EXPECT_EQ(stepsOf(curve), "0.000000 10:0.500000 12:0.750000 15:1.000000 16:0.000000");
    EXPECT_EQ(curve->firstDate()->dayNumber(), 10);
    EXPECT_EQ(curve->lastDate()->dayNumber(), 16);
}

// Estimates all equal: every simulation gives the plan's own dates and
// costs, worked out by hand. A 3 days at 10 an hour -> milestone M; B 2
// days with a fixed cost of 100.
TEST_F(MonteCarloTest, PlanWithoutUncertaintyFinishesOnOneDayInEverySimulation)
{
    Ref<ZKTask> a, b, m;
    edit([&] {
        Ref<ZKResource> worker = addResource(0);
        worker->setCostPerHour(10);
        a = addWorkTask(24);
        ZKAssignment::assignmentWithTask(a, 1.0, worker);
        b = addWorkTask(16);
        b->setStaticCost(100);
        m = addTask(ZKTask::Milestone);
        ZKDependency::dependencyWithPrerequisite(a, m);
    });
    EXPECT_EQ(m->mc_minimumCost(), m->chainCost()) << "without results the costs are the chain cost";
    EXPECT_EQ(m->mc_latestCompletion()->dayNumber(), m->endDate()->dayNumber());

    Ref<ZKMonteCarloResults> results = simulate(7, seedOf(7, 1));
    ASSERT_TRUE(results);
    EXPECT_EQ(actual->monteCarlo(), results);
    EXPECT_TRUE(results->creationDate());
    const int64_t endDay = a->endDate()->dayNumber();
    ASSERT_EQ(endDay, 2);
    const std::string oneDay = "0.000000 2:1.000000 3:0.000000";
    EXPECT_EQ(stepsOf(results->completionPercentagesForProject()), oneDay);
    EXPECT_EQ(stepsOf(m->monteCarloValues()), oneDay);
    EXPECT_EQ(stepsOf(actual->rootTask()->monteCarloValues()), oneDay) << "the root task answers the project";

    const struct {
        const char* what;
        double min, average, max, expected;
    } costs[] = {
        {"project", results->minimumCostForProject(), results->averageCostForProject(),
         results->maximumCostForProject(), 340},
        {"milestone", m->mc_minimumCost(), m->mc_averageCost(), m->mc_maximumCost(), 240},
        {"task without curve", a->mc_minimumCost(), a->mc_averageCost(), a->mc_maximumCost(), 0},
    };
    for (const auto& c : costs) {
        EXPECT_DOUBLE_EQ(c.min, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(c.average, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(c.max, c.expected) << c.what;
    }
    EXPECT_EQ(m->mc_earliestCompletion()->dayNumber(), 2);
    EXPECT_EQ(m->mc_fiftyPercentCompletion()->dayNumber(), 2);
    EXPECT_EQ(m->mc_latestCompletion()->dayNumber(), 3);
    EXPECT_FALSE(a->mc_earliestCompletion()) << "a task that is not a milestone has no simulated dates";
    EXPECT_FALSE(a->monteCarloValues());

    actual->setMonteCarlo(nullptr);
    EXPECT_EQ(m->mc_averageCost(), m->chainCost());
}

TEST_F(MonteCarloTest, PlanScheduledFromItsEndFinishesOnTheFixedDate)
{
    edit([&] {
        actual->setHasFixedEndDate(true);
        actual->setEndDate(make<ZKDateTime>(30, 17 * hour));
        Ref<ZKTask> task = addWorkTask(8);
        actual->resetWithMaxEstimatePercentage(3, false);
    });
    Ref<ZKMonteCarloResults> results = simulate(10, seedOf(10, 2));
    ASSERT_TRUE(results);
    EXPECT_EQ(stepsOf(results->completionPercentagesForProject()), "0.000000 30:1.000000 31:0.000000");
}

TEST_F(MonteCarloTest, OneSeedGivesOneResultAtAnyNumberOfThreads)
{
    buildUncertainPlan();
    std::string first;
    for (int threads : {1, 2, 8}) {
        ZKScenario::computationQueue().setMaxConcurrentOperationCount(threads);
        Ref<ZKMonteCarloResults> results = simulate(12, seedOf(12, 9));
        ASSERT_TRUE(results);
        const std::string text = everythingOf(*results);
        if (first.empty()) {
            first = text;
            continue;
        }
        EXPECT_EQ(text, first) << "at " << threads << " threads";
    }
    // The seed matters and the results carry the uncertainty.
    Ref<ZKMonteCarloResults> other = simulate(12, seedOf(12, 10));
    EXPECT_NE(everythingOf(*other), first);
    Ref<ZKTimeVaryingValue> project = other->completionPercentagesForProject();
    EXPECT_GT(project->dayNumbers().size(), 2u) << "simulations finished on a single day";
    double previous = 0;
    for (size_t i = 0; i + 1 < project->allSubsequentValues().size(); ++i) {
        const double share = project->allSubsequentValues()[i].doubleValue();
        EXPECT_GT(share, previous) << "the curve climbs";
        previous = share;
    }
    EXPECT_DOUBLE_EQ(previous, 1.0);
    EXPECT_LT(other->minimumCostForProject(), other->averageCostForProject());
    EXPECT_LT(other->averageCostForProject(), other->maximumCostForProject());
    Ref<ZKTask> milestone = actual->milestones().front();
    EXPECT_LE(milestone->mc_earliestCompletion()->dayNumber(), milestone->mc_fiftyPercentCompletion()->dayNumber());
    EXPECT_LT(milestone->mc_fiftyPercentCompletion()->dayNumber(), milestone->mc_latestCompletion()->dayNumber());
}

// Copies are built, randomised and rescheduled on workers; the notices they
// post must reach no observer, above all none registered without an object
// filter, which would otherwise run on a worker thread.
TEST_F(MonteCarloTest, CopiesPostNoNoticeToObservers)
{
    buildUncertainPlan();
    settle();
    std::atomic<int> heardOnWorker{0};
    std::vector<NotificationCenter::Token> tokens;
    for (const std::string& name : {ZKScenarioTaskDatesDidChange, ZKProjectDidChangeNotification,
                                   ZKTaskDidChangeNotification, ScheduleDidChangeNotification,
                                   std::string(ZKAssignedDateEnumeratorDidChangeNotification)})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, nullptr, [&](const Notification&) {
            if (!RunLoop::isMainThread())
                ++heardOnWorker;
        }));
    ZKScenario::computationQueue().setMaxConcurrentOperationCount(4);
    const bool delivered = simulate(8, seedOf(8, 5)) != nullptr;
    for (NotificationCenter::Token token : tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(heardOnWorker.load(), 0);
}

TEST_F(MonteCarloTest, RunLeavesTheLivePlanAsItWas)
{
    buildUncertainPlan();
    settle();
    const std::string before = test::dumpPlan(*project);
    ASSERT_TRUE(simulate(8, seedOf(8, 3)));
    EXPECT_EQ(test::dumpPlan(*project), before);
    EXPECT_FALSE(document.undo->canUndo()) << "a run registers no undo";
}

// With one seed, a run of count 0 matches the explicit run of the count it
// should have read: the default when it is positive, else 100.
TEST_F(MonteCarloTest, CountZeroReadsTheUserDefault)
{
    edit([&] {
        ZKDependency::dependencyWithPrerequisite(addWorkTask(8), addWorkTask(16));
        actual->resetWithMaxEstimatePercentage(2, false);
    });
    const Data seed = seedOf(100, 6);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const struct {
        Value stored;
        unsigned meant;
    } cases[] = {{Value(int64_t(30)), 30}, {Value(int64_t(-3)), 100}};
    for (const auto& c : cases) {
        defaults.setObject(c.stored, ZKMonteCarloSimulationCountKey);
        Ref<ZKMonteCarloResults> byDefault = simulate(0, seed);
        Ref<ZKMonteCarloResults> explicitly = simulate(c.meant, seed);
        ASSERT_TRUE(byDefault && explicitly);
        EXPECT_EQ(everythingOf(*byDefault), everythingOf(*explicitly)) << "meant " << c.meant;
    }
    defaults.removeObjectForKey(ZKMonteCarloSimulationCountKey);
}

TEST_F(MonteCarloTest, RetiredScenarioDeliversNothing)
{
    buildUncertainPlan();
    Ref<ZKMonteCarloResults> earlier = simulate(5, seedOf(5, 4));
    bool called = false;
    actual->runMonteCarloSimulations(50, seedOf(50, 5), [&](const Ref<ZKMonteCarloResults>&) { called = true; });
    project->invalidate();
    ZKScenario::resultQueue().waitUntilAllOperationsAreFinished();
    ZKScenario::computationQueue().waitUntilAllOperationsAreFinished();
    ZKScenario::resultQueue().waitUntilAllOperationsAreFinished();
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_EQ(actual->monteCarlo(), earlier);
}

} // namespace
} // namespace zk
