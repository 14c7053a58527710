#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQWorkingTimeAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQWorkingTimeAdapter::HNMSPIXQWorkingTimeAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleWorkingTimeReader>(reader, "MSPIXQWorkingTimeAdapter"))
{
}

HNMSPISingleWorkingTimeReader* HNMSPIXQWorkingTimeAdapter::typedReader() const
{
    return static_cast<HNMSPISingleWorkingTimeReader*>(reader());
}

std::optional<std::string> HNMSPIXQWorkingTimeAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "FromTime")
        return stringWithTimeSpan(typedReader()->fromTimeSpan());
    if (xquery == "ToTime")
        return stringWithTimeSpan(typedReader()->toTimeSpan());
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

} // namespace zk
