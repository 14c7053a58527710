#pragma once
// Value queries of the MSPDI mappers: none when the path finds nothing or
// finds no readable value.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

std::optional<std::string> mspQueryText(HNMSPIXQuery& node, std::string_view path);
std::optional<int64_t> mspQueryInt(HNMSPIXQuery& node, std::string_view path);
std::optional<double> mspQueryFloat(HNMSPIXQuery& node, std::string_view path);
std::optional<bool> mspQueryBool(HNMSPIXQuery& node, std::string_view path);

} // namespace zk
