#pragma once
// Turns one MSPDI "Assignment" into a plan "assignment" element: the
// resource it names and its units.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

namespace zk {

class MSPIMapper;

class MSPIAssignmentMapper {
public:
    explicit MSPIAssignmentMapper(MSPIMapper& mapper) : mapper_(mapper) {}
    Ref<HNMSPCXMLElement> newAssignmentFromMSPAssignment(HNMSPCXMLElement& assignment);

private:
    MSPIMapper& mapper_;
};

} // namespace zk
