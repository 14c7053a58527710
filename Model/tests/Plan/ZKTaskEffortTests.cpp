#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

// Every stored work value of the subtree, one line per task.
void dumpWork(const ZKTask& task, std::ostringstream& out)
{
    out << task.objectId() << " e=" << task.effort() << " d=" << task.effortDone()
        << " min=" << task.minEffortEstimate() << " exp=" << task.expectedEffortEstimate()
        << " max=" << task.maxEffortEstimate() << " issues=" << task.issues().size() << "\n";
    if (const auto& children = task.children()) {
        for (const auto& child : *children)
            dumpWork(static_cast<const ZKTask&>(*child), out);
    }
}

// Checks that every task with children holds the sums of its children's
// work; a milestone's effort done (its completion) and work done without
// effort are not work.
void expectSums(const ZKTask& task)
{
    const auto& children = task.children();
    if (!children)
        return;
    double effort = 0, done = 0, min = 0, expected = 0, max = 0;
    for (const auto& item : *children) {
        const auto& child = static_cast<const ZKTask&>(*item);
        expectSums(child);
        effort += child.effort();
        done += child.isMilestone() || child.effort() == 0 ? 0 : child.effortDone();
        min += child.minEffortEstimate();
        expected += child.expectedEffortEstimate();
        max += child.maxEffortEstimate();
    }
    EXPECT_EQ(task.effort(), effort) << task.title();
    EXPECT_EQ(task.effortDone(), done) << task.title();
    EXPECT_EQ(task.minEffortEstimate(), min) << task.title();
    EXPECT_EQ(task.expectedEffortEstimate(), expected) << task.title();
    EXPECT_EQ(task.maxEffortEstimate(), max) << task.title();
}

class ZKTaskEffortTest : public PlanTest {
protected:
    std::string work()
    {
        std::ostringstream out;
        dumpWork(*actual->rootTask(), out);
        return out.str();
    }

    // Loading of the whole tree, ended from the leaves up, as a reader
    // does: the sums of every group are rebuilt from its children.
    void finishLoading()
    {
        setLoading(*actual->rootTask(), true);
        setLoading(*actual->rootTask(), false);
    }

    void setLoading(ZKTask& task, bool loading)
    {
        if (loading)
            task.setIsLoading(true);
        if (const auto& children = task.children()) {
            for (const auto& child : *children)
                setLoading(static_cast<ZKTask&>(*child), loading);
        }
        if (!loading)
            task.setIsLoading(false);
    }

    // A milestone without effort (new tasks of any kind start with 8 hours).
    Ref<ZKTask> newMilestone(const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::Milestone, parent);
        task->setEffort(0);
        return task;
    }

    Ref<ZKTask> titled(uint64_t type, const std::string& title, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(type, parent);
        task->setTitle(title);
        return task;
    }
};

TEST_F(ZKTaskEffortTest, EffortIsRoundedAndAnUnchangedValueRecordsNothing)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    settle();
    edit([&] { EXPECT_TRUE(task->setEffort(28800.4, nullptr)); });
    EXPECT_FALSE(document.undo->canUndo());

    edit([&] { task->setEffort(28800.5); });
    EXPECT_EQ(task->effort(), 28801);
    EXPECT_EQ(document.undo->undoActionName(), "Set Effort");
    // A directly set effort becomes all three estimates.
    edit([&] { task->setEffort(4 * hour); });
    EXPECT_EQ(task->minEffortEstimate(), 4 * hour);
    EXPECT_EQ(task->expectedEffortEstimate(), 4 * hour);
    EXPECT_EQ(task->maxEffortEstimate(), 4 * hour);
}

TEST_F(ZKTaskEffortTest, AnEffortAboveTheMaximumIsCutAndMarkedUntilTheNextEdit)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    edit([&] { task->setEffort(1e9); });
    EXPECT_EQ(task->effort(), 691200000);
    EXPECT_TRUE(task->hasIssuesOfKind(ZKTask::maximumEffortIssueKind));
    edit([&] { task->setEffort(1000); });
    EXPECT_EQ(task->effort(), 1000);
    EXPECT_FALSE(task->hasIssuesOfKind(ZKTask::maximumEffortIssueKind));
}

