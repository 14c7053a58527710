#pragma once
// Small date and text helpers of the MS Project filters: dates advanced by
// working time and working-day tests over the shared standard week
// (Monday to Friday, 08:00-12:00 and 13:00-17:00), and line-feed removal.

#include "Platform/Foundation/SystemDate.h"

#include <string>
#include <string_view>

namespace zk {

class HNMSPEScheduleCalendar;

// The date advanced by `duration` seconds of working time over the standard
// week; the date itself when the week offers no working time to advance
// over. A calendar given is not supported yet: a warning is logged and the
// standard week used. A negative duration throws std::logic_error.
SystemDate dateAdvancedByDuration(SystemDate date, double duration, bool forward,
                                  const HNMSPEScheduleCalendar* calendar);
SystemDate dateAdvancedByDuration(SystemDate date, double duration, bool forward, bool allowEdgeTime,
                                  const HNMSPEScheduleCalendar* calendar);

// Whether the date's weekday works in the standard week (a calendar given is
// ignored with a warning, as above).
bool isWorkingDayInCalendar(SystemDate date, const HNMSPEScheduleCalendar* calendar);

// The text without its line feeds; carriage returns stay.
std::string stringByReplacingOccurrencesOfNewline(std::string_view text);

} // namespace zk
