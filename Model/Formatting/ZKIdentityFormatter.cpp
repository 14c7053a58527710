#include "Model/Formatting/ZKIdentityFormatter.h"

#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/Foundation/DateFormatter.h"

#include <charconv>

namespace zk {

namespace {

std::string description(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return {};
    case Value::Type::String:
        return value.stringValue();
    case Value::Type::Bool:
        return value.boolValue() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real: {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.doubleValue());
        return std::string(buffer, result.ptr);
    }
    case Value::Type::Date:
        return systemDateDescription(value.dateValue());
    case Value::Type::Data: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string out = "<";
        const Data& data = value.dataValue();
        for (size_t i = 0; i < data.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                out += ' ';
            out += digits[data[i] >> 4];
            out += digits[data[i] & 0xf];
        }
        return out + ">";
    }
    case Value::Type::Array: {
        std::string out = "(";
        const char* separator = "";
        for (const Value& element : value.arrayValue()) {
            out += separator + description(element);
            separator = ", ";
        }
        return out + ")";
    }
    case Value::Type::Dictionary: {
        std::string out = "{";
        for (const auto& [key, element] : value.dictionaryValue())
            out += key + " = " + description(element) + "; ";
        return out + "}";
    }
    case Value::Type::Object:
        if (auto storage = dynamicRefCast<ZKTextStorage>(value.objectValue()))
            return storage->string();
        if (Ref<ZKDateTime> date = dateTimeFromValue(value))
            return date->description();
        return {};
    }
    return {};
}

} // namespace

const Ref<ZKIdentityFormatter>& ZKIdentityFormatter::identity()
{
    static const Ref<ZKIdentityFormatter> shared = make<ZKIdentityFormatter>();
    return shared;
}

std::string ZKIdentityFormatter::stringForObjectValue(const Value& value) const
{
    return description(value);
}

bool ZKIdentityFormatter::getObjectValue(Value* obj, std::string_view forString, std::string*) const
{
    if (obj)
        *obj = Value(std::string(forString));
    return true;
}

} // namespace zk
