#include "Model/Plan/ZKProjectItem.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/DifferenceEngine/VDDifferenceEngine.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSStyleContext.h"

#include <algorithm>
#include <exception>

namespace zk {

const char* const ZKUniqueID = "Unique ID";

namespace {

Ref<VSStyleAttribute>& itemChildIndentation()
{
    static Ref<VSStyleAttribute> attribute;
    return attribute;
}

bool sameItems(ZKProjectItem::Items a, ZKProjectItem::Items b)
{
    if (a.size() != b.size())
        return false;
    auto byAddress = [](const Ref<ZKProjectItem>& x, const Ref<ZKProjectItem>& y) { return x.get() < y.get(); };
    std::sort(a.begin(), a.end(), byAddress);
    std::sort(b.begin(), b.end(), byAddress);
    return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return x.get() == y.get(); });
}

} // namespace

int compareValues(const Value& a, const Value& b)
{
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.isNull() || b.isNull())
        return sign(!a.isNull(), !b.isNull());
    if (a.isNumber() && b.isNumber())
        return sign(a.doubleValue(), b.doubleValue());
    if (a.isString() && b.isString())
        return sign(a.stringValue(), b.stringValue());
    if (a.isDate() && b.isDate())
        return sign(a.dateValue().timeIntervalSinceReferenceDate, b.dateValue().timeIntervalSinceReferenceDate);
    return sign(int(a.type()), int(b.type()));
}

const PropertyTable& ZKProjectItem::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKProjectItem>("ZKProjectItem", &ZKObject::classPropertyTable())
            .property("isGroup", &ZKProjectItem::isGroup, &ZKProjectItem::setIsGroup)
            .keyPathsForValuesAffecting("isGroup", {"childrenSet"})
            .property(
                "notesAllowingNil", [](const ZKProjectItem& o) { return const_cast<ZKProjectItem&>(o).notesAllowingNil(); },
                [](ZKProjectItem& o, const Value& v) { o.setNotesAllowingNil(v); })
            .keyPathsForValuesAffecting("notesAllowingNil", {"notes", ZKNoteContents})
            .property("styleDict", &ZKProjectItem::styleDict, [](ZKProjectItem& o, const Value& v) { o.setStyleDict(v); })
            .keyPathsForValuesAffecting("styleDict", {"style"})
            .readOnly("style", [](const ZKProjectItem& o) { return o.storedStyle(); })
            .readOnly("childrenSet", &ZKProjectItem::childrenSet)
            .readOnly("childrenRank", &ZKProjectItem::childrenRank)
            .readOnly("level", &ZKProjectItem::level)
            .readOnly("levelNumber", &ZKProjectItem::levelNumber)
            .property("sequenceNumber", &ZKProjectItem::sequenceNumber, &ZKProjectItem::setSequenceNumber)
            .readOnly("hasTrackedChanges", &ZKProjectItem::hasTrackedChanges)
            .readOnly("parent", &ZKProjectItem::parent)
            .build();
    return table;
}

ZKProjectItem::ZKProjectItem() = default;

ZKProjectItem::~ZKProjectItem()
{
    if (style_)
        style_->setOwner(nullptr, "style");
}

// --- Tree

// An item that is in no list of this item's is not looked for; one that is
// is most often where it was last seen, else searched for from the end.
std::optional<size_t> ZKProjectItem::indexOfChild(const ZKProjectItem* item) const
{
    if (!children_ || !item || item->listedPlace_.parent != this)
        return std::nullopt;
    const size_t seen = item->listedPlace_.index;
    if (seen < children_->size() && (*children_)[seen].get() == item)
        return seen;
    for (size_t i = children_->size(); i-- > 0;) {
        if ((*children_)[i].get() == item) {
            item->listedPlace_.index = i;
            return i;
        }
    }
    return std::nullopt;
}

ValueArray ZKProjectItem::childrenValues() const
{
    ValueArray values;
    if (children_) {
        for (const auto& child : *children_)
            values.push_back(Value(Ref<Object>(child)));
    }
    return values;
}

Value ZKProjectItem::childrenSet() const
{
    return children_ ? Value(childrenValues()) : Value();
}

