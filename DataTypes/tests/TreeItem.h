#pragma once
// A small model object for the tree tests: a title, a number, a population
// ("status"), and ordered children announced under "children" with set
// mutations, as the plan model announces its items' children. Edits register
// their inverses with an optional undo manager.

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Platform/Foundation/PropertyTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFObject.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zk::test {

class TreeItem : public VFObject {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    explicit TreeItem(std::string title = {}, Value value = {}) : title_(std::move(title)), value_(std::move(value)) {}
    ~TreeItem() override
    {
        // A deep chain is released one item at a time.
        std::vector<Ref<TreeItem>> pending = std::move(children_);
        while (!pending.empty()) {
            Ref<TreeItem> item = std::move(pending.back());
            pending.pop_back();
            if (item && item->retainCount() == 1)
                for (Ref<TreeItem>& child : item->children_)
                    pending.push_back(std::move(child));
        }
    }

    const std::string& title() const { return title_; }
    void setTitle(std::string title)
    {
        willChangeValueForKey("title");
        title_ = std::move(title);
        didChangeValueForKey("title");
    }
    const Value& value() const { return value_; }
    void setItemValue(Value value)
    {
        willChangeValueForKey("value");
        value_ = std::move(value);
        didChangeValueForKey("value");
    }
    const Value& status() const { return status_; }
    void setStatus(Value status)
    {
        willChangeValueForKey("status");
        status_ = std::move(status);
        didChangeValueForKey("status");
    }
    TreeItem* parent() const { return parent_.peek(); }
    const std::vector<Ref<TreeItem>>& items() const { return children_; }
    Value children() const
    {
        ValueArray values;
        for (const Ref<TreeItem>& child : children_)
            values.push_back(Value(Ref<Object>(child)));
        return Value(std::move(values));
    }

    Ref<TreeItem> add(std::string title, Value value = {})
    {
        auto item = make<TreeItem>(std::move(title), std::move(value));
        insert(item, children_.size());
        return item;
    }
    // Inserts or moves `item` before the child now at `index` (counted
    // before it leaves its old place).
    void insert(const Ref<TreeItem>& item, size_t index)
    {
        Ref<TreeItem> keep = item;
        if (TreeItem* old = item->parent()) {
            if (old == this) {
                auto at = std::find(children_.begin(), children_.end(), item);
                const size_t from = size_t(at - children_.begin());
                if (from < index)
                    --index;
            }
            old->remove(item);
        }
        index = std::min(index, children_.size());
        const ValueArray objects{Value(Ref<Object>(item))};
        willChangeValueForKey("children", KeyValueSetMutation::Union, objects);
        children_.insert(children_.begin() + long(index), item);
        item->parent_ = Weak<TreeItem>(this);
        didChangeValueForKey("children", KeyValueSetMutation::Union, objects);
        if (undo)
            undo->registerUndo([keep, self = Ref<TreeItem>(this)] { self->remove(keep); });
    }
    void remove(const Ref<TreeItem>& item)
    {
        auto at = std::find(children_.begin(), children_.end(), item);
        if (at == children_.end())
            return;
        const size_t index = size_t(at - children_.begin());
        const ValueArray objects{Value(Ref<Object>(item))};
        willChangeValueForKey("children", KeyValueSetMutation::Minus, objects);
        children_.erase(at);
        item->parent_.reset();
        didChangeValueForKey("children", KeyValueSetMutation::Minus, objects);
        if (undo)
            undo->registerUndo([item, index, self = Ref<TreeItem>(this)] { self->insert(item, index); });
    }

    static UndoManager* undo;

private:
    std::string title_;
    Value value_;
    Value status_;
    Weak<TreeItem> parent_;
    std::vector<Ref<TreeItem>> children_;
};

inline UndoManager* TreeItem::undo = nullptr;

inline const PropertyTable& TreeItem::classPropertyTable()
{
    static const PropertyTable table = PropertyTable::Builder<TreeItem>("TreeItem", &VFObject::classPropertyTable())
                                           .property("title", &TreeItem::title, &TreeItem::setTitle)
                                           .property("value", &TreeItem::value, &TreeItem::setItemValue)
                                           .property("status", &TreeItem::status, &TreeItem::setStatus)
                                           .readOnly("children", &TreeItem::children)
                                           .build();
    return table;
}

// The path of an item below the content: its ancestors from the top, then
// the item itself.
inline ValueArray itemPath(TreeItem& item)
{
    ValueArray path;
    for (TreeItem* i = &item; i && i->parent(); i = i->parent())
        path.push_back(Value(Ref<Object>(Ref<TreeItem>(i))));
    std::reverse(path.begin(), path.end());
    return path;
}

// A controller over tree items that knows the items' paths.
class ItemTreeController : public TYTreeController {
public:
    ItemTreeController() { setChildrenKeyPath("children"); }
    std::vector<ValueArray> representedObjectPathsForObject(const Ref<VFObject>& object, bool) override
    {
        auto* item = dynamic_cast<TreeItem*>(object.get());
        if (!item)
            return {};
        return {itemPath(*item)};
    }
};

// Titles of the visible tree: "a(b c(d)) e".
inline std::string outline(TYTreeNode& node)
{
    std::string text;
    for (const Ref<TYTreeNode>& child : node.childNodes()) {
        if (!text.empty())
            text += " ";
        text += child->valueForKey("title").stringValue();
        if (!child->childNodes().empty())
            text += "(" + outline(*child) + ")";
    }
    return text;
}

inline TYTreeNode* nodeTitled(TYTreeNode& root, const std::string& title)
{
    TYTreeNode* found = nullptr;
    root.apply([&](TYTreeNode& node) {
        if (!node.isRootNode() && node.valueForKey("title").stringValue() == title) {
            found = &node;
            return 2;
        }
        return 0;
    });
    return found;
}

} // namespace zk::test

