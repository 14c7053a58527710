#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPECalendarMapper.h"

#include "Platform/CalDav/VCDCalRepetition.h"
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

HNMPPCalendarException exceptionOn(SystemDate day, double from, double to, bool overtime)
{
    HNMPPCalendarException exception;
    exception.startDate = day;
    exception.endDate = day;
    if (overtime)
        exception.workRanges.push_back(HNMPPCalendarTimeRange::fromSeconds(from, to == 0 ? 86400 : to));
    return exception;
}

// An event of the plan's calendar as exceptions: time off as non-working
// days, overtime as working time on its day. The file's exceptions do not
// repeat, so a repeating event becomes one exception per occurrence.
void addEvent(const VFXMLElement& event, bool overtime, HNMPPCalendar& calendar)
{
    const std::optional<SystemDate> start = systemDateFromXMLString(event.attributeNamed("start").value_or(""));
    const std::optional<SystemDate> end = systemDateFromXMLString(event.attributeNamed("end").value_or(""));
    if (!start || !end)
        return;
    const std::optional<std::string> rule = event.attributeNamed("rrule");
    if (!rule) {
        HNMPPCalendarException exception = exceptionOn(dayOf(*start), secondsOfDay(*start), secondsOfDay(*end), overtime);
        if (!overtime)
            exception.endDate = dayOf(*end);
        calendar.exceptions.push_back(exception);
        return;
    }
    Error error;
    Ref<VCDCalRepetition> repetition = make<VCDCalRepetition>(*rule, &error);
    if (!repetition->isValid()) {
        std::fprintf(stderr, "Calendar event from %s: unreadable repetition '%s', first day written\n",
                     xmlString(*start).c_str(), rule->c_str());
        calendar.exceptions.push_back(exceptionOn(dayOf(*start), secondsOfDay(*start), secondsOfDay(*end), overtime));
        return;
    }
    repetition->setStartDate(*start);
    const SystemDate lastDay = dayOf(*end);
    for (VCDCalRepetitionInstance instance = repetition->repetitionInstanceAtOrAfterDate(*start);
         instance.valid && dayOf(instance.date) <= lastDay; instance = repetition->nextRepetitionInstance(instance))
        calendar.exceptions.push_back(exceptionOn(dayOf(instance.date), secondsOfDay(*start), secondsOfDay(*end), overtime));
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
