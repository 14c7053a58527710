#include "DataTypes/TYTreeNode.h"

#include "DataTypes/TYChildrenBinding.h"
#include "DataTypes/TYTreeController.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace zk {
namespace {

// Nodes whose children are being released by a destructor further up the
// stack. A deep subtree is freed one node at a time from this list instead
// of by nested destructors.
thread_local std::vector<Ref<TYTreeNode>>* pendingReleases = nullptr;

Ref<VFObject> modelObject(const Value& value)
{
    return dynamicRefCast<VFObject>(value.objectValue());
}

} // namespace

TYTreeNode::TYTreeNode(Ref<VFObject> representedObject, TYTreeNode* parentNode)
    : representedObject_(std::move(representedObject)), parent_(parentNode)
{
    // Every node of a tree knows its controller directly, so that finding it
    // costs nothing however deep the node sits.
    if (parentNode)
        controller_ = parentNode->controller_;
}

TYTreeNode::TYTreeNode(Ref<VFObject> representedObject, TYTreeController* controller)
    : representedObject_(std::move(representedObject)), controller_(controller)
{
    flags_.isRootNode = true;
}

TYTreeNode::~TYTreeNode()
{
    childrenBinding_.reset();
    for (auto& [keyPath, observation] : modelObservations_) {
        if (observation.token)
            representedObject_->removeObserver(observation.token);
    }
    std::vector<Ref<TYTreeNode>> children;
    if (childNodes_)
        children = std::move(*childNodes_);
    for (Ref<TYTreeNode>& hidden : hiddenChildNodes_)
        children.push_back(std::move(hidden));
    if (children.empty())
        return;
    if (pendingReleases) {
        for (Ref<TYTreeNode>& child : children)
            pendingReleases->push_back(std::move(child));
        return;
    }
    std::vector<Ref<TYTreeNode>> pending = std::move(children);
    pendingReleases = &pending;
    while (!pending.empty()) {
        Ref<TYTreeNode> next = std::move(pending.back());
        pending.pop_back();
        next.reset();  // may append the node's own children to `pending`
    }
    pendingReleases = nullptr;
}

// --- Structure

TYTreeNode* TYTreeNode::parentNode() const
{
    if (flags_.isRootNode)
        return nullptr;
    return parent_.peek();
}

TYTreeNode* TYTreeNode::rootNode()
{
    TYTreeNode* node = this;
    while (TYTreeNode* parent = node->parentNode())
        node = parent;
    return node;
}

TYTreeController* TYTreeNode::controller() const
{
    return controller_.peek();
}

TYTreeController* TYTreeNode::controllerOf(const TYTreeNode* node)
{
    return node ? node->controller() : nullptr;
}

const TYTreeNodes& TYTreeNode::childNodes()
{
    if (childNodes_)
        return *childNodes_;
    flags_.clearingChildrenBinding = true;
    TYTreeController* controller = this->controller();
    if (controller)
        ++controller->childrenBeingLoaded_;
    const std::string keyPath = controller ? controller->childrenKeyPathForNode(*this) : std::string();
    if (!keyPath.empty() && representedObject_) {
        childrenBinding_ = std::make_unique<TYChildrenBinding>(representedObject_, keyPath, this);
        childrenBinding_->propagateCurrentValue();
    }
    if (!childNodes_)
        childNodes_.emplace();
    flags_.clearingChildrenBinding = false;
    if (controller)
        --controller->childrenBeingLoaded_;
    return *childNodes_;
}

TYTreeNodes& TYTreeNode::mutableChildNodes()
{
    if (!childNodes_)
        childNodes_.emplace();
    return *childNodes_;
}

TYTreeNode* TYTreeNode::firstChildNode()
{
    const TYTreeNodes& children = childNodes();
    return children.empty() ? nullptr : children.front().get();
}

TYTreeNode* TYTreeNode::lastChildNode()
{
    const TYTreeNodes& children = childNodes();
    return children.empty() ? nullptr : children.back().get();
}

size_t TYTreeNode::indexOfChildNode(const TYTreeNode* node)
{
    const TYTreeNodes& children = childNodes();
    // The cached index answers at once when it is current.
    if (node && !flags_.childrenNeedIndexAmongSiblingsUpdated && node->indexAmongSiblings_ < children.size() &&
        children[node->indexAmongSiblings_].get() == node)
        return node->indexAmongSiblings_;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == node)
            return i;
    }
    return TYNotFound;
}

