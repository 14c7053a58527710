#pragma once
// Owns the displayed tree of nodes over one content object: how each node
// finds its children (a children key path), how the tree is arranged (sort
// descriptors, a filter through visibilityForNode) and when (one queued
// arrangement at a time, run on the main run loop), which nodes are
// selected, which editors are editing, and which summaries the nodes
// compute. Its editing operations change the model only through hooks that
// the application's controllers override; the base hooks refuse.
//
// Main thread only. lockArrangement is a nesting count, not a lock between
// threads.

#include "DataTypes/TYSortDescriptor.h"
#include "DataTypes/TYTreeNode.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFObject.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk {

class TYSelection;
class TYSummary;
class TYSummaryComputation;
class TYTreeEditor;
class TYTreeNodeExpansionState;
class TYTreeNodeInsertionLocation;

extern const char* const TYDataTypesErrorDomain;
extern const char* const TYTreeControllerContentBinding;
extern const char* const TYTreeControllerRootNodeBinding;
extern const char* const TYTreeControllerSelectedNodesBinding;
extern const char* const TYTreeControllerTopSelectedNodesBinding;
extern const char* const TYTreeControllerSelectedObjectsBinding;
extern const char* const TYTreeControllerCanDeleteSelectedNodes;

// Hears every change of every child list of the tree.
class TYTreeControllerChildNodesObserver {
public:
    virtual ~TYTreeControllerChildNodesObserver() = default;
    virtual void childNodesOfNodeChanged(TYTreeController& controller, TYTreeNode& node, KeyValueChange change,
                                         const std::vector<size_t>& indexes, bool prior) = 0;
};

// The commands the outline view asks insertion locations for.
enum class TYTreeInsertionCommand {
    AddItem, AddEmptyGroup, AddItemAbove, AddItemAndIndent, AddItemAndOutdent, Group, GroupAllowingEmptySelection
};
// The indent-type commands.
enum class TYTreeMoveCommand { Indent, Outdent, ReorganizeLeft, ReorganizeUp, ReorganizeDown };

// What movers carry from run to run.
struct TYTreeMoverContext {
    Error error;
    bool moved = false;
    std::vector<Ref<TYTreeNode>> nodesToExpand;
};

// A set of nodes, held strongly, looked up by identity.
using TYNodeSet = std::unordered_map<const TYTreeNode*, Ref<TYTreeNode>>;
using TYSelectedNodes = TYNodeSet;

class TYTreeController : public VFObject {
public:
    // 0 handled, 1 skip the run, 2 stop.
    using RunFunction = std::function<int(TYTreeController&, TYTreeNode& parent, size_t firstIndex,
                                          const TYTreeNodes& run, TYTreeMoverContext* context)>;

    explicit TYTreeController(Ref<VFObject> content = nullptr);
    ~TYTreeController() override;

    // --- Content and the tree
    VFObject* content() const { return content_.get(); }
    void setContent(Ref<VFObject> content);
    const std::string& childrenKeyPath() const { return childrenKeyPath_; }
    void setChildrenKeyPath(std::string keyPath);
    TYTreeNode* rootNode() const { return rootNode_.get(); }
    void rebuildTree();
    void clearTree();

