#include "Platform/Foundation/KeyValueCoding.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObject.h"

namespace zk {

namespace {

enum class Kind { Number, String, Date, Other };

Kind kindOf(const Value& v)
{
    if (v.isNumber())
        return Kind::Number;
    if (v.isString())
        return Kind::String;
    if (v.isDate())
        return Kind::Date;
    return Kind::Other;
}

bool lessThan(const Value& a, const Value& b, Kind kind)
{
    switch (kind) {
    case Kind::Number: return a.doubleValue() < b.doubleValue();
    case Kind::String: return a.stringValue() < b.stringValue();
    case Kind::Date: return a.dateValue() < b.dateValue();
    case Kind::Other: return false;
    }
    return false;
}

Value sum(const ValueArray& values)
{
    int64_t integerSum = 0;
    double realSum = 0;
    bool integral = true;
    for (const Value& v : values) {
        if (!v.isNumber())
            continue;
        realSum += v.doubleValue();
        if (integral && !v.isReal() && __builtin_add_overflow(integerSum, v.integerValue(), &integerSum))
            integral = false;
        if (v.isReal())
            integral = false;
    }
    return integral ? Value(static_cast<long long>(integerSum)) : Value(realSum);
}

// @min and @max compare the elements of the kind of the first non-null one
// (numbers, texts or dates) and skip the others.
Value extreme(const ValueArray& values, bool wantMax)
{
    const Value* best = nullptr;
    Kind kind = Kind::Other;
    for (const Value& v : values) {
        if (v.isNull())
            continue;
        if (!best) {
            kind = kindOf(v);
            if (kind == Kind::Other)
                return Value();
            best = &v;
            continue;
        }
        if (kindOf(v) != kind)
            continue;
        if (wantMax ? lessThan(*best, v, kind) : lessThan(v, *best, kind))
            best = &v;
    }
    return best ? *best : Value();
}

Value applyOperator(const Value& root, std::string_view op, std::string_view rest)
{
    if (!root.isArray()) {
        if (!root.isNull())
            logWarning("valueForKeyPath: " + std::string(op) + " applied to a value that is not an array");
        return Value();
    }
    const ValueArray& array = root.arrayValue();
    if (op == "@count")
        return Value(static_cast<long long>(array.size()));
    if (op != "@sum" && op != "@min" && op != "@max") {
        logWarning("valueForKeyPath: unknown collection operator " + std::string(op));
        return Value();
    }
    ValueArray values;
    values.reserve(array.size());
    for (const Value& element : array) {
        Value v = rest.empty() ? element : valueForKeyPath(element, rest);
        if (!v.isNull())
            values.push_back(std::move(v));
    }
    if (op == "@sum")
        return sum(values);
    return extreme(values, op == "@max");
}

Value valueForSingleKey(const Value& root, std::string_view key)
{
    switch (root.type()) {
    case Value::Type::Object: {
        Ref<Object> object = root.objectValue();
        if (auto* kvc = dynamic_cast<VFObject*>(object.get()))
            return kvc->valueForKey(key);
        return Value();
    }
    case Value::Type::Dictionary: return root[key];
    case Value::Type::Array: {
        ValueArray mapped;
        mapped.reserve(root.arrayValue().size());
        for (const Value& element : root.arrayValue())
            mapped.push_back(valueForSingleKey(element, key));
        return Value(std::move(mapped));
    }
    default: return Value();
    }
}

} // namespace

Value valueForKeyPath(const Value& root, std::string_view keyPath)
{
    if (keyPath.empty())
        return root;
    size_t dot = keyPath.find('.');
    std::string_view first = keyPath.substr(0, dot);
    std::string_view rest = dot == std::string_view::npos ? std::string_view() : keyPath.substr(dot + 1);
    if (!first.empty() && first.front() == '@')
        return applyOperator(root, first, rest);
    Value next = valueForSingleKey(root, first);
    return rest.empty() ? next : valueForKeyPath(next, rest);
}

void setDebugValue(ValueDictionary& dictionary, std::string key, Value value, const Value& defaultValue)
{
    if (value == defaultValue)
        return;
    dictionary.insert_or_assign(std::move(key), std::move(value));
}

} // namespace zk
