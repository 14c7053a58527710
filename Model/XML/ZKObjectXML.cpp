#include "Model/XML/ZKObjectXML.h"

#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

const char* const ZKFreezeDriedComputeXMLFlag = "ZKFreezeDriedComputeXMLFlag";

Ref<ZKDateTime> readDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName)
{
    std::optional<SystemDate> date = readNSDateStoringWithKey(receiver, key, fromCursor, elementName);
    return date ? make<ZKDateTime>(*date) : nullptr;
}

void writeDate(const Ref<ZKDateTime>& date, VFXMLDocument& document, std::string_view elementName)
{
    if (date)
        document.appendElementContainingDate(elementName, date->nsDate());
}

Value writeDate(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    if (value.isDate())
        document.appendElementContainingDate(elementName, value.dateValue());
    return value;
}

} // namespace zk
