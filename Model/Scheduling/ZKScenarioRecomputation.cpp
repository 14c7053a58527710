// The scenario's side of lazy scheduling: the queue of tasks whose dates
// were invalidated, the pass that drains it, automatic levelling once per
// pass, and the bracket around each undo group that tells tasks when the
// group closes (replayed by undo and redo).
//
// The pass recomputes each queued batch in dependency order (see
// recomputeBatch): every date and limit is still pulled lazily, but the
// values a task reads are already cached when its turn comes, so the pull
// never nests along a long chain of links.

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <functional>
#include <optional>
#include <vector>

namespace zk {

// --- The queue

void ZKScenario::taskNeedsSchedulingRecomputation(ZKTask& task)
{
    if (task.isPrototype())
        return;
    Ref<ZKTask> queued(&task);
    if (!isActualScenario_ || isLoading_) {
        if (queuedTasks_.insert(queued.get()).second)
            tasksNeedingRevalidation_.push_back(std::move(queued));
        return;
    }
    Ref<ZKScenario> self(this);
    RunLoop::performOnMainThread([self, queued] {
        if (!self->isRecomputingScheduling_ && self->tasksNeedingRevalidation_.empty())
            self->schedulePass();
        if (self->queuedTasks_.insert(queued.get()).second)
            self->tasksNeedingRevalidation_.push_back(queued);
    });
}

void ZKScenario::tasksNeedRenumbering()
{
    if (!isActualScenario_ || isLoading_) {
        tasksNeedRenumbering_ = true;
        return;
    }
    Ref<ZKScenario> self(this);
    RunLoop::performOnMainThread([self] {
        if (!self->isRecomputingScheduling_ && self->tasksNeedingRevalidation_.empty())
            self->schedulePass();
        self->tasksNeedRenumbering_ = true;
    });
}

void ZKScenario::schedulePass()
{
    if (passScheduled_)
        return;
    passScheduled_ = true;
    Ref<ZKScenario> self(this);
    RunLoop::main().post([self] {
        self->passScheduled_ = false;
        self->recomputeSchedulingForTasks();
    });
}

void ZKScenario::recomputeNumericalOrder()
{
    if (!tasksNeedRenumbering_ || !rootTask_)
        return;
    tasksNeedRenumbering_ = false;
    rootTask_->recomputeNumericalOrder();
}

// --- The pass

void ZKScenario::recomputeSchedulingForTasks()
{
    // A pass asked for while one runs (by an observer of the notices the
    // pass sends) returns at once: the running pass drains what it queued.
    if (isInvalid_ || isRecomputingScheduling_)
        return;
    ZKProject* p = project();
    if (!p)
        return;
    Ref<ZKScenario> keepAlive(this);
    recomputeNumericalOrder();
    bool levelingToDo = p->autoLevelResources();
    const size_t queuedAtStart = tasksNeedingRevalidation_.size();
    isRecomputingScheduling_ = true;
    bool recomputedAny = false;
    for (;;) {
        {
            // The checks compute dates the batch reads again: both use the
            // same calculators, each task's made once.
            TaskCalculatorReuse reuse;
            // The root's bound and the limits links carry, waiting for
            // comparison, are cleared now where they moved, so that the
            // tasks derived from them join the batch.
            ZKTask::settlePendingChecks();
            if (tasksNeedingRevalidation_.empty())
                break;
            std::vector<Ref<ZKTask>> batch;
            batch.swap(tasksNeedingRevalidation_);
            queuedTasks_.clear();
            recomputeBatch(batch);
        }
        recomputedAny = true;
        if (levelingToDo && tasksNeedingRevalidation_.empty()) {
            levelingToDo = false;
            autolevelingInfoDidChange();
        }
    }
    // A pass that found nothing queued changed no date, so the paths (which
    // read only dates, links and assignments, whose changes queue tasks)
    // stand as they are. The pass posted for a change that an undo group's
    // close has already drained is such a pass.
    if (recomputedAny) {
        TaskCalculatorReuse reuse;
        recalculateCriticalPaths();
    }
    isRecomputingScheduling_ = false;
    if (queuedAtStart != 0)
        NotificationCenter::defaultCenter().post(ZKScenarioTaskDatesDidChange, this);
}

void ZKScenario::recomputeBatch(const std::vector<Ref<ZKTask>>& batch)
{
    // Each task has a start node and an end node. A start needs the ends
    // (or starts) of its prerequisites, its parent's start and the end of
    // the chunk before it; an end needs its own start and its children's
    // ends. Ordering the batch's nodes so that every node follows what it
    // needs (Kahn's algorithm) lets the pulls below find their inputs
    // cached. Links outside the batch, and any cycle of inactive links the
    // loop search has not broken yet, only cost depth, never correctness.
    std::vector<ZKTask*> tasks;
    tasks.reserve(batch.size());
    for (const auto& task : batch) {
        if (task->scenario().get() != this) {
            // Left the scenario since it was queued: not ours to compute.
            task->setQueuedSchedulingRecomputation(false);
            continue;
        }
        // A task's place in the batch is kept on the task while the order
        // is made: looked up for every link, parent and child.
        task->engine_->batchSlot = tasks.size();
        tasks.push_back(task.get());
    }
    const size_t nodeCount = tasks.size() * 2;
    auto nodeOf = [&](const ZKTask* task, bool end) -> std::optional<size_t> {
        const size_t slot = task->engine_->batchSlot;
        if (slot >= tasks.size() || tasks[slot] != task)
            return std::nullopt;
        return slot * 2 + (end ? 1 : 0);
    };
    // The edges, made twice: once to count each node's successors, once to
    // place them in one array (successorsOf[first[n]] .. [first[n + 1]]).
    std::vector<size_t> first(nodeCount + 1, 0);
    std::vector<size_t> successorsOf;
    std::vector<size_t> needs(nodeCount, 0);
    std::vector<size_t> filled;
    auto eachEdge = [&](auto&& edge) {
        auto add = [&](std::optional<size_t> from, size_t to) {
            if (from)
                edge(*from, to);
        };
        for (size_t i = 0; i < tasks.size(); ++i) {
            ZKTask* task = tasks[i];
            const size_t start = i * 2;
            const size_t end = start + 1;
            for (const auto& link : task->prerequisites()) {
                if (!link->isActive())
                    continue;
                if (const ZKTask* prerequisite = link->prerequisitePeek())
                    add(nodeOf(prerequisite, link->prerequisiteAlignedToEnd()), start);
            }
            if (const ZKProjectItem* parent = task->parentPeek())
                add(nodeOf(static_cast<const ZKTask*>(parent), false), start);
            if (Ref<ZKTask> previous = task->previousSplitChunk())
                add(nodeOf(previous.get(), true), start);
            add(start, end);
            if (const auto& children = task->children()) {
                for (const auto& item : *children)
                    add(nodeOf(static_cast<const ZKTask*>(item.get()), true), end);
            }
        }
    };
    eachEdge([&](size_t from, size_t to) {
        ++first[from + 1];
        ++needs[to];
    });
    for (size_t node = 0; node < nodeCount; ++node)
        first[node + 1] += first[node];
    successorsOf.resize(first[nodeCount]);
    filled.assign(first.begin(), first.end() - 1);
    eachEdge([&](size_t from, size_t to) { successorsOf[filled[from]++] = to; });
    for (ZKTask* task : tasks)
        task->engine_->batchSlot = size_t(-1);
    std::vector<size_t> order;
    order.reserve(nodeCount);
    for (size_t node = 0; node < nodeCount; ++node) {
        if (needs[node] == 0)
            order.push_back(node);
    }
    for (size_t next = 0; next < order.size(); ++next) {
        const size_t node = order[next];
        for (size_t edge = first[node]; edge < first[node + 1]; ++edge) {
            if (--needs[successorsOf[edge]] == 0)
                order.push_back(successorsOf[edge]);
        }
    }
    if (order.size() < nodeCount) {
        for (size_t node = 0; node < nodeCount; ++node) {
            if (needs[node] != 0)
                order.push_back(node);
        }
    }

    auto forward = [&](const std::function<void(ZKTask&, bool)>& pull) {
        for (size_t node : order)
            pull(*tasks[node / 2], node % 2 == 1);
    };
    auto backward = [&](const std::function<void(ZKTask&, bool)>& pull) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            pull(*tasks[*it / 2], *it % 2 == 1);
    };
    // The forward pass of the absolute limits, then the backward pass.
    forward([](ZKTask& task, bool end) {
        if (end)
            task.earliestPossibleEnd();
        else
            task.absoluteStartLimit();
    });
    backward([](ZKTask& task, bool end) {
        if (end)
            task.absoluteEndLimit();
        else
            task.latestPossibleStart();
    });
    // The current limits and the dates: forward from the start in a plan
    // scheduled from its start, backward from the end in one scheduled
    // from a fixed end.
    auto placeFromStart = [](ZKTask& task, bool end) {
        if (!end) {
            task.currentStartLimit();
            return;
        }
        task.startDate();
        task.endDate();
    };
    auto placeFromEnd = [](ZKTask& task, bool end) {
        if (end) {
            task.currentEndLimit();
            task.endDate();
            return;
        }
        task.startDate();
    };
    if (hasFixedEndDate_) {
        backward(placeFromEnd);
        forward(placeFromStart);
    } else {
        forward(placeFromStart);
        backward(placeFromEnd);
    }

