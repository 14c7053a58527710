#pragma once
// One resource on one task, with its baselines and, for a split task, its
// work phases. Work in seconds, costs in currency units, units scaled so
// that 10000 is 100 %.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMPPTask;
class HNMPPResource;

struct HNMPPAssignmentBaseline {
    double work = 0;
    double cost = 0;
    std::optional<SystemDate> start;
    std::optional<SystemDate> finish;
    int64_t number = 0;
    std::optional<std::string> name;
};

// Shifts are working minutes on the project's standard calendar from the
// start of the assignment's first phase; the file holds them in 80ths of a
// minute, so a piece that starts or ends within a minute keeps its seconds.
struct HNMPPAssignmentPhase {
    double startShift = 0;
    double finishShift = 0;
    double work = 0;
    double workPerDay = 8.0;
};

struct HNMPPAssignment {
    HNMPPGuid GUID = newRandomMPPGuid();
    uint64_t ID = 0;
    HNMPPTask* task = nullptr;         // not owned
    HNMPPResource* resource = nullptr; // not owned; none for an unassigned task
    double work = 0, actualWork = 0, remainingWork = 0;
    double assignmentUnits = 10000;
    double cost = 0, actualCost = 0, remainingCost = 0;
    std::optional<SystemDate> creationDate, startDate, finishDate, leveledStart, stopDate, resumeDate;
    std::vector<HNMPPAssignmentBaseline> baselines;
    std::optional<HNMPPAssignmentBaseline> baseline0;
    std::vector<HNMPPAssignmentPhase> assignmentPhases;
    std::optional<std::string> notes;
    double levelingDelay = 0;
};

} // namespace zk