namespace zk::test {

// The model index of an insertion location's index among visible children:
// just after the model child of visible child i-1 (0 for the first place),
// skipping children that are themselves being moved.
inline size_t modelIndexForLocation(TYTreeNode& parent, size_t visibleIndex, const std::vector<const Object*>& moving,
                                    const ValueArray& modelChildren)
{
    const TYTreeNodes& visible = parent.childNodes();
    size_t i = std::min(visibleIndex, visible.size());
    auto isMoving = [&](const Object* o) { return std::find(moving.begin(), moving.end(), o) != moving.end(); };
    while (i > 0 && isMoving(visible[i - 1]->directlyRepresentedObject()))
        --i;
    if (i == 0)
        return 0;
    const Object* before = visible[i - 1]->directlyRepresentedObject();
    for (size_t m = 0; m < modelChildren.size(); ++m) {
        if (modelChildren[m].objectValue().get() == before)
            return m + 1;
    }
    return modelChildren.size();
}

// An item controller that edits tree items: new items are titled "new N".
class EditingItemController : public ItemTreeController {
public:
    Ref<VFObject> addLeafObjectAtLocation(const TYTreeNodeInsertionLocation& location) override
    {
        auto* parent = dynamic_cast<TreeItem*>(location.parentNode()->directlyRepresentedObject());
        auto item = make<TreeItem>("new " + std::to_string(++made));
        parent->insert(item, modelIndexForLocation(*location.parentNode(), location.effectiveChildIndex(), {},
                                                   parent->children().arrayValue()));
        return item;
    }
    Ref<VFObject> addGroupObjectAtLocation(const TYTreeNodeInsertionLocation& location) override
    {
        return addLeafObjectAtLocation(location);
    }
    bool performMoveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& location, Error*) override
    {
        auto* parent = dynamic_cast<TreeItem*>(location.parentNode()->directlyRepresentedObject());
        std::vector<const Object*> moving;
        for (const Ref<TYTreeNode>& node : nodes)
            moving.push_back(node->directlyRepresentedObject());
        size_t index = modelIndexForLocation(*location.parentNode(), location.effectiveChildIndex(), moving,
                                             parent->children().arrayValue());
        // Place each item before the first staying child at that index.
        const Object* anchor = nullptr;
        for (size_t m = index; m < parent->items().size(); ++m) {
            if (std::find(moving.begin(), moving.end(), parent->items()[m].get()) == moving.end()) {
                anchor = parent->items()[m].get();
                break;
            }
        }
        for (const Ref<TYTreeNode>& node : nodes) {
            Ref<TreeItem> item(static_cast<TreeItem*>(node->directlyRepresentedObject()));
            size_t at = parent->items().size();
            for (size_t m = 0; m < parent->items().size(); ++m) {
                if (parent->items()[m].get() == anchor)
                    at = m;
            }
            parent->insert(item, at);
        }
        return true;
    }
    bool performDeleteNodes(const TYTreeNodes& nodes, Error*) override
    {
        for (const Ref<TYTreeNode>& node : nodes) {
            Ref<TreeItem> item(static_cast<TreeItem*>(node->directlyRepresentedObject()));
            if (TreeItem* parent = item->parent())
                parent->remove(item);
        }
        return true;
    }
    int made = 0;
};

} // namespace zk::test
