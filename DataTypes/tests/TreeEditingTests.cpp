#include "DataTypes/TYSelection.h"
#include "DataTypes/TYTreeEditor.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "TreeItem.h"

#include <gtest/gtest.h>

#include <set>

namespace zk {
namespace {

using test::EditingItemController;
using test::nodeTitled;
using test::outline;
using test::TreeItem;

class Editing : public ::testing::Test {
protected:
    void SetUp() override
    {
        content = make<TreeItem>("root");
        for (const char* title : {"a", "b", "c", "d"})
            content->add(title);
        content->items()[0]->add("a1");
        controller = make<EditingItemController>();
        controller->setContent(content);
    }
    TYTreeNode* node(const std::string& title) { return nodeTitled(*controller->rootNode(), title); }
    TYTreeNodes nodes(std::initializer_list<const char*> titles)
    {
        TYTreeNodes list;
        for (const char* title : titles)
            list.push_back(Ref<TYTreeNode>(node(title)));
        return list;
    }
    std::string tree() { return outline(*controller->rootNode()); }

    Ref<TreeItem> content;
    Ref<EditingItemController> controller;
};

TEST_F(Editing, IndentOutdentAndReorganizeMoveRunsOfSiblings)
{
    Error error;
    EXPECT_TRUE(controller->indentNodes(nodes({"b", "c"}), nullptr, &error));
    EXPECT_EQ(tree(), "a(a1 b c) d");
    EXPECT_TRUE(controller->outdentNodes(nodes({"a1"}), nullptr, &error));
    EXPECT_EQ(tree(), "a a1(b c) d") << "the followers become the outdented node's children";
    EXPECT_TRUE(controller->reorganizeUp(nodes({"d"}), nullptr, &error));
    EXPECT_EQ(tree(), "a d a1(b c)");
    EXPECT_TRUE(controller->reorganizeDown(nodes({"a"}), nullptr, &error));
    EXPECT_EQ(tree(), "d a a1(b c)");
    EXPECT_TRUE(controller->reorganizeLeft(nodes({"c"}), nullptr, &error));
    EXPECT_EQ(tree(), "d a a1(b) c");
    // Of the first and the third child only the third can indent.
    EXPECT_TRUE(controller->indentNodes(nodes({"d", "a1"}), nullptr, &error));
    EXPECT_EQ(tree(), "d a(a1(b)) c");
}

TEST_F(Editing, MovesThatCannotHappenReportWhy)
{
    struct Case {
        const char* what;
        std::function<bool(Error*)> run;
        long code;
        const char* suggestion;
    };
    const Case cases[] = {
        {"indent the first child", [&](Error* e) { return controller->indentNodes(nodes({"a"}), nullptr, e); }, 2,
         "No items were valid for the move operation."},
        {"up from the first child", [&](Error* e) { return controller->reorganizeUp(nodes({"a"}), nullptr, e); }, 2,
         "No items were valid for the move operation."},
        {"down from the last child", [&](Error* e) { return controller->reorganizeDown(nodes({"d"}), nullptr, e); }, 2,
         "No items were valid for the move operation."},
        {"outdent a top-level row", [&](Error* e) { return controller->outdentNodes(nodes({"b"}), nullptr, e); }, 2,
         "No items were valid for the move operation."},
        {"indent nothing", [&](Error* e) { return controller->indentNodes({}, nullptr, e); }, 2,
         "No items were valid for the move operation."},
        {"group nothing", [&](Error* e) { return controller->groupNodes({}, TYTreeNodeInsertionLocation::none(), nullptr, e); },
         4, ""},
    };
    const std::string before = tree();
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(c.run(&error)) << c.what;
        EXPECT_EQ(error.domain, TYDataTypesErrorDomain) << c.what;
        EXPECT_EQ(error.code, c.code) << c.what;
        if (*c.suggestion) {
            EXPECT_EQ(error.userInfo["NSLocalizedRecoverySuggestion"], c.suggestion) << c.what;
        }
        EXPECT_EQ(tree(), before) << c.what;
    }
    // A plain controller refuses every model change.
    auto plain = make<TYTreeController>();
    plain->setChildrenKeyPath("children");
    plain->setContent(content);
    Error error;
    EXPECT_FALSE(plain->deleteNodes({Ref<TYTreeNode>(nodeTitled(*plain->rootNode(), "b"))}, nullptr, &error));
    EXPECT_EQ(error.code, 3072);
}

TEST_F(Editing, AddGroupUngroupAndDelete)
{
    Error error;
    controller->setSelectedNodes(nodes({"b"}));
    Ref<TYTreeNodeInsertionLocation> location = controller->nodeInsertionLocation(nullptr, TYTreeInsertionCommand::AddItem);
    EXPECT_EQ(location->childIndex(), 2u);
    TYTreeNode* added = controller->addItemAtLocation(*location, nullptr, &error);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(tree(), "a(a1) b new 1 c d");

    EXPECT_TRUE(controller->groupNodes(nodes({"c", "d"}), TYTreeNodeInsertionLocation::locationOfNode(*node("c")), nullptr, &error));
    EXPECT_EQ(tree(), "a(a1) b new 1 new 2(c d)");
    EXPECT_TRUE(controller->ungroupNodes(nodes({"new 2"}), &error));
    EXPECT_EQ(tree(), "a(a1) b new 1 new 2 c d");

    // Deleting a parent with its child deletes the parent alone, then
    // selects the node asked for.
    EXPECT_TRUE(controller->deleteNodes(nodes({"a", "a1"}), node("d"), &error));
    EXPECT_EQ(tree(), "b new 1 new 2 c d");
    EXPECT_TRUE(controller->isNodeSelected(node("d")));

    // A location whose parent has gone is refused.
    Ref<TYTreeNodeInsertionLocation> stale = TYTreeNodeInsertionLocation::locationWithParent(node("c"), 0);
    EXPECT_TRUE(controller->deleteNodes(nodes({"c"}), nullptr, &error));
    EXPECT_EQ(controller->addItemAtLocation(*stale, nullptr, &error), nullptr);
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.localizedDescription, "A previous edit has made the add location invalid");
}

