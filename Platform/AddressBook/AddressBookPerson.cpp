#include "Platform/AddressBook/AddressBookPerson.h"

#include "Platform/AddressBook/AddressBook.h"

namespace zk {

AddressBookPerson::AddressBookPerson() : AddressBookRecord(newUniqueId()) {}
AddressBookPerson::AddressBookPerson(std::string uniqueId) : AddressBookRecord(std::move(uniqueId)) {}

Ref<AddressBookPerson> AddressBookPerson::withAddressBook(AddressBook& addressBook)
{
    auto person = make<AddressBookPerson>();
    addressBook.addRecord(person);
    return person;
}

Value AddressBookPerson::valueForProperty(std::string_view property) const
{
    if (property != AddressBookEmailProperty)
        return AddressBookRecord::valueForProperty(property);
    if (emails_.empty())
        return Value();
    ValueArray addresses;
    for (const auto& e : emails_.entries())
        addresses.push_back(e.value);
    return addresses;
}

void AddressBookPerson::setEmailAddresses(AddressBookMultiValue emails)
{
    if (emails == emails_)
        return;
    emails_ = std::move(emails);
    noteChange();
}

void AddressBookPerson::setImageData(Data data)
{
    if (data == imageData_)
        return;
    imageData_ = std::move(data);
    noteChange();
}

std::optional<AddressBookPropertyType> AddressBookPerson::standardPropertyType(std::string_view property) const
{
    if (property == AddressBookFirstNameProperty || property == AddressBookLastNameProperty
        || property == AddressBookNicknameProperty)
        return AddressBookPropertyType::String;
    if (property == AddressBookPersonFlagsProperty)
        return AddressBookPropertyType::Integer;
    if (property == AddressBookEmailProperty)
        return AddressBookPropertyType::MultiString;
    return std::nullopt;
}

} // namespace zk
