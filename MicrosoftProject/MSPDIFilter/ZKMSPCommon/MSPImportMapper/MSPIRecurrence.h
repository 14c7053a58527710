#pragma once
// Recurring calendar exceptions: the recurrence rule text and the first
// occurrence, computed as the MPP import computes them so that both imports
// of one plan place a recurring exception on the same days. Kept apart from
// the calendar mapper because the MPP import's mapper support declares
// helpers of the same names as this filter's.

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// The RFC 5545 rule of a recurrence type (2 yearly by date ... 7 daily) and
// its parameters in the MPP order; empty for any other type.
std::string mspiRecurrenceRule(int32_t type, int32_t occurrences, const std::vector<int64_t>& parameters);
// The first day on or after `from` (a day held at 00:00 UTC) on which the
// recurrence falls.
SystemDate mspiFirstOccurrence(int32_t type, const std::vector<int64_t>& parameters, SystemDate from);

} // namespace zk
