#pragma once
// Shows the units of an assignment (a ZKAssignedUnitsValue) as a percentage
// or as plain units, as "<units> out of <total>" when the value has a total,
// and reads typed units back into a ZKAssignedUnitsValue.
//
// Every formatting call remembers whether it showed a percentage
// (editingAsPercentage), so that the text typed afterwards into the same
// field is read the way the value was shown: in percentage mode as the
// percentage formatter reads it (with its minimum), otherwise as the plain
// number the text starts with, with the locale's decimal separator or "."
// (0 when none; never refused). Callers that
// parse without formatting first choose the mode with setEditingAsPercentage.
//
// The decimal formatter is ICU's decimal style for the default locale.
// Main thread only.

#include "Model/Formatting/ZKPercentageFormatter.h"

#include <memory>

namespace zk {

class ZKAssignedUnitsValue;

class ZKAssignedAmountFormatter : public ZKPercentageFormatter {
public:
    ZKAssignedAmountFormatter();
    ~ZKAssignedAmountFormatter() override;

    // A value that is not a ZKAssignedUnitsValue shows as a percentage.
    std::string stringForObjectValue(const Value& value) const override;
    // The units alone, without the total.
    std::string editingStringForObjectValue(const Value& value) const override;
    // On success *obj holds a new ZKAssignedUnitsValue without a total.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;

    // One percent (large: ten) in percentage mode, one unit (large: ten)
    // otherwise; no clamp. The result has no total and the current mode.
    Value stepUpValue(const Value& value) const override;
    Value largeStepUpValue(const Value& value) const override;
    Value stepDownValue(const Value& value) const override;
    Value largeStepDownValue(const Value& value) const override;

    bool editingAsPercentage() const { return editingAsPercentage_; }
    void setEditingAsPercentage(bool flag) { editingAsPercentage_ = flag; }

private:
    struct DecimalFormat;
    // The units text in the current mode.
    std::string unitsString(double units) const;
    Value stepped(const Value& value, double step) const;

    std::unique_ptr<DecimalFormat> decimal_;
    // Set by formatting, which is const for the callers' sake.
    mutable bool editingAsPercentage_ = false;
};

} // namespace zk
