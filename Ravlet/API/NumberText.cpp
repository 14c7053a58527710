#include "Ravlet/API/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zk::Ravlet {

std::string shortestDoubleText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest round-tripping digits in exponent form, "d.ddde±x".
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, end);
    size_t e = scientific.find('e');
    int exponent = std::stoi(scientific.substr(e + 1));
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude > 0x1p54)) {
        // Two exponent digits at least, as C prints them ("1e-05").
        std::string digits = std::to_string(std::abs(exponent));
        if (digits.size() < 2)
            digits.insert(0, "0");
        return scientific.substr(0, e) + (exponent < 0 ? "e-" : "e+") + digits;
    }
    auto [fixedEnd, fixedEc] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string fixed(buffer, fixedEnd);
    if (fixed.find('.') == std::string::npos)
        fixed += ".0";
    return fixed;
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
