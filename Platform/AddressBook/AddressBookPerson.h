#pragma once
// A person card: names, flags (of which the name ordering), e-mail
// addresses, a picture and custom values.

#include "Platform/AddressBook/AddressBookMultiValue.h"
#include "Platform/AddressBook/AddressBookRecord.h"

namespace zk {

class AddressBookPerson final : public AddressBookRecord {
public:
    // A new person with a new unique id, in no address book.
    AddressBookPerson();
    // A person with a given id (as read from a store).
    explicit AddressBookPerson(std::string uniqueId);
    // A new person added to the address book.
    static Ref<AddressBookPerson> withAddressBook(AddressBook& addressBook);

    bool isGroup() const override { return false; }
    Value valueForProperty(std::string_view property) const override;

    std::string firstName() const { return valueForProperty(AddressBookFirstNameProperty).stringValue(); }
    std::string lastName() const { return valueForProperty(AddressBookLastNameProperty).stringValue(); }
    std::string nickname() const { return valueForProperty(AddressBookNicknameProperty).stringValue(); }
    int64_t flags() const { return valueForProperty(AddressBookPersonFlagsProperty).integerValue(); }

    const AddressBookMultiValue& emailAddresses() const { return emails_; }
    void setEmailAddresses(AddressBookMultiValue emails);

    // The picture as encoded image data (PNG, JPEG ...); empty for none.
    const Data& imageData() const { return imageData_; }
    void setImageData(Data data);

protected:
    std::optional<AddressBookPropertyType> standardPropertyType(std::string_view property) const override;

private:
    AddressBookMultiValue emails_;
    Data imageData_;
};

} // namespace zk
