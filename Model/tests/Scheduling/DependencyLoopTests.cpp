// Dependency loops: links that would close a loop are switched off with a
// loop issue on their dependent, and switched on again once the loop is
// gone; active links never form a loop (checked against Kahn's algorithm on
// the two-node-per-task graph).

#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/tests/PlanFixture.h"

#include <map>
#include <random>
#include <set>

namespace zk::test {
namespace {

class DependencyLoopTest : public PlanTest {
protected:
    Ref<ZKTask> task(const std::string& title, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> t;
        const auto make = [&] {
            t = addTask(ZKTask::StandardTask, parent);
            t->setTitle(title);
        };
        if (document.undo->groupingLevel() == 0)
            edit(make);
        else
            make();
        return t;
    }

    Ref<ZKDependency> link(const Ref<ZKTask>& from, const Ref<ZKTask>& to)
    {
        Ref<ZKDependency> made;
        edit([&] { made = ZKDependency::dependencyWithPrerequisite(from, to); });
        return made;
    }

    // Links made while the tasks load check nothing, as when a plan is read;
    // the whole-plan search then runs once.
    void readLinks(const std::vector<std::pair<Ref<ZKTask>, Ref<ZKTask>>>& pairs)
    {
        edit([&] {
            for (const auto& [from, to] : pairs) {
                to->setIsLoading(true);
                ZKDependency::dependencyWithPrerequisite(from, to);
                to->setIsLoading(false);
            }
            actual->rootTask()->recheckDependencies();
        });
    }

    static std::vector<Ref<ZKDependencyLoopError>> loopIssues(ZKTask& t)
    {
        std::vector<Ref<ZKDependencyLoopError>> found;
        for (const Ref<ZKIssue>& issue : t.issues()) {
            if (auto* loop = dynamic_cast<ZKDependencyLoopError*>(issue.get()))
                found.push_back(Ref<ZKDependencyLoopError>(loop));
        }
        return found;
    }

    static std::vector<std::string> descriptions(const std::vector<Ref<ZKDependency>>& links)
    {
        std::vector<std::string> texts;
        for (const auto& l : links)
            texts.push_back(l->description());
        return texts;
    }
};

TEST_F(DependencyLoopTest, ClosingLinkOfTwoTasksIsSwitchedOffWithIssueOnItsDependent)
{
    Ref<ZKTask> a = task("A");
    Ref<ZKTask> b = task("B");
    settle();
    Ref<ZKDependency> ab = link(a, b);
    Ref<ZKDependency> ba = link(b, a);

    EXPECT_TRUE(ab->isActive());
    EXPECT_FALSE(ba->isActive());
    EXPECT_FALSE(ba->isRemoved()) << "a switched-off link stays in both tasks";
    EXPECT_EQ(ba->description(), "B x> A");
    auto issues = loopIssues(*a);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]->dependency(), ba);
    EXPECT_TRUE(issues[0]->loop().empty());
    EXPECT_TRUE(loopIssues(*b).empty());
    EXPECT_EQ(actual->errorCount(), 1u);
}

TEST_F(DependencyLoopTest, WholePlanSearchBreaksReadLoopsAtTheLinkFoundFirst)
{
    Ref<ZKTask> a = task("A");
    Ref<ZKTask> b = task("B");
    Ref<ZKTask> c = task("C");
    settle();

    readLinks({{a, b}, {b, c}, {c, a}});
    Ref<ZKDependency> ab = b->prerequisites()[0];
    EXPECT_FALSE(ab->isActive());
    EXPECT_TRUE(b->prerequisites().size() == 1 && c->prerequisites()[0]->isActive() && a->prerequisites()[0]->isActive());
    auto issues = loopIssues(*b);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]->dependency(), ab);
    EXPECT_EQ(descriptions(issues[0]->loop()), (std::vector<std::string>{"B -> C", "C -> A"}));
}

TEST_F(DependencyLoopTest, ReadPairLoopSwitchesOffTheFirstLinkNamingTheOther)
{
    Ref<ZKTask> a = task("A");
    Ref<ZKTask> b = task("B");
    settle();

    readLinks({{a, b}, {b, a}});
    EXPECT_FALSE(b->prerequisites()[0]->isActive());
    EXPECT_TRUE(a->prerequisites()[0]->isActive());
    auto issues = loopIssues(*b);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(descriptions(issues[0]->loop()), (std::vector<std::string>{"B -> A"}));
}

