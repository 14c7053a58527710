#pragma once
// One model object in the tree an outline shows. The tree controller owns
// the root node, which stands for its content object and is never shown;
// every other node is owned by its parent. A node keeps its visible children
// in arranged order and its filtered-out children apart, follows its model
// object's children through a children binding, and answers keys it does not
// define from its model object.
//
// Changes travel by marking: a change of the model's children marks nodes,
// marks climb to the root, and the root asks the controller for one queued
// arrangement (filtering and sorting) on the main thread.
//
// The model keeps children in order, and nodes follow that order: without
// sort descriptors a node's visible children are in model order, and with
// them model order breaks ties. So a tree changed step by step always equals
// one built afresh, and an undone move puts nodes back where they were.
//
// Every walk over a subtree uses an explicit stack: a plan may nest deeper
// than the thread's stack would allow recursion.
//
// Main thread only.

#include "DataTypes/TYSortDescriptor.h"
#include "Platform/Foundation/VFObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zk {

class TYTreeController;
class TYTreeNode;
class TYChildrenBinding;
class TYSummaryComputation;

// The two-bit visibility of a node.
enum TYTreeNodeVisibility : unsigned {
    TYTreeNodeVisibilityHidden = 0,
    TYTreeNodeVisibilityNeutral = 1,            // shown only beside a visible relative
    TYTreeNodeVisibilityImplicitlyVisible = 2,  // the default
    TYTreeNodeVisibilityMatchingVisible = 3,
};

using TYTreeNodes = std::vector<Ref<TYTreeNode>>;

inline constexpr size_t TYNotFound = size_t(INT64_MAX);

class TYTreeNode : public VFObject {
public:
    // A child node; the parent is held weakly.
    TYTreeNode(Ref<VFObject> representedObject, TYTreeNode* parentNode);
    // The root node of a controller.
    TYTreeNode(Ref<VFObject> representedObject, TYTreeController* controller);
    ~TYTreeNode() override;
    TYTreeNode(const TYTreeNode&) = delete;
    TYTreeNode& operator=(const TYTreeNode&) = delete;

    // --- What the node represents
    VFObject* directlyRepresentedObject() const { return representedObject_.get(); }
    // Identity; a subclass whose object stands for another also answers for
    // that one.
    virtual bool representsObject(const Object* object) const { return object == representedObject_.get(); }
    virtual Ref<VFObject> transitivelyRepresentedObject() const { return representedObject_; }

    // --- Structure
    TYTreeNode* parentNode() const;
    TYTreeNode* rootNode();
    TYTreeController* controller() const;
    bool isRootNode() const { return flags_.isRootNode; }
    bool inTree() const { return flags_.inTree; }
    bool hasLoadedChildNodes() const { return childNodes_.has_value(); }
    // The visible children in arranged order, loading them on first use. The
    // reference is valid until the next change of the children; copy it to
    // keep it across one.
    const TYTreeNodes& childNodes();
    size_t countOfChildNodes() { return childNodes().size(); }
    TYTreeNode* firstChildNode();
    TYTreeNode* lastChildNode();
    // TYNotFound when the node is not a visible child.
    size_t indexOfChildNode(const TYTreeNode* node);
    // Null (after a diagnostic) past the end.
    TYTreeNode* childNodeAtIndex(size_t index);
    TYTreeNodes childNodesInRange(size_t location, size_t length);
    // No visible child.
    bool isLeaf() { return childNodes().empty(); }
    const TYTreeNodes& hiddenChildNodes() const { return hiddenChildNodes_; }
    TYTreeNodes childNodesIncludingHidden() const;
    void populateDescendants();

    // --- Model children (reached through the children binding)
    // The model's children: an array of objects, or null for none.
    void setModelChildren(const Value& children);
    void addModelChildrenObject(const Ref<VFObject>& object);
    void removeModelChildrenObject(const VFObject* object);
    void addModelChildren(const ValueArray& objects);
    void removeModelChildren(const ValueArray& objects);

    // --- Tree membership
    void didAddToTree(TYTreeController& controller);
    // The node and its whole subtree leave the tree.
    void willRemoveFromTree(TYTreeController& controller);

    // --- Transiently added children: shown before the model reports them
    TYTreeNode* addTransientChildObject(const Ref<VFObject>& object);
    void removeTransientChildNode(TYTreeNode* node);
    void recursivelyRemoveTransientlyAddedChildObjects();
    bool isTransientlyAdded() const { return flags_.isTransientlyAdded; }
    void setTransientlyAdded(bool transientlyAdded);

    bool controllerHasGlobalArrayChangeObserver() const { return flags_.controllerHasGlobalArrayChangeObserver; }
    void setControllerHasGlobalArrayChangeObserver(bool has) { flags_.controllerHasGlobalArrayChangeObserver = has; }

