#pragma once
// What the tree controller asks of a view that edits its tree (the outline
// view): queueing and flushing notices, keeping the editing selection, and
// selecting and editing nodes after an operation.

namespace zk {

class TYTreeNode;

class TYTreeEditor {
public:
    virtual ~TYTreeEditor() = default;
    virtual void startQueuingNotifications() {}
    virtual void flushQueuedNotifications() {}
    virtual TYTreeNode* editingNode() { return nullptr; }
    virtual void pushPartialEditsForSaving() {}
    virtual void captureEditorSelection() {}
    virtual void beginSelectionChanging() {}
    virtual void doneSelectionChanging() {}
    virtual void scrollSelectedNodesToVisible() {}
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() {}
    // The node that now stands for the model object of a node that a move may
    // have rebuilt.
    virtual TYTreeNode* findExistingNodeForPossiblyMovedNode(TYTreeNode& node) { return &node; }
    virtual void selectNode(TYTreeNode&) {}
    virtual void editNode(TYTreeNode&) {}
};

} // namespace zk
