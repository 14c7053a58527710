#pragma once
// The path-query adapter of a working time: "FromTime", "ToTime" as
// "H:MM:SS". Names it does not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleWorkingTimeReader;

class HNMSPIXQWorkingTimeAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQWorkingTimeAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQWorkingTimeAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleWorkingTimeReader* typedReader() const;
};

} // namespace zk
