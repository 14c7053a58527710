#pragma once
// The plain object base of the model: key-value coding through the class's
// PropertyTable, and key-value observing with its bookkeeping kept inside the
// object.
//
// Setters announce their own changes: willChangeValueForKey(key), store,
// didChangeValueForKey(key). setValue(value, forKey) only calls the setter.
// The announcements are virtual so that subclasses can hook every change;
// baseWillChangeValueForKey / baseDidChangeValueForKey go to the observers
// directly. An object nobody observes pays a null test per announcement.
//
// Announcing a key also notifies observers of the keys that depend on it
// (keyPathsForValuesAffecting in the property table, closed transitively).
// Will/did pairs may nest, also for the same key; each did matches the most
// recent open will of its key, and each pair notifies once.
//
// An object is used by one thread at a time.

#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/PropertyTable.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct Error;

class VFObject : public Object {
public:
    VFObject();
    VFObject(const VFObject&);  // observers are not copied
    VFObject& operator=(const VFObject&);
    ~VFObject() override;

    static const PropertyTable& classPropertyTable();
    virtual const PropertyTable& propertyTable() const { return classPropertyTable(); }

    // A description for debugging: the class name; subclasses add their
    // fields.
    virtual ValueDictionary debugDictionary() const;

    // --- Key-value coding
    virtual Value valueForKey(std::string_view key) const;
    virtual void setValue(const Value& value, std::string_view forKey);
    Value valueForKeyPath(std::string_view keyPath) const;
    // Default: logs and answers null.
    virtual Value valueForUndefinedKey(std::string_view key) const;
    // Default: logs and ignores the value.
    virtual void setValueForUndefinedKey(const Value& value, std::string_view key);
    // A null value for a property of arithmetic type. Default: logs and
    // ignores it.
    virtual void setNilValueForKey(std::string_view key);
    // Default: accepts the value unchanged.
    virtual bool validateValue(Value& value, std::string_view forKey, Error* error) const;

    // --- Change announcements
    virtual void willChangeValueForKey(std::string_view key);
    virtual void didChangeValueForKey(std::string_view key);
    virtual void willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                       const ValueArray& usingObjects);
    virtual void didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                      const ValueArray& usingObjects);
    // Ordered to-many keys: insertion, removal or replacement at indexes.
    virtual void willChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey);
    virtual void didChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey);

    void baseWillChangeValueForKey(std::string_view key)
    {
        if (observationInfo_)
            announceWillChange(key, KeyValueChange::Setting, {}, nullptr, nullptr);
    }
    void baseDidChangeValueForKey(std::string_view key)
    {
        if (observationInfo_)
            announceDidChange(key);
    }
    void baseWillChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                   const ValueArray& usingObjects);
    void baseDidChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                  const ValueArray& usingObjects);
    void baseWillChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey);
    void baseDidChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey);

    // --- Observers
    // `options` is a combination of KeyValueObservingOptions. The key path
    // names a key of this object; observers hear the announcements of that
    // key and of the keys it depends on.
    KeyValueObserverToken addObserver(KeyValueObserver observer, std::string_view forKeyPath, unsigned options = 0);
    void removeObserver(KeyValueObserverToken token);
    bool hasObservers() const { return observationInfo_ != nullptr; }

private:
    struct ObservationInfo;
    void announceWillChange(std::string_view key, KeyValueChange kind, const std::vector<size_t>& indexes,
                            const ValueArray* setObjects, const KeyValueSetMutation* mutation);
    void announceDidChange(std::string_view key);
    void releaseObservationInfoIfUnused();

    std::unique_ptr<ObservationInfo> observationInfo_;
};

} // namespace zk
