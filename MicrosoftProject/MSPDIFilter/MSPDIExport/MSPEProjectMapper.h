#pragma once
// The project of the MSPDI export: the `Project` element's settings from the
// scenario and the table of contents, the scheduled information of every
// task, and the walks over the resource tree and the task tree that hand
// each element to the resource, task and assignment exports.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEScheduledTaskInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class MSPEMapper;

class MSPEProjectMapper {
public:
    explicit MSPEProjectMapper(MSPEMapper& mapper);

    // Fills the frame's `Project` element from the scenario.
    void newProjectFromZKLXScenario(MSPENode scenario);

    MSPENode zklxScenario() const { return zklxScenario_; }
    bool scheduleFromStart() const { return scheduleFromStart_; }
    int64_t minTaskPriortiy() const { return minTaskPriortiy_; }
    int64_t maxTaskPriortiy() const { return maxTaskPriortiy_; }
    const MSPEScheduledTaskInfo* scheduledTask(const std::string& id) const;
    std::map<std::string, std::string>& taskUidToIdMap() { return taskUidToIdMap_; }
    std::map<std::string, std::string>& resourceUidToIdMap() { return resourceUidToIdMap_; }
    // The scenario's task and resource of an id (the last one when several
    // share it), or null.
    MSPENode taskById(const std::string& id) const;
    MSPENode resourceById(const std::string& id) const;

private:
    void addZklxResource(MSPENode resource, MSPENode parentResource, MSPENode toResources,
                         const std::optional<std::string>& groupName);
    void addZklxTask(MSPENode task, MSPENode parentTask, MSPENode toTasks, int64_t atLevel, MSPENode assignments);
    void addZklxAssignments(const std::vector<MSPENode>& zklxAssignments, MSPENode zklxTask,
                            const std::vector<MSPENode>& timephasedData, MSPENode toAssignments);

    MSPEMapper& mapper_;
    MSPENode zklxScenario_ = nullptr;
    bool scheduleFromStart_ = true;
    std::string zklxProjectStartDate_;
    std::string zklxProjectFinishDate_;
    int64_t minTaskPriortiy_ = 0;
    int64_t maxTaskPriortiy_ = 0;
    std::map<std::string, std::unique_ptr<MSPEScheduledTaskInfo>> scheduledTasks_;
    std::map<std::string, std::string> taskUidToIdMap_;
    std::map<std::string, std::string> resourceUidToIdMap_;
    int64_t unnamedGroupsCount_ = 0;
    std::map<std::string, MSPENode> tasksById_;
    std::map<std::string, MSPENode> resourcesById_;
};

} // namespace zk
