// The duration of a task: derived from its dates, or kept as a ZKDuration by
// tasks whose resource assignment type fixes it; the effort that follows
// from a duration or from a moved start or end; the number forms of the
// work values that columns and scripts read and write.

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Every date cache the engine keeps for a task.
constexpr unsigned durationDateCaches = ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache |
                                   ZKSchedulingEngine::AbsoluteStartLimitCache |
                                   ZKSchedulingEngine::CurrentStartLimitCache |
                                   ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache;

// Seconds a ZKDuration can hold: well inside 64 bits. Values from the user
// interface or scripts beyond it are cut rather than wrapped.
constexpr double largestDurationSeconds = 4e18;

double storableSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return std::clamp(seconds, -largestDurationSeconds, largestDurationSeconds);
}

bool spanFitsDuration(const VFTimeSpan& span)
{
    for (float count : {span.years(), span.months(), span.weeks(), span.days(), span.hours(), span.minutes(),
                        span.seconds()}) {
        if (!std::isfinite(count) || std::fabs(count) > largestDurationSeconds)
            return false;
    }
    return true;
}

} // namespace

void ZKTask::presentError(const Error& error) const
{
    // The scenario's document shows the refusal; a task outside a plan
    // only logs it.
    Ref<ZKScenario> plan = scenario();
    ZKProject* owner = plan ? plan->project() : nullptr;
    if (ZKDocumentProtocol* document = owner ? owner->document() : nullptr)
        document->presentError(error);
    else
        logWarning(error.localizedDescription);
}

Ref<WorkDivisionScheduling> ZKTask::planWorkDivision() const
{
    Ref<ZKScenario> plan = scenario();
    Ref<ZKSchedule> own = plan ? plan->schedule() : nullptr;
    return own ? own->simpleWorkDivision() : nullptr;
}

// --- Duration

double ZKTask::duration() const
{
    if (!scenario())
        return 0;
    if (fixedDuration_) {
        if (std::optional<int64_t> work = fixedDuration_->workSeconds())
            return double(*work);
    }
    if (children() || resourceAssignmentType_ == FixedDuration || !assignments().empty()) {
        Ref<WorkDivisionScheduling> division = planWorkDivision();
        if (!division || !engine_->startDate || !engine_->endDate)
            return 0;
        return division->durationBetweenStartDate(*engine_->startDate, *engine_->endDate);
    }
    return effort_;
}

void ZKTask::setDurationObject(Ref<ZKDuration> duration)
{
    Error error;
    if (!setDurationObject(std::move(duration), &error))
        presentError(error);
}

bool ZKTask::setDurationObject(Ref<ZKDuration> duration, Error* error)
{
    if (duration && isGroup())
        return fail(error, "Zarvik", 1, localizedModelText("Can't set duration directly on a group"));
    applyDuration(std::move(duration));
    return true;
}

bool ZKTask::applyDuration(Ref<ZKDuration> duration)
{
    if (duration && duration->usesElapsedTime() && resourceAssignmentType_ == FixedEffort)
        setResourceAssignmentType(FixedDuration);
    if (duration && duration->workSeconds() && *duration->workSeconds() < 0)
        duration = ZKDuration::withWork(0);
    if (resourceAssignmentType_ != FixedEffort)
        keepDuration(duration);
    if (!duration)
        return true;
    bool placed = true;
    if (resourceAssignmentType_ == BothFixed) {
        setFlag(ImplicitlyEditingUnitsFlag, true);
        splitEffort(effort_, assignments());
        setFlag(ImplicitlyEditingUnitsFlag, false);
    } else {
        placed = false;
        Ref<WorkDivisionScheduling> division = planWorkDivision();
        if (division && engine_->startDate) {
            Ref<ZKDateTime> end;
            if (resourceAssignmentType_ != FixedEffort && duration->workSeconds())
                end = endDateForStartDate(engine_->startDate);
            if (end) {
                setEffortBasedOnEndDate(*end);
                placed = true;
            }
        }
    }
    tellAssignmentsTaskDurationDidChange();
    if (UndoManager* undo = undoManager())
        undo->setActionNameIfGrouped(localizedModelText("Set Duration"));
    return placed;
}

// The store of the kept duration. Undo puts back the old duration alone:
// the effort the new one derived has its own undo step.
void ZKTask::keepDuration(Ref<ZKDuration> duration)
{
    const bool same = duration == fixedDuration_ || (duration && fixedDuration_ && duration->d() == fixedDuration_->d());
    if (same)
        return;
    willChangeValueForKey("internalDuration");
    Ref<ZKTask> self(this);
    registerInverse([self, old = fixedDuration_] { self->keepDuration(old); });
    fixedDuration_ = std::move(duration);
    invalidateDateCaches(durationDateCaches);
    didChangeValueForKey("internalDuration");
}