TEST_F(ZKTaskEffortTest, RefusedEditsReportAnErrorAndChangeNothing)
{
    Ref<ZKTask> group = titled(ZKTask::Group, "Design");
    Ref<ZKTask> task = titled(ZKTask::StandardTask, "Draw", group);
    finishLoading();
    settle();
    const std::string before = work();

    struct Case {
        const char* name;
        std::function<bool(Error*)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"effort on a group", [&](Error* e) { return group->setEffort(hour, e); },
         "Can't set effort directly on a group\nUID: " + std::to_string(group->objectId()) + "\nTitle: Design"},
        {"remaining effort on a group", [&](Error* e) { return group->setEffortRemaining(hour, e); },
         "Can't set effort directly on a group"},
        {"negative effort", [&](Error* e) { return task->setEffort(-1, e); },
         "The effort must be greater than zero."},
        {"negative remaining effort", [&](Error* e) { return task->setEffortRemaining(-1, e); },
         "The effort must be greater than zero."},
        {"not a number", [&](Error* e) { return task->setEffort(std::nan(""), e); },
         "The effort must be greater than zero."},
    };
    for (const Case& c : cases) {
        Error error;
        bool done = true;
        edit([&] { done = c.edit(&error); });
        EXPECT_FALSE(done) << c.name;
        EXPECT_EQ(error.domain, "Zarvik") << c.name;
        EXPECT_EQ(error.code, 1) << c.name;
        EXPECT_EQ(error.localizedDescription, c.message) << c.name;
        EXPECT_EQ(work(), before) << c.name;
        EXPECT_FALSE(document.undo->canUndo()) << c.name;
    }
    // Zero is an effort like any other; effort done on a group is ignored.
    edit([&] { EXPECT_TRUE(task->setEffort(0, nullptr)); });
    EXPECT_EQ(task->effort(), 0);
    edit([&] { group->setEffortDone(10); });
    EXPECT_EQ(group->effortDone(), 0);
}

TEST_F(ZKTaskEffortTest, EstimatesKeepTheirOrderAndDecideTheEffort)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    edit([&] { task->setEffort(8 * hour); });

    // Weighted 1, 4, 1: (14400 + 4 * 28800 + 28800) / 6.
    edit([&] { task->setMinEffortEstimate(14400); });
    EXPECT_EQ(task->effort(), 26400);
    EXPECT_EQ(task->expectedEffortEstimate(), 28800);
    EXPECT_EQ(task->maxEffortEstimate(), 28800);
    EXPECT_EQ(document.undo->undoActionName(), "Set Min Effort");

    // A maximum below the minimum pulls the minimum and the expected down.
    edit([&] { task->setMaxEffortEstimate(3600); });
    EXPECT_EQ(task->minEffortEstimate(), 3600);
    EXPECT_EQ(task->expectedEffortEstimate(), 3600);
    EXPECT_EQ(task->effort(), 3600);

    // Only an expected estimate: the effort follows it.
    edit([&] {
        task->setMinEffortEstimate(0);
        task->setMaxEffortEstimate(0);
        task->setExpectedEffortEstimate(5000);
    });
    EXPECT_EQ(task->effort(), 5000);
    EXPECT_EQ(task->minEffortEstimate(), 0);
    EXPECT_EQ(task->maxEffortEstimate(), 0);

    // Weights that are all 0 give no mean; the expected estimate stands in.
    project->setMinEffortMultiplier(0);
    project->setExpectedEffortMultiplier(0);
    project->setMaxEffortMultiplier(0);
    edit([&] {
        task->setMinEffortEstimate(1000);
        task->setMaxEffortEstimate(9000);
    });
    EXPECT_EQ(task->effort(), 5000);
}

