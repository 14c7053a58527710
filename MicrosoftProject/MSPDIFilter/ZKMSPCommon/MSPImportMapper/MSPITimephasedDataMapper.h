#pragma once
// Split pieces of one MSPDI task from the timephased work of its
// assignments. The runs of each assignment are sorted and merged where they
// touch or overlap; when two or more separate runs remain in all, each
// becomes one "task" piece carrying the resource whose work it holds.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <vector>

namespace zk {

class HNMSPEScheduleCalendar;
class MSPIMapper;
class MSPIProjectMapper;

// One run of timephased work.
struct MSPITimephasedDataInfo {
    int64_t type = 0;
    std::optional<SystemDate> startDate;
    std::optional<SystemDate> endDate;
    double duration = 0;
    double workScale = 0;
    std::vector<int64_t> resourceUIDs;
    int64_t spanID = 0;
};

class MSPITimephasedDataMapper {
public:
    MSPITimephasedDataMapper(MSPIMapper& mapper, MSPIProjectMapper& projectMapper)
        : mapper_(mapper), projectMapper_(projectMapper)
    {
    }

    // `assignments` are the task's "Assignment" elements in document order.
    // Empty when the task does not split.
    std::vector<Ref<HNMSPCXMLElement>> newSplitTasksFromMspdiTask(HNMSPCXMLElement& task,
                                                                  const std::vector<Ref<HNMSPCXMLElement>>& assignments);
    // The latest end among the pieces made, in seconds since the reference date.
    std::optional<double> taskEndDate() const { return taskEndDate_; }

private:
    bool buildTimechunks(std::vector<MSPITimephasedDataInfo>& chunks, HNMSPCXMLElement& assignment);
    void makeChildSplits(std::vector<Ref<HNMSPCXMLElement>>& splits, const std::vector<MSPITimephasedDataInfo>& chunks);
    bool isAcceptedType(int64_t type) const;

    MSPIMapper& mapper_;
    MSPIProjectMapper& projectMapper_;
    std::string mspTaskName_;
    std::optional<double> taskEndDate_;
    const HNMSPEScheduleCalendar* scheduleCalendar_ = nullptr;
    int64_t spanIndex_ = 0;
};

} // namespace zk
