#include "DataTypes/TYTreeController.h"

#include "DataTypes/Summaries/TYSummaryComputation.h"
#include "DataTypes/TYPopulation.h"
#include "DataTypes/TYSelection.h"
#include "DataTypes/TYTreeEditor.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace zk {

const char* const TYDataTypesErrorDomain = "com.varoworks.frameworks.TYDataTypes.ErrorDomain";
const char* const TYTreeControllerContentBinding = "content";
const char* const TYTreeControllerRootNodeBinding = "rootNode";
const char* const TYTreeControllerSelectedNodesBinding = "selectedNodes";
const char* const TYTreeControllerTopSelectedNodesBinding = "topSelectedNodes";
const char* const TYTreeControllerSelectedObjectsBinding = "selectedObjects";
const char* const TYTreeControllerCanDeleteSelectedNodes = "canDeleteSelectedNodes";

TYTreeController::TYTreeController(Ref<VFObject> content)
{
    if (content)
        setContent(std::move(content));
}

TYTreeController::~TYTreeController()
{
    selectedNodes_.clear();
    if (rootNode_)
        rootNode_->willRemoveFromTree(*this);
    editors_.clear();
}

// --- Content and the tree

void TYTreeController::setContent(Ref<VFObject> content)
{
    if (content.get() == content_.get())
        return;
    if (!selectedNodes_.empty()) {
        willChangeValueForKey(TYTreeControllerSelectedNodesBinding);
        selectedNodes_.clear();
        didChangeValueForKey(TYTreeControllerSelectedNodesBinding);
    }
    cancelArrangeTree();
    willChangeValueForKey(TYTreeControllerContentBinding);
    content_ = std::move(content);
    didChangeValueForKey(TYTreeControllerContentBinding);
    rebuildTree();
}

void TYTreeController::setChildrenKeyPath(std::string keyPath)
{
    if (keyPath == childrenKeyPath_)
        return;
    childrenKeyPath_ = std::move(keyPath);
    rebuildTree();
}

void TYTreeController::rebuildTree()
{
    reloadTreeWithContent(content_.get());
}

void TYTreeController::clearTree()
{
    reloadTreeWithContent(nullptr);
}

void TYTreeController::reloadTreeWithContent(VFObject* content)
{
    willChangeValueForKey(TYTreeControllerRootNodeBinding);
    Ref<TYTreeNode> old = std::move(rootNode_);
    if (old)
        old->willRemoveFromTree(*this);
    if (content) {
        Ref<TYTreeNode> root = make<TYTreeNode>(Ref<VFObject>(content), this);
        rootNode_ = root;
        root->didAddToTree(*this);
        if (root->needsArrangement())
            root->arrangeTreeInController(*this, 1);
    }
    didChangeValueForKey(TYTreeControllerRootNodeBinding);
}

Ref<TYTreeNode> TYTreeController::makeNodeForChildObject(const Ref<VFObject>& object, TYTreeNode* parent)
{
    return make<TYTreeNode>(object, parent);
}

const TYSortDescriptors* TYTreeController::sortDescriptorsForNode(TYTreeNode&)
{
    return &sortDescriptors_;
}

bool TYTreeController::shouldDelaySortingOfChildrenOfNode(TYTreeNode& node)
{
    if (insertionLocationForGroup_ && node.parentNode() == insertionLocationForGroup_->parentNode())
        return false;
    return isEditing() && !shouldAllowSortingWhileEditing_;
}

std::vector<ValueArray> TYTreeController::representedObjectPathsForObject(const Ref<VFObject>&, bool)
{
    return {};
}

std::vector<ValueArray> TYTreeController::substituteRepresentedObjectPathsForObject(const Ref<VFObject>&, bool)
{
    return {};
}

void TYTreeController::addAutomaticRearrangementKeyPaths(std::set<std::string>& keyPaths)
{
    for (const TYSortDescriptor& descriptor : sortDescriptors_)
        descriptor.addReferencedKeys(keyPaths);
}

// --- Arrangement

void TYTreeController::setSortDescriptors(TYSortDescriptors descriptors)
{
    if (descriptors == sortDescriptors_)
        return;
    sortDescriptors_ = std::move(descriptors);
    didChangeArrangementCriteria();
}

void TYTreeController::didChangeArrangementCriteria()
{
    std::set<std::string> keys;
    addAutomaticRearrangementKeyPaths(keys);
    rearrangementKeyPaths_.assign(keys.begin(), keys.end());
    if (rootNode_)
        rootNode_->didChangeArrangementCriteria(*this);
    arrangeTree();
}

void TYTreeController::queueArrangeTree()
{
    if (arrangeTreeQueued_)
        return;
    arrangeTreeQueued_ = true;
    queueArrangeTreeOnMainLoop();
}

void TYTreeController::queueArrangeTreeOnMainLoop()
{
    if (performQueued_)
        return;
    performQueued_ = true;
    Weak<TYTreeController> weak(this);
    RunLoop::main().post([weak] {
        if (Ref<TYTreeController> controller = weak.lock())
            controller->performQueuedArrangeTree();
    });
}