TEST_F(ZKTaskEffortTest, EffortDoneStaysBetweenZeroAndTheEffort)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    edit([&] { task->setEffortDone(40000); });
    EXPECT_EQ(task->effort(), 40000);
    EXPECT_EQ(task->effortDone(), 40000);
    EXPECT_EQ(document.undo->undoActionName(), "Set Completion");
    edit([&] { task->setEffort(1000); });
    EXPECT_EQ(task->effortDone(), 1000);
    edit([&] { task->setEffortDone(-5); });
    EXPECT_EQ(task->effortDone(), 0);
    edit([&] { task->setEffortDone(250); });
    edit([&] { task->setEffortRemaining(500); });
    EXPECT_EQ(task->effort(), 750);
    EXPECT_EQ(task->effortRemaining(), 500);
}

TEST_F(ZKTaskEffortTest, CompletionOfTasksAndMilestones)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    Ref<ZKTask> milestone = newMilestone();

    edit([&] { task->setCompleted(1.5); });
    EXPECT_EQ(task->effortDone(), 28800);
    EXPECT_TRUE(task->fullyCompleted());
    edit([&] { task->setCompleted(std::nan("")); });
    EXPECT_EQ(task->effortDone(), 0);
    edit([&] { task->setCompletedPercentage(25); });
    EXPECT_EQ(task->effortDone(), 7200);
    EXPECT_EQ(task->completedPercentage(), 25);
    EXPECT_DOUBLE_EQ(task->remaining(), 0.75);

    edit([&] { milestone->setCompleted(0.4); });
    EXPECT_EQ(milestone->completed(), 0);
    edit([&] { milestone->setCompleted(0.5); });
    EXPECT_EQ(milestone->effortDone(), 0) << "a milestone holds no work";
    EXPECT_EQ(milestone->completed(), 1);
    EXPECT_TRUE(milestone->fullyCompleted());
}

TEST_F(ZKTaskEffortTest, GroupsCountTheirMilestonesInTheirCompletion)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> work = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> milestone = newMilestone(group);
    Ref<ZKTask> markers = addTask(ZKTask::Group);
    std::vector<Ref<ZKTask>> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(newMilestone(markers));
    finishLoading();

    edit([&] {
        work->setEffort(10 * hour);
        work->setEffortDone(10 * hour);
        four[0]->setCompleted(1);
        four[2]->setCompleted(1);
    });
    EXPECT_EQ(group->effortDone(), 10 * hour);
    EXPECT_EQ(group->completed(), double(0.99f));
    EXPECT_EQ(group->completedPercentage(), 99);
    edit([&] { milestone->setCompleted(1); });
    EXPECT_EQ(group->completed(), 1);

    EXPECT_EQ(markers->effort(), 0);
    EXPECT_EQ(markers->completed(), 0.5);
}

TEST_F(ZKTaskEffortTest, EndOfLoadingRebuildsSumsAndChangesClimbExactly)
{
    Ref<ZKTask> outer = addTask(ZKTask::Group);
    Ref<ZKTask> inner = addTask(ZKTask::Group, outer);
    Ref<ZKTask> big = addTask(ZKTask::StandardTask, inner);
    Ref<ZKTask> small = addTask(ZKTask::StandardTask, outer);
    edit([&] {
        big->setEffort(50000000);  // above 2^24 seconds
        big->setEffortDone(123);
        small->setMinEffortEstimate(100);
    });
    finishLoading();
    expectSums(*actual->rootTask());
    EXPECT_EQ(outer->effort(), 50000000 + small->effort());

    const double before = outer->effort();
    edit([&] { big->setEffort(50000000 + hour); });
    EXPECT_EQ(inner->effort(), 50000000 + hour);
    EXPECT_EQ(outer->effort() - before, hour);
    EXPECT_EQ(actual->rootTask()->effort() - before, hour);
    expectSums(*actual->rootTask());
}

