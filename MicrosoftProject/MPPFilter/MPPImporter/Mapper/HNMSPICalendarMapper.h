#pragma once
// Turns one MS Project calendar into the plan's "schedule" element: the
// working week as "schedule-day" elements (Sunday first) and two calendars of
// events, "Overtime" for working exceptions and "Time Off" for non-working
// ones and for the gaps between a resource's availability rows. Exceptions
// that recur carry an RFC 5545 rule whose first date is their first
// occurrence. Only the calendar's default week is read.
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"
#include "Platform/Foundation/SystemDate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPISingleCalendarReader;
class HNMSPISingleExceptionReader;

// A working range of a day in minutes since midnight.
struct MSPICalendarRange {
    int64_t startMinutes = 0;
    int64_t endMinutes = 0;
};
// Day type 1 (Sunday) to 7 (Saturday); no list: the day follows the base
// calendar; an empty list: a day off.
using MSPICalendarWeek = std::array<std::optional<std::vector<MSPICalendarRange>>, 8>;

class HNMSPICalendarMapper : public HNMSPIObjectMapperBase {
public:
    using HNMSPIObjectMapperBase::HNMSPIObjectMapperBase;

    Ref<HNMSPCXMLElement> newScheduleFromMSPCalendar(HNMSPISingleCalendarReader& calendar,
                                                     const std::vector<MPPAvailabilityPeriod>* availability);
    MSPICalendarWeek newCalendarWorkWeekFromMSPCalendar(HNMSPISingleCalendarReader& calendar);
    static void addWorkWeek(const MSPICalendarWeek& week, HNMSPCXMLElement& schedule);
    static void addCalendarEventFromAvailability(const std::vector<MPPAvailabilityPeriod>& availability,
                                                 HNMSPCXMLElement& offtimeEvents);

    // Recurrence rule text of a recurrence type and its parameters; empty
    // for none.
    static std::string newReoccurenceRule(int32_t freq, int32_t occurrenceCount, const std::vector<int64_t>& parameters);
    // The first date on or after `from` on which the recurrence falls.
    static SystemDate firstOccurrenceDate(int32_t freq, const std::vector<int64_t>& parameters, SystemDate from);
    // Off-time ranges (the gaps of the day around the working ranges) and the
    // working ranges as overtime, written as events from `from` to `to`.
    static void addEvents(SystemDate from, SystemDate to, const std::vector<MSPICalendarRange>& ranges,
                          const std::string& rule, HNMSPCXMLElement& overtimeEvents, HNMSPCXMLElement& offtimeEvents);

private:
    void addCalendarEventsFromMSPCalendar(HNMSPISingleCalendarReader& calendar, HNMSPCXMLElement& overtimeEvents,
                                          HNMSPCXMLElement& offtimeEvents);
};

} // namespace zk
