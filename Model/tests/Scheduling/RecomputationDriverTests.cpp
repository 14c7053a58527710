#include "Model/tests/PlanFixture.h"

#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

class PostCounter {
public:
    PostCounter(const std::string& name, const Object* object, std::function<void()> action = {})
        : token_(NotificationCenter::defaultCenter().addObserver(name, object, [this, action](const Notification&) {
              ++count;
              if (action)
                  action();
          }))
    {
    }
    ~PostCounter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

class CountingLeveler : public ZKSchedulingEngine {
public:
    void levelResourcesForTasks(ZKScenario&, const std::vector<Ref<ZKTask>>*) override { ++levelings; }
    int levelings = 0;
};

class RecomputationDriverTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        return task;
    }
};

TEST_F(RecomputationDriverTest, OneUndoGroupRunsOnePassThatLevelsOnceAndNotifiesOnce)
{
    auto leveler = std::make_shared<CountingLeveler>();
    actual->setSchedulingEngine(leveler);
    edit([&] { project->setAutoLevelResources(true); });
    leveler->levelings = 0;
    PostCounter datesChanged(ZKScenarioTaskDatesDidChange, actual.get());

    Ref<ZKTask> a, b;
    edit([&] {
        a = addWorkTask(8);
        b = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(a, b);
        a->setEffort(16 * hour);
    });
    EXPECT_EQ(datesChanged.count, 1);
    EXPECT_EQ(leveler->levelings, 1);
    EXPECT_FALSE(actual->hasQueuedTasks());
    EXPECT_EQ(b->startDate()->dayNumber(), 2);

    // A pass that starts with an empty queue neither levels nor notifies.
    actual->recomputeSchedulingForTasks();
    EXPECT_EQ(datesChanged.count, 1);
    EXPECT_EQ(leveler->levelings, 1);
}

TEST_F(RecomputationDriverTest, APassAskedForDuringAPassIsNotEntered)
{
    Ref<ZKTask> a;
    edit([&] { a = addWorkTask(8); });
    std::vector<bool> runningWhenAsked;
    PostCounter observer(ZKTaskDidChangeNotification, a.get(), [&] {
        runningWhenAsked.push_back(actual->isRecomputingScheduling());
        a->flushQueuedChanges();
    });
    PostCounter datesChanged(ZKScenarioTaskDatesDidChange, actual.get(), [&] { a->flushQueuedChanges(); });
    edit([&] { a->setEffort(4 * hour); });
    ASSERT_FALSE(runningWhenAsked.empty());
    EXPECT_EQ(datesChanged.count, 1);
    EXPECT_EQ(a->endDate()->timeOfDay(), 12 * hour);
    EXPECT_FALSE(actual->isRecomputingScheduling());
}

