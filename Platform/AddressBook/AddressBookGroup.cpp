#include "Platform/AddressBook/AddressBookGroup.h"

#include <algorithm>

namespace zk {

AddressBookGroup::AddressBookGroup() : AddressBookRecord(newUniqueId()) {}
AddressBookGroup::AddressBookGroup(std::string uniqueId) : AddressBookRecord(std::move(uniqueId)) {}

bool AddressBookGroup::addMember(Ref<AddressBookPerson> person)
{
    if (!person || std::find(members_.begin(), members_.end(), person) != members_.end())
        return false;
    members_.push_back(std::move(person));
    noteChange();
    return true;
}

bool AddressBookGroup::removeMember(const AddressBookPerson& person)
{
    if (std::erase_if(members_, [&](const auto& m) { return m.get() == &person; }) == 0)
        return false;
    noteChange();
    return true;
}

bool AddressBookGroup::addSubgroup(Ref<AddressBookGroup> group)
{
    // Refusing a group that holds this one keeps the membership graph free
    // of cycles (which would also be reference cycles).
    if (!group || group->containsGroup(*this)
        || std::find(subgroups_.begin(), subgroups_.end(), group) != subgroups_.end())
        return false;
    subgroups_.push_back(std::move(group));
    noteChange();
    return true;
}

bool AddressBookGroup::removeSubgroup(const AddressBookGroup& group)
{
    if (std::erase_if(subgroups_, [&](const auto& g) { return g.get() == &group; }) == 0)
        return false;
    noteChange();
    return true;
}

bool AddressBookGroup::containsGroup(const AddressBookGroup& group) const
{
    if (&group == this)
        return true;
    return std::any_of(subgroups_.begin(), subgroups_.end(), [&](const auto& g) { return g->containsGroup(group); });
}

std::optional<AddressBookPropertyType> AddressBookGroup::standardPropertyType(std::string_view property) const
{
    if (property == AddressBookGroupNameProperty)
        return AddressBookPropertyType::String;
    return std::nullopt;
}

} // namespace zk
