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

const Value& valueOrNull(const ValueDictionary& d, const std::string& key)
{
    static const Value null;
    auto it = d.find(key);
    return it == d.end() ? null : it->second;
}

// The object's parent identifier and its index among the parent's children.
std::pair<int64_t, int64_t> placeOf(const VDObject& object)
{
    Ref<VDObject> parent = object.parentSnapshot();
    if (!parent)
        return {0, -1};
    return {parent->objectId(), parent->indexOfChildSnapshot(object)};
}

VDHistoryKey historyKeyOf(const VDDifference& d)
{
    if (d.isAttributeDifference())
        return static_cast<const VDAttributeDifference&>(d).attributeKey();
    return std::nullopt;
}

} // namespace

void VDDifferenceEngine::objectWillChange(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0 || insertionDepth_ > 0 || open_.count(id))
        return;
    OpenChange change;
    change.attributes = object.attributesSnapshot();
    // An object that announces its children's changes is read for them
    // when they change; any other is read now.
    if (object.announcesChildrenChanges())
        change.childrenRead = ChildrenRead::None;
    else
        change.childIds = childIdsOf(object);
    open_.emplace(id, std::move(change));
}

void VDDifferenceEngine::objectWillChangeChildren(VDObject& object, const std::vector<VDObject*>* changing)
{
    const int64_t id = object.objectId();
    auto it = open_.find(id);
    if (id == 0 || insertionDepth_ > 0 || it == open_.end())
        return;
    OpenChange& change = it->second;
    switch (change.childrenRead) {
    case ChildrenRead::All:
        return;
    case ChildrenRead::Listed:
        // A second change within the bracket: the children as they were
        // are rebuilt from the first change's record.
        readAllChildren(object, change);
        return;
    case ChildrenRead::None:
        break;
    }
    if (!changing) {
        change.childIds = childIdsOf(object);
        change.childrenRead = ChildrenRead::All;
        return;
    }
    change.childrenRead = ChildrenRead::Listed;
    for (VDObject* child : *changing) {
        if (!child || std::any_of(change.listed.begin(), change.listed.end(),
                                  [child](const ListedChild& c) { return c.object.get() == child; }))
            continue;
        change.listed.push_back({Ref<VDObject>(child), child->objectId(), object.indexOfIdentifiedChildSnapshot(*child)});
    }
}

// The children as they were when the bracket opened: the ones there now,
// without the listed ones that joined, with the listed ones that left put
// back where they were.
void VDDifferenceEngine::readAllChildren(VDObject& object, OpenChange& change)
{
    std::vector<int64_t> ids = childIdsOf(object);
    std::vector<std::pair<int64_t, int64_t>> left;
    for (const ListedChild& c : change.listed) {
        const int64_t nowId = c.object->objectId();
        const bool there = nowId != 0 && object.indexOfIdentifiedChildSnapshot(*c.object) >= 0;
        const bool same = there && c.index >= 0 && nowId == c.objectId;
        if (there && !same) {
            auto joined = std::find(ids.begin(), ids.end(), nowId);
            if (joined != ids.end())
                ids.erase(joined);
        }
        if (c.index >= 0 && !same)
            left.emplace_back(c.index, c.objectId);
    }
    std::sort(left.begin(), left.end());
    for (const auto& [index, childId] : left)
        ids.insert(ids.begin() + std::ptrdiff_t(std::min<size_t>(size_t(index), ids.size())), childId);
    change.childIds = std::move(ids);
    change.listed.clear();
    change.childrenRead = ChildrenRead::All;
}

void VDDifferenceEngine::objectDidChange(VDObject& object)
{
    const int64_t id = object.objectId();
    auto it = open_.find(id);
    if (id == 0 || it == open_.end())
        return;
    OpenChange before = std::move(it->second);
    open_.erase(it);
    if (insertionDepth_ > 0)
        return;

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

    switch (before.childrenRead) {
    case ChildrenRead::None:
        break;
    case ChildrenRead::Listed:
        recordListedChildMoves(object, before.listed);
        break;
    case ChildrenRead::All:
        recordChildMoves(id, before.childIds, childIdsOf(object));
        break;
    }
}

