// Effort, effort done, the three estimates and completion of a task, and
// the sums that groups keep of their children's work.

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// 24000 days of 8 hours.
constexpr double maximumEffort = 691200000;
const char* const errorDomain = "Zarvik";

bool refuse(Error* error, std::string message)
{
    return fail(error, errorDomain, 1, std::move(message));
}

void setActionNameIfGrouped(UndoManager* undo, std::string_view name)
{
    if (undo)
        undo->setActionNameIfGrouped(localizedModelText(name));
}

bool isUndoingOrRedoing(const UndoManager* undo)
{
    return undo && undo->isUndoingOrRedoing();
}

// The share of a task's effort done in its group's sum: work done counts
// only while there is effort (a milestone's effort done is its completion).
double effortContributedDone(const ZKTask& task)
{
    return task.isMilestone() || task.effort() == 0 ? 0 : task.effortDone();
}

} // namespace

const char* const ZKTask::maximumEffortIssueKind = "maximumEffort";

// --- Effort

void ZKTask::setEffort(double effort)
{
    Error error;
    if (!setEffort(effort, &error))
        presentError(error);
}

bool ZKTask::setEffort(double effort, Error* error)
{
    if (isGroup())
        return refuse(error, formatLocalized(localizedModelText("Can't set effort directly on a group\nUID: %d\nTitle: %@"),
                                             {std::to_string(objectId()), title()}));
    if (!std::isfinite(effort) || effort < 0)
        return refuse(error, localizedModelText("The effort must be greater than zero."));
    effort = std::round(effort);
    if (effort == effort_)
        return true;
    removeIssuesOfKind(maximumEffortIssueKind);
    if (effort > maximumEffort) {
        ZKMaximumEffortExceededError::issueForTask(*this);
        effort = maximumEffort;
    }
    switch (resourceAssignmentType_) {
    case FixedDuration: {
        // The duration is what the task keeps; the effort follows from the
        // end that duration gives. Until the engine can place that end, the
        // effort is stored as asked so that the edit is not lost.
        const double units = totalUnitEfficiencyAssigned();
        const double work = units != 0 ? effort / units : effort;
        if (!applyDuration(ZKDuration::withWork(work)))
            internalChangeEffort(effort);
        break;
    }
    case BothFixed:
        // The units of the assignments absorb the change; the flag tells
        // them the edit is implicit.
        setFlag(ImplicitlyEditingUnitsFlag, true);
        splitEffort(effort, assignments());
        internalChangeEffort(effort);
        setFlag(ImplicitlyEditingUnitsFlag, false);
        break;
    default:
        internalChangeEffort(effort);
        break;
    }
    setActionNameIfGrouped(undoManager(), "Set Effort");
    return true;
}

void ZKTask::internalChangeEffort(double effort)
{
    if (effort == effort_)
        return;
    if (isSplitTask_ && hasChildren()) {
        distributeEffortOverChunks(effort);
        return;
    }
    const double old = effort_;
    registerRestore(WorkValue::Effort, old);
    willChangeValueForKey("effort");
    // A chunk's effort decides its share of the split task's cost.
    std::vector<Ref<ZKTask>> siblings = isSplitChunk() ? chunksOf(parentTask()) : std::vector<Ref<ZKTask>>{};
    for (const auto& chunk : siblings)
        chunk->willChangeValueForKey("staticCost");
    const double oldDone = effortContributedDone(*this);
    effort_ = effort;
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedEffort(*this, effort - old, effortContributedDone(*this) - oldDone);
    if (effortDone_ > effort_)
        setEffortDone(effort_);
    if (!(taskFlags_ & UpdatingEstimatesFlag) && !isGroup() && !isSplitTask_) {
        setFlag(UpdatingEstimatesFlag, true);
        setMinEffortEstimate(effort_);
        setExpectedEffortEstimate(effort_);
        setMaxEffortEstimate(effort_);
        setFlag(UpdatingEstimatesFlag, false);
    }
    engine_->uncompletedStartDate = nullptr;
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
        (*it)->didChangeValueForKey("staticCost");
    didChangeValueForKey("effort");
    if (!isHammock())
        invalidateDateCaches(scheduleType() == AsLateAsPossible ? ZKSchedulingEngine::StartDateCache
                                                                : ZKSchedulingEngine::EndDateCache);
    tellAssignmentsTaskDurationDidChange();
}

