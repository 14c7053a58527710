#pragma once
// A dependency between two tasks: task1 depends on task2 (task2 is the
// predecessor). The lag is in seconds, or in percent when isPercentage.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class HNMPPTask;

struct HNMPPConstraint {
    HNMPPGuid GUID = newRandomMPPGuid();
    bool isPercentage = false;
    bool isElapsedDuration = false;
    int32_t constraintType = 0; // 0 FF, 1 FS, 2 SF, 3 SS
    uint64_t ID = 0;
    HNMPPTask* task1 = nullptr; // successor, owned by the project
    HNMPPTask* task2 = nullptr; // predecessor, owned by the project
    double lag = 0;
    std::optional<SystemDate> elapsedLeadTimeEndDate;
    std::optional<std::string> task1ID;
    std::optional<std::string> task2ID;
};

} // namespace zk
