#pragma once
// The path-query adapter of a time period: "FromDate", "ToDate" as date-
// time texts. Names it does not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleTimePeriodReader;

class HNMSPIXQTimePeriodAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQTimePeriodAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQTimePeriodAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleTimePeriodReader* typedReader() const;
};

} // namespace zk
