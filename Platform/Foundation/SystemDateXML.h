#pragma once
// XML date-time texts of instants (ISO 8601 in UTC): "2001-01-01T00:00:00Z",
// with a fraction of the second when the instant has one
// ("2001-01-01T00:00:00.25Z"). The text written reads back to the very same
// SystemDate.

#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// Years outside 0000-9999 are written with a sign or more digits
// ("-0001-12-31T00:00:00Z", "10000-01-01T00:00:00Z").
std::string xmlString(SystemDate date);

// Reads "YYYY-MM-DDTHH:MM:SS", an optional fraction (".5", up to 18 digits),
// and a zone designator "Z", "+HH:MM" or "-HH:MM"; a text without designator
// is taken as UTC. 24:00:00 is accepted as the end of the day. Anything else,
// a field out of range (month 13, 30 February, minute 60) or an instant
// outside Calendar's supported range gives nullopt.
std::optional<SystemDate> systemDateFromXMLString(std::string_view text);

} // namespace zk
