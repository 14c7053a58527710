#pragma once
// The pieces of a split task. MS Project keeps a split task as one task whose
// assignments carry runs of timephased work; this mapper gathers the runs of
// all the task's assignments, merges runs that touch or overlap, and answers
// one "task" element per remaining run when at least two remain.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPEScheduleCalendar;

// One run of timephased work.
class MSPITimephasedDataInfo {
public:
    // Dates and the duration are MSPDI texts; a missing duration is 0 seconds.
    MSPITimephasedDataInfo(std::string taskName, int64_t type, std::string_view startDate, std::string_view endDate,
                           std::optional<std::string_view> duration);

    const std::string& taskName() const { return taskName_; }
    int64_t type() const { return type_; }
    const std::optional<SystemDate>& startDate() const { return startDate_; }
    const std::optional<SystemDate>& endDate() const { return endDate_; }
    double duration() const { return duration_; }
    double workScale() const { return workScale_; }
    void setStartDate(std::optional<SystemDate> date) { startDate_ = date; }
    void setEndDate(std::optional<SystemDate> date) { endDate_ = date; }
    void setDuration(double duration) { duration_ = duration; }
    void setWorkScale(double scale) { workScale_ = scale; }
    bool isEqualTimeSpan(const MSPITimephasedDataInfo& other) const;

private:
    std::string taskName_;
    int64_t type_;
    std::optional<SystemDate> startDate_;
    std::optional<SystemDate> endDate_;
    double duration_ = 0;
    double workScale_ = 0;
};

class HNMSPITimephasedDataMapper : public HNMSPIObjectMapperBase {
public:
    using HNMSPIObjectMapperBase::HNMSPIObjectMapperBase;

    // Empty when the task does not split.
    std::vector<Ref<HNMSPCXMLElement>> newSplitTasksFromMspdiTask(HNMSPIXQuery& task);
    // The latest end among the pieces made.
    const std::optional<SystemDate>& taskEndDate() const { return taskEndDate_; }

    // The runs merged: sorted by start (longer first on equal starts), runs
    // of no work dropped, touching runs joined with their work added and
    // overlapping runs joined with the working time of their union.
    static std::vector<MSPITimephasedDataInfo> mergedRuns(std::vector<MSPITimephasedDataInfo> runs,
                                                          const HNMSPEScheduleCalendar& calendar);

private:
    std::optional<SystemDate> taskEndDate_;
};

} // namespace zk
