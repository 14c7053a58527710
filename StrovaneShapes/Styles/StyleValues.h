#pragma once
// Reading and writing the small values of style property lists: flags as
// "YES"/"NO" texts, points and rectangles as their brace texts ("{12.5, 3}",
// "{{0, 0}, {100, 50}}"), numbers that may arrive as texts, and the "%@"
// formats of localized descriptions.

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The string table of the diagram library.
inline constexpr const char* StrovaneShapesStringTable = "StrovaneShapes";
std::string strovaneLocalized(std::string_view key);

// "YES" or "NO".
Value flagText(bool flag);
// The truth of a flag value: booleans and numbers by their value; a text is
// true when, after leading blanks, an optional sign and leading zeros, it
// starts with "Y", "y", "T", "t" or a digit 1 to 9.
bool flagValue(const Value& value);
bool textTruthValue(std::string_view text);
// Exactly the text "YES".
bool isYesText(const Value& value);

// Numbers written as numbers or as texts ("12.5").
double numberValue(const Value& value);
int64_t integerNumberValue(const Value& value);

std::string pointText(Point p);
std::string rectText(const Rect& r);
// Reads the numbers of a brace text in order; missing numbers read as 0.
Point pointFromText(std::string_view text);
Rect rectFromText(std::string_view text);

// Replaces each "%@" of the format with the next argument, in order.
std::string formatWithObjects(std::string_view format, const std::vector<std::string>& arguments);

// Whether two doubles are equal; NaN never equals.
inline bool sameDouble(double a, double b) { return a == b; }

} // namespace zk