// Children that left are recorded in their old order, then the ones that
// joined in their new order.
void VDDifferenceEngine::recordChildMoves(int64_t objectId, const std::vector<int64_t>& before,
                                          const std::vector<int64_t>& after)
{
    if (before == after)
        return;
    std::unordered_map<int64_t, int64_t> beforeIndex, afterIndex;
    beforeIndex.reserve(before.size());
    afterIndex.reserve(after.size());
    for (size_t i = 0; i < before.size(); ++i)
        beforeIndex.emplace(before[i], int64_t(i));
    for (size_t i = 0; i < after.size(); ++i)
        afterIndex.emplace(after[i], int64_t(i));
    for (int64_t child : before)
        if (!afterIndex.count(child))
            recordMove(child, objectId, beforeIndex.at(child), 0, -1);
    for (int64_t child : after)
        if (!beforeIndex.count(child))
            recordMove(child, 0, -1, objectId, afterIndex.at(child));
}

void VDDifferenceEngine::recordListedChildMoves(VDObject& object, const std::vector<ListedChild>& listed)
{
    std::vector<std::pair<int64_t, int64_t>> left, joined;
    for (const ListedChild& c : listed) {
        const int64_t nowId = c.object->objectId();
        const int64_t nowIndex = nowId != 0 ? object.indexOfIdentifiedChildSnapshot(*c.object) : -1;
        const bool same = nowIndex >= 0 && c.index >= 0 && nowId == c.objectId;
        if (c.index >= 0 && !same)
            left.emplace_back(c.index, c.objectId);
        if (nowIndex >= 0 && !same)
            joined.emplace_back(nowIndex, nowId);
    }
    std::sort(left.begin(), left.end());
    std::sort(joined.begin(), joined.end());
    const int64_t id = object.objectId();
    for (const auto& [index, child] : left)
        recordMove(child, id, index, 0, -1);
    for (const auto& [index, child] : joined)
        recordMove(child, 0, -1, id, index);
}

void VDDifferenceEngine::objectDidInsert(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0 || insertionDepth_ > 0)
        return;
    const bool resurrection = hasPendingDeletion(id);
    const auto [parentId, position] = placeOf(object);
    append(make<VDInsertDifference>(id, object.attributesSnapshot(), std::string(), false, resurrection, position,
                                    parentId));
}

void VDDifferenceEngine::objectWillDelete(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0 || insertionDepth_ > 0 || hasPendingDeletion(id))
        return;
    const auto [parentId, position] = placeOf(object);
    append(make<VDInsertDifference>(id, object.attributesSnapshot(), std::string(), true, false, position,
                                    parentId));
}

bool VDDifferenceEngine::hasCurrentDifferencesForId(int64_t objectId) const
{
    return differencesOf(objectId) != nullptr;
}

Ref<VDChangeSet> VDDifferenceEngine::currentChangeSet() const
{
    return make<VDChangeSet>(differences_);
}

std::set<int64_t> VDDifferenceEngine::insertedObjectIds() const
{
    std::set<int64_t> ids;
    for (const Ref<VDDifference>& d : differences_)
        if (d->isInsertDifference() && !static_cast<const VDInsertDifference&>(*d).isDeletion())
            ids.insert(d->objectId());
    return ids;
}

std::set<int64_t> VDDifferenceEngine::changedObjectIds() const
{
    std::set<int64_t> ids;
    for (const Ref<VDDifference>& d : differences_)
        if (!d->isInsertDifference() || static_cast<const VDInsertDifference&>(*d).isDeletion())
            ids.insert(d->objectId());
    return ids;
}

