#pragma once
// The task records of the MPP object model: one task, its baselines and the
// project record, which is itself a task (the project summary task) and owns
// every other record of an export run. Work, durations and delays are in
// seconds, costs in currency units, percentages fractions (1.0 = 100 %).
// The writers decide what is stored and how.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCustomField.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMPPCalendar;

struct HNMPPTaskBaseline {
    double duration = 0;
    double work = 0;
    std::optional<SystemDate> start;
    std::optional<SystemDate> finish;
    double cost = 0;
    double fixedCost = 0;
    int64_t number = 0; // the plan's baseline position, 0 for the first
    std::optional<std::string> name;
};

class HNMPPTask {
public:
    HNMPPTask() : GUID(newRandomMPPGuid()) {}
    virtual ~HNMPPTask() = default;
    HNMPPTask(const HNMPPTask&) = delete;
    HNMPPTask& operator=(const HNMPPTask&) = delete;

    HNMPPGuid GUID;
    int32_t taskType = 0;
    bool estimated = true;
    bool ignoreResourceCalendar = false;
    bool milestone = false;
    bool levelingCanSplit = true;
    bool baselineSetted = false;
    bool hasSplits = false;
    bool effortDriven = false;
    int32_t constraintType = 0;   // 4 = start no earlier than
    int32_t durationTimeUnit = 7; // an even code marks an elapsed duration
    std::optional<SystemDate> createDate;
    std::optional<SystemDate> startDate;
    std::optional<SystemDate> endDate;
    HNMPPCustomFieldValues customFieldValues;
    std::vector<HNMPPTaskBaseline> baselines;
    std::shared_ptr<HNMPPCalendar> calendar;
    std::optional<HNMPPTaskBaseline> baseline0;
    std::optional<SystemDate> leveledStart;
    std::optional<SystemDate> preleveledStart;
    std::optional<SystemDate> preleveledFinish;
    std::optional<std::string> title;
    std::optional<std::string> notes;
    std::optional<SystemDate> actualStart;
    std::optional<SystemDate> stop;
    std::optional<SystemDate> resume;
    std::optional<SystemDate> constraintDate;
    uint64_t ID = 0; // also the unique ID in the file
    uint64_t outlineLevel = 0;
    uint64_t priority = 500;
    HNMPPTask* parent = nullptr; // not owned
    double work = 0, remainingWork = 0, actualWork = 0;
    double duration = 0, actualDuration = 0, remainingDuration = 0;
    double levelingDelay = 0;
    double percentComplete = 0, workPercentComplete = 0;
    double cost = 0, fixedCost = 0, actualCost = 0, remainingCost = 0;
};

} // namespace zk
