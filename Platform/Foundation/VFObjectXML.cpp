#include "Platform/Foundation/VFObjectXML.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zk {

Ref<VFXMLElement> SkipToNextChildElement(VFXMLCursor& cursor)
{
    while (std::optional<VFXMLChild> child = cursor.peekNextChild()) {
        if (child->isElement())
            return child->element();
        cursor.nextChild();
    }
    return nullptr;
}

bool VFXMLBoolFromElementText(std::string_view text) { return text.empty() || text == "true" || text == "1"; }

bool VFXMLBoolFromAttributeText(const std::optional<std::string>& text)
{
    return text && (*text == "true" || *text == "1");
}

namespace {

std::string_view trimLeadingSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    return text.substr(i);
}

// Takes the next child element when it has that name; null otherwise.
Ref<VFXMLElement> takeElementNamed(VFXMLCursor& cursor, std::string_view elementName)
{
    Ref<VFXMLElement> next = SkipToNextChildElement(cursor);
    if (!next || next->name() != elementName)
        return nullptr;
    cursor.nextChild();
    return next;
}

bool hasKey(VFObject* receiver, std::string_view key) { return receiver && !key.empty(); }

} // namespace

int32_t VFXMLIntValue(std::string_view text)
{
    text = trimLeadingSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Past the 32-bit range: clamp instead of overflowing.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

double VFXMLDoubleValue(std::string_view text)
{
    text = trimLeadingSpace(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return 0;
    return result.ec == std::errc() ? value : 0;
}

// ---------------------------------------------------------------- element readers

std::optional<std::string> readStringStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                                    std::string_view elementName)
{
    Ref<VFXMLElement> element = takeElementNamed(fromCursor, elementName);
    if (!element)
        return std::nullopt;
    std::string text = VFCharacterDataFromElement(element);
    if (!hasKey(receiver, key))
        return text;
    receiver->setValue(Value(text), key);
    Value stored = receiver->valueForKey(key);
    if (!stored.isString())
        return std::nullopt;
    return stored.stringValue();
}

bool readBool(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor, std::string_view elementName)
{
    Ref<VFXMLElement> element = takeElementNamed(fromCursor, elementName);
    if (!element)
        return false;
    bool value = VFXMLBoolFromElementText(VFCharacterDataFromElement(element));
    if (!hasKey(receiver, key))
        return value;
    receiver->setValue(Value(value), key);
    return receiver->valueForKey(key).boolValue();
}

namespace {

template <class T, class Convert>
std::optional<T> readNumber(VFObject* receiver, std::string_view key, VFXMLCursor& cursor,
                            std::string_view elementName, Convert convert)
{
    Ref<VFXMLElement> element = takeElementNamed(cursor, elementName);
    if (!element)
        return std::nullopt;
    std::string text = VFCharacterDataFromElement(element);
    if (text.empty())
        return std::nullopt;
    T value = convert(text);
    if (!hasKey(receiver, key))
        return value;
    receiver->setValue(Value(value), key);
    Value stored = receiver->valueForKey(key);
    if (!stored.isNumber())
        return std::nullopt;
    if constexpr (std::is_same_v<T, int32_t>)
        return int32_t(stored.integerValue());
    else
        return T(stored.doubleValue());
}

} // namespace

std::optional<int32_t> readIntegerNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                         std::string_view elementName)
{
    return readNumber<int32_t>(receiver, key, fromCursor, elementName,
                               [](std::string_view t) { return VFXMLIntValue(t); });
}

std::optional<float> readFloatNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                     std::string_view elementName)
{
    return readNumber<float>(receiver, key, fromCursor, elementName,
                             [](std::string_view t) { return float(VFXMLDoubleValue(t)); });
}

std::optional<double> readDoubleNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName)
{
    return readNumber<double>(receiver, key, fromCursor, elementName,
                              [](std::string_view t) { return VFXMLDoubleValue(t); });
}