Ref<VDChangeSet> VDDifferenceEngine::acceptChanges()
{
    Ref<VDChangeSet> accepted = make<VDChangeSet>(std::move(differences_));
    differences_.clear();
    byObject_.clear();
    return accepted;
}

void VDDifferenceEngine::discardChanges()
{
    differences_.clear();
    byObject_.clear();
    open_.clear();
}

Ref<VDChangeSet> VDDifferenceEngine::saveCurrentChanges(SystemDate date, bool resolve)
{
    if (differences_.empty())
        return nullptr;
    Ref<VDChangeSet> set = acceptChanges();
    // A set always names a user (none known: the empty name), which is
    // what its dates are kept with.
    set->setUser(VDChangeSet::currentUserName().value_or(std::string()), date);
    if (resolve)
        for (const Ref<VDDifference>& d : set->differences())
            d->setResolved(true);
    history_.push_back(set);
    return set;
}

bool VDDifferenceEngine::hasDifferencesAfterDate(SystemDate date) const
{
    if (!differences_.empty())
        return true;
    return std::any_of(history_.begin(), history_.end(),
                       [date](const Ref<VDChangeSet>& set) { return set->date() && *set->date() > date; });
}

void VDDifferenceEngine::addChangeSet(Ref<VDChangeSet> changeSet)
{
    if (changeSet)
        history_.push_back(std::move(changeSet));
}

void VDDifferenceEngine::forgetAllHistory()
{
    history_.clear();
    histories_.clear();
}

void VDDifferenceEngine::forgetResolvedHistoryBeforeDate(std::optional<SystemDate> date)
{
    std::set<int64_t> conflicted;
    for (const auto& [id, history] : histories_)
        if (!history->savedConflicts().empty())
            conflicted.insert(id);
    std::vector<Ref<VDChangeSet>> kept;
    for (Ref<VDChangeSet>& set : history_) {
        if (date && !(set->date() && *set->date() < *date)) {
            kept.push_back(std::move(set));
            continue;
        }
        std::vector<Ref<VDDifference>> left;
        for (const Ref<VDDifference>& d : set->differences())
            if (!d->resolved() || conflicted.count(d->objectId()))
                left.push_back(d);
        if (left.empty())
            continue;
        if (left.size() != set->differences().size()) {
            auto trimmed = make<VDChangeSet>(std::move(left));
            trimmed->setUser(set->user());
            trimmed->setDate(set->date());
            trimmed->setTimestamp(set->timestamp());
            kept.push_back(std::move(trimmed));
        } else {
            kept.push_back(std::move(set));
        }
    }
    history_ = std::move(kept);
}

void VDDifferenceEngine::beginChangeSetInsertions()
{
    ++insertionDepth_;
}

void VDDifferenceEngine::endChangeSetInsertions()
{
    if (insertionDepth_ > 0)
        --insertionDepth_;
}

void VDDifferenceEngine::insertChangeSetIntoHistory(Ref<VDChangeSet> changeSet)
{
    if (!changeSet)
        return;
    // A set that history already holds (this copy's own changes coming
    // back from another copy) is not inserted twice.
    const bool known = std::any_of(history_.begin(), history_.end(), [&](const Ref<VDChangeSet>& set) {
        if (set->timestamp() != changeSet->timestamp() || set->user() != changeSet->user() ||
            set->differences().size() != changeSet->differences().size())
            return false;
        for (size_t i = 0; i < set->differences().size(); ++i)
            if (set->differences()[i]->objectId() != changeSet->differences()[i]->objectId())
                return false;
        return true;
    });
    if (known)
        return;
    // After every set of the same or an earlier timestamp.
    auto at = std::upper_bound(history_.begin(), history_.end(), changeSet,
                               [](const Ref<VDChangeSet>& a, const Ref<VDChangeSet>& b) {
                                   return a->timestamp() < b->timestamp();
                               });
    const size_t index = size_t(at - history_.begin());
    history_.insert(at, changeSet);
    // Applying moves objects about; outside a begin/end pair the notices
    // must not be recorded either.
    ++insertionDepth_;
    for (const Ref<VDDifference>& d : changeSet->differences())
        applyIncoming(*d, index);
    --insertionDepth_;
}

