#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"

#include "Platform/Foundation/Error.h"

namespace zk {

std::optional<std::string> mspQueryText(HNMSPIXQuery& node, std::string_view path)
{
    Error error;
    std::optional<std::string> text = node.stringValueForXQuery(path, &error);
    return error.isSet() ? std::nullopt : text;
}

std::optional<int64_t> mspQueryInt(HNMSPIXQuery& node, std::string_view path)
{
    Error error;
    int64_t value = node.intValueForXQuery(path, &error);
    return error.isSet() ? std::nullopt : std::optional<int64_t>(value);
}

std::optional<double> mspQueryFloat(HNMSPIXQuery& node, std::string_view path)
{
    Error error;
    double value = node.floatValueForXQuery(path, &error);
    return error.isSet() ? std::nullopt : std::optional<double>(value);
}

std::optional<bool> mspQueryBool(HNMSPIXQuery& node, std::string_view path)
{
    Error error;
    bool value = node.boolValueForXQuery(path, &error);
    return error.isSet() ? std::nullopt : std::optional<bool>(value);
}

} // namespace zk
