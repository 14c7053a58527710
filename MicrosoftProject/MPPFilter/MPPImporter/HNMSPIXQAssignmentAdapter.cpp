#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAssignmentAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

namespace zk {

HNMSPIXQAssignmentAdapter::HNMSPIXQAssignmentAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleAssignmentReader>(reader, "MSPIXQAssignmentAdapter"))
{
}

HNMSPISingleAssignmentReader* HNMSPIXQAssignmentAdapter::typedReader() const
{
    return static_cast<HNMSPISingleAssignmentReader*>(reader());
}

ValueArray HNMSPIXQAssignmentAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    if (!components.empty() && components[0].name == "TimephasedData") {
        xqAssertNoPredicate(components[0]);
        xqAssertSingleComponent(components, xquery);
        return xqObjectValues(typedReader()->timephasedDataReaders());
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

std::optional<std::string> HNMSPIXQAssignmentAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleAssignmentReader* assignment = typedReader();
    if (xquery == "ResourceUID" || xquery == "TaskUID") {
        int32_t number = -1;
        bool found = xquery == "ResourceUID" ? assignment->assignmentResourceUID(&number, error)
                                             : assignment->assignmentTaskUID(&number, error);
        return found ? std::optional(xqDecimal(number)) : std::nullopt;
    }
    using Getter = bool (HNMSPISingleAssignmentReader::*)(double*, Error*) const;
    Getter getter = xquery == "Work"            ? &HNMSPISingleAssignmentReader::assignmentWork
                    : xquery == "ActualWork"    ? &HNMSPISingleAssignmentReader::assignmentActualWork
                    : xquery == "RemainingWork" ? &HNMSPISingleAssignmentReader::assignmentRemainingWork
                                                : nullptr;
    if (getter) {
        double seconds = 0;
        if (!(assignment->*getter)(&seconds, error))
            return std::nullopt;
        return xqMspdiDuration(seconds);
    }
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

int64_t HNMSPIXQAssignmentAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleAssignmentReader* assignment = typedReader();
    int32_t number = -1;
    if (xquery == "ResourceUID")
        return assignment->assignmentResourceUID(&number, error) ? number : 0;
    if (xquery == "TaskUID")
        return assignment->assignmentTaskUID(&number, error) ? number : 0;
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

double HNMSPIXQAssignmentAdapter::floatValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleAssignmentReader* assignment = typedReader();
    double value = 0;
    // The collection reader gives percent; MSPDI counts one full unit as 1.
    if (xquery == "Units")
        return assignment->assignmentUnits(&value, error) ? value / 100.0 : 0.0;
    if (xquery == "Cost")
        return assignment->assignmentCost(&value, error) ? value : 0.0;
    return HNMSPIXQAdapter::floatValueForXQuery(xquery, error);
}

} // namespace zk