Ref<ZKProjectItem> ZKProjectItem::objectInChildrenAtIndex(size_t index) const
{
    return index < countOfChildren() ? (*children_)[index] : nullptr;
}

void ZKProjectItem::setActionNameWithType(std::string_view format)
{
    if (UndoManager* manager = undoManager())
        manager->setActionName(formatLocalized(localizedModelText(format), {subclassLocalizedTypeForUndo()}));
}

void ZKProjectItem::insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex)
{
    if (!item)
        return;
    const size_t count = countOfChildren();
    const size_t i = std::min(inChildrenAtIndex, count);
    if (std::optional<size_t> b = indexOfChild(item.get())) {
        if (*b == i)
            return;
        moveChild(item, *b, inChildrenAtIndex, count);
    } else {
        // An item put below itself would make a cycle.
        if (isAncestor(item.get()))
            return;
        insertNewChild(item, i);
    }
    childrenDidChange();
}

void ZKProjectItem::insertNewChild(const Ref<ZKProjectItem>& item, size_t i)
{
    if (!children_)
        setIsGroup(true);
    const ValueArray objects{Value(Ref<Object>(item))};
    willChangeValueForKey("childrenSet", KeyValueSetMutation::Union, objects);
    Ref<ZKProjectItem> oldParent = item->parent();
    if (oldParent) {
        if (std::optional<size_t> old = oldParent->indexOfChild(item.get()))
            oldParent->removeObjectFromChildrenAtIndex(*old);
    }
    item->setParent(this);
    Ref<ZKProjectItem> self(this);
    registerInverse([self, i] { self->removeObjectFromChildrenAtIndex(i); });
    children_->insert(children_->begin() + long(i), item);
    item->listedPlace_.parent = this;
    item->listedPlace_.index = i;
    if (item->objectId() == 0)
        mayHaveChildWithoutId_ = true;
    for (size_t k = i; k < children_->size(); ++k)
        (*children_)[k]->positionDidChange();
    didChangeValueForKey("childrenSet", KeyValueSetMutation::Union, objects);
    setActionNameWithType(oldParent ? "Move %@" : "Add %@");
}

// The index names the place before which the item goes, counted before it is
// taken out; moving one place down swaps the item with its next sibling.
void ZKProjectItem::moveChild(const Ref<ZKProjectItem>& item, size_t b, size_t index, size_t count)
{
    const size_t i = std::min(index, count);
    const ValueArray objects = childrenValues();
    willChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    const size_t u = b > i + 1 ? b + 1 : b;
    Ref<ZKProjectItem> self(this);
    registerInverse([self, item, u] { self->insertObject(item, u); });
    children_->erase(children_->begin() + long(b));
    const size_t f = (b + 1 < i || index >= count) ? i - 1 : i;
    children_->insert(children_->begin() + long(f), item);
    item->listedPlace_.index = f;
    for (size_t k = std::min(b, f); k <= std::max(b, f); ++k)
        (*children_)[k]->positionDidChange();
    didChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    setActionNameWithType("Move %@");
}

bool ZKProjectItem::removeObjectFromChildrenAtIndex(size_t index)
{
    if (!children_)
        return false;
    if (index >= children_->size()) {
        logWarning("removeObjectFromChildrenAtIndex: index " + std::to_string(index) + " is outside the "
                   + std::to_string(children_->size()) + " children; nothing removed");
        return false;
    }
    const Ref<ZKProjectItem> child = (*children_)[index];
    const ValueArray objects{Value(Ref<Object>(child))};
    willChangeValueForKey("childrenSet", KeyValueSetMutation::Minus, objects);
    Ref<ZKProjectItem> self(this);
    registerInverse([self, child, index] { self->insertObject(child, index); });
    children_->erase(children_->begin() + long(index));
    child->listedPlace_.parent = nullptr;
    child->setParent(nullptr);
    for (size_t k = index; k < children_->size(); ++k)
        (*children_)[k]->positionDidChange();
    setActionNameWithType("Delete %@");
    childrenDidChange();
    didChangeValueForKey("childrenSet", KeyValueSetMutation::Minus, objects);
    return true;
}

