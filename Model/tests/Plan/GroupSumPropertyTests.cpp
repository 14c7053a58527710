#include "Model/Plan/ZKTask.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zk::test {
namespace {

using test::hour;

std::vector<Ref<ZKTask>> childrenOf(const ZKTask& task)
{
    std::vector<Ref<ZKTask>> result;
    if (const auto& items = task.children()) {
        for (const auto& item : *items)
            result.push_back(dynamicRefCast<ZKTask>(item));
    }
    return result;
}

// What a child adds to its group's effort done: a milestone's effort done
// is its completion and counts for nothing.
double contributedDone(const ZKTask& task)
{
    return task.isMilestone() || task.effort() == 0 ? 0 : task.effortDone();
}

// Every group and split task below the root (and the root) holds the sums
// of its children's effort, effort done and estimates; groups also of their
// fixed costs. Answers the first task that does not, described.
std::string firstWrongSum(const ZKTask& task)
{
    for (const auto& child : childrenOf(task)) {
        std::string wrong = firstWrongSum(*child);
        if (!wrong.empty())
            return wrong;
    }
    if (!task.children())
        return {};
    double effort = 0, done = 0, min = 0, expected = 0, max = 0, cost = 0;
    for (const auto& child : childrenOf(task)) {
        effort += child->effort();
        done += contributedDone(*child);
        min += child->minEffortEstimate();
        expected += child->expectedEffortEstimate();
        max += child->maxEffortEstimate();
        cost += child->staticCost();
    }
    std::ostringstream out;
    const auto check = [&](const char* what, double stored, double sum) {
        if (std::abs(stored - sum) > 1e-6 * std::max(1.0, std::abs(sum)))
            out << "task#" << task.objectId() << (task.isSplitTask() ? " (split)" : "") << " " << what << " "
                << stored << " but its children sum to " << sum;
    };
    check("effort", task.effort(), effort);
    if (out.str().empty())
        check("effort done", task.effortDone(), done);
    if (out.str().empty())
        check("min estimate", task.minEffortEstimate(), min);
    if (out.str().empty())
        check("expected estimate", task.expectedEffortEstimate(), expected);
    if (out.str().empty())
        check("max estimate", task.maxEffortEstimate(), max);
    if (out.str().empty() && !task.isSplitTask())
        check("fixed cost", task.staticCost(), cost);
    return out.str();
}

class GroupSumPropertyTest : public PlanTest {
protected:
    size_t pick(size_t n) { return n == 0 ? 0 : size_t(rng() % n); }
    double hours(int most) { return double(1 + pick(size_t(most))) * hour; }

    std::vector<Ref<ZKTask>> allTasks() { return actual->rootTask()->allTasksButSelf(); }

    template <class Keep>
    Ref<ZKTask> anyTask(const Keep& keep)
    {
        std::vector<Ref<ZKTask>> candidates;
        for (const auto& task : allTasks()) {
            if (keep(*task))
                candidates.push_back(task);
        }
        return candidates.empty() ? nullptr : candidates[pick(candidates.size())];
    }

    static bool isLeaf(const ZKTask& t) { return !t.children(); }
    static bool isPlainGroup(const ZKTask& t) { return t.children() && !t.isSplitTask(); }

    Ref<ZKTask> anyGroupOrRoot()
    {
        Ref<ZKTask> group = anyTask(isPlainGroup);
        return group && pick(4) != 0 ? group : actual->rootTask();
    }

    Ref<ZKTask> detachedTask()
    {
        Ref<ZKTask> task = make<ZKTask>();
        task->setEffort(hours(8));
        task->setEffortDone(double(pick(3)) * hour);
        return task;
    }

    void splitSomeTask()
    {
        Ref<ZKTask> task =
            anyTask([](const ZKTask& t) { return t.isStandardTask() && !t.isSplitChunk() && !t.children(); });
        if (task)
            task->setTaskType(ZKTask::StandardTask, true, std::vector<Ref<ZKTask>>{detachedTask(), detachedTask()});
    }

    void buildPlan()
    {
        for (int i = 0; i < 6; ++i)
            addTask(ZKTask::Group, anyGroupOrRoot());
        for (int i = 0; i < 14; ++i) {
            Ref<ZKTask> task = addTask(pick(5) == 0 ? ZKTask::Milestone : ZKTask::StandardTask, anyGroupOrRoot());
            if (!task->isMilestone()) {
                task->setEffort(hours(16));
                task->setEffortDone(double(pick(4)) * hour);
            }
            task->setStaticCost(double(pick(5)) * 12.5);
        }
        splitSomeTask();
        splitSomeTask();
    }

