#pragma once
// Numbers as the descriptions and generated source of script values print
// them: the shortest text that reads back to the same double, with ".0" kept
// on whole values (1.0, 0.5, 1e+200), "nan", "inf" and "-inf".

#include <initializer_list>
#include <string>

namespace zk::Ravlet {

std::string shortestDoubleText(double value);
// "(1.0, 2.5)": the numbers in parentheses, separated by a comma and a blank.
std::string parenthesized(std::initializer_list<double> values);

} // namespace zk::Ravlet
