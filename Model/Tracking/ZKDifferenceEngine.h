#pragma once
// The difference engine of one kind of plan object (tasks or resources) in
// one scenario. Besides recording changes it is the registry of the objects
// by identifier and hands out identifiers: a new object (identifier 0) that
// is inserted gets the next identifier, read and advanced through a key path
// of the owning object (the project's "nextTaskId" or "nextResourceId").
//
// Deleted objects stay registered, so that undoing a deletion brings the
// object back under its identifier; their identifiers are answered as
// deleted until they are inserted again.
//
// While loading, nothing is recorded as a change: readers and copies fill a
// scenario without change tracking, but objects are still registered and
// numbered.
//
// Main thread only (a simulation copy: the one thread that uses it).

#include "Platform/DifferenceEngine/VDDifferenceEngine.h"
#include "Platform/Foundation/VFObject.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk {

class ZKDifferenceEngine : public VDDifferenceEngine {
public:
    // Keeps `ofObject` weakly; the next identifier is the integer value at
    // `keyPath` of it.
    ZKDifferenceEngine(std::string keyPath, VFObject* ofObject);

    // Replaces the object whose key path holds the next identifier; null
    // drops it (identifiers then start from 1 again).
    void setObject(VFObject* object);
    // The integer at the key path; 1 without an object.
    int64_t nextObjectId() const;

    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool isLoading) { isLoading_ = isLoading; }

    void objectWillChange(VDObject& object) override;
    void objectDidChange(VDObject& object) override;
    // Numbers an object without identifier, registers it and, unless
    // loading, records the insertion. An identifier at or above the next
    // one (read from a file) moves the next one past it.
    void objectDidInsert(VDObject& object) override;
    // Marks the identifier deleted and, unless loading, records it.
    void objectWillDelete(VDObject& object) override;

    // The registered object, or null when there is none or it is deleted.
    Ref<VDObject> objectWithId(int64_t objectId) const;
    // The registered object, deleted or not, while something holds it.
    Ref<VDObject> objectForId(int64_t objectId) const override;
    bool isDeletedId(int64_t objectId) const { return deletedIds_.count(objectId) != 0; }
    // The registered objects that are not deleted, by ascending identifier.
    std::vector<Ref<VDObject>> allObjects() const;
    // Forgets every registered object and deleted identifier.
    void forgetAllObjects();

private:
    void setNextObjectId(int64_t next);

    std::string keyPath_;
    Weak<VFObject> object_;
    bool isLoading_ = false;
    std::unordered_map<int64_t, Weak<VDObject>> objects_;
    std::unordered_set<int64_t> deletedIds_;
};

} // namespace zk