    for (size_t node : order) {
        if (node % 2 == 0)
            tasks[node / 2]->recomputeScheduling();
    }
}

// --- Levelling requests

void ZKScenario::autolevelingInfoDidChange()
{
    if (delayAutoleveling_) {
        tasksScheduledWhileAutolevelingDelayed_ = true;
        return;
    }
    ZKProject* p = project();
    if (!p || !p->autoLevelResources())
        return;
    // Automatic levelling leaves no undo steps: it is redone after every
    // change.
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    levelResourcesOfScenario(*this, nullptr);
    if (undo)
        undo->enableUndoRegistration();
}

void ZKScenario::setDelayAutoleveling(bool delay)
{
    if (!delay && delayAutoleveling_ && tasksNeedingRevalidation_.empty() && tasksScheduledWhileAutolevelingDelayed_ &&
        !isInvalid_ && rootTask_)
        taskNeedsSchedulingRecomputation(*rootTask_);
    delayAutoleveling_ = delay;
    tasksScheduledWhileAutolevelingDelayed_ = false;
}

// --- The undo bracket

// The bracket's opening half is registered when the first task asks for
// it, not when the group opens: a group in which no task asks then holds no
// undo step of its own, so an edit that changes nothing leaves nothing to
// undo.
void ZKScenario::didOpenUndoGroup()
{
    UndoManager* undo = undoManager();
    if (tasksNeedingUndoNotification_ || !undo || undo->isUndoingOrRedoing())
        return;
    tasksNeedingUndoNotification_ = std::make_shared<std::vector<Ref<ZKTask>>>();
}

