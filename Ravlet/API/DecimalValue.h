#pragma once
// Base-10 numbers: a significand of at most 38 decimal digits, a decimal
// exponent in -128...127, a sign, and a not-a-number value. Results of
// arithmetic are rounded to 38 significant digits, halves away from zero.
// Too large a result is an overflow, a non-zero result too small to hold is
// an underflow, dividing by zero is an error of its own; each operation
// reports what happened beside its result.

#include <cstdint>
#include <optional>
#include <string>

namespace zk::Ravlet {

class DecimalValue {
public:
    static constexpr size_t maximumDigits = 38;
    static constexpr int maximumExponent = 127;
    static constexpr int minimumExponent = -128;

    enum class Outcome { exact, lossOfPrecision, underflow, overflow, divideByZero };
    struct Result;

    DecimalValue() = default; // zero
    static DecimalValue notANumber();
    static DecimalValue one();
    static DecimalValue maximum(); // 38 nines times 10^127
    static DecimalValue minimum(); // its negative
    // "[+-]digits[.digits][e[+-]digits]"; not-a-number for any other text.
    static DecimalValue fromString(std::string_view text);

    bool isNaN() const { return nan_; }
    bool isZero() const { return !nan_ && digits_ == "0"; }
    // Plain notation: "-12.5", "0.001", "1200", "NaN".
    std::string description() const;

    Result adding(const DecimalValue& other) const;
    Result subtracting(const DecimalValue& other) const;
    Result multiplyingBy(const DecimalValue& other) const;
    Result dividingBy(const DecimalValue& other) const;
    // -1, 0 or 1; not-a-number is below every number and equal to itself.
    int compare(const DecimalValue& other) const;

private:
    // From an exact sign, digits and exponent, rounded into range.
    static Result rounded(bool negative, std::string digits, int64_t exponent);

    bool nan_ = false;
    bool negative_ = false;
    std::string digits_ = "0"; // no leading zeros, no trailing zeros unless "0"
    int exponent_ = 0;
};

struct DecimalValue::Result {
    DecimalValue value;
    Outcome outcome = Outcome::exact;
};

} // namespace zk::Ravlet
