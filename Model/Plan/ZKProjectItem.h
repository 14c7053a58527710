#pragma once
// The base of tasks and resources: a node of an ordered tree. Each scenario
// holds a hidden root task and a hidden root resource; every other item
// hangs below one of them.
//
// An item holds its children strongly and its parent weakly. A children list
// makes the item a group, even when it is empty. Every edit of the children
// registers its inverse with the undo manager and announces "childrenSet";
// children whose index changed hear positionDidChange(), the parent
// childrenDidChange(). Edits with an index outside the children, or that
// would put an item below itself, are refused (logged, nothing changes).
//
// An item has its own style, made on demand, whose cascade ends in the
// project's base style; items of baselines have none.
//
// Invariants: every child's parent is the item that lists it; a child
// belongs to the scenario of its parent; a root has no parent.
// Main thread only (simulation copies: one worker thread each).

#include "Model/Plan/ZKObject.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleAttribute.h"
#include "Platform/Style/VSStyleOwner.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zk {

class VSStyleContext;

// The identifier of the items' unique identifier column: "Unique ID".
extern const char* const ZKUniqueID;

// How sortChildrenWithDescriptors orders items: by the value of `key`
// (read with valueForKey), ascending or descending, compared with
// `comparator` when given, else with compareValues().
struct ZKSortDescriptor {
    std::string key;
    bool ascending = true;
    std::function<int(const Value&, const Value&)> comparator;
};

// -1, 0 or 1. Nulls first; numbers by value; strings by bytes; dates by
// time; values of different kinds by kind.
int compareValues(const Value& a, const Value& b);

class ZKProjectItem : public ZKObject, public VSStyleOwner {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    using Items = std::vector<Ref<ZKProjectItem>>;
    using ItemSet = std::unordered_set<const ZKProjectItem*>;

    ZKProjectItem();
    ~ZKProjectItem() override;

    // The difference engine of the item's kind; supplied by tasks and
    // resources.
    VDDifferenceEngine* differenceEngine() const override = 0;
    virtual std::string title() const { return {}; }
    virtual void setTitle(const std::string&) {}

