#pragma once
// Names that resource levelling (a method family of ZKScenario, see
// ZKScenario.h) posts and reads.

#include "Platform/Foundation/Object.h"

#include <string>

namespace zk {

class ZKDateTime;
class ZKTask;

// Posted with the scenario as object after a levelling run that took more
// than a second while the project levels automatically, so that the
// application can suggest turning automatic levelling off.
extern const std::string ZKScenarioSlowLevelingNotification;

// The user default (boolean) that logs the time of every levelling run.
extern const char* const ZKLogLevelingPerformanceDefault;

// Cuts the task (a plain or split task, never a chunk) at the date, the
// work after it (before it, for a task scheduled as late as possible) going
// into a new chunk that levelling then places. True when the task gained a
// chunk.
bool splitTaskForLeveling(ZKTask& task, const Ref<ZKDateTime>& atDate);

} // namespace zk
