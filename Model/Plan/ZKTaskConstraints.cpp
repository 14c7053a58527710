// Locked dates and date constraints of a task, and how they move with the
// plan's start.

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

namespace {

void nameConstraintAction(UndoManager* undo, std::string_view name)
{
    if (undo)
        undo->setActionNameIfGrouped(localizedModelText(name));
}

// An absent new date never counts as equal, so clearing an absent date
// registers an undo step each time.
bool sameDate(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& stored)
{
    return date && date->isEqualToDate(stored.get());
}

constexpr unsigned startCaches = ZKSchedulingEngine::StartDateCache;
constexpr unsigned endCaches = ZKSchedulingEngine::EndDateCache;
constexpr unsigned startLimits =
    ZKSchedulingEngine::AbsoluteStartLimitCache | ZKSchedulingEngine::CurrentStartLimitCache;
constexpr unsigned endLimits = ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache;

} // namespace

const std::string ZKTask::ZKTaskStartDateLockedStateChange = "start date state change";
const std::string ZKTask::ZKTaskEndDateLockedStateChange = "end date state change";

// --- Engine caches

void ZKTask::invalidateDateCaches(unsigned caches)
{
    if (!scenario())
        return;
    // All six together: the task's kind, duration or place changed.
    constexpr unsigned all = ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache |
                             ZKSchedulingEngine::AbsoluteStartLimitCache | ZKSchedulingEngine::CurrentStartLimitCache |
                             ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache;
    if ((caches & all) == all) {
        invalidateAllDates();
        // The task's own earliest end and latest start went without
        // spreading; the parent's derive from them.
        if (Ref<ZKTask> parent = parentTask()) {
            parent->invalidateEarliestPossibleEnd();
            parent->invalidateLatestPossibleStart();
        }
        return;
    }
    // A change that moves a date may change the task's length, from which
    // its earliest end and latest start derive.
    if (caches & (ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache)) {
        invalidateEarliestPossibleEnd();
        invalidateLatestPossibleStart();
    }
    if (caches & ZKSchedulingEngine::AbsoluteStartLimitCache)
        invalidateAbsoluteStartLimit();
    if (caches & ZKSchedulingEngine::CurrentStartLimitCache)
        invalidateCurrentStartLimit();
    if (caches & ZKSchedulingEngine::AbsoluteEndLimitCache)
        invalidateAbsoluteEndLimit();
    if (caches & ZKSchedulingEngine::CurrentEndLimitCache)
        invalidateCurrentEndLimit();
    if (caches & ZKSchedulingEngine::StartDateCache)
        invalidateStartDate();
    if (caches & ZKSchedulingEngine::EndDateCache)
        invalidateEndDate();
    // A value never computed stops the spreading; the task still wants its
    // recomputation.
    needsSchedulingRecomputation();
}

// --- Chunks of a split task

// The position of this task among its parent's children, or none.
static std::optional<size_t> indexInParent(const ZKTask& task, const ZKTask& parent)
{
    const auto& items = parent.children();
    if (!items)
        return std::nullopt;
    for (size_t i = 0; i < items->size(); ++i) {
        if ((*items)[i].get() == &task)
            return i;
    }
    return std::nullopt;
}

Ref<ZKTask> ZKTask::neighbourChunkBefore() const
{
    Ref<ZKTask> parent = parentTask();
    if (!isSplitChunk() || !parent)
        return nullptr;
    const std::optional<size_t> index = indexInParent(*this, *parent);
    if (!index || *index == 0)
        return nullptr;
    return Ref<ZKTask>(static_cast<ZKTask*>(parent->objectInChildrenAtIndex(*index - 1).get()));
}

Ref<ZKTask> ZKTask::neighbourChunkAfter() const
{
    Ref<ZKTask> parent = parentTask();
    if (!isSplitChunk() || !parent)
        return nullptr;
    const std::optional<size_t> index = indexInParent(*this, *parent);
    if (!index || *index + 1 >= parent->countOfChildren())
        return nullptr;
    return Ref<ZKTask>(static_cast<ZKTask*>(parent->objectInChildrenAtIndex(*index + 1).get()));
}