// A split task holds no effort of its own: the chunks take the new effort
// in order, the first chunks keeping theirs, the one where the effort runs
// out taking the rest and the later ones going away; effort beyond all
// chunks goes to the last one. The split task's sum follows from the
// chunks' notices.
void ZKTask::distributeEffortOverChunks(double effort)
{
    std::vector<Ref<ZKTask>> chunks = chunksOf(Ref<ZKTask>(this));
    double remaining = effort;
    Items doomed;
    for (const auto& chunk : chunks) {
        if (remaining == 0) {
            doomed.push_back(chunk);
        } else if (chunk->effort() > remaining) {
            chunk->setEffort(remaining);
            remaining = 0;
        } else {
            remaining -= chunk->effort();
        }
    }
    if (!doomed.empty())
        removeChildItems(doomed);
    if (remaining != 0 && !chunks.empty()) {
        const Ref<ZKTask>& last = chunks[chunks.size() - doomed.size() - 1];
        last->setEffort(last->effort() + remaining);
    }
}

std::vector<Ref<ZKTask>> ZKTask::chunksOf(const Ref<ZKTask>& splitTask)
{
    std::vector<Ref<ZKTask>> chunks;
    if (!splitTask || !splitTask->children())
        return chunks;
    for (const auto& item : *splitTask->children()) {
        if (auto* chunk = dynamic_cast<ZKTask*>(item.get()))
            chunks.push_back(Ref<ZKTask>(chunk));
    }
    return chunks;
}

void ZKTask::setEffortRemaining(double remaining)
{
    Error error;
    if (!setEffortRemaining(remaining, &error))
        presentError(error);
}

bool ZKTask::setEffortRemaining(double remaining, Error* error)
{
    if (isGroup())
        return refuse(error, localizedModelText("Can't set effort directly on a group"));
    if (!std::isfinite(remaining) || remaining < 0)
        return refuse(error, localizedModelText("The effort must be greater than zero."));
    return setEffort(remaining + effortDone_, error);
}

void ZKTask::registerRestore(WorkValue which, double old, std::string_view actionName)
{
    Ref<ZKTask> self(this);
    registerInverse([self, which, old] { self->restoreWorkValue(which, old); }, actionName);
}

void ZKTask::restoreWorkValue(WorkValue which, double value)
{
    struct Slot {
        const char* key;
        double* stored;
    };
    const Slot slot = which == WorkValue::Effort             ? Slot{"effort", &effort_}
                      : which == WorkValue::EffortDone       ? Slot{"effortDone", &effortDone_}
                      : which == WorkValue::MinEstimate      ? Slot{"minEffortEstimate", &minEffortEstimate_}
                      : which == WorkValue::ExpectedEstimate ? Slot{"expectedEffortEstimate", &expectedEffortEstimate_}
                                                             : Slot{"maxEffortEstimate", &maxEffortEstimate_};
    const double old = *slot.stored;
    if (old == value)
        return;
    registerRestore(which, old);
    willChangeValueForKey(slot.key);
    const double difference = value - old;
    const double oldDone = effortContributedDone(*this);
    *slot.stored = value;
    if (Ref<ZKTask> parent = parentTask()) {
        switch (which) {
        case WorkValue::Effort:
        case WorkValue::EffortDone:
            parent->childChangedEffort(*this, which == WorkValue::Effort ? difference : 0,
                                       effortContributedDone(*this) - oldDone);
            break;
        case WorkValue::MinEstimate:
            parent->childChangedEstimates(*this, difference, 0, 0);
            break;
        case WorkValue::ExpectedEstimate:
            parent->childChangedEstimates(*this, 0, difference, 0);
            break;
        case WorkValue::MaxEstimate:
            parent->childChangedEstimates(*this, 0, 0, difference);
            break;
        }
    }
    didChangeValueForKey(slot.key);
    // Undo and redo move the dates exactly as the edit did: the uncompleted
    // start follows the work, the end (start when as late as possible)
    // follows the effort.
    if (which == WorkValue::Effort || which == WorkValue::EffortDone)
        engine_->uncompletedStartDate = nullptr;
    if (which == WorkValue::Effort) {
        if (!isHammock())
            invalidateDateCaches(scheduleType() == AsLateAsPossible ? ZKSchedulingEngine::StartDateCache
                                                                    : ZKSchedulingEngine::EndDateCache);
        tellAssignmentsTaskDurationDidChange();
    }
    if (which == WorkValue::Effort || which == WorkValue::EffortDone)
        needsSchedulingRecomputation();
}

