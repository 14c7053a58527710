#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIAssignmentMapper.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"

namespace zk {

Ref<HNMSPCXMLElement> MSPIAssignmentMapper::newAssignmentFromMSPAssignment(HNMSPCXMLElement& assignment)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("assignment");
    if (std::optional<int64_t> resourceUID = mspQueryInt(assignment, "ResourceUID"))
        element->setAttributeWithName("idref", mapper_.idMapper().resourceIdFromMspdiUID(std::to_string(*resourceUID)));
    if (std::optional<double> units = mspQueryFloat(assignment, "Units"))
        element->setAttributeWithName("units", mspFormat("%f", *units));
    return element;
}

} // namespace zk
