// The selection of a tree controller: a set of nodes, observable under
// "selectedNodes", repaired after every arrangement so that it only holds
// nodes in the tree and shown, or the nodes that now stand for the objects
// of those that left.

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {
namespace {

TYTreeNodes nodesOf(const TYSelectedNodes& set)
{
    TYTreeNodes nodes;
    nodes.reserve(set.size());
    for (const auto& [key, node] : set)
        nodes.push_back(node);
    return nodes;
}

ValueArray valuesOf(const TYTreeNodes& nodes)
{
    ValueArray values;
    for (const Ref<TYTreeNode>& node : nodes)
        values.push_back(Value(Ref<Object>(node)));
    return values;
}

} // namespace

TYTreeNodes TYTreeController::topSelectedNodes() const
{
    return TYTreeNode::topNodesForNodes(nodesOf(selectedNodes_));
}

TYTreeNodes TYTreeController::sortedSelectedNodes()
{
    if (isArrangementLocked()) {
        ZK_NOT_REACHED("the sorted selection read while the arrangement is locked");
    } else {
        flushQueuedChanges();
        arrangeTree();
    }
    TYTreeNodes nodes = nodesOf(selectedNodes_);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Ref<TYTreeNode>& a, const Ref<TYTreeNode>& b) { return a->compareByIndexPath(*b) < 0; });
    return nodes;
}

TYTreeNode* TYTreeController::firstSelectedNode() const
{
    return TYTreeNode::firstNodeFromNodes(nodesOf(selectedNodes_));
}

TYTreeNode* TYTreeController::lastSelectedNode() const
{
    return TYTreeNode::lastNodeFromNodes(nodesOf(selectedNodes_));
}

std::vector<Ref<VFObject>> TYTreeController::selectedObjects() const
{
    std::vector<Ref<VFObject>> objects;
    for (const auto& [key, node] : selectedNodes_) {
        Ref<VFObject> object = node->transitivelyRepresentedObject();
        if (object && std::find(objects.begin(), objects.end(), object) == objects.end())
            objects.push_back(object);
    }
    return objects;
}

bool TYTreeController::canDeleteSelectedNodes()
{
    for (const auto& [key, node] : selectedNodes_) {
        if (canDeleteNode(*node))
            return true;
    }
    return false;
}

void TYTreeController::replaceSelection(TYSelectedNodes nodes)
{
    TYTreeNodes leaving, arriving;
    for (const auto& [key, node] : selectedNodes_) {
        if (!nodes.count(key))
            leaving.push_back(node);
    }
    for (const auto& [key, node] : nodes) {
        if (!selectedNodes_.count(key))
            arriving.push_back(node);
    }
    if (leaving.empty() && arriving.empty())
        return;
    if (!leaving.empty()) {
        const ValueArray objects = valuesOf(leaving);
        willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
        for (const Ref<TYTreeNode>& node : leaving)
            selectedNodes_.erase(node.get());
        didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    }
    if (!arriving.empty()) {
        const ValueArray objects = valuesOf(arriving);
        willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
        for (const Ref<TYTreeNode>& node : arriving)
            selectedNodes_.emplace(node.get(), node);
        didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
    }
    selectedNodesDidChange();
}

void TYTreeController::setSelectedNodes(const TYTreeNodes& nodes)
{
    TYSelectedNodes wanted;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (node && node->inTree() && isNodeSelectable(*node))
            wanted.emplace(node.get(), node);
    }
    replaceSelection(std::move(wanted));
}

void TYTreeController::addSelectedNodesObject(TYTreeNode* node)
{
    if (!node || isNodeSelected(node) || !node->inTree() || !isNodeSelectable(*node))
        return;
    const ValueArray objects{Value(Ref<Object>(Ref<TYTreeNode>(node)))};
    willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
    selectedNodes_.emplace(node, Ref<TYTreeNode>(node));
    didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
    selectedNodesDidChange();
}

void TYTreeController::removeSelectedNodesObject(TYTreeNode* node)
{
    if (!node || !isNodeSelected(node))
        return;
    const ValueArray objects{Value(Ref<Object>(Ref<TYTreeNode>(node)))};
    willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    selectedNodes_.erase(node);
    didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    selectedNodesDidChange();
}

void TYTreeController::addSelectedNodes(const TYTreeNodes& nodes)
{
    bool anyNew = false;
    for (const Ref<TYTreeNode>& node : nodes)
        anyNew = anyNew || !isNodeSelected(node.get());
    if (!anyNew)
        return;
    TYTreeNodes adding;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (node && !isNodeSelected(node.get()) && node->inTree() && isNodeSelectable(*node) &&
            std::find(adding.begin(), adding.end(), node) == adding.end())
            adding.push_back(node);
    }
    const ValueArray objects = valuesOf(adding);
    willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
    for (const Ref<TYTreeNode>& node : adding)
        selectedNodes_.emplace(node.get(), node);
    didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Union, objects);
    selectedNodesDidChange();
}

void TYTreeController::removeSelectedNodes(const TYTreeNodes& nodes)
{
    TYTreeNodes removing;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (node && isNodeSelected(node.get()) && std::find(removing.begin(), removing.end(), node) == removing.end())
            removing.push_back(node);
    }
    if (removing.empty())
        return;
    const ValueArray objects = valuesOf(removing);
    willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    for (const Ref<TYTreeNode>& node : removing)
        selectedNodes_.erase(node.get());
    didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    selectedNodesDidChange();
}

