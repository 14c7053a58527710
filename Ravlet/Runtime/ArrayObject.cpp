#include "Ravlet/Runtime/ArrayObject.h"

namespace zk::Ravlet {

RVL_DEFINE_SCRIPT_CLASS(ArrayObject, DirectObject, "Array")

} // namespace zk::Ravlet
