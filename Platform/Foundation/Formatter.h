#pragma once
// The formatter protocol: turns an object value into the text a user sees
// and reads such a text back. Columns, fields and attributes hold formatters
// by Ref and ask them through this interface only, so that number, date,
// duration and cost formatters can stand in for each other.
//
// Formatters are shared between callers: their conversions are const and
// leave the formatter unchanged.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace zk {

class Formatter : public Object {
public:
    // The text shown for the value; "" for a value the formatter does not
    // handle.
    virtual std::string stringForObjectValue(const Value& value) const = 0;

    // The text offered for editing the value; by default the shown text.
    virtual std::string editingStringForObjectValue(const Value& value) const;

    // Reads a text. On success stores the value in *obj (when given) and
    // answers true; otherwise answers false, leaves *obj as it was and puts a
    // reason into *errorDescription when given.
    virtual bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const = 0;

protected:
    ~Formatter() override = default;
};

} // namespace zk
