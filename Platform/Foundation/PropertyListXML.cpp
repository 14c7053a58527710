// The XML property-list form, and the entry points that choose a form.

#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFCharacterSet.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zk {

bool isBinaryPropertyListData(const Data& data);

namespace {

// ---------------------------------------------------------------- writing

struct WriteFailure {
    std::string message;
};

// Escapes a text for element content. Unlike the general XML writer, which
// replaces what XML cannot hold, a property list refuses it: the text would
// not read back.
void appendText(std::string& out, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = text[i];
        if (b < 0x80) {
            ++i;
            switch (b) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#13;"; break;
            default:
                if (b < 0x20 && b != '\t' && b != '\n')
                    throw WriteFailure{"A string holds a control character that XML cannot carry."};
                out += char(b);
            }
            continue;
        }
        size_t start = i;
        char32_t c = decodeUTF8(text, i);
        bool malformed = c == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD";
        if (malformed || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw WriteFailure{"A string is not valid UTF-8 or holds a character that XML cannot carry."};
        out.append(text.substr(start, i - start));
    }
}

void indent(std::string& out, int depth) { out.append(size_t(depth), '\t'); }

void writeValue(std::string& out, const Value& v, int depth)
{
    indent(out, depth);
    switch (v.type()) {
    case Value::Type::Bool:
        out += v.boolValue() ? "<true/>\n" : "<false/>\n";
        return;
    case Value::Type::Integer:
        out += "<integer>" + std::to_string(v.integerValue()) + "</integer>\n";
        return;
    case Value::Type::Real:
        out += "<real>" + VFXMLStringFromDouble(v.doubleValue()) + "</real>\n";
        return;
    case Value::Type::String:
        out += "<string>";
        appendText(out, v.stringValue());
        out += "</string>\n";
        return;
    case Value::Type::Data:
        out += "<data>" + base64EncodedString(v.dataValue()) + "</data>\n";
        return;
    case Value::Type::Date: {
        SystemDate date = v.dateValue();
        if (!std::isfinite(date.timeIntervalSinceReferenceDate))
            throw WriteFailure{"A date is not a finite instant."};
        std::string text = xmlString(date);
        std::optional<SystemDate> back = systemDateFromXMLString(text);
        if (!back || *back != date)
            throw WriteFailure{"A date lies outside the range of XML date texts."};
        out += "<date>" + text + "</date>\n";
        return;
    }
    case Value::Type::Array: {
        const ValueArray& a = v.arrayValue();
        if (a.empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const Value& e : a)
            writeValue(out, e, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        return;
    }
    case Value::Type::Dictionary: {
        const ValueDictionary& d = v.dictionaryValue();
        if (d.empty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [k, e] : d) {
            indent(out, depth + 1);
            out += "<key>";
            appendText(out, k);
            out += "</key>\n";
            writeValue(out, e, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
        return;
    }
    case Value::Type::Object:
        throw WriteFailure{"A property list cannot hold an object reference."};
    case Value::Type::Null:
        throw WriteFailure{"A property list cannot hold a null value."};
    }
}

// ---------------------------------------------------------------- reading

struct PropertyListReadFailure {
    std::string message;
};

[[noreturn]] void corrupt(const VFXMLElement& e, std::string message)
{
    throw PropertyListReadFailure{"<" + e.name() + ">: " + message};
}

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// The text of an element that may hold text only.
std::string textOf(const VFXMLElement& e)
{
    for (const VFXMLChild& c : e.children())
        if (c.isElement())
            corrupt(e, "holds an element where only text is allowed.");
    return e.characterData();
}

Value readValue(const VFXMLElement& e, int depth);

Value readInteger(const VFXMLElement& e)
{
    std::string text = textOf(e);
    std::string_view t = trimmed(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int64_t i = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        corrupt(e, "\"" + text + "\" is not an integer of 64 bits.");
    return Value(static_cast<long long>(i));
}

Value readReal(const VFXMLElement& e)
{
    std::string text = textOf(e);
    std::string_view t = trimmed(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double d = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    // A text that is a number but too large or too small for a double still
    // stands for a real: infinity or zero, with its sign.
    if (ec == std::errc::result_out_of_range && !t.empty() && ptr == t.data() + t.size()) {
        double sign = t.front() == '-' ? -1.0 : 1.0;
        size_t exponent = t.find_first_of("eE");
        bool underflow = exponent != std::string_view::npos && exponent + 1 < t.size() && t[exponent + 1] == '-';
        return Value(underflow ? sign * 0.0 : sign * HUGE_VAL);
    }
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        corrupt(e, "\"" + text + "\" is not a real number.");
    return Value(d);
}

Value readDictionary(const VFXMLElement& e, int depth)
{
    ValueDictionary dict;
    const Ref<VFXMLElement>* pendingKey = nullptr;
    for (const VFXMLChild& c : e.children()) {
        if (c.isText()) {
            if (!trimmed(c.text()).empty())
                corrupt(e, "holds text between its entries.");
            continue;
        }
        if (!pendingKey) {
            if (c.element()->name() != "key")
                corrupt(e, "holds <" + c.element()->name() + "> where a <key> belongs.");
            pendingKey = &c.element();
            continue;
        }
        std::string key = textOf(**pendingKey);
        if (!dict.emplace(key, readValue(*c.element(), depth + 1)).second)
            corrupt(e, "holds the key \"" + key + "\" twice.");
        pendingKey = nullptr;
    }
    if (pendingKey)
        corrupt(e, "ends with a <key> without a value.");
    return Value(std::move(dict));
}

Value readValue(const VFXMLElement& e, int depth)
{
    if (depth > propertyListMaximumDepth)
        corrupt(e, "arrays and dictionaries are nested too deeply.");
    const std::string& name = e.name();
    if (name == "dict")
        return readDictionary(e, depth);
    if (name == "array") {
        ValueArray a;
        for (const VFXMLChild& c : e.children()) {
            if (c.isText()) {
                if (!trimmed(c.text()).empty())
                    corrupt(e, "holds text between its elements.");
                continue;
            }
            a.push_back(readValue(*c.element(), depth + 1));
        }
        return Value(std::move(a));
    }
    if (name == "string")
        return Value(textOf(e));
    if (name == "integer")
        return readInteger(e);
    if (name == "real")
        return readReal(e);
    if (name == "true" || name == "false") {
        if (!trimmed(textOf(e)).empty())
            corrupt(e, "must be empty.");
        return Value(name == "true");
    }
    if (name == "date") {
        std::string text = textOf(e);
        std::optional<SystemDate> date = systemDateFromXMLString(trimmed(text));
        if (!date)
            corrupt(e, "\"" + text + "\" is not a date.");
        return Value(*date);
    }
    if (name == "data") {
        std::optional<Data> data = base64DecodedDataIgnoringWhitespace(textOf(e));
        if (!data)
            corrupt(e, "does not hold Base64 text.");
        return Value(std::move(*data));
    }
    throw PropertyListReadFailure{"<" + name + "> is not a property-list element."};
}

} // namespace

std::optional<Data> xmlPropertyListData(const Value& value, Error* error)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    try {
        writeValue(out, value, 0);
    } catch (const WriteFailure& f) {
        fail(error, PropertyListErrorDomain, PropertyListWriteInvalidError, f.message);
        return std::nullopt;
    }
    out += "</plist>\n";
    return Data(out.begin(), out.end());
}

std::optional<Value> propertyListFromXMLData(const Data& data, Error* error)
{
    Error xmlError;
    Ref<VFXMLDocument> document = VFXMLDocument::withData(data, &xmlError);
    if (!document) {
        fail(error, PropertyListErrorDomain, PropertyListReadCorruptError,
             "XML property list: " + xmlError.localizedDescription);
        return std::nullopt;
    }
    const VFXMLElement& root = *document->rootElement();
    try {
        if (root.name() != "plist")
            throw PropertyListReadFailure{"the root element is <" + root.name() + ">, not <plist>."};
        const VFXMLElement* top = nullptr;
        for (const VFXMLChild& c : root.children()) {
            if (c.isText()) {
                if (!trimmed(c.text()).empty())
                    corrupt(root, "holds text outside its value.");
                continue;
            }
            if (top)
                corrupt(root, "holds more than one value.");
            top = c.element().get();
        }
        if (!top)
            corrupt(root, "holds no value.");
        return readValue(*top, 0);
    } catch (const PropertyListReadFailure& f) {
        fail(error, PropertyListErrorDomain, PropertyListReadCorruptError, "XML property list: " + f.message);
        return std::nullopt;
    }
}

std::optional<Data> propertyListData(const Value& value, PropertyListFormat format, Error* error)
{
    return format == PropertyListFormat::Binary ? binaryPropertyListData(value, error)
                                                : xmlPropertyListData(value, error);
}

Data propertyListData(const Value& value, PropertyListFormat format)
{
    return propertyListData(value, format, nullptr).value_or(Data());
}

std::optional<Value> propertyListFromData(const Data& data, Error* error, PropertyListFormat* formatOut)
{
    static constexpr char binaryPrefix[] = "bplist";
    if (data.size() >= 6 && std::memcmp(data.data(), binaryPrefix, 6) == 0) {
        if (!isBinaryPropertyListData(data)) {
            fail(error, PropertyListErrorDomain, PropertyListReadUnsupportedError,
                 "The binary property list has a version other than 00.");
            return std::nullopt;
        }
        if (formatOut)
            *formatOut = PropertyListFormat::Binary;
        return propertyListFromBinaryData(data, error);
    }
    if (formatOut)
        *formatOut = PropertyListFormat::XML;
    return propertyListFromXMLData(data, error);
}

} // namespace zk
