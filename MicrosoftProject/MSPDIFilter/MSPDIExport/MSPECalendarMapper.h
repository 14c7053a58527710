#pragma once
// The calendars of the MSPDI export. While the resources are written, the
// schedule of every plan resource is registered under the resource's id and
// given a calendar UID (the top resource's, the project's, is UID 1 and
// named "Standard"). Then the hierarchy is built: a group whose schedule
// others inherit becomes a flattened base calendar, every other schedule a
// calendar deriving from its parent's, and each is written as a `Calendar`
// element with its week days, exceptions and work weeks.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduleInfo.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class MSPEMapper;

class MSPECalendarMapper {
public:
    explicit MSPECalendarMapper(MSPEMapper& mapper);
    ~MSPECalendarMapper();
    MSPECalendarMapper(const MSPECalendarMapper&) = delete;
    MSPECalendarMapper& operator=(const MSPECalendarMapper&) = delete;

    void setTopScheduleKey(std::string key) { topScheduleKey_ = std::move(key); }
    const std::string& topScheduleKey() const { return topScheduleKey_; }
    // Registers the resource's schedule; answers its calendar UID.
    int64_t mapCalendarForResource(MSPENode resource, MSPENode parentResource);
    // Makes and fills every calendar; called once after the resources.
    void buildCalendarHierarchy();
    // The "Calendars" element the calendars go into.
    MSPENode calendars() const { return calendars_; }

private:
    int64_t registerSchedule(MSPENode resource, MSPENode parentResource);
    void fixCalendarHierarchy();
    std::unique_ptr<MSPEScheduleInfo> newFlatScheduleInfo(MSPEScheduleInfo& info);
    MSPEScheduleInfo& infoForKey(const std::string& key, const char* message);
    void mapScheduleInfo(MSPEScheduleInfo& info);
    void mapScheduleInfo(MSPEScheduleInfo& info, MSPENode calendar);
    void mapScheduleExceptions(const std::vector<std::shared_ptr<MSPECalendarExceptions>>& sets, MSPENode calendar,
                               MSPENode& weekDays, MSPENode& exceptions);
    void mapTimeOffExceptionsBG(const std::vector<std::shared_ptr<MSPECalendarExceptions>>& sets, MSPENode calendar,
                                MSPENode& workWeeks);
    void addTimePeriod(MSPENode parent, const MSPEExceptionInfo& exception);
    void addWorkingTimes(MSPENode parent, const std::vector<MSPEWorkingTime>& times);

    MSPEMapper& mapper_;
    MSPENode calendars_;
    std::map<std::string, std::unique_ptr<MSPEScheduleInfo>> scheduleInfoMap_;
    std::vector<std::string> scheduleInfoKeys_;
    std::string topScheduleKey_;
};

// The MS Project day type (1 Sunday to 7 Saturday) of a plan day name; 0
// for any other text.
int mspeDayTypeForName(std::string_view name);

} // namespace zk
