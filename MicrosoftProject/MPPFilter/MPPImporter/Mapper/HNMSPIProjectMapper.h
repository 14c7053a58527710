#pragma once
// Assembles one plan scenario from one MS Project project: the project
// settings, the hidden top resource with the project schedule, the
// resources, the hidden top task, the flat list of tasks with the group tree
// as child references, the pieces of split tasks and the assignments inside
// each task. The content of each object comes from the per-object mappers.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIProjectMapper : public HNMSPIObjectMapperBase {
public:
    HNMSPIProjectMapper(HNMSPIMapper& mapper, int64_t* mspTaskMaxId, int64_t* mspResourceMaxId,
                        MSPIUserDataTOCElements& userDataTOCElements);

    // The scenario element; its failures raise.
    Ref<HNMSPCXMLElement> newScenarioFromMSPProject(HNMSPIXQuery& project);

    bool userDataChanged() const { return userDataChanged_; }
    const std::string& mspProjectName() const { return mspProjectName_; }
    const std::optional<std::string>& mspStartDate() const { return mspStartDate_; }
    const std::optional<std::string>& mspFinishDate() const { return mspFinishDate_; }
    // "split-1", "split-2", ...: identifiers of split pieces while they are built.
    std::string getTempSplitTaskID();

    // Inserts a child reference into a group: after its type, static cost,
    // recalculation and earlier children, before its note.
    static void addChildTaskRef(const Ref<HNMSPCXMLElement>& childRef, const Ref<HNMSPCXMLElement>& group);

private:
    using AssignmentMap = std::map<int64_t, ValueArray>;

    Ref<HNMSPCXMLElement> addTopResourceToScenario(HNMSPCXMLElement& scenario, HNMSPIXQuery& project);
    void addMspResources(const ValueArray& resources, HNMSPCXMLElement& scenario, HNMSPCXMLElement& topResource);
    AssignmentMap newAssignmentMapWithMspAssignments(const ValueArray& assignments);
    void buildMspTasks(const ValueArray& tasks, const AssignmentMap& assignmentMap, const ValueArray& resources,
                       HNMSPCXMLElement& scenario, HNMSPCXMLElement& topGroupTask);
    void addMspAssignmentsFromMap(const AssignmentMap& assignmentMap, HNMSPIXQuery& task, HNMSPCXMLElement& element,
                                  const ValueArray& resources);
    void buildTaskGroupsWithTopGroupTask(const Ref<HNMSPCXMLElement>& topGroupTask);

    std::string mspProjectName_;
    Ref<HNMSPCXMLDocument> zklxTemplateXmlDoc_;
    int64_t* mspTaskMaxId_;
    int64_t* mspResourceMaxId_;
    MSPIUserDataTOCElements& userDataTOCElements_;
    bool userDataChanged_ = false;
    bool mspScheduleFromStart_ = true;
    std::optional<std::string> mspStartDate_;
    std::optional<std::string> mspFinishDate_;
    int64_t splitTaskID_ = 0;
    std::vector<int64_t> mspTaskUIDs_;
    std::map<int64_t, Ref<HNMSPCXMLElement>> mspTaskUIDToZklxTaskMap_;
};

} // namespace zk
