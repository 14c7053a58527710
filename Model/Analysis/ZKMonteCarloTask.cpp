// The task's share of the Monte Carlo simulation: drawing efforts,
// preparing estimates and reading the results back.

#include "Model/Analysis/ZKMonteCarlo.h"

#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cmath>

namespace zk {

double ZKTask::triangularEffort(double min, double expected, double max, double u)
{
    // Estimates out of order (read from elsewhere) describe no
    // distribution.
    if (!(min <= expected && expected <= max))
        return expected;
    // The inverse of the distribution function. With min == max the
    // fraction is not a number, the comparison fails, and the second form
    // gives max.
    const double range = max - min;
    const double rise = expected - min;
    const double effort = u < rise / range ? min + std::sqrt(rise * range * u)
                                           : max - std::sqrt(range * (1 - u) * (max - expected));
    return std::isfinite(effort) ? effort : expected;
}

void ZKTask::recursivelyRandomizeEffort(VFRandomState& state)
{
    if (isStandardTask() || isSplitTask()) {
        // Exactly one number per task, drawn in outline order.
        const double u = state.nextDouble();
        const double effort = triangularEffort(minEffortEstimate_, expectedEffortEstimate_, maxEffortEstimate_, u);
        setEffort(std::round(std::max(effortDone(), effort)), nullptr);
        return;
    }
    if (!isGroup())
        return;
    for (const auto& child : childTasks())
        child->recursivelyRandomizeEffort(state);
}

void ZKTask::recursivelySetMaxEstimatePercentage(double factor, bool preserveExisting)
{
    if (!std::isfinite(factor) || factor < 0) {
        logWarning("recursivelySetMaxEstimatePercentage: factor must be a finite number of at least 0; ignored");
        return;
    }
    if (isStandardTask() || isSplitTask()) {
        if (preserveExisting &&
            !(minEffortEstimate_ == expectedEffortEstimate_ && expectedEffortEstimate_ == maxEffortEstimate_))
            return;
        const double effort = effort_;
        setExpectedEffortEstimate(effort);
        setMaxEffortEstimate(std::round(factor * effort));
        double a = 1, b = 4, c = 1;
        if (Ref<ZKScenario> owner = scenario(); owner && owner->project()) {
            a = owner->project()->minEffortMultiplier();
            b = owner->project()->expectedEffortMultiplier();
            c = owner->project()->maxEffortMultiplier();
        }
        // The minimum that keeps the weighted mean (a min + b exp + c max) /
        // (a + b + c), from which the effort derives, at the effort.
        const double minimum = ((a + b + c) * effort - (c * maxEffortEstimate_ + b * expectedEffortEstimate_)) / a;
        if (std::isfinite(minimum) && minimum >= 0) {
            setMinEffortEstimate(std::round(minimum));
            return;
        }
        // The maximum is too far out to balance: shorten it so that a
        // minimum of 0 keeps the mean. Without weight on the maximum (c = 0)
        // its value does not matter.
        if (c != 0)
            setMaxEffortEstimate(std::round(((a + b + c) * effort - b * effort) / c));
        setMinEffortEstimate(0);
        return;
    }
    if (!isGroup())
        return;
    for (const auto& child : childTasks())
        child->recursivelySetMaxEstimatePercentage(factor, preserveExisting);
}

int64_t ZKTask::monteCarloObjectId() const
{
    Ref<ZKScenario> owner = scenario();
    if (owner && owner->rootTask().get() == this)
        return 0;
    return objectId();
}

Ref<ZKTimeVaryingValue> ZKTask::monteCarloValues() const
{
    Ref<ZKScenario> owner = scenario();
    Ref<ZKMonteCarloResults> results = owner ? owner->monteCarlo() : nullptr;
    if (!results)
        return nullptr;
    return results->completionPercentagesForMilestoneWithObjectId(monteCarloObjectId());
}

double ZKTask::mc_minimumCost() const
{
    Ref<ZKScenario> owner = scenario();
    Ref<ZKMonteCarloResults> results = owner ? owner->monteCarlo() : nullptr;
    return results ? results->minimumCostForMilestoneWithObjectId(monteCarloObjectId()) : chainCost();
}

double ZKTask::mc_averageCost() const
{
    Ref<ZKScenario> owner = scenario();
    Ref<ZKMonteCarloResults> results = owner ? owner->monteCarlo() : nullptr;
    return results ? results->averageCostForMilestoneWithObjectId(monteCarloObjectId()) : chainCost();
}

double ZKTask::mc_maximumCost() const
{
    Ref<ZKScenario> owner = scenario();
    Ref<ZKMonteCarloResults> results = owner ? owner->monteCarlo() : nullptr;
    return results ? results->maximumCostForMilestoneWithObjectId(monteCarloObjectId()) : chainCost();
}

Ref<ZKDateTime> ZKTask::mc_earliestCompletion() const
{
    Ref<ZKScenario> owner = scenario();
    if (!owner || !owner->monteCarlo())
        return endDate();
    Ref<ZKTimeVaryingValue> curve = monteCarloValues();
    return curve ? curve->firstDate() : nullptr;
}

Ref<ZKDateTime> ZKTask::mc_fiftyPercentCompletion() const
{
    Ref<ZKScenario> owner = scenario();
    if (!owner || !owner->monteCarlo())
        return endDate();
    Ref<ZKTimeVaryingValue> curve = monteCarloValues();
    if (!curve)
        return nullptr;
    // The first change day by which half of the simulations had finished.
    const ValueArray& values = curve->allSubsequentValues();
    const std::vector<int64_t>& days = curve->dayNumbers();
    for (size_t i = 0; i < values.size() && i < days.size(); ++i) {
        if (values[i].isNumber() && values[i].doubleValue() >= 0.5)
            return make<ZKDateTime>(days[i], 0.0);
    }
    return curve->lastDate();
}

Ref<ZKDateTime> ZKTask::mc_latestCompletion() const
{
    Ref<ZKScenario> owner = scenario();
    if (!owner || !owner->monteCarlo())
        return endDate();
    Ref<ZKTimeVaryingValue> curve = monteCarloValues();
    return curve ? curve->lastDate() : nullptr;
}

} // namespace zk