void ZKTask::setDuration(double seconds)
{
    setDurationObject(ZKDuration::withWork(storableSeconds(seconds)));
}

std::optional<VFTimeSpan> ZKTask::durationNumber() const
{
    const ZKProject* p = project();
    if (isMilestone() || !p)
        return std::nullopt;
    const VFTimeSpanFormatter& formatter = p->sharedDurationFormatter();
    if (fixedDuration_)
        return fixedDuration_->timeSpanObjectForFormatter(formatter);
    return ZKDuration::withWork(storableSeconds(duration()))->timeSpanObjectForFormatter(formatter);
}

void ZKTask::setDurationNumber(const std::optional<VFTimeSpan>& span)
{
    if (!span) {
        setDuration(0);
        return;
    }
    if (!span->elapsed()) {
        setDuration(span->floatValue());
        return;
    }
    if (!spanFitsDuration(*span)) {
        presentError(Error("Zarvik", 1, localizedModelText("The duration is too long.")));
        return;
    }
    setDurationObject(ZKDuration::withElapsed(*span));
}

std::optional<double> ZKTask::effortNumber() const
{
    return isMilestone() ? std::nullopt : std::optional<double>(effort());
}

std::optional<double> ZKTask::effortDoneNumber() const
{
    return isMilestone() ? std::nullopt : std::optional<double>(effortDone());
}

std::optional<double> ZKTask::effortRemainingNumber() const
{
    return isMilestone() ? std::nullopt : std::optional<double>(effortRemaining());
}

// --- Effort from a moved date

std::optional<double> ZKTask::effortBetweenDates(const ZKDateTime& start, const ZKDateTime& end) const
{
    double effort = schedule()->effortBetweenStartDate(start, end);
    if (effort == 0 && !fixedDuration_) {
        if (Ref<WorkDivisionScheduling> division = planWorkDivision())
            effort = division->durationBetweenStartDate(start, end);
    }
    // Dates that leave no work would wipe the effort of a task that keeps no
    // duration; such a task keeps its effort instead.
    if (effort < 0 || (effort == 0 && !fixedDuration_))
        return std::nullopt;
    return effort;
}

// Walks the chunks from the last: chunks that start at or after the new end
// go; the end then falls in the chunk that starts before it, unless a chunk
// was removed and the end lies in a gap, where no chunk is left to shorten.
void ZKTask::setEffortBasedOnEndDate(const ZKDateTime& endDate)
{
    if (!isSplitTask_ || !hasChildren()) {
        if (!engine_->startDate)
            return;
        if (std::optional<double> effort = effortBetweenDates(*engine_->startDate, endDate))
            internalChangeEffort(*effort);
        return;
    }
    const std::vector<Ref<ZKTask>> chunks = chunksOf(Ref<ZKTask>(this));
    bool removed = false;
    for (size_t i = chunks.size(); i-- > 0;) {
        const Ref<ZKTask>& chunk = chunks[i];
        if (!chunk->startDate())
            continue;
        if (!chunk->startDate()->isEarlierThanDate(endDate)) {
            removeObjectFromChildrenAtIndex(i);
            removed = true;
            continue;
        }
        if (removed && !(chunk->endDate() && chunk->endDate()->isLaterThanDate(endDate)))
            continue;
        chunk->setEffortBasedOnEndDate(endDate);
        return;
    }
}

// The mirror of the walk above, from the first chunk.
void ZKTask::setEffortBasedOnStartDate(const ZKDateTime& startDate)
{
    if (!isSplitTask_ || !hasChildren()) {
        if (!engine_->endDate)
            return;
        if (std::optional<double> effort = effortBetweenDates(startDate, *engine_->endDate))
            internalChangeEffort(*effort);
        return;
    }
    bool removed = false;
    size_t i = 0;
    while (i < countOfChildren()) {
        Ref<ZKProjectItem> item = objectInChildrenAtIndex(i);
        Ref<ZKTask> chunk(dynamic_cast<ZKTask*>(item.get()));
        if (!chunk || !chunk->endDate()) {
            ++i;
            continue;
        }
        if (!chunk->endDate()->isLaterThanDate(startDate)) {
            // The next chunk moves up to this position.
            removeObjectFromChildrenAtIndex(i);
            removed = true;
            continue;
        }
        if (removed && !(chunk->startDate() && chunk->startDate()->isEarlierThanDate(startDate))) {
            ++i;
            continue;
        }
        chunk->setEffortBasedOnStartDate(startDate);
        return;
    }
}

} // namespace zk
