#pragma once
// The pass-through formatter: shows a value's own description text and reads
// every text back as itself. Attributes without a formatter of their own use
// the one shared instance.

#include "Platform/Foundation/Formatter.h"

namespace zk {

class ZKIdentityFormatter final : public Formatter {
public:
    // The shared instance, made on first use (thread-safe).
    static const Ref<ZKIdentityFormatter>& identity();

    // The value's description: a text is itself; numbers in decimal (true
    // and false as "1" and "0", reals in their shortest exact form); dates
    // as "2001-01-01 00:00:00 +0000"; data as hex bytes in angle brackets;
    // arrays as "(a, b)" and dictionaries as "{key = value; }" of their
    // elements' descriptions; a note's text storage is its text. Null and
    // other objects give "".
    std::string stringForObjectValue(const Value& value) const override;
    // The text itself, as a string value; always succeeds.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;
};

} // namespace zk
