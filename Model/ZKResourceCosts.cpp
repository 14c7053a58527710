// Rates of resources with their group rules, and the totals over the
// assignments and the members.

#include "Model/ZKResource.h"

#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

// A group's rate is the units-weighted sum of its leaves' rates divided by
// the number of leaves (those without a rate included).
double ZKResource::groupRate(double ZKResource::*field) const
{
    const std::vector<Ref<ZKResource>> leaves = leafResources();
    double sum = 0;
    for (const auto& leaf : leaves) {
        const double cost = (*leaf).*field;
        if (cost != 0)
            sum += cost * leaf->unitsAvailable();
    }
    double& stored = const_cast<ZKResource*>(this)->*field;
    stored = leaves.empty() ? 0 : sum / double(leaves.size());
    return stored;
}

double ZKResource::costPerUse() const
{
    return hasMembers() ? groupRate(&ZKResource::costPerUse_) : costPerUse_;
}

double ZKResource::costPerHour() const
{
    return hasMembers() ? groupRate(&ZKResource::costPerHour_) : costPerHour_;
}

void ZKResource::setCostPerUse(double cost)
{
    setRate(&ZKResource::costPerUse_, cost, "costPerUse", "Change Cost/Use");
}

void ZKResource::setCostPerHour(double cost)
{
    setRate(&ZKResource::costPerHour_, cost, "costPerHour", "Change Cost/Hour");
}

void ZKResource::setRate(double ZKResource::*field, double cost, const char* key, const char* actionName)
{
    if (cost == this->*field)
        return;
    const bool group = hasMembers();
    if (group) {
        // The leaves register their own undo below.
        if (UndoManager* undo = undoManager())
            undo->setActionName(localizedString(actionName, "ZarvikModel"));
    } else {
        Ref<ZKResource> self(this);
        registerInverse([self, field, key, actionName, old = this->*field] { self->setRate(field, old, key, actionName); },
                        actionName);
    }
    // Assignments hear resourceValuesWillChange here once they exist.
    Ref<ZKResource> parent = parentResource();
    if (parent)
        parent->childWillChangeSummaryValue();
    willChangeValueForKey(key);
    willChangeValueForKey("currentTotalCost");
    this->*field = cost;
    didChangeValueForKey("currentTotalCost");
    didChangeValueForKey(key);
    if (group) {
        const std::vector<Ref<ZKResource>> leaves = leafResources();
        for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
            (*it)->setRate(field, cost, key, actionName);
    }
    // Assignments hear resourceValuesDidChange here once they exist.
    if (parent)
        parent->childDidChangeSummaryValue();
}

// The totals: each resource's own assignments (a group's counted without
// their specific shares, which belong to the members) plus, for a group,
// its members' totals. The assignments' share joins in with the
// assignments; until then a resource's own share is 0.

double ZKResource::currentTotalCost() const
{
    double total = 0;
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->currentTotalCost();
    }
    return total;
}

double ZKResource::currentCompletedCost() const
{
    double total = 0;
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->currentCompletedCost();
    }
    return total;
}

double ZKResource::currentCompletedEffort() const
{
    double total = 0;
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->currentCompletedEffort();
    }
    return total;
}

double ZKResource::totalHours() const
{
    if (isMaterial())
        return 0;
    double total = 0;
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->totalHours();
    }
    return total;
}

int32_t ZKResource::totalAssignments() const
{
    int32_t total = 0;
    for (const auto& member : childResources())
        total += member->totalAssignments();
    return total;
}

} // namespace zk
