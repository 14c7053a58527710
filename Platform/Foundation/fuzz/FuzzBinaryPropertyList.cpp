// Reads arbitrary bytes as a binary property list; whatever reads must write
// again and read back to an equal value.

#include "Platform/Foundation/PropertyList.h"

#include <cmath>
#include <cstdlib>

using namespace zk;

namespace {
// NaN reals make Value equality fail; they are checked by the tests.
bool holdsNaN(const Value& v)
{
    if (v.isReal())
        return std::isnan(v.doubleValue());
    if (v.isDate())
        return std::isnan(v.dateValue().timeIntervalSinceReferenceDate);
    for (const Value& e : v.arrayValue())
        if (holdsNaN(e))
            return true;
    for (const auto& [k, e] : v.dictionaryValue())
        if (holdsNaN(e))
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Data data(bytes, bytes + size);
    Error error;
    std::optional<Value> value = propertyListFromBinaryData(data, &error);
    if (!value)
        return 0;
    std::optional<Data> again = binaryPropertyListData(*value, &error);
    if (!again)
        std::abort();
    std::optional<Value> back = propertyListFromBinaryData(*again, &error);
    if (!back || (!holdsNaN(*value) && !(*back == *value)))
        std::abort();
    return 0;
}