TYTreeNode* TYTreeNode::childNodeAtIndex(size_t index)
{
    const TYTreeNodes& children = childNodes();
    if (index >= children.size()) {
        ZK_NOT_REACHED("child index " + std::to_string(index) + " past " + std::to_string(children.size()));
        return nullptr;
    }
    return children[index].get();
}

TYTreeNodes TYTreeNode::childNodesInRange(size_t location, size_t length)
{
    const TYTreeNodes& children = childNodes();
    if (location >= children.size())
        return {};
    const size_t end = std::min(children.size(), location + length);
    return TYTreeNodes(children.begin() + long(location), children.begin() + long(end));
}

TYTreeNodes TYTreeNode::childNodesIncludingHidden() const
{
    TYTreeNodes all = childNodes_ ? *childNodes_ : TYTreeNodes();
    all.insert(all.end(), hiddenChildNodes_.begin(), hiddenChildNodes_.end());
    return all;
}

void TYTreeNode::populateDescendants()
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        for (const Ref<TYTreeNode>& child : node->childNodes())
            stack.push_back(child);
    }
}

// --- Change notices

void TYTreeNode::willChangeChildNodes(KeyValueChange kind, const std::vector<size_t>& indexes)
{
    if (hasObservers()) {
        if (kind == KeyValueChange::Setting)
            baseWillChangeValueForKey("childNodes");
        else
            baseWillChange(kind, indexes, "childNodes");
    }
    if (flags_.controllerHasGlobalArrayChangeObserver) {
        if (TYTreeController* controller = this->controller(); controller && controller->childNodesObserver())
            controller->childNodesObserver()->childNodesOfNodeChanged(*controller, *this, kind, indexes, true);
    }
}

void TYTreeNode::didChangeChildNodes(KeyValueChange kind, const std::vector<size_t>& indexes)
{
    if (hasObservers()) {
        if (kind == KeyValueChange::Setting)
            baseDidChangeValueForKey("childNodes");
        else
            baseDidChange(kind, indexes, "childNodes");
    }
    if (flags_.controllerHasGlobalArrayChangeObserver) {
        if (TYTreeController* controller = this->controller(); controller && controller->childNodesObserver())
            controller->childNodesObserver()->childNodesOfNodeChanged(*controller, *this, kind, indexes, false);
    }
}

// --- Model children

