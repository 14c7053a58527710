#include "Mendrick/Model/MDKOpenStepPropertyList.h"

#include "Mendrick/Model/VSSQL.h"

#include <cstdio>

namespace zk {

namespace {

constexpr const char* propertyListErrorDomain = "MDKOpenStepPropertyListErrorDomain";

bool isBareCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

struct PropertyListReader {
    std::string_view text;
    size_t pos = 0;
    Error* error;

    bool failAt(const std::string& what)
    {
        return fail(error, propertyListErrorDomain, 1, what + " at offset " + std::to_string(pos) + " of the property list.");
    }

    void skipSpace()
    {
        while (pos < text.size()) {
            char c = text[pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos;
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
                while (pos < text.size() && text[pos] != '\n')
                    ++pos;
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
                auto end = text.find("*/", pos + 2);
                pos = end == std::string_view::npos ? text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<std::string> readString()
    {
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            std::string out;
            while (pos < text.size() && text[pos] != '"') {
                char c = text[pos++];
                if (c != '\\') {
                    out += c;
                    continue;
                }
                if (pos >= text.size())
                    break;
                char e = text[pos++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                default: out += e; break;
                }
            }
            if (pos >= text.size()) {
                failAt("Unterminated text");
                return std::nullopt;
            }
            ++pos;
            return out;
        }
        size_t start = pos;
        while (pos < text.size() && isBareCharacter(text[pos]))
            ++pos;
        if (pos == start) {
            failAt("Expected a text");
            return std::nullopt;
        }
        return std::string(text.substr(start, pos - start));
    }

    std::optional<Value> readValue(int depth)
    {
        if (depth > MDKOpenStepPropertyList::maximumDepth) {
            failAt("Nesting too deep");
            return std::nullopt;
        }
        skipSpace();
        if (pos >= text.size()) {
            failAt("Unexpected end");
            return std::nullopt;
        }
        char c = text[pos];
        if (c == '{') {
            ++pos;
            ValueDictionary dict;
            for (;;) {
                skipSpace();
                if (pos < text.size() && text[pos] == '}') {
                    ++pos;
                    return Value(std::move(dict));
                }
                auto key = readString();
                if (!key)
                    return std::nullopt;
                skipSpace();
                if (pos >= text.size() || text[pos] != '=') {
                    failAt("Expected \"=\"");
                    return std::nullopt;
                }
                ++pos;
                auto value = readValue(depth + 1);
                if (!value)
                    return std::nullopt;
                dict[*key] = std::move(*value);
                skipSpace();
                if (pos >= text.size() || text[pos] != ';') {
                    failAt("Expected \";\"");
                    return std::nullopt;
                }
                ++pos;
            }
        }
        if (c == '(') {
            ++pos;
            ValueArray array;
            skipSpace();
            if (pos < text.size() && text[pos] == ')') {
                ++pos;
                return Value(std::move(array));
            }
            for (;;) {
                auto value = readValue(depth + 1);
                if (!value)
                    return std::nullopt;
                array.push_back(std::move(*value));
                skipSpace();
                if (pos < text.size() && text[pos] == ')') {
                    ++pos;
                    return Value(std::move(array));
                }
                if (pos >= text.size() || text[pos] != ',') {
                    failAt("Expected \",\" or \")\"");
                    return std::nullopt;
                }
                ++pos;
                skipSpace();
                if (pos < text.size() && text[pos] == ')') { // a trailing comma
                    ++pos;
                    return Value(std::move(array));
                }
            }
        }
        if (c == '<') {
            ++pos;
            std::string hex;
            while (pos < text.size() && text[pos] != '>') {
                char h = text[pos++];
                if (h != ' ' && h != '\n' && h != '\t' && h != '\r')
                    hex += h;
            }
            if (pos >= text.size()) {
                failAt("Unterminated data");
                return std::nullopt;
            }
            ++pos;
            auto data = VSDataFromHexString(hex);
            if (!data) {
                failAt("Bad data");
                return std::nullopt;
            }
            return Value(std::move(*data));
        }
        auto s = readString();
        if (!s)
            return std::nullopt;
        return Value(std::move(*s));
    }
};

void writeString(const std::string& s, std::string& out)
{
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    out += '"';
}

void writeValue(const Value& value, std::string& out)
{
    switch (value.type()) {
    case Value::Type::Dictionary:
        out += '{';
        for (const auto& [key, v] : value.dictionaryValue()) {
            writeString(key, out);
            out += " = ";
            writeValue(v, out);
            out += "; ";
        }
        out += '}';
        return;
    case Value::Type::Array: {
        out += '(';
        bool first = true;
        for (const auto& v : value.arrayValue()) {
            if (!first)
                out += ", ";
            first = false;
            writeValue(v, out);
        }
        out += ')';
        return;
    }
    case Value::Type::Data:
        out += '<' + VSHexString(value.dataValue()) + '>';
        return;
    case Value::Type::String:
        writeString(value.stringValue(), out);
        return;
    default:
        writeString(VSDescription(value), out);
        return;
    }
}

} // namespace

std::optional<Value> MDKOpenStepPropertyList::read(std::string_view text, Error* error)
{
    if (text.size() > maximumBytes) {
        fail(error, propertyListErrorDomain, 2, "The property list is larger than " + std::to_string(maximumBytes) + " bytes.");
        return std::nullopt;
    }
    PropertyListReader reader{text, 0, error};
    auto value = reader.readValue(0);
    if (!value)
        return std::nullopt;
    reader.skipSpace();
    if (reader.pos != text.size()) {
        reader.failAt("Unexpected text after the value");
        return std::nullopt;
    }
    return value;
}

std::string MDKOpenStepPropertyList::write(const Value& value)
{
    std::string out;
    writeValue(value, out);
    return out;
}

} // namespace zk
