#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <algorithm>
#include <set>

namespace zk {

namespace {

std::vector<int64_t> childIdsOf(const VDObject& object)
{
    std::vector<int64_t> ids;
    for (const Ref<VDObject>& child : object.childrenSnapshot())
        if (child && child->objectId() != 0)
            ids.push_back(child->objectId());
    return ids;
}

bool contains(const std::vector<int64_t>& ids, int64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const Value& valueOrNull(const ValueDictionary& d, const std::string& key)
{
    static const Value null;
    auto it = d.find(key);
    return it == d.end() ? null : it->second;
}

} // namespace

void VDDifferenceEngine::objectWillChange(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0 || open_.count(id))
        return;
    open_.emplace(id, OpenChange{object.attributesSnapshot(), childIdsOf(object)});
}

void VDDifferenceEngine::objectDidChange(VDObject& object)
{
    const int64_t id = object.objectId();
    auto it = open_.find(id);
    if (id == 0 || it == open_.end())
        return;
    OpenChange before = std::move(it->second);
    open_.erase(it);

    const ValueDictionary after = object.attributesSnapshot();
    std::set<std::string> keySet;
    for (const auto& [key, value] : before.attributes)
        keySet.insert(key);
    for (const auto& [key, value] : after)
        keySet.insert(key);
    std::vector<std::string> changed;
    for (const std::string& key : keySet)
        if (!(valueOrNull(before.attributes, key) == valueOrNull(after, key)))
            changed.push_back(key);
    if (!changed.empty())
        changed = object.orderChangedAttributes(std::move(changed), before.attributes, after);
    for (const std::string& key : changed)
        recordAttributeChange(id, key, valueOrNull(before.attributes, key), valueOrNull(after, key));

    const std::vector<int64_t> childIds = childIdsOf(object);
    for (int64_t child : before.childIds)
        if (!contains(childIds, child))
            recordMove(child, id, 0);
    for (int64_t child : childIds)
        if (!contains(before.childIds, child))
            recordMove(child, 0, id);
}

void VDDifferenceEngine::objectDidInsert(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0)
        return;
    const bool resurrection = hasPendingDeletion(id);
    append(make<VDInsertDifference>(id, false, resurrection, object.attributesSnapshot()));
}

void VDDifferenceEngine::objectWillDelete(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0 || hasPendingDeletion(id))
        return;
    append(make<VDInsertDifference>(id, true, false, object.attributesSnapshot()));
}

bool VDDifferenceEngine::hasCurrentDifferencesForId(int64_t objectId) const
{
    auto it = differenceCounts_.find(objectId);
    return it != differenceCounts_.end() && it->second > 0;
}

Ref<VDChangeSet> VDDifferenceEngine::currentChangeSet() const
{
    return make<VDChangeSet>(differences_);
}

Ref<VDChangeSet> VDDifferenceEngine::acceptChanges()
{
    Ref<VDChangeSet> accepted = make<VDChangeSet>(std::move(differences_));
    differences_.clear();
    differenceCounts_.clear();
    return accepted;
}

// A later change of the same attribute extends the recorded one, so that the
// difference runs from the first old value to the latest new one; when the
// attribute is back at its first value the difference is dropped.
void VDDifferenceEngine::recordAttributeChange(int64_t objectId, const std::string& key, const Value& oldValue,
                                               const Value& newValue)
{
    for (size_t i = differences_.size(); i-- > 0;) {
        const VDDifference& d = *differences_[i];
        if (d.objectId() != objectId || !d.isAttributeDifference())
            continue;
        const auto& earlier = static_cast<const VDAttributeDifference&>(d);
        if (earlier.attributeKey() != key)
            continue;
        Value firstValue = earlier.oldValue();
        removeAt(i);
        if (!(firstValue == newValue))
            append(make<VDAttributeDifference>(objectId, key, std::move(firstValue), newValue));
        return;
    }
    append(make<VDAttributeDifference>(objectId, key, oldValue, newValue));
}

// A removal from one parent followed by an insertion under another is one
// move; a move back to where the object was cancels out.
void VDDifferenceEngine::recordMove(int64_t objectId, int64_t oldParentId, int64_t newParentId)
{
    for (size_t i = differences_.size(); i-- > 0;) {
        const VDDifference& d = *differences_[i];
        if (d.objectId() != objectId || !d.isMoveDifference())
            continue;
        const int64_t firstParent = static_cast<const VDMoveDifference&>(d).oldParentId();
        removeAt(i);
        if (firstParent != newParentId)
            append(make<VDMoveDifference>(objectId, firstParent, newParentId));
        return;
    }
    append(make<VDMoveDifference>(objectId, oldParentId, newParentId));
}

void VDDifferenceEngine::append(Ref<VDDifference> difference)
{
    ++differenceCounts_[difference->objectId()];
    differences_.push_back(std::move(difference));
}

void VDDifferenceEngine::removeAt(size_t index)
{
    auto it = differenceCounts_.find(differences_[index]->objectId());
    if (it != differenceCounts_.end() && --it->second == 0)
        differenceCounts_.erase(it);
    differences_.erase(differences_.begin() + std::ptrdiff_t(index));
}

bool VDDifferenceEngine::hasPendingDeletion(int64_t objectId) const
{
    for (size_t i = differences_.size(); i-- > 0;) {
        const VDDifference& d = *differences_[i];
        if (d.objectId() == objectId && d.isInsertDifference())
            return static_cast<const VDInsertDifference&>(d).isDeletion();
    }
    return false;
}

} // namespace zk
