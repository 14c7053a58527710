#pragma once
// Answers the questions of a shift-extended selection: from an anchor, which
// item to toggle next on shift-up or shift-down, and which items a
// shift-click from the anchor to an item selects. It knows nothing about
// trees: order and neighbours come from functions. Items are compared by
// identity.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <unordered_map>

namespace zk {

class TYMultipleSelectionSession {
public:
    using Item = Ref<Object>;
    using ItemSet = std::unordered_map<const Object*, Item>;
    // -1 when the first comes before the second.
    std::function<int(const Item&, const Item&)> itemComparator;
    std::function<Item(const Item&)> itemAfterItem;
    std::function<Item(const Item&)> itemBeforeItem;
    // The item that now stands for an item after a rebuild; optional.
    std::function<Item(const Item&)> findItemForItem;

    explicit TYMultipleSelectionSession(Item anchorItem) : anchorItem_(std::move(anchorItem)) {}

    const Item& anchorItem() const { return anchorItem_; }
    const Item& terminusItem() const { return terminusItem_; }
    void resetAnchorItem(Item item);
    Item itemToSelectToExtendSelectionUp(const ItemSet& selectedItems) const;
    Item itemToSelectToExtendSelectionDown(const ItemSet& selectedItems) const;
    ItemSet extendSelection(const ItemSet& selectedItems, const Item& fromAnchorToItem);
    void updateWithSelectedItems(const ItemSet& selectedItems);

private:
    Item itemToSelectToExtendSelection(const std::function<Item(const Item&)>& stepper, const ItemSet& selectedItems) const;
    bool before(const Item& a, const Item& b) const { return itemComparator(a, b) == -1; }

    Item terminusItem_;
    Item anchorItem_;
};

} // namespace zk
