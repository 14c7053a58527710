#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

namespace zk {

namespace {

// The fixed GUID of the default resource and its calendar.
constexpr HNMPPGuid kDefaultResourceGuid = {0x7E, 0x8B, 0xCB, 0xA0, 0x8C, 0x2A, 0x6D, 0x43,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};

} // namespace

HNMPPProject::HNMPPProject()
{
    taskType = 1;
    standardCalendar = std::make_shared<HNMPPCalendar>();
    standardCalendar->ID = 0;
    standardCalendar->name = "Standard";
    auto defaultCalendar = std::make_shared<HNMPPCalendar>(kDefaultResourceGuid);
    defaultCalendar->baseCalendar = standardCalendar;
    defaultCalendar->ID = 1;
    defaultResource = std::make_shared<HNMPPResource>(kDefaultResourceGuid);
    defaultResource->calendar = defaultCalendar;
}

const std::set<uint32_t>& HNMPPProject::assignmentIDsSet()
{
    if (!assignmentIDs_) {
        assignmentIDs_.emplace();
        for (const auto& assignment : assignments)
            assignmentIDs_->insert(uint32_t(assignment->ID));
    }
    return *assignmentIDs_;
}

const std::map<uint32_t, HNMPPAssignment*>& HNMPPProject::idToAssignmentMap()
{
    if (!assignmentsByID_) {
        assignmentsByID_.emplace();
        for (const auto& assignment : assignments)
            (*assignmentsByID_)[uint32_t(assignment->ID)] = assignment.get();
    }
    return *assignmentsByID_;
}

} // namespace zk
