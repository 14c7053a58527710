#include "Platform/Style/VSStyleAttribute.h"

#include "Platform/Style/Color.h"
#include "Platform/Style/VSColorStyleAttribute.h"

namespace zk {

bool styleValuesEqual(const Value& a, const Value& b)
{
    Ref<Color> ca = Color::fromValue(a), cb = Color::fromValue(b);
    if (ca && cb)
        return ca->isEqual(*cb);
    return a == b;
}

VSStyleAttribute::VSStyleAttribute(std::string key, Value defaultValue)
    : key_(std::move(key)), defaultValue_(std::move(defaultValue))
{
}

bool VSStyleAttribute::valuesEqual(const Value& a, const Value& b) const
{
    return styleValuesEqual(a, b);
}

Value VSStyleAttribute::propertyListForValue(const Value& value) const
{
    if (Ref<Color> c = Color::fromValue(value))
        return c->propertyListRepresentation();
    return value;
}

namespace {

// Property lists carry no nulls and no object references, at any depth.
bool isPlainPropertyList(const Value& v, int depth)
{
    if (depth > 64)
        return false;
    switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Object: return false;
    case Value::Type::Array:
        for (const Value& e : v.arrayValue())
            if (!isPlainPropertyList(e, depth + 1))
                return false;
        return true;
    case Value::Type::Dictionary:
        for (const auto& [k, e] : v.dictionaryValue())
            if (!isPlainPropertyList(e, depth + 1))
                return false;
        return true;
    default: return true;
    }
}

} // namespace

std::optional<Value> VSStyleAttribute::copyValueFromPropertyList(const Value& plist, Error* error) const
{
    auto refuse = [&](const char* what) -> std::optional<Value> {
        fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError,
             "style attribute \"" + key_ + "\": " + what);
        return std::nullopt;
    };
    if (!isPlainPropertyList(plist, 0))
        return refuse("the value is not a property list");
    if (defaultValue_.isNumber() && !plist.isNumber())
        return refuse("the value is not a number");
    if (defaultValue_.isString() && !plist.isString())
        return refuse("the value is not a text");
    return plist;
}

namespace {

struct OwnAttributes {
    Ref<VSColorStyleAttribute> backgroundColor = make<VSColorStyleAttribute>("background-color", Color::clearColor());
    Ref<VSStyleAttribute> fontFamily = make<VSStyleAttribute>("font-family", Value(""));
    Ref<VSStyleAttribute> fontSize = make<VSStyleAttribute>("font-size", Value(12.0));
    std::vector<Ref<VSStyleAttribute>> all{backgroundColor, fontFamily, fontSize};

    OwnAttributes()
    {
        backgroundColor->setGroupName("colors");
        backgroundColor->setDisplayName("background color");
        fontFamily->setGroupName("font");
        fontFamily->setDisplayName("font family");
        fontSize->setGroupName("font");
        fontSize->setDisplayName("font size");
    }
};

// Made once, on first use, under the guard of a function-local static.
const OwnAttributes& ownAttributes()
{
    static const OwnAttributes attributes;
    return attributes;
}

} // namespace

const std::vector<Ref<VSStyleAttribute>>& VSStyleAttribute::attributes() { return ownAttributes().all; }
VSColorStyleAttribute& VSStyleAttribute::backgroundColor() { return *ownAttributes().backgroundColor; }
VSStyleAttribute& VSStyleAttribute::fontFamily() { return *ownAttributes().fontFamily; }
VSStyleAttribute& VSStyleAttribute::fontSize() { return *ownAttributes().fontSize; }

VSColorStyleAttribute::VSColorStyleAttribute(std::string key, Ref<Color> defaultValue)
    : VSStyleAttribute(std::move(key), defaultValue ? defaultValue->toValue() : Value())
{
}

Value VSColorStyleAttribute::propertyListForValue(const Value& value) const
{
    Ref<Color> c = Color::fromValue(value);
    return c ? c->propertyListRepresentation() : Value();
}

std::optional<Value> VSColorStyleAttribute::copyValueFromPropertyList(const Value& plist, Error* error) const
{
    Error reason;
    Ref<Color> c = Color::fromPropertyListRepresentation(plist, &reason);
    if (!c) {
        fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError,
             "style attribute \"" + key() + "\": " + reason.localizedDescription);
        return std::nullopt;
    }
    return c->toValue();
}

} // namespace zk
