#pragma once
// A style attribute whose values are colours (Color); in property lists a
// colour is its dictionary form.

#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyleAttribute.h"

namespace zk {

class VSColorStyleAttribute final : public VSStyleAttribute {
public:
    VSColorStyleAttribute(std::string key, Ref<Color> defaultValue);

    Ref<Color> defaultColor() const { return Color::fromValue(defaultValue()); }

    Value propertyListForValue(const Value& value) const override;
    std::optional<Value> copyValueFromPropertyList(const Value& plist, Error* error) const override;
};

} // namespace zk
