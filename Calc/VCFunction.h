#pragma once
// An operation of the formula language, operators included: a name, typed
// arguments, a result type, a precedence for operators and the block that
// computes the result.
//
// All functions live in one process-wide registry keyed by name, where a
// name may carry several overloads that differ in their argument types. The
// registry is filled with the built-in functions on first use and never
// emptied. It is not guarded: registration, parsing and evaluation happen on
// one thread.

#include "Calc/VCCalculatorTypes.h"
#include "Calc/VCDateFormatter.h"
#include "Calc/VCTimeSpanFormatter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VCCalculator;

// Computes a result from the argument values; an argument that had no value
// arrives as the null value. The calculator may be null.
using VCFunctionBlock = std::function<Value(VCCalculator* calculator, const ValueArray& arguments)>;

class VCFunction : public RefCounted {
public:
    // A plain function (precedence -1).
    VCFunction(std::string name, std::vector<std::string> argumentTypes, std::string resultType, VCFunctionBlock forBlock);
    // An operator; precedence 1 binds tightest, larger numbers more loosely.
    VCFunction(int32_t precedence, std::string name, std::vector<std::string> argumentTypes, std::string resultType,
               VCFunctionBlock forBlock);

    const std::string& name() const { return name_; }
    int32_t precedence() const { return precedence_; }
    bool isOperator() const { return precedence_ != -1; }
    const std::vector<std::string>& argumentTypes() const { return argumentTypes_; }
    const std::string& resultType() const { return resultType_; }
    const VCFunctionBlock& block() const { return block_; }

    // A function with this one's name, precedence and block and other types.
    Ref<VCFunction> derivedFunctionWithArgumentTypes(std::vector<std::string> argumentTypes,
                                                     std::string resultType) const;
    Value computeArguments(const ValueArray& arguments, VCCalculator* withCalculator) const;

    // The registry.
    static void registerFunction(const Ref<VCFunction>& function);
    static bool hasFunctionNamed(std::string_view name);
    // The first registered overload of the name, or null.
    static Ref<VCFunction> functionNamed(std::string_view name);
    static bool hasUnaryFunctionNamed(std::string_view name);
    // Among the overloads of equal arity, the one whose argument types share
    // the longest prefix with the given ones (the first registered on a tie);
    // null when no overload has that arity. The answer need not match every
    // type: the caller converts the arguments that differ.
    static Ref<VCFunction> specificFunctionNamed(std::string_view name, const std::vector<std::string>& withArgumentTypes);
    // The conversion from one type to another, or null.
    static Ref<VCFunction> castFromType(std::string_view type, std::string_view toType);
    // The first UTF-16 unit of every operator name, plus space, "(", ")", ","
    // and the double quote: the delimiters of the tokenizer.
    static const std::u16string& operatorCharacterSet();
    // The operator names, one per operator overload, longest first.
    static const std::vector<std::string>& operatorStringsLongestFirst();
    // The largest precedence number of any operator (0 before any).
    static int32_t lowestPrecedence();

    static Ref<VCTimeSpanFormatter> defaultTimeSpanFormatter();
    static Ref<VCDateFormatter> defaultDateFormatter();
    // The formatter the calculator's delegate gives, else the default.
    static Ref<VCTimeSpanFormatter> timeSpanFormatterForCalculator(VCCalculator* calculator);
    static Ref<VCDateFormatter> dateFormatterForCalculator(VCCalculator* calculator);

private:
    std::string name_;
    int32_t precedence_ = -1;
    std::vector<std::string> argumentTypes_;
    std::string resultType_;
    VCFunctionBlock block_;
};

} // namespace zk
