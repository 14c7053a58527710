#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQResourceAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

#include <cstdio>

namespace zk {

namespace {

std::string amountText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.2f", value);
    return buffer;
}

} // namespace

HNMSPIXQResourceAdapter::HNMSPIXQResourceAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleResourceReader>(reader, "MSPIXQResourceAdapter"))
{
}

HNMSPISingleResourceReader* HNMSPIXQResourceAdapter::typedReader() const
{
    return static_cast<HNMSPISingleResourceReader*>(reader());
}

ValueArray HNMSPIXQResourceAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    if (!components.empty() && components[0].name == "ExtendedAttribute") {
        xqAssertNoPredicate(components[0]);
        std::vector<Ref<HNMSPISingleExtendedAttribute>> fields;
        typedReader()->resourceCustomFields(&fields, nullptr);
        xqAssertSingleComponent(components, xquery);
        return xqObjectValues(fields);
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

std::optional<std::string> HNMSPIXQResourceAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleResourceReader* resource = typedReader();
    using TextGetter = bool (HNMSPISingleResourceReader::*)(std::string*, Error*) const;
    TextGetter text = xquery == "EmailAddress" ? &HNMSPISingleResourceReader::resourceEmailAddress
                      : xquery == "Name"       ? &HNMSPISingleResourceReader::resourceName
                      : xquery == "Notes"      ? &HNMSPISingleResourceReader::resourceNotes
                                               : nullptr;
    if (text) {
        std::string value;
        if (!(resource->*text)(&value, error))
            return std::nullopt;
        return value;
    }
    if (xquery == "ID" || xquery == "UID") {
        int32_t number = 0;
        bool found = xquery == "ID" ? resource->resourceID(&number, error) : resource->resourceUID(&number, error);
        return found ? std::optional(xqDecimal(number)) : std::nullopt;
    }
    if (xquery == "CostPerUse" || xquery == "StandardRate") {
        double amount = 0;
        bool found = xquery == "CostPerUse" ? resource->resourceCostPerUse(&amount, error)
                                            : resource->resourceStandardRate(&amount, error);
        return found ? std::optional(amountText(amount)) : std::nullopt;
    }
    if (xquery == "AvailableFrom" || xquery == "AvailableTo") {
        SystemDate date;
        bool found = xquery == "AvailableFrom" ? resource->resourceAvailableFrom(&date, error)
                                               : resource->resourceAvailableTo(&date, error);
        return found ? std::optional(xqDateText(date)) : std::nullopt;
    }
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

int64_t HNMSPIXQResourceAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleResourceReader* resource = typedReader();
    if (xquery == "CalendarUID") {
        int32_t uid = -1;
        return resource->resourceCalendarUID(&uid, error) ? uid : -1;
    }
    if (xquery == "Type") {
        // MSPDI counts work resources as 1; the stored code 0 is a work
        // resource.
        int16_t type = -1;
        return resource->resourceType(&type, error) && type == 0 ? 1 : 0;
    }
    if (xquery == "UID") {
        int32_t uid = 0;
        return resource->resourceUID(&uid, error) ? uid : 0;
    }
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

double HNMSPIXQResourceAdapter::floatValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleResourceReader* resource = typedReader();
    double value = 0;
    if (xquery == "CostPerUse")
        return resource->resourceCostPerUse(&value, error) ? value : 0.0;
    if (xquery == "StandardRate")
        return resource->resourceStandardRate(&value, error) ? value : 0.0;
    // The collection reader gives percent; MSPDI counts one full unit as 1.
    if (xquery == "MaxUnits")
        return resource->resourceMaxUnits(&value, error) ? value / 100.0 : 0.0;
    return HNMSPIXQAdapter::floatValueForXQuery(xquery, error);
}

bool HNMSPIXQResourceAdapter::boolValueForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "IsCostResource") {
        bool flag = false;
        return typedReader()->resourceIsCostResource(&flag, error) && flag;
    }
    return HNMSPIXQAdapter::boolValueForXQuery(xquery, error);
}

} // namespace zk
