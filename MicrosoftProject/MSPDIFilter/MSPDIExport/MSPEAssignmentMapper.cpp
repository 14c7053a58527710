#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEAssignmentMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPETaskMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"

namespace zk {

namespace {

using Dates = HNMSPIDateTimeUtilities;

const MSPEScheduledTaskInfo& scheduledInfo(MSPEMapper& mapper, const std::string& taskId)
{
    if (!mapper.projectMapper())
        mspiFailure("Can not get scheduled tasks from project mapper.");
    const MSPEScheduledTaskInfo* info = mapper.projectMapper()->scheduledTask(taskId);
    if (!info)
        mspiFailure("Can not get scheduled task with id='" + taskId + "' from the list of scheduled tasks.");
    return *info;
}

std::string requiredResourceId(MSPENode assignment)
{
    std::optional<std::string> idref = mspeAttribute(assignment, "idref");
    if (!idref || idref->empty())
        mspiFailure("No Resource ID is associated witgh the Assignment.");
    return *idref;
}

void addProgress(MSPEWriter& writer, MSPENode element, const MSPEScheduledTaskInfo& info)
{
    writer.add(element, "Milestone", info.taskType == 1 ? "1" : "0");
    if (info.percentComplete() > 0)
        writer.add(element, "PercentWorkComplete", std::to_string(info.percentComplete()));
}

} // namespace

MSPEAssignmentMapper::MSPEAssignmentMapper(MSPEMapper& mapper, MSPENode task) : mapper_(mapper)
{
    std::optional<std::string> id = mspeAttribute(task, "id");
    if (!id || id->empty())
        mspiFailure("No Task ID is associated witgh the Assignment.");
    zklxTaskId_ = *id;
    for (MSPENode assignment : mspeChildren(task, "assignment")) {
        std::optional<std::string> unitsText = mspeAttribute(assignment, "units");
        double units = unitsText ? mspeNumber(*unitsText) : 1.0;
        std::string resourceId = requiredResourceId(assignment);
        MSPENode resource = mapper_.projectMapper()->resourceById(resourceId);
        if (!resource)
            mspiFailure("Failed to find assigned resourse (id='" + resourceId + "').");
        std::optional<std::string> type = mspeChildText(resource, "type");
        if (!type)
            mspiFailure("No type specified for assigned resourse (id='" + resourceId + "').");
        if (*type == "Staff")
            staffUnits_ += units;
        else if (*type == "Equipment")
            equipmentUnits_ += units;
        else if (*type == "Material")
            materialUnits_ += units;
        else if (*type == "Group")
            groupUnits_ += units;
    }
}

MSPENode MSPEAssignmentMapper::newAssignmentFromZKLXAssignment(MSPENode assignment)
{
    MSPEWriter& writer = mapper_.writer();
    MSPEOwnedNodes owned;
    MSPENode element = writer.make("Assignment");
    owned.nodes.push_back(element);
    UID_ = MSPEMapper::nextAssignmentUID();
    writer.add(element, "UID", std::to_string(UID_));
    writer.add(element, "TaskUID", mapper_.idMapper().taskUIDFromZklxId(zklxTaskId_));
    std::string resourceId = requiredResourceId(assignment);
    writer.add(element, "ResourceUID", mapper_.idMapper().resourceUIDFromZklxResourceId(resourceId));
    const MSPEScheduledTaskInfo& info = scheduledInfo(mapper_, zklxTaskId_);
    addProgress(writer, element, info);
    std::string unitsText = mspeAttribute(assignment, "units").value_or("");
    if (unitsText.empty())
        unitsText = "1";
    const double units = mspeNumber(unitsText);
    writer.add(element, "Units", unitsText);
    const double done = info.percentageComplete();
    const std::string work = Dates::mppToMspdiDuration(info.duration * units);
    writer.add(element, "Work", work);
    writer.add(element, "ActualWork", Dates::mppToMspdiDuration(done * info.duration * units));
    writer.add(element, "RemainingWork",
               done == 0 ? work : Dates::mppToMspdiDuration(info.duration * units * (1 - done)));
    if (info.startDate)
        writer.add(element, "Start", mspeMspdiDate(info.startDate->timeIntervalSinceReferenceDate));
    if (info.endDate)
        writer.add(element, "Finish", mspeMspdiDate(info.endDate->timeIntervalSinceReferenceDate));
    const std::vector<MSPEBaseline>& baselines = mapper_.zklxBaselines();
    for (size_t number = 0; number < baselines.size(); ++number)
        if (baselines[number].getAssignmentByTaskId(zklxTaskId_, resourceId)) {
            MSPENode baseline = writer.add(element, "Baseline");
            writer.add(baseline, "Number", std::to_string(number));
        }
    if (MSPENode resource = mapper_.projectMapper()->resourceById(resourceId)) {
        MSPEOwnedNodes consumption = MSPETimephasedDataMapper(mapper_).newTimephasedDataFromAssignment(
            assignment, resource, info.startText, info.endText, units * 3600);
        for (MSPENode data : consumption.nodes) {
            writer.addFirst(data, "UID", std::to_string(UID_));
            MSPEWriter::append(element, data);
        }
    }
    owned.nodes.clear();
    return element;
}

MSPENode MSPEAssignmentMapper::newDummyAssignmentForTaskId(const std::string& taskId, int64_t* assignmentUID,
                                                          MSPEMapper& mapper)
{
    const MSPEScheduledTaskInfo& info = scheduledInfo(mapper, taskId);
    MSPEWriter& writer = mapper.writer();
    MSPENode element = writer.make("Assignment");
    int64_t uid = MSPEMapper::nextAssignmentUID();
    if (assignmentUID)
        *assignmentUID = uid;
    writer.add(element, "UID", std::to_string(uid));
    writer.add(element, "TaskUID", mapper.idMapper().taskUIDFromZklxId(info.uid));
    writer.add(element, "ResourceUID", "-65535");
    addProgress(writer, element, info);
    const double done = info.percentageComplete();
    const std::string work = Dates::mppToMspdiDuration(double(info.effort));
    writer.add(element, "Work", work);
    writer.add(element, "RemainingWork", done == 0 ? work : Dates::mppToMspdiDuration(double(info.effort) * (1 - done)));
    if (info.startDate)
        writer.add(element, "Start", mspeMspdiDate(info.startDate->timeIntervalSinceReferenceDate));
    if (info.endDate)
        writer.add(element, "Finish", mspeMspdiDate(info.endDate->timeIntervalSinceReferenceDate));
    writer.add(element, "Units", "1");
    return element;
}

} // namespace zk