    // --- Tree
    Ref<ZKProjectItem> parent() const { return nonretainedParent_.lock(); }
    bool hasParent() const { return nonretainedParent_.peek() != nullptr; }
    // The parent without taking a reference: for a look while the tree
    // keeps it alive.
    ZKProjectItem* parentPeek() const { return nonretainedParent_.peek(); }
    // Absent for an item that is not a group.
    const std::optional<Items>& children() const { return children_; }
    // The children as an array value without order guarantees; null when
    // the item is not a group.
    Value childrenSet() const;
    size_t countOfChildren() const { return children_ ? children_->size() : 0; }
    // Null for an index outside the children.
    Ref<ZKProjectItem> objectInChildrenAtIndex(size_t index) const;
    // Inserts a new child before `inChildrenAtIndex` (clamped to the end),
    // taking it from its old parent; or moves an existing child. Undoable:
    // "Add %@" or "Move %@".
    virtual void insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex);
    // Undoable: "Delete %@". False for an index outside the children.
    virtual bool removeObjectFromChildrenAtIndex(size_t index);
    // Undoable: "Replace %@". False for an index outside the children, a
    // null item, or an item that is this one or one of its ancestors.
    virtual bool replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject);
    void insertChildItems(const Items& items, size_t atIndex);
    void removeChildItems(const Items& items);
    void removeChildItem(const Ref<ZKProjectItem>& item);
    // The same children in a new order (undoable, no action name). False,
    // changing nothing, when `items` is not a permutation of the children.
    bool reorderChildItems(const Items& items);
    // Puts the k-th item at the k-th of `indexes` (ascending). False,
    // changing nothing, unless the indexes are distinct and within the
    // children and there are as many items as indexes.
    bool replaceSelectedItems(const std::vector<size_t>& indexes, const Items& withSortedItems);
    virtual bool isGroup() const { return children_.has_value(); }
    virtual void setIsGroup(bool isGroup);
    // Takes the item out of its parent (undoable) and out of its scenario.
    virtual void deleteSelf();
    // Joining a scenario for the first time registers deleteSelf() as the
    // undo of the creation; leaving one drops the style.
    void setScenario(ZKScenario* scenario) override;

    // --- Position
    // Absent without a scenario; empty for a root; else the parent's path
    // and this item.
    std::optional<Items> ancestryPath() const;
    unsigned level() const;
    Value levelNumber() const { return Value(level()); }
    Ref<ZKProjectItem> rootItem() const;
    // This item or one of its ancestors.
    bool isAncestor(const ZKProjectItem* other) const;
    // The deepest level below its root at which a plan file may place an
    // item. Walks of the outline recurse level by level and every change of
    // an item passes up through its groups, so the readers refuse links
    // that go deeper rather than let a file exhaust the stack or make
    // loading take time quadratic in its depth.
    static constexpr size_t maximumOutlineDepth = 256;
    // Whether the item can take the child, with the items below it, without
    // placing any of them deeper than maximumOutlineDepth below this item's
    // root.
    bool canHoldChildWithinOutlineDepth(const ZKProjectItem& child) const;
    // The index among the siblings; -1 without a parent.
    long childrenRank() const;
    virtual void positionDidChange();
    virtual void childrenDidChange() {}
    virtual void titleDidChange() {}

    // --- Comparisons: -1 ascending, 0 same, 1 descending
    int compareByPosition(const ZKProjectItem& other) const;
    int ascendingCompareBySequenceNumber(const ZKProjectItem& other) const;
    int descendingCompareBySequenceNumber(const ZKProjectItem& other) const;
    int ascendingCompareByLevel(const ZKProjectItem& other) const;
    int compareByLevelAndSequenceNumber(const ZKProjectItem& other) const;
    int compareByAscendingLevelAndDescendingSequenceNumber(const ZKProjectItem& other) const;
    int compareByLevelAndPosition(const ZKProjectItem& other) const;
    // The items none of whose ancestors are among them, in outline order.
    static Items topLevelItemsForItems(const Items& items);
    static Items orderedItemsForItems(const Items& items);

    // --- Sequence numbers
    uint32_t sequenceNumber() const { return sequenceNumber_; }
    void setSequenceNumber(uint32_t number) { sequenceNumber_ = number; }
    bool shouldIncludeInSequence() const { return shouldIncludeInSequence_; }
    // Marking an item marks its ancestors too.
    void setShouldIncludeInSequence(bool flag);
    // Numbers this item and its marked descendants in outline order from
    // `n`, clearing their marks; answers the next free number.
    uint32_t sequenceStartingAtNumber(uint32_t n);

    // --- Descendants, depth first in outline order
    Items allItemsButSelf() const;
    void addDescendentsToArray(Items& array) const;
    void addDescendentsMatchingPredicate(const std::function<bool(const ZKProjectItem&)>& predicate,
                                         Items& toArray) const;
    bool hasDescendentInSet(const ItemSet& set) const;
    size_t recursiveChildrenCount() const;
    void enumerateObjectsUsingBlock(const std::function<void(const Ref<ZKProjectItem>&, size_t, bool&)>& block) const;

    // --- Flags
    bool isPrototype() const { return isPrototype_; }
    void setIsPrototype(bool flag) { isPrototype_ = flag; }
    bool isLoading() const { return isLoading_; }
    virtual void setIsLoading(bool flag) { isLoading_ = flag; }
    // Also true when the parent's is.
    bool hasBeenIndented() const;
    void setHasBeenIndented(bool flag) { hasBeenIndented_ = flag; }
    virtual void beginEditing() {}
    virtual void endEditing() {}

    // --- Style
    // The stored style, else a new one for items of the project's actual
    // scenario (none otherwise).
    Ref<VSStyle> style();
    const Ref<VSStyle>& storedStyle() const { return style_; }
    // Undoable unless the scenario is invalid.
    void internalSetStyle(const Ref<VSStyle>& style);
    // The styles an item's own style cascades to; here the project's base
    // style.
    virtual std::vector<Ref<VSStyle>> cascadeStyles() const;
    // Null without a style or when it defines nothing; else its property
    // list with inherited styles.
    Value styleDict() const;
    void setStyleDict(const Value& dict);
    void styleWillChange(VSStyle& style, const VSStyleChangedKeys& change) override;
    void styleDidChange(VSStyle& style, const VSStyleChangedKeys& change) override;
    // The outline's attribute of the indentation of an item's children,
    // installed once by the outline layer; root item styles set it to 5.
    static void setItemChildIndentationAttribute(Ref<VSStyleAttribute> attribute);
    static VSStyleAttribute* itemChildIndentationAttribute();

    // --- XML content (ZKObjectContentXML.cpp): the object's content, then
    // the style element. The style is written when it defines something and
    // read only into items of the project's actual scenario (or while the
    // project has none); elsewhere it is passed over.
    static std::string idPrefix();
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;

    // --- Sorting
    void sortChildrenWithDescriptors(const std::vector<ZKSortDescriptor>& descriptors, bool recursively);

    // --- Subtree upkeep
    void userDataChangedKeyFrom(const std::string& oldKey, const std::optional<std::string>& to) override;
    bool hasAnyValuesForUserDataKey(std::string_view key, const ItemSet& exceptingObjects) const;
    void checkForAttachmentUpdates() override;
    void updateAttachmentsToBaseURL(const std::filesystem::path& url) override;

    // --- Change tracking
    KeySet baseAttributeIdentifiers() const override;
    const KeySet* changeTrackingNondescriptiveAttributeKeys() const override;
    std::string changeTrackingTitleForAttribute(std::string_view key) const override;
    std::vector<std::string> orderChangedAttributes(std::vector<std::string> keys, const ValueDictionary& forOldValues,
                                                    const ValueDictionary& newValues) const override;
    ValueDictionary attributesSnapshot() const override;
    Ref<VDObject> parentSnapshot() const override;
    std::vector<Ref<VDObject>> childrenSnapshot() const override;
    bool announcesChildrenChanges() const override { return true; }
    int64_t indexOfChildSnapshot(const VDObject& child) const override;
    int64_t indexOfIdentifiedChildSnapshot(const VDObject& child) const override;
    void insertDifference(const Ref<VDObject>& object, int64_t atIndex) override;
    void removeDifferenceAtIndex(int64_t index) override;
    void applyDifferenceAttribute(const Value& value, const std::string& forKey) override;
    bool hasTrackedChanges() const;

    // --- Note as a tracked attribute: the note when there is one, else null.
    Value notesAllowingNil();
    void setNotesAllowingNil(const Value& value) { setNotes(value); }

    // --- Other
    // Titles become the kind word and a running number in outline order,
    // from `n`; answers the next free number.
    virtual int32_t gibberizeWithNumber(int32_t n);
    ZKValueClass valueClassForIdentifier(std::string_view identifier) const override;

