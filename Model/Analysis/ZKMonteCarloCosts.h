#pragma once
// The simulated cost range of one milestone or of the whole project:
// amounts in the plan's currency. While a run counts, averageCost holds the
// sum of the simulated costs; the run divides it by the number of
// simulations when it finishes.

#include "Platform/Foundation/Object.h"

namespace zk {

class ZKMonteCarloCosts : public Object {
public:
    ZKMonteCarloCosts() = default;
    ZKMonteCarloCosts(double minimumCost, double averageCost, double maximumCost)
        : minimumCost_(minimumCost), averageCost_(averageCost), maximumCost_(maximumCost)
    {
    }

    double minimumCost() const { return minimumCost_; }
    void setMinimumCost(double cost) { minimumCost_ = cost; }
    double averageCost() const { return averageCost_; }
    void setAverageCost(double cost) { averageCost_ = cost; }
    double maximumCost() const { return maximumCost_; }
    void setMaximumCost(double cost) { maximumCost_ = cost; }

private:
    double minimumCost_ = 0;
    double averageCost_ = 0;
    double maximumCost_ = 0;
};

} // namespace zk