    // One random edit; answers its name for the failure message.
    std::string randomEdit()
    {
        const auto leaf = [](const ZKTask& t) { return isLeaf(t) && !t.isMilestone(); };
        switch (pick(14)) {
        case 0:
            if (Ref<ZKTask> t = anyTask(leaf))
                t->setEffort(hours(20));
            return "effort";
        case 1:
            if (Ref<ZKTask> t = anyTask(leaf))
                t->setEffortDone(double(pick(6)) * hour);
            return "effort done";
        case 2:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isLeaf(t) && t.isStandardTask(); })) {
                const int which = int(pick(3));
                if (which == 0)
                    t->setMinEffortEstimate(hours(4));
                else if (which == 1)
                    t->setExpectedEffortEstimate(hours(8));
                else
                    t->setMaxEffortEstimate(hours(16));
            }
            return "estimate";
        case 3:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isLeaf(t) && !t.isSplitChunk(); }))
                t->setStaticCost(double(pick(9)) * 7.25);
            return "fixed cost";
        case 4:
        case 11:
        case 12: {
            Ref<ZKTask> into = anyGroupOrRoot();
            addTask(pick(3) == 0 ? ZKTask::Milestone : ZKTask::StandardTask, into);
            return "insert";
        }
        case 5: {
            Ref<ZKTask> task = anyTask([](const ZKTask& t) { return !t.isSplitChunk(); });
            Ref<ZKTask> into = anyGroupOrRoot();
            if (task && !task->isAncestor(into.get()))
                into->insertObject(task, pick(into->countOfChildren() + 1));
            return "move";
        }
        case 6: {
            // Mostly leaves, so that the plan keeps its size.
            const bool groupsToo = pick(4) == 0;
            const auto deletable = [&](const ZKTask& t) {
                return !t.isSplitChunk() && (groupsToo || !t.hasChildren());
            };
            if (Ref<ZKTask> t = anyTask(deletable))
                t->deleteSelf();
            return "delete";
        }
        case 7: {
            // Into a standard task: it becomes a group first.
            Ref<ZKTask> into =
                anyTask([](const ZKTask& t) { return isLeaf(t) && t.isStandardTask() && !t.isSplitChunk(); });
            if (into)
                into->insertObject(detachedTask(), 0);
            return "first child";
        }
        case 8: {
            Ref<ZKTask> t =
                anyTask([](const ZKTask& t) { return !t.isSplitChunk() && !(isPlainGroup(t) && t.hasChildren()); });
            if (t)
                t->setTaskType(pick(3));
            return "type change";
        }
        case 9:
        case 13:
            splitSomeTask();
            return "split";
        default:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return t.isSplitTask(); }))
                t->setTaskType(pick(2) == 0 ? ZKTask::StandardTask : ZKTask::Group);
            return "rejoin";
        }
    }

    std::mt19937 rng{20261216};
};

TEST_F(GroupSumPropertyTest, GroupsHoldTheirChildrensSumsThroughEditsUndoAndRedo)
{
    edit([&] { buildPlan(); });
    ASSERT_EQ(firstWrongSum(*actual->rootTask()), "");
    settle();
    const std::string start = dumpPlan(*project);

    constexpr int steps = 150;
    for (int step = 0; step < steps; ++step) {
        std::string kind;
        edit([&] { kind = randomEdit(); });
        ASSERT_EQ(firstWrongSum(*actual->rootTask()), "") << "after step " << step << ", " << kind;
    }
    const std::string end = dumpPlan(*project);

    for (int step = 0; step < steps && document.undo->canUndo(); ++step) {
        document.undo->undo();
        RunLoop::main().runUntilIdle();
        ASSERT_EQ(firstWrongSum(*actual->rootTask()), "") << "undoing step " << steps - 1 - step;
    }
    EXPECT_EQ(dumpPlan(*project), start);

    while (document.undo->canRedo()) {
        document.undo->redo();
        RunLoop::main().runUntilIdle();
        ASSERT_EQ(firstWrongSum(*actual->rootTask()), "") << "redoing";
    }
    EXPECT_EQ(dumpPlan(*project), end);
}

} // namespace
} // namespace zk::test
