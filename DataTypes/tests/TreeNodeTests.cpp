#include "DataTypes/Summaries/TYSummaryKinds.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Platform/Foundation/RunLoop.h"
#include "TreeItem.h"

#include <gtest/gtest.h>

#include <set>

namespace zk {
namespace {

using test::ItemTreeController;
using test::nodeTitled;
using test::outline;
using test::TreeItem;

// Every node expanded unless listed.
class Expansion : public TYTreeNodeExpansionState {
public:
    bool canNodeHaveExpansion(TYTreeNode&, bool) override { return true; }
    bool isNodeExpanded(TYTreeNode& node) override { return !collapsed.count(&node); }
    unsigned setNodeExpanded(TYTreeNode& node, bool expanded) override
    {
        if (expanded)
            collapsed.erase(&node);
        else
            collapsed.insert(&node);
        return 2;
    }
    bool isNodeNoteExpanded(TYTreeNode&) override { return false; }
    unsigned setNodeNoteExpanded(TYTreeNode&, bool) override { return 0; }
    std::set<const TYTreeNode*> collapsed;
};

// Filters by title: listed titles match (3), groups are neutral, the rest
// hidden; sorts by title when asked.
class TestController : public ItemTreeController {
public:
    unsigned visibilityForNode(TYTreeNode& node) override
    {
        if (!filter)
            return TYTreeNodeVisibilityImplicitlyVisible;
        const std::string title = node.valueForKey("title").stringValue();
        if (matching.count(title))
            return TYTreeNodeVisibilityMatchingVisible;
        return node.valueForKey("children").arrayValue().empty() ? 0 : 1;
    }
    TYTreeNodeExpansionState* expansionState() override { return &expansion; }
    void applyFilter(bool on)
    {
        filter = on;
        // Every node, hidden ones too, is asked for its visibility again.
        didChangeArrangementCriteria();
    }
    bool filter = false;
    std::set<std::string> matching;
    Expansion expansion;
};

struct Plan {
    Ref<TreeItem> content = make<TreeItem>("root");
    Ref<TreeItem> a, b, c, d, e;
    Plan()
    {
        a = content->add("a");
        b = a->add("b");
        c = a->add("c");
        d = c->add("d");
        e = content->add("e");
    }
};

TEST(TYTreeNode, FollowsTheModelsChildrenInModelOrder)
{
    Plan plan;
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    TYTreeNode& root = *controller->rootNode();
    EXPECT_EQ(outline(root), "a(b c(d)) e");
    plan.a->insert(plan.e, 1);
    EXPECT_EQ(outline(root), "a(b e c(d))");
    plan.c->remove(plan.d);
    controller->arrangeTree();
    EXPECT_EQ(outline(root), "a(b e c)");
    plan.content->insert(plan.c, 0);
    controller->arrangeTree();
    EXPECT_EQ(outline(root), "c a(b e)");
    // A leaf with no children binding: loaded, empty, shared by nobody.
    TYTreeNode* leaf = nodeTitled(root, "b");
    EXPECT_TRUE(leaf->isLeaf());
    EXPECT_TRUE(leaf->hasLoadedChildNodes());
}

TEST(TYTreeNode, SendsChildNodesNoticesOnlyAfterTheFirstLoad)
{
    Plan plan;
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    TYTreeNode* a = nodeTitled(*controller->rootNode(), "a");
    std::vector<std::pair<KeyValueChange, std::vector<size_t>>> heard;
    a->childNodes();
    a->addObserver([&heard](const KeyValueChangeInfo& info) { heard.push_back({info.kind, info.indexes}); }, "childNodes");
    plan.a->add("x");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, KeyValueChange::Insertion);
    EXPECT_EQ(heard[0].second, std::vector<size_t>{2});
    heard.clear();
    plan.a->remove(plan.b);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, KeyValueChange::Removal);
    EXPECT_EQ(heard[0].second, std::vector<size_t>{0});
}

TEST(TYTreeNode, FilterShowsMatchesWithTheirAncestorsAndSubtrees)
{
    Plan plan;
    plan.content->add("f")->add("g");
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    controller->matching = {"c"};
    controller->applyFilter(true);
    TYTreeNode& root = *controller->rootNode();
    // c matches: its group a is shown; the leaves b, d and e are hidden, and
    // f is a neutral group with nothing shown below it.
    EXPECT_EQ(outline(root), "a(c)");
    EXPECT_TRUE(root.hasAnyHiddenDescendants());
    EXPECT_EQ(nodeTitled(root, "b"), nullptr);
    controller->applyFilter(false);
    EXPECT_EQ(outline(root), "a(b c(d)) e f(g)");
}

TEST(TYTreeNode, SortsByDescriptorsWithModelOrderBreakingTies)
{
    Plan plan;
    plan.content->add("b2");
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    controller->setSortDescriptors({{"title", false, nullptr}});
    TYTreeNode& root = *controller->rootNode();
    EXPECT_EQ(outline(root), "e b2 a(c(d) b)");
    // A change of the sort key re-sorts at the next arrangement.
    plan.b->setTitle("z");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outline(root), "e b2 a(z c(d))");
    controller->setSortDescriptors({});
    EXPECT_EQ(outline(root), "a(z c(d)) e b2");
}

