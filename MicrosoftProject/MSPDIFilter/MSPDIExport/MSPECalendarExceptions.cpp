#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarExceptions.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduledTaskInfo.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr double kDay = 86400;

SystemDate requiredDate(const std::optional<std::string>& text)
{
    std::optional<SystemDate> date = mspeDateFromZklx(text);
    if (!date)
        mspiFailure("Failed to make MSPCDateComponents from ZKLX date-time: '" + text.value_or("") + "'.");
    return *date;
}

MSPEZklxEventInfo eventFromZklxEvent(MSPENode event)
{
    SystemDate start = requiredDate(mspeAttribute(event, "start"));
    SystemDate end = requiredDate(mspeAttribute(event, "end"));
    MSPEZklxEventInfo info;
    info.hasTimeRange = true;
    info.fromDate = HNMSPEScheduleCalendar::dayStart(start);
    info.start = std::floor(HNMSPEScheduleCalendar::secondsOfDay(start));
    info.toDate = HNMSPEScheduleCalendar::dayStart(end).dateByAddingTimeInterval(kDay - 1);
    info.end = std::floor(HNMSPEScheduleCalendar::secondsOfDay(end));
    if (info.end < info.start)
        mspiFailure("Incoorrect calendar event start (" + HNMSPIDateTimeUtilities::hourMinSecFromDuration(info.start) +
                    ") and end (" + HNMSPIDateTimeUtilities::hourMinSecFromDuration(info.end) + ") time.");
    if (info.end == info.start) {
        if (info.start != 0)
            mspiFailure("Calendar event start and end times may be equal only at midnight (00:00:00).");
        if (info.toDate.timeIntervalSinceDate(info.fromDate) < kDay)
            mspiFailure("Calendar event start and end days are too close.");
        info.toDate = info.toDate.dateByAddingTimeInterval(-kDay);
        info.end = kDay - 1;
    }
    return info;
}

} // namespace

MSPECalendarExceptions::MSPECalendarExceptions(MSPENode calendar)
{
    calendarName_ = mspeAttribute(calendar, "name").value_or("");
    std::string overtime = mspeAttribute(calendar, "overtime").value_or("");
    overtime_ = !overtime.empty() && boolValueFromString(overtime, nullptr);
    for (MSPENode event : mspeChildren(calendar, "event"))
        events_.push_back(eventFromZklxEvent(event));
    sortEvents();
}

MSPECalendarExceptions::MSPECalendarExceptions(const std::vector<MSPENode>& days, bool overtime)
    : calendarName_(overtime ? "Overtime" : "Time Off"), overtime_(overtime)
{
    for (MSPENode day : days) {
        SystemDate date = requiredDate(mspeAttribute(day, "date"));
        SystemDate from = HNMSPEScheduleCalendar::dayStart(date);
        SystemDate to = from.dateByAddingTimeInterval(kDay - 1);
        std::vector<MSPENode> spans = mspeChildren(day, "time-span");
        if (overtime) {
            if (spans.empty())
                mspiFailure("We expect one or more 'time-span' children with time range.");
            for (MSPENode span : spans) {
                MSPEZklxEventInfo info{true, from, to, std::trunc(mspeNumber(mspeAttribute(span, "start-time").value_or(""))),
                                       std::trunc(mspeNumber(mspeAttribute(span, "end-time").value_or("")))};
                events_.push_back(info);
            }
        } else {
            if (!spans.empty())
                mspiFailure("There should be no 'time-span' children. We need just a date.");
            events_.push_back(MSPEZklxEventInfo{false, from, to, 0, 0});
        }
    }
    sortEvents();
}

void MSPECalendarExceptions::sortEvents()
{
    std::stable_sort(events_.begin(), events_.end(), [](const MSPEZklxEventInfo& a, const MSPEZklxEventInfo& b) {
        return a.fromDate != b.fromDate ? a.fromDate < b.fromDate : a.toDate < b.toDate;
    });
}

void MSPECalendarExceptions::mapEvents()
{
    exceptions_.clear();
    if (events_.empty())
        return;
    SystemDate first = events_.front().fromDate;
    SystemDate last = events_.front().toDate;
    for (const MSPEZklxEventInfo& event : events_) {
        first = std::min(first, event.fromDate);
        last = std::max(last, event.toDate);
    }
    if (!(first < last))
        return;
    SystemDate cursor = first;
    while (cursor < last) {
        std::vector<const MSPEZklxEventInfo*> covering;
        for (const MSPEZklxEventInfo& event : events_) {
            if (event.fromDate > cursor)
                break;
            if (cursor <= event.toDate)
                covering.push_back(&event);
        }
        std::optional<SystemDate> nextStart;
        for (const MSPEZklxEventInfo& event : events_)
            if (event.fromDate > cursor && (!nextStart || event.fromDate < *nextStart))
                nextStart = event.fromDate;
        if (covering.empty()) {
            cursor = nextStart.value_or(last);
            continue;
        }
        SystemDate end = last;
        for (const MSPEZklxEventInfo* event : covering)
            end = std::min(end, event->toDate);
        if (nextStart)
            end = std::min(end, nextStart->dateByAddingTimeInterval(-1));
        MSPEExceptionInfo exception{cursor, end, {}};
        for (const MSPEZklxEventInfo* event : covering)
            if (event->hasTimeRange)
                exception.workingTimes.push_back({event->start, event->end});
        std::stable_sort(exception.workingTimes.begin(), exception.workingTimes.end(),
                         [](const MSPEWorkingTime& a, const MSPEWorkingTime& b) { return a.fromTime < b.fromTime; });
        exceptions_.push_back(std::move(exception));
        cursor = end.dateByAddingTimeInterval(1);
    }
    // Runs of days next to each other with the same working times become one
    // exception.
    if (exceptions_.size() < 2)
        return;
    std::vector<bool> removed(exceptions_.size(), false);
    for (size_t i = 1; i < exceptions_.size(); ++i) {
        MSPEExceptionInfo& earlier = exceptions_[i - 1];
        MSPEExceptionInfo& later = exceptions_[i];
        if (later.fromDate == earlier.toDate.dateByAddingTimeInterval(1) && later.workingTimes == earlier.workingTimes) {
            later.fromDate = earlier.fromDate;
            removed[i - 1] = true;
        }
    }
    std::vector<MSPEExceptionInfo> kept;
    for (size_t i = 0; i < exceptions_.size(); ++i)
        if (!removed[i])
            kept.push_back(std::move(exceptions_[i]));
    exceptions_ = std::move(kept);
}

int64_t MSPECalendarExceptions::numberOfDays(int64_t index) const
{
    const MSPEExceptionInfo& info = exception(index);
    return int64_t(std::ceil(info.toDate.timeIntervalSinceDate(info.fromDate) / kDay));
}

} // namespace zk