void VDDifferenceEngine::applyIncoming(const VDDifference& difference, size_t setIndex)
{
    const int64_t id = difference.objectId();
    const VDHistoryKey key = historyKeyOf(difference);
    const VDDifference* later = nullptr;
    size_t laterIndex = 0;
    for (size_t i = setIndex + 1; i < history_.size() && !later; ++i)
        for (const Ref<VDDifference>& d : history_[i]->differences())
            if (d->objectId() == id && differenceHasHistoryKey(*d, key)) {
                later = d.get();
                laterIndex = i;
                break;
            }
    if (!later) {
        difference.applyWithEngine(*this);
        return;
    }
    if (!difference.isAttributeDifference())
        return;
    const auto& incoming = static_cast<const VDAttributeDifference&>(difference);
    const auto& local = static_cast<const VDAttributeDifference&>(*later);
    if (incoming.newValue() == local.newValue())
        return;
    // Indexes are entries of this object and key in history.
    int64_t entry = -1, incomingEntry = -1, localEntry = -1;
    for (size_t i = 0; i < history_.size(); ++i) {
        const auto& ds = history_[i]->differences();
        if (!std::any_of(ds.begin(), ds.end(), [&](const Ref<VDDifference>& d) {
                return d->objectId() == id && differenceHasHistoryKey(*d, key);
            }))
            continue;
        ++entry;
        if (i == setIndex)
            incomingEntry = entry;
        if (i == laterIndex)
            localEntry = entry;
    }
    Ref<VDObjectHistory> history = historyForId(id);
    int64_t first = incomingEntry;
    if (Ref<VDSavedConflict> earlier = history->savedConflictForKey(key))
        first = std::min(earlier->firstIndex(), incomingEntry);
    history->createSavedConflictForAttributeKey(key, first, incomingEntry, localEntry);
}

Ref<VDObjectHistory> VDDifferenceEngine::historyForId(int64_t objectId)
{
    auto it = histories_.find(objectId);
    if (it != histories_.end())
        return it->second;
    auto history = make<VDObjectHistory>(*this, objectId);
    histories_.emplace(objectId, history);
    return history;
}

bool VDDifferenceEngine::hasConflicts() const
{
    return std::any_of(histories_.begin(), histories_.end(),
                       [](const auto& entry) { return !entry.second->savedConflicts().empty(); });
}

