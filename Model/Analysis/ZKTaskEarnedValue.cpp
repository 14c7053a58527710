// Earned value of a task against a baseline. Nothing here is cached or
// stored: each measure walks the task (a group its whole subtree) and the
// baseline task again, so that the figures always follow the plan.
//
// The four base measures (BCWS, BCWP, ACWP, BAC) are sums over a group's
// children; the nine derived ones are computed from the base measures of the
// task itself by the same formulas for tasks and groups, so a group's CPI is
// the ratio of its sums, never a mean of its children's indices.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"

namespace zk {

namespace {

// The task of the baseline that has the task's identifier; none without a
// baseline.
Ref<ZKTask> baselineTask(const ZKTask& task, const ZKScenario* baseline)
{
    return baseline ? baseline->taskWithIdentifier(task.objectId()) : nullptr;
}

double value(const std::optional<double>& measure)
{
    return measure.value_or(0);
}

} // namespace

// --- Cost of work to a date

Ref<ZKDateTime> ZKTask::earnedValueStatusDate() const
{
    Ref<ZKScenario> s = scenario();
    Ref<ZKDateTime> editing = s ? s->currentEditingDate() : ZKDateTime::today();
    Ref<ZKDateTime> dayStart = editing ? editing->dateWithTimeOnSameDay(0) : nullptr;
    return ZKDateTime::laterDate(dayStart, uncompletedStartDate());
}

double ZKTask::costOfWorkToDate(const ZKDateTime& date) const
{
    Ref<ZKDateTime> start = startDate();
    if (!start || !start->isEarlierThanDate(date))
        return 0;
    Ref<ZKDateTime> end = endDate();
    if (end && !end->isLaterThanDate(date))
        return totalCost();
    // A split task keeps its assignments on its chunks and works only within
    // them: each chunk counts its own work, and the chunks' shares of the
    // fixed cost add up to the split task's.
    if (isSplitTask() && hasChildren()) {
        double cost = 0;
        for (const auto& chunk : childTasks())
            cost += chunk->costOfWorkToDate(date);
        return cost;
    }
    double cost = staticCost();
    for (const auto& assignment : assignments()) {
        const auto& specifics = assignment->specificAssignments();
        if (specifics && !specifics->empty()) {
            for (const auto& specific : *specifics)
                cost += hourlyCostOfWorkToDate(date, *specific);
        } else {
            cost += hourlyCostOfWorkToDate(date, *assignment);
        }
    }
    return cost;
}

double ZKTask::hourlyCostOfWorkToDate(const ZKDateTime& date, const ZKAssignment& forAssignment) const
{
    Ref<ZKResource> resource = forAssignment.resource();
    if (!resource)
        return 0;
    double cost = resource->costPerUse();
    const double perHour = resource->costPerHour();
    if (perHour == 0)
        return cost;
    Ref<ZKDateTime> start = startDate();
    const Ref<ZKSchedule>& calendar = resource->schedule();
    if (!start || !calendar)
        return cost;
    // The resource's own calendar alone: what the resource could have
    // worked since the task started, not the task's division of the work.
    const double seconds = calendar->simpleWorkDivision()->durationBetweenStartDate(*start, date);
    cost += forAssignment.unitsAssigned() * (perHour * seconds / 3600);
    return cost;
}

double ZKTask::sumChildren(const std::function<double(const ZKTask&)>& measure) const
{
    double sum = 0;
    for (const auto& child : childTasks())
        sum += measure(*child);
    return sum;
}

// --- Base measures

std::optional<double> ZKTask::budgetedCostOfWorkScheduledForBaseline(const ZKScenario* baseline) const
{
    if (isGroup())
        return sumChildren(
            [&](const ZKTask& child) { return value(child.budgetedCostOfWorkScheduledForBaseline(baseline)); });
    Ref<ZKTask> base = baselineTask(*this, baseline);
    Ref<ZKDateTime> statusDate = earnedValueStatusDate();
    if (!base || !statusDate)
        return 0.0;
    return base->costOfWorkToDate(*statusDate);
}

std::optional<double> ZKTask::budgetedCostOfWorkPerformedForBaseline(const ZKScenario* baseline) const
{
    if (isGroup())
        return sumChildren(
            [&](const ZKTask& child) { return value(child.budgetedCostOfWorkPerformedForBaseline(baseline)); });
    Ref<ZKTask> base = baselineTask(*this, baseline);
    if (!base)
        return 0.0;
    return completed() * base->totalCost();
}

std::optional<double> ZKTask::actualCostOfWorkPerformedForBaseline(const ZKScenario* baseline) const
{
    if (isGroup())
        return sumChildren(
            [&](const ZKTask& child) { return value(child.actualCostOfWorkPerformedForBaseline(baseline)); });
    Ref<ZKDateTime> statusDate = earnedValueStatusDate();
    if (!statusDate)
        return 0.0;
    return costOfWorkToDate(*statusDate);
}

std::optional<double> ZKTask::budgetedAtCompletionForBaseline(const ZKScenario* baseline) const
{
    if (isGroup())
        return sumChildren(
            [&](const ZKTask& child) { return value(child.budgetedAtCompletionForBaseline(baseline)); });
    Ref<ZKTask> base = baselineTask(*this, baseline);
    if (!base)
        return 0.0;
    return base->totalCost();
}

// --- Derived measures

std::optional<double> ZKTask::costVarianceForBaseline(const ZKScenario* baseline) const
{
    return value(budgetedCostOfWorkPerformedForBaseline(baseline)) -
           value(actualCostOfWorkPerformedForBaseline(baseline));
}

std::optional<double> ZKTask::scheduleVarianceForBaseline(const ZKScenario* baseline) const
{
    return value(budgetedCostOfWorkPerformedForBaseline(baseline)) -
           value(budgetedCostOfWorkScheduledForBaseline(baseline));
}

std::optional<double> ZKTask::costPerformanceIndexForBaseline(const ZKScenario* baseline) const
{
    const double acwp = value(actualCostOfWorkPerformedForBaseline(baseline));
    if (acwp == 0)
        return std::nullopt;
    return value(budgetedCostOfWorkPerformedForBaseline(baseline)) / acwp;
}

std::optional<double> ZKTask::schedulePerformanceIndexForBaseline(const ZKScenario* baseline) const
{
    const double bcws = value(budgetedCostOfWorkScheduledForBaseline(baseline));
    if (bcws == 0)
        return std::nullopt;
    return value(budgetedCostOfWorkPerformedForBaseline(baseline)) / bcws;
}

std::optional<double> ZKTask::costVariancePercentForBaseline(const ZKScenario* baseline) const
{
    const double bcwp = value(budgetedCostOfWorkPerformedForBaseline(baseline));
    if (bcwp == 0)
        return std::nullopt;
    return (bcwp - value(actualCostOfWorkPerformedForBaseline(baseline))) / bcwp;
}

std::optional<double> ZKTask::scheduleVariancePercentForBaseline(const ZKScenario* baseline) const
{
    const double bcwp = value(budgetedCostOfWorkPerformedForBaseline(baseline));
    if (bcwp == 0)
        return std::nullopt;
    return (bcwp - value(budgetedCostOfWorkScheduledForBaseline(baseline))) / bcwp;
}

std::optional<double> ZKTask::estimateAtCompletionForBaseline(const ZKScenario* baseline) const
{
    // Without a CPI (nothing spent yet) the remaining budget counts at face
    // value. A CPI of 0 (money spent, nothing earned) leaves the estimate
    // unbounded: the division then gives infinity, or not a number when
    // there is no budget either.
    const double acwp = value(actualCostOfWorkPerformedForBaseline(baseline));
    const double bac = value(budgetedAtCompletionForBaseline(baseline));
    const double bcwp = value(budgetedCostOfWorkPerformedForBaseline(baseline));
    const double cpi = costPerformanceIndexForBaseline(baseline).value_or(1.0);
    return acwp + (bac - bcwp) / cpi;
}

std::optional<double> ZKTask::varianceAtCompletionForBaseline(const ZKScenario* baseline) const
{
    return value(budgetedAtCompletionForBaseline(baseline)) - value(estimateAtCompletionForBaseline(baseline));
}

std::optional<double> ZKTask::toCompletePerformanceIndexForBaseline(const ZKScenario* baseline) const
{
    const double bac = value(budgetedAtCompletionForBaseline(baseline));
    const double acwp = value(actualCostOfWorkPerformedForBaseline(baseline));
    const double bcwp = value(budgetedCostOfWorkPerformedForBaseline(baseline));
    if (bac - acwp != 0)
        return (bac - bcwp) / (bac - acwp);
    // The budget is spent exactly: on target only when the work is done too.
    if (bac != 0 && bcwp == bac)
        return 1.0;
    return std::nullopt;
}

// --- Access by identifier

Value ZKTask::earnedValueForKey(std::string_view key, const ZKTask& onTask, const ZKScenario* forBaseline)
{
    using Measure = std::optional<double> (ZKTask::*)(const ZKScenario*) const;
    struct Entry {
        std::string_view name;
        Measure measure;
    };
    static const Entry table[] = {
        {"budgetedCostOfWorkScheduled", &ZKTask::budgetedCostOfWorkScheduledForBaseline},
        {"budgetedCostOfWorkPerformed", &ZKTask::budgetedCostOfWorkPerformedForBaseline},
        {"actualCostOfWorkPerformed", &ZKTask::actualCostOfWorkPerformedForBaseline},
        {"costVariance", &ZKTask::costVarianceForBaseline},
        {"scheduleVariance", &ZKTask::scheduleVarianceForBaseline},
        {"estimateAtCompletion", &ZKTask::estimateAtCompletionForBaseline},
        {"budgetedAtCompletion", &ZKTask::budgetedAtCompletionForBaseline},
        {"varianceAtCompletion", &ZKTask::varianceAtCompletionForBaseline},
        {"costPerformanceIndex", &ZKTask::costPerformanceIndexForBaseline},
        {"schedulePerformanceIndex", &ZKTask::schedulePerformanceIndexForBaseline},
        {"costVariancePercent", &ZKTask::costVariancePercentForBaseline},
        {"scheduleVariancePercent", &ZKTask::scheduleVariancePercentForBaseline},
        {"toCompletePerformanceIndex", &ZKTask::toCompletePerformanceIndexForBaseline},
    };
    std::string_view name = key;
    if (name.starts_with("ev_"))
        name.remove_prefix(3);
    for (const auto& entry : table) {
        if (entry.name != name)
            continue;
        const std::optional<double> result = (onTask.*entry.measure)(forBaseline);
        return result ? Value(*result) : Value();
    }
    logWarning("earnedValueForKey: unknown earned-value key '" + std::string(key) + "'");
    return Value();
}

} // namespace zk
