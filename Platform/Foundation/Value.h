#pragma once
// A dynamically typed value: the currency of property lists, key-value
// coding and archive dictionaries. Arrays and dictionaries are values too;
// dictionaries keep their keys sorted so that encodings are deterministic.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zk {

class Value;
using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<std::string, Value, std::less<>>;
using Data = std::vector<uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(long i) : v_(int64_t(i)) {}
    Value(long long i) : v_(int64_t(i)) {}
    Value(unsigned u) : v_(int64_t(u)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double(f)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Data d) : v_(std::move(d)) {}
    Value(SystemDate d) : v_(d) {}
    Value(ValueArray a) : v_(std::make_shared<ValueArray>(std::move(a))) {}
    Value(ValueDictionary d) : v_(std::make_shared<ValueDictionary>(std::move(d))) {}
    Value(Ref<Object> o) : v_(std::move(o)) {}

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Numeric reads convert between bool, integer and real; anything else
    // reads as 0. Strings read as "" unless they are strings.
    bool boolValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    const std::string& stringValue() const;
    const Data& dataValue() const;
    SystemDate dateValue() const;
    const ValueArray& arrayValue() const;
    const ValueDictionary& dictionaryValue() const;
    Ref<Object> objectValue() const;

    // Dictionary lookup; a null value when absent or not a dictionary.
    const Value& operator[](std::string_view key) const;
    bool contains(std::string_view key) const;

    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, SystemDate,
                 std::shared_ptr<const ValueArray>, std::shared_ptr<const ValueDictionary>, Ref<Object>>
        v_;
};

} // namespace zk
