#include "Platform/AddressBook/AddressBookMultiValue.h"

#include "Platform/AddressBook/AddressBookRecord.h"

namespace zk {

std::optional<size_t> AddressBookMultiValue::indexForIdentifier(std::string_view identifier) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].identifier == identifier)
            return i;
    return std::nullopt;
}

std::string AddressBookMultiValue::addValue(std::string value, std::string withLabel)
{
    std::string identifier;
    do
        identifier = AddressBookRecord::newUniqueId();
    while (indexForIdentifier(identifier));
    addValue(std::move(value), std::move(withLabel), identifier);
    return identifier;
}

bool AddressBookMultiValue::addValue(std::string value, std::string withLabel, std::string identifier)
{
    if (identifier.empty() || indexForIdentifier(identifier))
        return false;
    if (entries_.empty())
        primaryIdentifier_ = identifier;
    entries_.push_back({std::move(identifier), std::move(withLabel), std::move(value)});
    return true;
}

void AddressBookMultiValue::removeValueAndLabelAtIndex(size_t index)
{
    if (index >= entries_.size())
        return;
    bool wasPrimary = entries_[index].identifier == primaryIdentifier_;
    entries_.erase(entries_.begin() + long(index));
    if (wasPrimary)
        primaryIdentifier_ = entries_.empty() ? std::string() : entries_.front().identifier;
}

bool AddressBookMultiValue::setPrimaryIdentifier(std::string_view identifier)
{
    if (!indexForIdentifier(identifier))
        return false;
    primaryIdentifier_ = std::string(identifier);
    return true;
}

std::string AddressBookMultiValue::primaryValue() const
{
    std::optional<size_t> i = indexForIdentifier(primaryIdentifier_);
    return i ? entries_[*i].value : std::string();
}

} // namespace zk
