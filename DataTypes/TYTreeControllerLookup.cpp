// From model objects to nodes: the controller asks its subclass for the
// object path of an object (from the first object below the content down to
// the object) and follows it down the tree.

#include "DataTypes/TYTreeController.h"

namespace zk {

std::optional<ValueArray> TYTreeController::representedObjectPathForObject(const Ref<VFObject>& object)
{
    std::vector<ValueArray> paths = representedObjectPathsForObject(object, false);
    if (paths.empty())
        return std::nullopt;
    return std::move(paths.front());
}

std::optional<ValueArray> TYTreeController::substituteRepresentedObjectPathForObject(const Ref<VFObject>& object)
{
    std::vector<ValueArray> paths = substituteRepresentedObjectPathsForObject(object, false);
    if (paths.empty())
        return std::nullopt;
    return std::move(paths.front());
}

TYTreeNode* TYTreeController::nodeForObject(const Ref<VFObject>& object, TYTreeNode* baseNode, bool includeHidden)
{
    if (!baseNode)
        return nullptr;
    std::optional<ValueArray> path = representedObjectPathForObject(object);
    return path ? baseNode->nodeRepresentingObjectPath(*path, includeHidden) : nullptr;
}

TYTreeNode* TYTreeController::nodeForObject(const Ref<VFObject>& object, bool includeHidden)
{
    return nodeForObject(object, rootNode_.get(), includeHidden);
}

TYTreeNodes TYTreeController::nodesForObjects(const std::vector<Ref<VFObject>>& objects)
{
    TYTreeNodes nodes;
    for (const Ref<VFObject>& object : objects) {
        if (TYTreeNode* node = nodeForObject(object))
            nodes.push_back(Ref<TYTreeNode>(node));
    }
    return nodes;
}

TYTreeNodes TYTreeController::nodesForObject(const Ref<VFObject>& object)
{
    TYTreeNodes nodes;
    if (!rootNode_)
        return nodes;
    for (const ValueArray& path : representedObjectPathsForObject(object, true)) {
        if (TYTreeNode* node = rootNode_->nodeRepresentingObjectPath(path))
            nodes.push_back(Ref<TYTreeNode>(node));
    }
    return nodes;
}

TYTreeNodes TYTreeController::childNodesForObjects(const std::vector<Ref<VFObject>>& objects, TYTreeNode& parentNode)
{
    TYTreeNodes nodes;
    for (const Ref<VFObject>& object : objects) {
        if (TYTreeNode* node = parentNode.childNodeRepresentingObject(object.get()))
            nodes.push_back(Ref<TYTreeNode>(node));
    }
    return nodes;
}

void TYTreeController::selectAndReveal(const std::vector<Ref<VFObject>>& objects, TYTreeNode* baseNode)
{
    arrangeTree();
    TYTreeNode* base = baseNode ? baseNode : rootNode_.get();
    TYTreeNodes selection;
    for (const Ref<VFObject>& object : objects) {
        if (TYTreeNode* node = nodeForObject(object, base, false)) {
            selection.push_back(Ref<TYTreeNode>(node));
            revealNode(*node);
        }
    }
    setSelectedNodes(selection);
}

} // namespace zk
