#pragma once
// The path-query adapter of a piece of timephased work: "Start", "Finish"
// as MSPDI date-times, "Value" as MSPDI duration. Names it does not know go
// to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleTimephasedDataReader;

class HNMSPIXQTimephasedDataAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQTimephasedDataAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQTimephasedDataAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleTimephasedDataReader* typedReader() const;
};

} // namespace zk
