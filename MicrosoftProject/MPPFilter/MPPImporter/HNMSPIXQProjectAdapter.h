#pragma once
// The path-query adapter of the project reader: the root of every query.
// Objects: "Assignments/Assignment", "Calendars/Calendar",
// "Resources/Resource", "Tasks/Task" with their predicates (a UID predicate
// is answered without walking the collection), and
// "Assignments/Assignment[...]/Units" as numbers; values: the project
// properties. Names it does not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPIMPPProjectReader;

class HNMSPIXQProjectAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQProjectAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQProjectAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::boolValueForXQuery;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPIMPPProjectReader* typedReader() const;
};

} // namespace zk
