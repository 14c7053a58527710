#pragma once
// The path-query adapter of a predecessor link: "LagFormat", "LinkLag",
// "PredecessorUID", "Type" as integers. Names it does not know go to the
// base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISinglePredecessorLinkReader;

class HNMSPIXQPredecessorLinkAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQPredecessorLinkAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQPredecessorLinkAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISinglePredecessorLinkReader* typedReader() const;
};

} // namespace zk