std::optional<SystemDate> readNSDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                                   std::string_view elementName)
{
    Ref<VFXMLElement> element = takeElementNamed(fromCursor, elementName);
    if (!element)
        return std::nullopt;
    std::string text = VFCharacterDataFromElement(element);
    std::optional<SystemDate> date;
    if (!text.empty()) {
        date = systemDateFromXMLString(text);
        if (!date) {
            logWarning("Unable to parse date string '" + text + "'");
            return std::nullopt;
        }
    }
    if (!hasKey(receiver, key))
        return date;
    receiver->setValue(date ? Value(*date) : Value(), key);
    Value stored = receiver->valueForKey(key);
    if (!stored.isDate())
        return std::nullopt;
    return stored.dateValue();
}

// ---------------------------------------------------------------- element writers

Value writeString(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                  std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    if (value.isString() && !value.stringValue().empty())
        document.appendElement(elementName, std::string_view(value.stringValue()));
    return value;
}

Value writeData(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    std::string text = value.isData() ? base64EncodedString(value.dataValue()) : std::string();
    document.appendElement(elementName, std::string_view(text));
    return value;
}

bool writeBool(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName)
{
    bool value = receiver.valueForKey(key).boolValue();
    if (value)
        document.appendElement(elementName, std::string_view("true"));
    return value;
}

