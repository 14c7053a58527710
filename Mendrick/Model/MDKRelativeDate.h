#pragma once
// Relative dates as search terms and settings write them: "today",
// "yesterday", "tomorrow", "this week", "last week", "this month", "now",
// or a signed count with a unit, "-3d", "-2w", "90d", "+1m", "-12h" (hours,
// days, weeks, months, years). Days and weeks begin at local midnight;
// weeks on Monday.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string_view>

namespace zk {

std::optional<SystemDate> MDKDateFromRelativeString(std::string_view text, SystemDate now, Error* error);

} // namespace zk