Ref<ZKTask> ZKTask::chunkHoldingStart() const
{
    if (!isSplitTask_ || countOfChildren() == 0)
        return nullptr;
    return Ref<ZKTask>(static_cast<ZKTask*>(children()->front().get()));
}

Ref<ZKTask> ZKTask::chunkHoldingEnd() const
{
    if (!isSplitTask_ || countOfChildren() == 0)
        return nullptr;
    return Ref<ZKTask>(static_cast<ZKTask*>(children()->back().get()));
}

// --- Views

Ref<ZKDateTime> ZKTask::startAfter() const
{
    return noEarlierThanConstrainedTaskEnd_ == 0 ? noEarlierThanConstraintDate_ : nullptr;
}

Ref<ZKDateTime> ZKTask::endAfter() const
{
    return noEarlierThanConstrainedTaskEnd_ == 1 ? noEarlierThanConstraintDate_ : nullptr;
}

Ref<ZKDateTime> ZKTask::startBefore() const
{
    return noLaterThanConstrainedTaskEnd_ == 0 ? noLaterThanConstraintDate_ : nullptr;
}

Ref<ZKDateTime> ZKTask::endBefore() const
{
    return noLaterThanConstrainedTaskEnd_ == 1 ? noLaterThanConstraintDate_ : nullptr;
}

void ZKTask::setStartAfter(Ref<ZKDateTime> date)
{
    if (!date && noEarlierThanConstrainedTaskEnd_ == 1)
        return;
    setNoEarlierThanConstraintDate(std::move(date));
    setNoEarlierThanConstrainedTaskEnd(0);
}

void ZKTask::setEndAfter(Ref<ZKDateTime> date)
{
    if (!date && noEarlierThanConstrainedTaskEnd_ == 0)
        return;
    setNoEarlierThanConstraintDate(std::move(date));
    setNoEarlierThanConstrainedTaskEnd(1);
}

void ZKTask::setStartBefore(Ref<ZKDateTime> date)
{
    if (!date && noLaterThanConstrainedTaskEnd_ == 1)
        return;
    setNoLaterThanConstraintDate(std::move(date));
    setNoLaterThanConstrainedTaskEnd(0);
}

void ZKTask::setEndBefore(Ref<ZKDateTime> date)
{
    if (!date && noLaterThanConstrainedTaskEnd_ == 0)
        return;
    setNoLaterThanConstraintDate(std::move(date));
    setNoLaterThanConstrainedTaskEnd(1);
}

// --- Locks

void ZKTask::setIsStartDateLocked(bool locked)
{
    if (locked == isStartDateLocked())
        return;
    if (locked && isGroup()) {
        logWarning("Not allowing locked start dates");
        return;
    }
    Ref<ZKTask> keepAlive(this);
    if (Ref<ZKTask> chunk = chunkHoldingStart()) {
        chunk->setIsStartDateLocked(locked);
    } else if (locked) {
        Ref<ZKDateTime> start = startDate();
        if (isEndDateLocked())
            setResourceAssignmentType(FixedDuration);
        setStartLockedDate(std::move(start));
        nameConstraintAction(undoManager(), "Lock Start Date");
    } else {
        setStartLockedDate(nullptr);
        nameConstraintAction(undoManager(), "Unlock Start Date");
    }
    NotificationCenter::defaultCenter().post(ZKTaskStartDateLockedStateChange, this);
}

void ZKTask::setIsEndDateLocked(bool locked)
{
    if (locked == isEndDateLocked())
        return;
    if (locked && isGroup())
        return;
    Ref<ZKTask> keepAlive(this);
    if (Ref<ZKTask> chunk = chunkHoldingEnd()) {
        chunk->setIsEndDateLocked(locked);
    } else if (locked) {
        if (isStartDateLocked())
            setResourceAssignmentType(FixedDuration);
        setEndLockedDate(endDate());
        nameConstraintAction(undoManager(), "Lock End Date");
    } else {
        setEndLockedDate(nullptr);
        nameConstraintAction(undoManager(), "Unlock End Date");
    }
    NotificationCenter::defaultCenter().post(ZKTaskEndDateLockedStateChange, this);
}

