// Arrangement of nodes: visibility, filtering and sorting.
//
// Visibility travels down (each node hands its children the larger of its
// own visibility and what it was handed) and up (a node answers the larger
// of its own and its best child's, except that a neutral node with nothing
// visible below answers 0). Only marked parts of the tree are visited.

#include "DataTypes/TYChildrenBinding.h"
#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNode.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zk {

void TYTreeNode::setNeedsArrangement()
{
    flags_.needsArrangement = true;
    if (flags_.isRootNode) {
        if (TYTreeController* controller = controller_.peek())
            controller->queueArrangeTree();
        return;
    }
    if (TYTreeNode* parent = parentNode())
        parent->setDescendantNeedsArrangement();
}

void TYTreeNode::setDescendantNeedsArrangement()
{
    TYTreeNode* node = this;
    while (node && !node->flags_.descendantNeedsArrangement) {
        node->flags_.descendantNeedsArrangement = true;
        if (node->flags_.isRootNode) {
            if (TYTreeController* controller = node->controller_.peek())
                controller->queueArrangeTree();
            return;
        }
        node = node->parentNode();
    }
}

void TYTreeNode::setLocalVisibility(unsigned visibility)
{
    visibility &= 3;
    if (visibility == flags_.localVisibility)
        return;
    flags_.localVisibility = visibility;
    if (!ancestorIsClearingChildrenBinding())
        visibilityChanged();
}

bool TYTreeNode::ancestorIsClearingChildrenBinding() const
{
    // Nothing is loading its children: no need to climb.
    if (TYTreeController* controller = this->controller(); controller && controller->childrenBeingLoaded_ == 0)
        return false;
    for (const TYTreeNode* node = this; node; node = node->parentNode()) {
        if (node->flags_.clearingChildrenBinding)
            return true;
    }
    return false;
}

bool TYTreeNode::neutralShouldBeVisible(unsigned descendantVisibility, unsigned ancestorVisibility) const
{
    return (descendantVisibility | ancestorVisibility) > 1;
}

bool TYTreeNode::nodeMatchesVisibility(const TYTreeNode& node, bool visible, unsigned maximumAncestorVisibility) const
{
    bool shown = false;
    switch (node.flags_.localVisibility) {
    case TYTreeNodeVisibilityImplicitlyVisible:
    case TYTreeNodeVisibilityMatchingVisible:
        shown = true;
        break;
    case TYTreeNodeVisibilityNeutral:
        shown = node.neutralShouldBeVisible(node.flags_.maximumDescendantVisibility, maximumAncestorVisibility);
        break;
    default:
        break;
    }
    return shown == visible;
}

