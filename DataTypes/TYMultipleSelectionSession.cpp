#include "DataTypes/TYMultipleSelectionSession.h"

namespace zk {

void TYMultipleSelectionSession::resetAnchorItem(Item item)
{
    anchorItem_ = std::move(item);
    terminusItem_.reset();
}

TYMultipleSelectionSession::Item TYMultipleSelectionSession::itemToSelectToExtendSelectionUp(const ItemSet& selected) const
{
    return itemToSelectToExtendSelection(itemBeforeItem, selected);
}

TYMultipleSelectionSession::Item TYMultipleSelectionSession::itemToSelectToExtendSelectionDown(const ItemSet& selected) const
{
    return itemToSelectToExtendSelection(itemAfterItem, selected);
}

TYMultipleSelectionSession::Item TYMultipleSelectionSession::itemToSelectToExtendSelection(
    const std::function<Item(const Item&)>& stepper, const ItemSet& selected) const
{
    const Item& start = terminusItem_ ? terminusItem_ : anchorItem_;
    if (!start)
        return nullptr;
    Item item = stepper(start);
    if (!item)
        return nullptr;
    // Stepping back toward the anchor deselects the stepped item as it is.
    // The step goes back when the terminus lies after the anchor and the
    // step lands before the terminus, or the other way round.
    if (terminusItem_ && (before(terminusItem_, anchorItem_) == before(terminusItem_, item)))
        return item;
    while (item && selected.count(item.get()))
        item = stepper(item);
    return item;
}

TYMultipleSelectionSession::ItemSet TYMultipleSelectionSession::extendSelection(const ItemSet& selected,
                                                                                const Item& item)
{
    ItemSet result = selected;
    auto walkToAnchor = [this](const Item& from, const std::function<void(const Item&)>& visit) {
        const auto& step = before(anchorItem_, from) ? itemBeforeItem : itemAfterItem;
        for (Item i = from; i && i.get() != anchorItem_.get(); i = step(i))
            visit(i);
    };
    if (terminusItem_)
        walkToAnchor(terminusItem_, [&result](const Item& i) { result.erase(i.get()); });
    if (!item || item.get() == anchorItem_.get()) {
        terminusItem_.reset();
        return result;
    }
    terminusItem_ = item;
    walkToAnchor(item, [&result](const Item& i) { result.emplace(i.get(), i); });
    return result;
}

void TYMultipleSelectionSession::updateWithSelectedItems(const ItemSet& selected)
{
    if (findItemForItem) {
        if (anchorItem_)
            anchorItem_ = findItemForItem(anchorItem_);
        if (terminusItem_)
            terminusItem_ = findItemForItem(terminusItem_);
    }
    if (!anchorItem_ || selected.count(anchorItem_.get())) {
        if (terminusItem_ && !selected.count(terminusItem_.get()))
            terminusItem_.reset();
        return;
    }
    Item greatest;
    for (const auto& [key, item] : selected) {
        if (!greatest || before(greatest, item))
            greatest = item;
    }
    anchorItem_ = greatest;
    terminusItem_.reset();
}

} // namespace zk
