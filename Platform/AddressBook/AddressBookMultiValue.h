#pragma once
// A multi-valued text property of a card (the e-mail addresses): ordered
// entries of a value and a label, each with an identifier unique within the
// list, and the identifier of the primary entry. A plain value type: a card
// hands out copies and takes whole lists back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class AddressBookMultiValue {
public:
    struct Entry {
        std::string identifier;
        std::string label;
        std::string value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::string& valueAtIndex(size_t index) const { return entries_.at(index).value; }
    const std::string& labelAtIndex(size_t index) const { return entries_.at(index).label; }
    const std::string& identifierAtIndex(size_t index) const { return entries_.at(index).identifier; }
    // The index of the entry with that identifier, or nullopt.
    std::optional<size_t> indexForIdentifier(std::string_view identifier) const;

    // Appends an entry and answers its new identifier. The first entry
    // becomes the primary one.
    std::string addValue(std::string value, std::string withLabel);
    // Appends an entry under a given identifier (as read from a file); false
    // and nothing added when the identifier is empty or already taken.
    bool addValue(std::string value, std::string withLabel, std::string identifier);
    void removeValueAndLabelAtIndex(size_t index);

    // "" when the list has no primary entry.
    const std::string& primaryIdentifier() const { return primaryIdentifier_; }
    // False when no entry has the identifier.
    bool setPrimaryIdentifier(std::string_view identifier);
    // The value of the primary entry, or "".
    std::string primaryValue() const;

    friend bool operator==(const AddressBookMultiValue&, const AddressBookMultiValue&) = default;

private:
    std::vector<Entry> entries_;
    std::string primaryIdentifier_;
};

} // namespace zk
