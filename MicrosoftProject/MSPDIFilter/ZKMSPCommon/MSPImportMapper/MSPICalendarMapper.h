#pragma once
// Turns one MSPDI calendar into the plan's "schedule" element: the week as
// "schedule-day" elements (a derived calendar's own days over its base
// calendar's), a resource's availability as "schedule-start" and
// "schedule-end", and the non-working and working exceptions as events of
// the calendars "Time Off", "Time Off BaseCalendar" and "Overtime": a
// one-off exception cut into events of at most one week (Sunday to
// Saturday), a recurring one as one event with its recurrence rule. A
// working exception's hours replace the day's: the gaps around them are
// time off.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk {

class MSPIMapper;

class MSPICalendarMapper {
public:
    // Days of one exception beyond this many are not turned into events.
    static constexpr int64_t kMaximumExceptionDays = 366 * 100;

    explicit MSPICalendarMapper(MSPIMapper& mapper) : mapper_(mapper) {}

    // `calendar` may be null (the project without a calendar); `resource`
    // is the element whose availability periods bound the schedule.
    Ref<HNMSPCXMLElement> newScheduleFromMSPCalendar(HNMSPCXMLElement* calendar, HNMSPCXMLElement& resource);
    std::vector<Ref<HNMSPCXMLElement>> newScheduleDaysFromMSPCalendar(HNMSPCXMLElement* calendar);
    std::vector<Ref<HNMSPCXMLElement>> newTimeOffCalenarEventsFromMSPCalendar(HNMSPCXMLElement* calendar);
    std::vector<Ref<HNMSPCXMLElement>> newOvertimeCalenarEventsFromMSPCalendar(HNMSPCXMLElement* calendar);
    // Events from the first to the last day, of the given daily times (none:
    // whole days), cut at the end of each week.
    void addEventsFromDate(const std::optional<std::string>& fromDate, const std::optional<std::string>& toDate,
                           const std::optional<std::string>& fromTime, const std::optional<std::string>& toTime,
                           std::vector<Ref<HNMSPCXMLElement>>& toCollection);

private:
    // The days of one exception: its time period and, when it recurs, its
    // recurrence rule and the day of its first occurrence (local civil day,
    // 0 = 2001-01-01).
    struct ExceptionDays {
        std::optional<std::string> fromDate;
        std::optional<std::string> toDate;
        std::string rule;
        int64_t firstDay = 0;
    };
    static std::vector<Ref<HNMSPCXMLElement>> importedExceptions(HNMSPCXMLElement& calendar);
    // Working times as seconds since midnight, in file order.
    static std::vector<std::pair<int64_t, int64_t>> workingTimesOf(HNMSPCXMLElement& exception);
    static ExceptionDays exceptionDays(HNMSPCXMLElement& exception, HNMSPCXMLElement& period);
    // Events of the daily time range over the exception's days.
    void addExceptionEvents(const ExceptionDays& days, int64_t startSeconds, int64_t endSeconds,
                            std::vector<Ref<HNMSPCXMLElement>>& toCollection);

    MSPIMapper& mapper_;
};

} // namespace zk
