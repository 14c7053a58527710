// Rates of resources with their group rules, and the totals over the
// assignments and the members.

#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <cmath>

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
    tellAssignmentsValuesWillChange();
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
    tellAssignmentsValuesDidChange();
    if (parent)
        parent->childDidChangeSummaryValue();
}

// The totals: each resource's own assignments (a group's counted without
// their specific shares, which belong to the members) plus, for a group,
// its members' totals.

namespace {

bool hasSpecifics(const ZKAssignment& assignment)
{
    return assignment.specificAssignments() && !assignment.specificAssignments()->empty();
}

double taskCompleted(const ZKAssignment& assignment)
{
    Ref<ZKTask> task = assignment.task();
    return task ? task->completed() : 0;
}

} // namespace

double ZKResource::currentTotalCost() const
{
    double total = 0;
    const std::vector<Ref<ZKAssignment>>& list = assignments();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        total += isGroup() ? (*it)->nonSpecificTotalCost() : (*it)->totalCost();
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->currentTotalCost();
    }
    return total;
}

double ZKResource::currentCompletedCost() const
{
    double total = 0;
    for (const auto& assignment : assignments())
        total += (isGroup() ? assignment->nonSpecificTotalCost() : assignment->totalCost()) * taskCompleted(*assignment);
    if (isGroup()) {
        for (const auto& member : childResources())
            total += member->currentCompletedCost();
    }
    return total;
}

double ZKResource::currentCompletedEffort() const
{
    double total = 0;
    for (const auto& assignment : assignments())
        total += assignment->totalEffort() * taskCompleted(*assignment);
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
    for (const auto& assignment : assignments()) {
        if (!hasSpecifics(*assignment))
            total += assignment->timeSpent();
    }
    return total;
}

// Uses: each assignment's units rounded up to a whole number (0.5 counts 1,
// 1.2 counts 2).
int32_t ZKResource::totalAssignments() const
{
    int32_t total = 0;
    for (const auto& assignment : assignments()) {
        if (!hasSpecifics(*assignment))
            total += int32_t(std::ceil(assignment->unitsAssigned()));
    }
    for (const auto& member : childResources())
        total += member->totalAssignments();
    return total;
}

} // namespace zk