    // --- Arrangement (visibility, filtering, sorting)
    void setNeedsArrangement();
    bool needsArrangement() const { return flags_.needsArrangement; }
    bool descendantNeedsArrangement() const { return flags_.descendantNeedsArrangement; }
    bool isArranging() const { return flags_.isArrangingLocally || flags_.isArrangingTree; }
    // Arranges the marked parts of the subtree; answers the subtree's
    // visibility (see the .cpp).
    unsigned arrangeTreeInController(TYTreeController& controller, unsigned maximumAncestorVisibility);
    void arrangeNodeInController(TYTreeController& controller, unsigned maximumAncestorVisibility);
    unsigned localVisibility() const { return flags_.localVisibility; }
    unsigned maximumDescendantVisibility() const { return flags_.maximumDescendantVisibility; }
    // Whether a neutral node shows, given the best visibility below and
    // above it: here when either is 2 or more.
    virtual bool neutralShouldBeVisible(unsigned descendantVisibility, unsigned ancestorVisibility) const;
    // A hook: the node's own visibility changed.
    virtual void visibilityChanged() {}
    void sortChildrenWithSortDescriptors(const TYSortDescriptors* descriptors, TYTreeController& controller);
    // Where a new child would belong in the visible list.
    size_t initialIndexForChildNode(TYTreeNode& node, const TYSortDescriptors* descriptors);
    void didChangeArrangementCriteria(TYTreeController& controller);
    const std::vector<std::string>& rearrangementKeys() const { return rearrangementKeys_; }
    bool hasChildNodeWithVisibilityHigherThan(unsigned visibility);
    bool hasVisibleChildNode() { return hasChildNodeWithVisibilityHigherThan(1); }
    bool hasAnyHiddenDescendants();
    bool isVisibleFromRoot() const;

    // --- Values: keys the node does not define are the model object's
    Value valueForKey(std::string_view key) const override;
    void setValue(const Value& value, std::string_view forKey) override;
    Value valueForUndefinedKey(std::string_view key) const override;
    void setValueForUndefinedKey(const Value& value, std::string_view key) override;
    // Summary keys: cached values, computed on demand.
    Value performSummaryComputation(const TYSummaryComputation& computation);
    void recursivelyPerformSummaryComputation(const TYSummaryComputation& computation);
    void invalidateLocalAndAncestorSummaryForSummaryKey(const std::string& summaryKey);
    void invalidateLocalAndAncestorSummaryForAllKeys();
    void treeControllerAddedFirstSummaryDependingOnModelKeyPath(const std::string& modelKeyPath);
    void treeControllerRemovedSummaryKey(const std::string& summaryKey, const std::string* lastForModelKeyPath);
    bool hasCachedSummaryValue(const std::string& summaryKey) const { return summaryValues_ && summaryValues_->count(summaryKey); }
    // Check states of status columns, as population states.
    unsigned stateForKeyPath(const std::string& keyPath) const;
    void setState(unsigned state, const std::string& forKeyPath);
    void setStatePopulation(const Value& population, const std::string& forKeyPath);
    bool matchesStringSearchTerm(const std::string& term, std::string_view forKey) const;

    // --- Position
    size_t depth() const;
    size_t indexAmongSiblings();
    // Positions from the top level down; empty for the root; nullopt when a
    // node on the way is hidden.
    std::optional<std::vector<size_t>> indexPath() const;
    // The nodes from the top-level ancestor down to this one.
    TYTreeNodes path() const;
    ValueArray representedObjectPath() const;
    int compareByIndexPath(const TYTreeNode& other) const;
    int compareByDepthAndIndexAmongSiblings(TYTreeNode& other);

    // --- Lookups
    TYTreeNode* childNodeRepresentingObject(const Object* object, bool includeHidden = false);
    TYTreeNode* hiddenChildNodeRepresentingObject(const Object* object) const;
    size_t indexOfChildNodeRepresentingObject(const Object* object);
    TYTreeNode* nodeRepresentingObjectPath(const ValueArray& path, bool includeHidden = false);
    bool isDescendantOfNode(const TYTreeNode* node) const;
    bool isDescendantOfNodeRepresentingObject(const Object* object) const;
    bool isDescendantOfAnyNode(const TYTreeNodes& nodes) const;
    bool isNodeSiblingOrChild(TYTreeNode* node);
    TYTreeNodes descendants();
    void addLeafNodes(TYTreeNodes& leaves);
    TYTreeNode* lastRevealedDescendant();
    void addVisibleDescendantNodes(TYTreeNodes& nodes);

    // --- Display order (expansion respected)
    TYTreeNode* nextVisibleNode();
    TYTreeNode* previousVisibleNode();
    TYTreeNode* nextSelectableNode();
    TYTreeNode* previousSelectableNode();

    // --- Walks. A block answering 0 goes on, 1 skips the node's children,
    // 2 stops the walk (the walk then answers false).
    bool apply(const std::function<int(TYTreeNode&)>& block, bool reversed = false);
    bool applyPreorder(const std::function<int(TYTreeNode&)>& pre, const std::function<int(TYTreeNode&)>& post);
    // Loaded visible nodes only, parents first; loads nothing.
    void applyToExistingNodes(const std::function<void(TYTreeNode&)>& block);
    void eachChildNode(const std::function<void(TYTreeNode&)>& block);
    // From the node to the end of the display order (or back to the root):
    // `visitor` answers false to stop, `shouldEnter` whether to visit a
    // node's children.
    bool visitTree(bool reversed, const std::function<bool(TYTreeNode&)>& visitor,
                   const std::function<bool(TYTreeNode&)>& shouldEnter = nullptr);