void ZKTask::setStartLockedDate(Ref<ZKDateTime> date)
{
    if (date && isGroup()) {
        logWarning("can't lock start on group");
        return;
    }
    willChangeValueForKey("startLockedDate");
    Ref<ZKTask> self(this);
    registerInverse([self, old = startLockedDate_] { self->setStartLockedDate(old); }, "Set Start Locked Date");
    startLockedDate_ = std::move(date);
    didChangeValueForKey("startLockedDate");
    invalidateDateCaches(startCaches | endCaches);
}

void ZKTask::setEndLockedDate(Ref<ZKDateTime> date)
{
    if (date && isGroup()) {
        logWarning("can't lock end on group");
        return;
    }
    willChangeValueForKey("endLockedDate");
    Ref<ZKTask> self(this);
    registerInverse([self, old = endLockedDate_] { self->setEndLockedDate(old); }, "Set End Locked Date");
    endLockedDate_ = std::move(date);
    didChangeValueForKey("endLockedDate");
    invalidateDateCaches(startCaches | endCaches);
}

// --- Constraint dates

void ZKTask::setNoEarlierThanConstraintDate(Ref<ZKDateTime> date)
{
    if (date && isSplitChunk() && !isLoading()) {
        if (Ref<ZKTask> previous = neighbourChunkBefore()) {
            if (const Ref<ZKDateTime>& previousEnd = previous->endDate(); previousEnd && date->isEarlierThanDate(*previousEnd))
                date = previousEnd;
        }
        if (Ref<ZKTask> next = neighbourChunkAfter()) {
            if (next->startDate()) {
                Ref<ZKDateTime> latest = startDateForEndDate(next->startDate());
                if (latest && date->isLaterThanDate(*latest))
                    date = latest;
            }
        }
    }
    if (Ref<ZKTask> chunk = chunkHoldingStart()) {
        chunk->setNoEarlierThanConstraintDate(std::move(date));
        return;
    }
    if (sameDate(date, noEarlierThanConstraintDate_))
        return;
    willChangeValueForKey("noEarlierThanConstraintDate");
    willChangeValueForKey("startAfter");
    willChangeValueForKey("endAfter");
    Ref<ZKTask> self(this);
    registerInverse([self, old = noEarlierThanConstraintDate_] { self->setNoEarlierThanConstraintDate(old); },
                    "Start Constraint");
    noEarlierThanConstraintDate_ = std::move(date);
    didChangeValueForKey("endAfter");
    didChangeValueForKey("startAfter");
    didChangeValueForKey("noEarlierThanConstraintDate");
    invalidateDateCaches(startLimits);
}

void ZKTask::setNoLaterThanConstraintDate(Ref<ZKDateTime> date)
{
    if (date && isSplitChunk() && !isLoading()) {
        if (Ref<ZKTask> next = neighbourChunkAfter()) {
            if (const Ref<ZKDateTime>& nextStart = next->startDate(); nextStart && date->isLaterThanDate(*nextStart))
                date = nextStart;
        }
    }
    if (Ref<ZKTask> chunk = chunkHoldingEnd()) {
        chunk->setNoLaterThanConstraintDate(std::move(date));
        return;
    }
    if (sameDate(date, noLaterThanConstraintDate_))
        return;
    willChangeValueForKey("noLaterThanConstraintDate");
    willChangeValueForKey("startBefore");
    willChangeValueForKey("endBefore");
    Ref<ZKTask> self(this);
    registerInverse([self, old = noLaterThanConstraintDate_] { self->setNoLaterThanConstraintDate(old); },
                    "End Constraint");
    noLaterThanConstraintDate_ = std::move(date);
    didChangeValueForKey("endBefore");
    didChangeValueForKey("startBefore");
    didChangeValueForKey("noLaterThanConstraintDate");
    invalidateDateCaches(endLimits);
}

