#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEProjectMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEAssignmentMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECalendarMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECurrencyFormatMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEResourceMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPETaskMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <libxml/tree.h>

namespace zk {

namespace {

std::string mspdiFromZklx(const std::string& zklx)
{
    std::optional<std::string> text = HNMSPIDateTimeUtilities::zklxToMspdiDateTime(zklx);
    if (!text)
        mspiFailure("Failed to make MSPCDateComponents from ZKLX date-time: '" + zklx + "'.");
    return *text;
}

} // namespace

MSPEProjectMapper::MSPEProjectMapper(MSPEMapper& mapper) : mapper_(mapper) {}

const MSPEScheduledTaskInfo* MSPEProjectMapper::scheduledTask(const std::string& id) const
{
    auto found = scheduledTasks_.find(id);
    return found == scheduledTasks_.end() ? nullptr : found->second.get();
}

MSPENode MSPEProjectMapper::taskById(const std::string& id) const
{
    auto found = tasksById_.find(id);
    return found == tasksById_.end() ? nullptr : found->second;
}

MSPENode MSPEProjectMapper::resourceById(const std::string& id) const
{
    auto found = resourcesById_.find(id);
    return found == resourcesById_.end() ? nullptr : found->second;
}

void MSPEProjectMapper::newProjectFromZKLXScenario(MSPENode scenario)
{
    zklxScenario_ = scenario;
    MSPEWriter& writer = mapper_.writer();
    MSPENode project = mapper_.mspdiProject();
    const SystemDate now = SystemDate::now();
    for (MSPENode child = scenario->children; child; child = child->next) {
        if (mspeIsNamed(child, "task")) {
            if (std::optional<std::string> id = mspeAttribute(child, "id"))
                tasksById_[*id] = child;
        } else if (mspeIsNamed(child, "resource")) {
            if (std::optional<std::string> id = mspeAttribute(child, "id"))
                resourcesById_[*id] = child;
        }
    }

    writer.add(project, "SaveVersion", "14");
    if (std::optional<std::string> title = mspeChildText(mspeChild(mapper_.zklxTOC(), "project"), "title"))
        writer.add(project, "Title", *title);
    if (std::optional<std::string> fixedEnd = mspeAttribute(scenario, "fixed-end")) {
        Error error;
        bool value = boolValueFromString(*fixedEnd, &error);
        scheduleFromStart_ = !(value && !error.isSet());
    }
    writer.add(project, "ScheduleFromStart", scheduleFromStart_ ? "1" : "0");
    std::optional<std::string> topResource = mspeAttribute(mspeChild(scenario, "top-resource"), "idref");
    std::optional<std::string> topTask = mspeAttribute(mspeChild(scenario, "top-task"), "idref");
    mapper_.setIdMapper(MSPEIdMapper(topResource, topTask));

    const std::string nowText = HNMSPIDateTimeUtilities::mppToZklxDateTime(now);
    if (std::optional<std::string> start = mspeChildText(scenario, "start-date")) {
        zklxProjectStartDate_ = *start;
        writer.add(project, "StartDate", mspdiFromZklx(*start));
    } else {
        zklxProjectStartDate_ = nowText;
        if (scheduleFromStart_)
            writer.add(project, "StartDate", mspdiFromZklx(nowText));
    }
    if (std::optional<std::string> end = mspeChildText(scenario, "end-date")) {
        zklxProjectFinishDate_ = *end;
        writer.add(project, "FinishDate", mspdiFromZklx(*end));
    } else {
        zklxProjectFinishDate_ = nowText;
        if (!scheduleFromStart_)
            writer.add(project, "FinishDate", mspdiFromZklx(nowText));
    }
    MSPECurrencyFormatMapper currency(mapper_);
    writer.add(project, "CurrencyDigits", std::to_string(currency.currencyDigits()));
    writer.add(project, "CurrencySymbol", currency.currencySymbol().value_or(""));
    writer.add(project, "CurrencyCode", currency.currencyCode().value_or(""));
    writer.add(project, "CurrencySymbolPosition", std::to_string(currency.currencySymbolPosition()));

    bool anyPrerequisite = false;
    for (const auto& [id, task] : tasksById_)
        anyPrerequisite = anyPrerequisite || mspeHasChild(task, "prerequisite-task");
    // Tasks that share an id count once above; look at every task element.
    for (MSPENode child = scenario->children; child && !anyPrerequisite; child = child->next)
        anyPrerequisite = mspeIsNamed(child, "task") && mspeHasChild(child, "prerequisite-task");
    if (anyPrerequisite)
        writer.add(project, "HonorConstraints", "1");
    writer.add(project, "NewTasksAreManual", "0");
    writer.add(project, "CalendarUID", "1");
    writer.add(project, "WeekStartDay", "0");
    writer.add(project, "ProjectExternallyEdited", "0");
    MSPEWriter::append(project, mapper_.calendarMapper().calendars());
    MSPENode tasks = writer.add(project, "Tasks");
    MSPENode resources = writer.add(project, "Resources");
    MSPENode assignments = writer.add(project, "Assignments");

    int64_t taskCount = 0;
    for (MSPENode child = scenario->children; child; child = child->next) {
        if (!mspeIsNamed(child, "task"))
            continue;
        ++taskCount;
        auto info = std::make_unique<MSPEScheduledTaskInfo>(child);
        std::string uid = info->uid;
        scheduledTasks_[uid] = std::move(info);
    }
    for (const auto& [id, info] : scheduledTasks_) {
        minTaskPriortiy_ = std::min(minTaskPriortiy_, info->priority);
        maxTaskPriortiy_ = std::max(maxTaskPriortiy_, info->priority);
    }
    if (maxTaskPriortiy_ < minTaskPriortiy_)
        mspiFailure(mspFormat("Incorrect values of _minTaskPriortiy (%ld) and _maxTaskPriortiy (%ld)",
                              long(minTaskPriortiy_), long(maxTaskPriortiy_)));

    MSPEWriter::append(resources, MSPEResourceMapper::newDummyResourceWithMapper(mapper_));
    logInfo("Mapping " + std::to_string(mspeChildren(scenario, "resource").size()) + " Resources and Schedules ...");
    mapper_.calendarMapper().setTopScheduleKey(topResource.value_or(""));
    if (MSPENode top = resourceById(topResource.value_or("")))
        addZklxResource(top, nullptr, resources, std::nullopt);
    logInfo("Building calendar hierarchy ...");
    mapper_.calendarMapper().buildCalendarHierarchy();
    logInfo("Mapping " + std::to_string(taskCount) + " Tasks ...");
    if (MSPENode top = taskById(topTask.value_or("")))
        addZklxTask(top, nullptr, tasks, 0, assignments);
}

void MSPEProjectMapper::addZklxResource(MSPENode resource, MSPENode parent, MSPENode toResources,
                                        const std::optional<std::string>& groupName)
{
    MSPEResourceMapper resourceMapper(mapper_);
    if (MSPENode element = resourceMapper.newResourceFromZKLXResource(resource, parent)) {
        MSPEWriter::append(toResources, element);
        if (groupName)
            mapper_.writer().add(element, "Group", *groupName);
    }
    if (mspeChildText(resource, "type").value_or("") != "Group")
        return;
    std::optional<std::string> name = mspeChildText(resource, "name");
    std::optional<std::string> membersGroup;
    if (name && groupName)
        membersGroup = *groupName + "/" + *name;
    else if (name)
        membersGroup = *name;
    else if (parent)
        membersGroup = "Anonymous_Group_" + std::to_string(++unnamedGroupsCount_);
    for (MSPENode child : mspeChildren(resource, "child-resource"))
        if (MSPENode member = resourceById(mspeAttribute(child, "idref").value_or("")))
            addZklxResource(member, resource, toResources, membersGroup);
}

void MSPEProjectMapper::addZklxTask(MSPENode task, MSPENode parent, MSPENode toTasks, int64_t level,
                                    MSPENode assignments)
{
    const std::string type = mspeChildText(task, "type").value_or("");
    const bool split = mspeHasChild(task, "split");
    if (split && type == "group")
        mspiFailure("Task group and split task are mutualy exclusive.");
    MSPETaskMapper taskMapper(mapper_);
    if (MSPENode element = taskMapper.newTaskFromZKLXTask(task, parent)) {
        MSPEWriter::append(toTasks, element);
        mapper_.writer().add(element, "OutlineLevel", std::to_string(level));
        MSPEOwnedNodes timephased;
        if (split)
            timephased = MSPETimephasedDataMapper(mapper_).newTimephasedDataFromZklxSplitTask(task);
        std::vector<MSPENode> zklxAssignments = mspeChildren(task, "assignment");
        std::optional<std::string> id = mspeAttribute(task, "id");
        if (!zklxAssignments.empty()) {
            addZklxAssignments(zklxAssignments, task, timephased.nodes, assignments);
        } else if (type != "group" && id) {
            if (!scheduledTask(*id))
                mspiFailure("Can not find task with UID=" + *id + " in the list of scheduled tasks.");
            int64_t uid = -1;
            MSPENode dummy = MSPEAssignmentMapper::newDummyAssignmentForTaskId(*id, &uid, mapper_);
            MSPEWriter::append(assignments, dummy);
            if (uid < 1)
                mspiFailure("Incorrect UID for dummy assignment (" + std::to_string(uid) + ").");
            for (MSPENode data : timephased.nodes) {
                mapper_.writer().addFirst(data, "UID", std::to_string(uid));
                MSPEWriter::append(dummy, data);
            }
        }
    }
    if (type != "group")
        return;
    for (MSPENode child : mspeChildren(task, "child-task"))
        if (MSPENode childTask = taskById(mspeAttribute(child, "idref").value_or("")))
            addZklxTask(childTask, task, toTasks, level + 1, assignments);
}

void MSPEProjectMapper::addZklxAssignments(const std::vector<MSPENode>& zklxAssignments, MSPENode zklxTask,
                                           const std::vector<MSPENode>& timephasedData, MSPENode toAssignments)
{
    MSPEAssignmentMapper assignmentMapper(mapper_, zklxTask);
    for (MSPENode assignment : zklxAssignments) {
        std::vector<MSPENode> nested = mspeChildren(assignment, "assignment");
        if (!nested.empty()) {
            addZklxAssignments(nested, zklxTask, timephasedData, toAssignments);
            continue;
        }
        MSPENode element = assignmentMapper.newAssignmentFromZKLXAssignment(assignment);
        if (!element)
            continue;
        MSPEWriter::append(toAssignments, element);
        for (MSPENode data : timephasedData) {
            MSPENode copy = mapper_.writer().copy(data);
            mapper_.writer().addFirst(copy, "UID", std::to_string(assignmentMapper.UID()));
            MSPEWriter::append(element, copy);
        }
    }
}

} // namespace zk
