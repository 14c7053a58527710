#include "ViewTypes/Scripting/TYTreeNodeScripting.h"

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "Platform/Foundation/PropertyTable.h"
#include "ViewTypes/Scripting/TYTreeScriptCommands.h"
#include "ViewTypes/TYTreePasteboard.h"
#include "ViewTypes/TYViewTypesError.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace zk {

namespace {

void arrange(TYTreeNode& node)
{
    if (TYTreeController* controller = node.controller())
        controller->arrangeTree();
}

// Pre-order, the node itself excluded.
TYTreeNodes preorderDescendants(TYTreeNode& node)
{
    TYTreeNodes nodes;
    std::vector<TYTreeNode*> stack;
    const TYTreeNodes& top = node.childNodes();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TYTreeNode* next = stack.back();
        stack.pop_back();
        nodes.push_back(Ref<TYTreeNode>(next));
        const TYTreeNodes& children = next->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nodes;
}

ValueArray nodeValues(const TYTreeNodes& nodes)
{
    ValueArray values;
    values.reserve(nodes.size());
    for (const Ref<TYTreeNode>& node : nodes)
        values.push_back(Value(Ref<Object>(node)));
    return values;
}

void failOnCurrentCommand(int number, const char* message)
{
    if (TYScriptCommand* command = TYScriptCommand::currentCommand())
        command->setScriptError(number, TYViewTypesLocalized(message));
}

struct TypeDescriptions {
    std::mutex lock;
    std::unordered_map<std::string, std::string> byType;
};

TypeDescriptions& typeDescriptions()
{
    static auto* descriptions = new TypeDescriptions();
    return *descriptions;
}

std::vector<TYPasteboardTypeRecord> records(const TYPasteboardTypes& types)
{
    std::vector<TYPasteboardTypeRecord> list;
    TypeDescriptions& descriptions = typeDescriptions();
    std::lock_guard guard(descriptions.lock);
    for (const std::string& type : types) {
        auto it = descriptions.byType.find(type);
        list.push_back({type, it == descriptions.byType.end() ? type : it->second});
    }
    return list;
}

// The value of the key that a scriptable object's class gives for a code.
Value describedValue(TYTreeNode& node, TYFourCharCode code, bool fallBackToName)
{
    Ref<VFObject> object = node.transitivelyRepresentedObject();
    auto* description = dynamic_cast<TYScriptClassDescription*>(object.get());
    if (!description)
        return {};
    if (std::optional<std::string> key = description->scriptKeyForCode(code))
        return object->valueForKey(*key);
    if (fallBackToName && object->propertyTable().find("name"))
        return object->valueForKey("name");
    return {};
}

} // namespace

void TYRegisterPasteboardTypeDescription(const std::string& type, std::string description)
{
    TypeDescriptions& descriptions = typeDescriptions();
    std::lock_guard guard(descriptions.lock);
    descriptions.byType[type] = std::move(description);
}

Ref<TYObjectSpecifier> TYTreeNodeScriptValueProxy::objectSpecifier()
{
    return TYObjectSpecifier::property(TYTreeNodeScripting::objectSpecifier(*node_), "scriptValue");
}