bool ZKProjectItem::replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject)
{
    if (!children_)
        return false;
    if (index >= children_->size() || !withObject || isAncestor(withObject.get())) {
        logWarning("replaceObjectInChildrenAtIndex: refused index " + std::to_string(index) + " of "
                   + std::to_string(children_->size()) + " children"
                   + (withObject ? (isAncestor(withObject.get()) ? " (the item would contain itself)" : "")
                                 : " (no item)"));
        return false;
    }
    const Ref<ZKProjectItem> old = (*children_)[index];
    if (old == withObject)
        return true;
    if (indexOfChild(withObject.get())) {
        logWarning("replaceObjectInChildrenAtIndex: the new item is already a child; refused");
        return false;
    }
    // An item that has another parent leaves it first, so that no item is
    // listed by two parents.
    if (Ref<ZKProjectItem> oldParent = withObject->parent()) {
        if (std::optional<size_t> at = oldParent->indexOfChild(withObject.get()))
            oldParent->removeObjectFromChildrenAtIndex(*at);
    }
    willChangeValueForKey("childrenSet");
    withObject->setParent(this);
    Ref<ZKProjectItem> self(this);
    registerInverse([self, index, old] { self->replaceObjectInChildrenAtIndex(index, old); });
    (*children_)[index] = withObject;
    old->listedPlace_.parent = nullptr;
    withObject->listedPlace_.parent = this;
    withObject->listedPlace_.index = index;
    if (withObject->objectId() == 0)
        mayHaveChildWithoutId_ = true;
    old->setParent(nullptr);
    withObject->positionDidChange();
    setActionNameWithType("Replace %@");
    childrenDidChange();
    didChangeValueForKey("childrenSet");
    return true;
}

void ZKProjectItem::insertChildItems(const Items& items, size_t atIndex)
{
    size_t c = std::min(atIndex, countOfChildren());
    for (const auto& item : items) {
        const std::optional<size_t> d = indexOfChild(item.get());
        if (d != c)
            insertObject(item, c);
        if (!d || *d >= c)
            ++c;
    }
}

void ZKProjectItem::removeChildItems(const Items& items)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        removeChildItem(*it);
}

void ZKProjectItem::removeChildItem(const Ref<ZKProjectItem>& item)
{
    if (std::optional<size_t> index = indexOfChild(item.get()))
        removeObjectFromChildrenAtIndex(*index);
}

bool ZKProjectItem::reorderChildItems(const Items& items)
{
    if (!children_ || !sameItems(items, *children_)) {
        logWarning("reorderChildItems: the items are not the children in another order; refused");
        return false;
    }
    Ref<ZKProjectItem> self(this);
    registerInverse([self, old = *children_] { self->reorderChildItems(old); });
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectWillChange(*this);
    ValueArray objects;
    for (const auto& item : items)
        objects.push_back(Value(Ref<Object>(item)));
    willChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    *children_ = items;
    didChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    for (const auto& child : *children_)
        child->positionDidChange();
    childrenDidChange();
    return true;
}

bool ZKProjectItem::replaceSelectedItems(const std::vector<size_t>& indexes, const Items& withSortedItems)
{
    if (!children_ || children_->empty())
        return false;
    std::vector<size_t> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    if (!distinct || sorted.size() != withSortedItems.size() || (!sorted.empty() && sorted.back() >= children_->size())) {
        logWarning("replaceSelectedItems: the indexes do not match the children or the items; refused");
        return false;
    }
    Items old;
    for (size_t index : sorted)
        old.push_back((*children_)[index]);
    // The new occupants must be the old ones in another order: anything else
    // would lose children or list an item twice.
    if (!sameItems(old, withSortedItems)) {
        logWarning("replaceSelectedItems: the items are not the selected children; refused");
        return false;
    }
    Ref<ZKProjectItem> self(this);
    Ref<ZKScenario> s = scenario();
    ::zk::registerUndo(s ? s->undoManager() : nullptr, self,
                       [self, sorted, old] { self->replaceSelectedItems(sorted, old); });
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectWillChange(*this);
    const ValueArray objects = childrenValues();
    willChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    for (size_t k = 0; k < sorted.size(); ++k)
        (*children_)[sorted[k]] = withSortedItems[k];
    didChangeValueForKey("childrenSet", KeyValueSetMutation::Set, objects);
    positionDidChange();
    childrenDidChange();
    return true;
}

