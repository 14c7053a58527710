#pragma once
// A named, ordered group of collections in the sidebar (table
// COLLECTION_GROUP); its row archives the identifiers of its collections.

#include "Mendrick/Model/VSDatabaseObject.h"

#include <vector>

namespace zk {

class MDKCollection;

class MDKSearchesGroup : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int nameIndex, ownerOidIndex, ordinalIndex, archiveDataIndex;

    MDKSearchesGroup();
    explicit MDKSearchesGroup(std::string name);

    std::string name() const { return stringOf(valueAt(nameIndex)); }
    void setName(std::string name) { setValueAt(nameIndex, Value(std::move(name))); }
    std::string displayName() const { return name(); }
    const Value& ownerOid() const { return valueAt(ownerOidIndex); }
    void setOwnerOid(Value oid) { setValueAt(ownerOidIndex, std::move(oid)); }
    unsigned ordinal() const { return unsigned(valueAt(ordinalIndex).integerValue()); }
    void setOrdinal(unsigned ordinal) { setValueAt(ordinalIndex, Value(ordinal)); }
    bool isEditable() const { return name() != "Search History"; }

    const std::vector<Ref<MDKCollection>>& childItems() const { return children_; }
    void addCollection(const Ref<MDKCollection>& collection); // first
    void addCollection(const Ref<MDKCollection>& collection, size_t index);
    void addCollectionWithLimit(const Ref<MDKCollection>& collection, size_t limit,
                                const std::vector<Ref<MDKCollection>>& preserving);
    void removeCollection(const MDKCollection* collection);
    void removeUnregisteredCollections();

    bool isEdited() const override;
    void willSave() override;
    void didSave() override;

protected:
    void valueDidChange(int index) override;

private:
    void childrenChanged();
    void rebuildChildren(const ValueArray& oids);

    std::vector<Ref<MDKCollection>> children_;
    bool rebuilding_ = false;
};

} // namespace zk