TEST_F(DependencyLoopTest, ShortcircuitedTestingLeavesTheLoopToTheNextWholePlanSearch)
{
    Ref<ZKTask> a = task("A");
    Ref<ZKTask> b = task("B");
    settle();
    Ref<ZKDependency> ab = link(a, b);

    // Outside the fixture's edit(): the pass must not run while the loop
    // stands, and the group closes only after the search broke it.
    document.undo->beginUndoGrouping();
    actual->setShortcircuitDependencyLoopTesting(true);
    Ref<ZKDependency> ba = ZKDependency::dependencyWithPrerequisite(b, a);
    EXPECT_TRUE(ab->isActive());
    EXPECT_TRUE(ba->isActive());
    EXPECT_TRUE(loopIssues(*a).empty());
    actual->setShortcircuitDependencyLoopTesting(false);
    actual->rootTask()->topDownFindDependencyLoops();
    document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();

    EXPECT_FALSE(ab->isActive());
    EXPECT_TRUE(ba->isActive());
    ASSERT_EQ(loopIssues(*b).size(), 1u);
    EXPECT_EQ(descriptions(loopIssues(*b)[0]->loop()), (std::vector<std::string>{"B -> A"}));
}

TEST_F(DependencyLoopTest, DisallowedAndOutlineLoopsAreSwitchedOffWithEmptyLoopList)
{
    Ref<ZKTask> group = task("G");
    Ref<ZKTask> child = task("C", group);
    Ref<ZKTask> other = task("X");
    settle();

    Ref<ZKDependency> childToGroup = link(child, group);
    Ref<ZKDependency> groupToChild = link(group, child);
    Ref<ZKDependency> childToOther = link(child, other);
    Ref<ZKDependency> otherToGroup = link(other, group);

    EXPECT_FALSE(childToGroup->isActive());
    EXPECT_FALSE(groupToChild->isActive());
    EXPECT_TRUE(childToOther->isActive());
    EXPECT_FALSE(otherToGroup->isActive()) << "the loop runs through the group's start and its child's";
    for (const auto& [dependent, expected] : std::vector<std::pair<Ref<ZKTask>, size_t>>{{group, 2}, {child, 1}}) {
        auto issues = loopIssues(*dependent);
        ASSERT_EQ(issues.size(), expected) << dependent->title();
        for (const auto& issue : issues)
            EXPECT_TRUE(issue->loop().empty());
    }
}

TEST_F(DependencyLoopTest, RemovingEitherLinkOfTheLoopClearsTheIssue)
{
    for (bool removeActive : {true, false}) {
        SCOPED_TRACE(removeActive ? "removing the active link" : "removing the switched-off link");
        Ref<ZKTask> a = task("A");
        Ref<ZKTask> b = task("B");
        settle();
        Ref<ZKDependency> ab = link(a, b);
        Ref<ZKDependency> ba = link(b, a);
        ASSERT_FALSE(ba->isActive());

        edit([&] { (removeActive ? ab : ba)->remove(); });
        if (removeActive)
            EXPECT_TRUE(ba->isActive()) << "switched on again once the loop is gone";
        else
            EXPECT_TRUE(ab->isActive());
        EXPECT_TRUE(loopIssues(*a).empty());
        EXPECT_EQ(actual->errorCount(), 0u);
        edit([&] {
            a->deleteTask();
            b->deleteTask();
        });
    }
}

TEST_F(DependencyLoopTest, UndoAndRedoSwitchLinksOnOnlyWhereNoLoopResults)
{
    Ref<ZKTask> a = task("A");
    Ref<ZKTask> b = task("B");
    settle();
    Ref<ZKDependency> ab = link(a, b);
    Ref<ZKDependency> ba = link(b, a);

    // Undoing the addition: the switch-on finds the loop and does nothing,
    // then the link goes with its issue.
    document.undo->undo();
    EXPECT_TRUE(a->prerequisites().empty());
    EXPECT_TRUE(loopIssues(*a).empty());
    document.undo->redo();
    ASSERT_EQ(a->prerequisites().size(), 1u);
    EXPECT_FALSE(ba->isActive());
    EXPECT_EQ(loopIssues(*a).size(), 1u);

    // Removing A -> B switches B -> A on; undo switches it off again with
    // the same issue, redo on again.
    edit([&] { ab->remove(); });
    ASSERT_TRUE(ba->isActive());
    document.undo->undo();
    EXPECT_TRUE(ab->isActive());
    EXPECT_FALSE(ba->isActive());
    ASSERT_EQ(loopIssues(*a).size(), 1u);
    EXPECT_EQ(loopIssues(*a)[0]->dependency(), ba);
    document.undo->redo();
    EXPECT_TRUE(ba->isActive());
    EXPECT_TRUE(loopIssues(*a).empty());
    EXPECT_EQ(actual->errorCount(), 0u);
}