std::vector<Ref<ZKTask>> ZKScenario::tasksNeedingUndoNotification() const
{
    return tasksNeedingUndoNotification_ ? *tasksNeedingUndoNotification_ : std::vector<Ref<ZKTask>>{};
}

void ZKScenario::didOpenUndoGroupWithTasks(const UndoNotificationTasks& tasks)
{
    if (UndoManager* undo = undoManager()) {
        Ref<ZKScenario> self(this);
        undo->registerUndo(self, [self, tasks] { self->willCloseUndoGroupWithTasks(tasks); });
    }
    for (const auto& task : std::vector<Ref<ZKTask>>(*tasks))
        task->undoGroupDidOpen();
}

void ZKScenario::taskNeedsUndoNotification(ZKTask& task)
{
    UndoManager* undo = undoManager();
    if (undo && undo->isUndoingOrRedoing())
        return;
    if (tasksNeedingUndoNotification_) {
        for (const auto& listed : *tasksNeedingUndoNotification_) {
            if (listed.get() == &task)
                return;
        }
    }
    didOpenUndoGroup();
    if (!tasksNeedingUndoNotification_)
        return;
    if (tasksNeedingUndoNotification_->empty()) {
        Ref<ZKScenario> self(this);
        undo->registerUndo(self, [self, tasks = tasksNeedingUndoNotification_] {
            self->willCloseUndoGroupWithTasks(tasks);
        });
    }
    tasksNeedingUndoNotification_->push_back(Ref<ZKTask>(&task));
    task.undoGroupDidOpen();
}

void ZKScenario::willCloseUndoGroup()
{
    Ref<ZKScenario> keepAlive(this);
    recomputeSchedulingForTasks();
    UndoManager* undo = undoManager();
    if (!tasksNeedingUndoNotification_ || !undo || undo->isUndoingOrRedoing())
        return;
    UndoNotificationTasks tasks = std::move(tasksNeedingUndoNotification_);
    tasksNeedingUndoNotification_ = nullptr;
    if (!tasks->empty())
        willCloseUndoGroupWithTasks(tasks);
}

void ZKScenario::willCloseUndoGroupWithTasks(const UndoNotificationTasks& tasks)
{
    for (const auto& task : std::vector<Ref<ZKTask>>(*tasks))
        task->undoGroupWillClose();
    if (UndoManager* undo = undoManager()) {
        Ref<ZKScenario> self(this);
        undo->registerUndo(self, [self, tasks] { self->didOpenUndoGroupWithTasks(tasks); });
    }
}

} // namespace zk
