#pragma once
// The accessibility proxy a Gantt row may carry for its task. Rows make
// none today: assistive applications reach the task through the outline
// row beside the bar, so a row's element stays null until a window asks
// for elements of its own.

#include "Platform/Foundation/Object.h"

namespace zk {

class ZKUITaskAccessibilityElement : public Object {};

} // namespace zk
