#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPECalendarMapper.h"

#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zk {

namespace {

int dayTypeOf(const std::string& name)
{
    static const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (int i = 0; i < 7; ++i)
        if (name == kDays[i])
            return i + 1;
    return 0;
}

double secondsOfDay(SystemDate date)
{
    const double s = std::fmod(date.unixTime(), 86400.0);
    return s < 0 ? s + 86400 : s;
}

SystemDate dayOf(SystemDate date) { return SystemDate::fromUnixTime(date.unixTime() - secondsOfDay(date)); }

// An event of the plan's calendar: the days it covers, and for overtime the
// working time of each day.
void addEvent(const VFXMLElement& event, bool overtime, HNMPPCalendar& calendar)
{
    const std::optional<SystemDate> start = systemDateFromXMLString(event.attributeNamed("start").value_or(""));
    const std::optional<SystemDate> end = systemDateFromXMLString(event.attributeNamed("end").value_or(""));
    if (!start || !end)
        return;
    if (event.attributeNamed("rrule")) {
        // Repeating events have no single period in the file's exception form.
        std::fprintf(stderr, "Calendar event from %s repeats; only its first occurrence is written\n",
                     xmlString(*start).c_str());
    }
    HNMPPCalendarException exception;
    exception.startDate = dayOf(*start);
    // A repeating event's end is its last occurrence's; its first occurrence
    // and an overtime event cover their first day.
    exception.endDate = event.attributeNamed("rrule") || overtime ? dayOf(*start) : dayOf(*end);
    if (overtime) {
        const double to = secondsOfDay(*end) == 0 ? 86400 : secondsOfDay(*end);
        exception.workRanges.push_back(HNMPPCalendarTimeRange::fromSeconds(secondsOfDay(*start), to));
    }
    calendar.exceptions.push_back(exception);
}

} // namespace

void mapScheduleToCalendar(const VFXMLElement* schedule, HNMPPCalendar& calendar)
{
    if (!schedule)
        return;
    for (const VFXMLChild& child : schedule->children()) {
        if (!child.isElement())
            continue;
        const VFXMLElement& element = *child.element();
        if (element.name() == "schedule-day") {
            const int day = dayTypeOf(element.attributeNamed("day-of-week").value_or(""));
            if (!day)
                continue;
            HNMPPTimeRanges ranges;
            for (const VFXMLChild& span : element.children()) {
                if (!span.isElement() || span.element()->name() != "time-span")
                    continue;
                const double from = std::stod(span.element()->attributeNamed("start-time").value_or("0"));
                const double to = std::stod(span.element()->attributeNamed("end-time").value_or("0"));
                ranges.push_back(HNMPPCalendarTimeRange::fromSeconds(from, to));
            }
            calendar.defaultWorkWeek.setWorkRanges(ranges, day);
        } else if (element.name() == "calendar") {
            const bool overtime = element.attributeNamed("overtime").value_or("no") == "yes";
            for (const VFXMLChild& event : element.children())
                if (event.isElement() && event.element()->name() == "event")
                    addEvent(*event.element(), overtime, calendar);
        }
    }
}

} // namespace zk
