#pragma once
// The texts the model shows to the user (action names, column titles,
// messages), looked up in the model's own string table.

#include "Platform/Foundation/StringTable.h"

#include <string>
#include <string_view>

namespace zk {

inline std::string localizedModelText(std::string_view key)
{
    return localizedString(key, "ZarvikModel");
}

// For keys whose English text is not the key itself.
inline std::string localizedModelText(std::string_view key, std::string_view defaultValue)
{
    std::string text = localizedString(key, "ZarvikModel");
    return text == key ? std::string(defaultValue) : text;
}

} // namespace zk
