#pragma once
// Turns one MSPDI calendar into the plan's "schedule" element: the week as
// "schedule-day" elements (a derived calendar's own days over its base
// calendar's), a resource's availability as "schedule-start" and
// "schedule-end", and the non-working and working exceptions as events of
// the calendars "Time Off", "Time Off BaseCalendar" and "Overtime", each
// event at most one week long (Sunday to Saturday).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <optional>
#include <string>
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
    MSPIMapper& mapper_;
};

} // namespace zk
