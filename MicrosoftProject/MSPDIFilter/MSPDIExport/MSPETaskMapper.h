#pragma once
// Tasks of the MSPDI export: one `Task` element per plan task with its
// dates, work, type, constraint, predecessor links, notes, custom fields and
// baselines; the day-by-day `TimephasedData` of split tasks' parts and of
// material consumption.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class MSPEMapper;
struct MSPEScheduledTaskInfo;

class MSPETaskMapper {
public:
    explicit MSPETaskMapper(MSPEMapper& mapper) : mapper_(mapper) {}
    // A new element outside the tree. The parent only chooses the log line.
    MSPENode newTaskFromZKLXTask(MSPENode task, MSPENode parentTask);

private:
    void addConstraint(MSPENode element, const MSPEScheduledTaskInfo& info, const std::string& startText);

    MSPEMapper& mapper_;
};

// A span of `TimephasedData` elements, one per calendar day it touches.
struct MSPETimephasedDataInfo {
    SystemDate startDate;
    SystemDate endDate;
    // Seconds; a negative effort writes no value.
    double effort = -1;
    // Appends the day chunks to the list and, when given, whether each
    // chunk's day is Monday to Friday.
    void addTimephasedDataToArray(MSPEWriter& writer, MSPEOwnedNodes& list, std::vector<bool>* workingDays) const;
};

class MSPETimephasedDataMapper {
public:
    explicit MSPETimephasedDataMapper(MSPEMapper& mapper) : mapper_(mapper) {}
    // The parts of a split task and the gaps between them; nothing for a
    // task that is not split.
    MSPEOwnedNodes newTimephasedDataFromZklxSplitTask(MSPENode task);
    // A material resource's consumption spread over the working days of the
    // span; nothing for other resources.
    MSPEOwnedNodes newTimephasedDataFromAssignment(MSPENode assignment, MSPENode resource, const std::string& start,
                                                   const std::string& finish, double consumption);
    int64_t splitCount() const { return splitCount_; }

private:
    MSPEMapper& mapper_;
    int64_t splitCount_ = 0;
};

} // namespace zk
