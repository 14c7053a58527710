#pragma once
// Where in the displayed tree something is to be inserted or moved: under
// which parent node, before which of its visible children (an index among
// them; the child count is the end), and in which direction the user was
// going. TYNotFound as the index means "on the parent", at the end of its
// children. A value: made for one operation and compared by parent and index.

#include "DataTypes/TYTreeNode.h"

#include <string>

namespace zk {

enum TYTreeNodeInsertionDirection : int64_t {
    TYTreeNodeInsertionDirectionDown = 0,  // the new node follows the one the user started from
    TYTreeNodeInsertionDirectionUp = 1,    // it comes before it
};

class TYTreeNodeInsertionLocation : public RefCounted {
public:
    // The one shared empty location.
    static Ref<TYTreeNodeInsertionLocation> none();
    static Ref<TYTreeNodeInsertionLocation> locationWithParent(TYTreeNode* parent, size_t childIndex = TYNotFound,
                                                               int64_t direction = TYTreeNodeInsertionDirectionDown);
    static Ref<TYTreeNodeInsertionLocation> locationOfNode(TYTreeNode& node);
    static Ref<TYTreeNodeInsertionLocation> locationAfterNode(TYTreeNode& node);
    static Ref<TYTreeNodeInsertionLocation> locationAfterChildren(TYTreeNode& node);

    TYTreeNode* parentNode() const { return parentNode_.get(); }
    size_t childIndex() const { return childIndex_; }
    int64_t direction() const { return direction_; }
    bool isNone() const;
    bool isOnParent() const { return !isNone() && childIndex_ == TYNotFound; }
    // The index, or the parent's child count for a location on the parent.
    size_t effectiveChildIndex() const;
    // Whether it still fits the tree: the parent is in the tree and the index
    // does not exceed its child count.
    bool isCurrentlyValid() const;
    // Parent and index; not the direction.
    bool isEqual(const TYTreeNodeInsertionLocation& other) const;
    std::string description() const;

private:
    TYTreeNodeInsertionLocation(TYTreeNode* parent, size_t childIndex, int64_t direction);

    Ref<TYTreeNode> parentNode_;
    size_t childIndex_;
    int64_t direction_;
};

} // namespace zk