TEST_F(Editing, InsertionLocationsFollowTheSelection)
{
    using C = TYTreeInsertionCommand;
    EXPECT_TRUE(controller->nodeInsertionLocation(nullptr, C::Group)->isNone());
    EXPECT_FALSE(controller->canPerformNodeInsertion(C::Group, nullptr));
    EXPECT_EQ(controller->nodeInsertionLocation(nullptr, C::GroupAllowingEmptySelection)->childIndex(), 4u);
    controller->setSelectedNodes(nodes({"a"}));
    Ref<TYTreeNodeInsertionLocation> above = controller->nodeInsertionLocation(nullptr, C::AddItemAbove);
    EXPECT_EQ(above->childIndex(), 0u);
    EXPECT_EQ(above->direction(), TYTreeNodeInsertionDirectionUp);
    EXPECT_EQ(controller->nodeInsertionLocation(nullptr, C::AddItemAndIndent)->parentNode(), node("a"));
    controller->setSelectedNodes(nodes({"a1"}));
    Ref<TYTreeNodeInsertionLocation> outdent = controller->nodeInsertionLocation(nullptr, C::AddItemAndOutdent);
    EXPECT_TRUE(outdent->parentNode()->isRootNode());
    EXPECT_EQ(outdent->childIndex(), 1u);
}

// The selection never holds a node that left the tree, even before the next
// arrangement; a moved object stays selected through its new node.
TEST_F(Editing, SelectionNeverHoldsRemovedNodes)
{
    controller->setSelectedNodes(nodes({"a1", "c"}));
    Ref<TreeItem> a1 = content->items()[0]->items()[0];
    content->items()[0]->remove(a1);
    for (const auto& [key, n] : controller->selectedNodes())
        EXPECT_TRUE(n->inTree());
    content->insert(a1, 4);
    controller->arrangeTree();
    std::set<std::string> titles;
    for (const auto& [key, n] : controller->selectedNodes()) {
        EXPECT_TRUE(n->inTree());
        titles.insert(n->valueForKey("title").stringValue());
    }
    EXPECT_EQ(titles, (std::set<std::string>{"a1", "c"}));
}

TEST_F(Editing, SelectionNeighboursAndMoves)
{
    EXPECT_TRUE(controller->selectedObjects().empty());
    bool possible = false;
    TYTreeNode* target = nullptr;
    controller->moveDown([&](bool ok, TYTreeNode* n) { possible = ok, target = n; });
    EXPECT_TRUE(possible);
    EXPECT_EQ(target, node("a"));
    controller->setSelectedNodes(nodes({"a"}));
    controller->moveUp([&](bool ok, TYTreeNode* n) { possible = ok, target = n; });
    EXPECT_FALSE(possible);
    // Nothing expanded: the next selectable after a is b.
    EXPECT_EQ(controller->closestSelectableNodeAfterSelectedNodes(), node("b"));
    controller->setSelectedNodes(nodes({"d"}));
    EXPECT_EQ(controller->closestSelectableNodeAfterSelectedNodes(), node("c"));
    // An unselectable node never joins the selection.
    struct Picky : EditingItemController {
        bool isNodeSelectable(TYTreeNode& n) override { return n.valueForKey("title").stringValue() != "b"; }
        void selectedNodesDidChange() override { ++changes; }
        int changes = 0;
    };
    auto picky = make<Picky>();
    picky->setContent(content);
    TYTreeNode* b = nodeTitled(*picky->rootNode(), "b");
    picky->addSelectedNodes({Ref<TYTreeNode>(b)});
    EXPECT_EQ(picky->selectedNodeCount(), 0u);
    EXPECT_EQ(picky->changes, 1);
    picky->setSelectedNodes({});
    EXPECT_EQ(picky->changes, 1) << "an equal selection changes nothing";
}

TEST(TYSelection, ComparesByIdentityAndDescribesItsRange)
{
    auto content = make<TreeItem>("root");
    content->add("x");
    auto controller = make<test::ItemTreeController>();
    controller->setContent(content);
    TYTreeNode* x = nodeTitled(*controller->rootNode(), "x");
    TYSelection a(x, "title");
    EXPECT_TRUE(a.isEqual(TYSelection(x, "title")));
    EXPECT_FALSE(a.isEqual(TYSelection(x, "title", {3, 0})));
    EXPECT_EQ(a.hash(), TYSelection(x, "title").hash());
    const std::string plain = TYSelection(x).shortDescription();
    EXPECT_TRUE(plain.ends_with(" range:all-scroll")) << plain;
    EXPECT_EQ(plain.find("column:"), std::string::npos);
    const std::string ranged = TYSelection(x, "title", {3, 0}).shortDescription();
    EXPECT_TRUE(ranged.ends_with(" range:{3, 0}")) << ranged;
}

} // namespace
} // namespace zk
