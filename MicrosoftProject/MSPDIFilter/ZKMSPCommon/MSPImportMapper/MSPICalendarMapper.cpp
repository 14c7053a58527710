#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPICalendarMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIRecurrence.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zk {

namespace {

using Utilities = HNMSPIDateTimeUtilities;

// Seconds since midnight of an MSPDI time; none when absent.
std::optional<int64_t> secondsOfTime(const std::optional<std::string>& time)
{
    if (!time)
        return std::nullopt;
    std::optional<std::string> seconds = Utilities::mspdiToZklxTimeOnly(*time);
    if (!seconds)
        return std::nullopt;
    return std::strtoll(seconds->c_str(), nullptr, 10);
}

// The last second of a day: the end of a whole day of time off.
constexpr int64_t kEndOfDaySeconds = 23 * 3600 + 59 * 60 + 59;

// An MSPDI time text of seconds since midnight (86400 reads as midnight
// ending the day).
std::string timeText(int64_t seconds)
{
    seconds = std::clamp<int64_t>(seconds, 0, 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

Ref<HNMSPCXMLElement> newScheduleDay(int dayType, const std::vector<std::pair<int64_t, int64_t>>& spans)
{
    Ref<HNMSPCXMLElement> day = HNMSPCXMLNode::elementWithName("schedule-day");
    day->setAttributeWithName("day-of-week", kZKLXDayOfWeek[dayType]);
    for (const auto& [start, end] : spans) {
        Ref<HNMSPCXMLElement> span = day->addChildElementWithName("time-span");
        span->setAttributeWithName("start-time", std::to_string(start));
        span->setAttributeWithName("end-time", std::to_string(end));
    }
    return day;
}

std::string dayOfWeek(const HNMSPCXMLElement& day)
{
    Ref<HNMSPCXMLNode> attribute = day.attributeForName("day-of-week");
    return attribute ? attribute->stringValue().value_or("") : std::string();
}

Ref<HNMSPCXMLElement> newEventCalendar(const char* name, bool overtime, const std::vector<Ref<HNMSPCXMLElement>>& events)
{
    Ref<HNMSPCXMLElement> calendar = HNMSPCXMLNode::elementWithName("calendar");
    calendar->setAttributeWithName("name", name);
    calendar->setAttributeWithName("editable", "yes");
    calendar->setAttributeWithName("overtime", overtime ? "yes" : "no");
    for (const Ref<HNMSPCXMLElement>& event : events)
        calendar->addChild(event);
    return calendar;
}

} // namespace

Ref<HNMSPCXMLElement> MSPICalendarMapper::newScheduleFromMSPCalendar(HNMSPCXMLElement* calendar,
                                                                     HNMSPCXMLElement& resource)
{
    Ref<HNMSPCXMLElement> schedule = HNMSPCXMLNode::elementWithName("schedule");

    std::optional<std::string> earliest;
    std::optional<std::string> latest;
    std::vector<Ref<HNMSPCXMLElement>> periods =
        mspElements(resource.objectsForXQuery("AvailabilityPeriods/AvailabilityPeriod", nullptr));
    for (size_t i = 0; i < periods.size(); ++i) {
        std::optional<std::string> from = mspQueryText(*periods[i], "AvailableFrom");
        std::optional<std::string> to = mspQueryText(*periods[i], "AvailableTo");
        if (i == 0) {
            earliest = from;
            latest = to;
            continue;
        }
        if (!earliest || Utilities::compareMspdiDateTime(from.value_or(""), *earliest) == MSPComparisonResult::Ascending)
            earliest = from;
        if (to && Utilities::compareMspdiDateTime(*to, latest.value_or("")) == MSPComparisonResult::Descending)
            latest = to;
    }

    int64_t uid = calendar ? mspQueryInt(*calendar, "UID").value_or(0) : 0;
    int64_t baseUID = calendar ? mspQueryInt(*calendar, "BaseCalendarUID").value_or(0) : 0;
    HNMSPCXMLElement& project = mapper_.mspProject();
    Ref<HNMSPCXMLElement> base = mspElement(project.singleObjectForXQuery(
        mspFormat("Calendars/Calendar[UID=%lld]", static_cast<long long>(baseUID)), nullptr));

    std::vector<Ref<HNMSPCXMLElement>> days;
    std::vector<Ref<HNMSPCXMLElement>> ownDays;
    // A base calendar has a week of its own: MS Project 2013 and later save
    // its base calendar UID as 0 rather than -1.
    const bool baseCalendar = calendar && mspQueryBool(*calendar, "IsBaseCalendar").value_or(false);
    if (baseUID == -1 || (baseCalendar && !base)) {
        days = newScheduleDaysFromMSPCalendar(calendar);
    } else {
        days = newScheduleDaysFromMSPCalendar(base.get());
        if (uid >= 2 && uid != baseUID) {
            Ref<HNMSPCXMLElement> own = mspElement(project.singleObjectForXQuery(
                mspFormat("Calendars/Calendar[UID=%lld]", static_cast<long long>(uid)), nullptr));
            ownDays = newScheduleDaysFromMSPCalendar(own.get());
        }
    }
    for (Ref<HNMSPCXMLElement> day : days) {
        for (const Ref<HNMSPCXMLElement>& own : ownDays)
            if (dayOfWeek(*own) == dayOfWeek(*day))
                day = own;
        schedule->addChild(day);
    }
    if (earliest)
        if (std::optional<std::string> start = Utilities::mspdiToZklxDateTime(*earliest))
            schedule->addChildElementWithName("schedule-start", *start);
    if (latest)
        if (std::optional<std::string> end = Utilities::mspdiToZklxDateTime(*latest))
            schedule->addChildElementWithName("schedule-end", *end);

    std::vector<Ref<HNMSPCXMLElement>> timeOff = newTimeOffCalenarEventsFromMSPCalendar(calendar);
    if (!timeOff.empty())
        schedule->addChild(newEventCalendar("Time Off", false, timeOff));
    if (baseUID != 1) {
        std::vector<Ref<HNMSPCXMLElement>> baseTimeOff = newTimeOffCalenarEventsFromMSPCalendar(base.get());
        if (!baseTimeOff.empty())
            schedule->addChild(newEventCalendar("Time Off BaseCalendar", false, baseTimeOff));
    }
    std::vector<Ref<HNMSPCXMLElement>> overtime = newOvertimeCalenarEventsFromMSPCalendar(calendar);
    if (!overtime.empty())
        schedule->addChild(newEventCalendar("Overtime", true, overtime));
    return schedule;
}

std::vector<Ref<HNMSPCXMLElement>> MSPICalendarMapper::newScheduleDaysFromMSPCalendar(HNMSPCXMLElement* calendar)
{
    std::vector<Ref<HNMSPCXMLElement>> result;
    if (!calendar)
        return result;
    bool isBase = mspQueryBool(*calendar, "IsBaseCalendar").value_or(false);
    std::vector<Ref<HNMSPCXMLElement>> weekDays =
        mspElements(calendar->objectsForXQuery("WeekDays/WeekDay[DayType>=1 and DayType<=7]", nullptr));
    std::array<std::optional<std::vector<std::pair<int64_t, int64_t>>>, 8> week;
    if (weekDays.empty()) {
        if (!isBase)
            return result;
        for (int day = 1; day <= 7; ++day) {
            week[size_t(day)].emplace();
            if (day >= 2 && day <= 6)
                *week[size_t(day)] = {{28800, 43200}, {46800, 61200}};
        }
    }
    for (const Ref<HNMSPCXMLElement>& weekDay : weekDays) {
        int64_t dayType = mspQueryInt(*weekDay, "DayType").value_or(0);
        if (dayType < 1 || dayType > 7)
            mspiFailure(mspFormat("Unexpected DayType value %d. Must be from 1 to 7.", int(dayType)));
        std::vector<Ref<HNMSPCXMLElement>> times =
            mspElements(weekDay->objectsForXQuery("WorkingTimes/WorkingTime", nullptr));
        bool working = mspQueryBool(*weekDay, "DayWorking").value_or(!times.empty());
        if (!isBase && working && times.empty())
            continue;
        auto& spans = week[size_t(dayType)].emplace();
        if (!working)
            continue;
        for (const Ref<HNMSPCXMLElement>& time : times) {
            std::optional<int64_t> from = secondsOfTime(mspQueryText(*time, "FromTime"));
            std::optional<int64_t> to = secondsOfTime(mspQueryText(*time, "ToTime"));
            if (!from || !to)
                continue;
            // A working time that ends at midnight runs to the end of the day.
            if (*to == 0 && *from > 0)
                *to = 86400;
            spans.emplace_back(*from, *to);
        }
    }
    for (int day = 1; day <= 7; ++day)
        if (week[size_t(day)])
            result.push_back(newScheduleDay(day, *week[size_t(day)]));
    return result;
}

std::vector<Ref<HNMSPCXMLElement>> MSPICalendarMapper::newTimeOffCalenarEventsFromMSPCalendar(HNMSPCXMLElement* calendar)
{
    std::vector<Ref<HNMSPCXMLElement>> events;
    if (!calendar)
        return events;
    for (const Ref<HNMSPCXMLElement>& exception : importedExceptions(*calendar)) {
        Ref<HNMSPCXMLElement> period = mspElement(exception->singleObjectForXQuery("TimePeriod", nullptr));
        if (!period)
            continue;
        const ExceptionDays days = exceptionDays(*exception, *period);
        if (!mspQueryBool(*exception, "DayWorking").value_or(false)) {
            addExceptionEvents(days, 0, kEndOfDaySeconds, events);
            continue;
        }
        // A working exception sets the day's hours: the gaps around its
        // working times are time off, else the normal week's hours would
        // still be worked beside them.
        int64_t gapStart = 0;
        for (const auto& [from, to] : workingTimesOf(*exception)) {
            if (from > gapStart)
                addExceptionEvents(days, gapStart, from, events);
            gapStart = std::max(gapStart, to);
        }
        if (gapStart < kEndOfDaySeconds)
            addExceptionEvents(days, gapStart, kEndOfDaySeconds, events);
    }
    return events;
}

std::vector<Ref<HNMSPCXMLElement>> MSPICalendarMapper::newOvertimeCalenarEventsFromMSPCalendar(HNMSPCXMLElement* calendar)
{
    std::vector<Ref<HNMSPCXMLElement>> events;
    if (!calendar)
        return events;
    for (const Ref<HNMSPCXMLElement>& exception : importedExceptions(*calendar)) {
        if (!mspQueryBool(*exception, "DayWorking").value_or(false))
            continue;
        Ref<HNMSPCXMLElement> period = mspElement(exception->singleObjectForXQuery("TimePeriod", nullptr));
        if (!period)
            continue;
        const ExceptionDays days = exceptionDays(*exception, *period);
        for (const auto& [from, to] : workingTimesOf(*exception))
            addExceptionEvents(days, from, to, events);
    }
    return events;
}

std::vector<Ref<HNMSPCXMLElement>> MSPICalendarMapper::importedExceptions(HNMSPCXMLElement& calendar)
{
    return mspElements(calendar.objectsForXQuery("Exceptions/Exception[Type>=1 and Type<=7]", nullptr));
}

std::vector<std::pair<int64_t, int64_t>> MSPICalendarMapper::workingTimesOf(HNMSPCXMLElement& exception)
{
    std::vector<std::pair<int64_t, int64_t>> times;
    for (const Ref<HNMSPCXMLElement>& time : mspElements(exception.objectsForXQuery("WorkingTimes/WorkingTime", nullptr))) {
        std::optional<int64_t> from = secondsOfTime(mspQueryText(*time, "FromTime"));
        std::optional<int64_t> to = secondsOfTime(mspQueryText(*time, "ToTime"));
        if (!from || !to)
            continue;
        // A working time that ends at midnight runs to the end of the day.
        if (*to == 0 && *from > 0)
            *to = 86400;
        if (*to > *from)
            times.emplace_back(*from, *to);
    }
    return times;
}

MSPICalendarMapper::ExceptionDays MSPICalendarMapper::exceptionDays(HNMSPCXMLElement& exception,
                                                                    HNMSPCXMLElement& period)
{
    ExceptionDays days;
    days.fromDate = mspQueryText(period, "FromDate");
    days.toDate = mspQueryText(period, "ToDate");
    const int64_t type = mspQueryInt(exception, "Type").value_or(1);
    if (type < 2 || type > 7)
        return days;
    // The recurrence in the parameter order of the MPP calendar exceptions:
    // yearly by date (interval, month 0-11, day), yearly by weekday (month,
    // ordinal 0-4, weekday 0-6), monthly by date (interval, day), monthly by
    // weekday (interval, ordinal, weekday), weekly (interval, day set) and
    // daily (interval). MSPDI counts weekdays in "MonthItem" from 3 (Sunday).
    // Values outside what MS Project writes count as unreadable: the
    // recurrence arithmetic takes none it cannot hold.
    auto number = [&](const char* name, int64_t low, int64_t high) -> std::optional<int64_t> {
        std::optional<int64_t> value = mspQueryInt(exception, name);
        if (!value || *value < low || *value > high)
            return std::nullopt;
        return value;
    };
    auto interval = [&] { return number("Period", 1, 999); };
    auto month = [&] { return number("Month", 0, 11); };
    auto monthDay = [&] { return number("MonthDay", 1, 31); };
    auto ordinal = [&] { return number("MonthPosition", 0, 4); };
    auto weekday = [&]() -> std::optional<int64_t> {
        std::optional<int64_t> item = number("MonthItem", 3, 9);
        return item ? std::optional<int64_t>(*item - 3) : std::nullopt;
    };
    std::vector<std::optional<int64_t>> parameters;
    switch (type) {
    case 2:
        parameters = {int64_t(1), month(), monthDay()};
        break;
    case 3:
        parameters = {month(), ordinal(), weekday()};
        break;
    case 4:
        parameters = {interval(), monthDay()};
        break;
    case 5:
        parameters = {interval(), ordinal(), weekday()};
        break;
    case 6:
        parameters = {interval(), number("DaysOfWeek", 0, 127)};
        break;
    default:
        parameters = {interval()};
        break;
    }
    std::vector<int64_t> values;
    for (const std::optional<int64_t>& parameter : parameters) {
        if (!parameter) {
            logWarning("Failed to read exception paramters");
            return days;
        }
        values.push_back(*parameter);
    }
    const std::optional<SystemDate> from = days.fromDate ? Utilities::mspdiToMppDateTime(*days.fromDate) : std::nullopt;
    if (!from)
        return days;
    // The first occurrence is found on the file's wall-clock day, held as
    // that day in UTC the way the MPP calendar arithmetic holds it.
    const Calendar& local = Calendar::cachedCalendar();
    const SystemDate fromDay(double(local.localDay(*from)) * 86400.0);
    const SystemDate first = mspiFirstOccurrence(int32_t(type), values, fromDay);
    days.firstDay = int64_t(std::floor(first.timeIntervalSinceReferenceDate / 86400.0));
    days.rule = mspiRecurrenceRule(int32_t(type), int32_t(number("Occurrences", 1, 999).value_or(1)),
                                                          values);
    return days;
}

void MSPICalendarMapper::addExceptionEvents(const ExceptionDays& days, int64_t startSeconds, int64_t endSeconds,
                                            std::vector<Ref<HNMSPCXMLElement>>& toCollection)
{
    if (days.rule.empty()) {
        addEventsFromDate(days.fromDate, days.toDate, timeText(startSeconds), timeText(endSeconds), toCollection);
        return;
    }
    // A recurring exception is one event from its first occurrence to its
    // last day whose rule names the days it falls on; cutting it into weeks
    // would restart the rule in each.
    std::optional<SystemDate> last = days.toDate ? Utilities::mspdiToMppDateTime(*days.toDate) : std::nullopt;
    if (!last)
        return;
    const Calendar& calendar = Calendar::cachedCalendar();
    const int64_t lastDay = calendar.localDay(*last);
    if (lastDay < days.firstDay)
        return;
    DateComponents startClock;
    startClock.second = startSeconds;
    DateComponents endClock;
    endClock.second = endSeconds;
    Ref<HNMSPCXMLElement> event = HNMSPCXMLNode::elementWithName("event");
    event->setAttributeWithName(
        "start", Utilities::mppToZklxDateTime(
                     calendar.dateByAddingComponents(startClock, calendar.firstInstantOfLocalDay(days.firstDay))));
    event->setAttributeWithName(
        "end", Utilities::mppToZklxDateTime(
                   calendar.dateByAddingComponents(endClock, calendar.firstInstantOfLocalDay(lastDay))));
    event->setAttributeWithName("rrule", days.rule);
    toCollection.push_back(event);
}

void MSPICalendarMapper::addEventsFromDate(const std::optional<std::string>& fromDate,
                                           const std::optional<std::string>& toDate,
                                           const std::optional<std::string>& fromTime,
                                           const std::optional<std::string>& toTime,
                                           std::vector<Ref<HNMSPCXMLElement>>& toCollection)
{
    if (!fromDate || !toDate)
        return;
    std::optional<SystemDate> first = Utilities::mspdiToMppDateTime(*fromDate);
    std::optional<SystemDate> last = Utilities::mspdiToMppDateTime(*toDate);
    if (!first || !last)
        return;
    const Calendar& calendar = Calendar::cachedCalendar();
    int64_t days = calendar.componentsFrom(CalendarUnitDay, *first, *last).day.value_or(0);
    if (days < 0)
        return;
    if (days > kMaximumExceptionDays) {
        logWarning(mspFormat("An exception from %s to %s is cut to its first %lld days.", fromDate->c_str(),
                             toDate->c_str(), static_cast<long long>(kMaximumExceptionDays)));
        days = kMaximumExceptionDays;
    }
    int64_t startSeconds = secondsOfTime(fromTime).value_or(0);
    int64_t endSeconds = secondsOfTime(toTime).value_or(kEndOfDaySeconds);
    if (toTime && endSeconds == 0 && startSeconds > 0)
        endSeconds = 86400;
    int64_t span = endSeconds - startSeconds;
    int64_t firstDay = calendar.localDay(*first);
    for (int64_t c = 0; c <= days;) {
        SystemDate dayStart = calendar.firstInstantOfLocalDay(firstDay + c);
        int64_t weekday = calendar.components(dayStart).weekday.value_or(0) + 1;
        int64_t k = std::min<int64_t>(7 - weekday, days - c);
        DateComponents startClock;
        startClock.second = startSeconds;
        SystemDate eventStart = calendar.dateByAddingComponents(startClock, dayStart);
        SystemDate lastDayStart = calendar.firstInstantOfLocalDay(firstDay + c + k);
        DateComponents endClock;
        endClock.second = startSeconds + span;
        SystemDate eventEnd = calendar.dateByAddingComponents(endClock, lastDayStart);
        Ref<HNMSPCXMLElement> event = HNMSPCXMLNode::elementWithName("event");
        event->setAttributeWithName("start", Utilities::mppToZklxDateTime(eventStart));
        event->setAttributeWithName("end", Utilities::mppToZklxDateTime(eventEnd));
        toCollection.push_back(event);
        c += k + 1;
    }
}

} // namespace zk
