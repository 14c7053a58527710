#include "Platform/AddressBook/AddressBookRecord.h"

#include "Platform/AddressBook/AddressBook.h"

#include <random>

namespace zk {

AddressBookRecord::AddressBookRecord(std::string uniqueId) : uniqueId_(std::move(uniqueId)) {}

Ref<AddressBook> AddressBookRecord::addressBook() const { return addressBook_.lock(); }

std::string AddressBookRecord::newUniqueId()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    uint64_t hi = generator(), lo = generator();
    // Version 4, variant 1.
    hi = (hi & ~uint64_t(0xF000)) | 0x4000;
    lo = (lo & ~(uint64_t(0xC) << 60)) | (uint64_t(0x8) << 60);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        uint64_t word = i < 16 ? hi : lo;
        int shift = 60 - 4 * (i % 16);
        text += digits[(word >> shift) & 0xF];
        if (i == 7 || i == 11 || i == 15 || i == 19)
            text += '-';
    }
    return text;
}

Value AddressBookRecord::valueForProperty(std::string_view property) const
{
    if (property == AddressBookUIDProperty)
        return uniqueId_;
    auto it = values_.find(property);
    return it == values_.end() ? Value() : it->second;
}

std::optional<AddressBookPropertyType> AddressBookRecord::typeOfProperty(std::string_view property) const
{
    if (auto type = standardPropertyType(property))
        return type;
    Ref<AddressBook> book = addressBook_.lock();
    return book ? book->typeOfCustomProperty(property) : std::nullopt;
}

bool AddressBookRecord::setValue(Value value, std::string_view forProperty)
{
    if (forProperty == AddressBookUIDProperty)
        return false;
    std::optional<AddressBookPropertyType> type = typeOfProperty(forProperty);
    if (!type)
        return false;
    auto it = values_.find(forProperty);
    if (value.isNull()) {
        if (it != values_.end()) {
            values_.erase(it);
            noteChange();
        }
        return true;
    }
    switch (*type) {
    case AddressBookPropertyType::String:
        if (!value.isString())
            return false;
        break;
    case AddressBookPropertyType::Integer:
        if (!value.isInteger())
            return false;
        break;
    case AddressBookPropertyType::Real:
        if (!value.isInteger() && !value.isReal())
            return false;
        value = value.doubleValue();
        break;
    case AddressBookPropertyType::Data:
        if (!value.isData())
            return false;
        break;
    case AddressBookPropertyType::MultiString:
        return false;
    }
    if (it != values_.end() && it->second == value)
        return true;
    values_[std::string(forProperty)] = std::move(value);
    noteChange();
    return true;
}

std::map<std::string, Value, std::less<>> AddressBookRecord::customValues() const
{
    std::map<std::string, Value, std::less<>> custom;
    for (const auto& [key, value] : values_)
        if (!standardPropertyType(key))
            custom.emplace(key, value);
    return custom;
}

} // namespace zk