    // --- Hooks for subclasses
    virtual std::string childrenKeyPathForNode(TYTreeNode& node) { return childrenKeyPath_; }
    // The class of node for a new child object.
    virtual Ref<TYTreeNode> makeNodeForChildObject(const Ref<VFObject>& object, TYTreeNode* parent);
    virtual const TYSortDescriptors* sortDescriptorsForNode(TYTreeNode& node);
    // The filter: 2 (implicitly visible) by default.
    virtual unsigned visibilityForNode(TYTreeNode& node) { return TYTreeNodeVisibilityImplicitlyVisible; }
    virtual TYTreeNodeExpansionState* expansionState() { return nullptr; }
    virtual bool shouldDelaySortingOfChildrenOfNode(TYTreeNode& node);
    virtual void selectedNodesDidChange() {}
    virtual bool isNodeSelectable(TYTreeNode& node) { return true; }
    virtual std::string statusKeyPathForNode(TYTreeNode& node) { return {}; }
    virtual Value identifierForObject(const Ref<VFObject>& object) { return Value(Ref<Object>(object)); }
    // Object paths of a model object, from the first object below the
    // content down to the object; none in the base.
    virtual std::vector<ValueArray> representedObjectPathsForObject(const Ref<VFObject>& object, bool wantsMultiple);
    virtual std::vector<ValueArray> substituteRepresentedObjectPathsForObject(const Ref<VFObject>& object,
                                                                              bool wantsMultiple);
    virtual Ref<VFObject> addLeafObjectAtLocation(const TYTreeNodeInsertionLocation& location);
    virtual Ref<VFObject> addGroupObjectAtLocation(const TYTreeNodeInsertionLocation& location);
    virtual bool performMoveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& toLocation, Error* error);
    virtual bool performDeleteNodes(const TYTreeNodes& nodes, Error* error);
    virtual Ref<TYSelection> performSplitSelection(const TYSelection& selection, bool shouldCreateAsChild, Error* error);
    virtual bool canDeleteNode(TYTreeNode& node) { return true; }
    virtual Ref<TYTreeNodeInsertionLocation> shouldInsertNodeAtLocation(TYTreeEditor* editor,
                                                                        Ref<TYTreeNodeInsertionLocation> location,
                                                                        TYTreeInsertionCommand command);
    virtual void didArrangeTree() {}
    virtual void nodeWillSortChildren(TYTreeNode& node) {}
    virtual void didBeginEditingNode(TYTreeNode& node) {}
    virtual void startQueuingChanges() {}
    virtual void flushQueuedChanges() {}
    // The model key paths that re-arrange a node: those of the sort
    // descriptors, plus a subclass's own (its filter's).
    virtual void addAutomaticRearrangementKeyPaths(std::set<std::string>& keyPaths);

    // --- Arrangement
    const TYSortDescriptors& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(TYSortDescriptors descriptors);
    const std::vector<std::string>& automaticRearrangementKeyPaths() const { return rearrangementKeyPaths_; }
    virtual std::vector<std::string> automaticRearrangementKeyPathsForNode(TYTreeNode& node) { return rearrangementKeyPaths_; }
    void didChangeArrangementCriteria();
    void arrangeTree();
    void arrangeTreeIfQueued();
    bool arrangeTreeQueued() const { return arrangeTreeQueued_; }
    void arrangeNode(TYTreeNode& node);
    size_t initialIndexForChildNode(TYTreeNode& child, TYTreeNode& inParent);
    bool hasDelayedSortingQueued() const { return !delayedSortingNodes_.empty(); }
    void clearDelayedSorting();
    bool shouldAllowSortingWhileEditing() const { return shouldAllowSortingWhileEditing_; }
    void setShouldAllowSortingWhileEditing(bool allow) { shouldAllowSortingWhileEditing_ = allow; }
    void lockArrangement() { ++arrangementLockCount_; }
    void unlockArrangement() { --arrangementLockCount_; }
    bool isArrangementLocked() const { return arrangementLockCount_ != 0; }
    void treeNodeMutableValueDidChange(TYTreeNode& node, std::string_view key);
    // Tell the nodes that model values changed under them: re-arranges the
    // node and its parent.
    void queueArrangeTree();

    // --- Editors
    void objectDidBeginEditing(TYTreeEditor* editor);
    void objectDidEndEditing(TYTreeEditor* editor);
    bool isEditing() const { return !editors_.empty(); }
    bool commitEditing();
    void discardEditing();

    // --- Expansion
    TYTreeNodes visibleNodes();
    TYTreeNodes visibleNodesFromNode(TYTreeNode& node);
    void revealNode(TYTreeNode& node);
    bool isNodeRevealed(TYTreeNode& node);

    // --- Transient nodes
    const TYNodeSet& transientlyAddedNodes() const { return transientlyAddedNodes_; }
    void didAddTransientlyAddedNode(TYTreeNode& node) { transientlyAddedNodes_.emplace(&node, Ref<TYTreeNode>(&node)); }
    void willRemoveTransientlyAddedNode(TYTreeNode& node) { transientlyAddedNodes_.erase(&node); }

    // --- Child-nodes observer (not owned)
    TYTreeControllerChildNodesObserver* childNodesObserver() const { return childNodesObserver_; }
    void setChildNodesObserver(TYTreeControllerChildNodesObserver* observer);

    // --- Summaries
    std::string summaryKeyByComputingSummary(Ref<TYSummary> summary, const std::string& withInputModelKeyPath);
    void removeSummaryKey(const std::string& summaryKey);
    TYSummaryComputation* summaryComputationForKey(std::string_view summaryKey) const;
    const std::vector<Ref<TYSummaryComputation>>* summaryComputationsForModelKeyPath(std::string_view modelKeyPath) const;
    void eachSummaryModelKeyPath(const std::function<void(const std::string&)>& block) const;
    void eachSummaryComputation(const std::function<void(TYSummaryComputation&)>& block) const;
    void summaryCriteriaChangedForSummaryKey(const std::string& summaryKey);
    bool hasSummaries() const { return !summaryComputationBySummaryKey_.empty(); }
    bool summariesIncludeVisibleNodesOnly() const { return summariesIncludeVisibleNodesOnly_; }
    void setSummariesIncludeVisibleNodesOnly(bool only) { summariesIncludeVisibleNodesOnly_ = only; }
    static unsigned populationStateToToggleFromPopulationState(unsigned state);
    bool toggleStatusOnNodes(const TYTreeNodes& nodes, const std::string* forKeyPath);
    bool setStateOnNodes(unsigned state, const TYTreeNodes& nodes, const std::string* forKeyPath);

    // --- Associated trees arrange whenever this one does (counted).
    void addAssociatedTree(TYTreeController* tree) { associatedTrees_.push_back(tree); }
    void removeAssociatedTree(TYTreeController* tree);
    bool isAssociatedWithTree(const TYTreeController* tree) const;

    // --- Selection
    const TYSelectedNodes& selectedNodes() const { return selectedNodes_; }
    size_t selectedNodeCount() const { return selectedNodes_.size(); }
    bool isNodeSelected(const TYTreeNode* node) const { return selectedNodes_.count(node) != 0; }
    TYTreeNodes topSelectedNodes() const;
    TYTreeNodes sortedSelectedNodes();
    TYTreeNode* firstSelectedNode() const;
    TYTreeNode* lastSelectedNode() const;
    std::vector<Ref<VFObject>> selectedObjects() const;
    bool canDeleteSelectedNodes();
    void setSelectedNodes(const TYTreeNodes& nodes);
    void addSelectedNodesObject(TYTreeNode* node);
    void removeSelectedNodesObject(TYTreeNode* node);
    void addSelectedNodes(const TYTreeNodes& nodes);
    void removeSelectedNodes(const TYTreeNodes& nodes);
    TYTreeNode* firstNode() const;
    TYTreeNode* lastVisibleNode();
    TYTreeNode* firstSelectableNode();
    TYTreeNode* lastSelectableNode();
    TYTreeNode* closestSelectableNodeAfterNode(TYTreeNode* node, const TYSelectedNodes& excludingNodes);
    TYTreeNode* closestSelectableNodeBeforeNode(TYTreeNode* node, const TYSelectedNodes& excludingNodes);
    TYTreeNode* closestSelectableNodeAfterSelectedNodes();
    TYTreeNode* closestSelectableNodeBeforeSelectedNodes();
    // The block hears whether the move is possible and the node to go to
    // (null: add a new row).
    void moveUp(const std::function<void(bool, TYTreeNode*)>& block);
    void moveDown(const std::function<void(bool, TYTreeNode*)>& block);

    // --- Object paths and lookup
    std::optional<ValueArray> representedObjectPathForObject(const Ref<VFObject>& object);
    std::optional<ValueArray> substituteRepresentedObjectPathForObject(const Ref<VFObject>& object);
    TYTreeNode* nodeForObject(const Ref<VFObject>& object, TYTreeNode* baseNode, bool includeHidden);
    TYTreeNode* nodeForObject(const Ref<VFObject>& object, bool includeHidden = false);
    TYTreeNodes nodesForObjects(const std::vector<Ref<VFObject>>& objects);
    TYTreeNodes nodesForObject(const Ref<VFObject>& object);
    TYTreeNodes childNodesForObjects(const std::vector<Ref<VFObject>>& objects, TYTreeNode& parentNode);
    void selectAndReveal(const std::vector<Ref<VFObject>>& objects, TYTreeNode* baseNode = nullptr);

    // --- Editing operations
    Ref<TYTreeNodeInsertionLocation> nodeInsertionLocation(TYTreeEditor* editor, TYTreeInsertionCommand command);
    bool canPerformNodeInsertion(TYTreeInsertionCommand command, TYTreeEditor* editor);
    bool canPerformEdit(TYTreeMoveCommand command, const TYTreeNodes& sortedNodes, TYTreeEditor* editor);
    Ref<VFObject> addLeafObjectAfterNode(TYTreeNode& node);
    Ref<VFObject> addLeafObjectAtEndOfChildrenOfNode(TYTreeNode& node);
    TYTreeNode* addItemAtLocation(const TYTreeNodeInsertionLocation& location, TYTreeEditor* editor, Error* error);
    bool groupNodes(const TYTreeNodes& nodes, const Ref<TYTreeNodeInsertionLocation>& atLocation, TYTreeEditor* editor,
                    Error* error);
    const TYTreeNodes* nodesBeingGrouped() const { return nodesBeingGrouped_.get(); }
    bool ungroupNodes(const TYTreeNodes& nodes, Error* error);
    bool moveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& toLocation, Error* error);
    bool deleteNodes(const TYTreeNodes& nodes, TYTreeNode* selectingNode, Error* error);
    Ref<TYSelection> splitNodeAtSelection(const TYSelection& selection, Error* error);
    const TYSelection* selectionBeingSplit() const { return selectionBeingSplit_.get(); }
    bool indentNodes(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error);
    bool outdentNodes(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error);
    bool reorganizeLeft(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error);
    bool reorganizeUp(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error);
    bool reorganizeDown(const TYTreeNodes& nodes, TYTreeEditor* editor, Error* error);
    bool applyMover(const RunFunction& mover, const RunFunction& validator, const TYTreeNodes& nodes,
                    TYTreeEditor* editor, Error* error);
    static RunFunction moverFor(TYTreeMoveCommand command);
    static RunFunction validatorFor(TYTreeMoveCommand command);

