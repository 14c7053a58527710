#pragma once
// Turns one MS Project assignment into one "assignment" element of a plan
// task: the resource's identifier and the units (for a cost resource, the
// cost). The work stays with the task and its timephased data.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"

namespace zk {

class HNMSPIAssignmentMapper : public HNMSPIObjectMapperBase {
public:
    using HNMSPIObjectMapperBase::HNMSPIObjectMapperBase;

    // `resources` are the project's resource readers.
    Ref<HNMSPCXMLElement> newAssignmentFromMSPAssignment(HNMSPIXQuery& assignment, const ValueArray& resources);
};

} // namespace zk
