#pragma once
// Reading scale statements («1 in = 10 ft», «1:100», «50%»), distances with
// units («5 ft 6 in», «(1 ft + 6 in) / 2») and plain arithmetic.
//
// Every function answers false on failure and then leaves the scale and the
// output values untouched. Syntax errors are logged as
// "DTScale: error: syntax error"; semantic failures (an unknown unit word, a
// side not greater than 0, an infinite result) are silent.

#include "StrovaneScale/DistanceUnit.h"

#include <cstdint>
#include <string_view>

namespace zk {

class DTScale;
class UndoManager;

// Sets the scale from a statement; with no scale it only validates.
bool DTScaleSetFromString(DTScale* scale, std::string_view text, UndoManager* undoManager);
// Reads a distance. `units` gives the units of a bare number (0 or no
// pointer: a bare number is refused) and receives the result's units.
bool DTDistanceParse(double* value, uint64_t* units, std::string_view text);
// Reads an arithmetic expression without units.
bool DTExpressionParse(double* value, std::string_view text);

} // namespace zk
