#pragma once
// The path-query adapter of a resource: "ExtendedAttribute" objects and the
// resource's values. Names it does not know go to the base (the not-ported
// error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleResourceReader;

class HNMSPIXQResourceAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQResourceAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQResourceAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::floatValueForXQuery;
    double floatValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::boolValueForXQuery;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleResourceReader* typedReader() const;
};

} // namespace zk
