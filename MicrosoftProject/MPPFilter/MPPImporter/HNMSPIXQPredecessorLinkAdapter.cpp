#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQPredecessorLinkAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQPredecessorLinkAdapter::HNMSPIXQPredecessorLinkAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISinglePredecessorLinkReader>(reader, "MSPIXQPredecessorLinkAdapter"))
{
}

HNMSPISinglePredecessorLinkReader* HNMSPIXQPredecessorLinkAdapter::typedReader() const
{
    return static_cast<HNMSPISinglePredecessorLinkReader*>(reader());
}

int64_t HNMSPIXQPredecessorLinkAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISinglePredecessorLinkReader* link = typedReader();
    if (xquery == "LagFormat")
        return link->lagFormat();
    if (xquery == "LinkLag")
        return link->lag();
    if (xquery == "PredecessorUID")
        return link->preTaskUID();
    if (xquery == "Type")
        return link->relType();
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

} // namespace zk