unsigned TYTreeNode::arrangeTreeInController(TYTreeController& controller, unsigned maximumAncestorVisibility)
{
    // One frame per node whose children are being arranged: an explicit
    // stack in place of recursion.
    struct Frame {
        Ref<TYTreeNode> node;
        unsigned m;       // what the caller handed the node
        unsigned mPrime;  // what the node hands its children
        TYTreeNodes children;
        size_t next = 0;
        unsigned best = 0;
    };
    std::vector<Frame> stack;

    auto finish = [&controller](TYTreeNode& node, unsigned m) -> unsigned {
        if (node.flags_.needsArrangement)
            node.arrangeNodeInController(controller, m);
        unsigned answer;
        if (node.flags_.localVisibility == TYTreeNodeVisibilityNeutral && node.flags_.maximumDescendantVisibility == 0)
            answer = node.flags_.isRootNode ? 1 : 0;
        else
            answer = std::max<unsigned>(node.flags_.localVisibility, node.flags_.maximumDescendantVisibility);
        node.flags_.isArrangingTree = false;
        // A subtree whose answer changed makes its parent (arranging above
        // it on the stack) show or hide it again.
        if (answer != node.flags_.lastAnswer) {
            node.flags_.lastAnswer = answer & 3;
            if (TYTreeNode* parent = node.parentNode())
                parent->flags_.needsArrangement = true;
        }
        return answer;
    };
    // Answers the node's visibility, or -1 when a frame was pushed for its
    // children.
    auto enter = [&](TYTreeNode& node, unsigned m) -> int {
        node.flags_.isArrangingTree = true;
        node.flags_.handedVisibility = m & 3;
        if (node.flags_.needsArrangement) {
            unsigned v;
            if (node.flags_.isTransientlyAdded)
                v = TYTreeNodeVisibilityMatchingVisible;
            else if (&node == controller.rootNode())
                v = TYTreeNodeVisibilityNeutral;
            else
                v = controller.visibilityForNode(node);
            node.setLocalVisibility(v);
        }
        if (node.flags_.localVisibility == TYTreeNodeVisibilityHidden) {
            node.flags_.needsArrangement = false;
            node.flags_.isArrangingTree = false;
            if (node.flags_.lastAnswer != 0) {
                node.flags_.lastAnswer = 0;
                if (TYTreeNode* parent = node.parentNode())
                    parent->flags_.needsArrangement = true;
            }
            return 0;
        }
        // A neutral node must know its descendants.
        if (node.flags_.localVisibility == TYTreeNodeVisibilityNeutral && !node.childNodes_)
            node.childNodes();
        if (node.flags_.descendantNeedsArrangement) {
            Frame frame;
            frame.node = Ref<TYTreeNode>(&node);
            frame.m = m;
            frame.mPrime = std::max<unsigned>(node.flags_.localVisibility, m);
            frame.children = node.hiddenChildNodes_;
            if (node.childNodes_)
                frame.children.insert(frame.children.end(), node.childNodes_->begin(), node.childNodes_->end());
            stack.push_back(std::move(frame));
            return -1;
        }
        return int(finish(node, m));
    };

    Ref<TYTreeNode> keepAlive(this);
    const int first = enter(*this, maximumAncestorVisibility);
    if (first >= 0)
        return unsigned(first);
    while (true) {
        Frame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            Ref<TYTreeNode> child = frame.children[frame.next++];
            const int answer = enter(*child, frame.mPrime);
            if (answer >= 0)
                stack.back().best = std::max(stack.back().best, unsigned(answer));
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        done.node->flags_.descendantNeedsArrangement = false;
        done.node->flags_.maximumDescendantVisibility = done.best & 3;
        const unsigned answer = finish(*done.node, done.m);
        if (stack.empty())
            return answer;
        stack.back().best = std::max(stack.back().best, answer);
    }
}

void TYTreeNode::arrangeNodeInController(TYTreeController& controller, unsigned maximumAncestorVisibility)
{
    flags_.isArrangingLocally = true;
    flags_.handedVisibility = maximumAncestorVisibility & 3;
    const unsigned mPrime = std::max<unsigned>(flags_.localVisibility, maximumAncestorVisibility);
    // Both decided before anything moves, so a child hidden now is not shown
    // again in the same pass.
    TYTreeNodes show;
    for (const Ref<TYTreeNode>& node : hiddenChildNodes_) {
        if (nodeMatchesVisibility(*node, true, mPrime))
            show.push_back(node);
    }
    TYTreeNodes hide;
    if (childNodes_) {
        for (const Ref<TYTreeNode>& node : *childNodes_) {
            if (nodeMatchesVisibility(*node, false, mPrime))
                hide.push_back(node);
        }
    }
    if (!hide.empty())
        makeChildrenHidden(hide);
    if (!show.empty())
        makeChildrenVisible(show);
    if ((!hide.empty() || !show.empty()) && controller.hasSummaries())
        invalidateLocalAndAncestorSummaryForAllKeys();
    controller.arrangeNode(*this);
    flags_.needsArrangement = false;
    flags_.isArrangingLocally = false;
}

void TYTreeNode::makeChildrenHidden(const TYTreeNodes& nodes)
{
    std::unordered_set<const TYTreeNode*> leaving;
    for (const Ref<TYTreeNode>& node : nodes)
        leaving.insert(node.get());
    std::vector<size_t> indexes;
    for (size_t i = 0; i < childNodes_->size(); ++i) {
        if (leaving.count((*childNodes_)[i].get()))
            indexes.push_back(i);
    }
    const bool notify = !flags_.clearingChildrenBinding;
    if (notify)
        willChangeChildNodes(KeyValueChange::Removal, indexes);
    std::erase_if(*childNodes_, [&](const Ref<TYTreeNode>& node) { return leaving.count(node.get()) != 0; });
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    hiddenChildNodes_.insert(hiddenChildNodes_.end(), nodes.begin(), nodes.end());
    if (notify)
        didChangeChildNodes(KeyValueChange::Removal, indexes);
}

