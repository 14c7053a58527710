#include "Platform/Foundation/Value.h"

namespace zk {

namespace {
const std::string emptyString;
const Data emptyData;
const ValueArray emptyArray;
const ValueDictionary emptyDictionary;
const Value nullValue;
} // namespace

bool Value::boolValue() const { return integerValue() != 0 || (isReal() && doubleValue() != 0); }

int64_t Value::integerValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer: return std::get<int64_t>(v_);
    case Type::Real: {
        double d = std::get<double>(v_);
        if (!(d == d)) return 0;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return int64_t(d);
    }
    default: return 0;
    }
}

double Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer: return double(std::get<int64_t>(v_));
    case Type::Real: return std::get<double>(v_);
    default: return 0;
    }
}

const std::string& Value::stringValue() const { return isString() ? std::get<std::string>(v_) : emptyString; }
const Data& Value::dataValue() const { return isData() ? std::get<Data>(v_) : emptyData; }
SystemDate Value::dateValue() const { return isDate() ? std::get<SystemDate>(v_) : SystemDate(); }
const ValueArray& Value::arrayValue() const
{
    return isArray() ? *std::get<std::shared_ptr<const ValueArray>>(v_) : emptyArray;
}
const ValueDictionary& Value::dictionaryValue() const
{
    return isDictionary() ? *std::get<std::shared_ptr<const ValueDictionary>>(v_) : emptyDictionary;
}
Ref<Object> Value::objectValue() const { return isObject() ? std::get<Ref<Object>>(v_) : nullptr; }

const Value& Value::operator[](std::string_view key) const
{
    const auto& d = dictionaryValue();
    auto it = d.find(key);
    return it == d.end() ? nullValue : it->second;
}

bool Value::contains(std::string_view key) const { return dictionaryValue().count(key) != 0; }

bool operator==(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Array: return a.arrayValue() == b.arrayValue();
    case Value::Type::Dictionary: return a.dictionaryValue() == b.dictionaryValue();
    default: return a.v_ == b.v_;
    }
}

} // namespace zk
