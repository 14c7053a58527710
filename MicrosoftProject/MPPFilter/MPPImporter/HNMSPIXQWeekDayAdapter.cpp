#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQWeekDayAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWeekDayReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQWeekDayAdapter::HNMSPIXQWeekDayAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleWeekDayReader>(reader, "MSPIXQWeekDayAdapter"))
{
}

HNMSPISingleWeekDayReader* HNMSPIXQWeekDayAdapter::typedReader() const
{
    return static_cast<HNMSPISingleWeekDayReader*>(reader());
}

ValueArray HNMSPIXQWeekDayAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    HNMSPISingleWeekDayReader* weekDay = typedReader();
    if (components.size() >= 2 && components[0].name == "WorkingTimes") {
        xqAssertNoPredicate(components[0]);
        if (components[1].name == "WorkingTime")
            return xqObjectValues(weekDay->workingTimeReaders());
    } else if (components.size() >= 2 && components[0].name == "TimePeriod") {
        xqAssertNoPredicate(components[0]);
        const std::string& field = components[1].name;
        if (field == "FromDate" || field == "ToDate") {
            SystemDate date;
            bool found = field == "FromDate" ? weekDay->weekDayTimePeriodFromDate(&date, error)
                                             : weekDay->weekDayTimePeriodToDate(&date, error);
            if (!found)
                return {};
            return {Value(xqDateText(date))};
        }
    } else if (!components.empty() && (components[0].name == "WorkingTimes" || components[0].name == "TimePeriod")) {
        xqAssertNoPredicate(components[0]);
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

int64_t HNMSPIXQWeekDayAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "DayType")
        return typedReader()->dayType();
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

bool HNMSPIXQWeekDayAdapter::boolValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "DayWorking") {
        bool working = false;
        return typedReader()->weekDayDayWorking(&working, error) && working;
    }
    return HNMSPIXQAdapter::boolValueForXQuery(xquery, error);
}

} // namespace zk
