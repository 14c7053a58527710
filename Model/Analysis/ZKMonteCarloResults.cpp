#include "Model/Analysis/ZKMonteCarloResults.h"

namespace zk {

Ref<ZKTimeVaryingValue> ZKMonteCarloResults::completionPercentagesForMilestoneWithObjectId(int64_t objectId) const
{
    auto found = resultsByObjectId_.find(objectId);
    return found == resultsByObjectId_.end() ? nullptr : found->second;
}

void ZKMonteCarloResults::setResult(Ref<ZKTimeVaryingValue> result, int64_t forObjectId)
{
    if (!result) {
        resultsByObjectId_.erase(forObjectId);
        return;
    }
    resultsByObjectId_[forObjectId] = std::move(result);
}

void ZKMonteCarloResults::setCosts(Ref<ZKMonteCarloCosts> costs, int64_t forObjectId)
{
    if (!costs) {
        costsByObjectId_.erase(forObjectId);
        return;
    }
    costsByObjectId_[forObjectId] = std::move(costs);
}

const ZKMonteCarloCosts* ZKMonteCarloResults::costsFor(int64_t objectId) const
{
    auto found = costsByObjectId_.find(objectId);
    return found == costsByObjectId_.end() ? nullptr : found->second.get();
}

double ZKMonteCarloResults::minimumCostForMilestoneWithObjectId(int64_t objectId) const
{
    const ZKMonteCarloCosts* costs = costsFor(objectId);
    return costs ? costs->minimumCost() : 0;
}

double ZKMonteCarloResults::averageCostForMilestoneWithObjectId(int64_t objectId) const
{
    const ZKMonteCarloCosts* costs = costsFor(objectId);
    return costs ? costs->averageCost() : 0;
}

double ZKMonteCarloResults::maximumCostForMilestoneWithObjectId(int64_t objectId) const
{
    const ZKMonteCarloCosts* costs = costsFor(objectId);
    return costs ? costs->maximumCost() : 0;
}

std::string ZKMonteCarloResults::description() const
{
    Ref<ZKTimeVaryingValue> project = completionPercentagesForProject();
    return project ? project->description() : std::string();
}

} // namespace zk
