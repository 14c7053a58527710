#pragma once
// Whoever keeps nodes expanded (the outline view, or an item controller that
// overrides it). The tree controller reaches it through its expansionState
// hook; without one every node counts as collapsed.

namespace zk {

class TYTreeNode;

class TYTreeNodeExpansionState {
public:
    virtual ~TYTreeNodeExpansionState() = default;
    virtual bool canNodeHaveExpansion(TYTreeNode& node, bool expanded) = 0;
    virtual bool isNodeExpanded(TYTreeNode& node) = 0;
    // 2 done, 1 the node has no row, 0 the state is not allowed.
    virtual unsigned setNodeExpanded(TYTreeNode& node, bool expanded) = 0;
    virtual bool isNodeNoteExpanded(TYTreeNode& node) = 0;
    virtual unsigned setNodeNoteExpanded(TYTreeNode& node, bool expanded) = 0;
};

} // namespace zk
