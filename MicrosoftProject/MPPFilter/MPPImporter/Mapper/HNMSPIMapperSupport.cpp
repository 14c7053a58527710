#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zk {

Ref<HNMSPCXMLElement> mspiChildElement(const HNMSPCXMLNode& parent, std::string_view name)
{
    for (const Ref<HNMSPCXMLNode>& child : parent.children())
        if (child->kind() == HNMSPCXMLElementKind && child->name() == name)
            return Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(child.get()));
    return nullptr;
}

Ref<HNMSPCXMLElement> mspiLastChildElement(const HNMSPCXMLNode& parent, std::string_view name)
{
    Ref<HNMSPCXMLElement> last;
    for (const Ref<HNMSPCXMLNode>& child : parent.children())
        if (child->kind() == HNMSPCXMLElementKind && child->name() == name)
            last = Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(child.get()));
    return last;
}

Ref<HNMSPCXMLElement> mspiChildElementMaking(HNMSPCXMLElement& parent, std::string_view name)
{
    if (Ref<HNMSPCXMLElement> child = mspiChildElement(parent, name))
        return child;
    return parent.addChildElementWithName(name);
}

size_t mspiIndexInParent(const HNMSPCXMLNode& node)
{
    return node.index();
}

void mspiInsertAfter(HNMSPCXMLElement& parent, const Ref<HNMSPCXMLNode>& element, const HNMSPCXMLNode& anchor)
{
    parent.insertChild(element, anchor.index() + 1);
}

std::optional<std::string> mspiString(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    std::optional<std::string> value = object.stringValueForXQuery(path, &error);
    if (error.isSet() && error.code != kZKMSPXQueryMultipleNodesError)
        return std::nullopt;
    return value;
}

std::optional<int64_t> mspiInt(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    int64_t value = object.intValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::optional<double> mspiFloat(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    double value = object.floatValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::optional<bool> mspiBool(HNMSPIXQuery& object, std::string_view path)
{
    Error error;
    bool value = object.boolValueForXQuery(path, &error);
    if (error.isSet())
        return std::nullopt;
    return value;
}

std::string mspiFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(arguments);
    return text;
}

} // namespace zk