TEST_F(ZKTaskEffortTest, StaticCostClimbsToTheRoot)
{
    Ref<ZKTask> outer = addTask(ZKTask::Group);
    Ref<ZKTask> inner = addTask(ZKTask::Group, outer);
    Ref<ZKTask> task = addTask(ZKTask::StandardTask, inner);
    edit([&] { task->internalSetStaticCost(250); });
    edit([&] { task->internalSetStaticCost(100); });
    EXPECT_EQ(inner->staticCost(), 100);
    EXPECT_EQ(outer->staticCost(), 100);
    EXPECT_EQ(actual->rootTask()->staticCost(), 100);
}

TEST_F(ZKTaskEffortTest, RandomEditsKeepTheSumsAndUndoRestoresEveryValue)
{
    Ref<ZKTask> g1 = titled(ZKTask::Group, "G1");
    Ref<ZKTask> g2 = titled(ZKTask::Group, "G2", g1);
    std::vector<Ref<ZKTask>> leaves = {
        titled(ZKTask::StandardTask, "A", g1),      titled(ZKTask::StandardTask, "B", g2),
        titled(ZKTask::StandardTask, "C", g2),      newMilestone(g2),
        titled(ZKTask::StandardTask, "D"),
    };
    finishLoading();
    settle();
    const std::string start = work();

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> pick(0, int(leaves.size()) - 1);
    std::uniform_int_distribution<int> op(0, 7);
    std::uniform_real_distribution<double> seconds(0, 200000);
    std::uniform_real_distribution<double> fraction(-0.2, 1.2);
    for (int i = 0; i < 300; ++i) {
        ZKTask& task = *leaves[size_t(pick(random))];
        const double s = seconds(random);
        const double f = fraction(random);
        const int which = op(random);
        edit([&] {
            switch (which) {
            case 0: task.setEffort(s); break;
            case 1: task.setEffortDone(s); break;
            case 2: task.setMinEffortEstimate(std::round(s)); break;
            case 3: task.setExpectedEffortEstimate(std::round(s)); break;
            case 4: task.setMaxEffortEstimate(std::round(s)); break;
            case 5: task.setCompleted(f); break;
            case 6: task.setEffortRemaining(s); break;
            case 7: task.setEffort(0); break;
            }
        });
        SCOPED_TRACE(i);
        expectSums(*actual->rootTask());
        if (HasFailure())
            return;
    }
    const std::string end = work();
    while (document.undo->canUndo()) {
        document.undo->undo();
        expectSums(*actual->rootTask());
    }
    EXPECT_EQ(work(), start);
    while (document.undo->canRedo())
        document.undo->redo();
    EXPECT_EQ(work(), end);
}

TEST_F(ZKTaskEffortTest, DatesFollowUndoAndRedoOfEffortAndWorkDone)
{
    Ref<ZKTask> first, second;
    edit([&] {
        first = titled(ZKTask::StandardTask, "First");
        first->setEffort(16 * hour);
        second = titled(ZKTask::StandardTask, "Second");
        ZKDependency::dependencyWithPrerequisite(first, second);
    });
    const auto dates = [&] {
        std::ostringstream out;
        for (const auto& date : {first->endDate(), first->uncompletedStartDate(), second->startDate()})
            out << actual->dayIndexOfDate(*date) << "+" << date->timeOfDay() / hour << " ";
        return out.str();
    };
    const std::string before = dates();
    ASSERT_EQ(before, "1+17 0+8 2+8 ");

    struct Case {
        const char* name;
        std::function<void()> change;
        std::string after;
    };
    const Case cases[] = {
        {"effort", [&] { first->setEffort(8 * hour); }, "0+17 0+8 1+8 "},
        {"work done", [&] { first->setEffortDone(8 * hour); }, "1+17 1+8 2+8 "},
    };
    for (const auto& [name, change, after] : cases) {
        SCOPED_TRACE(name);
        edit(change);
        EXPECT_EQ(dates(), after);
        document.undo->undo();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dates(), before);
        document.undo->redo();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(dates(), after);
        document.undo->undo();
        RunLoop::main().runUntilIdle();
    }
}

} // namespace
} // namespace zk
