#include "ScriptFixture.h"
#include "ViewTypes/TYViewTypesError.h"

namespace zk {
namespace {

using test::ScriptTest;

TEST(TreePasteboard, ControllerWithoutContractOffersNothing)
{
    auto content = make<test::TreeItem>("root");
    content->insert(make<test::TreeItem>("a"), 0);
    auto controller = make<test::ItemTreeController>();
    controller->setContent(content);
    TYTreeNodes nodes{Ref<TYTreeNode>(controller->rootNode()->childNodeAtIndex(0))};
    EXPECT_TRUE(TYAcceptedPasteboardTypes(*controller).empty());
    EXPECT_TRUE(TYWritablePasteboardTypesForNodes(*controller, nodes).empty());
    TYMemoryPasteboard pasteboard;
    Error error;
    EXPECT_FALSE(TYCopyNodesToPasteboard(*controller, nodes, pasteboard, {"x"}, &error));
    EXPECT_FALSE(error.isSet()) << "copying leaves the error alone";

    error = Error("earlier", 7, "before");
    EXPECT_FALSE(TYPasteItemsFromPasteboard(*controller, pasteboard, nullptr, *TYTreeNodeInsertionLocation::none(), false,
                                            &error));
    EXPECT_EQ(error.domain, TYViewTypesErrorDomain);
    EXPECT_EQ(error.code, TYViewTypesNoPastingSupportError);
    EXPECT_TRUE(error.localizedDescription.starts_with("No pasting support implemented for <test::ItemTreeController: "))
        << error.localizedDescription;
    EXPECT_NE(error.userInfo["NSUnderlyingError"].find("before"), std::string::npos);
}

TEST_F(ScriptTest, WritableTypesForNodesAndAcceptedTypes)
{
    EXPECT_EQ(TYWritablePasteboardTypesForNodes(*controller, {Ref<TYTreeNode>(node("b"))}),
              (TYPasteboardTypes{test::ItemsType, TYPasteboardTypeString}));
    EXPECT_TRUE(TYWritablePasteboardTypesForNodes(*controller, {}).empty());
    // The empty location's answer, whatever a location would get.
    EXPECT_EQ(TYAcceptedPasteboardTypes(*controller), (TYPasteboardTypes{test::ItemsType}));
    EXPECT_EQ(TYAcceptedPasteboardTypes(*controller, *TYTreeNodeInsertionLocation::locationWithParent(node("a"), 0)).size(), 2u);
    // Drags pass through unchanged by default.
    auto location = TYTreeNodeInsertionLocation::locationWithParent(node("a"), 1);
    EXPECT_EQ(controller->draggingLocation(nullptr, location), location);
    EXPECT_EQ(controller->allowedDragOperations(nullptr, 5u, *location), 5u);
}

} // namespace
} // namespace zk
