#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPETaskMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEResourceMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduledTaskInfo.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

namespace {

using Dates = HNMSPIDateTimeUtilities;

std::string mspdiDate(SystemDate date) { return mspeMspdiDate(date.timeIntervalSinceReferenceDate); }

// The MSPDI text of a plan date-time text.
std::optional<std::string> optionalMspdiFromZklx(const std::string& zklx) { return Dates::zklxToMspdiDateTime(zklx); }

} // namespace

MSPENode MSPETaskMapper::newTaskFromZKLXTask(MSPENode task, MSPENode parentTask)
{
    std::optional<std::string> id = mspeAttribute(task, "id");
    if (!id)
        mspiFailure(mspFormat("Task <%p> has no 'id' attribute.", static_cast<void*>(task)));
    std::optional<std::string> title = mspeChildText(task, "title");
    if (parentTask)
        logInfo("  Mapping Task id='" + *id + "' name='" + title.value_or("") + "' ...");
    else
        logInfo("  Mapping Top Task id='" + *id + "' ...");

    MSPEProjectMapper* project = mapper_.projectMapper();
    std::string uid = mapper_.idMapper().taskUIDFromZklxId(*id);
    std::string taskId = std::to_string(MSPEMapper::nextTaskID());
    if (project->taskUidToIdMap().count(uid))
        mspiFailure("Duplicated Task UID='" + uid + "' found (zklx Task id='" + *id + "').");
    project->taskUidToIdMap()[uid] = taskId;
    const MSPEScheduledTaskInfo* info = project->scheduledTask(*id);
    if (!info)
        mspiFailure("Can not get scheduled task with id='" + *id + "' from the list of scheduled tasks.");
    if (info->uid != *id)
        mspiFailure("Task, retrieved from the list of scheduled tasks by id='" + *id + "', has different id='" +
                    info->uid + "'");

    MSPEWriter& writer = mapper_.writer();
    MSPEOwnedNodes owned;
    MSPENode element = writer.make("Task");
    owned.nodes.push_back(element);
    writer.add(element, "UID", uid);
    writer.add(element, "ID", taskId);
    if (title)
        writer.add(element, "Name", mspeLineText(*title));

    std::optional<std::string> recalculate = mspeChildText(task, "recalculate");
    const char* type = nullptr;
    bool effortDriven = false;
    int expectedRecalculate = -1;
    if (!recalculate) {
        type = info->taskType == 2 ? "1" : "2";
        expectedRecalculate = 0;
    } else if (*recalculate == "duration") {
        type = "0";
        effortDriven = info->taskType == 0;
        expectedRecalculate = 0;
    } else if (*recalculate == "effort") {
        type = "1";
        expectedRecalculate = 1;
    } else if (*recalculate == "units") {
        type = "2";
        effortDriven = info->taskType == 0;
        expectedRecalculate = 2;
    } else if (*recalculate != "something_else") {
        mspiFailure("zklxRecalculate is undefined");
    }
    if (expectedRecalculate >= 0 && info->recalculate != expectedRecalculate)
        mspiFailure("Unexpected task recalculate value (" + std::to_string(info->recalculate) + ") in task info.");
    if (type)
        writer.add(element, "Type", type);
    writer.add(element, "IsNull", "0");
    int64_t minimum = project->minTaskPriortiy();
    int64_t maximum = project->maxTaskPriortiy();
    int64_t priority = maximum > minimum ? (info->priority - minimum) * 1000 / (maximum - minimum) : 500;
    writer.add(element, "Priority", std::to_string(priority));
    std::string startText;
    if (info->startDate) {
        startText = mspdiDate(*info->startDate);
        writer.add(element, "Start", startText);
    }
    if (info->endDate)
        writer.add(element, "Finish", mspdiDate(*info->endDate));
    writer.add(element, "Duration", Dates::mppToMspdiDuration(info->duration));
    writer.add(element, "Work", Dates::mppToMspdiDuration(double(info->effort)));
    writer.add(element, "ActualWork", Dates::mppToMspdiDuration(double(info->effortDone)));
    writer.add(element, "RemainingWork", Dates::mppToMspdiDuration(double(info->effort - info->effortDone)));
    writer.add(element, "EffortDriven", effortDriven ? "1" : "0");
    std::vector<MSPENode> staticCosts = mspeChildren(task, "static-cost");
    if (staticCosts.size() == 1)
        writer.add(element, "FixedCost", mspFormat("%.02f", mspeNumber(mspeText(staticCosts[0])) * 100));
    writer.add(element, "Estimated", "0");
    writer.add(element, "Milestone", info->taskType == 1 ? "1" : "0");
    writer.add(element, "Summary", info->taskType == 2 ? "1" : "0");
    if (info->percentComplete() > 0) {
        writer.add(element, "PercentComplete", std::to_string(info->percentComplete()));
        writer.add(element, "PercentWorkComplete", std::to_string(info->percentComplete()));
    }
    addConstraint(element, *info, startText);
    std::optional<std::string> splittable = mspeChildText(task, "splittable");
    writer.add(element, "LevelingCanSplit", !splittable || boolValueFromString(*splittable, nullptr) ? "1" : "0");
    writer.add(element, "IgnoreResourceCalendar", "1");
    if (MSPENode note = mspeChild(task, "note"))
        if (std::optional<std::string> text = mspeNotesFromZKLXNote(note))
            writer.add(element, "Notes", *text);
    for (const MSPEPrerequisite& prerequisite : info->prerequisites) {
        MSPENode link = writer.add(element, "PredecessorLink");
        if (prerequisite.idref)
            writer.add(link, "PredecessorUID", mapper_.idMapper().taskUIDFromZklxId(*prerequisite.idref));
        static const char* const kTypes[] = {"1", "2", "3", "0"};
        writer.add(link, "Type", prerequisite.kind >= 0 && prerequisite.kind <= 3 ? kTypes[prerequisite.kind] : "1");
        if (prerequisite.lag != 0) {
            if (prerequisite.isPercentage) {
                writer.add(link, "LinkLag", std::to_string(long(prerequisite.lag * 100)));
                writer.add(link, "LagFormat", "19");
            } else {
                writer.add(link, "LinkLag", std::to_string(long(prerequisite.lag / 6)));
            }
        }
    }
    if (MSPENode userData = mspeChild(task, "user-data"))
        MSPEUserDataMapper(mapper_, true).addExtendedAttributesFromUserData(userData, element);
    writer.add(element, "Active", "1");
    writer.add(element, "Manual", "0");

    const std::vector<MSPEBaseline>& baselines = mapper_.zklxBaselines();
    if (!baselines.empty()) {
        logInfo("  Mapping " + std::to_string(baselines.size()) + " baselines for Task ...");
        for (size_t number = 0; number < baselines.size(); ++number) {
            MSPENode baselineTask = baselines[number].getTaskById(*id);
            if (!baselineTask)
                continue;
            MSPENode baseline = writer.add(element, "Baseline");
            writer.add(baseline, "Number", std::to_string(number));
            if (std::optional<std::string> start = mspeChildText(baselineTask, "start-date"))
                if (std::optional<std::string> text = optionalMspdiFromZklx(*start))
                    writer.add(baseline, "Start", *text);
            if (std::optional<std::string> finish = mspeChildText(baselineTask, "end-date"))
                if (std::optional<std::string> text = optionalMspdiFromZklx(*finish))
                    writer.add(baseline, "Finish", *text);
            if (std::optional<std::string> duration = mspeChildText(baselineTask, "duration"))
                writer.add(baseline, "Duration", Dates::zklxToMspdiDuration(*duration));
            if (std::optional<std::string> effort = mspeChildText(baselineTask, "effort"))
                writer.add(baseline, "Work", Dates::zklxToMspdiDuration(*effort));
            if (std::optional<double> cost = mspeChildNumber(baselineTask, "static-cost"))
                writer.add(baseline, "FixedCost", mspFormat("%.02f", *cost * 100));
        }
    }
    owned.nodes.clear();
    return element;
}

