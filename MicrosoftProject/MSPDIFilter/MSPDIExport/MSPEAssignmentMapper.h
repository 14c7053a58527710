#pragma once
// Assignments of the MSPDI export: one `Assignment` element per plan
// assignment of a task, with the task's dates and its duration's share of
// work by the assignment's units; a task without resources gets one
// assignment to no resource (UID -65535).

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"

#include <cstdint>
#include <string>

namespace zk {

class MSPEMapper;

class MSPEAssignmentMapper {
public:
    // Checks every assignment of the task: each names a resource of the
    // scenario, which has a type.
    MSPEAssignmentMapper(MSPEMapper& mapper, MSPENode zklxTask);

    // A new element outside the tree.
    MSPENode newAssignmentFromZKLXAssignment(MSPENode assignment);
    static MSPENode newDummyAssignmentForTaskId(const std::string& taskId, int64_t* assignmentUID,
                                                MSPEMapper& mapper);
    int64_t UID() const { return UID_; }
    void setUID(int64_t uid) { UID_ = uid; }

private:
    MSPEMapper& mapper_;
    int64_t UID_ = 0;
    std::string zklxTaskId_;
    double staffUnits_ = 0;
    double equipmentUnits_ = 0;
    double materialUnits_ = 0;
    double groupUnits_ = 0;
};

} // namespace zk
