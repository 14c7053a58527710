// Refreshing the logged-in person's collections and collection groups, the
// foreign collections the groups name, and removing collections no group
// holds any more.
#include "Mendrick/Model/MDKServer.h"

#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace zk {

void MDKServer::refreshCollectionsWithCompletionBlock(std::function<void()> completion)
{
    if (loggedInPerson_ && readOnlyServer_) {
        refreshCollectionsFromConnection("OID_OWNER = $1", {loggedInPerson_->oid()});
        refreshCollectionGroups("OID_OWNER = $1", {loggedInPerson_->oid()});
    }
    NotificationCenter::defaultCenter().post(MDKServerDidRefreshCollectionsNotificationName, this);
    if (completion)
        completion();
}

void MDKServer::refreshCollectionsFromConnection(const std::string& condition, const ValueArray& arguments)
{
    Error error;
    auto result = readOnlyServer_->execute(
        "select OID, DATE_RECORD_ADDED, DATE_LAST_MODIFIED, NAME, OID_OWNER, ARCHIVE_DATA from COLLECTION where " +
            condition + ";",
        arguments, &error);
    if (!result) {
        logWarning("Collection refresh failed: " + error.localizedDescription);
        return;
    }
    const std::vector<int> columns{VSRecordClass::oidIndex, VSRecordClass::dateRecordAddedIndex,
                                   VSRecordClass::dateUpdatedIndex, MDKCollection::editableNameIndex,
                                   MDKCollection::ownerOidIndex, MDKCollection::archiveDataIndex};
    for (int row = 0; row < result->rowCount(); ++row) {
        const Value& oid = result->value(row, 0);
        auto collection = collectionForOid(oid, false);
        if (!collection) {
            collection = make<MDKCollection>();
            collection->setOid(oid);
        }
        collection->loadRow(*result, row, columns, collection->firstSave());
        registerCollection(collection);
    }
}

void MDKServer::refreshCollectionGroups(const std::string& condition, const ValueArray& arguments)
{
    Error error;
    auto result = readOnlyServer_->execute("select OID, DATE_RECORD_ADDED, DATE_LAST_MODIFIED, NAME, OID_OWNER, "
                                           "ORDINAL, ARCHIVE_DATA from COLLECTION_GROUP where " +
                                               condition + ";",
                                           arguments, &error);
    if (!result) {
        logWarning("Collection group refresh failed: " + error.localizedDescription);
        return;
    }
    const std::vector<int> columns{VSRecordClass::oidIndex,          VSRecordClass::dateRecordAddedIndex,
                                   VSRecordClass::dateUpdatedIndex,  MDKSearchesGroup::nameIndex,
                                   MDKSearchesGroup::ownerOidIndex,  MDKSearchesGroup::ordinalIndex,
                                   MDKSearchesGroup::archiveDataIndex};
    std::vector<Ref<MDKSearchesGroup>> groups;
    for (int row = 0; row < result->rowCount(); ++row) {
        auto group = collectionGroupForOid(result->value(row, 0), true);
        if (!group->isSaving())
            group->loadRow(*result, row, columns);
        groups.push_back(group);
    }
    Value me = loggedInPerson_ ? loggedInPerson_->oid() : Value();
    for (const auto& group : groups)
        for (const auto& collection : group->childItems())
            if (!VSOidsEqual(collection->ownerOid(), me) && !VSIsEmptyOid(collection->oid()))
                addPendingRefreshForCollectionOid(collection->oid());
    refreshPendingCollections();
    cleanUpCollections(groups);
}

void MDKServer::refreshCollectionGroupWithOid(const Value& oid, std::function<void()> completion)
{
    if (readOnlyServer_ && oid.isData())
        refreshCollectionGroups("OID = $1", {oid});
    if (completion)
        completion();
}

void MDKServer::refreshCollectionWithOid(const Value& oid, std::function<void()> completion)
{
    refreshCollectionGroupWithOid(oid, std::move(completion));
}

void MDKServer::addPendingRefreshForCollectionOid(const Value& oid)
{
    ZK_ASSERT(oid.isData(), "a collection is refreshed by its identifier");
    pendingRefreshCollectionOids_.push_back(oid);
}

void MDKServer::refreshPendingCollections()
{
    if (pendingRefreshCollectionOids_.empty() || !readOnlyServer_)
        return;
    auto oids = std::move(pendingRefreshCollectionOids_);
    pendingRefreshCollectionOids_.clear();
    refreshCollectionsFromConnection("OID in (" + VSListOfPlaceholders(1, unsigned(oids.size())) + ")", oids);
    for (const auto& oid : oids) {
        auto collection = collectionForOid(oid, false);
        if (!collection || !collection->firstSave())
            continue;
        // No row came back: the collection is gone.
        knownCollectionsByOid_.erase(MDKKeyForOid(oid));
        staleCollectionOids_.insert(MDKKeyForOid(oid));
        collection->setInvalid(true);
    }
}

void MDKServer::cleanUpCollections(const std::vector<Ref<MDKSearchesGroup>>& groups)
{
    std::set<MDKOidKey> held;
    for (const auto& group : groups) {
        group->removeUnregisteredCollections();
        for (const auto& collection : group->childItems())
            held.insert(MDKKeyForOid(collection->oid()));
    }
    Value me = loggedInPerson_ ? loggedInPerson_->oid() : Value();
    ValueArray stale;
    for (const auto& [key, collection] : knownCollectionsByOid_)
        if (!held.count(key) && !collection->firstSave() && VSOidsEqual(collection->valueAt(MDKCollection::ownerOidIndex), me))
            stale.push_back(MDKOidForKey(key));
    if (!stale.empty()) {
        ValueArray parameters{me};
        parameters.insert(parameters.end(), stale.begin(), stale.end());
        auto op = make<VSPostgresOperation>("DELETE FROM COLLECTION WHERE OID_OWNER = $1 AND OID IN (" +
                                                VSListOfPlaceholders(2, unsigned(stale.size())) + ");",
                                            std::move(parameters));
        performTransactionBlock([&](VSPostgresTransaction& t) { t.enqueueOperation(op); },
                                [](const Error* error) {
                                    if (error)
                                        logWarning("Cleanup error: " + error->localizedDescription);
                                });
        for (const auto& oid : stale)
            staleCollectionOids_.insert(MDKKeyForOid(oid));
    }
    auto sorted = groups;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->ordinal() < b->ordinal(); });
    if (loggedInPerson_)
        loggedInPerson_->setCollectionGroups(std::move(sorted));
}

} // namespace zk
