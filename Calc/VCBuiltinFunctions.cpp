#include "Calc/VCBuiltinFunctions.h"

#include "Calc/VCDateComponents.h"
#include "Calc/VCTimeSpan.h"
#include "Calc/VCValues.h"

#include <cmath>
#include <limits>

namespace zk {

namespace {

const std::string number(VCCalculatorNumberType);
const std::string string(VCCalculatorStringType);
const std::string timespan(VCCalculatorTimeSpanType);
const std::string date(VCCalculatorDateType);
const std::string cast(VCCalculatorCastFunctionName);

// Blocks are only called by function nodes, which pass exactly the
// function's arity; the guard keeps a host's direct call safe too.
const Value& argument(const ValueArray& arguments, size_t index)
{
    static const Value none;
    return index < arguments.size() ? arguments[index] : none;
}

float f(const ValueArray& arguments, size_t index)
{
    return vcFloatValue(argument(arguments, index));
}

// IEEE division, spelled out so that a zero divisor is a defined case rather
// than an operation that sanitizers may flag.
float quotient(float dividend, float divisor)
{
    if (divisor != 0)
        return dividend / divisor;
    if (dividend == 0 || std::isnan(dividend))
        return std::numeric_limits<float>::quiet_NaN();
    bool negative = std::signbit(dividend) != std::signbit(divisor);
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

// Adds (or with `negate` subtracts) a span's calendar components to a date;
// null when there is no date or the result is out of the calendar's range.
Value addSpanToDate(VCCalculator* calculator, const ValueArray& arguments, bool negate)
{
    const Value& day = argument(arguments, 0);
    if (!day.isDate())
        return Value();
    Value span = argument(arguments, 1);
    auto* timeSpan = span.isObject() ? dynamic_cast<VCTimeSpan*>(span.objectValue().get()) : nullptr;
    if (!timeSpan) {
        span = VCFunction::timeSpanFormatterForCalculator(calculator)->timeSpanValueForNumberValue(vcNumber(vcFloatValue(span)));
        timeSpan = span.isObject() ? dynamic_cast<VCTimeSpan*>(span.objectValue().get()) : nullptr;
    }
    if (!timeSpan)
        return Value();
    VCDateComponents components = timeSpan->dateComponentsValue();
    auto result = dateByAddingComponents(negate ? components.negated() : components, day.dateValue());
    return result ? Value(*result) : Value();
}

} // namespace

void registerBuiltinFunctions(void (*add)(const Ref<VCFunction>&))
{
    using Args = const ValueArray&;
    auto sum = make<VCFunction>(2, "+", std::vector{number, number}, number,
                                [](VCCalculator*, Args a) { return vcNumber(f(a, 0) + f(a, 1)); });
    auto identity = make<VCFunction>(2, "+", std::vector{number}, number,
                                     [](VCCalculator*, Args a) { return argument(a, 0); });
    auto difference = make<VCFunction>(2, "-", std::vector{number, number}, number,
                                       [](VCCalculator*, Args a) { return vcNumber(f(a, 0) - f(a, 1)); });
    auto negation = make<VCFunction>(2, "-", std::vector{number}, number,
                                     [](VCCalculator*, Args a) { return vcNumber(-f(a, 0)); });
    auto product = make<VCFunction>(1, "*", std::vector{number, number}, number,
                                    [](VCCalculator*, Args a) { return vcNumber(f(a, 0) * f(a, 1)); });
    auto division = make<VCFunction>(1, "/", std::vector{number, number}, number,
                                     [](VCCalculator*, Args a) { return vcNumber(quotient(f(a, 0), f(a, 1))); });
    // Equal values: max answers the first argument, min the second.
    auto maximum = make<VCFunction>("max", std::vector{number, number}, number,
                                    [](VCCalculator*, Args a) { return f(a, 0) < f(a, 1) ? argument(a, 1) : argument(a, 0); });
    auto minimum = make<VCFunction>("min", std::vector{number, number}, number,
                                    [](VCCalculator*, Args a) { return f(a, 0) < f(a, 1) ? argument(a, 0) : argument(a, 1); });
    for (const auto& function : {sum, identity, difference, negation, product, division, maximum, minimum})
        add(function);

    add(make<VCFunction>(2, "+", std::vector{string, string}, string,
                         [](VCCalculator*, Args a) { return Value(vcStringValue(argument(a, 0)) + vcStringValue(argument(a, 1))); }));
    add(make<VCFunction>(cast, std::vector{string}, number,
                         [](VCCalculator*, Args a) { return vcNumber(vcLeadingFloatValue(vcStringValue(argument(a, 0)))); }));
    add(make<VCFunction>(cast, std::vector{number}, string,
                         [](VCCalculator*, Args a) { return Value(vcNumberDescription(f(a, 0))); }));

    // Time spans compute with the number blocks on their seconds.
    add(identity->derivedFunctionWithArgumentTypes({timespan}, timespan));
    add(sum->derivedFunctionWithArgumentTypes({timespan, timespan}, timespan));
    add(negation->derivedFunctionWithArgumentTypes({timespan}, timespan));
    add(difference->derivedFunctionWithArgumentTypes({timespan, timespan}, timespan));
    add(minimum->derivedFunctionWithArgumentTypes({timespan, timespan}, timespan));
    add(maximum->derivedFunctionWithArgumentTypes({timespan, timespan}, timespan));
    add(product->derivedFunctionWithArgumentTypes({timespan, number}, timespan));
    add(division->derivedFunctionWithArgumentTypes({timespan, number}, timespan));
    add(division->derivedFunctionWithArgumentTypes({timespan, timespan}, number));
    add(make<VCFunction>(cast, std::vector{string}, timespan, [](VCCalculator* calculator, Args a) {
        Value span;
        auto formatter = VCFunction::timeSpanFormatterForCalculator(calculator);
        if (!formatter->getObjectValue(&span, vcStringValue(argument(a, 0)), nullptr))
            return vcNumber(0);
        return span;
    }));
    add(make<VCFunction>(cast, std::vector{timespan}, string, [](VCCalculator* calculator, Args a) {
        return Value(VCFunction::timeSpanFormatterForCalculator(calculator)->stringForObjectValue(argument(a, 0)));
    }));

    // Plain functions under operator names: the parser finds them by name,
    // while an operator token takes its precedence from the first "+" or "-".
    add(make<VCFunction>("+", std::vector{date, timespan}, date,
                         [](VCCalculator* calculator, Args a) { return addSpanToDate(calculator, a, false); }));
    add(make<VCFunction>("-", std::vector{date, timespan}, date,
                         [](VCCalculator* calculator, Args a) { return addSpanToDate(calculator, a, true); }));
    add(make<VCFunction>(cast, std::vector{string}, date, [](VCCalculator* calculator, Args a) {
        Value day;
        if (!VCFunction::dateFormatterForCalculator(calculator)->getObjectValue(&day, vcStringValue(argument(a, 0)), nullptr))
            return Value(SystemDate::now());
        return day;
    }));
    add(make<VCFunction>(cast, std::vector{date}, string, [](VCCalculator* calculator, Args a) {
        return Value(VCFunction::dateFormatterForCalculator(calculator)->stringForObjectValue(argument(a, 0)));
    }));
}

} // namespace zk
