#include "Ravlet/Runtime/ResultObject.h"

#include "Ravlet/Runtime/Pointer.h"

#include "Platform/Foundation/Diagnostics.h"

#include "Ravlet/Runtime/Runtime.h"

#include <limits>

namespace zk::Ravlet {

ResultObject::ResultObject(Ref<zk::Object> target) : target_(std::move(target))
{
    ZK_ASSERT(target_, "a result object needs a native object");
}

double ResultObject::toNumber() const { return std::numeric_limits<double>::quiet_NaN(); }

std::string ResultObject::toString() const
{
    if (auto* value = dynamic_cast<const ResultValue*>(target_.get()))
        return value->description();
    const zk::Object& target = *target_;
    return "<" + Runtime::demangledTypeName(typeid(target)) + ": " + referenceText(target_.get()) + ">";
}

NativeValue ResultObject::toPropertyList() const
{
    if (auto* value = dynamic_cast<const ResultValue*>(target_.get()))
        return value->toPropertyList();
    return NativeValue();
}

std::string ResultObject::description() const { return "<ResultObject for " + referenceText(target_.get()) + ">"; }

} // namespace zk::Ravlet