void ZKProjectItem::setIsGroup(bool flag)
{
    if (flag == isGroup())
        return;
    willChangeValueForKey("childrenSet");
    Ref<ZKProjectItem> self(this);
    registerInverse([self, current = !flag] { self->setIsGroup(current); });
    if (flag) {
        children_.emplace();
    } else {
        Items items = children_ ? *children_ : Items();
        registerInverse([self, items] { self->insertChildItems(items, 0); });
        for (const auto& child : items) {
            child->listedPlace_.parent = nullptr;
            child->setParent(nullptr);
        }
        children_.reset();
    }
    didChangeValueForKey("childrenSet");
}

void ZKProjectItem::deleteSelf()
{
    Ref<ZKProjectItem> keepAlive(this);
    if (Ref<ZKProjectItem> p = parent()) {
        if (std::optional<size_t> index = p->indexOfChild(this))
            p->removeObjectFromChildrenAtIndex(*index);
    }
    setScenario(nullptr);
    nonretainedParent_ = nullptr;
}

void ZKProjectItem::setParent(ZKProjectItem* p)
{
    if (parent().get() == p)
        return;
    VDDifferenceEngine* engine = differenceEngine();
    if (engine)
        engine->objectWillChange(*this);
    nonretainedParent_ = Weak<ZKProjectItem>(p);
    if (engine)
        engine->objectDidChange(*this);
    if (p) {
        positionDidChange();
        setScenario(p->scenario().get());
    }
}

void ZKProjectItem::setScenario(ZKScenario* s)
{
    if (s && !scenario()) {
        Ref<ZKProjectItem> self(this);
        ::zk::registerUndo(s->undoManager(), self, [self] { self->deleteSelf(); });
    }
    if (!s && style_)
        internalSetStyle(nullptr);
    ZKObject::setScenario(s);
}

// --- Position

std::optional<ZKProjectItem::Items> ZKProjectItem::ancestryPath() const
{
    if (!scenario())
        return std::nullopt;
    Ref<ZKProjectItem> p = parent();
    if (!p)
        return Items();
    Items path = p->ancestryPath().value_or(Items());
    path.push_back(Ref<ZKProjectItem>(const_cast<ZKProjectItem*>(this)));
    return path;
}

unsigned ZKProjectItem::level() const
{
    std::optional<Items> path = ancestryPath();
    return path ? unsigned(path->size()) : 0;
}

Ref<ZKProjectItem> ZKProjectItem::rootItem() const
{
    Ref<ZKProjectItem> item(const_cast<ZKProjectItem*>(this));
    while (Ref<ZKProjectItem> p = item->parent())
        item = p;
    return item;
}

bool ZKProjectItem::isAncestor(const ZKProjectItem* other) const
{
    if (other == this)
        return true;
    for (Ref<ZKProjectItem> p = parent(); p; p = p->parent()) {
        if (p.get() == other)
            return true;
    }
    return false;
}

bool ZKProjectItem::canHoldChildWithinOutlineDepth(const ZKProjectItem& child) const
{
    size_t childLevel = 1;
    for (Ref<ZKProjectItem> p = parent(); p; p = p->parent()) {
        if (++childLevel > maximumOutlineDepth)
            return false;
    }
    // The child's subtree, walked without recursion: it may be the deep
    // outline this check is there to refuse.
    std::vector<std::pair<const ZKProjectItem*, size_t>> pending = {{&child, childLevel}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        if (level > maximumOutlineDepth)
            return false;
        if (const std::optional<Items>& children = item->children()) {
            for (const Ref<ZKProjectItem>& grandchild : *children)
                pending.emplace_back(grandchild.get(), level + 1);
        }
    }
    return true;
}

long ZKProjectItem::childrenRank() const
{
    Ref<ZKProjectItem> p = parent();
    if (!p)
        return -1;
    std::optional<size_t> index = p->indexOfChild(this);
    return index ? long(*index) : -1;
}

