#pragma once
// Tree nodes as scriptable objects: their object specifiers, elements
// (child trees, descendants by pre-order index), properties (name,
// identifier, value, ancestors, leaves, siblings, selected trees, selection,
// expansion, pasteboard types) and the commands they take.
//
// Reads of indexes and child lists arrange the tree first, so that a
// script sees the arranged, filtered order the user sees.

#include "DataTypes/TYTreeNode.h"
#include "ViewTypes/Scripting/TYScriptObjects.h"

#include <optional>

namespace zk {

class TYSetScriptCommand;
class TYSelectScriptCommand;
class TYPasteboardPasteScriptCommand;

// A found position in a tree: a parent and a child index; no parent and
// TYNotFound when nothing was found.
struct TYTreeNodeLocation {
    Ref<TYTreeNode> parent;
    size_t childIndex = TYNotFound;
};

// Stands for the value of a node whose model object cannot name itself:
// names it as the "scriptValue" property of the node.
class TYTreeNodeScriptValueProxy : public Object, public TYScriptNameable {
public:
    explicit TYTreeNodeScriptValueProxy(Ref<TYTreeNode> node) : node_(std::move(node)) {}
    const Ref<TYTreeNode>& node() const { return node_; }
    Ref<TYObjectSpecifier> objectSpecifier() override;

private:
    Ref<TYTreeNode> node_;
};

// A pasteboard type as a script sees it.
struct TYPasteboardTypeRecord {
    std::string type;
    std::string description;
    friend bool operator==(const TYPasteboardTypeRecord&, const TYPasteboardTypeRecord&) = default;
};

// Descriptions of uniform types, by identifier, for the records above.
void TYRegisterPasteboardTypeDescription(const std::string& type, std::string description);

namespace TYTreeNodeScripting {

Ref<TYObjectSpecifier> objectSpecifier(TYTreeNode& node);
// Null for the missing value.
Value scriptName(TYTreeNode& node);
Value scriptIdentifier(TYTreeNode& node);
Value scriptValue(TYTreeNode& node);
TYTreeNodes scriptChildNodes(TYTreeNode& node);
size_t countOfScriptChildNodes(TYTreeNode& node);
TYTreeNode* valueInScriptChildNodesAtIndex(TYTreeNode& node, size_t index);
TYTreeNodes scriptDescendants(TYTreeNode& node);
TYTreeNode* valueInScriptDescendantsAtIndex(TYTreeNode& node, size_t index);
TYTreeNodeLocation convertDescendantIndexToTreeNodeLocation(TYTreeNode& node, size_t index);
TYTreeNodes scriptAncestorTrees(TYTreeNode& node);
TYTreeNodes scriptLeafTrees(TYTreeNode& node);
TYTreeNodes scriptPrecedingSiblingTrees(TYTreeNode& node);
TYTreeNodes scriptFollowingSiblingTrees(TYTreeNode& node);
TYTreeNodes scriptSelectedTrees(TYTreeNode& node);
bool scriptSelected(TYTreeNode& node);
void setScriptSelected(TYTreeNode& node, bool selected);
std::vector<TYPasteboardTypeRecord> scriptWritablePasteboardTypes(TYTreeNode& node);
std::vector<TYPasteboardTypeRecord> scriptReadablePasteboardTypes(TYTreeNode& node);
// Errors go to the current command.
bool scriptExpanded(TYTreeNode& node);
void setScriptExpanded(TYTreeNode& node, bool expanded);
bool scriptNoteExpanded(TYTreeNode& node);
void setScriptNoteExpanded(TYTreeNode& node, bool expanded);

// Forwarded to the node's controller after arranging.
Value handleSetScriptCommand(TYTreeNode& node, TYSetScriptCommand& command);
Value handleSelectScriptCommand(TYTreeNode& node, TYSelectScriptCommand& command);
Value handlePasteScriptCommand(TYTreeNode& node, TYPasteboardPasteScriptCommand& command);
// Adding to and removing from "scriptSelectedTrees".
void addObjects(TYTreeNode& node, const ValueArray& objects, const std::string& toPropertyWithKey,
                TYScriptCommand& command);
void removeObjects(TYTreeNode& node, const ValueArray& objects, const std::string& fromPropertyWithKey,
                   TYScriptCommand& command);

} // namespace TYTreeNodeScripting

// The node's script keys by name ("scriptChildNodes", "scriptValue", ...);
// `handled` tells whether the key is one of them.
Value TYTreeNodeScriptValueForKey(TYTreeNode& node, const std::string& key, bool* handled);

} // namespace zk
