#pragma once
// Numbers as the descriptions, generated source and range errors of script
// values print them: the shortest digits that read back to the same double,
// in exponent form below 1e-4 and above 2^54 ("1e-05", "1e+19",
// "9.223372036854776e+18"), otherwise plainly with a fraction ("1.0",
// "-0.5"); "nan", "inf" and "-inf".

#include <initializer_list>
#include <string>

namespace zk::Ravlet {

std::string shortestDoubleText(double value);
// "(1.0, 2.5)": the numbers in parentheses, separated by a comma and a blank.
std::string parenthesized(std::initializer_list<double> values);

} // namespace zk::Ravlet