void TYTreeController::performQueuedArrangeTree()
{
    performQueued_ = false;
    if (arrangeTreeQueued_)
        arrangeTree();
}

void TYTreeController::arrangeTree()
{
    Ref<TYTreeController> keepAlive(this);
    bool arranged = false;
    do {
        for (TYTreeController* tree : associatedTrees_)
            tree->arrangeTree();
        if (arrangeTreeQueued_) {
            arrangeTreeQueued_ = false;
            if (rootNode_) {
                Ref<TYTreeNode> root = rootNode_;
                root->arrangeTreeInController(*this, 1);
            }
            arranged = true;
        }
    } while (arrangeTreeQueued_);
    if (arranged)
        didArrangeTree();
    cleanSelection();
}

void TYTreeController::arrangeTreeIfQueued()
{
    if (arrangeTreeQueued_)
        arrangeTree();
}

void TYTreeController::arrangeNode(TYTreeNode& node)
{
    if (!node.hasLoadedChildNodes())
        return;
    if (shouldDelaySortingOfChildrenOfNode(node)) {
        delayedSortingNodes_.emplace(&node, Ref<TYTreeNode>(&node));
        return;
    }
    node.sortChildrenWithSortDescriptors(sortDescriptorsForNode(node), *this);
}

size_t TYTreeController::initialIndexForChildNode(TYTreeNode& child, TYTreeNode& inParent)
{
    return inParent.initialIndexForChildNode(child, sortDescriptorsForNode(inParent));
}

void TYTreeController::clearDelayedSorting()
{
    TYNodeSet waiting = std::move(delayedSortingNodes_);
    delayedSortingNodes_.clear();
    for (const auto& [key, node] : waiting) {
        if (node->inTree())
            node->setNeedsArrangement();
    }
}

void TYTreeController::treeNodeMutableValueDidChange(TYTreeNode& node, std::string_view)
{
    node.setNeedsArrangement();
    if (TYTreeNode* parent = node.parentNode())
        parent->setNeedsArrangement();
}

void TYTreeController::forgetNode(TYTreeNode& node)
{
    delayedSortingNodes_.erase(&node);
    // A node that leaves the tree leaves the selection at once; the next
    // arrangement selects the node that now stands for its object, if any.
    auto found = selectedNodes_.find(&node);
    if (found == selectedNodes_.end())
        return;
    Ref<TYTreeNode> departed = found->second;
    departedSelectedNodes_.push_back(departed);
    const ValueArray objects{Value(Ref<Object>(departed))};
    willChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    selectedNodes_.erase(&node);
    didChangeValueForKey(TYTreeControllerSelectedNodesBinding, KeyValueSetMutation::Minus, objects);
    if (rootNode_)
        queueArrangeTree();
}

// --- Editors

void TYTreeController::objectDidBeginEditing(TYTreeEditor* editor)
{
    if (std::find(editors_.begin(), editors_.end(), editor) == editors_.end())
        editors_.push_back(editor);
}

void TYTreeController::objectDidEndEditing(TYTreeEditor* editor)
{
    std::erase(editors_, editor);
    clearDelayedSorting();
    arrangeTreeIfNotEditing();
}

void TYTreeController::arrangeTreeIfNotEditing()
{
    if (editors_.empty())
        arrangeTree();
}

bool TYTreeController::commitEditing()
{
    const std::vector<TYTreeEditor*> editors = editors_;
    for (TYTreeEditor* editor : editors) {
        if (!editor->commitEditing())
            return false;
    }
    arrangeTreeIfNotEditing();
    return true;
}

void TYTreeController::discardEditing()
{
    if (!editors_.empty()) {
        const std::vector<TYTreeEditor*> editors = std::move(editors_);
        editors_.clear();
        for (TYTreeEditor* editor : editors)
            editor->discardEditing();
    }
    arrangeTreeIfNotEditing();
}

// --- Expansion

TYTreeNodes TYTreeController::visibleNodes()
{
    return rootNode_ ? visibleNodesFromNode(*rootNode_) : TYTreeNodes();
}

TYTreeNodes TYTreeController::visibleNodesFromNode(TYTreeNode& node)
{
    TYTreeNodes nodes;
    node.addVisibleDescendantNodes(nodes);
    return nodes;
}

void TYTreeController::revealNode(TYTreeNode& node)
{
    TYTreeNodeExpansionState* state = expansionState();
    if (!state)
        return;
    for (TYTreeNode* ancestor = node.parentNode(); ancestor && !ancestor->isRootNode(); ancestor = ancestor->parentNode())
        state->setNodeExpanded(*ancestor, true);
}

bool TYTreeController::isNodeRevealed(TYTreeNode& node)
{
    TYTreeNode* parent = node.parentNode();
    if (!parent || parent->isRootNode())
        return true;
    TYTreeNodeExpansionState* state = expansionState();
    if (!state)
        return false;
    for (TYTreeNode* ancestor = parent; ancestor && !ancestor->isRootNode(); ancestor = ancestor->parentNode()) {
        if (!state->isNodeExpanded(*ancestor))
            return false;
    }
    return true;
}

