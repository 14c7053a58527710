#pragma once
// What the formula language needs of a time-span formatter. A host hands its
// own (through VCCalcDelegate) by implementing this interface;
// VCStandardTimeSpanFormatter is the built-in default.
//
// A time span value is either a number of seconds or a VCTimeSpan object.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace zk {

class VCTimeSpanFormatter : public Object {
public:
    // The text of a span given as seconds or as a VCTimeSpan.
    virtual std::string stringForObjectValue(const Value& span) const = 0;
    // Parses a span; fills *objectValue with a VCTimeSpan on success, else
    // answers false and says why in *errorDescription (when given).
    virtual bool getObjectValue(Value* objectValue, std::string_view forString, std::string* errorDescription) const = 0;
    // A VCTimeSpan for a number of seconds, with the components this
    // formatter's calendar time gives them. Null for a number that is not
    // finite or too large for components.
    virtual Value timeSpanValueForNumberValue(const Value& seconds) const = 0;
};

} // namespace zk