std::vector<Ref<VDSavedConflict>> VDDifferenceEngine::historicalConflicts() const
{
    std::vector<std::pair<int64_t, Ref<VDObjectHistory>>> sorted(histories_.begin(), histories_.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Ref<VDSavedConflict>> result;
    for (const auto& [id, history] : sorted)
        for (Ref<VDSavedConflict>& c : history->savedConflicts())
            result.push_back(std::move(c));
    return result;
}

void VDDifferenceEngine::objectIdDidChange(int64_t from, int64_t to)
{
    if (objectIdChangeHandler_)
        objectIdChangeHandler_(*this, from, to);
}

// A later change of the same attribute extends the recorded one, so that the
// difference runs from the first old value to the latest new one; when the
// attribute is back at its first value the difference is dropped.
void VDDifferenceEngine::recordAttributeChange(int64_t objectId, const std::string& key, const Value& oldValue,
                                               const Value& newValue)
{
    if (const std::vector<VDDifference*>* own = differencesOf(objectId)) {
        for (size_t i = own->size(); i-- > 0;) {
            const VDDifference& d = *(*own)[i];
            if (!d.isAttributeDifference())
                continue;
            const auto& earlier = static_cast<const VDAttributeDifference&>(d);
            if (earlier.attributeKey() != key)
                continue;
            Value firstValue = earlier.oldValue();
            remove(d);
            if (!(firstValue == newValue))
                append(make<VDAttributeDifference>(objectId, key, std::move(firstValue), newValue));
            return;
        }
    }
    append(make<VDAttributeDifference>(objectId, key, oldValue, newValue));
}

// A removal from one parent followed by an insertion under another is one
// move; a move back to where the object was cancels out.
void VDDifferenceEngine::recordMove(int64_t objectId, int64_t oldParentId, int64_t oldPosition, int64_t newParentId,
                                    int64_t newPosition)
{
    // Placing a new object, or taking away a deleted one, is part of its
    // insertion or deletion, which says where it was. An object without
    // differences is not looked for.
    const std::vector<VDDifference*>* own = differencesOf(objectId);
    for (size_t i = own ? own->size() : 0; i-- > 0;) {
        const VDDifference& d = *(*own)[i];
        if (!d.isInsertDifference())
            continue;
        const auto& insert = static_cast<const VDInsertDifference&>(d);
        if (insert.isDeletion() && newParentId == 0)
            return;
        if (!insert.isDeletion() && oldParentId == 0) {
            Ref<VDDifference> placed = make<VDInsertDifference>(objectId, insert.attributes(), insert.className(),
                                                                false, insert.isResurrection(), newPosition,
                                                                newParentId);
            for (size_t k = differences_.size(); k-- > 0;) {
                if (differences_[k].get() == &d) {
                    byObject_[objectId][i] = placed.get();
                    differences_[k] = std::move(placed);
                    break;
                }
            }
            return;
        }
        break;
    }
    for (size_t i = own ? own->size() : 0; i-- > 0;) {
        const VDDifference& d = *(*own)[i];
        if (!d.isMoveDifference())
            continue;
        const auto& earlier = static_cast<const VDMoveDifference&>(d);
        const int64_t firstParent = earlier.oldParentId();
        const int64_t firstPosition = earlier.oldPosition();
        remove(d);
        if (firstParent != newParentId)
            append(make<VDMoveDifference>(objectId, firstPosition, firstParent, newPosition, newParentId));
        return;
    }
    append(make<VDMoveDifference>(objectId, oldPosition, oldParentId, newPosition, newParentId));
}

void VDDifferenceEngine::append(Ref<VDDifference> difference)
{
    byObject_[difference->objectId()].push_back(difference.get());
    differences_.push_back(std::move(difference));
}

void VDDifferenceEngine::removeAt(size_t index)
{
    const VDDifference* removed = differences_[index].get();
    auto it = byObject_.find(removed->objectId());
    if (it != byObject_.end()) {
        std::vector<VDDifference*>& own = it->second;
        for (size_t i = own.size(); i-- > 0;) {
            if (own[i] == removed) {
                own.erase(own.begin() + std::ptrdiff_t(i));
                break;
            }
        }
        if (own.empty())
            byObject_.erase(it);
    }
    differences_.erase(differences_.begin() + std::ptrdiff_t(index));
}

// Recent differences are the ones most often taken back, so the list is
// searched from its end.
void VDDifferenceEngine::remove(const VDDifference& difference)
{
    for (size_t k = differences_.size(); k-- > 0;) {
        if (differences_[k].get() == &difference) {
            removeAt(k);
            return;
        }
    }
}

const std::vector<VDDifference*>* VDDifferenceEngine::differencesOf(int64_t objectId) const
{
    auto it = byObject_.find(objectId);
    return it == byObject_.end() || it->second.empty() ? nullptr : &it->second;
}

bool VDDifferenceEngine::hasPendingDeletion(int64_t objectId) const
{
    const std::vector<VDDifference*>* own = differencesOf(objectId);
    for (size_t i = own ? own->size() : 0; i-- > 0;) {
        const VDDifference& d = *(*own)[i];
        if (d.isInsertDifference())
            return static_cast<const VDInsertDifference&>(d).isDeletion();
    }
    return false;
}

} // namespace zk
