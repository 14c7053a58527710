#pragma once
// A small outline for the pasteboard and scripting tests: items a (a1, a2),
// b, c under a root, shown by a controller that copies items as their
// titles and pastes titles as new items.

#include "DataTypes/TYPasteboard.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/tests/TreeItem.h"
#include "ViewTypes/Scripting/TYScriptObjects.h"
#include "ViewTypes/TYTreePasteboard.h"

#include <gtest/gtest.h>

namespace zk::test {

inline constexpr const char* ItemsType = "com.example.items";

// Items that describe themselves to scripts: 'pnam' is the title.
class ScriptItem : public TreeItem, public TYScriptClassDescription {
public:
    using TreeItem::TreeItem;
    TYFourCharCode scriptClassCode() const override { return TYCode("item"); }
    std::optional<std::string> scriptKeyForCode(TYFourCharCode code) const override
    {
        if (code == TYCode("pnam"))
            return "title";
        return std::nullopt;
    }
};

class Expansion : public TYTreeNodeExpansionState {
public:
    unsigned answer = 2;
    bool expanded = false;
    bool canNodeHaveExpansion(TYTreeNode&, bool) override { return true; }
    bool isNodeExpanded(TYTreeNode&) override { return expanded; }
    unsigned setNodeExpanded(TYTreeNode&, bool e) override
    {
        if (answer == 2)
            expanded = e;
        return answer;
    }
    bool isNodeNoteExpanded(TYTreeNode&) override { return false; }
    unsigned setNodeNoteExpanded(TYTreeNode&, bool) override { return answer; }
};

class HostController : public ItemTreeController, public TYTreePasteboardSupport {
public:
    Expansion expansion;
    bool hasExpansion = true;
    TYTreeNodeExpansionState* expansionState() override { return hasExpansion ? &expansion : nullptr; }
    TYPasteboardTypes writablePasteboardTypes() override { return {ItemsType, TYPasteboardTypeString}; }
    TYPasteboardTypes acceptedPasteboardTypesForLocation(const TYTreeNodeInsertionLocation& location) override
    {
        return location.isNone() ? TYPasteboardTypes{ItemsType} : TYPasteboardTypes{ItemsType, TYPasteboardTypeString};
    }
    bool copyNodes(const TYTreeNodes& nodes, TYPasteboard& pasteboard, const TYPasteboardTypes& types, Error*) override
    {
        std::string titles;
        for (const Ref<TYTreeNode>& node : nodes)
            titles += (titles.empty() ? "" : ",") + node->valueForKey("title").stringValue();
        for (const std::string& type : types)
            pasteboard.setString(titles, type);
        return true;
    }
    std::optional<ValueArray> pasteItemsFromPasteboard(TYPasteboard& pasteboard, TYDraggingInfo*,
                                                       const TYTreeNodeInsertionLocation& location, bool,
                                                       Error* error) override
    {
        std::optional<std::string> titles = pasteboard.stringForType(ItemsType);
        if (!titles) {
            fail(error, "test", 1, "nothing to paste");
            return std::nullopt;
        }
        auto* parent = static_cast<TreeItem*>(location.parentNode()->directlyRepresentedObject());
        auto item = make<ScriptItem>(*titles);
        parent->insert(item, location.childIndex());
        return ValueArray{Value(Ref<Object>(item))};
    }
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        content = make<ScriptItem>("root");
        for (const char* title : {"a", "b", "c"})
            content->insert(make<ScriptItem>(title), content->items().size());
        for (const char* title : {"a1", "a2"})
            content->items()[0]->insert(make<ScriptItem>(title), content->items()[0]->items().size());
        controller = make<HostController>();
        controller->setContent(content);
        controller->rootNode()->populateDescendants();
        controller->arrangeTree();
    }
    TYTreeNode* node(const std::string& title) { return nodeTitled(*controller->rootNode(), title); }
    TreeItem* item(const std::string& title)
    {
        return static_cast<TreeItem*>(node(title)->directlyRepresentedObject());
    }
    static Value of(Object* object) { return Value(Ref<Object>(object)); }
    std::string selection()
    {
        std::vector<std::string> titles;
        for (const auto& [key, selected] : controller->selectedNodes())
            titles.push_back(selected->valueForKey("title").stringValue());
        std::sort(titles.begin(), titles.end());
        std::string text;
        for (const std::string& title : titles)
            text += (text.empty() ? "" : " ") + title;
        return text;
    }

    Ref<ScriptItem> content;
    Ref<HostController> controller;
};

} // namespace zk::test
