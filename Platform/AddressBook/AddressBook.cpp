#include "Platform/AddressBook/AddressBook.h"

#include <algorithm>

namespace zk {

AddressBook::~AddressBook() = default;

std::vector<Ref<AddressBookPerson>> AddressBook::people() const
{
    std::vector<Ref<AddressBookPerson>> result;
    for (const auto& r : records_)
        if (!r->isGroup())
            result.push_back(Ref<AddressBookPerson>(static_cast<AddressBookPerson*>(r.get())));
    return result;
}

std::vector<Ref<AddressBookGroup>> AddressBook::groups() const
{
    std::vector<Ref<AddressBookGroup>> result;
    for (const auto& r : records_)
        if (r->isGroup())
            result.push_back(Ref<AddressBookGroup>(static_cast<AddressBookGroup*>(r.get())));
    return result;
}

Ref<AddressBookRecord> AddressBook::recordForUniqueId(std::string_view uniqueId) const
{
    auto it = recordsById_.find(std::string(uniqueId));
    return it == recordsById_.end() ? nullptr : Ref<AddressBookRecord>(it->second);
}

bool AddressBook::addRecord(const Ref<AddressBookRecord>& record, Error* error)
{
    if (!record)
        return fail(error, AddressBookErrorDomain, AddressBookInvalidRecordError, "no card to add");
    Ref<AddressBook> owner = record->addressBook_.lock();
    if (owner.get() == this)
        return true;
    if (owner)
        return fail(error, AddressBookErrorDomain, AddressBookInvalidRecordError,
                    "the card " + record->uniqueId() + " belongs to another address book");
    if (recordsById_.count(record->uniqueId()))
        return fail(error, AddressBookErrorDomain, AddressBookInvalidRecordError,
                    "a card with the id " + record->uniqueId() + " is already in the address book");
    record->addressBook_ = Weak<AddressBook>(this);
    records_.push_back(record);
    recordsById_[record->uniqueId()] = record.get();
    // A card removed and added again before a save is one change of it.
    std::erase_if(removedRecords_, [&](const auto& r) { return r == record; });
    return true;
}

bool AddressBook::removeRecord(const AddressBookRecord& record)
{
    auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == &record; });
    if (it == records_.end())
        return false;
    Ref<AddressBookRecord> removed = *it;
    for (const auto& r : records_) {
        if (!r->isGroup() || r == removed)
            continue;
        auto* group = static_cast<AddressBookGroup*>(r.get());
        if (removed->isGroup())
            group->removeSubgroup(static_cast<const AddressBookGroup&>(*removed));
        else
            group->removeMember(static_cast<const AddressBookPerson&>(*removed));
    }
    records_.erase(it);
    recordsById_.erase(removed->uniqueId());
    removed->addressBook_.reset();
    if (savedChangeCounts_.erase(removed.get()))
        removedRecords_.push_back(removed);
    return true;
}

size_t AddressBook::addPropertiesAndTypes(const std::map<std::string, AddressBookPropertyType>& propertiesAndTypes)
{
    static const char* const standard[] = {
        AddressBookUIDProperty, AddressBookFirstNameProperty, AddressBookLastNameProperty,
        AddressBookNicknameProperty, AddressBookPersonFlagsProperty, AddressBookEmailProperty,
        AddressBookGroupNameProperty,
    };
    size_t added = 0;
    for (const auto& entry : propertiesAndTypes) {
        const std::string& name = entry.first;
        if (name.empty() || std::any_of(std::begin(standard), std::end(standard), [&](const char* s) { return name == s; }))
            continue;
        if (customTypes_.emplace(name, entry.second).second)
            ++added;
    }
    return added;
}

std::optional<AddressBookPropertyType> AddressBook::typeOfCustomProperty(std::string_view property) const
{
    auto it = customTypes_.find(property);
    return it == customTypes_.end() ? std::nullopt : std::optional(it->second);
}

bool AddressBook::hasUnsavedChanges() const
{
    return !removedRecords_.empty()
        || std::any_of(records_.begin(), records_.end(), [&](const auto& r) { return recordIsUnsaved(*r); });
}

void AddressBook::markSaved()
{
    for (const auto& r : records_)
        savedChangeCounts_[r.get()] = r->changeCount();
    removedRecords_.clear();
}

void AddressBook::markRecordSaved(const AddressBookRecord& record)
{
    if (recordsById_.count(record.uniqueId()))
        savedChangeCounts_[&record] = record.changeCount();
}

void AddressBook::markRemovalSaved(const AddressBookRecord& record)
{
    std::erase_if(removedRecords_, [&](const auto& r) { return r.get() == &record; });
}

bool AddressBook::recordIsUnsaved(const AddressBookRecord& record) const
{
    auto it = savedChangeCounts_.find(&record);
    return it == savedChangeCounts_.end() || it->second != record.changeCount();
}

} // namespace zk
