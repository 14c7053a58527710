#include "MicrosoftProject/MPPFilter/MPPCommon/MSPExtensions.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "Platform/Foundation/Diagnostics.h"

namespace zk {

SystemDate dateAdvancedByDuration(SystemDate date, double duration, bool forward,
                                  const HNMSPEScheduleCalendar* calendar)
{
    return dateAdvancedByDuration(date, duration, forward, true, calendar);
}

SystemDate dateAdvancedByDuration(SystemDate date, double duration, bool forward, bool allowEdgeTime,
                                  const HNMSPEScheduleCalendar* calendar)
{
    if (calendar)
        logWarning("WARINING: Custom Calendars not supported to advance date by duration yet. Standard propject "
                   "Calendar will be used instead.");
    std::optional<SystemDate> advanced =
        HNMSPEScheduleCalendar::standardCalendar().date(date, duration, forward, allowEdgeTime);
    return advanced ? *advanced : date;
}

bool isWorkingDayInCalendar(SystemDate date, const HNMSPEScheduleCalendar* calendar)
{
    if (calendar)
        logWarning("WARINING: Custom Calendars not supported to determine working days yet. Standard propject "
                   "Calendar will be used instead.");
    return HNMSPEScheduleCalendar::standardCalendar().isWorkingDay(date);
}

std::string stringByReplacingOccurrencesOfNewline(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n')
            out.push_back(c);
    return out;
}

} // namespace zk