void TYTreeNode::makeChildrenVisible(const TYTreeNodes& nodes)
{
    TYTreeNodes& children = mutableChildNodes();
    std::vector<size_t> indexes;
    for (size_t i = 0; i < nodes.size(); ++i)
        indexes.push_back(children.size() + i);
    willChangeChildNodes(KeyValueChange::Insertion, indexes);
    children.insert(children.end(), nodes.begin(), nodes.end());
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    std::unordered_set<const TYTreeNode*> arriving;
    for (const Ref<TYTreeNode>& node : nodes)
        arriving.insert(node.get());
    std::erase_if(hiddenChildNodes_, [&](const Ref<TYTreeNode>& node) { return arriving.count(node.get()) != 0; });
    didChangeChildNodes(KeyValueChange::Insertion, indexes);
}

void TYTreeNode::refreshModelOrder()
{
    if (!childrenBinding_)
        return;
    const Value current = childrenBinding_->currentValue();
    if (!current.isArray())
        return;
    const ValueArray& objects = current.arrayValue();
    std::unordered_map<const Object*, size_t> positions;
    positions.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        positions.emplace(objects[i].objectValue().get(), i);
    auto update = [&](TYTreeNode& node) {
        auto found = positions.find(node.representedObject_.get());
        node.modelIndex_ = found == positions.end() ? TYNotFound : found->second;
    };
    if (childNodes_) {
        for (const Ref<TYTreeNode>& node : *childNodes_)
            update(*node);
    }
    for (const Ref<TYTreeNode>& node : hiddenChildNodes_)
        update(*node);
}

namespace {

// The children with their sort keys read once.
struct SortEntry {
    Ref<TYTreeNode> node;
    std::vector<Value> keys;
    size_t modelIndex;
};

int compareEntries(const SortEntry& a, const SortEntry& b, const TYSortDescriptors& descriptors)
{
    for (size_t i = 0; i < descriptors.size(); ++i) {
        int c = descriptors[i].comparator ? descriptors[i].comparator(a.keys[i], b.keys[i])
                                          : TYCompareValues(a.keys[i], b.keys[i]);
        if (!descriptors[i].ascending)
            c = -c;
        if (c)
            return c;
    }
    return a.modelIndex < b.modelIndex ? -1 : (a.modelIndex > b.modelIndex ? 1 : 0);
}

} // namespace

void TYTreeNode::sortChildrenWithSortDescriptors(const TYSortDescriptors* descriptors, TYTreeController& controller)
{
    if (!childNodes_ || childNodes_->size() < 2)
        return;
    controller.nodeWillSortChildren(*this);
    refreshModelOrder();
    const TYSortDescriptors none;
    const TYSortDescriptors& sortBy = descriptors ? *descriptors : none;
    TYTreeNodes sorted;
    if (sortBy.empty()) {
        // Model order alone.
        sorted = *childNodes_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Ref<TYTreeNode>& a, const Ref<TYTreeNode>& b) { return a->modelIndex_ < b->modelIndex_; });
    } else {
        std::vector<SortEntry> entries;
        entries.reserve(childNodes_->size());
        for (const Ref<TYTreeNode>& node : *childNodes_) {
            SortEntry entry{node, {}, node->modelIndex_};
            entry.keys.reserve(sortBy.size());
            for (const TYSortDescriptor& descriptor : sortBy)
                entry.keys.push_back(node->valueForKey(descriptor.key));
            entries.push_back(std::move(entry));
        }
        std::stable_sort(entries.begin(), entries.end(), [&sortBy](const SortEntry& a, const SortEntry& b) {
            return compareEntries(a, b, sortBy) < 0;
        });
        sorted.reserve(entries.size());
        for (SortEntry& entry : entries)
            sorted.push_back(std::move(entry.node));
    }
    if (std::equal(sorted.begin(), sorted.end(), childNodes_->begin()))
        return;
    if (flags_.clearingChildrenBinding || flags_.settingModelChildren) {
        *childNodes_ = std::move(sorted);
        flags_.childrenNeedIndexAmongSiblingsUpdated = true;
        return;
    }
    willChangeChildNodes(KeyValueChange::Setting, {});
    *childNodes_ = std::move(sorted);
    flags_.childrenNeedIndexAmongSiblingsUpdated = true;
    didChangeChildNodes(KeyValueChange::Setting, {});
}