namespace {

// The value's intValue: the integer cut to 32 bits as the platform's
// numbers do it (two's complement), reals truncated toward zero and clamped.
int32_t intValueOf(const Value& value)
{
    if (value.isReal()) {
        double d = value.doubleValue();
        if (std::isnan(d))
            return 0;
        if (d >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (d <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return int32_t(d);
    }
    return int32_t(uint32_t(uint64_t(value.integerValue())));
}

} // namespace

Value writeOptionalIntegerNumber(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                                 std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    if (!value.isNumber())
        return Value();
    if (int32_t i = intValueOf(value); i != 0)
        document.appendElementContainingInteger(elementName, i);
    return value;
}

Value writeRequiredIntegerNumber(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                                 std::string_view elementName)
{
    Value value = receiver.valueForKey(key);
    document.appendElementContainingInteger(elementName, value.isNumber() ? intValueOf(value) : 0);
    return value;
}

// ---------------------------------------------------------------- attributes

bool readBoolFromCursor(const VFXMLCursor& cursor, std::string_view attributeName)
{
    return VFXMLBoolFromAttributeText(cursor.attributeNamed(attributeName));
}

bool readBoolFromCursorAttributeName(VFObject* receiver, std::string_view key, const VFXMLCursor& cursor,
                                     std::string_view attributeName)
{
    std::optional<std::string> text = cursor.attributeNamed(attributeName);
    if (!hasKey(receiver, key))
        return VFXMLBoolFromAttributeText(text);
    if (!text)
        return false;
    receiver->setValue(Value(*text), key);
    return receiver->valueForKey(key).boolValue();
}

float readFloatFromCursor(const VFXMLCursor& cursor, std::string_view attributeName)
{
    std::optional<std::string> text = cursor.attributeNamed(attributeName);
    return text ? float(VFXMLDoubleValue(*text)) : 0.0f;
}

void writeBoolValue(bool value, VFXMLDocument& toDocument, std::string_view attributeName)
{
    if (value)
        toDocument.setAttribute(attributeName, std::string_view("true"));
}

void writeFloatValue(float value, VFXMLDocument& toDocument, std::string_view attributeName)
{
    toDocument.setAttribute(attributeName, value);
}

void writeDoubleValue(double value, VFXMLDocument& toDocument, std::string_view attributeName)
{
    toDocument.setAttributeDouble(attributeName, value);
}

// ---------------------------------------------------------------- typed dictionaries

namespace {

void writeValueXML(VFXMLDocument& document, const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        document.appendElement("bool", std::string_view(value.boolValue() ? "true" : "false"));
        return;
    case Value::Type::Integer: document.appendElementContainingInteger("integer", intValueOf(value)); return;
    case Value::Type::Real:
        document.appendElementContainingDouble("real", double(value.floatValue()));
        return;
    case Value::Type::String: document.appendElement("string", std::string_view(value.stringValue())); return;
    case Value::Type::Date: document.appendElementContainingDate("date", value.dateValue()); return;
    case Value::Type::Dictionary:
        document.pushElement("dict");
        writeContentsXML(value.dictionaryValue(), document);
        document.popElement();
        return;
    case Value::Type::Array:
        document.pushElement("array");
        for (const Value& item : value.arrayValue())
            writeValueXML(document, item);
        document.popElement();
        return;
    case Value::Type::Data:
        document.appendElement("data", std::string_view(base64EncodedString(value.dataValue())));
        return;
    default: ZK_NOT_REACHED("a value of this kind has no typed XML form"); return;
    }
}

} // namespace

bool writeContentsXML(const ValueDictionary& dictionary, VFXMLDocument& document)
{
    for (const auto& [key, value] : dictionary) {
        if (value.isNull())
            continue;
        document.appendElement("key", std::string_view(key));
        writeValueXML(document, value);
    }
    return true;
}

bool writeContentsXML(const ValueDictionary& dictionary, VFXMLDocument& document,
                      const std::vector<std::string>& forKeys)
{
    for (const std::string& key : forKeys) {
        auto it = dictionary.find(key);
        if (it == dictionary.end() || it->second.isNull())
            continue;
        document.appendElement("key", std::string_view(key));
        writeValueXML(document, it->second);
    }
    return true;
}

bool readContentsXML(ValueDictionary& dictionary, VFXMLCursor& cursor)
{
    while (std::optional<std::string> key = readStringStoringWithKey(nullptr, {}, cursor, "key")) {
        Ref<VFXMLElement> next = SkipToNextChildElement(cursor);
        if (!next)
            break;
        Value value = readValueXML(cursor, next);
        if (!value.isNull())
            dictionary[*key] = std::move(value);
    }
    return true;
}

Value readValueXML(VFXMLCursor& cursor, const Ref<VFXMLElement>& forElement)
{
    if (!forElement)
        return Value();
    const std::string& name = forElement->name();
    if (SkipToNextChildElement(cursor) != forElement)
        return Value();
    if (name == "bool") {
        cursor.nextChild();
        return Value(VFXMLBoolFromElementText(VFCharacterDataFromElement(forElement)));
    }
    if (name == "dict") {
        cursor.nextChild();
        cursor.openElement();
        ValueDictionary nested;
        readContentsXML(nested, cursor);
        cursor.closeElement();
        return Value(std::move(nested));
    }
    if (name == "array") {
        cursor.nextChild();
        cursor.openElement();
        ValueArray items;
        while (Ref<VFXMLElement> item = SkipToNextChildElement(cursor)) {
            Value value = readValueXML(cursor, item);
            // An element no kind accepts is still passed over, so that the
            // array's reading ends.
            if (SkipToNextChildElement(cursor) == item)
                cursor.nextChild();
            if (!value.isNull())
                items.push_back(std::move(value));
        }
        cursor.closeElement();
        return Value(std::move(items));
    }
    // Each kind takes its element even when the element is empty; an empty
    // element gives no value, and the dictionary reader then reads the next
    // "key" rather than giving this key the following element.
    if (name == "integer") {
        std::optional<int32_t> v = readIntegerNumber(nullptr, {}, cursor, name);
        return v ? Value(int(*v)) : Value();
    }
    if (name == "real") {
        std::optional<double> v = readDoubleNumber(nullptr, {}, cursor, name);
        return v ? Value(*v) : Value();
    }
    if (name == "string" || name == "value") {
        std::optional<std::string> v = readStringStoringWithKey(nullptr, {}, cursor, name);
        return v ? Value(std::move(*v)) : Value();
    }
    if (name == "data") {
        std::optional<std::string> v = readStringStoringWithKey(nullptr, {}, cursor, name);
        if (!v)
            return Value();
        std::optional<Data> data = base64DecodedDataIgnoringWhitespace(*v);
        return data ? Value(std::move(*data)) : Value();
    }
    if (name == "date") {
        std::optional<SystemDate> v = readNSDateStoringWithKey(nullptr, {}, cursor, name);
        return v ? Value(*v) : Value();
    }
    return Value();
}

} // namespace zk