// Kahn's algorithm on the graph the loop search walks: true when the
// active links and the outline form no cycle.
bool activeGraphIsAcyclic(ZKTask& root)
{
    std::vector<ZKTask*> tasks;
    std::vector<ZKTask*> pending{&root};
    while (!pending.empty()) {
        ZKTask* t = pending.back();
        pending.pop_back();
        tasks.push_back(t);
        if (const auto& children = t->children())
            for (const auto& child : *children)
                pending.push_back(static_cast<ZKTask*>(child.get()));
    }
    std::map<const ZKTask*, size_t> index;
    for (size_t i = 0; i < tasks.size(); ++i)
        index[tasks[i]] = i;
    const auto startNode = [&](const ZKTask* t) { return 2 * index.at(t); };
    const auto endNode = [&](const ZKTask* t) { return 2 * index.at(t) + 1; };
    std::vector<std::vector<size_t>> edges(2 * tasks.size());
    for (ZKTask* t : tasks) {
        for (const auto& l : t->prerequisites())
            if (l->isActive())
                edges[startNode(t)].push_back(endNode(l->prerequisite().get()));
        if (Ref<ZKTask> parent = t->parentTask())
            edges[startNode(t)].push_back(startNode(parent.get()));
        if (const auto& children = t->children())
            for (const auto& child : *children)
                edges[endNode(t)].push_back(endNode(static_cast<ZKTask*>(child.get())));
        edges[endNode(t)].push_back(startNode(t));
    }
    std::vector<size_t> inDegree(edges.size(), 0);
    for (const auto& out : edges)
        for (size_t to : out)
            ++inDegree[to];
    std::vector<size_t> ready;
    for (size_t n = 0; n < edges.size(); ++n)
        if (inDegree[n] == 0)
            ready.push_back(n);
    size_t removed = 0;
    while (!ready.empty()) {
        size_t n = ready.back();
        ready.pop_back();
        ++removed;
        for (size_t to : edges[n])
            if (--inDegree[to] == 0)
                ready.push_back(to);
    }
    return removed == edges.size();
}

TEST_F(DependencyLoopTest, RandomLinkEditsNeverLeaveAnActiveLoop)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<Ref<ZKTask>> tasks;
        edit([&] {
            for (int i = 0; i < 14; ++i) {
                Ref<ZKTask> parent;
                if (!tasks.empty() && random() % 3 == 0)
                    parent = tasks[random() % tasks.size()];
                if (parent && parent->isSplitTask())
                    parent = nullptr;
                tasks.push_back(task("T" + std::to_string(i), parent));
            }
        });
        for (int step = 0; step < 40; ++step) {
            const unsigned action = random() % 10;
            if (action < 7) {
                link(tasks[random() % tasks.size()], tasks[random() % tasks.size()]);
            } else if (action < 9) {
                Ref<ZKTask> t = tasks[random() % tasks.size()];
                if (!t->prerequisites().empty()) {
                    Ref<ZKDependency> l = t->prerequisites()[random() % t->prerequisites().size()];
                    edit([&] { l->remove(); });
                }
            } else if (document.undo->canUndo()) {
                document.undo->undo();
            }
            ASSERT_TRUE(activeGraphIsAcyclic(*actual->rootTask())) << "after step " << step;
        }
        edit([&] {
            for (const auto& t : tasks)
                if (t->parentTask())
                    t->deleteTask();
        });
        settle();
    }
}

TEST_F(DependencyLoopTest, LongChainIsSearchedWithoutDeepRecursion)
{
    std::vector<Ref<ZKTask>> chain;
    // Building a plan costs time in proportion to its size per task (unique
    // titles, change tracking), so the chain stays short of what imports
    // bring; the search itself keeps its path on the heap.
    const int length = 1000;
    edit([&] {
        actual->setIsLoading(true);
        Ref<ZKTask> group;
        for (int i = 0; i < length; ++i) {
            if (i % 250 == 0)
                group = addTask(ZKTask::StandardTask);
            chain.push_back(addTask(ZKTask::StandardTask, group));
        }
        for (const auto& t : chain)
            t->setIsLoading(true);
        for (int i = 1; i < length; ++i)
            ZKDependency::dependencyWithPrerequisite(chain[size_t(i) - 1], chain[size_t(i)]);
        ZKDependency::dependencyWithPrerequisite(chain.back(), chain.front());
        for (const auto& t : chain)
            t->setIsLoading(false);
        actual->setIsLoading(false);
        chain.front()->recheckDependencies();
    });
    EXPECT_FALSE(chain[1]->prerequisites()[0]->isActive()) << "the search meets the loop at the first link";
    EXPECT_EQ(loopIssues(*chain[1]).size(), 1u);
    EXPECT_EQ(loopIssues(*chain[1])[0]->loop().size(), size_t(length - 1));
    EXPECT_TRUE(chain.front()->prerequisites()[0]->isActive());
}

} // namespace
} // namespace zk::test
