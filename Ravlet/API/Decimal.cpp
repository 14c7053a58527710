#include "Ravlet/API/Decimal.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/Runtime/DecimalNumberBehaviors.h"

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(DecimalConstructor, ConstructorObject, nullptr)
RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(DecimalNumberProxy, DecimalNumber, "Decimal", DecimalConstructor)

std::optional<std::string> DecimalNumberProxy::scriptDescription() const
{
    Ref<zk::Object> t = targetObject();
    return t ? static_cast<const DecimalNumber&>(*t).value.description() : std::string("--");
}

namespace {

const ScriptClass& decimalClass() { return DecimalNumberProxy::classInfo(); }

JSValueRef decimalResult(Runtime& r, JSContextRef c, DecimalValue value)
{
    return result(r, c, NativeValue(Ref<zk::Object>(make<DecimalNumber>(std::move(value)))));
}

Ref<DecimalNumber> decimalArgument(Runtime& r, JSContextRef c, const Arguments& a, const char* member)
{
    return target<DecimalNumber>(r, c, argument(a, 0, c), decimalClass(),
                                 argumentContext(r, decimalClass(), member, "number", 0));
}

using Operation = DecimalValue::Result (DecimalValue::*)(const DecimalValue&) const;

// The calculation errors of an outcome, as the behaviours name them.
DecimalNumberBehaviors::CalculationError calculationError(DecimalValue::Outcome outcome)
{
    switch (outcome) {
    case DecimalValue::Outcome::exact:
        return DecimalNumberBehaviors::CalculationError::noError;
    case DecimalValue::Outcome::lossOfPrecision:
        return DecimalNumberBehaviors::CalculationError::lossOfPrecision;
    case DecimalValue::Outcome::underflow:
        return DecimalNumberBehaviors::CalculationError::underflow;
    case DecimalValue::Outcome::overflow:
        return DecimalNumberBehaviors::CalculationError::overflow;
    case DecimalValue::Outcome::divideByZero:
        return DecimalNumberBehaviors::CalculationError::divideByZero;
    }
    return DecimalNumberBehaviors::CalculationError::noError;
}

ClassMembers::Call arithmetic(const char* member, Operation operation)
{
    return [member, operation](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
        Ref<DecimalNumber> other = decimalArgument(r, c, a, member);
        const DecimalValue& left = targetOf<DecimalNumber>(receiver).value;
        DecimalNumberBehaviors behaviors(r);
        DecimalValue::Result outcome = (left.*operation)(other->value);
        DecimalValue value = outcome.value;
        if (outcome.outcome != DecimalValue::Outcome::exact)
            if (std::optional<DecimalValue> replacement =
                    behaviors.exceptionDuringOperation(calculationError(outcome.outcome), left, other->value))
                value = *replacement;
        if (behaviors.error())
            throw *behaviors.error();
        return decimalResult(r, c, value);
    };
}

} // namespace

ClassMembers decimalConstructorMembers()
{
    auto constant = [](DecimalValue (*make)()) {
        return [make](Runtime& r, JSContextRef c, Ravlet::Object&) { return decimalResult(r, c, make()); };
    };
    return Table("DecimalConstructor", DecimalConstructor::classInfo())
        .property("zero", classType(decimalClass()), constant([] { return DecimalValue(); }))
        .property("one", classType(decimalClass()), constant(&DecimalValue::one))
        .property("minimum", classType(decimalClass()), constant(&DecimalValue::minimum))
        .property("maximum", classType(decimalClass()), constant(&DecimalValue::maximum))
        .property("notANumber", classType(decimalClass()), constant(&DecimalValue::notANumber))
        .function("fromString", {{"string", valueType("String")}}, classType(decimalClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      std::string text =
                          string(r, c, argument(a, 0, c), argumentContext(r, decimalClass(), "fromString", "string", 0));
                      return decimalResult(r, c, DecimalValue::fromString(text));
                  })
        .build();
}

ClassMembers decimalMembers()
{
    auto decimal = classType(decimalClass());
    return Table("NSDecimalNumber", decimalClass())
        .function("toString", {}, valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      return result(c, targetOf<DecimalNumber>(receiver).value.description());
                  })
        .function("add", {{"number", decimal}}, decimal, arithmetic("add", &DecimalValue::adding))
        .function("subtract", {{"number", decimal}}, decimal, arithmetic("subtract", &DecimalValue::subtracting))
        .function("multiply", {{"number", decimal}}, decimal, arithmetic("multiply", &DecimalValue::multiplyingBy))
        .function("divide", {{"number", decimal}}, decimal, arithmetic("divide", &DecimalValue::dividingBy))
        .function("compare", {{"number", decimal}}, valueType("Number"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      Ref<DecimalNumber> other = decimalArgument(r, c, a, "compare");
                      return result(c, double(targetOf<DecimalNumber>(receiver).value.compare(other->value)));
                  })
        .function("equals", {{"number", decimal}}, valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      Ref<DecimalNumber> other = decimalArgument(r, c, a, "equals");
                      return result(c, targetOf<DecimalNumber>(receiver).value.compare(other->value) == 0);
                  })
        .build();
}

} // namespace zk::Ravlet
