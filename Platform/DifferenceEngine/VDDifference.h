#pragma once
// The differences that a difference engine records for tracked objects. What
// a difference says is fixed once recorded; only its resolved flag changes
// (the user accepted or rejected it) and, when an engine renumbers an
// object, identifiers inside its values may be rewritten. Change sets share
// differences freely.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zk {

class VDDifferenceEngine;

// Rewrites the identifier `from` to `to` inside one attribute's value.
using VDValueTranslation = std::function<Value(const Value& value, int64_t from, int64_t to)>;
// Translations by attribute key.
using VDValueTranslations = std::map<std::string, VDValueTranslation, std::less<>>;

// One recorded change of one object, named by the object's identifier.
class VDDifference : public Object {
public:
    int64_t objectId() const { return objectId_; }

    virtual bool isAttributeDifference() const { return false; }
    virtual bool isInsertDifference() const { return false; }
    virtual bool isMoveDifference() const { return false; }

    // Set once the user (or an automatic resolution) has dealt with it.
    bool resolved() const { return resolved_; }
    void setResolved(bool resolved) { resolved_ = resolved; }

    // Makes the change again on the engine's objects (an incoming change).
    virtual void applyWithEngine(VDDifferenceEngine& engine) const = 0;
    // Called on every difference of a run before it is rolled back.
    virtual void prepareToRollbackWithEngine(VDDifferenceEngine&) const {}
    // Undoes the change on the engine's objects.
    virtual void rollbackWithEngine(VDDifferenceEngine& engine) const = 0;
    // Rewrites identifiers inside values of the attributes named in the
    // translations.
    virtual void applyValueTranslationsFromObjectId(int64_t from, int64_t toNewId,
                                                    const VDValueTranslations& withTranslations)
    {
    }

protected:
    explicit VDDifference(int64_t objectId) : objectId_(objectId) {}

private:
    int64_t objectId_;
    bool resolved_ = false;
};

// A tracked attribute changed from one value to another (either may be null).
class VDAttributeDifference final : public VDDifference {
public:
    VDAttributeDifference(int64_t objectId, std::string attributeKey, Value oldValue, Value newValue);

    bool isAttributeDifference() const override { return true; }
    const std::string& attributeKey() const { return attributeKey_; }
    const Value& oldValue() const { return oldValue_; }
    const Value& newValue() const { return newValue_; }
    // The value that applying the difference sets.
    const Value& replacementValue() const { return newValue_; }

    void applyWithEngine(VDDifferenceEngine& engine) const override;
    void rollbackWithEngine(VDDifferenceEngine& engine) const override;
    void applyValueTranslationsFromObjectId(int64_t from, int64_t toNewId,
                                            const VDValueTranslations& withTranslations) override;

private:
    std::string attributeKey_;
    Value oldValue_;
    Value newValue_;
};

// An object came into being (or back, after a deletion) or was deleted. It
// keeps the object's tracked attributes as they were at that moment, and
// where it was, so that the change can be described, replayed or reversed.
class VDInsertDifference final : public VDDifference {
public:
    VDInsertDifference(int64_t objectId, bool isDeletion, bool isResurrection, ValueDictionary attributes);
    // `position` is the index among the children of `inParent` where the
    // object was added or from where it was removed (-1: unknown).
    VDInsertDifference(int64_t objectId, ValueDictionary attributes, std::string forClassName, bool isDeletion,
                       bool resurrection, int64_t position, int64_t inParent);

    bool isInsertDifference() const override { return true; }
    bool isDeletion() const { return isDeletion_; }
    // An insertion of an object whose deletion is recorded before it.
    bool isResurrection() const { return isResurrection_; }
    const std::string& className() const { return className_; }
    int64_t parentId() const { return parentId_; }
    int64_t position() const { return position_; }
    // The value the attribute had when the object was inserted or deleted;
    // null when the object had no such attribute.
    Value insertionValueForAttributeKey(std::string_view key) const;
    const ValueDictionary& attributes() const { return attributes_; }
    // The attributes as differences from nothing to their value, by key.
    std::vector<Ref<VDAttributeDifference>> attributeDifferences() const;

    void applyWithEngine(VDDifferenceEngine& engine) const override;
    void rollbackWithEngine(VDDifferenceEngine& engine) const override;

private:
    void add(VDDifferenceEngine& engine) const;
    void remove(VDDifferenceEngine& engine) const;

    bool isDeletion_;
    bool isResurrection_;
    ValueDictionary attributes_;
    std::string className_;
    int64_t position_ = -1;
    int64_t parentId_ = 0;
};

// An object moved from one parent to another. A parent identifier of 0
// means none: the object had no parent before, or has none after. Positions
// are indexes among the parent's children (-1: unknown).
class VDMoveDifference final : public VDDifference {
public:
    VDMoveDifference(int64_t objectId, int64_t oldParentId, int64_t newParentId);
    VDMoveDifference(int64_t objectId, int64_t oldPosition, int64_t inParent, int64_t newPosition,
                     int64_t inParent2);

    bool isMoveDifference() const override { return true; }
    int64_t oldParentId() const { return oldParentId_; }
    int64_t newParentId() const { return newParentId_; }
    int64_t oldPosition() const { return oldPosition_; }
    int64_t newPosition() const { return newPosition_; }

    void applyWithEngine(VDDifferenceEngine& engine) const override;
    void rollbackWithEngine(VDDifferenceEngine& engine) const override;

private:
    int64_t oldParentId_;
    int64_t newParentId_;
    int64_t oldPosition_ = -1;
    int64_t newPosition_ = -1;
};

} // namespace zk
