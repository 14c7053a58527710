#pragma once
// The default date formatter of the formula language: short numeric dates
// and times in local time ("2024-03-05 14:30"). Parsing is lenient: a date
// alone ("2024-3-5"), with hours and minutes, or with seconds, separated by
// a space or "T"; surrounding spaces are ignored.

#include "Calc/VCDateFormatter.h"

namespace zk {

class VCStandardDateFormatter : public VCDateFormatter {
public:
    std::string stringForObjectValue(const Value& date) const override;
    bool getObjectValue(Value* objectValue, std::string_view forString, std::string* errorDescription) const override;
};

} // namespace zk