namespace TYTreeNodeScripting {

Ref<TYObjectSpecifier> objectSpecifier(TYTreeNode& node)
{
    if (node.isRootNode()) {
        TYTreeController* controller = node.controller();
        if (!controller)
            return nullptr;
        if (auto* nameable = dynamic_cast<TYScriptNameable*>(controller))
            return nameable->objectSpecifier();
        return TYObjectSpecifier::object(Ref<Object>(Ref<TYTreeController>(controller)));
    }
    TYTreeNode* parent = node.parentNode();
    if (!parent)
        return nullptr;
    const size_t index = parent->indexOfChildNode(&node);
    Ref<TYObjectSpecifier> container = objectSpecifier(*parent);
    if (index == TYNotFound || !container)
        return nullptr;
    return TYObjectSpecifier::index(std::move(container), "scriptChildNodes", index);
}

Value scriptName(TYTreeNode& node) { return describedValue(node, TYCode("pnam"), true); }

Value scriptIdentifier(TYTreeNode& node) { return describedValue(node, TYCode("ID  "), false); }

Value scriptValue(TYTreeNode& node)
{
    Ref<VFObject> object = node.transitivelyRepresentedObject();
    if (!object)
        return {};
    if (dynamic_cast<TYScriptNameable*>(object.get()))
        return Value(Ref<Object>(object));
    return Value(Ref<Object>(make<TYTreeNodeScriptValueProxy>(Ref<TYTreeNode>(&node))));
}

TYTreeNodes scriptChildNodes(TYTreeNode& node)
{
    arrange(node);
    return node.childNodes();
}

size_t countOfScriptChildNodes(TYTreeNode& node)
{
    arrange(node);
    return node.countOfChildNodes();
}

TYTreeNode* valueInScriptChildNodesAtIndex(TYTreeNode& node, size_t index)
{
    arrange(node);
    return index < node.countOfChildNodes() ? node.childNodeAtIndex(index) : nullptr;
}

TYTreeNodes scriptDescendants(TYTreeNode& node)
{
    arrange(node);
    return preorderDescendants(node);
}

TYTreeNodeLocation convertDescendantIndexToTreeNodeLocation(TYTreeNode& node, size_t index)
{
    // Walks the pre-order until the index-th descendant.
    size_t running = 0;
    struct Frame {
        TYTreeNode* parent;
        size_t next;
    };
    std::vector<Frame> stack{{&node, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.parent->countOfChildNodes()) {
            stack.pop_back();
            continue;
        }
        const size_t childIndex = frame.next++;
        TYTreeNode* child = frame.parent->childNodeAtIndex(childIndex);
        if (running == index)
            return {Ref<TYTreeNode>(frame.parent), childIndex};
        ++running;
        stack.push_back({child, 0});
    }
    return {};
}

TYTreeNode* valueInScriptDescendantsAtIndex(TYTreeNode& node, size_t index)
{
    arrange(node);
    const TYTreeNodeLocation location = convertDescendantIndexToTreeNodeLocation(node, index);
    if (!location.parent || location.childIndex == TYNotFound)
        return nullptr;
    return location.parent->childNodeAtIndex(location.childIndex);
}

TYTreeNodes scriptAncestorTrees(TYTreeNode& node)
{
    arrange(node);
    TYTreeNodes ancestors;
    for (TYTreeNode* parent = node.parentNode(); parent; parent = parent->parentNode())
        ancestors.push_back(Ref<TYTreeNode>(parent));
    return ancestors;
}

TYTreeNodes scriptLeafTrees(TYTreeNode& node)
{
    arrange(node);
    TYTreeNodes leaves;
    for (Ref<TYTreeNode>& descendant : preorderDescendants(node)) {
        if (descendant->countOfChildNodes() == 0)
            leaves.push_back(std::move(descendant));
    }
    return leaves;
}

TYTreeNodes scriptPrecedingSiblingTrees(TYTreeNode& node)
{
    arrange(node);
    TYTreeNode* parent = node.parentNode();
    if (!parent)
        return {};
    const size_t index = parent->indexOfChildNode(&node);
    return index == TYNotFound ? TYTreeNodes() : parent->childNodesInRange(0, index);
}

TYTreeNodes scriptFollowingSiblingTrees(TYTreeNode& node)
{
    arrange(node);
    TYTreeNode* parent = node.parentNode();
    if (!parent)
        return {};
    const size_t index = parent->indexOfChildNode(&node);
    if (index == TYNotFound)
        return {};
    return parent->childNodesInRange(index + 1, parent->countOfChildNodes() - index - 1);
}

TYTreeNodes scriptSelectedTrees(TYTreeNode& node)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    if (!controller)
        return {};
    TYTreeNodes selected;
    for (Ref<TYTreeNode>& descendant : preorderDescendants(node)) {
        if (controller->isNodeSelected(descendant.get()))
            selected.push_back(std::move(descendant));
    }
    return selected;
}

bool scriptSelected(TYTreeNode& node)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    return controller && controller->isNodeSelected(&node);
}

void setScriptSelected(TYTreeNode& node, bool selected)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    if (!controller)
        return;
    if (selected)
        controller->addSelectedNodesObject(&node);
    else
        controller->removeSelectedNodesObject(&node);
}

std::vector<TYPasteboardTypeRecord> scriptWritablePasteboardTypes(TYTreeNode& node)
{
    TYTreeController* controller = node.controller();
    return controller ? records(TYWritablePasteboardTypes(*controller)) : std::vector<TYPasteboardTypeRecord>();
}

std::vector<TYPasteboardTypeRecord> scriptReadablePasteboardTypes(TYTreeNode& node)
{
    TYTreeController* controller = node.controller();
    return controller ? records(TYAcceptedPasteboardTypes(*controller)) : std::vector<TYPasteboardTypeRecord>();
}

static TYTreeNodeExpansionState* expansionStateOf(TYTreeNode& node)
{
    TYTreeController* controller = node.controller();
    return controller ? controller->expansionState() : nullptr;
}

bool scriptExpanded(TYTreeNode& node)
{
    if (TYTreeNodeExpansionState* state = expansionStateOf(node))
        return state->isNodeExpanded(node);
    failOnCurrentCommand(TYReceiversCantHandleCommandScriptError, "Expansion of tree cannot be determined.");
    return false;
}

void setScriptExpanded(TYTreeNode& node, bool expanded)
{
    // 2: changed; 1: the node has no row; 0: it may not have that expansion.
    TYTreeNodeExpansionState* state = expansionStateOf(node);
    if (!state || state->setNodeExpanded(node, expanded) != 2)
        failOnCurrentCommand(TYReceiversCantHandleCommandScriptError, "Expansion of tree cannot be modified.");
}

