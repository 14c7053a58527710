#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimePeriodReader.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTimePeriodAdapter.h"

namespace zk {

std::string HNMSPISingleTimePeriodReader::description() const
{
    return "HNMSPISingleTimePeriodReader fromDate=" + stringWithDateTime(fromDate_) +
           " toDate=" + stringWithDateTime(toDate_);
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleTimePeriodReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQTimePeriodAdapter>(this);
}

} // namespace zk
