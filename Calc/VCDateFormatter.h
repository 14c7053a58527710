#pragma once
// What the formula language needs of a date formatter. A host hands its own
// (through VCCalcDelegate) by implementing this interface;
// VCStandardDateFormatter is the built-in default.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace zk {

class VCDateFormatter : public Object {
public:
    // The text of a date value (a SystemDate inside the Value).
    virtual std::string stringForObjectValue(const Value& date) const = 0;
    // Parses a date; fills *objectValue with a SystemDate on success, else
    // answers false and says why in *errorDescription (when given).
    virtual bool getObjectValue(Value* objectValue, std::string_view forString, std::string* errorDescription) const = 0;
};

} // namespace zk
