#pragma once
// The built-in functions of the formula language, in their registration
// order: numbers, then strings, time spans and dates.

#include "Calc/VCFunction.h"

namespace zk {

// Hands each built-in, in order, to `add`.
void registerBuiltinFunctions(void (*add)(const Ref<VCFunction>&));

} // namespace zk