void MSPETaskMapper::addConstraint(MSPENode element, const MSPEScheduledTaskInfo& info, const std::string& startText)
{
    MSPEWriter& writer = mapper_.writer();
    const bool forward =
        info.scheduleType == 1 ? true : info.scheduleType == 2 ? false : mapper_.projectMapper()->scheduleFromStart();
    auto write = [&](int type, const std::optional<SystemDate>& date) {
        writer.add(element, "ConstraintType", std::to_string(type));
        if (date)
            writer.add(element, "ConstraintDate", mspdiDate(*date));
    };
    const int noEarlier = info.noEarlierThanConstrainedTaskEnd ? 6 : 4;
    const int noLater = info.noLaterThanConstrainedTaskEnd ? 7 : 5;
    if (info.lockedStartDate && info.lockedEndDate)
        forward ? write(2, info.lockedStartDate) : write(3, info.lockedEndDate);
    else if (info.lockedStartDate)
        write(2, info.lockedStartDate);
    else if (info.lockedEndDate)
        write(3, info.lockedEndDate);
    else if (info.noEarlierThanConstraintDate && info.noLaterThanConstraintDate)
        forward ? write(noEarlier, info.noEarlierThanConstraintDate) : write(noLater, info.noLaterThanConstraintDate);
    else if (info.noEarlierThanConstraintDate)
        write(noEarlier, info.noEarlierThanConstraintDate);
    else if (info.noLaterThanConstraintDate)
        write(noLater, info.noLaterThanConstraintDate);
    else if (info.scheduleType == 1)
        writer.add(element, "ConstraintType", "0");
    else if (info.scheduleType == 2)
        writer.add(element, "ConstraintType", "1");
    else if (info.leveledStart && info.taskType != 2) {
        writer.add(element, "ConstraintType", forward ? "4" : "5");
        writer.add(element, "ConstraintDate", startText);
    }
}