TYTreeNode* TYTreeController::firstNode() const
{
    if (!rootNode_)
        return nullptr;
    return rootNode_->firstChildNode();
}

TYTreeNode* TYTreeController::lastVisibleNode()
{
    if (!rootNode_)
        return nullptr;
    TYTreeNode* node = rootNode_->lastChildNode();
    TYTreeNodeExpansionState* state = expansionState();
    while (node && state && state->isNodeExpanded(*node) && !node->childNodes().empty())
        node = node->lastChildNode();
    return node;
}

TYTreeNode* TYTreeController::firstSelectableNode()
{
    TYTreeNode* node = firstNode();
    if (!node || isNodeSelectable(*node))
        return node;
    return node->nextSelectableNode();
}

TYTreeNode* TYTreeController::lastSelectableNode()
{
    TYTreeNode* node = lastVisibleNode();
    if (!node || isNodeSelectable(*node))
        return node;
    return node->previousSelectableNode();
}

namespace {

bool insideExcluded(TYTreeNode& node, const TYSelectedNodes& excluded)
{
    for (TYTreeNode* n = &node; n; n = n->parentNode()) {
        if (excluded.count(n))
            return true;
    }
    return false;
}

TYTreeNode* walkAfter(TYTreeNode* node, const TYSelectedNodes& excluded)
{
    for (TYTreeNode* n = node ? node->nextSelectableNode() : nullptr; n; n = n->nextSelectableNode()) {
        if (!insideExcluded(*n, excluded))
            return n;
    }
    return nullptr;
}

TYTreeNode* walkBefore(TYTreeNode* node, const TYSelectedNodes& excluded)
{
    for (TYTreeNode* n = node ? node->previousSelectableNode() : nullptr; n; n = n->previousSelectableNode()) {
        if (!excluded.count(n))
            return n;
    }
    return nullptr;
}

} // namespace

TYTreeNode* TYTreeController::closestSelectableNodeAfterNode(TYTreeNode* node, const TYSelectedNodes& excluding)
{
    if (TYTreeNode* after = walkAfter(node, excluding))
        return after;
    return walkBefore(node, excluding);
}

TYTreeNode* TYTreeController::closestSelectableNodeBeforeNode(TYTreeNode* node, const TYSelectedNodes& excluding)
{
    if (TYTreeNode* before = walkBefore(node, excluding))
        return before;
    return walkAfter(node, excluding);
}

TYTreeNode* TYTreeController::closestSelectableNodeAfterSelectedNodes()
{
    return closestSelectableNodeAfterNode(lastSelectedNode(), selectedNodes_);
}

TYTreeNode* TYTreeController::closestSelectableNodeBeforeSelectedNodes()
{
    return closestSelectableNodeBeforeNode(firstSelectedNode(), selectedNodes_);
}

void TYTreeController::moveUp(const std::function<void(bool, TYTreeNode*)>& block)
{
    if (selectedNodes_.empty()) {
        block(true, lastSelectableNode());
        return;
    }
    TYTreeNode* above = firstSelectedNode()->previousSelectableNode();
    block(above != nullptr, above);
}

void TYTreeController::moveDown(const std::function<void(bool, TYTreeNode*)>& block)
{
    if (selectedNodes_.empty()) {
        block(true, firstSelectableNode());
        return;
    }
    TYTreeNode* below = lastSelectedNode()->nextSelectableNode();
    block(below != nullptr, below);
}

void TYTreeController::cleanSelection()
{
    TYTreeNodes departed = std::move(departedSelectedNodes_);
    departedSelectedNodes_.clear();
    if (!content_) {
        replaceSelection({});
        return;
    }
    TYTreeNodes removing;
    for (const auto& [key, node] : selectedNodes_) {
        if (!node->inTree() || !node->isVisibleFromRoot())
            removing.push_back(node);
    }
    if (removing.empty() && departed.empty())
        return;
    TYSelectedNodes replacements;
    auto findReplacement = [&](TYTreeNode& node) {
        Ref<VFObject> object = node.transitivelyRepresentedObject();
        if (!object || !rootNode_)
            return;
        std::optional<ValueArray> path = representedObjectPathForObject(object);
        if (!path)
            path = substituteRepresentedObjectPathForObject(object);
        if (!path)
            return;
        if (TYTreeNode* found = rootNode_->nodeRepresentingObjectPath(*path);
            found && found->isVisibleFromRoot() && isNodeSelectable(*found))
            replacements.emplace(found, Ref<TYTreeNode>(found));
    };
    for (const Ref<TYTreeNode>& node : removing)
        findReplacement(*node);
    for (const Ref<TYTreeNode>& node : departed)
        findReplacement(*node);
    TYSelectedNodes next = selectedNodes_;
    for (const Ref<TYTreeNode>& node : removing)
        next.erase(node.get());
    for (auto& [key, node] : replacements)
        next.emplace(key, node);
    bool changed = false;
    for (const auto& [key, node] : next)
        changed = changed || !selectedNodes_.count(key);
    changed = changed || next.size() != selectedNodes_.size();
    replaceSelection(std::move(next));
    // Nodes that left the tree left the selection at once, with their
    // notices; the hook hears of it here when nothing else changed.
    if (!changed && !departed.empty())
        selectedNodesDidChange();
}

} // namespace zk