void TYTreeNode::setModelChildren(const Value& children)
{
    Ref<TYTreeNode> keepAlive(this);
    flags_.settingModelChildren = true;
    TYTreeController* controller = this->controller();
    if (controller)
        controller->lockArrangement();
    const bool quiet = flags_.clearingChildrenBinding;
    if (!quiet)
        willChangeChildNodes(KeyValueChange::Setting, {});

    // Nodes are reused by identity of their model object; a hidden node wins
    // over a visible one of the same object.
    std::unordered_map<const Object*, Ref<TYTreeNode>> reusable;
    TYTreeNodes oldVisible = childNodes_ ? std::move(*childNodes_) : TYTreeNodes();
    TYTreeNodes oldHidden = std::move(hiddenChildNodes_);
    reusable.reserve(oldVisible.size() + oldHidden.size());
    for (const Ref<TYTreeNode>& node : oldVisible)
        reusable[node->representedObject_.get()] = node;
    for (const Ref<TYTreeNode>& node : oldHidden)
        reusable[node->representedObject_.get()] = node;
    childNodes_.emplace();
    hiddenChildNodes_.clear();

    if (children.isArray()) {
        const ValueArray& objects = children.arrayValue();
        childNodes_->reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            Ref<VFObject> object = modelObject(objects[i]);
            if (!object) {
                ZK_NOT_REACHED("a child that is not a model object");
                continue;
            }
            Ref<TYTreeNode> node;
            bool isNew = false;
            if (auto found = reusable.find(object.get()); found != reusable.end()) {
                node = std::move(found->second);
                reusable.erase(found);
            } else {
                node = controller ? controller->makeNodeForChildObject(object, this) : make<TYTreeNode>(object, this);
                isNew = true;
            }
            node->modelIndex_ = i;
            if (node->flags_.isTransientlyAdded)
                node->clearTransientlyAdded();
            node->setLocalVisibility(controller ? controller->visibilityForNode(*node) : TYTreeNodeVisibilityImplicitlyVisible);
            if (node->flags_.localVisibility != TYTreeNodeVisibilityHidden)
                childNodes_->push_back(node);
            else
                hiddenChildNodes_.push_back(node);
            flags_.childrenNeedIndexAmongSiblingsUpdated = true;
            if (!quiet && node->flags_.needsArrangement)
                setDescendantNeedsArrangement();
            if (isNew && controller)
                node->didAddToTree(*controller);
        }
    } else if (!children.isNull()) {
        ZK_NOT_REACHED("Unknown children container type");
    }
    for (auto& [object, node] : reusable) {
        if (controller)
            node->willRemoveFromTree(*controller);
    }
    reusable.clear();
    flags_.hasTransientlyAddedChildObject = false;
    if (controller)
        controller->unlockArrangement();

    if (controller) {
        if (childNodes_->empty() && flags_.isRootNode) {
            setNeedsArrangement();
            if (!flags_.isArrangingTree)
                controller->arrangeTree();
        } else if (!(childNodes_->empty() && flags_.maximumDescendantVisibility == 1)) {
            flags_.needsArrangement = true;
            flags_.descendantNeedsArrangement = true;
            if (!flags_.isArrangingTree) {
                // What the ancestors hand down is the best visibility among
                // all of them, not the parent's alone: a neutral child shows
                // below a matching grandparent too. The parent keeps what it
                // was handed at its last arrangement.
                TYTreeNode* parent = parentNode();
                const unsigned ancestorVisibility =
                    parent ? std::max<unsigned>(parent->flags_.localVisibility, parent->flags_.handedVisibility) : 1;
                arrangeTreeInController(*controller, ancestorVisibility);
            }
        }
    }
    if (!quiet) {
        didChangeChildNodes(KeyValueChange::Setting, {});
        if (controller && controller->hasSummaries())
            invalidateLocalAndAncestorSummaryForAllKeys();
    }
    flags_.settingModelChildren = false;
}

void TYTreeNode::addModelChildrenObject(const Ref<VFObject>& object)
{
    if (!object)
        return;
    if (flags_.hasTransientlyAddedChildObject) {
        if (TYTreeNode* node = childNodeRepresentingObject(object.get(), true)) {
            node->clearTransientlyAdded();
            return;
        }
    }
    TYTreeController* controller = this->controller();
    Ref<TYTreeNode> node = controller ? controller->makeNodeForChildObject(object, this) : make<TYTreeNode>(object, this);
    insertChildNode(std::move(node), true);
}

void TYTreeNode::insertChildNode(Ref<TYTreeNode> node, bool changingTreeMembership)
{
    TYTreeController* controller = this->controller();
    if (controller)
        controller->lockArrangement();
    TYTreeNodes& children = mutableChildNodes();
    size_t index = controller ? controller->initialIndexForChildNode(*node, *this) : children.size();
    index = std::min(index, children.size());
    const bool notify = !flags_.performingBulkChange;
    if (notify)
        willChangeChildNodes(KeyValueChange::Insertion, {index});
    children.insert(children.begin() + long(index), node);
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    if (node->flags_.needsArrangement)
        setDescendantNeedsArrangement();
    setNeedsArrangement();
    if (changingTreeMembership && controller)
        node->didAddToTree(*controller);
    if (controller)
        controller->unlockArrangement();
    if (notify)
        didChangeChildNodes(KeyValueChange::Insertion, {index});
    if (changingTreeMembership && controller && controller->hasSummaries())
        invalidateLocalAndAncestorSummaryForAllKeys();
}

void TYTreeNode::removeModelChildrenObject(const VFObject* object)
{
    if (childNodes_) {
        for (size_t i = childNodes_->size(); i-- > 0;) {
            if ((*childNodes_)[i]->representedObject_.get() == object) {
                removeChildNodeAtIndex(i, true);
                return;
            }
        }
    }
    TYTreeController* controller = this->controller();
    auto hidden = std::find_if(hiddenChildNodes_.begin(), hiddenChildNodes_.end(),
                               [&](const Ref<TYTreeNode>& n) { return n->representedObject_.get() == object; });
    if (hidden == hiddenChildNodes_.end())
        return;
    if (controller)
        controller->lockArrangement();
    Ref<TYTreeNode> node = *hidden;
    hiddenChildNodes_.erase(hidden);
    if (controller)
        node->willRemoveFromTree(*controller);
    if (controller)
        controller->unlockArrangement();
}

