#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduleInfo.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"

namespace zk {

namespace {

void checkDayType(int dayType)
{
    if (dayType < 0 || dayType > 7)
        mspiFailure("Incorrect value of argument dayType (" + std::to_string(dayType) + ").");
}

MSPEScheduleInfo::WorkingTimes defaultDay(int dayType)
{
    if (dayType == 1 || dayType == 7)
        return {};
    return {{28800, 43200}, {46800, 61200}};
}

} // namespace

MSPEScheduleInfo::MSPEScheduleInfo(MSPENode resource, std::optional<std::string> parent, int64_t uid,
                                   std::string name)
    : zklxResource(resource), parentKey(std::move(parent)), calendarUID(uid), calendarName(std::move(name))
{
    isBaseCalendar = !parentKey;
}

MSPEScheduleInfo::WorkingTimes& MSPEScheduleInfo::resetWorkingTimesForDayType(int dayType)
{
    checkDayType(dayType);
    workingTimes[size_t(dayType)] = WorkingTimes{};
    return *workingTimes[size_t(dayType)];
}

void MSPEScheduleInfo::addWorkingTimes(const std::optional<WorkingTimes>& times, int dayType)
{
    checkDayType(dayType);
    workingTimes[size_t(dayType)] = times;
}

const std::optional<MSPEScheduleInfo::WorkingTimes>& MSPEScheduleInfo::workingTimesForDayType(int dayType) const
{
    checkDayType(dayType);
    return workingTimes[size_t(dayType)];
}

void MSPEScheduleInfo::setProjetDefaults()
{
    isBaseCalendar = true;
    for (int day = 1; day <= 7; ++day)
        workingTimes[size_t(day)] = defaultDay(day);
    overtimeExceptions.clear();
    timeOffExceptions.clear();
}

void MSPEScheduleInfo::ensureProjetDefaultWeekDays()
{
    for (int day = 1; day <= 7; ++day)
        if (!workingTimes[size_t(day)])
            workingTimes[size_t(day)] = defaultDay(day);
}

bool MSPEScheduleInfo::hasWeekDaysData() const
{
    for (const std::optional<WorkingTimes>& day : workingTimes)
        if (day)
            return true;
    return false;
}

} // namespace zk
