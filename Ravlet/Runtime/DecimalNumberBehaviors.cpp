#include "Ravlet/Runtime/DecimalNumberBehaviors.h"

#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk::Ravlet {

int16_t DecimalNumberBehaviors::scale() const
{
    static const int16_t defaultScale = noScale;
    return defaultScale;
}

bool DecimalNumberBehaviors::record(CalculationError error)
{
    const char* message = nullptr;
    switch (error) {
    case CalculationError::lossOfPrecision:
        return false;
    case CalculationError::underflow:
        message = "Operation resulted in underflow.";
        break;
    case CalculationError::overflow:
        message = "Operation resulted in overflow.";
        break;
    case CalculationError::divideByZero:
        message = "Operation resulted in divide by zero.";
        break;
    case CalculationError::noError:
        ZK_FATAL("a decimal operation reported a calculation error without an error");
    }
    error_ = runtime_->error(Runtime::ErrorKind::generic, message);
    return true;
}

} // namespace zk::Ravlet
