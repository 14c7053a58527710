#pragma once
// Records the changes of tracked objects as differences. Objects report each
// change with objectWillChange/objectDidChange around it (attributes or
// children), and report insertions and deletions; the engine compares the
// snapshots taken before and after and keeps the differences of the current,
// not yet accepted, change set.
//
// The notices are taken leniently, since callers bracket changes at several
// levels: a second objectWillChange while a bracket is open keeps the first
// snapshot, objectDidChange without an open bracket is ignored, a bracket
// never closed records nothing, and a second objectWillDelete of an object
// whose deletion is pending records nothing new. Objects without an
// identifier (objectId 0) are not tracked.
//
// Main thread only.

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDObject.h"

#include <unordered_map>

namespace zk {

class VDDifferenceEngine : public Object {
public:
    VDDifferenceEngine() = default;

    virtual void objectWillChange(VDObject& object);
    virtual void objectDidChange(VDObject& object);
    virtual void objectDidInsert(VDObject& object);
    virtual void objectWillDelete(VDObject& object);

    // Whether changes not yet accepted are recorded for that object.
    bool hasCurrentDifferencesForId(int64_t objectId) const;

    // The differences recorded since the changes were last accepted.
    Ref<VDChangeSet> currentChangeSet() const;
    // Takes the current differences as the new base: they are no longer
    // current. Answers the change set that was accepted.
    Ref<VDChangeSet> acceptChanges();

private:
    struct OpenChange {
        ValueDictionary attributes;
        std::vector<int64_t> childIds;
    };

    void recordAttributeChange(int64_t objectId, const std::string& key, const Value& oldValue, const Value& newValue);
    void recordMove(int64_t objectId, int64_t oldParentId, int64_t newParentId);
    void append(Ref<VDDifference> difference);
    void removeAt(size_t index);
    bool hasPendingDeletion(int64_t objectId) const;

    std::unordered_map<int64_t, OpenChange> open_;
    std::vector<Ref<VDDifference>> differences_;
    std::unordered_map<int64_t, int> differenceCounts_;
};

} // namespace zk
