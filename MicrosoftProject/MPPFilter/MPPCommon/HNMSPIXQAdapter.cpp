#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"

namespace zk {

namespace {

void notPorted(Error* error, int line)
{
    if (error)
        *error = notPortedXQueryError(__FILE__, line, "Must implement in subclass.");
}

} // namespace

void HNMSPIXQAdapter::parseXQuery(std::string_view xquery, std::vector<MSPXQComponent>& components) const
{
    MSPXQParser::sharedXQParser().parseXQuery(xquery, components);
}

std::string HNMSPIXQAdapter::stringFromXQComponents(const std::vector<MSPXQComponent>& components, size_t location,
                                                    size_t length) const
{
    std::string path;
    if (location >= components.size())
        return path;
    size_t end = (length == 0 || length > components.size() - location) ? components.size() : location + length;
    for (size_t i = location; i < end; ++i) {
        if (i > location)
            path += '/';
        path += components[i].name;
    }
    return path;
}

ValueArray HNMSPIXQAdapter::objectsForXQuery(std::string_view, Error* error)
{
    notPorted(error, __LINE__);
    return {};
}

ValueArray HNMSPIXQAdapter::objectsForXQuery(std::string_view, const ValueDictionary&, Error* error)
{
    notPorted(error, __LINE__);
    return {};
}

Value HNMSPIXQAdapter::singleObjectForXQuery(std::string_view xquery, Error* error)
{
    ValueArray objects = objectsForXQuery(xquery, error);
    return objects.empty() ? Value() : objects.front();
}

Value HNMSPIXQAdapter::singleObjectForXQuery(std::string_view, const ValueDictionary&, Error* error)
{
    notPorted(error, __LINE__);
    return {};
}

std::optional<std::string> HNMSPIXQAdapter::stringValueForXQuery(std::string_view, Error* error)
{
    notPorted(error, __LINE__);
    return std::nullopt;
}

std::optional<std::string> HNMSPIXQAdapter::stringValueForXQuery(std::string_view, const ValueDictionary&,
                                                                 Error* error)
{
    notPorted(error, __LINE__);
    return std::nullopt;
}

int64_t HNMSPIXQAdapter::intValueForXQuery(std::string_view, Error* error)
{
    notPorted(error, __LINE__);
    return 0;
}

int64_t HNMSPIXQAdapter::intValueForXQuery(std::string_view, const ValueDictionary&, Error* error)
{
    notPorted(error, __LINE__);
    return 0;
}

double HNMSPIXQAdapter::floatValueForXQuery(std::string_view, Error* error)
{
    notPorted(error, __LINE__);
    return 0.0;
}

double HNMSPIXQAdapter::floatValueForXQuery(std::string_view, const ValueDictionary&, Error* error)
{
    notPorted(error, __LINE__);
    return 0.0;
}

bool HNMSPIXQAdapter::boolValueForXQuery(std::string_view, Error* error)
{
    notPorted(error, __LINE__);
    return false;
}

bool HNMSPIXQAdapter::boolValueForXQuery(std::string_view, const ValueDictionary&, Error* error)
{
    notPorted(error, __LINE__);
    return false;
}

} // namespace zk