// --- Estimates

void ZKTask::setMinEffortEstimate(double estimate)
{
    setEstimate(Estimate::Min, estimate);
}

void ZKTask::setExpectedEffortEstimate(double estimate)
{
    setEstimate(Estimate::Expected, estimate);
}

void ZKTask::setMaxEffortEstimate(double estimate)
{
    setEstimate(Estimate::Max, estimate);
}

void ZKTask::setEstimate(Estimate which, double value)
{
    double& stored = which == Estimate::Min        ? minEffortEstimate_
                     : which == Estimate::Expected ? expectedEffortEstimate_
                                                   : maxEffortEstimate_;
    const double old = stored;
    registerRestore(which == Estimate::Min        ? WorkValue::MinEstimate
                    : which == Estimate::Expected ? WorkValue::ExpectedEstimate
                                                  : WorkValue::MaxEstimate,
                    old);
    const double difference = value - old;
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedEstimates(*this, which == Estimate::Min ? difference : 0,
                                      which == Estimate::Expected ? difference : 0,
                                      which == Estimate::Max ? difference : 0);
    stored = value;
    if (isLoading() || (taskFlags_ & UpdatingEstimatesFlag))
        return;
    setFlag(UpdatingEstimatesFlag, true);
    // Keep min <= expected <= max among the estimates that are set.
    switch (which) {
    case Estimate::Min:
        if (maxEffortEstimate_ != 0 && value > maxEffortEstimate_)
            setMaxEffortEstimate(value);
        if (expectedEffortEstimate_ != 0 && value > expectedEffortEstimate_)
            setExpectedEffortEstimate(value);
        break;
    case Estimate::Expected:
        if (minEffortEstimate_ != 0 && value < minEffortEstimate_)
            setMinEffortEstimate(value);
        if (maxEffortEstimate_ != 0 && value > maxEffortEstimate_)
            setMaxEffortEstimate(value);
        break;
    case Estimate::Max:
        if (minEffortEstimate_ != 0 && value < minEffortEstimate_)
            setMinEffortEstimate(value);
        if (expectedEffortEstimate_ != 0 && value < expectedEffortEstimate_)
            setExpectedEffortEstimate(value);
        break;
    }
    updateEffortFromEstimates();
    setActionNameIfGrouped(undoManager(), which == Estimate::Min        ? "Set Min Effort"
                                          : which == Estimate::Expected ? "Set Expected Effort"
                                                                        : "Set Max Effort");
    setFlag(UpdatingEstimatesFlag, false);
}

