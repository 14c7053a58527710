#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduledTaskInfo.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"

#include <unordered_map>

namespace zk {

std::optional<SystemDate> mspeDateFromZklx(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    // Tasks, their pieces and their baselines share most dates: a text that
    // names its zone is read once per thread (one without a zone depends on
    // the user's zone, which may change between exports).
    static thread_local std::unordered_map<std::string, SystemDate> dates;
    const bool namesZone = text->size() > 19 && (text->back() == 'Z' || text->find_first_of("+-", 19) != std::string::npos);
    if (auto found = dates.find(*text); namesZone && found != dates.end())
        return found->second;
    std::optional<SystemDate> date = HNMSPIDateTimeUtilities::zklxToMppDateTime(*text);
    if (!date)
        mspiFailure("Failed to make MSPCDateComponents from ZKLX date-time: '" + *text + "'.");
    if (!namesZone)
        return date;
    if (dates.size() > 100000)
        dates.clear();
    dates.emplace(*text, *date);
    return date;
}

MSPEScheduledTaskInfo::MSPEScheduledTaskInfo(MSPENode task)
{
    std::optional<std::string> id = mspeAttribute(task, "id");
    if (!id)
        mspiFailure("Task attribute 'id' not found.");
    uid = *id;

    leveledStart = mspeDateFromZklx(mspeChildText(task, "leveled-start"));
    std::optional<std::string> start = mspeChildText(task, "start-date");
    if (!start)
        mspiFailure("Task element 'start-date' not found.");
    std::optional<std::string> end = mspeChildText(task, "end-date");
    if (!end)
        mspiFailure("Task element 'end-date' not found.");
    std::optional<double> durationRead = mspeChildNumber(task, "duration");
    if (!durationRead)
        mspiFailure("Task element 'duration' not found.");
    startText = *start;
    endText = *end;
    startDate = mspeDateFromZklx(start);
    endDate = mspeDateFromZklx(end);
    duration = *durationRead;

    std::string schedule = mspeChildText(task, "schedule-type").value_or("");
    scheduleType = schedule == "asap" ? 1 : schedule == "alap" ? 2 : 0;
    priority = int64_t(mspeChildNumber(task, "priority").value_or(0));

    std::string type = mspeChildText(task, "type").value_or("");
    taskType = type == "milestone" ? 1 : type == "group" ? 2 : type == "hammock" ? 3 : 0;
    effort = int64_t(mspeChildNumber(task, "effort").value_or(0));
    effortDone = int64_t(mspeChildNumber(task, "effort-done").value_or(0));
    completionPercentage = mspeChildNumber(task, "completion-percentage").value_or(0);

    lockedStartDate = mspeDateFromZklx(mspeChildText(task, "locked-start-date"));
    lockedEndDate = mspeDateFromZklx(mspeChildText(task, "locked-end-date"));
    noEarlierThanConstraintDate = mspeDateFromZklx(mspeChildText(task, "start-constraint-date"));
    noEarlierThanConstrainedTaskEnd = 0;
    noLaterThanConstraintDate = mspeDateFromZklx(mspeChildText(task, "end-constraint-date"));
    noLaterThanConstrainedTaskEnd = 1;

    std::string recalculateText = mspeChildText(task, "recalculate").value_or("");
    recalculate = recalculateText == "effort" ? 1 : recalculateText == "units" ? 2 : 0;

    for (MSPENode link : mspeChildren(task, "prerequisite-task")) {
        MSPEPrerequisite prerequisite;
        prerequisite.idref = mspeAttribute(link, "idref");
        prerequisite.external = mspeAttribute(link, "external");
        std::string kind = mspeAttribute(link, "kind").value_or("FS");
        prerequisite.kind = kind == "SF" ? 1 : kind == "SS" ? 2 : kind == "FF" ? 3 : 0;
        if (MSPENode lead = mspeChild(link, "lead-time")) {
            prerequisite.lag = mspeNumber(mspeText(lead));
            prerequisite.isPercentage = mspeAttribute(lead, "is-percentage").value_or("") == "true";
        }
        if (std::optional<std::string> flag = mspeChildText(link, "is-resource-dependency"))
            prerequisite.isResourceDependency = boolValueFromString(*flag, nullptr);
        prerequisites.push_back(std::move(prerequisite));
    }
    if (taskType == 2)
        for (MSPENode child : mspeChildren(task, "child-task"))
            if (std::optional<std::string> idref = mspeAttribute(child, "idref"))
                childTaskUIDs.push_back(*idref);

    double fraction = percentageComplete();
    if (fraction < 0 || fraction > 1)
        mspiFailure(mspFormat("Incorrect value of percentComplete (%f). Must be from 0.0 to 1.0.", fraction));
}

double MSPEScheduledTaskInfo::percentageComplete() const
{
    if (effortDone > 0 && effort > 0)
        return double(effortDone) / double(effort);
    if (completionPercentage > 0)
        return completionPercentage;
    return 0;
}

} // namespace zk
