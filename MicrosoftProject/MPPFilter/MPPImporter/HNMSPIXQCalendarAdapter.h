#pragma once
// The path-query adapter of a calendar: "Exceptions/Exception",
// "WeekDays/WeekDay", "WorkWeeks/WorkWeek" with predicates and further
// components passed on to the members, "/FromDate" and "/ToDate" over all
// of them; "Name", "BaseCalendarUID", "IsBaseCalendar", "UID". Names it
// does not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleCalendarReader;

class HNMSPIXQCalendarAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQCalendarAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQCalendarAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::stringValueForXQuery;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::boolValueForXQuery;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleCalendarReader* typedReader() const;
};

} // namespace zk
