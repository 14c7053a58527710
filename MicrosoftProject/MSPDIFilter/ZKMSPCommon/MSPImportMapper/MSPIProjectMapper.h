#pragma once
// Assembles one plan scenario from the MSPDI project: the project-level
// settings, the hidden top resource with the project schedule, the
// resources, the hidden top task, the tasks with their group tree (from
// their outline levels), split pieces and assignments, and the template's
// critical paths.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <map>
#include <string>
#include <vector>

namespace zk {

class MSPIMapper;

class MSPIProjectMapper {
public:
    explicit MSPIProjectMapper(MSPIMapper& mapper) : mapper_(mapper) {}

    // Throws on inconsistent input.
    Ref<HNMSPCXMLElement> newScenarioFromMSPProject(HNMSPCXMLElement& mspProject);

    bool userDataChanged() const { return userDataChanged_; }
    const std::string& mspProjectName() const { return mspProjectName_; }
    const std::string& mspStartDate() const { return mspStartDate_; }
    const std::string& mspFinishDate() const { return mspFinishDate_; }
    std::string getTempSplitTaskID() { return "split-" + std::to_string(++splitTaskID_); }

    // Inserts a child reference after the group's type, costs or former
    // children and before its note.
    static void addChildTaskRef(const Ref<HNMSPCXMLElement>& childRef, HNMSPCXMLElement* group);

private:
    using AssignmentMap = std::map<int64_t, std::vector<Ref<HNMSPCXMLElement>>>;

    Ref<HNMSPCXMLElement> addTopResourceToScenario(HNMSPCXMLElement& scenario);
    void addMspResources(const std::vector<Ref<HNMSPCXMLElement>>& resources, HNMSPCXMLElement& scenario,
                         HNMSPCXMLElement& topGroupResource);
    AssignmentMap newAssignmentMapWithMspAssignments(const std::vector<Ref<HNMSPCXMLElement>>& assignments);
    void buildMspTasks(const std::vector<Ref<HNMSPCXMLElement>>& tasks, const AssignmentMap& assignmentMap,
                       HNMSPCXMLElement& scenario, HNMSPCXMLElement& topGroupTask);
    void processSplitTasks(const std::vector<Ref<HNMSPCXMLElement>>& splitTasks, HNMSPCXMLElement& task,
                           const std::optional<double>& taskEndDate,
                           std::vector<Ref<HNMSPCXMLElement>>& zklxSplitTasks);
    void addMspAssignmentsFromMap(const AssignmentMap& assignmentMap, HNMSPCXMLElement& mspdiTask,
                                  HNMSPCXMLElement& toTask);

    MSPIMapper& mapper_;
    std::string mspProjectName_;
    std::string mspStartDate_;
    std::string mspFinishDate_;
    bool mspScheduleFromStart_ = true;
    bool userDataChanged_ = false;
    int64_t splitTaskID_ = 0;
};

} // namespace zk
