#pragma once
// A group card: a name, member persons and subgroups, in order. A group
// never contains itself, directly or through subgroups.

#include "Platform/AddressBook/AddressBookPerson.h"
#include "Platform/AddressBook/AddressBookRecord.h"

#include <vector>

namespace zk {

class AddressBookGroup final : public AddressBookRecord {
public:
    AddressBookGroup();
    explicit AddressBookGroup(std::string uniqueId);

    bool isGroup() const override { return true; }

    std::string name() const { return valueForProperty(AddressBookGroupNameProperty).stringValue(); }

    const std::vector<Ref<AddressBookPerson>>& members() const { return members_; }
    const std::vector<Ref<AddressBookGroup>>& subgroups() const { return subgroups_; }
    // False when already there.
    bool addMember(Ref<AddressBookPerson> person);
    bool removeMember(const AddressBookPerson& person);
    // False when already there, or when the group would come to contain
    // itself.
    bool addSubgroup(Ref<AddressBookGroup> group);
    bool removeSubgroup(const AddressBookGroup& group);
    // True when the group is this one or lies below it.
    bool containsGroup(const AddressBookGroup& group) const;

protected:
    std::optional<AddressBookPropertyType> standardPropertyType(std::string_view property) const override;

private:
    std::vector<Ref<AddressBookPerson>> members_;
    std::vector<Ref<AddressBookGroup>> subgroups_;
};

} // namespace zk
