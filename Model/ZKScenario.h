#pragma once
// The scenario of a plan. For now only its shared generic start date.

#include "Model/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

namespace zk {

class ZKScenario : public Object {
public:
    // 1 January 2001, 00:00:00 in the shared calendar, day number 0 by
    // definition (also when the shared zone changes later). Made on first
    // request from calendar components in the shared calendar of that moment
    // and kept for the life of the process.
    static Ref<ZKDateTime> genericStartDate();
};

} // namespace zk