size_t TYTreeNode::initialIndexForChildNode(TYTreeNode& node, const TYSortDescriptors* descriptors)
{
    const TYTreeNodes& children = childNodes();
    refreshModelOrder();
    if (childrenBinding_) {
        const Value current = childrenBinding_->currentValue();
        if (current.isArray()) {
            const ValueArray& objects = current.arrayValue();
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i].objectValue().get() == node.representedObject_.get()) {
                    node.modelIndex_ = i;
                    break;
                }
            }
        }
    }
    if (!descriptors || descriptors->empty()) {
        size_t index = 0;
        while (index < children.size() && children[index]->modelIndex_ < node.modelIndex_)
            ++index;
        return index;
    }
    SortEntry entry{Ref<TYTreeNode>(&node), {}, node.modelIndex_};
    for (const TYSortDescriptor& descriptor : *descriptors)
        entry.keys.push_back(node.valueForKey(descriptor.key));
    size_t index = 0;
    for (; index < children.size(); ++index) {
        SortEntry other{children[index], {}, children[index]->modelIndex_};
        for (const TYSortDescriptor& descriptor : *descriptors)
            other.keys.push_back(children[index]->valueForKey(descriptor.key));
        if (compareEntries(entry, other, *descriptors) < 0)
            break;
    }
    return index;
}

void TYTreeNode::didChangeArrangementCriteria(TYTreeController& controller)
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        if (node->childNodes_) {
            for (const Ref<TYTreeNode>& child : *node->childNodes_)
                stack.push_back(child);
        }
        for (const Ref<TYTreeNode>& child : node->hiddenChildNodes_)
            stack.push_back(child);
        std::vector<std::string> keys = controller.automaticRearrangementKeyPathsForNode(*node);
        if (keys != node->rearrangementKeys_)
            node->setRearrangementKeys(std::move(keys));
        if (node->flags_.inTree && !node->ancestorIsClearingChildrenBinding())
            node->setNeedsArrangement();
    }
}

void TYTreeNode::setRearrangementKeys(std::vector<std::string> keys)
{
    for (const std::string& old : rearrangementKeys_)
        endObservingModelKeyPath(old);
    rearrangementKeys_ = std::move(keys);
    for (const std::string& key : rearrangementKeys_)
        startObservingModelKeyPath(key);
}

bool TYTreeNode::hasChildNodeWithVisibilityHigherThan(unsigned visibility)
{
    for (const Ref<TYTreeNode>& child : childNodes()) {
        if (child->flags_.localVisibility > visibility)
            return true;
    }
    return false;
}

bool TYTreeNode::hasAnyHiddenDescendants()
{
    std::vector<Ref<TYTreeNode>> stack{Ref<TYTreeNode>(this)};
    while (!stack.empty()) {
        Ref<TYTreeNode> node = std::move(stack.back());
        stack.pop_back();
        const TYTreeNodes& children = node->childNodes();
        if (!node->hiddenChildNodes_.empty())
            return true;
        stack.insert(stack.end(), children.begin(), children.end());
    }
    return false;
}

bool TYTreeNode::isVisibleFromRoot() const
{
    // Shown means listed among the parent's visible children at every level:
    // a neutral node that the filter left out is not shown.
    const TYTreeNode* node = this;
    while (!node->flags_.isRootNode) {
        TYTreeNode* parent = node->parentNode();
        if (!parent || node->flags_.localVisibility == TYTreeNodeVisibilityHidden || !parent->childNodes_ ||
            parent->indexOfChildNode(node) == TYNotFound)
            return false;
        node = parent;
    }
    return true;
}

} // namespace zk
