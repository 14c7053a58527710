#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTimePeriodAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimePeriodReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQTimePeriodAdapter::HNMSPIXQTimePeriodAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleTimePeriodReader>(reader, "MSPIXQTimePeriodAdapter"))
{
}

HNMSPISingleTimePeriodReader* HNMSPIXQTimePeriodAdapter::typedReader() const
{
    return static_cast<HNMSPISingleTimePeriodReader*>(reader());
}

std::optional<std::string> HNMSPIXQTimePeriodAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "FromDate")
        return xqDateText(typedReader()->fromDate());
    if (xquery == "ToDate")
        return xqDateText(typedReader()->toDate());
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

} // namespace zk