    // --- Node sets
    static TYTreeNodes topNodesForNodes(const TYTreeNodes& nodes);
    static TYTreeNodes bottomNodesForNodes(const TYTreeNodes& nodes);
    static TYTreeNodes leafNodesForNodes(const TYTreeNodes& nodes);
    static TYTreeNode* firstNodeFromNodes(const TYTreeNodes& nodes);
    static TYTreeNode* lastNodeFromNodes(const TYTreeNodes& nodes);

    std::string shortDescription() const;
    // One line per loaded visible node below this one, indented by level.
    std::string nodeTreeDescription() const;

private:
    friend class TYTreeController;
    friend class TYChildrenBinding;

    TYTreeController* controllerForChange() const { return controller(); }
    void loadChildNodesIfNeeded() { if (!childNodes_) childNodes(); }
    TYTreeNodes& mutableChildNodes();
    void insertChildNode(Ref<TYTreeNode> node, bool changingTreeMembership);
    void removeChildNodeAtIndex(size_t index, bool changingTreeMembership);
    TYTreeNode* hiddenNodeForDirectlyRepresentedObject(const Object* object) const;
    void setDescendantNeedsArrangement();
    void setLocalVisibility(unsigned visibility);
    bool nodeMatchesVisibility(const TYTreeNode& node, bool visible, unsigned maximumAncestorVisibility) const;
    void makeChildrenHidden(const TYTreeNodes& nodes);
    void makeChildrenVisible(const TYTreeNodes& nodes);
    void updateChildrenIndexAmongSiblings();
    void refreshModelOrder();
    void setTransientlyAddedFlag();
    void clearTransientlyAdded();
    void removeTransientNodeIfRepresentsSelf(TYTreeNode& node);
    bool ancestorIsClearingChildrenBinding() const;
    void leaveTreeLocally(TYTreeController& controller);
    void applyToExistingNodesIncludingHidden(const std::function<void(TYTreeNode&)>& block);
    void startObservingModelKeyPath(const std::string& keyPath);
    void endObservingModelKeyPath(const std::string& keyPath);
    void modelKeyPathChanged(const std::string& keyPath, bool prior);
    void setRearrangementKeys(std::vector<std::string> keys);
    // Change notices of the visible list: kind 1 setting, 2 insertion,
    // 3 removal.
    void willChangeChildNodes(KeyValueChange kind, const std::vector<size_t>& indexes);
    void didChangeChildNodes(KeyValueChange kind, const std::vector<size_t>& indexes);
    static TYTreeController* controllerOf(const TYTreeNode* node);

    struct Flags {
        bool isRootNode : 1 = false;
        bool inTree : 1 = false;
        bool isRemovingFromTree : 1 = false;
        bool needsArrangement : 1 = true;
        bool descendantNeedsArrangement : 1 = false;
        bool isArrangingLocally : 1 = false;
        bool isArrangingTree : 1 = false;
        bool performingBulkChange : 1 = false;
        bool controllerHasGlobalArrayChangeObserver : 1 = false;
        bool clearingChildrenBinding : 1 = false;
        bool settingModelChildren : 1 = false;
        bool hasTransientlyAddedChildObject : 1 = false;
        bool isTransientlyAdded : 1 = false;
        unsigned localVisibility : 2 = 1;
        unsigned maximumDescendantVisibility : 2 = 1;
        bool childrenNeedIndexAmongSiblingsUpdated : 1 = false;
        // The visibility this subtree last answered its parent's arrangement.
        unsigned lastAnswer : 2 = 1;
        // The best visibility of the ancestors, as handed to the node at its
        // last arrangement.
        unsigned handedVisibility : 2 = 1;
    };

    TYTreeNodes hiddenChildNodes_;
    std::optional<TYTreeNodes> childNodes_;
    Flags flags_;
    size_t indexAmongSiblings_ = 0;
    // The position of the model object among its parent's model children,
    // refreshed before every sort.
    size_t modelIndex_ = 0;
    Ref<VFObject> representedObject_;
    Weak<TYTreeNode> parent_;
    Weak<TYTreeController> controller_;  // the root's container; every node's controller
    std::unique_ptr<TYChildrenBinding> childrenBinding_;
    std::vector<std::string> rearrangementKeys_;
    // Key paths observed on the model object, with their counts and tokens.
    struct Observation {
        int count = 0;
        KeyValueObserverToken token = 0;
    };
    std::map<std::string, Observation, std::less<>> modelObservations_;
    std::unique_ptr<std::unordered_map<std::string, Value>> summaryValues_;
};

} // namespace zk
