#pragma once
// The path-query adapter of an assignment: "TimephasedData" objects;
// "ResourceUID", "TaskUID", work texts, "Units" and "Cost". Names it does
// not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleAssignmentReader;

class HNMSPIXQAssignmentAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQAssignmentAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQAssignmentAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::floatValueForXQuery;
    double floatValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleAssignmentReader* typedReader() const;
};

} // namespace zk