void TYTreeNode::removeChildNodeAtIndex(size_t index, bool changingTreeMembership)
{
    TYTreeController* controller = this->controller();
    if (controller)
        controller->lockArrangement();
    const bool notify = !flags_.performingBulkChange && !flags_.clearingChildrenBinding;
    if (notify)
        willChangeChildNodes(KeyValueChange::Removal, {index});
    Ref<TYTreeNode> child = (*childNodes_)[index];
    if (changingTreeMembership && controller)
        child->willRemoveFromTree(*controller);
    childNodes_->erase(childNodes_->begin() + long(index));
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    setNeedsArrangement();
    // What remains below decides again whether a neutral node shows.
    setDescendantNeedsArrangement();
    if (controller)
        controller->unlockArrangement();
    if (notify)
        didChangeChildNodes(KeyValueChange::Removal, {index});
    if (changingTreeMembership && controller && controller->hasSummaries())
        invalidateLocalAndAncestorSummaryForAllKeys();
}

void TYTreeNode::addModelChildren(const ValueArray& objects)
{
    if (objects.size() < 2) {
        for (const Value& object : objects)
            addModelChildrenObject(modelObject(object));
        return;
    }
    loadChildNodesIfNeeded();
    const bool notify = hasObservers() || flags_.controllerHasGlobalArrayChangeObserver;
    const TYTreeNodes old = notify ? *childNodes_ : TYTreeNodes();
    flags_.performingBulkChange = true;
    for (const Value& object : objects)
        addModelChildrenObject(modelObject(object));
    flags_.performingBulkChange = false;
    if (!notify)
        return;
    std::unordered_set<const TYTreeNode*> before;
    for (const Ref<TYTreeNode>& node : old)
        before.insert(node.get());
    std::vector<size_t> indexes;
    for (size_t i = 0; i < childNodes_->size(); ++i) {
        if (!before.count((*childNodes_)[i].get()))
            indexes.push_back(i);
    }
    // Observers see the old list before and the new one after.
    TYTreeNodes updated = std::move(*childNodes_);
    *childNodes_ = old;
    willChangeChildNodes(KeyValueChange::Insertion, indexes);
    *childNodes_ = std::move(updated);
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    didChangeChildNodes(KeyValueChange::Insertion, indexes);
}

void TYTreeNode::removeModelChildren(const ValueArray& objects)
{
    if (objects.size() < 2) {
        for (const Value& object : objects)
            removeModelChildrenObject(modelObject(object).get());
        return;
    }
    loadChildNodesIfNeeded();
    const bool notify = hasObservers() || flags_.controllerHasGlobalArrayChangeObserver;
    const TYTreeNodes old = notify ? *childNodes_ : TYTreeNodes();
    flags_.performingBulkChange = true;
    for (const Value& object : objects)
        removeModelChildrenObject(modelObject(object).get());
    flags_.performingBulkChange = false;
    if (!notify)
        return;
    std::unordered_set<const TYTreeNode*> after;
    for (const Ref<TYTreeNode>& node : *childNodes_)
        after.insert(node.get());
    std::vector<size_t> indexes;
    for (size_t i = 0; i < old.size(); ++i) {
        if (!after.count(old[i].get()))
            indexes.push_back(i);
    }
    if (indexes.empty())
        return;
    TYTreeNodes updated = std::move(*childNodes_);
    *childNodes_ = old;
    willChangeChildNodes(KeyValueChange::Removal, indexes);
    *childNodes_ = std::move(updated);
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    didChangeChildNodes(KeyValueChange::Removal, indexes);
}

TYTreeNode* TYTreeNode::hiddenNodeForDirectlyRepresentedObject(const Object* object) const
{
    for (const Ref<TYTreeNode>& node : hiddenChildNodes_) {
        if (node->representedObject_.get() == object)
            return node.get();
    }
    return nullptr;
}

// --- Tree membership

