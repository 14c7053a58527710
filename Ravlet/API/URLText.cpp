#include "Ravlet/API/URLText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zk::Ravlet {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || std::strchr("-._~", c); }
bool isSubDelimiter(char c) { return c && std::strchr("!$&'()*+,;=", c); }
bool isURLCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c) || (c && std::strchr(":/?#[]@", c)); }

} // namespace

bool isURLReference(std::string_view text)
{
    if (text.empty())
        return false;
    size_t hashes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isURLCharacter(c))
            return false;
        if (c == '#' && ++hashes > 1)
            return false;
    }
    size_t colon = text.find(':');
    size_t end = text.find_first_of("/?#");
    if (colon == std::string_view::npos || (end != std::string_view::npos && end < colon))
        return true;
    // A colon in the first segment makes it a scheme, which must be well formed.
    if (colon == 0 || !isAlpha(text[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!isAlpha(text[i]) && !isDigit(text[i]) && !std::strchr("+-.", text[i]))
            return false;
    return true;
}

std::string urlScheme(std::string_view text)
{
    size_t colon = text.find(':');
    size_t end = text.find_first_of("/?#");
    if (colon == std::string_view::npos || colon == 0 || (end != std::string_view::npos && end < colon))
        return {};
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return scheme;
}

std::string percentEncodedForQuery(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        if (isUnreserved(c) || isSubDelimiter(c) || (c && std::strchr(":@/?", c))) {
            out += c;
            continue;
        }
        auto b = uint8_t(c);
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

namespace {

void appendJSONString(std::string& out, const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '/': out += "\\/"; break;
        default:
            if (uint8_t(c) < 0x20) {
                out += "\\u00";
                out += hex[uint8_t(c) >> 4];
                out += hex[uint8_t(c) & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Before an element of a container at `depth` when pretty: a new line and
// two blanks per level.
void appendIndent(std::string& out, bool pretty, int depth)
{
    if (!pretty)
        return;
    out += '\n';
    out.append(size_t(depth) * 2, ' ');
}

bool appendJSON(std::string& out, const NativeValue& value, int depth, bool pretty)
{
    // Script values nest as deeply as scripts make them; a bound keeps the
    // writer's recursion off the end of the stack.
    if (depth > 512)
        return false;
    switch (value.type()) {
    case NativeValue::Type::Null:
        out += "null";
        return true;
    case NativeValue::Type::Bool:
        out += value.boolValue() ? "true" : "false";
        return true;
    case NativeValue::Type::Integer:
        out += std::to_string(value.integerValue());
        return true;
    case NativeValue::Type::Real: {
        double d = value.doubleValue();
        if (!std::isfinite(d))
            return false;
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        out.append(buffer, end);
        return true;
    }
    case NativeValue::Type::String:
        appendJSONString(out, value.stringValue());
        return true;
    case NativeValue::Type::Array: {
        out += '[';
        bool first = true;
        for (const NativeValue& element : value.arrayValue()) {
            if (!first)
                out += ',';
            first = false;
            appendIndent(out, pretty, depth + 1);
            if (!appendJSON(out, element, depth + 1, pretty))
                return false;
        }
        if (!first)
            appendIndent(out, pretty, depth);
        out += ']';
        return true;
    }
    case NativeValue::Type::Dictionary: {
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value.dictionaryValue()) {
            if (!first)
                out += ',';
            first = false;
            appendIndent(out, pretty, depth + 1);
            appendJSONString(out, key);
            out += pretty ? ": " : ":";
            if (!appendJSON(out, element, depth + 1, pretty))
                return false;
        }
        if (!first)
            appendIndent(out, pretty, depth);
        out += '}';
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> jsonText(const NativeValue& value, bool pretty)
{
    std::string out;
    if (!appendJSON(out, value, 0, pretty))
        return std::nullopt;
    return out;
}

} // namespace zk::Ravlet
