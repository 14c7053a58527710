#pragma once
// An address book: person and group cards by unique id, the types of custom
// person properties, and the default name ordering. Stores derive from it
// and decide where cards are kept (MemoryAddressBook, VCardDirectoryAddressBook).
//
// Changes to cards are in memory until save(). Removing a card also takes it
// out of every group.

#include "Platform/AddressBook/AddressBookGroup.h"
#include "Platform/AddressBook/AddressBookPerson.h"
#include "Platform/AddressBook/AddressBookProperties.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zk {

class AddressBook : public Object {
public:
    ~AddressBook() override;

    // In the order the cards were added (or read).
    std::vector<Ref<AddressBookPerson>> people() const;
    std::vector<Ref<AddressBookGroup>> groups() const;
    Ref<AddressBookRecord> recordForUniqueId(std::string_view uniqueId) const;

    // False with an error when the record belongs to another address book or
    // its id is taken here; adding a record of this book again does nothing
    // and answers true.
    bool addRecord(const Ref<AddressBookRecord>& record, Error* error = nullptr);
    // False when the record is not in this book.
    bool removeRecord(const AddressBookRecord& record);

    // Custom person properties. Answers how many were new; a property
    // already known keeps its type, and standard property names are refused.
    size_t addPropertiesAndTypes(const std::map<std::string, AddressBookPropertyType>& propertiesAndTypes);
    std::optional<AddressBookPropertyType> typeOfCustomProperty(std::string_view property) const;

    // AddressBookFirstNameFirst or AddressBookLastNameFirst.
    int64_t defaultNameOrdering() const { return defaultNameOrdering_; }
    void setDefaultNameOrdering(int64_t ordering) { defaultNameOrdering_ = ordering; }

    virtual bool save(Error* error) = 0;
    // True when a card was added, removed or changed since the last save (or
    // since the store was read).
    bool hasUnsavedChanges() const;

protected:
    AddressBook() = default;
    // Forgets what changed: called by save() once everything is written.
    void markSaved();
    // Forgets the change of one card, or one removal, once it is written.
    void markRecordSaved(const AddressBookRecord& record);
    void markRemovalSaved(const AddressBookRecord& record);
    // Whether a card changed since it was last saved (new cards included).
    bool recordIsUnsaved(const AddressBookRecord& record) const;
    // The records removed since the last save.
    const std::vector<Ref<AddressBookRecord>>& removedRecords() const { return removedRecords_; }
    const std::vector<Ref<AddressBookRecord>>& records() const { return records_; }

private:
    std::vector<Ref<AddressBookRecord>> records_;
    std::unordered_map<std::string, AddressBookRecord*> recordsById_;
    std::map<std::string, AddressBookPropertyType, std::less<>> customTypes_;
    // The change count of each record when it was last saved or read.
    std::unordered_map<const AddressBookRecord*, uint64_t> savedChangeCounts_;
    std::vector<Ref<AddressBookRecord>> removedRecords_;
    int64_t defaultNameOrdering_ = AddressBookFirstNameFirst;
};

} // namespace zk
