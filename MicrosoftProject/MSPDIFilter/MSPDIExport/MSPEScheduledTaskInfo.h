#pragma once
// What the MSPDI export reads of one plan task before any task is written:
// the schedule the plan computed (dates, duration, effort, completion), its
// constraint dates, its dependencies and, for groups, its children. The
// project export keeps one per task, by plan identifier.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct MSPEPrerequisite {
    std::optional<std::string> idref;
    std::optional<std::string> external;
    // 0 finish-to-start, 1 start-to-finish, 2 start-to-start, 3 finish-to-finish.
    int kind = 0;
    bool isResourceDependency = false;
    double lag = 0;
    bool isPercentage = false;
};

struct MSPEScheduledTaskInfo {
    // Reads the task element. A missing id, start date, end date or
    // duration, or a completion outside 0 to 1, throws std::logic_error.
    explicit MSPEScheduledTaskInfo(MSPENode zklxTask);

    std::string uid;
    // 0 task, 1 milestone, 2 group, 3 hammock.
    int taskType = 0;
    // 0 unspecified, 1 as soon as possible, 2 as late as possible.
    int scheduleType = 0;
    int64_t priority = 0;
    int64_t effort = 0;
    int64_t effortDone = 0;
    double duration = 0;
    double completionPercentage = 0;
    // The plan texts the dates were read from, for the timephased spans.
    std::string startText;
    std::string endText;
    std::optional<SystemDate> startDate;
    std::optional<SystemDate> endDate;
    std::optional<SystemDate> leveledStart;
    std::optional<SystemDate> lockedStartDate;
    std::optional<SystemDate> lockedEndDate;
    std::optional<SystemDate> noEarlierThanConstraintDate;
    int noEarlierThanConstrainedTaskEnd = 0;
    std::optional<SystemDate> noLaterThanConstraintDate;
    int noLaterThanConstrainedTaskEnd = 1;
    // 0 duration, 1 effort, 2 units.
    int recalculate = 0;
    std::vector<MSPEPrerequisite> prerequisites;
    std::vector<std::string> childTaskUIDs;

    // Work done as a fraction: effort done over effort, else the plan's
    // completion percentage.
    double percentageComplete() const;
    // The same in whole percent, truncated.
    int percentComplete() const { return int(percentageComplete() * 100); }
};

// The date of a plan date-time text; none for none or an empty text.
std::optional<SystemDate> mspeDateFromZklx(const std::optional<std::string>& text);

} // namespace zk