void ZKProjectItem::positionDidChange()
{
    willChangeValueForKey("childrenRank");
    didChangeValueForKey("childrenRank");
}

bool ZKProjectItem::hasBeenIndented() const
{
    if (hasBeenIndented_)
        return true;
    Ref<ZKProjectItem> p = parent();
    return p && p->hasBeenIndented();
}

// --- Comparisons

int ZKProjectItem::compareByPosition(const ZKProjectItem& other) const
{
    if (this == &other)
        return 0;
    const Items a = ancestryPath().value_or(Items());
    const Items b = other.ancestryPath().value_or(Items());
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t k = 0; k < shorter; ++k) {
        if (a[k] != b[k])
            return a[k]->childrenRank() < b[k]->childrenRank() ? -1 : 1;
    }
    return a.size() <= b.size() ? -1 : 1;
}

namespace {
template <class T>
int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int ZKProjectItem::ascendingCompareBySequenceNumber(const ZKProjectItem& other) const
{
    return order(sequenceNumber_, other.sequenceNumber_);
}

int ZKProjectItem::descendingCompareBySequenceNumber(const ZKProjectItem& other) const
{
    return order(other.sequenceNumber_, sequenceNumber_);
}

int ZKProjectItem::ascendingCompareByLevel(const ZKProjectItem& other) const
{
    return order(level(), other.level());
}

int ZKProjectItem::compareByLevelAndSequenceNumber(const ZKProjectItem& other) const
{
    if (int c = ascendingCompareByLevel(other))
        return c;
    return ascendingCompareBySequenceNumber(other);
}

int ZKProjectItem::compareByAscendingLevelAndDescendingSequenceNumber(const ZKProjectItem& other) const
{
    if (int c = ascendingCompareByLevel(other))
        return c;
    return descendingCompareBySequenceNumber(other);
}

int ZKProjectItem::compareByLevelAndPosition(const ZKProjectItem& other) const
{
    if (int c = ascendingCompareByLevel(other))
        return c;
    return compareByPosition(other);
}

ZKProjectItem::Items ZKProjectItem::topLevelItemsForItems(const Items& items)
{
    ItemSet set;
    for (const auto& item : items)
        set.insert(item.get());
    Items kept;
    for (const auto& item : items) {
        bool covered = false;
        for (Ref<ZKProjectItem> p = item->parent(); p && !covered; p = p->parent())
            covered = set.contains(p.get());
        if (!covered)
            kept.push_back(item);
    }
    return orderedItemsForItems(kept);
}

ZKProjectItem::Items ZKProjectItem::orderedItemsForItems(const Items& items)
{
    Items sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Ref<ZKProjectItem>& a, const Ref<ZKProjectItem>& b) { return a->compareByPosition(*b) < 0; });
    return sorted;
}

// --- Sequence numbers

void ZKProjectItem::setShouldIncludeInSequence(bool flag)
{
    if (flag == shouldIncludeInSequence_)
        return;
    shouldIncludeInSequence_ = flag;
    if (flag) {
        if (Ref<ZKProjectItem> p = parent())
            p->setShouldIncludeInSequence(true);
    }
}

uint32_t ZKProjectItem::sequenceStartingAtNumber(uint32_t n)
{
    shouldIncludeInSequence_ = false;
    sequenceNumber_ = n;
    uint32_t next = n + 1;
    if (children_) {
        for (const auto& child : Items(*children_)) {
            if (child->shouldIncludeInSequence_)
                next = child->sequenceStartingAtNumber(next);
        }
    }
    return next;
}

// --- Descendants

ZKProjectItem::Items ZKProjectItem::allItemsButSelf() const
{
    Items items;
    addDescendentsToArray(items);
    return items;
}

void ZKProjectItem::addDescendentsToArray(Items& array) const
{
    if (!children_)
        return;
    for (const auto& child : *children_) {
        array.push_back(child);
        child->addDescendentsToArray(array);
    }
}