private:
    friend class TYTreeNode;

    void reloadTreeWithContent(VFObject* content);
    void queueArrangeTreeOnMainLoop();
    void performQueuedArrangeTree();
    void cancelArrangeTree() { arrangeTreeQueued_ = false; }
    void cleanSelection();
    void replaceSelection(TYSelectedNodes nodes);
    bool applyToContiguousSiblings(const RunFunction* mover, const RunFunction& validator, const TYTreeNodes& sortedNodes,
                                   TYTreeEditor* editor, TYTreeMoverContext* context);
    void arrangeTreeIfNotEditing();
    void forgetNode(TYTreeNode& node);

    Ref<VFObject> content_;
    std::map<std::string, std::vector<Ref<TYSummaryComputation>>, std::less<>> summaryComputationsByModelKeyPath_;
    std::map<std::string, Ref<TYSummaryComputation>, std::less<>> summaryComputationBySummaryKey_;
    std::vector<std::string> rearrangementKeyPaths_;
    TYSelectedNodes selectedNodes_;
    size_t arrangementLockCount_ = 0;
    std::vector<TYTreeController*> associatedTrees_;
    TYNodeSet transientlyAddedNodes_;
    TYNodeSet delayedSortingNodes_;
    // Selected nodes that left the tree since the last arrangement, kept to
    // find the nodes that now stand for their objects.
    TYTreeNodes departedSelectedNodes_;
    std::vector<TYTreeEditor*> editors_;
    Ref<TYSelection> selectionBeingSplit_;
    std::unique_ptr<TYTreeNodes> nodesBeingGrouped_;
    Ref<TYTreeNodeInsertionLocation> insertionLocationForGroup_;
    uint64_t nextSummaryIndex_ = 0;
    // Nodes loading their children now (nested loads count each).
    size_t childrenBeingLoaded_ = 0;
    bool shouldAllowSortingWhileEditing_ = false;
    bool summariesIncludeVisibleNodesOnly_ = false;
    bool arrangeTreeQueued_ = false;
    bool performQueued_ = false;
    TYSortDescriptors sortDescriptors_;
    std::string childrenKeyPath_;
    Ref<TYTreeNode> rootNode_;
    TYTreeControllerChildNodesObserver* childNodesObserver_ = nullptr;
};

} // namespace zk