void ZKTask::updateEffortFromEstimates()
{
    if (isGroup() || isSplitTask_)
        return;
    const double min = minEffortEstimate_;
    const double expected = expectedEffortEstimate_;
    const double max = maxEffortEstimate_;
    if (min != 0 && expected != 0 && max != 0) {
        const ZKProject* p = project();
        if (!p)
            return;
        const double a = p->minEffortMultiplier();
        const double b = p->expectedEffortMultiplier();
        const double c = p->maxEffortMultiplier();
        // All weights 0 give no mean: the expected estimate stands in
        // rather than a division of 0 by 0.
        const double weights = a + b + c;
        setEffort(weights == 0 ? expected : std::round((a * min + b * expected + c * max) / weights));
    } else if (min != 0 && min > effort_) {
        setEffort(min);
    } else if (max != 0 && effort_ > max) {
        setEffort(max);
    } else if (expected != 0) {
        setEffort(expected);
    }
}

// --- Effort done and completion

void ZKTask::setEffortDone(double effortDone)
{
    double done = std::round(effortDone);
    if (!std::isfinite(done) || done == effortDone_ || isGroup())
        return;
    if (done < 0) {
        done = 0;
        if (done == effortDone_)
            return;
    } else if (effort_ != 0 && done > effort_) {
        setEffort(done);
        // The effort stops at its maximum; the work done cannot pass it.
        done = std::min(done, effort_);
        if (done == effortDone_)
            return;
    }
    willChangeValueForKey("effortDone");
    registerRestore(WorkValue::EffortDone, effortDone_, "Set Completion");
    const double oldDone = effortContributedDone(*this);
    effortDone_ = done;
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedEffort(*this, 0, effortContributedDone(*this) - oldDone);
    didChangeValueForKey("effortDone");
    engine_->uncompletedStartDate = nullptr;
    if (isSplitTask_ && hasChildren())
        balanceEffortDoneOverChunks();
    needsSchedulingRecomputation();
}

// The chunks of a split task are done in order: each takes as much of the
// split task's effort done as its effort holds. The flag keeps the chunks'
// notices from being added to the split task again.
void ZKTask::balanceEffortDoneOverChunks()
{
    setFlag(BalancingSplitEffortsFlag, true);
    double remaining = effortDone_;
    for (const auto& chunk : chunksOf(Ref<ZKTask>(this))) {
        const double share = std::min(remaining, chunk->effort());
        if (share != chunk->effortDone_)
            chunk->setEffortDone(share);
        remaining -= share;
    }
    setFlag(BalancingSplitEffortsFlag, false);
}

void ZKTask::setCompleted(double fraction)
{
    if (!(fraction >= 0))
        fraction = 0;
    else if (fraction > 1)
        fraction = 1;
    if (effort_ != 0)
        fraction *= effort_;
    setEffortDone(fraction);
}

int64_t ZKTask::completedPercentage() const
{
    return int64_t(std::round(completed() * 100));
}

double ZKTask::completed() const
{
    if (effort_ != 0) {
        const double r = effortDone_ / effort_;
        if (r > 0.99 && hasUncompletedMilestone())
            return double(0.99f);
        return r;
    }
    if (isGroup()) {
        int count = 0;
        const double sum = completedMilestones(count);
        return count == 0 ? 0 : sum / double(float(count));
    }
    return effortDone_;
}

bool ZKTask::hasUncompletedMilestone() const
{
    if (isMilestone() && effortDone_ < 1)
        return true;
    if (const auto& items = children()) {
        for (auto it = items->rbegin(); it != items->rend(); ++it) {
            if (const auto* child = dynamic_cast<const ZKTask*>(it->get()); child && child->hasUncompletedMilestone())
                return true;
        }
    }
    return false;
}

double ZKTask::completedMilestones(int& count) const
{
    if (isMilestone()) {
        ++count;
        return effortDone_;
    }
    double sum = 0;
    if (const auto& items = children()) {
        for (auto it = items->rbegin(); it != items->rend(); ++it) {
            if (const auto* child = dynamic_cast<const ZKTask*>(it->get()))
                sum += child->completedMilestones(count);
        }
    }
    return sum;
}

// --- Sums of groups

