#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIIdMapper.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"

namespace zk {

std::string MSPIIdMapper::taskIdFromMspdiUID(std::string_view uid) const
{
    if (uid.empty())
        return {};
    if (uid.front() == '-')
        mspiFailure("Invalid format of MSPDI Task ID (can not be negative number): " + std::string(uid));
    return "t" + std::string(uid);
}

std::string MSPIIdMapper::resourceIdFromMspdiUID(std::string_view uid) const
{
    if (uid.empty())
        return {};
    if (uid.front() == '-')
        mspiFailure("Invalid format of MSPDI Resource ID (can not be negative number): " + std::string(uid));
    return "r" + std::string(uid);
}

} // namespace zk
