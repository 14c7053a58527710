#include "Calc/VCFunction.h"

#include "Calc/VCBuiltinFunctions.h"
#include "Calc/VCCalculator.h"
#include "Calc/VCStandardDateFormatter.h"
#include "Calc/VCStandardTimeSpanFormatter.h"
#include "Platform/Foundation/Unicode.h"

#include <algorithm>
#include <map>
#include <optional>

namespace zk {

namespace {

struct Registry {
    std::map<std::string, std::vector<Ref<VCFunction>>, std::less<>> functions;
    std::vector<Ref<VCFunction>> operators;
    int32_t lowestPrecedence = 0;
    // Built on first request, dropped whenever an operator is registered.
    std::optional<std::u16string> operatorCharacterSet;
    std::optional<std::vector<std::string>> operatorStrings;
};

Registry& storage()
{
    static Registry registry;
    return registry;
}

void addFunction(const Ref<VCFunction>& function)
{
    Registry& r = storage();
    if (function->isOperator()) {
        r.operatorCharacterSet.reset();
        r.operatorStrings.reset();
        r.lowestPrecedence = std::max(r.lowestPrecedence, function->precedence());
        r.operators.push_back(function);
    }
    r.functions[function->name()].push_back(function);
    // Every conversion can also be called by the name of its target type.
    if (function->name() == VCCalculatorCastFunctionName)
        addFunction(make<VCFunction>(function->resultType(), function->argumentTypes(), function->resultType(),
                                     function->block()));
}

// The registry, filled with the built-ins before its first use.
Registry& registry()
{
    static const bool filled = (registerBuiltinFunctions(addFunction), true);
    (void)filled;
    return storage();
}

const std::vector<Ref<VCFunction>>* overloadsNamed(std::string_view name)
{
    Registry& r = registry();
    auto it = r.functions.find(name);
    return it == r.functions.end() ? nullptr : &it->second;
}

} // namespace

VCFunction::VCFunction(std::string name, std::vector<std::string> argumentTypes, std::string resultType,
                       VCFunctionBlock forBlock)
    : name_(std::move(name)), argumentTypes_(std::move(argumentTypes)), resultType_(std::move(resultType)),
      block_(std::move(forBlock))
{
}

VCFunction::VCFunction(int32_t precedence, std::string name, std::vector<std::string> argumentTypes,
                       std::string resultType, VCFunctionBlock forBlock)
    : VCFunction(std::move(name), std::move(argumentTypes), std::move(resultType), std::move(forBlock))
{
    precedence_ = precedence;
}

Ref<VCFunction> VCFunction::derivedFunctionWithArgumentTypes(std::vector<std::string> argumentTypes,
                                                             std::string resultType) const
{
    return make<VCFunction>(precedence_, name_, std::move(argumentTypes), std::move(resultType), block_);
}

Value VCFunction::computeArguments(const ValueArray& arguments, VCCalculator* withCalculator) const
{
    return block_ ? block_(withCalculator, arguments) : Value();
}

void VCFunction::registerFunction(const Ref<VCFunction>& function)
{
    if (!function)
        return;
    registry();
    addFunction(function);
}

bool VCFunction::hasFunctionNamed(std::string_view name)
{
    return overloadsNamed(name) != nullptr;
}

Ref<VCFunction> VCFunction::functionNamed(std::string_view name)
{
    const auto* overloads = overloadsNamed(name);
    return overloads ? overloads->front() : nullptr;
}

bool VCFunction::hasUnaryFunctionNamed(std::string_view name)
{
    const auto* overloads = overloadsNamed(name);
    if (!overloads)
        return false;
    return std::any_of(overloads->begin(), overloads->end(),
                       [](const Ref<VCFunction>& f) { return f->argumentTypes().size() == 1; });
}

Ref<VCFunction> VCFunction::specificFunctionNamed(std::string_view name, const std::vector<std::string>& withArgumentTypes)
{
    const auto* overloads = overloadsNamed(name);
    if (!overloads)
        return nullptr;
    Ref<VCFunction> best;
    size_t bestPrefix = 0;
    for (const Ref<VCFunction>& candidate : *overloads) {
        const auto& types = candidate->argumentTypes();
        if (types.size() != withArgumentTypes.size())
            continue;
        size_t prefix = 0;
        while (prefix < types.size() && types[prefix] == withArgumentTypes[prefix])
            ++prefix;
        if (!best || prefix > bestPrefix) {
            best = candidate;
            bestPrefix = prefix;
        }
    }
    return best;
}

Ref<VCFunction> VCFunction::castFromType(std::string_view type, std::string_view toType)
{
    const auto* casts = overloadsNamed(VCCalculatorCastFunctionName);
    if (!casts)
        return nullptr;
    for (const Ref<VCFunction>& cast : *casts) {
        if (cast->resultType() == toType && !cast->argumentTypes().empty() && cast->argumentTypes().front() == type)
            return cast;
    }
    return nullptr;
}

const std::u16string& VCFunction::operatorCharacterSet()
{
    Registry& r = registry();
    if (!r.operatorCharacterSet) {
        std::u16string set = u" (),\"";
        for (const Ref<VCFunction>& op : r.operators) {
            std::u16string name = utf16FromUTF8(op->name());
            if (!name.empty() && set.find(name.front()) == std::u16string::npos)
                set += name.front();
        }
        r.operatorCharacterSet = std::move(set);
    }
    return *r.operatorCharacterSet;
}

const std::vector<std::string>& VCFunction::operatorStringsLongestFirst()
{
    Registry& r = registry();
    if (!r.operatorStrings) {
        std::vector<std::string> names;
        for (const Ref<VCFunction>& op : r.operators)
            names.push_back(op->name());
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return utf16FromUTF8(a).size() > utf16FromUTF8(b).size();
        });
        r.operatorStrings = std::move(names);
    }
    return *r.operatorStrings;
}

int32_t VCFunction::lowestPrecedence()
{
    return registry().lowestPrecedence;
}

Ref<VCTimeSpanFormatter> VCFunction::defaultTimeSpanFormatter()
{
    static const Ref<VCTimeSpanFormatter> formatter = make<VCStandardTimeSpanFormatter>();
    return formatter;
}

Ref<VCDateFormatter> VCFunction::defaultDateFormatter()
{
    static const Ref<VCDateFormatter> formatter = make<VCStandardDateFormatter>();
    return formatter;
}

Ref<VCTimeSpanFormatter> VCFunction::timeSpanFormatterForCalculator(VCCalculator* calculator)
{
    if (calculator && calculator->delegate()) {
        if (auto formatter = calculator->delegate()->timeSpanFormatterForCalculator(calculator))
            return formatter;
    }
    return defaultTimeSpanFormatter();
}

Ref<VCDateFormatter> VCFunction::dateFormatterForCalculator(VCCalculator* calculator)
{
    if (calculator && calculator->delegate()) {
        if (auto formatter = calculator->delegate()->dateFormatterForCalculator(calculator))
            return formatter;
    }
    return defaultDateFormatter();
}

} // namespace zk
