#pragma once
// One plan calendar of events (overtime or time off), or one kind of dated
// day of a flattened schedule, cut into MS Project calendar exceptions: runs
// of whole days on which the same events apply, each with the daily working
// times of those events. Neighbouring runs with equal working times are
// merged into one.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// A working span of a day, seconds after midnight.
struct MSPEWorkingTime {
    double fromTime = 0;
    double toTime = 0;
    friend bool operator==(const MSPEWorkingTime&, const MSPEWorkingTime&) = default;
};

struct MSPEZklxEventInfo {
    bool hasTimeRange = false;
    SystemDate fromDate; // first day at 00:00:00
    SystemDate toDate;   // last day at 23:59:59
    double start = 0;
    double end = 0;
};

struct MSPEExceptionInfo {
    SystemDate fromDate;
    SystemDate toDate;
    std::vector<MSPEWorkingTime> workingTimes;
};

class MSPECalendarExceptions {
public:
    // A plan "calendar" element with its "event" children.
    explicit MSPECalendarExceptions(MSPENode zklxCalendar);
    // "flattened-schedule-day" elements with a "date": working days with
    // their spans (overtime) or days off.
    MSPECalendarExceptions(const std::vector<MSPENode>& flattenedDays, bool overtime);

    void mapEvents();

    int64_t exceptionsCount() const { return int64_t(exceptions_.size()); }
    const MSPEExceptionInfo& exception(int64_t index) const { return exceptions_.at(size_t(index)); }
    // Whole days the exception spans, a part day counting as one.
    int64_t numberOfDays(int64_t index) const;
    const std::string& calendarName() const { return calendarName_; }
    bool overtime() const { return overtime_; }

private:
    void sortEvents();

    std::string calendarName_;
    bool overtime_ = false;
    std::vector<MSPEZklxEventInfo> events_;
    std::vector<MSPEExceptionInfo> exceptions_;
};

} // namespace zk
