#pragma once
// The base of every object whose changes a difference engine tracks. It
// carries the object's identifier and the hooks through which the engine
// reads the object's state and applies recorded differences back to it. The
// model's objects override the hooks; the defaults describe an object with
// no tracked state.

#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class VDDifferenceEngine;

class VDObject : public VFObject {
public:
    VDObject() = default;

    // The object's identifier; 0 while it has none.
    int64_t objectId() const { return objectId_; }
    void setObjectId(int64_t objectId) { objectId_ = objectId; }

    // The engine that records this object's changes, or none. The engine
    // belongs to the object's owner (its scenario) and outlives the call.
    virtual VDDifferenceEngine* differenceEngine() const { return nullptr; }
    // Key to value of the tracked attributes, as they are now.
    virtual ValueDictionary attributesSnapshot() const { return {}; }
    // The object's parent in the tracked tree, or none.
    virtual Ref<VDObject> parentSnapshot() const { return nullptr; }
    // The object's children in the tracked tree, in order.
    virtual std::vector<Ref<VDObject>> childrenSnapshot() const { return {}; }
    // Whether every change of the object's children is announced to its
    // engine with objectWillChangeChildren inside a change bracket; the
    // engine then reads the children only when they change, and only the
    // ones that change when the announcement lists them.
    virtual bool announcesChildrenChanges() const { return false; }
    // The index of a child among childrenSnapshot(), or -1. Objects with
    // many children override it with a search that does not copy them.
    virtual int64_t indexOfChildSnapshot(const VDObject& child) const;
    // The index of a child among the children that have an identifier, or
    // -1 when it is not a child or has no identifier.
    virtual int64_t indexOfIdentifiedChildSnapshot(const VDObject& child) const;

    // Applying recorded differences: move an object under the receiver at an
    // index, delete the child at an index, set an attribute.
    virtual void insertDifference(const Ref<VDObject>& object, int64_t atIndex) {}
    virtual void removeDifferenceAtIndex(int64_t index) {}
    virtual void applyDifferenceAttribute(const Value& value, const std::string& forKey) {}
    // Puts a list of changed keys in the order in which they are described
    // or applied; the default keeps the order given.
    virtual std::vector<std::string> orderChangedAttributes(std::vector<std::string> keys,
                                                            const ValueDictionary& forOldValues,
                                                            const ValueDictionary& newValues) const
    {
        return keys;
    }

private:
    int64_t objectId_ = 0;
};

} // namespace zk
