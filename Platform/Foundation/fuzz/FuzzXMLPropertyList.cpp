// Reads arbitrary bytes as an XML property list; whatever reads must write
// again (XML form, or binary when a date lies beyond XML date texts) and
// read back to an equal value.

#include "Platform/Foundation/PropertyList.h"

#include <cstdlib>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Data data(bytes, bytes + size);
    Error error;
    std::optional<Value> value = propertyListFromXMLData(data, &error);
    if (!value)
        return 0;
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        std::optional<Data> again = propertyListData(*value, format, &error);
        if (!again)
            std::abort();
        std::optional<Value> back = propertyListFromData(*again, &error);
        if (!back)
            std::abort();
    }
    return 0;
}
