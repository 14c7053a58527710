#pragma once
// Date and duration conversions between MSPDI texts, MPP values and the plan's
// texts, as stateless class operations.
//
//   MSPDI date-time   "2012-01-02T08:00:00", local wall-clock time
//   plan date-time    the same followed by "Z" or "+hh:mm"/"-hh:mm"
//   MSPDI duration    "PT8H30M0S" (hours may exceed 23)
//   plan duration     seconds as decimal text ("30600.00" from MPP values,
//                     "30600" from MSPDI texts)
//   MPP duration      seconds, floating
//   plan elapsed      "2ed3eh": days, hours, minutes, seconds, non-zero only
//
// Field sets are the masks of MSPCDateComponents.h; kMSPNotFound is the
// parser's failure. "The system zone" is Calendar::cachedCalendar()'s zone;
// dates made from fields take them as its wall-clock time, zone fields
// ignored, unless an operation says otherwise.
//
// Texts come from files and are untrusted. Absent (empty) texts give none,
// 0, false or -1 as each operation says. Malformed texts throw
// std::logic_error with a message naming the text. The parsers refuse texts
// longer than kMaximumTextLength, texts holding a NUL and digit groups of
// more than 15 digits, so that no field arithmetic can overflow.

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPCDateComponents.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class HNMSPEScheduleCalendar;

enum class MSPComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

class HNMSPIDateTimeUtilities {
public:
    static constexpr size_t kMaximumTextLength = 256;

    // Parses an ISO-style date-time ("2012-01-02T08:00:00", "08:00:00.5Z",
    // "2012-01-02T08:00:00-03:30", "2012-01-02") into the record and answers
    // the fields found, or kMSPNotFound (record then partly filled). A date
    // followed by anything but "T" throws std::logic_error with an empty
    // message.
    static int64_t updateDateTimeComponents(MSPCDateComponents& components, std::string_view isoDateTime);
    // Parses "P[nY][nM][nD]T[nH][nM][nS]"; kMSPNotFound when no such form.
    static int64_t updateDateTimeComponentsFromISODuration(MSPCDateComponents& components,
                                                           std::string_view isoDuration);
    // The fields in `unitFlags` as text; none for kMSPNotFound.
    static std::optional<std::string> stringFromComponents(const MSPCDateComponents& components, int64_t unitFlags);
    // A new record; none on failure or a malformed text.
    static std::optional<MSPCDateComponents> componentsFromISODateTime(std::string_view text);

    // Whether the text parses to some fields; the plan form also needs a
    // zone, the MSPDI form none. Malformed texts answer false.
    static bool isIsoiDateTime(std::string_view text);
    static bool isZklxDateTime(std::string_view text);
    static bool isMspdiDateTime(std::string_view text);

    static std::optional<std::string> mspdiToZklxDateTime(std::string_view mspdi);
    // Seconds since midnight of the time fields, "%d".
    static std::optional<std::string> mspdiToZklxTimeOnly(std::string_view mspdi);
    // "2012-01-02 07:00:00 +0000" of the local date-time.
    static std::optional<std::string> mspdiDateTimeToString(std::string_view mspdi);
    static std::optional<SystemDate> mspdiToMppDateTime(std::string_view mspdi);
    static std::optional<SystemDate> zklxToMppDateTime(std::string_view zklx);
    // The plan text's instant as system-zone wall-clock text with the
    // requested fields (0: all but the zone).
    static std::optional<std::string> zklxToMspdiDateTime(std::string_view zklx, int64_t calendarUnits = 0);
    static std::optional<std::string> zklxToMspdiDateOnly(std::string_view zklx);
    static std::optional<std::string> zklxToMspdiDateStartTime(std::string_view zklx);
    static std::optional<std::string> zklxToMspdiDateEndTime(std::string_view zklx);
    // The instant as system-zone wall-clock time with the zone's offset.
    static std::string mppToZklxDateTime(SystemDate date);
    // The wall-clock fields read in `calendar`, the offset still the system
    // zone's: a UTC calendar presents a UTC wall clock as the same local one.
    static std::string mppToZklxDateTime(SystemDate date, const Calendar& calendar);
    static std::string mppToMspdiDateTime(SystemDate date);
    // Empty texts compare by length; others by their local instants.
    static MSPComparisonResult compareMspdiDateTime(std::string_view first, std::string_view toMspdiDateTime);

    // The date-time advanced by working seconds over the standard week (a
    // calendar given is ignored with a warning); none for an unreadable
    // text. A negative amount throws std::logic_error.
    static std::optional<std::string> isoDateTime(std::string_view isoDateTime, double advanceByDuration,
                                                  bool forward, const HNMSPEScheduleCalendar* calendar);
    // The same with the integer value of a plan duration text.
    static std::optional<std::string> isoDateTime(std::string_view isoDateTime, std::string_view advanceByZklxDuration,
                                                  bool forward, const HNMSPEScheduleCalendar* calendar);
    static std::string mapElapsedDurationFromStart(SystemDate start, SystemDate toEnd);
    static bool isWorkingDay(std::string_view isoDateTime, const HNMSPEScheduleCalendar* calendar);
    // Always 0.
    static double durationFromIsoDateTimeStart(std::string_view start, std::string_view toIsoDateTimeFinish,
                                               const HNMSPEScheduleCalendar* calendar);

    static bool isMspdiDuration(std::string_view text);
    // Hours, minutes and seconds in seconds (days and above do not count);
    // -1 for an empty text.
    static int64_t mspdiDurationInSecs(std::string_view mspdi);
    static std::optional<std::string> mspdiToZklxDuration(std::string_view mspdi);
    // "PT<h>H<m>M<s>S" from its first character; 0 otherwise.
    static double mspdiToMppDuration(std::string_view mspdi);
    static std::string mppToZklxDuration(double seconds);
    // Seconds truncated to a 32-bit count (saturating) as "PT%dH%dM%dS".
    static std::string mppToMspdiDuration(double seconds);
    static std::string zklxToMspdiDuration(std::string_view zklx);
    // "%02ld:%02d:%02d"; hours may exceed 23.
    static std::string hourMinSecFromDuration(double seconds);
    static std::optional<SystemDate> dateFromComponents(const MSPCDateComponents& components);
};

} // namespace zk