void MSPETimephasedDataInfo::addTimephasedDataToArray(MSPEWriter& writer, MSPEOwnedNodes& list,
                                                      std::vector<bool>* workingDays) const
{
    if (!(startDate < endDate))
        return;
    for (SystemDate chunkStart = startDate;;) {
        SystemDate dayEnd = HNMSPEScheduleCalendar::dayStart(chunkStart).dateByAddingTimeInterval(86399);
        SystemDate chunkEnd = std::min(dayEnd, endDate);
        MSPENode data = writer.make("TimephasedData");
        list.nodes.push_back(data);
        writer.add(data, "Type", "1");
        writer.add(data, "Unit", "1");
        writer.add(data, "Start", mspdiDate(chunkStart));
        writer.add(data, "Finish", mspdiDate(chunkEnd));
        if (effort >= 0)
            writer.add(data, "Value", Dates::mppToMspdiDuration(effort));
        if (workingDays) {
            int64_t weekday = HNMSPEScheduleCalendar::weekday(chunkStart);
            workingDays->push_back(weekday != 1 && weekday != 7);
        }
        SystemDate next = dayEnd.dateByAddingTimeInterval(1);
        if (!(next < endDate))
            break;
        chunkStart = next;
    }
}

MSPEOwnedNodes MSPETimephasedDataMapper::newTimephasedDataFromZklxSplitTask(MSPENode task)
{
    MSPEOwnedNodes list;
    if (!mspeHasChild(task, "split"))
        return list;
    std::vector<MSPENode> parts = mspeChildren(task, "child-task");
    splitCount_ = int64_t(parts.size());
    std::optional<SystemDate> previousEnd;
    for (MSPENode part : parts) {
        MSPENode partTask = mapper_.projectMapper()->taskById(mspeAttribute(part, "idref").value_or(""));
        if (!partTask)
            continue;
        std::optional<SystemDate> start = mspeDateFromZklx(mspeChildText(partTask, "start-date"));
        std::optional<SystemDate> end = mspeDateFromZklx(mspeChildText(partTask, "end-date"));
        double effort = mspeChildNumber(partTask, "effort").value_or(0);
        if (!start || !end)
            continue;
        if (previousEnd)
            MSPETimephasedDataInfo{*previousEnd, *start, -1}.addTimephasedDataToArray(mapper_.writer(), list, nullptr);
        MSPETimephasedDataInfo{*start, *end, effort}.addTimephasedDataToArray(mapper_.writer(), list, nullptr);
        previousEnd = end;
    }
    return list;
}

MSPEOwnedNodes MSPETimephasedDataMapper::newTimephasedDataFromAssignment(MSPENode, MSPENode resource,
                                                                         const std::string& start,
                                                                         const std::string& finish,
                                                                         double consumption)
{
    MSPEOwnedNodes list;
    if (mspeChildText(resource, "type").value_or("") != "Material")
        return list;
    std::optional<SystemDate> startDate = mspeDateFromZklx(start);
    std::optional<SystemDate> endDate = mspeDateFromZklx(finish);
    if (!startDate || !endDate)
        return list;
    std::vector<bool> workingDays;
    MSPEWriter& writer = mapper_.writer();
    MSPETimephasedDataInfo{*startDate, *endDate, -1}.addTimephasedDataToArray(writer, list, &workingDays);
    if (workingDays.size() != list.nodes.size())
        mspiFailure("TimephasedData array and WorkingDays array have different size.");
    if (list.nodes.empty())
        return list;
    size_t working = size_t(std::count(workingDays.begin(), workingDays.end(), true));
    std::string value = Dates::mppToMspdiDuration(working ? consumption / double(working) : 0);
    for (size_t index = 0; index < list.nodes.size(); ++index)
        writer.add(list.nodes[index], "Value", workingDays[index] ? value : std::string());
    return list;
}

} // namespace zk
