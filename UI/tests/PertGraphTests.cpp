#include "Model/Plan/ZKDependency.h"
#include "Model/tests/PlanFixture.h"
#include "UI/ZKGraphLayout.h"
#include "UI/ZKPertGraph.h"

#include <gtest/gtest.h>

#include <map>

namespace zk::test {
namespace {

// Cells for every task the filter shows; groups get group start cells.
struct Cells : ZKPertGraphCells {
    std::map<const ZKTask*, ZKPertCellFlags> cells;
    std::vector<Ref<ZKTask>> order;
    void show(const Ref<ZKTask>& task)
    {
        ZKPertCellFlags flags;
        flags.cellType = task->taskType() == ZKTask::Group ? ZKPertCellGroupStart
                         : task->taskType() == ZKTask::Milestone ? ZKPertCellMilestone
                                                                 : ZKPertCellTask;
        cells[task.get()] = flags;
        order.push_back(task);
    }
    ZKPertCellFlags* cellForTask(const ZKTask& task) override
    {
        auto it = cells.find(&task);
        return it == cells.end() ? nullptr : &it->second;
    }
    std::vector<std::pair<Ref<ZKTask>, ZKPertCellFlags*>> allCells() override
    {
        std::vector<std::pair<Ref<ZKTask>, ZKPertCellFlags*>> all;
        for (const Ref<ZKTask>& t : order)
            all.push_back({t, cellForTask(*t)});
        return all;
    }
};

class PertGraphTest : public PlanTest {
protected:
    std::string n(const Ref<ZKTask>& t) { return std::to_string(static_cast<uint64_t>(t->objectId())); }
    ZKTask::TaskFilter all = [](const ZKTask&) { return true; };
};

TEST_F(PertGraphTest, TheWorkedExample)
{
    Ref<ZKTask> t1, g2, t3, t4, m5;
    edit([&] {
        t1 = addTask(ZKTask::StandardTask);
        g2 = addTask(ZKTask::Group);
        t3 = addTask(ZKTask::StandardTask, g2);
        t4 = addTask(ZKTask::StandardTask, g2);
        m5 = addTask(ZKTask::Milestone);
        ZKDependency::dependencyWithPrerequisite(t1, t3);
        ZKDependency::dependencyWithPrerequisite(t3, t4);
        ZKDependency::dependencyWithPrerequisite(g2, m5);
    });
    Cells cells;
    for (const auto& t : {t1, g2, t3, t4, m5})
        cells.show(t);
    std::string root = std::to_string(static_cast<uint64_t>(-1));
    std::string expected = "strict digraph G { rankdir = LR; node [shape=box]; "
                           "n" + n(t1) + " [group=g" + root + "]; "
                           "subgraph group" + n(g2) + " { "
                           "n" + n(t3) + " [group=g" + n(g2) + "]; "
                           "n" + n(t4) + " [group=g" + n(g2) + "]; "
                           "n" + n(t3) + ":e -> n" + n(t4) + ":w; "
                           "e" + n(g2) + " [width=0.1 rank=sink group=g" + n(g2) + "]; "
                           "n" + n(g2) + ":e -> n" + n(t3) + ":w [len = 0.01]; "
                           "n" + n(t4) + ":e -> e" + n(g2) + ":w [len = 0.01]; "
                           "}; "
                           "n" + n(m5) + " [group=g" + root + "]; "
                           "e" + n(g2) + ":e -> n" + n(m5) + ":w; "
                           "n" + n(t1) + ":e -> n" + n(t3) + ":w; "
                           "}";
    std::string dot = graphAsDOT(*actual, false, all, cells);
    EXPECT_EQ(dot, expected);

    // The text lays out for real, prerequisites left of their dependents.
    Error error;
    auto layout = layoutGraph(dot, "dot", 10, &error);
    ASSERT_TRUE(layout) << error.localizedDescription;
    for (const std::string& name : {"n" + n(t1), "n" + n(t3), "n" + n(t4), "e" + n(g2), "n" + n(m5)})
        ASSERT_TRUE(layout->nodeNamed(name)) << name;
    EXPECT_LT(layout->nodeNamed("n" + n(t1))->frame.midX(), layout->nodeNamed("n" + n(t3))->frame.midX());
    EXPECT_LT(layout->nodeNamed("n" + n(t3))->frame.midX(), layout->nodeNamed("n" + n(t4))->frame.midX());
    EXPECT_LT(layout->nodeNamed("e" + n(g2))->frame.midX(), layout->nodeNamed("n" + n(m5))->frame.midX());
}

TEST_F(PertGraphTest, EmptyPlansCollapsedAndHiddenGroups)
{
    Cells none;
    EXPECT_EQ(graphAsDOT(*actual, false, all, none), "strict digraph G { rankdir = LR; node [shape=box]; }");
    EXPECT_EQ(graphAsDOT(*actual, true, all, none),
              "strict digraph G { rankdir = LR; node [shape=box]; clusterrank = local; }");

    Ref<ZKTask> group, child;
    edit([&] {
        group = addTask(ZKTask::Group);
        child = addTask(ZKTask::StandardTask, group);
    });
    Cells collapsed;  // the group shown, its child not
    collapsed.show(group);
    EXPECT_EQ(graphAsDOT(*actual, false, all, collapsed),
              "strict digraph G { rankdir = LR; node [shape=box]; subgraph group" + n(group) + " { e" + n(group) +
                  " [width=0.1 rank=sink group=g" + n(group) + "]; n" + n(group) + ":e -> e" + n(group) +
                  ":w [weight=20, len=0.01]; }; }");
    Cells hiddenGroup;  // the group filtered away, its child shown
    hiddenGroup.show(child);
    EXPECT_EQ(graphAsDOT(*actual, true, all, hiddenGroup),
              "strict digraph G { rankdir = LR; node [shape=box]; clusterrank = local; subgraph cluster" + n(group) +
                  " { n" + n(group) + "; n" + n(child) + " [group=g" + n(group) + "]; }; }");
}

} // namespace
} // namespace zk::test