void ZKProjectItem::addDescendentsMatchingPredicate(const std::function<bool(const ZKProjectItem&)>& predicate,
                                                    Items& toArray) const
{
    if (!children_)
        return;
    for (const auto& child : *children_) {
        if (predicate(*child))
            toArray.push_back(child);
        child->addDescendentsMatchingPredicate(predicate, toArray);
    }
}

bool ZKProjectItem::hasDescendentInSet(const ItemSet& set) const
{
    if (set.contains(this))
        return true;
    if (!children_)
        return false;
    return std::any_of(children_->begin(), children_->end(),
                       [&](const Ref<ZKProjectItem>& child) { return child->hasDescendentInSet(set); });
}

size_t ZKProjectItem::recursiveChildrenCount() const
{
    size_t count = 0;
    if (children_) {
        for (const auto& child : *children_)
            count += 1 + child->recursiveChildrenCount();
    }
    return count;
}

void ZKProjectItem::enumerateObjectsUsingBlock(
    const std::function<void(const Ref<ZKProjectItem>&, size_t, bool&)>& block) const
{
    if (!children_)
        return;
    const Items items = *children_;
    bool stop = false;
    for (size_t i = 0; i < items.size() && !stop; ++i)
        block(items[i], i, stop);
}

// --- Style

void ZKProjectItem::setItemChildIndentationAttribute(Ref<VSStyleAttribute> attribute)
{
    itemChildIndentation() = std::move(attribute);
}

VSStyleAttribute* ZKProjectItem::itemChildIndentationAttribute()
{
    return itemChildIndentation().get();
}

Ref<VSStyle> ZKProjectItem::makeStyle()
{
    Ref<ZKScenario> s = scenario();
    // Baselines have no item styles.
    if (!s || !s->isActualScenario())
        return nullptr;
    VSStyleContext* context = s->styleContext();
    if (!context)
        return nullptr;
    if (parent()) {
        auto style = make<VSStyle>(context, cascadeStyles());
        style->setOwner(this, "style");
        style->enableUndo();
        return style;
    }
    // A root's style is made for the moment: no owner, no undo.
    std::vector<Ref<VSStyle>> cascade;
    if (Ref<VSStyle> base = s->baseStyle())
        cascade.push_back(base);
    auto local = make<VSStyle>(context);
    if (VSStyleAttribute* indentation = itemChildIndentationAttribute())
        local->setValue(Value(5.0), *indentation);
    cascade.push_back(local);
    return make<VSStyle>(context, std::move(cascade));
}

Ref<VSStyle> ZKProjectItem::style()
{
    if (!style_)
        style_ = makeStyle();
    return style_;
}

void ZKProjectItem::internalSetStyle(const Ref<VSStyle>& style)
{
    Ref<ZKScenario> s = scenario();
    if (!s || !s->isInvalid()) {
        Ref<ZKProjectItem> self(this);
        registerInverse([self, old = style_] { self->internalSetStyle(old); });
    }
    if (style_)
        style_->setOwner(nullptr, "style");
    style_ = style;
    if (style_)
        style_->setOwner(this, "style");
}

std::vector<Ref<VSStyle>> ZKProjectItem::cascadeStyles() const
{
    Ref<ZKScenario> s = scenario();
    Ref<VSStyle> base = s ? s->baseStyle() : nullptr;
    if (!base)
        return {};
    return {base};
}

Value ZKProjectItem::styleDict() const
{
    if (!style_ || (!style_->hasLocallyDefinedAttributes() && style_->inheritedNamedStyles().empty()))
        return {};
    return style_->newPropertyListRepresentationIncludingInheritedStyles(true);
}

void ZKProjectItem::setStyleDict(const Value& dict)
{
    if (dict.isNull()) {
        if (style_)
            style_->removeLocallyDefinedAttributesAndInheritedNamedStyles();
        return;
    }
    Ref<ZKScenario> s = scenario();
    VSStyleContext* context = s ? s->styleContext() : nullptr;
    if (!context)
        return;
    Error error;
    Ref<VSStyle> built = VSStyle::withPropertyListRepresentation(dict, context, cascadeStyles(), false, &error);
    if (!built) {
        logWarning("setStyleDict: " + error.localizedDescription);
        return;
    }
    if (Ref<VSStyle> own = style())
        own->setStyle(*built);
}