void TYTreeController::setChildNodesObserver(TYTreeControllerChildNodesObserver* observer)
{
    childNodesObserver_ = observer;
    if (rootNode_)
        rootNode_->applyToExistingNodesIncludingHidden(
            [has = observer != nullptr](TYTreeNode& node) { node.setControllerHasGlobalArrayChangeObserver(has); });
}

// --- Summaries

std::string TYTreeController::summaryKeyByComputingSummary(Ref<TYSummary> summary, const std::string& modelKeyPath)
{
    auto computation = make<TYSummaryComputation>(std::move(summary), modelKeyPath, nextSummaryIndex_++);
    auto& list = summaryComputationsByModelKeyPath_[modelKeyPath];
    const bool newPath = list.empty();
    list.push_back(computation);
    summaryComputationBySummaryKey_[computation->key()] = computation;
    if (newPath && rootNode_)
        rootNode_->treeControllerAddedFirstSummaryDependingOnModelKeyPath(modelKeyPath);
    return computation->key();
}

void TYTreeController::removeSummaryKey(const std::string& summaryKey)
{
    auto found = summaryComputationBySummaryKey_.find(summaryKey);
    if (found == summaryComputationBySummaryKey_.end())
        return;
    const Ref<TYSummaryComputation> computation = found->second;
    summaryComputationBySummaryKey_.erase(found);
    const std::string modelKeyPath = computation->modelKeyPath();
    auto& list = summaryComputationsByModelKeyPath_[modelKeyPath];
    std::erase(list, computation);
    const bool last = list.empty();
    if (last)
        summaryComputationsByModelKeyPath_.erase(modelKeyPath);
    if (rootNode_)
        rootNode_->treeControllerRemovedSummaryKey(summaryKey, last ? &modelKeyPath : nullptr);
}

TYSummaryComputation* TYTreeController::summaryComputationForKey(std::string_view summaryKey) const
{
    auto found = summaryComputationBySummaryKey_.find(summaryKey);
    return found == summaryComputationBySummaryKey_.end() ? nullptr : found->second.get();
}

const std::vector<Ref<TYSummaryComputation>>* TYTreeController::summaryComputationsForModelKeyPath(
    std::string_view modelKeyPath) const
{
    auto found = summaryComputationsByModelKeyPath_.find(modelKeyPath);
    if (found == summaryComputationsByModelKeyPath_.end() || found->second.empty())
        return nullptr;
    return &found->second;
}

void TYTreeController::eachSummaryModelKeyPath(const std::function<void(const std::string&)>& block) const
{
    for (const auto& [path, list] : summaryComputationsByModelKeyPath_)
        block(path);
}

void TYTreeController::eachSummaryComputation(const std::function<void(TYSummaryComputation&)>& block) const
{
    for (const auto& [key, computation] : summaryComputationBySummaryKey_)
        block(*computation);
}

void TYTreeController::summaryCriteriaChangedForSummaryKey(const std::string& summaryKey)
{
    if (TYSummaryComputation* computation = summaryComputationForKey(summaryKey); computation && rootNode_)
        rootNode_->recursivelyPerformSummaryComputation(*computation);
}

unsigned TYTreeController::populationStateToToggleFromPopulationState(unsigned state)
{
    return state == TYPopulationStateUnchecked || state == TYPopulationStateMixed ? TYPopulationStateChecked
                                                                                 : TYPopulationStateUnchecked;
}

bool TYTreeController::toggleStatusOnNodes(const TYTreeNodes& nodes, const std::string* keyPath)
{
    if (nodes.empty())
        return false;
    TYTreeNodes bottom = TYTreeNode::bottomNodesForNodes(nodes);
    std::stable_sort(bottom.begin(), bottom.end(),
                     [](const Ref<TYTreeNode>& a, const Ref<TYTreeNode>& b) { return a->compareByIndexPath(*b) < 0; });
    for (const Ref<TYTreeNode>& node : bottom) {
        const std::string path = keyPath ? *keyPath : statusKeyPathForNode(*node);
        if (path.empty())
            continue;
        const unsigned state = populationStateToToggleFromPopulationState(node->stateForKeyPath(path));
        return setStateOnNodes(state, bottom, keyPath);
    }
    return false;
}

bool TYTreeController::setStateOnNodes(unsigned state, const TYTreeNodes& nodes, const std::string* keyPath)
{
    bool set = false;
    for (const Ref<TYTreeNode>& node : nodes) {
        const std::string path = keyPath ? *keyPath : statusKeyPathForNode(*node);
        if (path.empty())
            continue;
        node->setState(state, path);
        set = true;
    }
    return set;
}

void TYTreeController::removeAssociatedTree(TYTreeController* tree)
{
    if (auto found = std::find(associatedTrees_.begin(), associatedTrees_.end(), tree); found != associatedTrees_.end())
        associatedTrees_.erase(found);
}

bool TYTreeController::isAssociatedWithTree(const TYTreeController* tree) const
{
    return std::find(associatedTrees_.begin(), associatedTrees_.end(), tree) != associatedTrees_.end();
}

} // namespace zk
