#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTimephasedDataAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimephasedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQTimephasedDataAdapter::HNMSPIXQTimephasedDataAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleTimephasedDataReader>(reader, "MSPIXQTimephasedDataAdapter"))
{
}

HNMSPISingleTimephasedDataReader* HNMSPIXQTimephasedDataAdapter::typedReader() const
{
    return static_cast<HNMSPISingleTimephasedDataReader*>(reader());
}

std::optional<std::string> HNMSPIXQTimephasedDataAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "Finish")
        return xqDateText(typedReader()->endDate());
    if (xquery == "Start")
        return xqDateText(typedReader()->startDate());
    if (xquery == "Value")
        return xqMspdiDuration(typedReader()->duration());
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

} // namespace zk
