#include "Ravlet/API/NumberText.h"

#include <charconv>
#include <cmath>

namespace zk::Ravlet {

std::string shortestDoubleText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string parenthesized(std::initializer_list<double> values)
{
    // Built by appending: GCC 12 at -O3 reports false overflows for a
    // literal placed in front of a string temporary.
    std::string text = "(";
    for (double v : values) {
        if (text.size() > 1)
            text += ", ";
        text += shortestDoubleText(v);
    }
    text += ")";
    return text;
}

} // namespace zk::Ravlet
