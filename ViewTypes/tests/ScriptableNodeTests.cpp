#include "ScriptFixture.h"
#include "ViewTypes/Scripting/TYTreeNodeScripting.h"

namespace zk {
namespace {

using test::ScriptTest;
namespace S = TYTreeNodeScripting;

std::string titles(const TYTreeNodes& nodes)
{
    std::string text;
    for (const Ref<TYTreeNode>& node : nodes)
        text += (text.empty() ? "" : " ") + node->valueForKey("title").stringValue();
    return text;
}

TEST_F(ScriptTest, ElementsAndRelativesInArrangedOrder)
{
    TYTreeNode& root = *controller->rootNode();
    EXPECT_EQ(titles(S::scriptChildNodes(root)), "a b c");
    EXPECT_EQ(titles(S::scriptDescendants(root)), "a a1 a2 b c");
    EXPECT_EQ(S::valueInScriptDescendantsAtIndex(root, 0), node("a"));
    EXPECT_EQ(S::valueInScriptDescendantsAtIndex(root, 2), node("a2"));
    EXPECT_EQ(S::valueInScriptDescendantsAtIndex(root, 4), node("c"));
    EXPECT_EQ(S::valueInScriptDescendantsAtIndex(root, 5), nullptr);
    const TYTreeNodeLocation location = S::convertDescendantIndexToTreeNodeLocation(root, 9);
    EXPECT_EQ(location.parent, nullptr);
    EXPECT_EQ(location.childIndex, TYNotFound);

    EXPECT_TRUE(S::scriptAncestorTrees(root).empty());
    EXPECT_EQ(S::scriptAncestorTrees(*node("b")), (TYTreeNodes{Ref<TYTreeNode>(&root)}));
    EXPECT_EQ(S::scriptAncestorTrees(*node("a2")).size(), 2u);
    EXPECT_EQ(titles(S::scriptLeafTrees(root)), "a1 a2 b c");
    EXPECT_TRUE(S::scriptLeafTrees(*node("b")).empty());
    EXPECT_TRUE(S::scriptPrecedingSiblingTrees(*node("a")).empty());
    EXPECT_EQ(titles(S::scriptPrecedingSiblingTrees(*node("c"))), "a b");
    EXPECT_EQ(titles(S::scriptFollowingSiblingTrees(*node("a"))), "b c");
    EXPECT_TRUE(S::scriptFollowingSiblingTrees(*node("c")).empty());
    EXPECT_TRUE(S::scriptFollowingSiblingTrees(root).empty());

    // The index follows the arranged order: a sort changes it.
    controller->setSortDescriptors({{"title", false, nullptr}});
    EXPECT_EQ(S::valueInScriptChildNodesAtIndex(root, 0), node("c"));
    EXPECT_EQ(S::countOfScriptChildNodes(root), 3u);
}

TEST_F(ScriptTest, SpecifiersNamesAndValues)
{
    Ref<TYObjectSpecifier> specifier = S::objectSpecifier(*node("a2"));
    ASSERT_TRUE(specifier);
    EXPECT_EQ(specifier->key(), "scriptChildNodes");
    EXPECT_EQ(specifier->index(), 1u);
    EXPECT_EQ(specifier->objectsByEvaluatingSpecifier(), of(node("a2")));
    EXPECT_EQ(S::objectSpecifier(*controller->rootNode())->namedObject().get(), controller.get());

    EXPECT_EQ(S::scriptName(*node("b")), Value("b"));
    EXPECT_EQ(S::scriptIdentifier(*node("b")), Value()) << "no identifier key";
    // Items that cannot name themselves give a proxy naming the property.
    Value value = S::scriptValue(*node("b"));
    auto* proxy = dynamic_cast<TYTreeNodeScriptValueProxy*>(value.objectValue().get());
    ASSERT_TRUE(proxy);
    Ref<TYObjectSpecifier> valueSpecifier = proxy->objectSpecifier();
    EXPECT_EQ(valueSpecifier->key(), "scriptValue");
    EXPECT_EQ(valueSpecifier->containerSpecifier()->objectsByEvaluatingSpecifier(), of(node("b")));

    // A model object without a scripting class has no name.
    auto plain = make<test::TreeItem>("plain");
    content->insert(plain, 0);
    controller->arrangeTree();
    EXPECT_EQ(S::scriptName(*controller->nodeForObject(plain)), Value());
}

TEST_F(ScriptTest, SelectionThroughNodes)
{
    TYScriptCommand command("add");
    S::addObjects(*node("a"), {of(node("a1")), of(node("a"))}, "scriptSelectedTrees", command);
    EXPECT_FALSE(command.hasScriptError());
    EXPECT_EQ(selection(), "a a1");
    EXPECT_EQ(titles(S::scriptSelectedTrees(*controller->rootNode())), "a a1");
    EXPECT_EQ(titles(S::scriptSelectedTrees(*node("a"))), "a1");
    EXPECT_TRUE(S::scriptSelected(*node("a1")));

    // Adding a node outside the subtree fails and selects nothing.
    S::addObjects(*node("a"), {of(node("a2")), of(node("b"))}, "scriptSelectedTrees", command);
    EXPECT_EQ(command.scriptErrorNumber(), TYArgumentsWrongScriptError);
    EXPECT_EQ(command.scriptErrorString(), "Tried to add a non-descendant tree to the selected trees.");
    EXPECT_EQ(selection(), "a a1");

    // Removing skips nodes outside the subtree; model objects name nodes.
    TYScriptCommand remove("remove");
    controller->addSelectedNodesObject(node("b"));
    S::removeObjects(*node("a"), {of(node("b")), of(item("a1")), of(node("a"))}, "scriptSelectedTrees", remove);
    EXPECT_FALSE(remove.hasScriptError());
    EXPECT_EQ(selection(), "b");

    S::removeObjects(*node("a"), {}, "scriptChildNodes", remove);
    EXPECT_EQ(remove.scriptErrorNumber(), TYKeySpecifierEvaluationScriptError);
    EXPECT_EQ(remove.scriptErrorString(), "Unrecognized container property 'scriptChildNodes'");

    S::setScriptSelected(*node("c"), true);
    S::setScriptSelected(*node("b"), false);
    EXPECT_EQ(selection(), "c");
}

TEST_F(ScriptTest, ExpansionAndPasteboardTypes)
{
    TYScriptCommand command("set");
    TYScriptCommand::Executing executing(command);
    S::setScriptExpanded(*node("a"), true);
    EXPECT_TRUE(S::scriptExpanded(*node("a")));
    EXPECT_FALSE(command.hasScriptError());

    controller->expansion.answer = 1;  // the node has no row
    S::setScriptExpanded(*node("a"), false);
    EXPECT_EQ(command.scriptErrorNumber(), TYReceiversCantHandleCommandScriptError);
    EXPECT_EQ(command.scriptErrorString(), "Expansion of tree cannot be modified.");
    S::setScriptNoteExpanded(*node("a"), true);
    EXPECT_EQ(command.scriptErrorString(), "Expansion of note cannot be modified.");
    controller->hasExpansion = false;
    EXPECT_FALSE(S::scriptNoteExpanded(*node("a")));
    EXPECT_EQ(command.scriptErrorString(), "Expansion of note cannot be determined.");

    TYRegisterPasteboardTypeDescription(test::ItemsType, "Example items");
    EXPECT_EQ(S::scriptWritablePasteboardTypes(*node("a")),
              (std::vector<TYPasteboardTypeRecord>{{test::ItemsType, "Example items"},
                                                   {TYPasteboardTypeString, TYPasteboardTypeString}}));
    EXPECT_EQ(S::scriptReadablePasteboardTypes(*node("a")).size(), 1u);
}

} // namespace
} // namespace zk
