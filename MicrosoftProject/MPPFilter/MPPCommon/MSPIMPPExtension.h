#pragma once
// Texts of MPP values as the readers and the path-query adapters hand them
// on: byte dumps, durations and time spans as hours, minutes and seconds or
// as ISO 8601 durations, and dates as ISO 8601 text in UTC.

#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class SSLStream;

// Format 0: each byte as a character (Latin-1); 1: each byte as a decimal
// number, nothing between them; 2: two lower-case hexadecimal digits per
// byte, a space before the bytes at places 4, 8, 12 ...; any other: "".
std::string stringWithBytes(const uint8_t* bytes, size_t length, int format);
// A count of tenths of a minute as "H:MM:SS".
std::string stringWithDuration(int64_t tenthsOfMinute);
// Microseconds as "H:MM:SS".
std::string stringWithTimeSpan(int64_t microseconds);
// Microseconds as "PT<H>H<MM>M<SS>S"; a negative span gives PT0H00M00S.
std::string stringWithDurationTimeSpan(int64_t microseconds);
// The date texts of MPP values: "yyyy-MM-dd'T'HH:mm:ss" in UTC, whole
// seconds (a fraction is dropped).
class MSPIMPPDateFormatter {
public:
    std::string stringFromDate(SystemDate date) const;
};

// The one formatter of the process, made on first use.
const MSPIMPPDateFormatter& dateToStringFormatter();

// The date in dateToStringFormatter().
std::string stringWithDateTime(SystemDate date);
// `length` bytes of the stream; bytes that could not be read are zeros (the
// stream's lastError() then says why). Never allocates beyond the stream.
Data dataWithStream(SSLStream& stream, uint32_t length);
// The instant of the components in the Gregorian calendar of the user's time
// zone; none when they lie outside the calendar's range.
std::optional<SystemDate> dateWithDateComponents(const DateComponents& components);

} // namespace zk
