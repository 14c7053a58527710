#pragma once
// The working schedule of one plan resource on its way to an MS Project
// calendar: its place in the resource tree, its calendar UID and name, its
// working times per day type (1 Sunday to 7 Saturday) and its overtime and
// time-off exceptions. A group whose schedule others inherit is replaced by
// a flattened copy that stands as a base calendar.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarExceptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct MSPEScheduleInfo {
    using WorkingTimes = std::vector<MSPEWorkingTime>;

    MSPEScheduleInfo() = default;
    // The base flag is set exactly when there is no parent key.
    MSPEScheduleInfo(MSPENode zklxResource, std::optional<std::string> parentKey, int64_t calendarUID,
                     std::string calendarName);

    // A new empty list for the day type. Day types outside 0 to 7 throw.
    WorkingTimes& resetWorkingTimesForDayType(int dayType);
    void addWorkingTimes(const std::optional<WorkingTimes>& times, int dayType);
    const std::optional<WorkingTimes>& workingTimesForDayType(int dayType) const;
    // Monday to Friday 8:00-12:00 and 13:00-17:00, the weekend off, as a
    // base calendar without exceptions.
    void setProjetDefaults();
    // The same default for every day type still undefined.
    void ensureProjetDefaultWeekDays();

    bool hasWeekDaysData() const;
    bool hasOvertimeData() const { return !overtimeExceptions.empty(); }
    bool hasTimeOffData() const { return !timeOffExceptions.empty(); }
    bool hasData() const { return hasWeekDaysData() || hasOvertimeData() || hasTimeOffData(); }

    MSPENode zklxResource = nullptr;
    std::optional<std::string> parentKey;
    MSPENode calendar = nullptr;
    int64_t calendarUID = 0;
    std::string calendarName;
    bool isBaseCalendar = false;
    bool isParentSchedule = false;
    std::unique_ptr<MSPEScheduleInfo> flatCopy;
    bool extendedFormat = false;
    std::array<std::optional<WorkingTimes>, 8> workingTimes;
    std::vector<std::shared_ptr<MSPECalendarExceptions>> overtimeExceptions;
    std::vector<std::shared_ptr<MSPECalendarExceptions>> timeOffExceptions;
};

} // namespace zk