bool scriptNoteExpanded(TYTreeNode& node)
{
    if (TYTreeNodeExpansionState* state = expansionStateOf(node))
        return state->isNodeNoteExpanded(node);
    failOnCurrentCommand(TYReceiversCantHandleCommandScriptError, "Expansion of note cannot be determined.");
    return false;
}

void setScriptNoteExpanded(TYTreeNode& node, bool expanded)
{
    TYTreeNodeExpansionState* state = expansionStateOf(node);
    if (!state || state->setNodeNoteExpanded(node, expanded) != 2)
        failOnCurrentCommand(TYReceiversCantHandleCommandScriptError, "Expansion of note cannot be modified.");
}

Value handleSetScriptCommand(TYTreeNode& node, TYSetScriptCommand& command)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    return controller ? TYTreeControllerScripting::handleSetScriptCommand(*controller, command) : Value();
}

Value handleSelectScriptCommand(TYTreeNode& node, TYSelectScriptCommand& command)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    return controller ? TYTreeControllerScripting::handleSelectScriptCommand(*controller, command) : Value();
}

Value handlePasteScriptCommand(TYTreeNode& node, TYPasteboardPasteScriptCommand& command)
{
    arrange(node);
    TYTreeController* controller = node.controller();
    return controller ? TYTreeControllerScripting::handlePasteScriptCommand(*controller, command) : Value();
}

static std::optional<TYTreeNodes> nodesForSelectedTrees(TYTreeNode& node, const ValueArray& objects,
                                                        const std::string& key, TYScriptCommand& command)
{
    arrange(node);
    if (key != "scriptSelectedTrees") {
        std::string message = TYViewTypesLocalized("Unrecognized container property '%@'");
        message.replace(message.find("%@"), 2, key);
        command.setScriptError(TYKeySpecifierEvaluationScriptError, std::move(message));
        return std::nullopt;
    }
    TYTreeController* controller = node.controller();
    if (!controller)
        return std::nullopt;
    return TYTreeControllerScripting::collectNodesFromNodesOrObjects(*controller, objects, command);
}

void addObjects(TYTreeNode& node, const ValueArray& objects, const std::string& toPropertyWithKey,
                TYScriptCommand& command)
{
    std::optional<TYTreeNodes> nodes = nodesForSelectedTrees(node, objects, toPropertyWithKey, command);
    if (!nodes)
        return;
    for (const Ref<TYTreeNode>& added : *nodes) {
        if (added.get() != &node && !added->isDescendantOfNode(&node)) {
            command.setScriptError(TYArgumentsWrongScriptError,
                                   TYViewTypesLocalized("Tried to add a non-descendant tree to the selected trees."));
            return;
        }
    }
    node.controller()->addSelectedNodes(*nodes);
}

void removeObjects(TYTreeNode& node, const ValueArray& objects, const std::string& fromPropertyWithKey,
                   TYScriptCommand& command)
{
    std::optional<TYTreeNodes> nodes = nodesForSelectedTrees(node, objects, fromPropertyWithKey, command);
    if (!nodes)
        return;
    TYTreeNodes removed;
    for (const Ref<TYTreeNode>& candidate : *nodes) {
        if (candidate.get() == &node || candidate->isDescendantOfNode(&node))
            removed.push_back(candidate);
    }
    node.controller()->removeSelectedNodes(removed);
}

} // namespace TYTreeNodeScripting

Value TYTreeNodeScriptValueForKey(TYTreeNode& node, const std::string& key, bool* handled)
{
    using namespace TYTreeNodeScripting;
    *handled = true;
    if (key == "scriptChildNodes")
        return Value(nodeValues(scriptChildNodes(node)));
    if (key == "scriptDescendants")
        return Value(nodeValues(scriptDescendants(node)));
    if (key == "scriptAncestorTrees")
        return Value(nodeValues(scriptAncestorTrees(node)));
    if (key == "scriptLeafTrees")
        return Value(nodeValues(scriptLeafTrees(node)));
    if (key == "scriptPrecedingSiblingTrees")
        return Value(nodeValues(scriptPrecedingSiblingTrees(node)));
    if (key == "scriptFollowingSiblingTrees")
        return Value(nodeValues(scriptFollowingSiblingTrees(node)));
    if (key == "scriptSelectedTrees")
        return Value(nodeValues(scriptSelectedTrees(node)));
    if (key == "scriptName")
        return scriptName(node);
    if (key == "scriptIdentifier")
        return scriptIdentifier(node);
    if (key == "scriptValue")
        return scriptValue(node);
    if (key == "scriptSelected")
        return Value(scriptSelected(node));
    *handled = false;
    return {};
}

} // namespace zk
