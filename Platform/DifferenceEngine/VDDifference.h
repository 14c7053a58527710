#pragma once
// The differences that a difference engine records for tracked objects.
// A difference is immutable once recorded; change sets share them freely.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

namespace zk {

// One recorded change of one object, named by the object's identifier.
class VDDifference : public Object {
public:
    int64_t objectId() const { return objectId_; }

    virtual bool isAttributeDifference() const { return false; }
    virtual bool isInsertDifference() const { return false; }
    virtual bool isMoveDifference() const { return false; }

protected:
    explicit VDDifference(int64_t objectId) : objectId_(objectId) {}

private:
    int64_t objectId_;
};

// A tracked attribute changed from one value to another.
class VDAttributeDifference final : public VDDifference {
public:
    VDAttributeDifference(int64_t objectId, std::string attributeKey, Value oldValue, Value newValue);

    bool isAttributeDifference() const override { return true; }
    const std::string& attributeKey() const { return attributeKey_; }
    const Value& oldValue() const { return oldValue_; }
    const Value& newValue() const { return newValue_; }

private:
    std::string attributeKey_;
    Value oldValue_;
    Value newValue_;
};

// An object came into being (or back, after a deletion) or was deleted. It
// keeps the object's tracked attributes as they were at that moment so that
// the change can be described or reversed.
class VDInsertDifference final : public VDDifference {
public:
    VDInsertDifference(int64_t objectId, bool isDeletion, bool isResurrection, ValueDictionary attributes);

    bool isInsertDifference() const override { return true; }
    bool isDeletion() const { return isDeletion_; }
    // An insertion of an object whose deletion is recorded before it.
    bool isResurrection() const { return isResurrection_; }
    // The value the attribute had when the object was inserted or deleted;
    // null when the object had no such attribute.
    Value insertionValueForAttributeKey(std::string_view key) const;
    const ValueDictionary& attributes() const { return attributes_; }

private:
    bool isDeletion_;
    bool isResurrection_;
    ValueDictionary attributes_;
};

// An object moved from one parent to another. A parent identifier of 0
// means none: the object had no parent before, or has none after.
class VDMoveDifference final : public VDDifference {
public:
    VDMoveDifference(int64_t objectId, int64_t oldParentId, int64_t newParentId);

    bool isMoveDifference() const override { return true; }
    int64_t oldParentId() const { return oldParentId_; }
    int64_t newParentId() const { return newParentId_; }

private:
    int64_t oldParentId_;
    int64_t newParentId_;
};

} // namespace zk
