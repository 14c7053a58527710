#pragma once
// Custom text values of tasks and resources. While the mappers build a
// record its list holds one extended attribute per value of the plan (alias =
// the field's name); the project mapper's post-processing replaces it by one
// string per field name of the project, position k (from 1) being custom
// text field k. Writers stop reading a list at its first extended attribute.

#include <string>
#include <variant>
#include <vector>

namespace zk {

struct HNMPPExtendedAttribute {
    std::string fieldID, fieldName, alias, guid, value;
};

using HNMPPCustomFieldValue = std::variant<std::string, HNMPPExtendedAttribute>;
using HNMPPCustomFieldValues = std::vector<HNMPPCustomFieldValue>;

// The non-empty string at position k (from 1), or null when the position is
// empty, beyond the list or at or after an extended attribute.
inline const std::string* customTextAt(const HNMPPCustomFieldValues& values, size_t k)
{
    for (size_t i = 0; i < values.size() && i < k; ++i) {
        const auto* text = std::get_if<std::string>(&values[i]);
        if (!text)
            return nullptr;
        if (i + 1 == k)
            return text->empty() ? nullptr : text;
    }
    return nullptr;
}

inline bool hasCustomText(const HNMPPCustomFieldValues& values, size_t k)
{
    return customTextAt(values, k) != nullptr;
}

} // namespace zk