TEST(TYTreeNode, MarksCoalesceIntoOneQueuedArrangement)
{
    Plan plan;
    struct Counting : TestController {
        void didArrangeTree() override { ++arranged; }
        int arranged = 0;
    };
    auto controller = make<Counting>();
    controller->setContent(plan.content);
    RunLoop::main().runUntilIdle();
    controller->arranged = 0;
    nodeTitled(*controller->rootNode(), "b")->setNeedsArrangement();
    nodeTitled(*controller->rootNode(), "d")->setNeedsArrangement();
    EXPECT_TRUE(controller->arrangeTreeQueued());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(controller->arranged, 1);
    // An arrangement run before the queued one leaves it nothing to do.
    nodeTitled(*controller->rootNode(), "b")->setNeedsArrangement();
    controller->arrangeTree();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(controller->arranged, 2);
}

TEST(TYTreeNode, NavigatesInDisplayOrder)
{
    Plan plan;
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    TYTreeNode& root = *controller->rootNode();
    TYTreeNode* a = nodeTitled(root, "a");
    TYTreeNode* c = nodeTitled(root, "c");
    TYTreeNode* d = nodeTitled(root, "d");
    EXPECT_EQ(root.depth(), 0u);
    EXPECT_EQ(d->depth(), 3u);
    EXPECT_EQ(*d->indexPath(), (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(root.indexPath()->size(), 0u);
    EXPECT_EQ(a->previousVisibleNode(), nullptr);
    EXPECT_EQ(d->nextVisibleNode()->valueForKey("title").stringValue(), "e");
    EXPECT_EQ(nodeTitled(root, "e")->previousVisibleNode(), d);
    controller->expansion.collapsed.insert(c);
    EXPECT_EQ(c->nextVisibleNode()->valueForKey("title").stringValue(), "e");
    EXPECT_EQ(c->lastRevealedDescendant(), c);
    EXPECT_EQ(a->compareByIndexPath(*d), -1);
    EXPECT_TRUE(d->isDescendantOfNode(d));
    EXPECT_EQ(TYTreeNode::topNodesForNodes({Ref<TYTreeNode>(d), Ref<TYTreeNode>(a)}).front().get(), a);
    EXPECT_EQ(TYTreeNode::bottomNodesForNodes({Ref<TYTreeNode>(a), Ref<TYTreeNode>(d)}).front().get(), d);

    std::vector<std::string> seen;
    auto title = [](TYTreeNode& n) { return n.isRootNode() ? std::string("root") : n.valueForKey("title").stringValue(); };
    EXPECT_TRUE(root.apply([&](TYTreeNode& n) {
        seen.push_back(title(n));
        return title(n) == "c" ? 1 : 0;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "a", "b", "c", "e"}));
    seen.clear();
    EXPECT_TRUE(nodeTitled(root, "b")->visitTree(false, [&](TYTreeNode& n) {
        seen.push_back(title(n));
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "d", "e"}));
    seen.clear();
    EXPECT_TRUE(nodeTitled(root, "e")->visitTree(true, [&](TYTreeNode& n) {
        seen.push_back(title(n));
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"e", "d", "c", "b", "a", "root"}));
}

// A plan can nest far deeper than recursion would survive: building,
// arranging, walking, filtering, summarising and dropping such a tree use
// explicit stacks.
TEST(TYTreeNode, VeryDeepTreesNeedNoRecursion)
{
    auto content = make<TreeItem>("root");
    Ref<TreeItem> item = content;
    const int depth = 50000;
    for (int i = 0; i < depth; ++i)
        item = item->add("n" + std::to_string(i), Value(1));
    auto controller = make<TestController>();
    controller->setContent(content);
    controller->rootNode()->populateDescendants();
    size_t count = 0;
    controller->rootNode()->apply([&count](TYTreeNode&) {
        ++count;
        return 0;
    });
    EXPECT_EQ(count, size_t(depth) + 1);
    controller->matching = {"n" + std::to_string(depth - 1)};
    controller->applyFilter(true);
    TYTreeNode* deepest = controller->rootNode();
    while (!deepest->childNodes().empty())
        deepest = deepest->childNodes().front().get();
    EXPECT_EQ(deepest->depth(), size_t(depth));
    const std::string sum = controller->summaryKeyByComputingSummary(make<TYTotalSummary>(), "value");
    EXPECT_EQ(controller->rootNode()->valueForKey(sum).doubleValue(), 1);
    controller->setContent(nullptr);
}

TEST(TYTreeNodeInsertionLocation, IsAValueThatKnowsWhetherItStillFits)
{
    Plan plan;
    auto controller = make<TestController>();
    controller->setContent(plan.content);
    TYTreeNode* a = nodeTitled(*controller->rootNode(), "a");
    using Location = TYTreeNodeInsertionLocation;
    Ref<Location> onParent = Location::locationWithParent(a);
    EXPECT_TRUE(onParent->isOnParent());
    EXPECT_EQ(onParent->effectiveChildIndex(), 2u);
    EXPECT_FALSE(Location::none()->isOnParent());
    EXPECT_FALSE(Location::locationWithParent(nullptr)->isNone());
    EXPECT_FALSE(Location::locationWithParent(nullptr)->isCurrentlyValid());
    EXPECT_TRUE(Location::locationWithParent(a, 2, 0)->isEqual(*Location::locationWithParent(a, 2, 1)));
    EXPECT_EQ(Location::locationAfterNode(*nodeTitled(*controller->rootNode(), "c"))->childIndex(), 2u);
    EXPECT_TRUE(Location::locationWithParent(a, 2)->isCurrentlyValid());
    EXPECT_FALSE(Location::locationWithParent(a, 3)->isCurrentlyValid());
    Ref<TYTreeNode> kept(a);
    plan.content->remove(plan.a);
    EXPECT_FALSE(Location::locationWithParent(kept.get(), 0)->isCurrentlyValid());
}

} // namespace
} // namespace zk
