#pragma once
// The behaviour that the script Decimal class passes to each arithmetic
// operation of decimal numbers: plain rounding, the default scale, and the
// calculation errors turned into a script error instead of an exception.
//
// One instance per operation: the caller makes it, runs the operation with
// it, then throws error() when one was recorded and otherwise converts the
// result.

#include "Ravlet/Runtime/ErrorResultValue.h"

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>

namespace zk::Ravlet {

class Runtime;

class DecimalNumberBehaviors : public zk::RefCounted {
public:
    enum class RoundingMode { plain, down, up, bankers };
    enum class CalculationError { noError, lossOfPrecision, underflow, overflow, divideByZero };
    // The scale of the default behaviour: no fixed number of fraction digits.
    static constexpr int16_t noScale = INT16_MAX;

    explicit DecimalNumberBehaviors(Runtime& runtime) : runtime_(&runtime) {}

    // Half away from zero.
    RoundingMode roundingMode() const { return RoundingMode::plain; }
    int16_t scale() const;

    // Loss of precision lets the operation go on with its rounded result
    // (none); the other errors are recorded and the left operand stands in
    // for the result. noError is not a calculation error and stops the
    // program.
    template <class Decimal>
    std::optional<Decimal> exceptionDuringOperation(CalculationError error, const Decimal& leftOperand,
                                                    const Decimal& /*rightOperand*/)
    {
        if (!record(error))
            return std::nullopt;
        return leftOperand;
    }

    const std::optional<ErrorResultValue>& error() const { return error_; }

private:
    // Records the script error of a calculation error; false for loss of precision.
    bool record(CalculationError error);

    Ref<Runtime> runtime_;
    std::optional<ErrorResultValue> error_;
};

} // namespace zk::Ravlet
