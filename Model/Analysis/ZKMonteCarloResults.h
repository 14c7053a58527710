#pragma once
// The outcome of one Monte Carlo run: for the whole project (identifier 0,
// which never names a task) and for each milestone (by its object
// identifier), a completion curve and a cost range.
//
// A completion curve is a step function over day numbers: 0.0 at first,
// then on each day on which some simulation finished the share of
// simulations finished by that day (1.0 means all), and 0.0 again on the
// day after the last finishing day.
//
// Made by the run on its result queue, then handed to the main thread and
// not changed any more; the scenario keeps the latest one in memory only.

#include "Model/Analysis/ZKMonteCarloCosts.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"

#include <cstdint>
#include <map>
#include <string>

namespace zk {

class ZKMonteCarloResults : public Object {
public:
    ZKMonteCarloResults() = default;

    const std::map<int64_t, Ref<ZKTimeVaryingValue>>& resultsByObjectId() const { return resultsByObjectId_; }
    const std::map<int64_t, Ref<ZKMonteCarloCosts>>& costsByObjectId() const { return costsByObjectId_; }
    // The moment the run was requested.
    const Ref<ZKDateTime>& creationDate() const { return creationDate_; }
    void setCreationDate(Ref<ZKDateTime> date) { creationDate_ = std::move(date); }

    // The stored curve, or null.
    Ref<ZKTimeVaryingValue> completionPercentagesForProject() const { return completionPercentagesForMilestoneWithObjectId(0); }
    Ref<ZKTimeVaryingValue> completionPercentagesForMilestoneWithObjectId(int64_t objectId) const;
    void setResult(Ref<ZKTimeVaryingValue> result, int64_t forObjectId);
    void setCosts(Ref<ZKMonteCarloCosts> costs, int64_t forObjectId);

    // The stored amount, or 0 when the identifier has no costs.
    double minimumCostForMilestoneWithObjectId(int64_t objectId) const;
    double averageCostForMilestoneWithObjectId(int64_t objectId) const;
    double maximumCostForMilestoneWithObjectId(int64_t objectId) const;
    double minimumCostForProject() const { return minimumCostForMilestoneWithObjectId(0); }
    double averageCostForProject() const { return averageCostForMilestoneWithObjectId(0); }
    double maximumCostForProject() const { return maximumCostForMilestoneWithObjectId(0); }

    // The description of the project's curve ("" without one).
    std::string description() const;

private:
    const ZKMonteCarloCosts* costsFor(int64_t objectId) const;

    std::map<int64_t, Ref<ZKTimeVaryingValue>> resultsByObjectId_;
    std::map<int64_t, Ref<ZKMonteCarloCosts>> costsByObjectId_;
    Ref<ZKDateTime> creationDate_;
};

} // namespace zk
