#pragma once
// Dates between the three forms of the MS Project filters: MSPDI texts
// (wall-clock time of the system zone, no zone written), plan ("zklx") texts
// (with their zone) and instants, as the MPP readers hand them over.
//
//   MSPDI date-time   "yyyy-MM-ddTHH:mm:ss", nothing before or after
//   MSPDI date        "yyyy-MM-dd", midnight of the system zone
//   zklx, read        "yyyy-MM-ddTHH:mm:ss", optional fraction of a second,
//                     then "Z" or a sign with hh, hhmm, hhmmss, hh:mm or
//                     hh:mm:ss; a text without "T" is read as a zklx date
//   zklx, written     "yyyy-MM-ddTHH:mm:ss+hh:mm:ss" in the system zone, or
//                     "...Z" when UTC is forced
//   zklx date         "yyyy-MM-dd", system zone (UTC when forced)
//
// The system zone is that of Calendar::cachedCalendar(), which the process
// keeps from its start (tests swap it). Texts are trimmed of white space and
// line breaks at both ends; texts that do not fit their form give none.

#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class HNMSPCDateTimeConverter {
public:
    static std::optional<SystemDate> mppFromMspdiDateTime(std::string_view text);
    static std::optional<SystemDate> mppFromMspdiDateOnly(std::string_view text);
    static std::optional<std::string> mspdiFromMppDateTime(std::optional<SystemDate> date);
    static std::optional<std::string> mspdiFromMppDateOnly(std::optional<SystemDate> date);

    static std::optional<SystemDate> mppFromZklxDateTime(std::string_view text);
    static std::optional<SystemDate> mppFromZklxDateOnly(std::string_view text);
    static std::optional<std::string> zklxFromMppDateTime(std::optional<SystemDate> date, bool forceUTC = false);
    static std::optional<std::string> zklxFromMppDateOnly(std::optional<SystemDate> date, bool forceUTC = false);

    static std::optional<std::string> mspdiFromZklxDateTime(std::string_view text);
    static std::optional<std::string> mspdiFromZklxDateOnly(std::string_view text);
    static std::optional<std::string> zklxFromMspdiDateTime(std::string_view text, bool forceUTC = false);
    static std::optional<std::string> zklxFromMspdiDateOnly(std::string_view text, bool forceUTC = false);

    // Rewrites the zone at the end of a formatter text: "+hhmm[ss]" becomes
    // "Z" when forced, else "+hh:mm:ss"; a text without zone gets
    // "T00:00:00" (when it has no "T") and "Z". An empty text throws
    // std::logic_error("No date string specified.").
    static std::string ensureISOTimeZoneFormat(std::string_view text, bool forceUTC);
};

} // namespace zk
