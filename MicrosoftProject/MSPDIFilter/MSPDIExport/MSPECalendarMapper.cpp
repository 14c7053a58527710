#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cmath>
#include <libxml/tree.h>

namespace zk {

int mspeDayTypeForName(std::string_view name)
{
    for (int day = 1; day <= 7; ++day)
        if (name == kZKLXDayOfWeek[day])
            return day;
    return 0;
}

MSPECalendarMapper::MSPECalendarMapper(MSPEMapper& mapper) : mapper_(mapper)
{
    calendars_ = mapper_.writer().make("Calendars");
}

MSPECalendarMapper::~MSPECalendarMapper()
{
    // Left out of a document that was never finished.
    if (calendars_ && !calendars_->parent)
        xmlFreeNode(calendars_);
}

int64_t MSPECalendarMapper::mapCalendarForResource(MSPENode resource, MSPENode parentResource)
{
    int64_t uid = registerSchedule(resource, parentResource);
    if (uid < 1)
        mspiFailure("Incorrect value of new Calendar UID (" + std::to_string(uid) + ").");
    return uid;
}

int64_t MSPECalendarMapper::registerSchedule(MSPENode resource, MSPENode parent)
{
    std::optional<std::string> name = mspeChildText(resource, "name");
    int64_t uid = MSPEMapper::nextCalendarUID();
    if (parent)
        logInfo("  Mapping Schedule for Resource '" + name.value_or("") + "' ...");
    else
        logInfo("  Mapping Project Schedule ...");
    if (uid <= 0)
        mspiFailure("Incorrect Calendar UID (" + std::to_string(uid) + "). Should be greater than zero.");
    std::optional<std::string> parentKey;
    std::string calendarName;
    if (!parent) {
        if (uid != 1)
            mspiFailure("Top resource calendar UID mast be equal to 1.");
        calendarName = "Standard";
    } else {
        parentKey = mspeAttribute(parent, "id");
        if (!parentKey)
            mspiFailure("Top resource, and only top resource, has no parent resource.");
        calendarName = name.value_or("");
    }
    std::string key = mspeAttribute(resource, "id").value_or("");
    auto info = std::make_unique<MSPEScheduleInfo>(resource, parentKey, uid, calendarName);
    MSPEScheduleInfo& record = *info;
    scheduleInfoKeys_.push_back(key);
    scheduleInfoMap_[key] = std::move(info);

    MSPENode schedule = mspeChild(resource, "schedule");
    if (!schedule) {
        if (uid != 1) {
            if (!parent)
                mspiFailure("No parent resource specified.");
            if (!scheduleInfoMap_.count(*parentKey))
                mspiFailure("Can not find parent resource schedule in the map.");
        }
        return uid;
    }
    std::vector<MSPENode> flattened = mspeChildren(schedule, "flattened-schedule-day");
    record.extendedFormat = !flattened.empty();
    if (!parent)
        record.setProjetDefaults();
    std::vector<MSPENode> weekDays;
    std::vector<MSPENode> datedDays;
    if (record.extendedFormat) {
        for (MSPENode day : flattened) {
            if (mspeAttribute(day, "day-of-week"))
                weekDays.push_back(day);
            if (mspeAttribute(day, "date"))
                datedDays.push_back(day);
        }
    } else {
        weekDays = mspeChildren(schedule, "schedule-day");
    }
    for (MSPENode day : weekDays) {
        std::string dayName = mspeAttribute(day, "day-of-week").value_or("");
        int dayType = mspeDayTypeForName(dayName);
        if (dayType < 1)
            mspiFailure("Unexpected day of week: " + dayName);
        MSPEScheduleInfo::WorkingTimes& times = record.resetWorkingTimesForDayType(dayType);
        for (MSPENode span : mspeChildren(day, "time-span"))
            times.push_back({std::trunc(mspeNumber(mspeAttribute(span, "start-time").value_or(""))),
                             std::trunc(mspeNumber(mspeAttribute(span, "end-time").value_or("")))});
    }
    if (!datedDays.empty()) {
        std::vector<MSPENode> overtime;
        std::vector<MSPENode> timeOff;
        for (MSPENode day : datedDays)
            (mspeHasChild(day, "time-span") ? overtime : timeOff).push_back(day);
        if (!overtime.empty()) {
            record.overtimeExceptions.push_back(std::make_shared<MSPECalendarExceptions>(overtime, true));
            record.overtimeExceptions.back()->mapEvents();
        }
        if (!timeOff.empty()) {
            record.timeOffExceptions.push_back(std::make_shared<MSPECalendarExceptions>(timeOff, false));
            record.timeOffExceptions.back()->mapEvents();
        }
    } else {
        for (MSPENode calendar : mspeChildren(schedule, "calendar")) {
            auto set = std::make_shared<MSPECalendarExceptions>(calendar);
            if (set->overtime()) {
                record.overtimeExceptions.push_back(set);
            } else {
                logWarning("!!! WARNING: Mapping time-off hours to full non-working day exception in MS Project "
                           "calendar '" + record.calendarName + "'.");
                record.timeOffExceptions.push_back(set);
            }
            set->mapEvents();
        }
    }
    return uid;
}

MSPEScheduleInfo& MSPECalendarMapper::infoForKey(const std::string& key, const char* message)
{
    auto found = scheduleInfoMap_.find(key);
    if (found == scheduleInfoMap_.end() || !found->second)
        mspiFailure(message);
    return *found->second;
}

void MSPECalendarMapper::buildCalendarHierarchy()
{
    auto top = scheduleInfoMap_.find(topScheduleKey_);
    if (top == scheduleInfoMap_.end())
        mspiFailure("Can not find schedule info fo rtop resource.");
    if (top->second->calendarUID != 1)
        mspiFailure("Incorrect project calendar UID for top schedule (" + std::to_string(top->second->calendarUID) +
                    "). Must be 1.");
    top->second->ensureProjetDefaultWeekDays();
    fixCalendarHierarchy();
    for (const std::string& key : scheduleInfoKeys_) {
        MSPEScheduleInfo& info = *scheduleInfoMap_.at(key);
        MSPENode calendar = mapper_.writer().add(calendars_, "Calendar");
        MSPEScheduleInfo& target = info.flatCopy ? *info.flatCopy : info;
        target.calendar = calendar;
        mapScheduleInfo(target);
    }
}

void MSPECalendarMapper::fixCalendarHierarchy()
{
    for (const std::string& key : scheduleInfoKeys_) {
        MSPEScheduleInfo& info = *scheduleInfoMap_.at(key);
        if (info.parentKey) {
            auto parent = scheduleInfoMap_.find(*info.parentKey);
            if (parent == scheduleInfoMap_.end())
                mspiFailure("Can not find schedule info for key '" + *info.parentKey + "'.");
            parent->second->isParentSchedule = true;
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::string& key : scheduleInfoKeys_) {
            MSPEScheduleInfo& info = *scheduleInfoMap_.at(key);
            if (!info.isParentSchedule || info.isBaseCalendar)
                continue;
            if (info.flatCopy) {
                if (!info.flatCopy->isBaseCalendar)
                    mspiFailure("Flattened copy of a schedule info must be marked as base calendar.");
            } else if (info.parentKey) {
                info.flatCopy = newFlatScheduleInfo(info);
                info.flatCopy->isBaseCalendar = true;
                changed = true;
            } else {
                info.isBaseCalendar = true;
                changed = true;
            }
        }
    }
}

std::unique_ptr<MSPEScheduleInfo> MSPECalendarMapper::newFlatScheduleInfo(MSPEScheduleInfo& info)
{
    if (info.flatCopy)
        mspiFailure("Do not flatten schedule info which already has flattened copy!");
    auto copy = std::make_unique<MSPEScheduleInfo>();
    copy->calendarUID = MSPEMapper::nextCalendarUID();
    copy->calendarName = info.calendarName;
    copy->extendedFormat = info.extendedFormat;
    for (int day = 1; day <= 7; ++day) {
        if (info.workingTimesForDayType(day)) {
            copy->addWorkingTimes(info.workingTimesForDayType(day), day);
            continue;
        }
        std::optional<std::string> parentKey = info.parentKey;
        const std::optional<MSPEScheduleInfo::WorkingTimes>* found = nullptr;
        while (!found) {
            if (!parentKey)
                mspiFailure("We should eventually find working times, at least in Project default schedule.");
            MSPEScheduleInfo& parent = infoForKey(*parentKey, "Schedule info has no parent info.");
            if (parent.flatCopy) {
                if (!parent.flatCopy->workingTimesForDayType(day))
                    mspiFailure("Flattened schedule copy must have all working times resolved.");
                found = &parent.flatCopy->workingTimesForDayType(day);
            } else if (parent.workingTimesForDayType(day)) {
                found = &parent.workingTimesForDayType(day);
            } else if (parent.isBaseCalendar) {
                mspiFailure("Base calendar schedule must have all working times resolved.");
            }
            parentKey = parent.parentKey;
        }
        copy->addWorkingTimes(*found, day);
    }
    copy->overtimeExceptions = info.overtimeExceptions;
    copy->timeOffExceptions = info.timeOffExceptions;
    if (copy->overtimeExceptions.empty() && copy->timeOffExceptions.empty() && info.parentKey) {
        for (std::optional<std::string> key = info.parentKey; key;) {
            MSPEScheduleInfo& ancestor = infoForKey(*key, "Non-root schedule info has no parent info.");
            if (ancestor.hasOvertimeData() || ancestor.hasTimeOffData()) {
                copy->overtimeExceptions = ancestor.overtimeExceptions;
                copy->timeOffExceptions = ancestor.timeOffExceptions;
                break;
            }
            key = ancestor.parentKey;
        }
    }
    return copy;
}

void MSPECalendarMapper::mapScheduleInfo(MSPEScheduleInfo& info)
{
    if (!info.calendar)
        mspiFailure("Schedule info has no associated calendar object.");
    MSPEWriter& writer = mapper_.writer();
    writer.add(info.calendar, "UID", std::to_string(info.calendarUID));
    writer.add(info.calendar, "Name", mspeLineText(info.calendarName));
    std::string baseUID = "-1";
    if (!info.isBaseCalendar) {
        if (!info.parentKey)
            mspiFailure("Schedule info has no parent key.");
        MSPEScheduleInfo& parent = infoForKey(*info.parentKey, "Schedule info has no parent info.");
        if (parent.isBaseCalendar)
            baseUID = std::to_string(parent.calendarUID);
        else if (parent.flatCopy)
            baseUID = std::to_string(parent.flatCopy->calendarUID);
        else
            mspiFailure("Non-base parent schedule must have its flattened copy to make base calendar.");
    }
    writer.add(info.calendar, "IsBaseCalendar", info.isBaseCalendar ? "1" : "0");
    writer.add(info.calendar, "BaseCalendarUID", baseUID);
    mapScheduleInfo(info, info.calendar);
}

void MSPECalendarMapper::addWorkingTimes(MSPENode parent, const std::vector<MSPEWorkingTime>& times)
{
    MSPEWriter& writer = mapper_.writer();
    MSPENode list = writer.add(parent, "WorkingTimes");
    for (const MSPEWorkingTime& time : times) {
        MSPENode element = writer.add(list, "WorkingTime");
        writer.add(element, "FromTime", HNMSPIDateTimeUtilities::hourMinSecFromDuration(time.fromTime));
        writer.add(element, "ToTime", HNMSPIDateTimeUtilities::hourMinSecFromDuration(time.toTime));
    }
}

void MSPECalendarMapper::mapScheduleInfo(MSPEScheduleInfo& info, MSPENode calendar)
{
    if (!info.hasData())
        return;
    MSPEWriter& writer = mapper_.writer();
    MSPENode weekDays = nullptr;
    MSPENode exceptions = nullptr;
    MSPENode workWeeks = nullptr;
    if (info.hasWeekDaysData()) {
        weekDays = writer.add(calendar, "WeekDays");
        for (int day = 1; day <= 7; ++day) {
            const std::optional<MSPEScheduleInfo::WorkingTimes>& times = info.workingTimesForDayType(day);
            if (!times)
                continue;
            MSPENode weekDay = writer.add(weekDays, "WeekDay");
            writer.add(weekDay, "DayType", std::to_string(day));
            writer.add(weekDay, "DayWorking", times->empty() ? "0" : "1");
            if (!times->empty())
                addWorkingTimes(weekDay, *times);
        }
    }
    if (info.hasOvertimeData()) {
        mapScheduleExceptions(info.overtimeExceptions, calendar, weekDays, exceptions);
        if (info.extendedFormat)
            mapTimeOffExceptionsBG(info.overtimeExceptions, calendar, workWeeks);
    }
    if (info.hasTimeOffData())
        mapScheduleExceptions(info.timeOffExceptions, calendar, weekDays, exceptions);
}

void MSPECalendarMapper::addTimePeriod(MSPENode parent, const MSPEExceptionInfo& exception)
{
    MSPEWriter& writer = mapper_.writer();
    MSPENode period = writer.add(parent, "TimePeriod");
    std::string from = HNMSPIDateTimeUtilities::mppToMspdiDateTime(exception.fromDate).substr(0, 10);
    std::string to = HNMSPIDateTimeUtilities::mppToMspdiDateTime(exception.toDate).substr(0, 10);
    writer.add(period, "FromDate", from + "T00:00:00");
    writer.add(period, "ToDate", to + "T23:59:59");
}

void MSPECalendarMapper::mapScheduleExceptions(const std::vector<std::shared_ptr<MSPECalendarExceptions>>& sets,
                                               MSPENode calendar, MSPENode& weekDays, MSPENode& exceptions)
{
    MSPEWriter& writer = mapper_.writer();
    for (const std::shared_ptr<MSPECalendarExceptions>& set : sets) {
        if (set->exceptionsCount() <= 0)
            continue;
        if (!weekDays)
            weekDays = writer.add(calendar, "WeekDays");
        if (!exceptions)
            exceptions = writer.add(calendar, "Exceptions");
        std::string name = set->calendarName().empty() ? std::string("Overtime") : mspeLineText(set->calendarName());
        const char* working = set->overtime() ? "1" : "0";
        for (int64_t index = 0; index < set->exceptionsCount(); ++index) {
            const MSPEExceptionInfo& info = set->exception(index);
            if (mapper_.fiterType() == 1) {
                MSPENode weekDay = writer.add(weekDays, "WeekDay");
                writer.add(weekDay, "DayType", "0");
                writer.add(weekDay, "DayWorking", working);
                addTimePeriod(weekDay, info);
                if (set->overtime())
                    addWorkingTimes(weekDay, info.workingTimes);
            }
            MSPENode exception = writer.add(exceptions, "Exception");
            writer.add(exception, "EnteredByOccurrences", "0");
            addTimePeriod(exception, info);
            writer.add(exception, "Occurrences", std::to_string(set->numberOfDays(index)));
            writer.add(exception, "Name", name);
            writer.add(exception, "Type", "1");
            writer.add(exception, "DayWorking", working);
            if (set->overtime())
                addWorkingTimes(exception, info.workingTimes);
        }
    }
}

void MSPECalendarMapper::mapTimeOffExceptionsBG(const std::vector<std::shared_ptr<MSPECalendarExceptions>>& sets,
                                                MSPENode calendar, MSPENode& workWeeks)
{
    MSPEWriter& writer = mapper_.writer();
    for (const std::shared_ptr<MSPECalendarExceptions>& set : sets) {
        if (!set->overtime())
            mspiFailure("Expected overtime exceptions.");
        if (set->exceptionsCount() <= 0)
            continue;
        if (!workWeeks)
            workWeeks = writer.add(calendar, "WorkWeeks");
        for (int64_t index = 0; index < set->exceptionsCount(); ++index) {
            const MSPEExceptionInfo& info = set->exception(index);
            MSPENode workWeek = writer.add(workWeeks, "WorkWeek");
            MSPENode days = writer.add(workWeek, "WeekDays");
            addTimePeriod(workWeek, info);
            writer.add(workWeek, "Name", "Exception days");
            for (SystemDate date = info.fromDate; date < info.toDate; date = date.dateByAddingTimeInterval(86400)) {
                MSPENode weekDay = writer.add(days, "WeekDay");
                writer.add(weekDay, "DayType", std::to_string(HNMSPEScheduleCalendar::weekday(date)));
                writer.add(weekDay, "DayWorking", "0");
            }
        }
    }
}

} // namespace zk
