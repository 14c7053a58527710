#pragma once
// Shows a fraction as a percentage (1.0 is 100 %) and reads percentages back,
// with a lower bound. Percentage attributes of the model (completion) and
// the parser of assignment texts use it.
//
// Writing: a value just below 100 % shows as "> 99%" and a small non-zero
// value as "< 1%", so that neither is rounded to a whole 100 % or 0 %.
// Reading: the number the text starts with (locale decimal separator, leading
// blanks skipped), its sign ignored; "%" anywhere in the text, or a number of
// 1 or more, means percent ("50", "50%" and "0.5" are all one half, "1" is
// 1 %). Values below minValue() are refused with "Units must be at least %@".
//
// The number formatter is ICU's percent style for the default locale, made on
// first use. Main thread only.

#include "Platform/Foundation/Formatter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class ZKPercentageFormatter : public Formatter {
public:
    ZKPercentageFormatter();
    ~ZKPercentageFormatter() override;

    // "" for a value that is not a number.
    std::string stringForObjectValue(const Value& value) const override;
    // The plain percentage, without the "> 99%" and "< 1%" forms.
    std::string editingStringForObjectValue(const Value& value) const override;
    // On success *obj is a number holding a 32-bit float. A text without a
    // number fails without an error text.
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;
    // Partial text is always accepted; checking happens when editing ends.
    bool isPartialStringValid(std::string_view partialString, std::string* newEditingString,
                              std::string* errorDescription) const;

    // Arrow-key stepping: 10 % up to at most 100 %, down to at least 0 %;
    // the large steps jump to 100 % and 0 %.
    virtual Value stepUpValue(const Value& value) const;
    virtual Value largeStepUpValue(const Value& value) const;
    virtual Value stepDownValue(const Value& value) const;
    virtual Value largeStepDownValue(const Value& value) const;

    // The smallest value reading accepts; 0 by default.
    float minValue() const { return minValue_; }
    void setMinValue(float minValue) { minValue_ = minValue; }

protected:
    // The percentage text of a number with the threshold forms.
    std::string percentageString(double value) const;
    // The number formatter's plain percentage text.
    std::string plainPercentageString(double value) const;
    // The percentage reading above, including the minimum check.
    bool parsePercentage(std::string_view text, float* value, std::string* errorDescription) const;
    // The number a text starts with, read with the locale's decimal
    // separator or "."; none when it does not start with one.
    std::optional<double> leadingNumber(std::string_view text) const;

private:
    struct NumberFormat;
    NumberFormat& numberFormat() const;

    mutable std::unique_ptr<NumberFormat> format_;
    float minValue_ = 0;
};

} // namespace zk
