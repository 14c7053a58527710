#include "Mendrick/Model/MDKSearchesGroup.h"

#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKKeyedArchive.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

int MDKSearchesGroup::nameIndex, MDKSearchesGroup::ownerOidIndex, MDKSearchesGroup::ordinalIndex,
    MDKSearchesGroup::archiveDataIndex;

const VSRecordClass& MDKSearchesGroup::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("COLLECTION_GROUP", VSRecordClass::Kind::Dated);
        nameIndex = c.registerKey("name", "NAME", "CHARACTER(255)");
        ownerOidIndex = c.registerKey("ownerOid", "OID_OWNER", "OID");
        ordinalIndex = c.registerKey("ordinal", "ORDINAL", "INT");
        archiveDataIndex = c.registerKey("archiveData", "ARCHIVE_DATA", "BLOB");
        return c;
    }();
    return recordClass;
}

MDKSearchesGroup::MDKSearchesGroup() : MDKSearchesGroup("NO NAME SET") {}

MDKSearchesGroup::MDKSearchesGroup(std::string name) : VSDatabaseObject(sqlClass())
{
    setServerValueAt(nameIndex, Value(std::move(name)));
    setServerValueAt(ordinalIndex, Value(0));
    if (auto* s = MDKServer::sharedServerIfAny(); s && s->loggedInPerson())
        setServerValueAt(ownerOidIndex, s->loggedInPerson()->oid());
}

void MDKSearchesGroup::childrenChanged()
{
    // Collections without an identifier get one, so the archive can name them.
    ValueArray oids;
    for (const auto& child : children_) {
        if (VSIsEmptyOid(child->oid()))
            child->setOid(Value(VSGenerateUniqueId()));
        oids.push_back(child->oid());
    }
    rebuilding_ = true;
    setValueAt(archiveDataIndex, Value(MDKKeyedArchive::archivedDataWithRootDictionary({{"childItems", Value(oids)}})));
    rebuilding_ = false;
    announceChange("childItems");
}

void MDKSearchesGroup::addCollection(const Ref<MDKCollection>& collection) { addCollection(collection, 0); }

void MDKSearchesGroup::addCollection(const Ref<MDKCollection>& collection, size_t index)
{
    ZK_ASSERT(collection, "a group holds collections");
    children_.insert(children_.begin() + std::ptrdiff_t(std::min(index, children_.size())), collection);
    childrenChanged();
}

void MDKSearchesGroup::addCollectionWithLimit(const Ref<MDKCollection>& collection, size_t limit,
                                              const std::vector<Ref<MDKCollection>>& preserving)
{
    children_.insert(children_.begin(), collection);
    for (size_t i = children_.size(); i-- > limit;) {
        if (std::find(preserving.begin(), preserving.end(), children_[i]) == preserving.end())
            children_.erase(children_.begin() + std::ptrdiff_t(i));
    }
    childrenChanged();
}

void MDKSearchesGroup::removeCollection(const MDKCollection* collection)
{
    auto before = children_.size();
    std::erase_if(children_, [&](const Ref<MDKCollection>& c) { return c.get() == collection; });
    if (children_.size() != before)
        childrenChanged();
}

void MDKSearchesGroup::removeUnregisteredCollections()
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s)
        return;
    std::vector<Ref<MDKCollection>> kept;
    for (const auto& child : children_) {
        if (child->firstSave() && !child->invalid()) {
            kept.push_back(child);
            continue;
        }
        if (auto registered = s->collectionForOid(child->oid(), false))
            kept.push_back(registered);
    }
    if (kept != children_) {
        children_ = std::move(kept);
        childrenChanged();
    }
}

void MDKSearchesGroup::valueDidChange(int index)
{
    if (index == nameIndex)
        announceChange("displayName");
    if (index != archiveDataIndex || rebuilding_)
        return;
    const Value& archive = valueAt(archiveDataIndex);
    Error error;
    auto root = archive.isData() ? MDKKeyedArchive::unarchiveRootDictionary(archive.dataValue(), &error) : std::nullopt;
    if (!root) {
        if (archive.isData())
            logWarning("Collection group archive unreadable: " + error.localizedDescription);
        return;
    }
    rebuildChildren((*root)["childItems"].arrayValue());
}

void MDKSearchesGroup::rebuildChildren(const ValueArray& oids)
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s)
        return;
    std::vector<Ref<MDKCollection>> children;
    for (const auto& oid : oids) {
        if (!oid.isData() || oid.dataValue().empty())
            continue;
        if (auto collection = s->collectionForOid(oid, true, false))
            children.push_back(collection);
    }
    children_ = std::move(children);
    announceChange("childItems");
}

bool MDKSearchesGroup::isEdited() const
{
    auto* self = const_cast<MDKSearchesGroup*>(this);
    auto before = children_.size();
    std::erase_if(self->children_, [](const Ref<MDKCollection>& c) { return c->invalid(); });
    if (children_.size() != before)
        self->childrenChanged();
    return VSDatabaseObject::isEdited();
}

void MDKSearchesGroup::willSave()
{
    VSDatabaseObject::willSave();
    if (!valueAt(archiveDataIndex).isData())
        childrenChanged();
}

void MDKSearchesGroup::didSave()
{
    VSDatabaseObject::didSave();
    if (auto* s = MDKServer::sharedServerIfAny())
        s->registerCollectionGroup(Ref<MDKSearchesGroup>(this));
}

} // namespace zk
