#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQWorkingTimeAdapter.h"

namespace zk {

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleWorkingTimeReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQWorkingTimeAdapter>(this);
}

} // namespace zk