void ZKTask::addToSum(const char* key, double& sum, double difference, bool announce)
{
    if (announce)
        willChangeValueForKey(key);
    sum += difference;
    if (announce)
        didChangeValueForKey(key);
}

void ZKTask::childChangedEffort(const ZKTask& child, double effort, double andDone)
{
    if (isLoading() || (taskFlags_ & BalancingSplitEffortsFlag))
        return;
    const bool announce = !noticesGoUnheard();
    // A milestone's completion changes the group's; its effort is normally
    // 0, but any it holds still counts in the sum.
    if (child.isMilestone() && announce) {
        willChangeValueForKey("completed");
        didChangeValueForKey("completed");
    }
    if (effort != 0)
        addToSum("effort", effort_, effort, announce);
    if (andDone != 0) {
        addToSum("effortDone", effortDone_, andDone, announce);
    } else if (isSplitTask_ && !isUndoingOrRedoing(undoManager())) {
        // A chunk's effort changed: the work done moves to the chunks in
        // order again (undo restores each chunk's own value instead).
        balanceEffortDoneOverChunks();
    }
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedEffort(*this, effort, andDone);
}

void ZKTask::childChangedEstimates(const ZKTask&, double min, double expected, double max)
{
    const bool announce = !noticesGoUnheard();
    if (min != 0)
        addToSum("minEffortEstimate", minEffortEstimate_, min, announce);
    if (expected != 0)
        addToSum("expectedEffortEstimate", expectedEffortEstimate_, expected, announce);
    if (max != 0)
        addToSum("maxEffortEstimate", maxEffortEstimate_, max, announce);
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedEstimates(*this, min, expected, max);
}

void ZKTask::internalSetStaticCost(double cost)
{
    if (cost == staticCost_)
        return;
    std::vector<ZKTask*> chunks;
    if (const auto& items = children()) {
        for (const auto& item : *items) {
            if (auto* child = dynamic_cast<ZKTask*>(item.get()))
                chunks.push_back(child);
        }
    }
    willChangeValueForKey("staticCost");
    willChangeValueForKey("totalCost");
    for (ZKTask* child : chunks) {
        child->willChangeValueForKey("staticCost");
        child->willChangeValueForKey("totalCost");
    }
    const double difference = cost - staticCost_;
    staticCost_ = cost;
    if (Ref<ZKTask> parent = parentTask())
        parent->childChangedStaticCost(*this, difference);
    for (ZKTask* child : chunks) {
        child->didChangeValueForKey("totalCost");
        child->didChangeValueForKey("staticCost");
    }
    didChangeValueForKey("totalCost");
    didChangeValueForKey("staticCost");
}

void ZKTask::childChangedStaticCost(const ZKTask&, double difference)
{
    internalSetStaticCost(staticCost_ + difference);
}

void ZKTask::setIsLoading(bool flag)
{
    if (flag == isLoading())
        return;
    ZKProjectItem::setIsLoading(flag);
    const auto& items = children();
    if (flag || !items)
        return;
    effort_ = effortDone_ = 0;
    minEffortEstimate_ = expectedEffortEstimate_ = maxEffortEstimate_ = 0;
    for (const auto& item : *items) {
        const auto* child = dynamic_cast<const ZKTask*>(item.get());
        if (!child)
            continue;
        effort_ += child->effort();
        effortDone_ += effortContributedDone(*child);
        minEffortEstimate_ += child->minEffortEstimate();
        expectedEffortEstimate_ += child->expectedEffortEstimate();
        maxEffortEstimate_ += child->maxEffortEstimate();
    }
    if (effort_ == 0)
        return;
    if (Ref<ZKTask> parent = parentTask()) {
        parent->childChangedEffort(*this, effort_, effortDone_);
        parent->childChangedEstimates(*this, minEffortEstimate_, expectedEffortEstimate_, maxEffortEstimate_);
    }
}

} // namespace zk