void TYTreeNode::didAddToTree(TYTreeController& controller)
{
    didChangeArrangementCriteria(controller);
    controller.eachSummaryModelKeyPath([this](const std::string& keyPath) { startObservingModelKeyPath(keyPath); });
    flags_.controllerHasGlobalArrayChangeObserver = controller.childNodesObserver() != nullptr;
    flags_.inTree = true;
    if (!controller.transientlyAddedNodes().empty()) {
        const TYNodeSet transient = controller.transientlyAddedNodes();
        for (const auto& [key, node] : transient)
            removeTransientNodeIfRepresentsSelf(*node);
    }
}

void TYTreeNode::willRemoveFromTree(TYTreeController& controller)
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        node->leaveTreeLocally(controller);
        if (node->childNodes_) {
            for (const Ref<TYTreeNode>& child : *node->childNodes_)
                stack.push_back(child);
        }
        for (const Ref<TYTreeNode>& child : node->hiddenChildNodes_)
            stack.push_back(child);
    }
}

void TYTreeNode::leaveTreeLocally(TYTreeController& controller)
{
    flags_.isRemovingFromTree = true;
    if (flags_.isTransientlyAdded)
        controller.willRemoveTransientlyAddedNode(*this);
    for (auto& [keyPath, observation] : modelObservations_) {
        if (observation.token)
            representedObject_->removeObserver(observation.token);
    }
    modelObservations_.clear();
    summaryValues_.reset();
    rearrangementKeys_.clear();
    if (childrenBinding_) {
        childrenBinding_->invalidate();
        childrenBinding_.reset();
    }
    parent_.reset();
    controller_.reset();
    flags_.inTree = false;
    flags_.controllerHasGlobalArrayChangeObserver = false;
    controller.forgetNode(*this);
}

// --- Transiently added children

TYTreeNode* TYTreeNode::addTransientChildObject(const Ref<VFObject>& object)
{
    flags_.hasTransientlyAddedChildObject = true;
    TYTreeNode* node = hiddenChildNodeRepresentingObject(object.get());
    if (!node) {
        addModelChildrenObject(object);
        node = childNodeRepresentingObject(object.get(), true);
    }
    if (!node)
        return nullptr;
    Ref<TYTreeNode> keep(node);
    node->setTransientlyAddedFlag();
    node->setNeedsArrangement();
    setNeedsArrangement();
    if (TYTreeController* controller = this->controller())
        controller->arrangeTree();
    return node;
}

void TYTreeNode::removeTransientChildNode(TYTreeNode* node)
{
    if (node && node->flags_.isTransientlyAdded)
        removeModelChildrenObject(node->representedObject_.get());
}

void TYTreeNode::recursivelyRemoveTransientlyAddedChildObjects()
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        if (node->flags_.hasTransientlyAddedChildObject && node->childrenBinding_)
            node->childrenBinding_->propagateCurrentValue();
        if (node->childNodes_) {
            for (const Ref<TYTreeNode>& child : *node->childNodes_)
                stack.push_back(child);
        }
        for (const Ref<TYTreeNode>& child : node->hiddenChildNodes_)
            stack.push_back(child);
    }
}

void TYTreeNode::setTransientlyAdded(bool transientlyAdded)
{
    if (transientlyAdded == flags_.isTransientlyAdded)
        return;
    if (transientlyAdded)
        setTransientlyAddedFlag();
    else
        clearTransientlyAdded();
}

void TYTreeNode::setTransientlyAddedFlag()
{
    if (flags_.isTransientlyAdded)
        return;
    flags_.isTransientlyAdded = true;
    if (TYTreeController* controller = this->controller())
        controller->didAddTransientlyAddedNode(*this);
}

void TYTreeNode::clearTransientlyAdded()
{
    if (TYTreeController* controller = this->controller())
        controller->willRemoveTransientlyAddedNode(*this);
    flags_.isTransientlyAdded = false;
}

void TYTreeNode::removeTransientNodeIfRepresentsSelf(TYTreeNode& node)
{
    if (&node == this)
        return;
    Ref<VFObject> object = node.transitivelyRepresentedObject();
    if (object && representsObject(object.get())) {
        if (TYTreeNode* parent = node.parentNode())
            parent->removeTransientChildNode(&node);
    }
}

std::string TYTreeNode::shortDescription() const
{
    char text[64];
    std::snprintf(text, sizeof text, "<TYTreeNode: %p -- ", static_cast<const void*>(this));
    return text + (representedObject_ ? representedObject_->propertyTable().className() : std::string("(null)")) + ">";
}

} // namespace zk
