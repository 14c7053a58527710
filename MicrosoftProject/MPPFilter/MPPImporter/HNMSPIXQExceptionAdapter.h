#pragma once
// The path-query adapter of a calendar exception: "TimePeriod",
// "TimePeriod/FromDate", "TimePeriod/ToDate" and
// "WorkingTimes/WorkingTime". Names it does not know go to the base (the
// not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleExceptionReader;

class HNMSPIXQExceptionAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQExceptionAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQExceptionAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleExceptionReader* typedReader() const;
};

} // namespace zk
