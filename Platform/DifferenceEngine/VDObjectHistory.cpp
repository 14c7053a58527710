#include "Platform/DifferenceEngine/VDObjectHistory.h"

#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <limits>
#include <set>

namespace zk {

bool differenceHasHistoryKey(const VDDifference& difference, const VDHistoryKey& key)
{
    if (difference.isAttributeDifference())
        return key && static_cast<const VDAttributeDifference&>(difference).attributeKey() == *key;
    return !key;
}

VDSavedConflict::VDSavedConflict(Ref<VDObjectHistory> history, VDHistoryKey attributeKey, int64_t firstIndex,
                                 int64_t lastIndex, int64_t localIndex)
    : history_(history), attributeKey_(std::move(attributeKey)), firstIndex_(firstIndex), lastIndex_(lastIndex),
      localIndex_(localIndex)
{
}

VDHistoricalValues::VDHistoricalValues(Ref<VDObjectHistory> objectHistory, VDHistoryKey attributeKey)
    : objectHistory_(std::move(objectHistory)), attributeKey_(std::move(attributeKey))
{
}

Ref<VDSavedConflict> VDHistoricalValues::conflict() const
{
    return objectHistory_->savedConflictForKey(attributeKey_);
}

bool VDHistoricalValues::hasCurrentDifferences() const
{
    VDDifferenceEngine* engine = objectHistory_->engine();
    if (!engine)
        return false;
    const Ref<VDChangeSet> current = engine->currentChangeSet();
    for (const Ref<VDDifference>& d : current->differences())
        if (d->objectId() == objectHistory_->objectId() && differenceHasHistoryKey(*d, attributeKey_))
            return true;
    return false;
}

std::vector<std::vector<Ref<VDDifference>>> VDHistoricalValues::entries() const
{
    std::vector<std::vector<Ref<VDDifference>>> result;
    VDDifferenceEngine* engine = objectHistory_->engine();
    if (!engine)
        return result;
    const int64_t id = objectHistory_->objectId();
    for (const Ref<VDChangeSet>& set : engine->historicChangeSets()) {
        std::vector<Ref<VDDifference>> entry;
        for (const Ref<VDDifference>& d : set->differences())
            if (d->objectId() == id && differenceHasHistoryKey(*d, attributeKey_))
                entry.push_back(d);
        if (!entry.empty())
            result.push_back(std::move(entry));
    }
    return result;
}

int64_t VDHistoricalValues::lastUnresolvedDifferenceIndex() const
{
    const auto all = entries();
    for (size_t i = 0; i < all.size(); ++i)
        for (const Ref<VDDifference>& d : all[i])
            if (!d->resolved())
                return int64_t(i);
    return int64_t(all.size());
}

void VDHistoricalValues::setUnresolvedDifferenceIndex(int64_t index)
{
    const auto all = entries();
    for (size_t i = 0; i < all.size(); ++i)
        for (const Ref<VDDifference>& d : all[i])
            d->setResolved(int64_t(i) < index);
}

std::vector<Ref<VDDifference>> VDHistoricalValues::lastUnresolvedSetOfDifferences() const
{
    auto all = entries();
    if (all.empty())
        return {};
    for (const Ref<VDDifference>& d : all.back())
        if (!d->resolved())
            return std::move(all.back());
    return {};
}

void VDHistoricalValues::resolveAll()
{
    setUnresolvedDifferenceIndex(std::numeric_limits<int64_t>::max());
}

void VDHistoricalValues::conflictResolved()
{
    objectHistory_->removeSavedConflictForKey(attributeKey_);
}

void VDHistoricalValues::createSavedConflictFromIndex(int64_t firstIndex, int64_t toIndex, int64_t localIndex)
{
    objectHistory_->createSavedConflictForAttributeKey(attributeKey_, firstIndex, toIndex, localIndex);
}

VDObjectHistory::VDObjectHistory(VDDifferenceEngine& engine, int64_t objectId) : engine_(&engine), objectId_(objectId)
{
}

Ref<VDObject> VDObjectHistory::object() const
{
    VDDifferenceEngine* e = engine();
    return e ? e->objectForId(objectId_) : nullptr;
}

Ref<VDHistoricalValues> VDObjectHistory::historicalValuesForKey(const VDHistoryKey& key)
{
    return make<VDHistoricalValues>(Ref<VDObjectHistory>(this), key);
}

std::vector<VDHistoryKey> VDObjectHistory::historyKeys() const
{
    std::set<VDHistoryKey> keys;
    if (VDDifferenceEngine* e = engine()) {
        for (const Ref<VDChangeSet>& set : e->historicChangeSets())
            for (const Ref<VDDifference>& d : set->differences()) {
                if (d->objectId() != objectId_)
                    continue;
                if (d->isAttributeDifference())
                    keys.insert(static_cast<const VDAttributeDifference&>(*d).attributeKey());
                else
                    keys.insert(std::nullopt);
            }
    }
    return {keys.begin(), keys.end()};
}

Ref<VDSavedConflict> VDObjectHistory::createSavedConflictForAttributeKey(const VDHistoryKey& attributeKey,
                                                                         int64_t firstIndex, int64_t lastIndex,
                                                                         int64_t localIndex)
{
    auto conflict = make<VDSavedConflict>(Ref<VDObjectHistory>(this), attributeKey, firstIndex, lastIndex, localIndex);
    conflicts_.insert_or_assign(attributeKey, conflict);
    return conflict;
}

Ref<VDSavedConflict> VDObjectHistory::savedConflictForKey(const VDHistoryKey& key) const
{
    auto it = conflicts_.find(key);
    return it == conflicts_.end() ? nullptr : it->second;
}

void VDObjectHistory::removeSavedConflictForKey(const VDHistoryKey& key)
{
    conflicts_.erase(key);
}

std::vector<Ref<VDSavedConflict>> VDObjectHistory::savedConflicts() const
{
    std::vector<Ref<VDSavedConflict>> result;
    for (const auto& [key, conflict] : conflicts_)
        result.push_back(conflict);
    return result;
}

void VDObjectHistory::resolveChildDeletionOfObjectId(int64_t childId)
{
    VDDifferenceEngine* e = engine();
    if (!e)
        return;
    for (const Ref<VDChangeSet>& set : e->historicChangeSets())
        for (const Ref<VDDifference>& d : set->differences()) {
            if (d->objectId() != childId)
                continue;
            if (d->isMoveDifference()) {
                const auto& move = static_cast<const VDMoveDifference&>(*d);
                if (move.oldParentId() == objectId_ && move.newParentId() == 0)
                    d->setResolved(true);
            } else if (d->isInsertDifference()) {
                const auto& insert = static_cast<const VDInsertDifference&>(*d);
                if (insert.isDeletion() && insert.parentId() == objectId_)
                    d->setResolved(true);
            }
        }
}

} // namespace zk
