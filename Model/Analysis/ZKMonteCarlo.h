#pragma once
// The Monte Carlo simulation of a scenario: the operations live on
// ZKScenario (runMonteCarloSimulations, resetWithMaxEstimatePercentage)
// and ZKTask (recursivelyRandomizeEffort, the mc_ values); the results in
// ZKMonteCarloResults. This header gathers them for callers.
//
// A run takes a snapshot of the plan on the calling (main) thread. Each
// simulation then builds its own private copy from the snapshot on a
// worker of ZKScenario::computationQueue(), draws its efforts, reschedules
// and reduces the copy to its finishing days and costs, and drops it; the
// serial ZKScenario::resultQueue() counts those figures; the results reach
// the scenario and the caller on the main queue. A worker touches its copy
// and the read-only snapshot, nothing else.

#include "Model/Analysis/ZKMonteCarloCosts.h"
#include "Model/Analysis/ZKMonteCarloResults.h"
#include "Model/Analysis/ZKScenarioSnapshot.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/VFRandom.h"

namespace zk {

// The user default holding the number of simulations of a run asked for
// with count 0; absent, 0 or negative means 100.
extern const char* const ZKMonteCarloSimulationCountKey;
// The number of simulations without count and default.
constexpr unsigned ZKMonteCarloDefaultSimulationCount = 100;

} // namespace zk
