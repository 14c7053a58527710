#pragma once
// The recorded history of one tracked object, as the tracked-changes views
// and the change log see it.
//
// For one attribute key (or none: the object's insertion, deletion and
// moves) the history's entries are the historic change sets that hold
// differences of the object under that key, oldest first; an entry's index
// is its place in that list. Resolution runs from the oldest entry on: the
// entries before the "unresolved index" are resolved, the rest are not.
//
// A saved conflict records that incoming changes (entries first..last)
// clash with a local change (entry local) of one attribute; it lives until
// it is resolved.

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDObject.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class VDDifferenceEngine;
class VDObjectHistory;

// The key of an attribute, or none for insertion, deletion and moves.
using VDHistoryKey = std::optional<std::string>;

class VDSavedConflict : public Object {
public:
    VDSavedConflict(Ref<VDObjectHistory> history, VDHistoryKey attributeKey, int64_t firstIndex, int64_t lastIndex,
                    int64_t localIndex);

    // The history holds its saved conflicts, so a conflict refers back to
    // it weakly.
    Ref<VDObjectHistory> history() const { return history_.lock(); }
    const VDHistoryKey& attributeKey() const { return attributeKey_; }
    int64_t firstIndex() const { return firstIndex_; }
    int64_t lastIndex() const { return lastIndex_; }
    int64_t localIndex() const { return localIndex_; }

private:
    Weak<VDObjectHistory> history_;
    VDHistoryKey attributeKey_;
    int64_t firstIndex_;
    int64_t lastIndex_;
    int64_t localIndex_;
};

// The recorded changes of one attribute (or of the insertion and position)
// of one object. It reads the engine's history whenever asked, so it stays
// right while the history changes.
class VDHistoricalValues : public Object {
public:
    VDHistoricalValues(Ref<VDObjectHistory> objectHistory, VDHistoryKey attributeKey);

    const Ref<VDObjectHistory>& objectHistory() const { return objectHistory_; }
    const VDHistoryKey& attributeKey() const { return attributeKey_; }
    Ref<VDSavedConflict> conflict() const;
    // Changes not yet committed into history.
    bool hasCurrentDifferences() const;

    // The differences of each entry, oldest entry first.
    std::vector<std::vector<Ref<VDDifference>>> entries() const;
    // The index of the first unresolved entry (the number of entries when
    // every one is resolved).
    int64_t lastUnresolvedDifferenceIndex() const;
    // Entries before the index become resolved, the others unresolved.
    void setUnresolvedDifferenceIndex(int64_t index);
    // The differences of the newest entry while it is unresolved, in order;
    // empty otherwise.
    std::vector<Ref<VDDifference>> lastUnresolvedSetOfDifferences() const;
    void resolveAll();

    void conflictResolved();
    void createSavedConflictFromIndex(int64_t firstIndex, int64_t toIndex, int64_t localIndex);

private:
    Ref<VDObjectHistory> objectHistory_;
    VDHistoryKey attributeKey_;
};

class VDObjectHistory : public Object {
public:
    VDObjectHistory(VDDifferenceEngine& engine, int64_t objectId);

    int64_t objectId() const { return objectId_; }
    // The tracked object, when the engine knows it.
    Ref<VDObject> object() const;
    VDDifferenceEngine* engine() const { return engine_.lock().get(); }

    Ref<VDHistoricalValues> historicalValuesForKey(const VDHistoryKey& key);
    // Every key with recorded entries (none first, then attributes by name).
    std::vector<VDHistoryKey> historyKeys() const;

    Ref<VDSavedConflict> createSavedConflictForAttributeKey(const VDHistoryKey& attributeKey, int64_t firstIndex,
                                                            int64_t lastIndex, int64_t localIndex);
    Ref<VDSavedConflict> savedConflictForKey(const VDHistoryKey& key) const;
    void removeSavedConflictForKey(const VDHistoryKey& key);
    std::vector<Ref<VDSavedConflict>> savedConflicts() const;

    // After a child's creation was rejected: its removal from this object
    // is no change to review.
    void resolveChildDeletionOfObjectId(int64_t childId);

private:
    Weak<VDDifferenceEngine> engine_;
    int64_t objectId_;
    std::map<VDHistoryKey, Ref<VDSavedConflict>> conflicts_;
};

// Whether the difference is filed under that key of its object's history.
bool differenceHasHistoryKey(const VDDifference& difference, const VDHistoryKey& key);

} // namespace zk
