#pragma once
// The path-query adapter of a week day: "WorkingTimes/WorkingTime",
// "TimePeriod/FromDate", "TimePeriod/ToDate"; "DayType"; "DayWorking".
// Names it does not know go to the base (the not-ported error).

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

namespace zk {

class HNMSPISingleWeekDayReader;

class HNMSPIXQWeekDayAdapter : public HNMSPIXQAdapter {
public:
    // Throws std::logic_error("MSPIXQWeekDayAdapter: Incorrect reader ...")
    // for a reader of another kind.
    explicit HNMSPIXQWeekDayAdapter(HNMSPIXQResponder* reader);

    using HNMSPIXQAdapter::objectsForXQuery;
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::intValueForXQuery;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    using HNMSPIXQAdapter::boolValueForXQuery;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;

private:
    HNMSPISingleWeekDayReader* typedReader() const;
};

} // namespace zk
