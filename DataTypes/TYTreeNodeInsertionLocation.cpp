#include "DataTypes/TYTreeNodeInsertionLocation.h"

#include <cstdio>

namespace zk {

TYTreeNodeInsertionLocation::TYTreeNodeInsertionLocation(TYTreeNode* parent, size_t childIndex, int64_t direction)
    : parentNode_(parent), childIndex_(childIndex), direction_(direction)
{
}

Ref<TYTreeNodeInsertionLocation> TYTreeNodeInsertionLocation::none()
{
    static const Ref<TYTreeNodeInsertionLocation> shared(new TYTreeNodeInsertionLocation(nullptr, TYNotFound, 0));
    return shared;
}

Ref<TYTreeNodeInsertionLocation> TYTreeNodeInsertionLocation::locationWithParent(TYTreeNode* parent, size_t childIndex,
                                                                                 int64_t direction)
{
    return Ref<TYTreeNodeInsertionLocation>(new TYTreeNodeInsertionLocation(parent, childIndex, direction));
}

Ref<TYTreeNodeInsertionLocation> TYTreeNodeInsertionLocation::locationOfNode(TYTreeNode& node)
{
    TYTreeNode* parent = node.parentNode();
    return locationWithParent(parent, parent ? parent->indexOfChildNode(&node) : TYNotFound);
}

Ref<TYTreeNodeInsertionLocation> TYTreeNodeInsertionLocation::locationAfterNode(TYTreeNode& node)
{
    Ref<TYTreeNodeInsertionLocation> location = locationOfNode(node);
    location->childIndex_ += 1;
    return location;
}

Ref<TYTreeNodeInsertionLocation> TYTreeNodeInsertionLocation::locationAfterChildren(TYTreeNode& node)
{
    return locationWithParent(&node, node.countOfChildNodes());
}

bool TYTreeNodeInsertionLocation::isNone() const
{
    return this == none().get();
}

size_t TYTreeNodeInsertionLocation::effectiveChildIndex() const
{
    if (childIndex_ != TYNotFound || !parentNode_)
        return childIndex_;
    return parentNode_->countOfChildNodes();
}

bool TYTreeNodeInsertionLocation::isCurrentlyValid() const
{
    if (!parentNode_ || !parentNode_->inTree())
        return false;
    return childIndex_ == TYNotFound || childIndex_ <= parentNode_->countOfChildNodes();
}

bool TYTreeNodeInsertionLocation::isEqual(const TYTreeNodeInsertionLocation& other) const
{
    return parentNode_.get() == other.parentNode_.get() && childIndex_ == other.childIndex_;
}

std::string TYTreeNodeInsertionLocation::description() const
{
    char text[64];
    if (isNone()) {
        std::snprintf(text, sizeof text, "<TYTreeNodeInsertionLocation:%p none>", static_cast<const void*>(this));
        return text;
    }
    std::snprintf(text, sizeof text, "<TYTreeNodeInsertionLocation:%p node=", static_cast<const void*>(this));
    return text + (parentNode_ ? parentNode_->shortDescription() : std::string("(null)")) + " child=" +
           std::to_string(childIndex_) + ">";
}

} // namespace zk
