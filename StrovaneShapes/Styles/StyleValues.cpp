#include "StrovaneShapes/Styles/StyleValues.h"

#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cctype>
#include <cstdlib>

namespace zk {

std::string strovaneLocalized(std::string_view key)
{
    return localizedString(key, StrovaneShapesStringTable);
}

Value flagText(bool flag)
{
    return Value(flag ? "YES" : "NO");
}

bool textTruthValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool flagValue(const Value& value)
{
    if (value.isString())
        return textTruthValue(value.stringValue());
    if (value.isNumber())
        return value.doubleValue() != 0;
    return false;
}

bool isYesText(const Value& value)
{
    return value.isString() && value.stringValue() == "YES";
}

double numberValue(const Value& value)
{
    if (value.isString())
        return std::strtod(value.stringValue().c_str(), nullptr);
    return value.doubleValue();
}

int64_t integerNumberValue(const Value& value)
{
    if (value.isString())
        return std::strtoll(value.stringValue().c_str(), nullptr, 10);
    if (value.isReal()) {
        double d = value.doubleValue();
        if (!(d > -9.2e18 && d < 9.2e18))
            return 0;
        return int64_t(d);
    }
    return value.integerValue();
}

std::string pointText(Point p)
{
    return "{" + VFXMLStringFromDouble(p.x) + ", " + VFXMLStringFromDouble(p.y) + "}";
}

std::string rectText(const Rect& r)
{
    return "{" + pointText(r.origin) + ", {" + VFXMLStringFromDouble(r.size.width) + ", " +
           VFXMLStringFromDouble(r.size.height) + "}}";
}

namespace {

// The numbers of a brace text, in order, up to `count` of them.
std::vector<double> numbersIn(std::string_view text, size_t count)
{
    std::vector<double> numbers;
    std::string s(text);
    const char* p = s.c_str();
    while (*p && numbers.size() < count) {
        if (std::isdigit((unsigned char)*p) || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double d = std::strtod(p, &end);
            if (end == p) {
                ++p;
                continue;
            }
            numbers.push_back(d);
            p = end;
        } else {
            ++p;
        }
    }
    numbers.resize(count, 0.0);
    return numbers;
}

} // namespace

Point pointFromText(std::string_view text)
{
    auto n = numbersIn(text, 2);
    return {n[0], n[1]};
}

Rect rectFromText(std::string_view text)
{
    auto n = numbersIn(text, 4);
    return {n[0], n[1], n[2], n[3]};
}

std::string formatWithObjects(std::string_view format, const std::vector<std::string>& arguments)
{
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (next < arguments.size())
                result += arguments[next++];
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

} // namespace zk
