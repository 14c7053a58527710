#pragma once
// Script arrays (instances of the global Array), registered under "Array"
// so that members declared for them appear on every script array.

#include "Ravlet/Runtime/Object.h"
#include "Ravlet/Runtime/Validatable.h"

namespace zk::Ravlet {

class ArrayObject : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(ArrayObject)
public:
    ArrayObject(Runtime& runtime, JSObjectRef object) : DirectObject(runtime, object) {}
};

} // namespace zk::Ravlet