// --- Constraint type flags

void ZKTask::setNoEarlierThanConstrainedTaskEnd(int32_t flag)
{
    if (Ref<ZKTask> chunk = chunkHoldingStart()) {
        chunk->setNoEarlierThanConstrainedTaskEnd(flag);
        return;
    }
    if (flag == noEarlierThanConstrainedTaskEnd_)
        return;
    willChangeValueForKey("noEarlierThanConstrainedTaskEnd");
    willChangeValueForKey("startAfter");
    willChangeValueForKey("endAfter");
    Ref<ZKTask> self(this);
    registerInverse([self, old = noEarlierThanConstrainedTaskEnd_] { self->setNoEarlierThanConstrainedTaskEnd(old); },
                    "Start Constraint Type");
    noEarlierThanConstrainedTaskEnd_ = flag;
    didChangeValueForKey("endAfter");
    didChangeValueForKey("startAfter");
    didChangeValueForKey("noEarlierThanConstrainedTaskEnd");
    invalidateDateCaches(startLimits | endLimits);
}

void ZKTask::setNoLaterThanConstrainedTaskEnd(int32_t flag)
{
    if (Ref<ZKTask> chunk = chunkHoldingEnd()) {
        chunk->setNoLaterThanConstrainedTaskEnd(flag);
        return;
    }
    if (flag == noLaterThanConstrainedTaskEnd_)
        return;
    willChangeValueForKey("noLaterThanConstrainedTaskEnd");
    willChangeValueForKey("startBefore");
    willChangeValueForKey("endBefore");
    Ref<ZKTask> self(this);
    // The end flag shares the start flag's action name.
    registerInverse([self, old = noLaterThanConstrainedTaskEnd_] { self->setNoLaterThanConstrainedTaskEnd(old); },
                    "Start Constraint Type");
    noLaterThanConstrainedTaskEnd_ = flag;
    didChangeValueForKey("endBefore");
    didChangeValueForKey("startBefore");
    didChangeValueForKey("noLaterThanConstrainedTaskEnd");
    invalidateDateCaches(startLimits | endLimits);
}

// --- Names

std::string ZKTask::localizedNoEarlierThanConstraintTypeName() const
{
    return localizedModelText(noEarlierThanConstrainedTaskEnd_ != 0 ? "End no earlier than Type" : "Start no earlier than");
}

std::string ZKTask::localizedNoLaterThanConstraintTypeName() const
{
    return localizedModelText(noLaterThanConstrainedTaskEnd_ != 0 ? "End no later than Type" : "Start no later than");
}

// --- The plan's start moves

void ZKTask::projectStartWillChangeBy(int64_t days)
{
    Ref<ZKTask> keepAlive(this);
    resourceLeveledDate_ = nullptr;
    if (startLockedDate_)
        startLockedDate_ = startLockedDate_->dateByAddingDays(days);
    if (endLockedDate_)
        endLockedDate_ = endLockedDate_->dateByAddingDays(days);
    // The constraint dates go through their setters for the notices and
    // the clamping of chunks, but register no undo: undoing the anchor's
    // move shifts every task back through this same call, and an undo step
    // of their own would move them back a second time.
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    if (noEarlierThanConstraintDate_)
        setNoEarlierThanConstraintDate(noEarlierThanConstraintDate_->dateByAddingDays(days));
    if (noLaterThanConstraintDate_)
        setNoLaterThanConstraintDate(noLaterThanConstraintDate_->dateByAddingDays(days));
    if (undo)
        undo->enableUndoRegistration();
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            static_cast<ZKTask&>(**it).projectStartWillChangeBy(days);
    }
    invalidateDateCaches(startCaches);
}

} // namespace zk