void ZKProjectItem::styleWillChange(VSStyle&, const VSStyleChangedKeys&)
{
    willChangeValueForKey("style");
}

void ZKProjectItem::styleDidChange(VSStyle&, const VSStyleChangedKeys&)
{
    didChangeValueForKey("style");
}

// --- Sorting

void ZKProjectItem::sortChildrenWithDescriptors(const std::vector<ZKSortDescriptor>& descriptors, bool recursively)
{
    if (!children_ || children_->empty())
        return;
    if (recursively) {
        const Items items = *children_;
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            (*it)->sortChildrenWithDescriptors(descriptors, true);
    }
    Items sorted = *children_;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Ref<ZKProjectItem>& a, const Ref<ZKProjectItem>& b) {
        for (const ZKSortDescriptor& descriptor : descriptors) {
            const Value va = a->valueForKey(descriptor.key);
            const Value vb = b->valueForKey(descriptor.key);
            int c = descriptor.comparator ? descriptor.comparator(va, vb) : compareValues(va, vb);
            if (!descriptor.ascending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    reorderChildItems(sorted);
}

// --- Subtree upkeep

void ZKProjectItem::userDataChangedKeyFrom(const std::string& oldKey, const std::optional<std::string>& to)
{
    ZKObject::userDataChangedKeyFrom(oldKey, to);
    if (children_) {
        for (const auto& child : Items(*children_))
            child->userDataChangedKeyFrom(oldKey, to);
    }
}

bool ZKProjectItem::hasAnyValuesForUserDataKey(std::string_view key, const ItemSet& exceptingObjects) const
{
    if (!userDataForKey(key).empty() && !exceptingObjects.contains(this))
        return true;
    if (!children_)
        return false;
    return std::any_of(children_->begin(), children_->end(), [&](const Ref<ZKProjectItem>& child) {
        return child->hasAnyValuesForUserDataKey(key, exceptingObjects);
    });
}

void ZKProjectItem::checkForAttachmentUpdates()
{
    ZKObject::checkForAttachmentUpdates();
    if (children_) {
        for (const auto& child : *children_)
            child->checkForAttachmentUpdates();
    }
}

void ZKProjectItem::updateAttachmentsToBaseURL(const std::filesystem::path& url)
{
    ZKObject::updateAttachmentsToBaseURL(url);
    if (children_) {
        for (const auto& child : *children_)
            child->updateAttachmentsToBaseURL(url);
    }
}

// --- Change tracking

ZKObject::KeySet ZKProjectItem::baseAttributeIdentifiers() const
{
    KeySet keys = ZKObject::baseAttributeIdentifiers();
    keys.insert({"isGroup", "notesAllowingNil", "styleDict", "attachmentDict"});
    return keys;
}

const ZKObject::KeySet* ZKProjectItem::changeTrackingNondescriptiveAttributeKeys() const
{
    static const KeySet keys{"notesAllowingNil", "styleDict", "attachmentDict"};
    return &keys;
}

std::string ZKProjectItem::changeTrackingTitleForAttribute(std::string_view key) const
{
    if (key == "notesAllowingNil")
        return localizedModelText("Note");
    if (key == "styleDict")
        return localizedModelText("Style");
    if (key == "attachmentDict")
        return localizedModelText("Attachments");
    return ZKObject::changeTrackingTitleForAttribute(key);
}

std::vector<std::string> ZKProjectItem::orderChangedAttributes(std::vector<std::string> keys, const ValueDictionary&,
                                                               const ValueDictionary&) const
{
    auto it = std::find(keys.begin(), keys.end(), "isGroup");
    if (it != keys.end() && it != keys.begin())
        std::rotate(keys.begin(), it, it + 1);
    return keys;
}

ValueDictionary ZKProjectItem::attributesSnapshot() const
{
    ValueDictionary snapshot;
    for (const std::string& key : userDataKeys())
        snapshot.insert_or_assign(key, Value(userDataForKey(key)));
    auto add = [&](const KeySet& keys) {
        for (const std::string& key : keys) {
            Value value = valueForKey(key);
            if (!value.isNull())
                snapshot.insert_or_assign(key, std::move(value));
        }
    };
    add(baseAttributeIdentifiers());
    if (!isGroup())
        add(nonGroupAttributeIdentifiers());
    return snapshot;
}

Ref<VDObject> ZKProjectItem::parentSnapshot() const
{
    return parent();
}

std::vector<Ref<VDObject>> ZKProjectItem::childrenSnapshot() const
{
    std::vector<Ref<VDObject>> snapshot;
    if (children_) {
        for (const auto& child : *children_)
            snapshot.push_back(child);
    }
    return snapshot;
}

int64_t ZKProjectItem::indexOfChildSnapshot(const VDObject& child) const
{
    const auto* item = dynamic_cast<const ZKProjectItem*>(&child);
    const std::optional<size_t> index = item ? indexOfChild(item) : std::nullopt;
    return index ? int64_t(*index) : -1;
}

int64_t ZKProjectItem::indexOfIdentifiedChildSnapshot(const VDObject& child) const
{
    if (child.objectId() == 0)
        return -1;
    const int64_t index = indexOfChildSnapshot(child);
    if (index < 0 || !mayHaveChildWithoutId_)
        return index;
    int64_t identified = 0;
    size_t withoutId = 0;
    for (size_t i = 0; i < children_->size(); ++i) {
        if ((*children_)[i]->objectId() == 0)
            ++withoutId;
        else if (int64_t(i) < index)
            ++identified;
    }
    mayHaveChildWithoutId_ = withoutId > 0;
    return identified;
}

void ZKProjectItem::insertDifference(const Ref<VDObject>& object, int64_t atIndex)
{
    Ref<ZKProjectItem> item = dynamicRefCast<ZKProjectItem>(object);
    if (!item)
        return;
    if (Ref<ZKProjectItem> oldParent = item->parent())
        oldParent->removeChildItem(item);
    insertObject(item, size_t(std::max<int64_t>(atIndex, 0)));
}

void ZKProjectItem::removeDifferenceAtIndex(int64_t index)
{
    if (index < 0)
        return;
    if (Ref<ZKProjectItem> child = objectInChildrenAtIndex(size_t(index)))
        child->deleteSelf();
}

void ZKProjectItem::applyDifferenceAttribute(const Value& value, const std::string& forKey)
{
    if (forKey == "isGroup" && !value.boolValue() && countOfChildren() > 0) {
        // The children move up, right after this item, before it stops
        // being a group.
        if (Ref<ZKProjectItem> p = parent()) {
            const long rank = childrenRank();
            p->insertChildItems(Items(*children_), size_t(rank + 1));
        }
    }
    if (nonGroupAttributeIdentifiers().contains(forKey)) {
        if (isGroup())
            return;
    } else if (!baseAttributeIdentifiers().contains(forKey) && !userDataAttributeIdentifiers().contains(forKey)) {
        return;
    }
    try {
        setValue(value, forKey);
    } catch (const std::exception& e) {
        logError(std::string("exception applying difference: ") + e.what());
    }
}

bool ZKProjectItem::hasTrackedChanges() const
{
    VDDifferenceEngine* engine = differenceEngine();
    return engine && engine->hasCurrentDifferencesForId(objectId());
}

Value ZKProjectItem::notesAllowingNil()
{
    return hasNote() ? Value(Ref<Object>(notes())) : Value();
}

int32_t ZKProjectItem::gibberizeWithNumber(int32_t n)
{
    gibberize();
    setTitle(formatLocalized(localizedModelText("%@ %d"), {subclassLocalizedTypeForUndo(), std::to_string(n)}));
    if (hasNote())
        setNotes(Value(gibberish(noteString())));
    int32_t next = n + 1;
    if (children_) {
        for (const auto& child : Items(*children_))
            next = child->gibberizeWithNumber(next);
    }
    return next;
}

ZKValueClass ZKProjectItem::valueClassForIdentifier(std::string_view identifier) const
{
    if (identifier == ZKUniqueID)
        return ZKValueClass::Number;
    return ZKObject::valueClassForIdentifier(identifier);
}

} // namespace zk