TEST_F(RecomputationDriverTest, ABaselineIsDrainedByWhoeverChangesItAndPrototypesAreNeverQueued)
{
    auto baseline = make<ZKScenario>();
    edit([&] { project->addScenario(baseline); });
    Ref<ZKTask> task = baseline->newTaskOfType(ZKTask::StandardTask);
    baseline->rootTask()->insertObject(task, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(baseline->hasQueuedTasks());
    PostCounter datesChanged(ZKScenarioTaskDatesDidChange, baseline.get());
    baseline->recomputeSchedulingForTasks();
    EXPECT_EQ(datesChanged.count, 1);
    EXPECT_FALSE(baseline->hasQueuedTasks());
    EXPECT_EQ(task->endDate()->timeOfDay(), 17 * hour);

    Ref<ZKTask> prototype = actual->newPrototypeFromTask(*task);
    actual->taskNeedsSchedulingRecomputation(*prototype);
    EXPECT_FALSE(actual->hasQueuedTasks());
}

TEST_F(RecomputationDriverTest, AnInvalidScenarioKeepsItsQueue)
{
    auto baseline = make<ZKScenario>();
    edit([&] { project->addScenario(baseline); });
    baseline->rootTask()->insertObject(baseline->newTaskOfType(ZKTask::StandardTask), 0);
    const size_t queued = baseline->queuedTaskCount();
    ASSERT_GT(queued, 0u);
    baseline->setProject(nullptr);
    baseline->recomputeSchedulingForTasks();
    EXPECT_EQ(baseline->queuedTaskCount(), queued);
}

TEST_F(RecomputationDriverTest, HeldBackLevellingIsPerformedOnceWhenReleased)
{
    auto leveler = std::make_shared<CountingLeveler>();
    actual->setSchedulingEngine(leveler);
    edit([&] { project->setAutoLevelResources(true); });
    leveler->levelings = 0;

    actual->setDelayAutoleveling(true);
    edit([&] { addWorkTask(8); });
    EXPECT_EQ(leveler->levelings, 0);
    EXPECT_TRUE(actual->tasksScheduledWhileAutolevelingDelayed());

    actual->setDelayAutoleveling(false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(leveler->levelings, 1);

    // Nothing was asked for meanwhile: releasing queues nothing.
    actual->setDelayAutoleveling(true);
    actual->setDelayAutoleveling(false);
    EXPECT_FALSE(actual->hasQueuedTasks());
}

TEST_F(RecomputationDriverTest, TheUndoBracketTellsTasksAtTheCloseAndAgainUnderUndo)
{
    Ref<ZKTask> a;
    edit([&] { a = addWorkTask(8); });
    settle();
    edit([&] {
        a->setEffort(4 * hour);
        actual->taskNeedsUndoNotification(*a);
        EXPECT_TRUE(a->taskFlags() & ZKTask::DelayingSplitRejoiningFlag);
    });
    EXPECT_FALSE(a->taskFlags() & ZKTask::DelayingSplitRejoiningFlag);

    // Undo and redo replay both ends of the bracket: the task is told of
    // the close again, and asking during the undo is ignored.
    PostCounter asked(ZKTaskDidChangeNotification, a.get(), [&] { actual->taskNeedsUndoNotification(*a); });
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(a->effort(), 8 * hour);
    EXPECT_FALSE(a->taskFlags() & ZKTask::DelayingSplitRejoiningFlag);
    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(a->effort(), 4 * hour);
    EXPECT_FALSE(a->taskFlags() & ZKTask::DelayingSplitRejoiningFlag);
}

// A serial chain far longer than any call stack could follow link by link:
// built while loading, then scheduled by one pass.
// The plan's end (its start, with a fixed end) bounds every task's
// opposite limits. An edit that leaves it in place leaves the tasks it
// does not reach alone; one that moves it reaches every task, and a reader
// that asks before the pass already gets the moved values.
TEST_F(RecomputationDriverTest, OppositeLimitsFollowThePlanBoundOnlyWhenItMoves)
{
    struct Case {
        const char* name;
        bool fixedEnd;
        // 0: the short task a (linked to c), 1: the long task b.
        int edited;
        double hours;
        bool boundMoves;
    };
    const Case cases[] = {
        {"start, short task longer", false, 0, 9, false},
        {"start, long task longer", false, 1, 32, true},
        {"start, long task shorter", false, 1, 16, true},
        {"end, short task longer", true, 0, 9, false},
        {"end, long task longer", true, 1, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> a, b, after;
        edit([&] {
            if (c.fixedEnd)
                actual->setEndDate(make<ZKDateTime>(int64_t(30), 17 * hour));
            a = addWorkTask(8);
            b = addWorkTask(24);
            after = addWorkTask(4);
            ZKDependency::dependencyWithPrerequisite(a, after);
        });
        const Ref<ZKTask>& edited = c.edited == 0 ? a : b;
        const Ref<ZKTask>& other = c.edited == 0 ? b : a;
        auto limits = [](const ZKTask& task) {
            const auto moment = [](const Ref<ZKDateTime>& d) {
                return d ? std::to_string(d->dayNumber()) + "+" + std::to_string(d->timeOfDay()) : std::string("-");
            };
            return moment(task.startDate()) + " " + moment(task.endDate()) + " " + moment(task.absoluteStartLimit()) + " " +
                   moment(task.earliestPossibleEnd()) + " " + moment(task.latestPossibleStart()) + " " +
                   moment(task.absoluteEndLimit()) + " " + moment(task.currentStartLimit()) + " " +
                   moment(task.currentEndLimit()) + " " + std::to_string(task.totalSlack());
        };
        std::string beforePass;
        edit([&] {
            edited->setEffort(c.hours * hour);
            ZKTask::settlePendingChecks();
            EXPECT_EQ(other->queuedSchedulingRecomputation(), c.boundMoves);
            beforePass = limits(*other);
        });
        const std::string afterPass = limits(*other);
        actual->rootTask()->invalidateAllDates();
        actual->recomputeSchedulingForTasks();
        EXPECT_EQ(beforePass, limits(*other));
        EXPECT_EQ(afterPass, limits(*other));
        edit([&] {
            for (const Ref<ZKTask>& task : {a, b, after})
                actual->rootTask()->removeChildTask(task);
        });
    }
}

TEST_F(RecomputationDriverTest, AHundredThousandTaskChainIsScheduledByOnePass)
{
    constexpr int count = 100000;
    const auto began = std::chrono::steady_clock::now();
    // As a reader fills a plan: no undo, no change tracking, links made
    // without a loop search each.
    document.undo->disableUndoRegistration();
    actual->setIsLoading(true);
    actual->taskDifferenceEngine()->setIsLoading(true);
    const Ref<ZKTask>& root = actual->rootTask();
    root->setIsLoading(true);
    // The chain runs through groups of a thousand, so that inserting the
    // tasks stays cheap; every link joins two tasks.
    Ref<ZKTask> previous, first, group;
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) {
            group = make<ZKTask>();
            group->setIsLoading(true);
            group->setIsGroup(true);
            root->insertObject(group, root->countOfChildren());
        }
        Ref<ZKTask> task = make<ZKTask>();
        task->setIsLoading(true);
        group->insertObject(task, group->countOfChildren());
        if (previous)
            ZKDependency::dependencyWithPrerequisite(previous, task);
        else
            first = task;
        previous = task;
    }
    // The pass runs before the loading flags are cleared, as after reading
    // a plan.
    actual->recomputeSchedulingForTasks();
    for (const auto& groupItem : *root->children()) {
        for (const auto& item : *groupItem->children())
            item->setIsLoading(false);
        groupItem->setIsLoading(false);
    }
    root->setIsLoading(false);
    actual->taskDifferenceEngine()->setIsLoading(false);
    actual->setIsLoading(false);
    document.undo->enableUndoRegistration();
    const auto took = std::chrono::steady_clock::now() - began;

    // Working day n of a Monday-to-Friday week is calendar day n / 5 * 7 + n % 5.
    const int64_t lastDay = int64_t(count - 1) / 5 * 7 + (count - 1) % 5;
    EXPECT_EQ(previous->startDate()->dayNumber(), lastDay);
    EXPECT_EQ(previous->endDate()->dayNumber(), lastDay);
    EXPECT_EQ(previous->endDate()->timeOfDay(), 17 * hour);
    EXPECT_EQ(first->startDate()->timeOfDay(), 8 * hour);
    EXPECT_EQ(root->endDate()->dayNumber(), lastDay);
    EXPECT_EQ(first->absoluteEndLimit()->dayNumber(), 0);
    EXPECT_FALSE(actual->hasQueuedTasks());
    RecordProperty("seconds", std::to_string(std::chrono::duration<double>(took).count()));
}

} // namespace
} // namespace zk
