#include "Platform/Foundation/VFXMLElement.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

void VFXMLElement::appendChild(Ref<VFXMLElement> child)
{
    if (child)
        children_.emplace_back(std::move(child));
}

void VFXMLElement::appendChild(const VFXMLComment& comment) { children_.emplace_back(comment); }

void VFXMLElement::appendString(std::string_view text)
{
    // An empty text would be written as nothing and not read back.
    if (text.empty())
        return;
    if (!children_.empty() && children_.back().isText()) {
        children_.back() = VFXMLChild(children_.back().text() + std::string(text));
        return;
    }
    children_.emplace_back(std::string(text));
}

Ref<VFXMLElement> VFXMLElement::firstChildNamed(std::string_view name) const
{
    for (const VFXMLChild& c : children_)
        if (c.isElement() && c.element()->name() == name)
            return c.element();
    return nullptr;
}

std::optional<std::string> VFXMLElement::attributeNamed(std::string_view name) const
{
    for (const auto& [n, v] : attributes_)
        if (n == name)
            return v;
    return std::nullopt;
}

void VFXMLElement::setAttribute(std::string_view name, std::string_view string)
{
    for (auto& [n, v] : attributes_) {
        if (n == name) {
            v = string;
            return;
        }
    }
    attributes_.emplace_back(std::string(name), std::string(string));
}

void VFXMLElement::setAttribute(std::string_view name, int32_t integer)
{
    setAttribute(name, std::string_view(std::to_string(integer)));
}

void VFXMLElement::setAttribute(std::string_view name, float real)
{
    setAttribute(name, std::string_view(VFXMLStringFromFloat(real)));
}

void VFXMLElement::setAttribute(std::string_view name, const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: removeAttribute(name); return;
    case Value::Type::Bool: setAttribute(name, std::string_view(value.boolValue() ? "true" : "false")); return;
    case Value::Type::Integer: setAttribute(name, std::string_view(std::to_string(value.integerValue()))); return;
    case Value::Type::Real: setAttribute(name, std::string_view(VFXMLStringFromDouble(value.doubleValue()))); return;
    case Value::Type::String: setAttribute(name, std::string_view(value.stringValue())); return;
    case Value::Type::Data: setAttribute(name, std::string_view(base64EncodedString(value.dataValue()))); return;
    case Value::Type::Date: setAttribute(name, std::string_view(xmlString(value.dateValue()))); return;
    default: return;
    }
}

void VFXMLElement::removeAttribute(std::string_view name)
{
    std::erase_if(attributes_, [&](const auto& a) { return a.first == name; });
}

std::string VFXMLElement::characterData() const
{
    std::string out;
    for (const VFXMLChild& c : children_)
        if (c.isText())
            out += c.text();
    return out;
}

std::string VFCharacterDataFromElement(const Ref<VFXMLElement>& element)
{
    return element ? element->characterData() : std::string();
}

std::string VFCharacterDataFromElement(const VFXMLElement& element) { return element.characterData(); }

} // namespace zk
