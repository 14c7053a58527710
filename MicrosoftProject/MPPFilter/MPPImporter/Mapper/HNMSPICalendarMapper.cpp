#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPICalendarMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "Platform/Foundation/Calendar.h"

namespace zk {
namespace {

constexpr int64_t kTimeSpanUnitsPerMinute = 60000000;
constexpr int64_t kLastMinuteOfDay = 1439;

const Calendar& utcCalendar()
{
    static const Calendar calendar("UTC");
    return calendar;
}

MSPICalendarRange rangeOfWorkingTime(const HNMSPISingleWorkingTimeReader& time)
{
    return {time.fromTimeSpan() / kTimeSpanUnitsPerMinute, time.toTimeSpan() / kTimeSpanUnitsPerMinute};
}

std::vector<MSPICalendarRange> rangesOf(const std::vector<Ref<HNMSPISingleWorkingTimeReader>>& times)
{
    std::vector<MSPICalendarRange> ranges;
    for (const Ref<HNMSPISingleWorkingTimeReader>& time : times) {
        mspiAssert(time != nullptr, "Expected MSPISingleWorkingTimeReader as a WorkingTime object.");
        ranges.push_back(rangeOfWorkingTime(*time));
    }
    return ranges;
}

// The date's day in UTC at hour:minute, its seconds kept.
SystemDate atTimeOfDay(SystemDate date, int64_t minutes)
{
    DateComponents parts = utcCalendar().components(date);
    parts.hour = minutes / 60;
    parts.minute = minutes % 60;
    parts.nanosecond.reset();
    parts.weekday.reset();
    parts.weekOfMonth.reset();
    return utcCalendar().dateFromComponents(parts).value_or(date);
}

SystemDate dateOfDay(int64_t year, int64_t month, int64_t day)
{
    DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = 0;
    parts.minute = 0;
    parts.second = 0;
    return utcCalendar().dateFromComponents(parts).value_or(SystemDate());
}

// Year and month normalised after adding months.
void normaliseMonth(int64_t* year, int64_t* month)
{
    int64_t zeroBased = *year * 12 + (*month - 1);
    *year = zeroBased >= 0 ? zeroBased / 12 : (zeroBased - 11) / 12;
    *month = zeroBased - *year * 12 + 1;
}

// Day of the month of the ordinal-th (0 first ... 3 fourth, 4 last) weekday
// (0 Sunday ... 6 Saturday) of the month.
int64_t nthWeekdayOfMonth(int64_t year, int64_t month, int64_t ordinal, int64_t weekday)
{
    normaliseMonth(&year, &month);
    int64_t first = Calendar::daysFromCivil(year, month, 1);
    int64_t firstWeekday = ((first % 7) + 8) % 7; // Day 0, 1 January 2001, was a Monday.
    int64_t days = Calendar::daysInMonth(year, month);
    if (ordinal >= 4) {
        int64_t lastWeekday = (firstWeekday + days - 1) % 7;
        return days - ((lastWeekday - weekday + 7) % 7);
    }
    return 1 + ((weekday - firstWeekday + 7) % 7) + 7 * std::max<int64_t>(ordinal, 0);
}

const char* const kRuleDayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

const char* ruleDayName(int64_t weekday)
{
    return weekday >= 0 && weekday <= 6 ? kRuleDayNames[weekday] : "";
}

int64_t ruleOrdinal(int64_t ordinal)
{
    return ordinal == 4 ? -1 : ordinal + 1;
}

void appendEvent(HNMSPCXMLElement& events, SystemDate start, SystemDate end, const std::string& rule)
{
    Ref<HNMSPCXMLElement> event = events.addChildElementWithName("event");
    event->setAttributeWithName("start", HNMSPIDateTimeUtilities::mppToZklxDateTime(start, utcCalendar()));
    event->setAttributeWithName("end", HNMSPIDateTimeUtilities::mppToZklxDateTime(end, utcCalendar()));
    if (!rule.empty())
        event->setAttributeWithName("rrule", rule);
}

} // namespace

Ref<HNMSPCXMLElement> HNMSPICalendarMapper::newScheduleFromMSPCalendar(
    HNMSPISingleCalendarReader& calendar, const std::vector<MPPAvailabilityPeriod>* availability)
{
    Ref<HNMSPCXMLElement> schedule = HNMSPCXMLNode::elementWithName("schedule");
    int64_t uid = mspiInt(calendar, "UID").value_or(-1);
    int64_t baseUID = mspiInt(calendar, "BaseCalendarUID").value_or(-1);
    MSPICalendarWeek week;
    if (baseUID == -1) {
        week = newCalendarWorkWeekFromMSPCalendar(calendar);
    } else {
        Error error;
        Ref<HNMSPISingleCalendarReader> base = xqObjectAs<HNMSPISingleCalendarReader>(
            mapper_.mspProjectQuery().singleObjectForXQuery(mspiFormat("Calendars/Calendar[UID=%ld]", long(baseUID)),
                                                            &error));
        MSPICalendarWeek baseWeek;
        if (base && base.get() != &calendar)
            baseWeek = newCalendarWorkWeekFromMSPCalendar(*base);
        if (uid < 2 || uid == baseUID) {
            week = baseWeek;
        } else {
            week = newCalendarWorkWeekFromMSPCalendar(calendar);
            for (int day = 1; day <= 7; ++day)
                if (!week[size_t(day)])
                    week[size_t(day)] = baseWeek[size_t(day)];
        }
    }
    addWorkWeek(week, *schedule);

    Ref<HNMSPCXMLElement> overtime = HNMSPCXMLNode::elementWithName("calendar");
    overtime->setAttributeWithName("name", std::string_view("Overtime"));
    overtime->setAttributeWithName("editable", std::string_view("yes"));
    overtime->setAttributeWithName("overtime", std::string_view("yes"));
    Ref<HNMSPCXMLElement> offtime = HNMSPCXMLNode::elementWithName("calendar");
    offtime->setAttributeWithName("name", std::string_view("Time Off"));
    offtime->setAttributeWithName("editable", std::string_view("yes"));
    offtime->setAttributeWithName("overtime", std::string_view("no"));
    if (availability)
        addCalendarEventFromAvailability(*availability, *offtime);
    addCalendarEventsFromMSPCalendar(calendar, *overtime, *offtime);
    if (overtime->childCount())
        schedule->addChild(overtime);
    if (offtime->childCount())
        schedule->addChild(offtime);
    return schedule;
}

MSPICalendarWeek HNMSPICalendarMapper::newCalendarWorkWeekFromMSPCalendar(HNMSPISingleCalendarReader& calendar)
{
    MSPICalendarWeek week;
    bool isBase = mspiBool(calendar, "IsBaseCalendar").value_or(false);
    const std::vector<Ref<HNMSPISingleWeekDayReader>>& days = calendar.weekDayReaders();
    for (const Ref<HNMSPISingleWeekDayReader>& day : days) {
        mspiAssert(day != nullptr, "Expected MSPISingleWeekDayReader as a WeekDay object.");
        int32_t dayType = day->dayType();
        mspiAssert(dayType >= 1 && dayType <= 7, mspiFormat("Unexpected DayType value %d. Must be from 1 to 7.", dayType));
        const std::vector<Ref<HNMSPISingleWorkingTimeReader>>& times = day->workingTimeReaders();
        bool working = mspiBool(*day, "DayWorking").value_or(!times.empty());
        if (isBase || !working || !times.empty()) {
            week[size_t(dayType)] = working ? rangesOf(times) : std::vector<MSPICalendarRange>();
        }
    }
    if (days.empty() && isBase) {
        // A base calendar that lists no days: the standard working day.
        for (int day = 1; day <= 7; ++day) {
            week[size_t(day)] = std::vector<MSPICalendarRange>();
            if (day >= 2 && day <= 6)
                week[size_t(day)]->push_back({8 * 60, 16 * 60});
        }
    }
    return week;
}

void HNMSPICalendarMapper::addWorkWeek(const MSPICalendarWeek& week, HNMSPCXMLElement& schedule)
{
    for (size_t day = 1; day <= 7; ++day) {
        if (!week[day])
            continue;
        Ref<HNMSPCXMLElement> element = schedule.addChildElementWithName("schedule-day");
        element->setAttributeWithName("day-of-week", std::string_view(kZKLXDayOfWeek[day]));
        for (const MSPICalendarRange& range : *week[day]) {
            Ref<HNMSPCXMLElement> span = element->addChildElementWithName("time-span");
            span->setAttributeWithName("start-time", std::to_string(range.startMinutes * 60));
            span->setAttributeWithName("end-time", std::to_string(range.endMinutes * 60));
        }
    }
}

void HNMSPICalendarMapper::addCalendarEventFromAvailability(const std::vector<MPPAvailabilityPeriod>& availability,
                                                            HNMSPCXMLElement& offtimeEvents)
{
    for (size_t row = 0; row + 1 < availability.size(); ++row) {
        SystemDate gapStart = availability[row].end;
        SystemDate gapEnd = availability[row + 1].start;
        int64_t hours = int64_t(gapEnd.timeIntervalSinceDate(gapStart) / 3600);
        if (hours > 23) {
            Ref<HNMSPCXMLElement> event = offtimeEvents.addChildElementWithName("event");
            event->setAttributeWithName("start", HNMSPIDateTimeUtilities::mppToZklxDateTime(gapStart));
            event->setAttributeWithName("end", HNMSPIDateTimeUtilities::mppToZklxDateTime(gapEnd));
        }
    }
}

void HNMSPICalendarMapper::addCalendarEventsFromMSPCalendar(HNMSPISingleCalendarReader& calendar,
                                                            HNMSPCXMLElement& overtimeEvents,
                                                            HNMSPCXMLElement& offtimeEvents)
{
    for (const Ref<HNMSPISingleExceptionReader>& exception : calendar.exceptionReaders()) {
        if (!exception || !exception->timePeriodReader())
            continue;
        std::vector<MSPICalendarRange> ranges;
        if (exception->isDayWorking())
            ranges = rangesOf(exception->workingTimeReaders());
        SystemDate from;
        SystemDate to;
        Error error;
        if (!exception->exceptionTimePeriodFromDate(&from, &error) || !exception->exceptionTimePeriodToDate(&to, &error))
            continue;
        std::vector<int64_t> parameters;
        Error parameterError;
        bool haveParameters = exception->freq() >= 2 && exception->freq() <= 7 &&
                              exception->calendarExceptionRecurrenceParameter(&parameters, &parameterError) &&
                              !parameters.empty();
        if (exception->freq() >= 2 && exception->freq() <= 7 && !haveParameters) {
            mapper_.log("Failed to read exception paramters");
            parameters.clear();
        }
        std::string rule = haveParameters ? newReoccurenceRule(exception->freq(), exception->occurrenceCount(), parameters)
                                          : std::string();
        SystemDate first = haveParameters ? firstOccurrenceDate(exception->freq(), parameters, from) : from;
        addEvents(first, to, ranges, rule, overtimeEvents, offtimeEvents);
    }
}

void HNMSPICalendarMapper::addEvents(SystemDate from, SystemDate to, const std::vector<MSPICalendarRange>& ranges,
                                     const std::string& rule, HNMSPCXMLElement& overtimeEvents,
                                     HNMSPCXMLElement& offtimeEvents)
{
    std::vector<MSPICalendarRange> offtime;
    if (ranges.empty()) {
        offtime.push_back({0, kLastMinuteOfDay});
    } else {
        int64_t previousEnd = 0;
        for (const MSPICalendarRange& range : ranges) {
            offtime.push_back({previousEnd, range.startMinutes});
            previousEnd = range.endMinutes;
        }
        offtime.push_back({previousEnd, kLastMinuteOfDay});
    }
    for (const MSPICalendarRange& range : offtime)
        appendEvent(offtimeEvents, atTimeOfDay(from, range.startMinutes), atTimeOfDay(to, range.endMinutes), rule);
    for (const MSPICalendarRange& range : ranges)
        appendEvent(overtimeEvents, atTimeOfDay(from, range.startMinutes), atTimeOfDay(to, range.endMinutes), rule);
}

std::string HNMSPICalendarMapper::newReoccurenceRule(int32_t freq, int32_t count, const std::vector<int64_t>& p)
{
    if (freq < 2 || freq > 7)
        return {};
    auto at = [&](size_t index) { return index < p.size() ? p[index] : 0; };
    switch (freq) {
    case 7:
        return mspiFormat("FREQ=DAILY;INTERVAL=%d;COUNT=%d", int(at(0)), count);
    case 6: {
        std::string rule = mspiFormat("FREQ=WEEKLY;INTERVAL=%d;COUNT=%d", int(at(0)), count);
        std::string days;
        for (int day = 0; day < 7; ++day)
            if (at(1) & (int64_t(1) << day))
                days += (days.empty() ? "" : ",") + std::string(kRuleDayNames[day]);
        if (!days.empty())
            rule += ";BYDAY=" + days;
        return rule;
    }
    case 5:
        return mspiFormat("FREQ=MONTHLY;INTERVAL=%d;COUNT=%d", int(at(0)), count) +
               mspiFormat(";BYDAY=%d%s", int(ruleOrdinal(at(1))), ruleDayName(at(2)));
    case 4:
        return mspiFormat("FREQ=MONTHLY;INTERVAL=%d;COUNT=%d;BYMONTHDAY=%d", int(at(0)), count, int(at(1)));
    case 3:
        return mspiFormat("FREQ=YEARLY;INTERVAL=%d;COUNT=%d;BYMONTH=%d", 1, count, int(at(0) + 1)) +
               mspiFormat(";BYDAY=%d%s", int(ruleOrdinal(at(1))), ruleDayName(at(2)));
    default:
        return mspiFormat("FREQ=YEARLY;INTERVAL=%d;COUNT=%d;BYMONTH=%d;BYMONTHDAY=%d", 1, count, int(at(1) + 1),
                          int(at(2)));
    }
}

SystemDate HNMSPICalendarMapper::firstOccurrenceDate(int32_t freq, const std::vector<int64_t>& p, SystemDate from)
{
    if (freq < 2 || freq > 6 || p.empty())
        return from;
    auto at = [&](size_t index) { return index < p.size() ? p[index] : 0; };
    DateComponents f = utcCalendar().components(from);
    int64_t year = f.year.value_or(2001);
    int64_t month = f.month.value_or(1);
    int64_t day = f.day.value_or(1);
    switch (freq) {
    case 5: {
        int64_t candidate = nthWeekdayOfMonth(year, month, at(1), at(2));
        if (day < candidate)
            return dateOfDay(year, month, candidate);
        if (day == candidate)
            return from;
        int64_t nextYear = year;
        int64_t nextMonth = month + at(0);
        normaliseMonth(&nextYear, &nextMonth);
        return dateOfDay(nextYear, nextMonth, nthWeekdayOfMonth(nextYear, nextMonth, at(1), at(2)));
    }
    case 4: {
        int64_t target = at(1);
        if (day < target)
            return dateOfDay(year, month, target);
        if (day == target)
            return from;
        return dateOfDay(year, month + at(0), target);
    }
    case 3:
    case 2: {
        int64_t targetMonth = freq == 3 ? at(0) + 1 : at(1) + 1;
        auto targetDay = [&](int64_t inYear) {
            return freq == 3 ? nthWeekdayOfMonth(inYear, targetMonth, at(1), at(2)) : at(2);
        };
        int64_t target = targetDay(year);
        if (month < targetMonth || (month == targetMonth && day < target))
            return dateOfDay(year, targetMonth, target);
        if (month == targetMonth && day == target)
            return from;
        return dateOfDay(year + 1, targetMonth, targetDay(year + 1));
    }
    default: {
        // Weekly: the first set day from F's own weekday to the end of its
        // week; else the lowest set day of the week that begins on the
        // Sunday after F's week plus (interval - 1) weeks.
        int64_t days = at(1);
        if ((days & 0x7f) == 0)
            return from;
        int64_t weekday = f.weekday.value_or(0);
        for (int64_t candidate = weekday; candidate <= 6; ++candidate)
            if (days & (int64_t(1) << candidate)) {
                if (candidate == weekday)
                    return from;
                return dateOfDay(year, month, day + (candidate - weekday));
            }
        int64_t lowest = 0;
        while (!(days & (int64_t(1) << lowest)))
            ++lowest;
        int64_t interval = std::max<int64_t>(at(0), 1);
        int64_t offset = (7 - weekday) + 7 * (interval - 1) + lowest;
        if (offset < 1)
            return from;
        return dateOfDay(year, month, day + offset);
    }
    }
}

} // namespace zk
