// The read-only side of nodes: positions, lookups, display order, walks and
// node sets. Display order is depth-first pre-order over visible children,
// the root left out; what is revealed also depends on the controller's
// expansion state.

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNode.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <unordered_set>

namespace zk {
namespace {

bool isExpanded(TYTreeNode& node)
{
    TYTreeController* controller = node.controller();
    TYTreeNodeExpansionState* state = controller ? controller->expansionState() : nullptr;
    return state && state->isNodeExpanded(node);
}

} // namespace

size_t TYTreeNode::depth() const
{
    size_t depth = 0;
    for (const TYTreeNode* node = this; node && !node->flags_.isRootNode; node = node->parentNode())
        ++depth;
    return depth;
}

void TYTreeNode::updateChildrenIndexAmongSiblings()
{
    if (childNodes_) {
        for (size_t i = 0; i < childNodes_->size(); ++i)
            (*childNodes_)[i]->indexAmongSiblings_ = i;
    }
    flags_.childrenNeedIndexAmongSiblingsUpdated = false;
}

size_t TYTreeNode::indexAmongSiblings()
{
    TYTreeNode* parent = parentNode();
    if (!parent) {
        ZK_NOT_REACHED("index among siblings of a node without a parent");
        return 0;
    }
    if (parent->flags_.childrenNeedIndexAmongSiblingsUpdated)
        parent->updateChildrenIndexAmongSiblings();
    return indexAmongSiblings_;
}

std::optional<std::vector<size_t>> TYTreeNode::indexPath() const
{
    std::vector<size_t> path;
    const TYTreeNode* node = this;
    while (!node->flags_.isRootNode) {
        TYTreeNode* parent = node->parentNode();
        if (!parent) {
            if (node == this)
                ZK_NOT_REACHED("index path of a detached node");
            break;
        }
        const size_t index = parent->indexOfChildNode(node);
        if (index == TYNotFound)
            return std::nullopt;
        path.push_back(index);
        node = parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

TYTreeNodes TYTreeNode::path() const
{
    TYTreeNodes nodes;
    for (const TYTreeNode* node = this; node && node->parentNode(); node = node->parentNode())
        nodes.push_back(Ref<TYTreeNode>(const_cast<TYTreeNode*>(node)));
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

ValueArray TYTreeNode::representedObjectPath() const
{
    ValueArray objects;
    for (const Ref<TYTreeNode>& node : path()) {
        Ref<VFObject> object = node->transitivelyRepresentedObject();
        objects.push_back(object ? Value(Ref<Object>(object)) : Value());
    }
    return objects;
}

int TYTreeNode::compareByIndexPath(const TYTreeNode& other) const
{
    if (&other == this)
        return 0;
    const auto a = indexPath().value_or(std::vector<size_t>());
    const auto b = other.indexPath().value_or(std::vector<size_t>());
    if (a == b)
        return 0;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()) ? -1 : 1;
}

int TYTreeNode::compareByDepthAndIndexAmongSiblings(TYTreeNode& other)
{
    const size_t da = depth(), db = other.depth();
    if (da != db)
        return da < db ? -1 : 1;
    const size_t ia = parentNode() ? indexAmongSiblings() : 0;
    const size_t ib = other.parentNode() ? other.indexAmongSiblings() : 0;
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// --- Lookups

TYTreeNode* TYTreeNode::childNodeRepresentingObject(const Object* object, bool includeHidden)
{
    for (const Ref<TYTreeNode>& child : childNodes()) {
        if (child->representsObject(object))
            return child.get();
    }
    return includeHidden ? hiddenChildNodeRepresentingObject(object) : nullptr;
}

TYTreeNode* TYTreeNode::hiddenChildNodeRepresentingObject(const Object* object) const
{
    for (const Ref<TYTreeNode>& child : hiddenChildNodes_) {
        if (child->representsObject(object))
            return child.get();
    }
    return nullptr;
}

size_t TYTreeNode::indexOfChildNodeRepresentingObject(const Object* object)
{
    TYTreeNode* node = childNodeRepresentingObject(object);
    return node ? indexOfChildNode(node) : TYNotFound;
}

TYTreeNode* TYTreeNode::nodeRepresentingObjectPath(const ValueArray& path, bool includeHidden)
{
    TYTreeNode* node = this;
    for (const Value& object : path) {
        node = node->childNodeRepresentingObject(object.objectValue().get(), includeHidden);
        if (!node)
            return nullptr;
    }
    return node;
}

bool TYTreeNode::isDescendantOfNode(const TYTreeNode* ancestor) const
{
    for (const TYTreeNode* node = this; node; node = node->parentNode()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

bool TYTreeNode::isDescendantOfNodeRepresentingObject(const Object* object) const
{
    for (const TYTreeNode* node = this; node; node = node->parentNode()) {
        if (node->representsObject(object))
            return true;
    }
    return false;
}

bool TYTreeNode::isDescendantOfAnyNode(const TYTreeNodes& nodes) const
{
    std::unordered_set<const TYTreeNode*> set;
    for (const Ref<TYTreeNode>& node : nodes)
        set.insert(node.get());
    for (const TYTreeNode* node = this; node; node = node->parentNode()) {
        if (set.count(node))
            return true;
    }
    return false;
}

bool TYTreeNode::isNodeSiblingOrChild(TYTreeNode* node)
{
    if (TYTreeNode* parent = parentNode(); parent && parent->indexOfChildNode(node) != TYNotFound)
        return true;
    return indexOfChildNode(node) != TYNotFound;
}

TYTreeNodes TYTreeNode::descendants()
{
    TYTreeNodes result;
    std::vector<TYTreeNode*> stack;
    const TYTreeNodes& own = childNodes();
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TYTreeNode* node = stack.back();
        stack.pop_back();
        result.push_back(Ref<TYTreeNode>(node));
        const TYTreeNodes& children = node->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
    return result;
}

void TYTreeNode::addLeafNodes(TYTreeNodes& leaves)
{
    std::vector<TYTreeNode*> stack{this};
    while (!stack.empty()) {
        TYTreeNode* node = stack.back();
        stack.pop_back();
        const TYTreeNodes& children = node->childNodes();
        if (children.empty()) {
            leaves.push_back(Ref<TYTreeNode>(node));
            continue;
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
}

TYTreeNode* TYTreeNode::lastRevealedDescendant()
{
    TYTreeNode* node = this;
    while (!node->childNodes().empty() && isExpanded(*node))
        node = node->childNodes().back().get();
    return node;
}

void TYTreeNode::addVisibleDescendantNodes(TYTreeNodes& nodes)
{
    TYTreeController* controller = this->controller();
    TYTreeNodeExpansionState* state = controller ? controller->expansionState() : nullptr;
    if (!state)
        return;
    std::vector<TYTreeNode*> stack;
    const TYTreeNodes& own = childNodes();
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TYTreeNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(Ref<TYTreeNode>(node));
        if (!state->isNodeExpanded(*node))
            continue;
        const TYTreeNodes& children = node->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
}

// --- Display order

TYTreeNode* TYTreeNode::nextVisibleNode()
{
    if (isExpanded(*this) && !childNodes().empty())
        return childNodes().front().get();
    TYTreeNode* node = this;
    while (TYTreeNode* parent = node->parentNode()) {
        const size_t index = parent->indexOfChildNode(node);
        if (index == TYNotFound) {
            ZK_NOT_REACHED("next visible node of a node that is not shown");
            return nullptr;
        }
        if (index + 1 < parent->childNodes().size())
            return parent->childNodes()[index + 1].get();
        node = parent;
    }
    return nullptr;
}

TYTreeNode* TYTreeNode::previousVisibleNode()
{
    TYTreeNode* parent = parentNode();
    if (!parent)
        return nullptr;
    const size_t index = parent->indexOfChildNode(this);
    if (index == TYNotFound)
        return nullptr;
    if (index == 0)
        return parent->isRootNode() ? nullptr : parent;
    TYTreeNode* node = parent->childNodes()[index - 1].get();
    while (isExpanded(*node) && !node->childNodes().empty())
        node = node->childNodes().back().get();
    return node;
}

TYTreeNode* TYTreeNode::nextSelectableNode()
{
    TYTreeController* controller = this->controller();
    for (TYTreeNode* node = nextVisibleNode(); node; node = node->nextVisibleNode()) {
        if (!controller || controller->isNodeSelectable(*node))
            return node;
    }
    return nullptr;
}

TYTreeNode* TYTreeNode::previousSelectableNode()
{
    TYTreeController* controller = this->controller();
    for (TYTreeNode* node = previousVisibleNode(); node; node = node->previousVisibleNode()) {
        if (!controller || controller->isNodeSelectable(*node))
            return node;
    }
    return nullptr;
}

// --- Walks

bool TYTreeNode::apply(const std::function<int(TYTreeNode&)>& block, bool reversed)
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        const int answer = block(*node);
        if (answer == 2)
            return false;
        if (answer == 1)
            continue;
        const TYTreeNodes children = node->childNodes();
        // The stack pops last-in first: push in the reverse of visiting order.
        if (reversed)
            stack.insert(stack.end(), children.begin(), children.end());
        else
            stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return true;
}

bool TYTreeNode::applyPreorder(const std::function<int(TYTreeNode&)>& pre, const std::function<int(TYTreeNode&)>& post)
{
    struct Frame {
        Ref<TYTreeNode> node;
        size_t next;
    };
    auto enter = [&pre](TYTreeNode& node) { return pre ? pre(node) : 0; };
    const int first = enter(*this);
    if (first == 2)
        return false;
    std::vector<Frame> stack{{Ref<TYTreeNode>(this), first == 1 ? TYNotFound : 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const TYTreeNodes& children = frame.node->childNodes();
        if (frame.next != TYNotFound && frame.next < children.size()) {
            Ref<TYTreeNode> child = children[frame.next++];
            const int answer = enter(*child);
            if (answer == 2)
                return false;
            stack.push_back({child, answer == 1 ? TYNotFound : 0});
            continue;
        }
        Ref<TYTreeNode> done = std::move(frame.node);
        stack.pop_back();
        if (post && post(*done) == 2)
            return false;
    }
    return true;
}

void TYTreeNode::applyToExistingNodes(const std::function<void(TYTreeNode&)>& block)
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        block(*node);
        if (node->childNodes_)
            stack.insert(stack.end(), node->childNodes_->rbegin(), node->childNodes_->rend());
    }
}

void TYTreeNode::eachChildNode(const std::function<void(TYTreeNode&)>& block)
{
    const TYTreeNodes children = childNodes();
    for (const Ref<TYTreeNode>& child : children)
        block(*child);
}

bool TYTreeNode::visitTree(bool reversed, const std::function<bool(TYTreeNode&)>& visitor,
                           const std::function<bool(TYTreeNode&)>& shouldEnter)
{
    auto enters = [&shouldEnter](TYTreeNode& node) { return !shouldEnter || shouldEnter(node); };
    // A subtree in pre-order (forward) or with children before the node,
    // last child first (backward).
    auto visitSubtree = [&](TYTreeNode& start, bool includeStart) -> bool {
        if (!reversed) {
            std::vector<std::pair<Ref<TYTreeNode>, bool>> stack{{Ref<TYTreeNode>(&start), includeStart}};
            while (!stack.empty()) {
                auto [node, visit] = std::move(stack.back());
                stack.pop_back();
                if (visit && !visitor(*node))
                    return false;
                if (!enters(*node))
                    continue;
                const TYTreeNodes& children = node->childNodes();
                for (auto it = children.rbegin(); it != children.rend(); ++it)
                    stack.push_back({*it, true});
            }
            return true;
        }
        // Backward: reverse post-order of the mirrored tree.
        std::vector<std::pair<Ref<TYTreeNode>, bool>> stack{{Ref<TYTreeNode>(&start), false}};
        while (!stack.empty()) {
            auto [node, expanded] = std::move(stack.back());
            stack.pop_back();
            if (expanded) {
                if (!visitor(*node))
                    return false;
                continue;
            }
            stack.push_back({node, true});
            if (!enters(*node))
                continue;
            for (const Ref<TYTreeNode>& child : node->childNodes())
                stack.push_back({child, false});
        }
        return true;
    };

    if (!reversed) {
        if (!visitSubtree(*this, true))
            return false;
        if (flags_.isRootNode)
            return true;
        for (TYTreeNode* node = this; node && !node->flags_.isRootNode;) {
            TYTreeNode* parent = node->parentNode();
            if (!parent)
                break;
            const TYTreeNodes siblings = parent->childNodes();
            const size_t index = parent->indexOfChildNode(node);
            for (size_t i = index == TYNotFound ? siblings.size() : index + 1; i < siblings.size(); ++i) {
                if (!visitSubtree(*siblings[i], true))
                    return false;
            }
            node = parent;
        }
        return true;
    }
    if (flags_.isRootNode)
        return visitor(*this);
    if (!visitor(*this))
        return false;
    for (TYTreeNode* node = this; node && !node->flags_.isRootNode;) {
        TYTreeNode* parent = node->parentNode();
        if (!parent)
            break;
        const TYTreeNodes siblings = parent->childNodes();
        const size_t index = parent->indexOfChildNode(node);
        for (size_t i = index == TYNotFound ? 0 : index; i-- > 0;) {
            if (!visitSubtree(*siblings[i], true))
                return false;
        }
        if (!visitor(*parent))
            return false;
        node = parent;
    }
    return true;
}

// --- Node sets

TYTreeNodes TYTreeNode::topNodesForNodes(const TYTreeNodes& nodes)
{
    if (nodes.size() < 2)
        return nodes;
    std::unordered_set<const TYTreeNode*> given;
    for (const Ref<TYTreeNode>& node : nodes)
        given.insert(node.get());
    TYTreeNodes top;
    for (const Ref<TYTreeNode>& node : nodes) {
        bool keep = true;
        for (TYTreeNode* ancestor = node->parentNode(); ancestor && keep; ancestor = ancestor->parentNode())
            keep = ancestor->inTree() && !given.count(ancestor);
        if (keep)
            top.push_back(node);
    }
    return top;
}

TYTreeNodes TYTreeNode::bottomNodesForNodes(const TYTreeNodes& nodes)
{
    if (nodes.size() < 2)
        return nodes;
    std::unordered_set<const TYTreeNode*> ancestors;
    for (const Ref<TYTreeNode>& node : nodes) {
        for (TYTreeNode* ancestor = node->parentNode(); ancestor && ancestors.insert(ancestor).second;
             ancestor = ancestor->parentNode()) {
        }
    }
    TYTreeNodes bottom;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (!ancestors.count(node.get()))
            bottom.push_back(node);
    }
    return bottom;
}

TYTreeNodes TYTreeNode::leafNodesForNodes(const TYTreeNodes& nodes)
{
    TYTreeNodes leaves;
    for (const Ref<TYTreeNode>& node : topNodesForNodes(nodes))
        node->addLeafNodes(leaves);
    return leaves;
}

TYTreeNode* TYTreeNode::firstNodeFromNodes(const TYTreeNodes& nodes)
{
    TYTreeNode* best = nullptr;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (!best || node->compareByIndexPath(*best) < 0)
            best = node.get();
    }
    return best;
}

TYTreeNode* TYTreeNode::lastNodeFromNodes(const TYTreeNodes& nodes)
{
    TYTreeNode* best = nullptr;
    for (const Ref<TYTreeNode>& node : nodes) {
        if (!best || node->compareByIndexPath(*best) > 0)
            best = node.get();
    }
    return best;
}

std::string TYTreeNode::nodeTreeDescription() const
{
    std::string text;
    std::vector<std::pair<const TYTreeNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto [node, level] = stack.back();
        stack.pop_back();
        text += std::string(level * 2, ' ') + node->shortDescription() + "\n";
        if (node->childNodes_) {
            for (auto it = node->childNodes_->rbegin(); it != node->childNodes_->rend(); ++it)
                stack.push_back({it->get(), level + 1});
        }
    }
    return text;
}

} // namespace zk