protected:
    // Sets the weak parent, telling the difference engine.
    virtual void setParent(ZKProjectItem* parent);

private:
    std::optional<size_t> indexOfChild(const ZKProjectItem* item) const;
    void insertNewChild(const Ref<ZKProjectItem>& item, size_t index);
    void moveChild(const Ref<ZKProjectItem>& item, size_t from, size_t index, size_t count);
    void setActionNameWithType(std::string_view format);
    ValueArray childrenValues() const;
    Ref<VSStyle> makeStyle();

    Weak<ZKProjectItem> nonretainedParent_;
    std::optional<Items> children_;
    uint32_t sequenceNumber_ = 0;
    bool hasBeenIndented_ = false;
    bool shouldIncludeInSequence_ = false;
    bool isPrototype_ = false;
    bool isLoading_ = false;
    // Set when a child without an identifier joins; cleared once a count
    // finds none (identifiers are given, never taken back).
    mutable bool mayHaveChildWithoutId_ = false;
    // The parent whose list of children holds this item (none: no list)
    // and the index where it was last seen, so that finding a child does
    // not search a long list. A copy of an item is in no list.
    struct ListedPlace {
        const ZKProjectItem* parent = nullptr;
        size_t index = 0;
        ListedPlace() = default;
        ListedPlace(const ListedPlace&) {}
        ListedPlace& operator=(const ListedPlace&) { return *this; }
    };
    mutable ListedPlace listedPlace_;
    Ref<VSStyle> style_;
};

} // namespace zk
