#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"

namespace zk {

Ref<HNMSPCXMLElement> mspElement(const Value& value)
{
    Ref<HNMSPCXMLNode> node = xqObjectAs<HNMSPCXMLNode>(value);
    if (!node || node->kind() != HNMSPCXMLElementKind)
        return nullptr;
    return Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(node.get()));
}

std::vector<Ref<HNMSPCXMLElement>> mspElements(const ValueArray& values)
{
    std::vector<Ref<HNMSPCXMLElement>> elements;
    elements.reserve(values.size());
    for (const Value& value : values)
        if (Ref<HNMSPCXMLElement> element = mspElement(value))
            elements.push_back(element);
    return elements;
}

Ref<HNMSPCXMLElement> mspChildElement(const HNMSPCXMLElement& element, std::string_view name)
{
    for (const Ref<HNMSPCXMLNode>& child : element.children())
        if (child->kind() == HNMSPCXMLElementKind && child->name() == name)
            return Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(child.get()));
    return nullptr;
}

std::optional<std::string> mspChildText(const HNMSPCXMLElement& element, std::string_view name)
{
    Ref<HNMSPCXMLElement> child = mspChildElement(element, name);
    if (!child)
        return std::nullopt;
    return child->stringValue().value_or(std::string());
}

} // namespace zk
