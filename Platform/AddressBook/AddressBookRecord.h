#pragma once
// A card of the address book: a person or a group, with a unique id that
// never changes, and property values by name. Standard properties are typed
// (see AddressBookProperties.h); custom properties are taken only once the
// record's address book knows their type (addPropertiesAndTypes).
//
// A record belongs to at most one address book, which it refers to weakly.
// Every change counts up changeCount(), by which stores find what to write.

#include "Platform/AddressBook/AddressBookProperties.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class AddressBook;

class AddressBookRecord : public Object {
public:
    const std::string& uniqueId() const { return uniqueId_; }
    virtual bool isGroup() const = 0;

    // The value of a standard or custom property; null when unset or
    // unknown. The unique id reads as a text, e-mail as an array of the
    // addresses.
    virtual Value valueForProperty(std::string_view property) const;
    // False, changing nothing, when the property is read only, unknown, or
    // the value is not of its type (integers are taken for reals). A null
    // value removes the property.
    bool setValue(Value value, std::string_view forProperty);
    bool removeValueForProperty(std::string_view property) { return setValue(Value(), property); }
    // The custom properties set on this record.
    std::map<std::string, Value, std::less<>> customValues() const;

    // The type of a property on this kind of record (standard ones, then the
    // book's custom ones), or nullopt.
    std::optional<AddressBookPropertyType> typeOfProperty(std::string_view property) const;

    Ref<AddressBook> addressBook() const;
    uint64_t changeCount() const { return changeCount_; }

    // A new id: a random UUID text, upper case.
    static std::string newUniqueId();

protected:
    explicit AddressBookRecord(std::string uniqueId);
    virtual std::optional<AddressBookPropertyType> standardPropertyType(std::string_view property) const = 0;
    void noteChange() { ++changeCount_; }

private:
    friend class AddressBook;
    std::string uniqueId_;
    std::map<std::string, Value, std::less<>> values_;
    Weak<AddressBook> addressBook_;
    uint64_t changeCount_ = 0;
};

} // namespace zk
