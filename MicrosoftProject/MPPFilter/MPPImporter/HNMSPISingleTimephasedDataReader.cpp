#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimephasedDataReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTimephasedDataAdapter.h"

namespace zk {

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleTimephasedDataReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQTimephasedDataAdapter>(this);
}

} // namespace zk
