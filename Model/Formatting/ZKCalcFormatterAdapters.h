#pragma once
// The plan's formatters as the formula calculator asks for them.
//
// ZKCalcTimeSpanFormatter writes and reads time spans with the project's
// shared duration formatter, so that formulas show and accept the units the
// plan's duration columns use. It holds the project weakly: once the project
// is gone it answers as the calculator's standard time-span formatter.

#include "Calc/VCTimeSpanFormatter.h"
#include "Platform/Foundation/Object.h"

namespace zk {

class ZKProject;

class ZKCalcTimeSpanFormatter : public VCTimeSpanFormatter {
public:
    explicit ZKCalcTimeSpanFormatter(ZKProject* project);

    // The duration formatter's text for the span's seconds.
    std::string stringForObjectValue(const Value& span) const override;
    // A VCTimeSpan of the text's length in seconds. An elapsed text in whole
    // units keeps its calendar units ("1emo" adds a calendar month to a
    // date); any other span is split into days, hours, minutes and seconds.
    bool getObjectValue(Value* objectValue, std::string_view forString, std::string* errorDescription) const override;
    // The seconds split into days, hours, minutes and seconds.
    Value timeSpanValueForNumberValue(const Value& seconds) const override;

private:
    Weak<ZKProject> project_;
};

} // namespace zk
