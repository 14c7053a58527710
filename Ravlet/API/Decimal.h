#pragma once
// The script class Decimal: a proxy over an immutable base-10 number.
// Arithmetic runs under the runtime's decimal behaviours, so underflow,
// overflow and division by zero become script errors while rounding passes
// silently.

#include "Ravlet/API/DecimalValue.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class DecimalNumber : public zk::Object, public NativeClassProvider, public AlwaysValid {
    RVL_NATIVE_CLASS(DecimalNumber, nullptr)
public:
    explicit DecimalNumber(DecimalValue value) : value(std::move(value)) {}
    const DecimalValue value;
};

class DecimalConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(DecimalConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class DecimalNumberProxy : public ProxyObject<DecimalNumber> {
    RVL_SCRIPT_CLASS(DecimalNumberProxy)
public:
    using ProxyObject::ProxyObject;
    // The number's text, or "--" once the proxy has lost its target.
    std::optional<std::string> scriptDescription() const override;
};

ClassMembers decimalConstructorMembers();
ClassMembers decimalMembers();

} // namespace zk::Ravlet
