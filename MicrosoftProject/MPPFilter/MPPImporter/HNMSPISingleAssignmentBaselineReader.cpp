#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentBaselineReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include <stdexcept>
#include <string>

namespace zk {

HNMSPISingleAssignmentBaselineReader::HNMSPISingleAssignmentBaselineReader(int32_t assignmentUID,
                                                                           int32_t baselineNumber,
                                                                           HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPIMPPAbsBaselineReader(assignmentUID, baselineNumber)
{
    if (baselineNumber < 0 || baselineNumber > 10)
        throw std::logic_error("Invalid baseline number: " + std::to_string(baselineNumber));
    if (reader)
        MPPPropertyList_ = reader->MPPPropertyList();
}

} // namespace zk
