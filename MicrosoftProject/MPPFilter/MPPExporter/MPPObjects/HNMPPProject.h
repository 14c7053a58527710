#pragma once
// The project record of an export run: the project summary task, which owns
// the tasks, resources, calendars, dependencies, assignments and summary
// information. The export mappers fill it; the version-15 writers reshape it
// in their preprocessing and serialise it.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPAssignment.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPConstraint.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPResource.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPTask.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace zk {

struct HNMPPSummaryInformation {
    std::optional<std::string> title, author, keywords, comments, creator, category, manager, company;
};

class HNMPPProject : public HNMPPTask {
public:
    HNMPPProject();

    // IDs (low 32 bits) of the assignments, and assignments by ID; both built
    // on the first call and kept.
    const std::set<uint32_t>& assignmentIDsSet();
    const std::map<uint32_t, HNMPPAssignment*>& idToAssignmentMap();

    bool scheduleFromStart = true;
    bool honorConstraints = true;
    int32_t currencySymbolPosition = 0;
    int32_t durationFormat = 7;
    int32_t weekStartDay = 1;
    int32_t workFormat = 2;
    std::vector<std::shared_ptr<HNMPPTask>> tasks;
    std::vector<std::shared_ptr<HNMPPResource>> resources;
    std::vector<std::shared_ptr<HNMPPCalendar>> baseCalendars;
    std::vector<HNMPPConstraint> constraints;
    std::vector<std::shared_ptr<HNMPPAssignment>> assignments;
    std::vector<std::string> customTaskFieldNames;
    std::vector<std::string> customResourceFieldNames;
    std::shared_ptr<HNMPPCalendar> standardCalendar;
    HNMPPSummaryInformation summaryInfo;
    std::optional<SystemDate> baseline0SaveDate;
    std::vector<std::optional<SystemDate>> baselineSaveDates;
    std::string currencySymbol = "$";
    std::string currencyCode = "USD";
    // Written beside the project's resources, with a calendar of its own.
    std::shared_ptr<HNMPPResource> defaultResource;
    uint64_t currencyDigits = 2;
    uint64_t daysPerMonth = 20;
    uint64_t minutesPerWeek = 2400;
    uint64_t minutesPerDay = 480;

private:
    std::optional<std::set<uint32_t>> assignmentIDs_;
    std::optional<std::map<uint32_t, HNMPPAssignment*>> assignmentsByID_;
};

} // namespace zk
