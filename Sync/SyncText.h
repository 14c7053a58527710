#pragma once

#include <string>
#include <string_view>

#include "Platform/Foundation/StringTable.h"

namespace zk {

// The sync library's texts, looked up in its own string table.
inline std::string syncText(std::string_view key)
{
    return localizedString(key, "ZarvikSync");
}

} // namespace zk
