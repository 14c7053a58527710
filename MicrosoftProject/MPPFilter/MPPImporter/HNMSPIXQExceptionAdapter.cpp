#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQExceptionAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTimePeriodReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleWorkingTimeReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQExceptionAdapter::HNMSPIXQExceptionAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleExceptionReader>(reader, "MSPIXQExceptionAdapter"))
{
}

HNMSPISingleExceptionReader* HNMSPIXQExceptionAdapter::typedReader() const
{
    return static_cast<HNMSPISingleExceptionReader*>(reader());
}

ValueArray HNMSPIXQExceptionAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    HNMSPISingleExceptionReader* exception = typedReader();
    if (!components.empty() && components[0].name == "TimePeriod") {
        xqAssertNoPredicate(components[0]);
        if (components.size() == 1) {
            if (HNMSPISingleTimePeriodReader* period = exception->timePeriodReader())
                return {Value(Ref<Object>(period))};
            return {};
        }
        const std::string& field = components[1].name;
        if (field == "FromDate" || field == "ToDate") {
            SystemDate date;
            bool found = field == "FromDate" ? exception->exceptionTimePeriodFromDate(&date, nullptr)
                                             : exception->exceptionTimePeriodToDate(&date, nullptr);
            if (!found)
                return {};
            return {Value(xqDateText(date))};
        }
    } else if (!components.empty() && components[0].name == "WorkingTimes") {
        xqAssertNoPredicate(components[0]);
        if (components.size() >= 2 && components[1].name == "WorkingTime")
            return xqObjectValues(exception->workingTimeReaders());
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

} // namespace zk
