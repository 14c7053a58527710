// Building a schedule calendar from a plan schedule element, kept apart from
// the arithmetic so that only callers that read plan XML pull in the XML model.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zk {

namespace {

// Seconds since midnight at the start of the attribute's text, truncated; 0
// when the attribute is missing; none when its text does not begin with a
// number or the number is not a time of day.
std::optional<int64_t> secondsAttribute(HNMSPCXMLElement& element, const char* name)
{
    Ref<HNMSPCXMLNode> attribute = element.attributeForName(name);
    if (!attribute)
        return 0;
    std::string text = attribute->stringValue().value_or("");
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value) || value < 0 || value > 86400)
        return std::nullopt;
    return int64_t(value);
}

} // namespace

Ref<HNMSPEScheduleCalendar> HNMSPEScheduleCalendar::withZklxSchedule(HNMSPCXMLElement* schedule)
{
    auto calendar = make<HNMSPEScheduleCalendar>();
    if (!schedule)
        return calendar;
    Error error;
    ValueArray days = schedule->objectsForXQuery("schedule-day", &error);
    if (error.isSet())
        return calendar;
    for (const Value& dayValue : days) {
        Ref<HNMSPCXMLElement> day = xqObjectAs<HNMSPCXMLElement>(dayValue);
        if (!day)
            continue;
        Ref<HNMSPCXMLNode> dayName = day->attributeForName("day-of-week");
        std::string name = dayName ? dayName->stringValue().value_or("") : "";
        int64_t weekday = 0;
        for (int64_t i = 1; i <= 7; ++i)
            if (name == kZKLXDayOfWeek[i])
                weekday = i;
        if (weekday == 0)
            continue;
        Error spanError;
        ValueArray spans = day->objectsForXQuery("time-span", &spanError);
        if (spanError.isSet())
            continue;
        for (const Value& spanValue : spans) {
            Ref<HNMSPCXMLElement> span = xqObjectAs<HNMSPCXMLElement>(spanValue);
            if (!span)
                continue;
            std::optional<int64_t> start = secondsAttribute(*span, "start-time");
            std::optional<int64_t> end = secondsAttribute(*span, "end-time");
            if (!start || !end)
                continue;
            calendar->addWorkingTimePeriod({*start / 3600, (*start % 3600) / 60, *start % 60, *end / 3600,
                                            (*end % 3600) / 60, *end % 60},
                                           weekday);
        }
    }
    return calendar;
}

} // namespace zk
