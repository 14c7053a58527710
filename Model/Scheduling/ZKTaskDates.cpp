// A task's start and end dates, computed on first request and cached, the
// recomputation of one task by its scenario's pass, and the invalidation
// chain that clears cached dates and limits.
//
// Invalidation spreads through parents, children, links and the task's own
// other caches, and stops wherever a cache was already empty. It runs as a
// worklist on the calling thread rather than by nested calls: a serial
// chain of many thousands of tasks would otherwise nest one call frame per
// task and overflow the stack. Which caches end up cleared does not depend
// on the order (a cache is only ever cleared during invalidation, and it
// passes the invalidation on exactly when it held a value), so the worklist
// clears exactly what the nested form would.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKIssueSchedulingErrors.h"
#include "Model/Scheduling/ZKRootBoundSpread.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/UndoManager.h"

#include <deque>
#include <vector>

namespace zk {

namespace {

// Spans of 7306 days or more are cut to this many days.
constexpr int64_t maximumSpanDays = 7305;

// Times a fixed-duration task places its other date before it settles for
// the last answer: the effort rewritten by one placement can move the date
// it was placed from, and a move into other working hours can change the
// effort again.
constexpr int placementRounds = 4;

bool isAsap(const ZKTask& task)
{
    return task.scheduleType() == ZKTask::AsSoonAsPossible;
}

bool hasFixedEndDate(const ZKTask& task)
{
    Ref<ZKScenario> s = task.scenario();
    return s && s->hasFixedEndDate();
}

} // namespace

// --- The worklist

// One invalidation step waiting to run.
class TaskInvalidation {
public:
    enum Step : uint8_t {
        StartDate, EndDate, CurrentStartLimit, CurrentEndLimit, AbsoluteStartLimit, AbsoluteEndLimit,
        EarliestPossibleEnd, LatestPossibleStart, AllDates, LevelingStartLimit, LevelingEndLimit
    };
    struct Item {
        Ref<ZKTask> task;
        Step step;
    };

    // Runs the step, or queues it when a drain is under way on this thread.
    static void request(ZKTask& task, Step step)
    {
        // Whatever asks for an invalidation may have changed what a kept
        // calculator was made from.
        TaskCalculatorReuse::forgetAll();
        State& state = current();
        state.pending.push_back({Ref<ZKTask>(&task), step});
        if (state.draining)
            return;
        state.draining = true;
        while (!state.pending.empty()) {
            Item item = std::move(state.pending.back());
            state.pending.pop_back();
            perform(*item.task, item.step);
        }
        // The resources were told once for each task during this drain.
        for (const auto& told : state.told)
            told->setFlag(ZKTask::AlreadySentDatesChangedNotificationFlag, false);
        state.told.clear();
        for (const auto& task : state.passedOn)
            task->engine_->passedOnInDrain = 0;
        state.passedOn.clear();
        state.draining = false;
    }

    // Whether a step that passes on from an empty cache (the earliest end's
    // or the latest start's) should: once per task and step in a drain is
    // enough, as the caches only empty while it lasts, so a second pass
    // would request what the first already did. Clearing every date of a
    // plan would otherwise climb from every task to the root.
    static bool firstPassOn(ZKTask& task, uint8_t step)
    {
        if (task.engine_->passedOnInDrain & step)
            return false;
        if (task.engine_->passedOnInDrain == 0)
            current().passedOn.push_back(Ref<ZKTask>(&task));
        task.engine_->passedOnInDrain |= step;
        return true;
    }

    // The follow-on steps of one step, run in the order added.
    class Spread {
    public:
        void add(ZKTask* task, Step step)
        {
            if (!task)
                return;
            if (inlineCount_ < inlineCapacity)
                inline_[inlineCount_++] = {Ref<ZKTask>(task), step};
            else
                more_.push_back({Ref<ZKTask>(task), step});
        }
        // A limit of the task at the other end of a link: cleared only once
        // it is known to move (see "Links carry changes only when they
        // differ" below).
        void addAcrossLink(ZKTask* task, Step step)
        {
            if (!task)
                return;
            const ZKTask::LinkCheck check = linkCheckFor(step);
            // A hammock reads its links in its dates as well as its limits,
            // and an empty cache has nothing to keep: these take the step.
            if (task->isHammock() || !task->holdsLimitFor(check)) {
                add(task, step);
                return;
            }
            // The levelling limits follow the absolute ones through links
            // but are not compared: they go now, as far as they are held.
            if (step == AbsoluteStartLimit) {
                task->setFlag(ZKTask::AbsoluteStartLimitDidChangeFlag, true);
                add(task, LevelingStartLimit);
            } else if (step == AbsoluteEndLimit) {
                task->setFlag(ZKTask::AbsoluteEndLimitDidChangeFlag, true);
                add(task, LevelingEndLimit);
            }
            if (task->engine_->pendingLinkChecks & check)
                return;
            task->engine_->pendingLinkChecks |= check;
            current().linkChecks.push_back({Ref<ZKTask>(task), step});
        }
        ~Spread()
        {
            // The worklist is a stack: push in reverse so that the steps run
            // in the order given, each before the ones it leads to
            // (depth first, as nested calls would).
            auto& pending = current().pending;
            for (auto it = more_.rbegin(); it != more_.rend(); ++it)
                pending.push_back(std::move(*it));
            for (size_t i = inlineCount_; i-- > 0;)
                pending.push_back(std::move(inline_[i]));
        }

    private:
        // Most steps lead to a few others: those are kept in place, the
        // rest (a group's children, a busy task's links) after them.
        static constexpr size_t inlineCapacity = 6;
        Item inline_[inlineCapacity];
        size_t inlineCount_ = 0;
        std::vector<Item> more_;
    };

    static void noteTold(ZKTask& task) { current().told.push_back(Ref<ZKTask>(&task)); }

    // Root tasks whose bound was cleared and not yet compared.
    static std::vector<Weak<ZKTask>>& rootBoundChecks() { return current().rootBoundChecks; }
    static bool& settlingPendingChecks() { return current().settlingPendingChecks; }
    // Open RootBoundSpreadsAtOnce scopes on this thread.
    static int& rootBoundSpreadsAtOnce() { return current().rootBoundSpreadsAtOnce; }
    // Limits that a link's change reached and that wait for comparison.
    static std::deque<Item>& linkChecks() { return current().linkChecks; }

    static ZKTask::LinkCheck linkCheckFor(Step step)
    {
        switch (step) {
        case CurrentStartLimit: return ZKTask::CheckCurrentStartLimit;
        case CurrentEndLimit: return ZKTask::CheckCurrentEndLimit;
        case AbsoluteStartLimit: return ZKTask::CheckAbsoluteStartLimit;
        default: return ZKTask::CheckAbsoluteEndLimit;
        }
    }

private:
    struct State {
        std::vector<Item> pending;
        std::vector<Ref<ZKTask>> told;
        std::vector<Ref<ZKTask>> passedOn;
        bool draining = false;
        std::vector<Weak<ZKTask>> rootBoundChecks;
        std::deque<Item> linkChecks;
        bool settlingPendingChecks = false;
        int rootBoundSpreadsAtOnce = 0;
    };
    // Per thread: a private copy of a scenario is computed on a worker.
    static State& current()
    {
        thread_local State state;
        return state;
    }

    static void perform(ZKTask& task, Step step)
    {
        switch (step) {
        case StartDate: task.performInvalidateStartDate(); break;
        case EndDate: task.performInvalidateEndDate(); break;
        case CurrentStartLimit: task.performInvalidateCurrentStartLimit(); break;
        case CurrentEndLimit: task.performInvalidateCurrentEndLimit(); break;
        case AbsoluteStartLimit: task.performInvalidateAbsoluteStartLimit(); break;
        case AbsoluteEndLimit: task.performInvalidateAbsoluteEndLimit(); break;
        case EarliestPossibleEnd: task.performInvalidateEarliestPossibleEnd(); break;
        case LatestPossibleStart: task.performInvalidateLatestPossibleStart(); break;
        case AllDates: task.performInvalidateAllDates(); break;
        case LevelingStartLimit: task.performInvalidateLevelingStartLimit(); break;
        case LevelingEndLimit: task.performInvalidateLevelingEndLimit(); break;
        }
    }
};

using Spread = TaskInvalidation::Spread;

void ZKTask::invalidateStartDate() { TaskInvalidation::request(*this, TaskInvalidation::StartDate); }
void ZKTask::invalidateEndDate() { TaskInvalidation::request(*this, TaskInvalidation::EndDate); }
void ZKTask::invalidateCurrentStartLimit() { TaskInvalidation::request(*this, TaskInvalidation::CurrentStartLimit); }
void ZKTask::invalidateCurrentEndLimit() { TaskInvalidation::request(*this, TaskInvalidation::CurrentEndLimit); }
void ZKTask::invalidateAbsoluteStartLimit() { TaskInvalidation::request(*this, TaskInvalidation::AbsoluteStartLimit); }
void ZKTask::invalidateAbsoluteEndLimit() { TaskInvalidation::request(*this, TaskInvalidation::AbsoluteEndLimit); }
void ZKTask::invalidateEarliestPossibleEnd() { TaskInvalidation::request(*this, TaskInvalidation::EarliestPossibleEnd); }
void ZKTask::invalidateLatestPossibleStart() { TaskInvalidation::request(*this, TaskInvalidation::LatestPossibleStart); }
void ZKTask::invalidateAllDates() { TaskInvalidation::request(*this, TaskInvalidation::AllDates); }

void ZKTask::resetAbsoluteLimitChangeFlags()
{
    setFlag(AbsoluteStartLimitDidChangeFlag, false);
    setFlag(AbsoluteEndLimitDidChangeFlag, false);
}

void ZKTask::tellEveryResourceDatesWillChange()
{
    for (const auto& assignment : assignments()) {
        if (Ref<ZKResource> resource = assignment->resource())
            resource->assignmentTaskWillChangeDates(assignment);
    }
}

void ZKTask::tellResourcesDatesWillChange()
{
    if (taskFlags_ & AlreadySentDatesChangedNotificationFlag)
        return;
    setFlag(AlreadySentDatesChangedNotificationFlag, true);
    TaskInvalidation::noteTold(*this);
    tellEveryResourceDatesWillChange();
}

void ZKTask::performInvalidateStartDate()
{
    engine_->uncompletedStartDate = nullptr;
    if (!engine_->startDate)
        return;
    if (!isGroup())
        tellResourcesDatesWillChange();
    engine_->startDate = nullptr;
    needsSchedulingRecomputation();
    performSplitRejoining();
    Spread spread;
    for (const auto& link : prerequisites()) {
        if (link->isActive())
            spread.addAcrossLink(link->prerequisite().get(), TaskInvalidation::CurrentEndLimit);
    }
    // A link from this task's start gives its dependent's start limit from
    // the start itself, whether or not the end is held at the moment.
    for (const auto& link : dependents()) {
        if (link->isActive() && !link->prerequisiteAlignedToEnd())
            spread.addAcrossLink(link->dependent().get(), TaskInvalidation::CurrentStartLimit);
    }
    if (isAsap(*this))
        spread.add(this, TaskInvalidation::EndDate);
    spread.add(parentTask().get(), TaskInvalidation::StartDate);
}

void ZKTask::performInvalidateEndDate()
{
    if (!engine_->endDate)
        return;
    if (!isGroup())
        tellResourcesDatesWillChange();
    engine_->endDate = nullptr;
    needsSchedulingRecomputation();
    performSplitRejoining();
    Spread spread;
    for (const auto& link : dependents()) {
        if (link->isActive())
            spread.addAcrossLink(link->dependent().get(), TaskInvalidation::CurrentStartLimit);
    }
    // Likewise a link onto this task's end gives its prerequisite's end
    // limit from the end itself.
    for (const auto& link : prerequisites()) {
        if (link->isActive() && link->dependentAlignedToEnd())
            spread.addAcrossLink(link->prerequisite().get(), TaskInvalidation::CurrentEndLimit);
    }
    if (!isAsap(*this))
        spread.add(this, TaskInvalidation::StartDate);
    spread.add(parentTask().get(), TaskInvalidation::EndDate);
}

void ZKTask::performInvalidateCurrentStartLimit()
{
    if (!engine_->currentStartLimit)
        return;
    engine_->currentStartLimit = nullptr;
    engine_->currentStartLimitExcludingOppositeScheduling = nullptr;
    needsSchedulingRecomputation();
    Spread spread;
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::CurrentStartLimit);
    // Dependents keep a start limit without the opposite scheduling made
    // from this task's own.
    for (const auto& link : dependents()) {
        if (link->isActive())
            spread.addAcrossLink(link->dependent().get(), TaskInvalidation::CurrentStartLimit);
    }
    if (!hasFixedEndDate(*this) && (isAsap(*this) || isHammock()))
        spread.add(this, TaskInvalidation::StartDate);
}

void ZKTask::performInvalidateCurrentEndLimit()
{
    if (!engine_->currentEndLimit)
        return;
    engine_->currentEndLimit = nullptr;
    needsSchedulingRecomputation();
    Spread spread;
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::CurrentEndLimit);
    if (hasFixedEndDate(*this) && (!isAsap(*this) || isHammock()))
        spread.add(this, TaskInvalidation::EndDate);
}

void ZKTask::performInvalidateAbsoluteStartLimit()
{
    setFlag(AbsoluteStartLimitDidChangeFlag, true);
    engine_->levelingStartLimit = nullptr;
    setFlag(LevelingStartLimitIsValidFlag, false);
    if (!engine_->absoluteStartLimit)
        return;
    engine_->absoluteStartLimit = nullptr;
    needsSchedulingRecomputation();
    Spread spread;
    spread.add(this, TaskInvalidation::EarliestPossibleEnd);
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::AbsoluteStartLimit);
    for (const auto& link : dependents()) {
        if (link->isActive())
            spread.addAcrossLink(link->dependent().get(), TaskInvalidation::AbsoluteStartLimit);
    }
    if (hasFixedEndDate(*this) && (isAsap(*this) || isHammock()))
        spread.add(this, TaskInvalidation::StartDate);
}

void ZKTask::performInvalidateAbsoluteEndLimit()
{
    setFlag(AbsoluteEndLimitDidChangeFlag, true);
    engine_->levelingEndLimit = nullptr;
    setFlag(LevelingEndLimitIsValidFlag, false);
    if (!engine_->absoluteEndLimit)
        return;
    engine_->absoluteEndLimit = nullptr;
    needsSchedulingRecomputation();
    Spread spread;
    spread.add(this, TaskInvalidation::LatestPossibleStart);
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::AbsoluteEndLimit);
    if (!hasFixedEndDate(*this) && (!isAsap(*this) || isHammock()))
        spread.add(this, TaskInvalidation::EndDate);
}

void ZKTask::performInvalidateEarliestPossibleEnd()
{
    // Unlike the other steps this one passes on even where nothing was
    // held: a link from a group reads the ends of the group's children
    // through their own limits, not through the group's cache, so what the
    // group's dependents hold may have been derived while the cache stood
    // empty. The climb is as short as the outline is deep.
    const bool held = bool(engine_->earliestPossibleEnd);
    if (!held && !TaskInvalidation::firstPassOn(*this, 1))
        return;
    Ref<ZKDateTime> before = std::move(engine_->earliestPossibleEnd);
    engine_->earliestPossibleEnd = nullptr;
    if (held)
        needsSchedulingRecomputation();
    Spread spread;
    if (Ref<ZKTask> parent = parentTask()) {
        spread.add(parent.get(), TaskInvalidation::EarliestPossibleEnd);
    } else if (held && !hasFixedEndDate(*this)) {
        // The root task's end limits derive from its earliest possible end,
        // and through them every latest date of the plan; they are cleared
        // once the recomputed end is known to differ.
        deferRootBoundSpread(std::move(before));
    }
    for (const auto& link : dependents()) {
        if (link->isActive())
            spread.addAcrossLink(link->dependent().get(), TaskInvalidation::AbsoluteStartLimit);
    }
    // A link onto this task's end gives its start limits through the task's
    // own length (the start that ends where the link allows), which is what
    // changed when the earliest end went.
    for (const auto& link : prerequisites()) {
        if (link->isActive() && link->dependentAlignedToEnd()) {
            spread.add(this, TaskInvalidation::AbsoluteStartLimit);
            spread.add(this, TaskInvalidation::CurrentStartLimit);
            break;
        }
    }
}

void ZKTask::performInvalidateLatestPossibleStart()
{
    // Passes on even where nothing was held, as the earliest end does.
    const bool held = bool(engine_->latestPossibleStart);
    if (!held && !TaskInvalidation::firstPassOn(*this, 2))
        return;
    Ref<ZKDateTime> before = std::move(engine_->latestPossibleStart);
    engine_->latestPossibleStart = nullptr;
    if (held)
        needsSchedulingRecomputation();
    Spread spread;
    if (Ref<ZKTask> parent = parentTask()) {
        spread.add(parent.get(), TaskInvalidation::LatestPossibleStart);
    } else if (held && hasFixedEndDate(*this)) {
        // Likewise the root's start limits in a plan with a fixed end.
        deferRootBoundSpread(std::move(before));
    }
    for (const auto& link : prerequisites()) {
        if (link->isActive())
            spread.addAcrossLink(link->prerequisite().get(), TaskInvalidation::AbsoluteEndLimit);
    }
    // Likewise a link from this task's start gives its end limits through
    // the task's own length.
    for (const auto& link : dependents()) {
        if (link->isActive() && !link->prerequisiteAlignedToEnd()) {
            spread.add(this, TaskInvalidation::AbsoluteEndLimit);
            spread.add(this, TaskInvalidation::CurrentEndLimit);
            break;
        }
    }
}

// --- The root's bound
//
// An edit almost always clears the root task's earliest end (its latest
// start in a plan with a fixed end): the change climbs through the parents.
// Spreading on from there would clear the opposite limits of every task in
// the plan, though most edits leave the plan's end where it was. So the
// root keeps the value it had, and the spread waits until the next read of
// any date or limit on the thread (the pass reads first thing): the root's
// bound is then recomputed, and only when it differs from the kept value
// are the limits derived from it cleared. The bound itself reads only
// limits of its own direction, which the waiting spread does not touch.

namespace {

// The same moment to the second's fraction, or both missing.
bool sameMoment(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->dayNumber() == b->dayNumber() && a->timeOfDay() == b->timeOfDay();
}

} // namespace

void ZKTask::deferRootBoundSpread(Ref<ZKDateTime> before)
{
    // A check already waiting keeps the older value: the derived limits
    // still hold what they computed from it.
    if (engine_->rootBoundCheckPending)
        return;
    // Where none of the limits the bound feeds is held there is nothing a
    // moved bound could clear, and they read the bound afresh when next
    // asked. Without this, every edit would recompute the bound, a walk
    // over the root's children, though nobody reads what it feeds (as when
    // levelling moves one task after another): the work would grow with the
    // square of the plan.
    const bool fixedEnd = hasFixedEndDate(*this);
    if (fixedEnd ? !engine_->absoluteStartLimit && !engine_->currentStartLimit : !engine_->absoluteEndLimit && !engine_->currentEndLimit)
        return;
    if (TaskInvalidation::rootBoundSpreadsAtOnce() > 0) {
        // A run of changes: clear now, so that the limits stay empty, and
        // nothing waits, until somebody reads them again.
        if (fixedEnd) {
            invalidateAbsoluteStartLimit();
            invalidateCurrentStartLimit();
        } else {
            invalidateAbsoluteEndLimit();
            invalidateCurrentEndLimit();
        }
        return;
    }
    engine_->rootBoundCheckPending = true;
    engine_->rootBoundIsLatestStart = fixedEnd;
    engine_->rootBoundBeforeChange = std::move(before);
    TaskInvalidation::rootBoundChecks().push_back(Weak<ZKTask>(this));
}

void ZKTask::settlePendingChecks()
{
    std::vector<Weak<ZKTask>>& checks = TaskInvalidation::rootBoundChecks();
    std::deque<TaskInvalidation::Item>& linkChecks = TaskInvalidation::linkChecks();
    if ((checks.empty() && linkChecks.empty()) || TaskInvalidation::settlingPendingChecks())
        return;
    TaskInvalidation::settlingPendingChecks() = true;
    for (;;) {
        // Links first: the root's bound reads the whole plan's limits, which
        // a waiting link check may still be about to clear.
        if (!linkChecks.empty()) {
            TaskInvalidation::Item item = std::move(linkChecks.front());
            linkChecks.pop_front();
            const LinkCheck check = TaskInvalidation::linkCheckFor(item.step);
            item.task->engine_->pendingLinkChecks &= uint8_t(~check);
            if (item.task->scenario())
                item.task->settleLinkCheck(check);
            continue;
        }
        if (checks.empty())
            break;
        Ref<ZKTask> root = checks.back().lock();
        checks.pop_back();
        if (!root || !root->engine_->rootBoundCheckPending)
            continue;
        root->engine_->rootBoundCheckPending = false;
        Ref<ZKDateTime> before = std::move(root->engine_->rootBoundBeforeChange);
        root->engine_->rootBoundBeforeChange = nullptr;
        const bool fixedEnd = hasFixedEndDate(*root);
        if (root->scenario() && !root->parentTask() && fixedEnd == root->engine_->rootBoundIsLatestStart) {
            Ref<ZKDateTime> now = fixedEnd ? root->latestPossibleStart() : root->earliestPossibleEnd();
            if (sameMoment(now, before))
                continue;
            if (fixedEnd) {
                root->invalidateAbsoluteStartLimit();
                root->invalidateCurrentStartLimit();
            } else {
                root->invalidateAbsoluteEndLimit();
                root->invalidateCurrentEndLimit();
            }
            continue;
        }
        // A root that went under a parent, or a plan that changed its kind
        // since: whatever the bound fed in either direction goes.
        root->invalidateAbsoluteStartLimit();
        root->invalidateCurrentStartLimit();
        root->invalidateAbsoluteEndLimit();
        root->invalidateCurrentEndLimit();
    }
    TaskInvalidation::settlingPendingChecks() = false;
}

RootBoundSpreadsAtOnce::RootBoundSpreadsAtOnce()
{
    ++TaskInvalidation::rootBoundSpreadsAtOnce();
}

RootBoundSpreadsAtOnce::~RootBoundSpreadsAtOnce()
{
    --TaskInvalidation::rootBoundSpreadsAtOnce();
}

// --- Links carry changes only when they differ
//
// A change of a task's dates or limits reaches the tasks linked to it
// through one limit each: a dependent's current or absolute start limit, a
// prerequisite's current or absolute end limit. Clearing those at once
// would clear every task downstream (or upstream) of the edit, though most
// edits move few of them: a task with slack absorbs the change. So the
// cache stays, the limit is queued for comparison, and the next read of any
// date or limit on the thread (the pass reads first thing) computes the
// limit afresh. Only when the fresh value differs from the held one is the
// limit cleared, and the change spreads on from there; otherwise nothing
// derived from it needs recomputing.
//
// The outcome does not depend on the order of the comparisons. A held
// limit always equals what was derived from it downstream; a comparison
// that reads a value another waiting check will still clear either finds
// the limit unchanged (and that later clearing reaches it again through
// the spread) or clears it. Only the amount of work depends on the order.

bool ZKTask::holdsLimitFor(LinkCheck check) const
{
    switch (check) {
    case CheckCurrentStartLimit: return bool(engine_->currentStartLimit);
    case CheckCurrentEndLimit: return bool(engine_->currentEndLimit);
    case CheckAbsoluteStartLimit: return bool(engine_->absoluteStartLimit);
    case CheckAbsoluteEndLimit: return bool(engine_->absoluteEndLimit);
    }
    return false;
}

void ZKTask::settleLinkCheck(LinkCheck check)
{
    switch (check) {
    case CheckCurrentStartLimit: {
        if (!engine_->currentStartLimit)
            return;
        Ref<ZKDateTime> held = std::move(engine_->currentStartLimit);
        Ref<ZKDateTime> heldExcluding = std::move(engine_->currentStartLimitExcludingOppositeScheduling);
        engine_->currentStartLimit = nullptr;
        engine_->currentStartLimitExcludingOppositeScheduling = nullptr;
        const Ref<ZKDateTime> now = currentStartLimit();
        // The limit without the opposite scheduling is kept beside it and
        // read by linked tasks: it must hold too.
        const Ref<ZKDateTime> nowExcluding =
            heldExcluding ? computeCurrentStartLimitIncludingOppositeScheduling(false) : nullptr;
        if (sameMoment(now, held) && sameMoment(nowExcluding, heldExcluding))
            return;
        engine_->currentStartLimit = std::move(held);
        engine_->currentStartLimitExcludingOppositeScheduling = std::move(heldExcluding);
        invalidateCurrentStartLimit();
        return;
    }
    case CheckCurrentEndLimit:
        recheckHeldLimit(engine_->currentEndLimit, &ZKTask::currentEndLimit, &ZKTask::invalidateCurrentEndLimit);
        return;
    case CheckAbsoluteStartLimit:
        recheckHeldLimit(engine_->absoluteStartLimit, &ZKTask::absoluteStartLimit, &ZKTask::invalidateAbsoluteStartLimit);
        return;
    case CheckAbsoluteEndLimit:
        recheckHeldLimit(engine_->absoluteEndLimit, &ZKTask::absoluteEndLimit, &ZKTask::invalidateAbsoluteEndLimit);
        return;
    }
}

void ZKTask::recheckHeldLimit(Ref<ZKDateTime>& cache, Ref<ZKDateTime> (ZKTask::*compute)() const,
                              void (ZKTask::*clear)())
{
    if (!cache)
        return;
    Ref<ZKDateTime> held = std::move(cache);
    cache = nullptr;
    if (sameMoment((this->*compute)(), held))
        return;
    // Put back, so that the limit's own step finds it held and spreads.
    cache = std::move(held);
    (this->*clear)();
}

void ZKTask::performInvalidateLevelingStartLimit()
{
    const bool held = (taskFlags_ & LevelingStartLimitIsValidFlag) != 0;
    engine_->levelingStartLimit = nullptr;
    setFlag(LevelingStartLimitIsValidFlag, false);
    if (!held)
        return;
    Spread spread;
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::LevelingStartLimit);
    for (const auto& link : dependents()) {
        if (link->isActive())
            spread.add(link->dependent().get(), TaskInvalidation::LevelingStartLimit);
    }
}

void ZKTask::performInvalidateLevelingEndLimit()
{
    const bool held = (taskFlags_ & LevelingEndLimitIsValidFlag) != 0;
    engine_->levelingEndLimit = nullptr;
    setFlag(LevelingEndLimitIsValidFlag, false);
    if (!held)
        return;
    Spread spread;
    for (const Ref<ZKTask>& child : childTasks())
        spread.add(child.get(), TaskInvalidation::LevelingEndLimit);
    for (const auto& link : prerequisites()) {
        if (link->isActive())
            spread.add(link->prerequisite().get(), TaskInvalidation::LevelingEndLimit);
    }
}

void ZKTask::performInvalidateAllDates()
{
    if (Ref<ZKScenario> s = scenario(); s && s->rootTask().get() == this) {
        clearAllDatesOfPlan();
        return;
    }
    tellEveryResourceDatesWillChange();
    setFlag(AbsoluteStartLimitDidChangeFlag, true);
    setFlag(AbsoluteEndLimitDidChangeFlag, true);
    engine_->levelingStartLimit = nullptr;
    engine_->levelingEndLimit = nullptr;
    setFlag(LevelingStartLimitIsValidFlag, false);
    setFlag(LevelingEndLimitIsValidFlag, false);
    // Each limit goes as its own step would clear it, so that what linked
    // tasks and the parents derived from it is reached too: a change of
    // the task's length or calendar moves what its links give even where
    // its own limits stay.
    performInvalidateAbsoluteStartLimit();
    performInvalidateAbsoluteEndLimit();
    performInvalidateEarliestPossibleEnd();
    performInvalidateLatestPossibleStart();
    performInvalidateCurrentStartLimit();
    performInvalidateCurrentEndLimit();
    engine_->currentStartLimitExcludingOppositeScheduling = nullptr;
    {
        Spread spread;
        spread.add(this, TaskInvalidation::StartDate);
        spread.add(this, TaskInvalidation::EndDate);
        for (const Ref<ZKTask>& child : childTasks())
            spread.add(child.get(), TaskInvalidation::AllDates);
        if (Ref<ZKTask> parent = parentTask()) {
            spread.add(parent.get(), TaskInvalidation::StartDate);
            spread.add(parent.get(), TaskInvalidation::EndDate);
        }
    }
    needsSchedulingRecomputation();
    performSplitRejoining();
}

// Clearing every date from the plan's root task reaches every task of the
// plan, so nothing needs to spread along links or up to parents: each task
// has its caches emptied, its resources told and itself queued, outline
// order, as the spread from the root would. The root's bound is not kept
// for comparison, as every limit derived from it goes too.
void ZKTask::clearAllDatesOfPlan()
{
    std::vector<Ref<ZKTask>> plan;
    std::vector<ZKTask*> stack{this};
    while (!stack.empty()) {
        ZKTask* task = stack.back();
        stack.pop_back();
        plan.push_back(Ref<ZKTask>(task));
        if (const auto& children = task->children()) {
            for (auto it = children->rbegin(); it != children->rend(); ++it)
                stack.push_back(static_cast<ZKTask*>(it->get()));
        }
    }
    engine_->rootBoundCheckPending = false;
    engine_->rootBoundBeforeChange = nullptr;
    for (const Ref<ZKTask>& task : plan)
        task->clearOwnDates();
}

void ZKTask::clearOwnDates()
{
    tellEveryResourceDatesWillChange();
    if ((engine_->startDate || engine_->endDate) && !isGroup())
        tellResourcesDatesWillChange();
    setFlag(AbsoluteStartLimitDidChangeFlag, true);
    setFlag(AbsoluteEndLimitDidChangeFlag, true);
    setFlag(LevelingStartLimitIsValidFlag, false);
    setFlag(LevelingEndLimitIsValidFlag, false);
    engine_->levelingStartLimit = nullptr;
    engine_->levelingEndLimit = nullptr;
    engine_->uncompletedStartDate = nullptr;
    engine_->startDate = nullptr;
    engine_->endDate = nullptr;
    engine_->currentStartLimit = nullptr;
    engine_->currentStartLimitExcludingOppositeScheduling = nullptr;
    engine_->currentEndLimit = nullptr;
    engine_->absoluteStartLimit = nullptr;
    engine_->absoluteEndLimit = nullptr;
    engine_->earliestPossibleEnd = nullptr;
    engine_->latestPossibleStart = nullptr;
    needsSchedulingRecomputation();
    performSplitRejoining();
}

// --- Queueing and the pass

void ZKTask::needsSchedulingRecomputation()
{
    if (queuedSchedulingRecomputation())
        return;
    Ref<ZKScenario> s = scenario();
    if (!s)
        return;
    setQueuedSchedulingRecomputation(true);
    s->taskNeedsSchedulingRecomputation(*this);
}

void ZKTask::flushQueuedChanges()
{
    if (Ref<ZKScenario> s = scenario())
        s->recomputeSchedulingForTasks();
}

void ZKTask::undoGroupDidOpen()
{
    setFlag(DelayingSplitRejoiningFlag, true);
}

void ZKTask::undoGroupWillClose()
{
    if (scenario())
        enableSplitRejoining();
}

void ZKTask::recomputeScheduling()
{
    Ref<ZKScenario> s = scenario();
    if (!s)
        return;
    Ref<ZKTask> keepAlive(this);
    startDate();
    endDate();
    currentStartLimit();
    currentEndLimit();
    earliestPossibleEnd();
    latestPossibleStart();
    absoluteStartLimit();
    absoluteEndLimit();
    if (isHammock()) {
        // The hammock's effort follows the span its links give it; that is
        // derived state, not an edit.
        UndoManager* undo = undoManager();
        if (undo)
            undo->disableUndoRegistration();
        if (Ref<ZKDateTime> end = endDate())
            setEffortBasedOnEndDate(*end);
        if (undo)
            undo->enableUndoRegistration();
    }
    for (const char* key : {"startDate", "endDate", "currentStartLimit", "currentEndLimit", "absoluteStartLimit",
                            "absoluteEndLimit", "freeSlack", "totalSlack"}) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    }
    setQueuedSchedulingRecomputation(false);
    if (!parentTask()) {
        s->willChangeValueForKey("startDate");
        s->didChangeValueForKey("startDate");
        s->willChangeValueForKey("endDate");
        s->didChangeValueForKey("endDate");
    }
    removeIssuesOfKind(std::string_view(ZKSchedulingError::schedulingIssueKind()));
    computeSchedulingIssues();
    checkStyle();
}

// --- The dates

Ref<ZKDateTime> ZKTask::startDate() const
{
    settlePendingChecks();
    if (engine_->startDate || !hasScenario())
        return engine_->startDate;
    Ref<ZKDateTime> date = computeStartDate();
    mutableSelf().engine_->startDate = date;
    return date;
}

Ref<ZKDateTime> ZKTask::endDate() const
{
    settlePendingChecks();
    if (engine_->endDate || !hasScenario())
        return engine_->endDate;
    Ref<ZKDateTime> date = computeEndDate();
    mutableSelf().engine_->endDate = date;
    return date;
}

Ref<ZKDateTime> ZKTask::computeStartDate() const
{
    if (startLockedDate_)
        return startLockedDate_;
    if (isGroup()) {
        Ref<ZKDateTime> earliest = earliestDateAmongObjects(
            childTasks(), [](const ZKTask& child) { return child.startDate(); }, [](const ZKTask&) { return true; });
        if (earliest)
            return earliest;
        return isAsap(*this) ? currentStartLimit() : currentEndLimit();
    }
    if (isSplitTask()) {
        const std::vector<Ref<ZKTask>> chunks = childTasks();
        if (!chunks.empty())
            return chunks.front()->startDate();
        return isAsap(*this) ? currentStartLimit() : currentEndLimit();
    }
    if (isHammock())
        return currentStartLimit();
    if (!isAsap(*this) || endLockedDate_)
        return startBackwardFromEnd();
    if (hasFixedEndDate(*this))
        return adjustStartForResourceLeveledDate(absoluteStartLimit());
    return currentStartLimit();
}

Ref<ZKDateTime> ZKTask::computeEndDate() const
{
    if (endLockedDate_) {
        if (startLockedDate_)
            setAssignmentTimeSpent(startLockedDate_, endLockedDate_);
        return endLockedDate_;
    }
    if (isGroup()) {
        Ref<ZKDateTime> latest = latestDateAmongObjects(
            childTasks(), [](const ZKTask& child) { return child.endDate(); }, [](const ZKTask&) { return true; });
        if (latest)
            return latest;
        return isAsap(*this) ? currentStartLimit() : currentEndLimit();
    }
    if (isSplitTask()) {
        const std::vector<Ref<ZKTask>> chunks = childTasks();
        if (!chunks.empty())
            return chunks.back()->endDate();
        return isAsap(*this) ? currentStartLimit() : currentEndLimit();
    }
    if (isHammock()) {
        Ref<ZKDateTime> start = startDate();
        Ref<ZKDateTime> limit = currentEndLimit();
        if (start && (!limit || limit->isEarlierThanDate(*start)))
            return start;
        setAssignmentTimeSpent(start, limit);
        return limit;
    }
    if (isAsap(*this) || startLockedDate_)
        return endForwardFromStart();
    if (hasFixedEndDate(*this))
        return currentEndLimit();
    return adjustEndForResourceLeveledDate(absoluteEndLimit());
}

namespace {

// The end of the task's kept duration from the start over the plan's
// calendar (calendar time for an elapsed duration).
Ref<ZKDateTime> placeDuration(const ZKTask& task, const Ref<ZKDateTime>& from, bool forward)
{
    const ZKDuration& duration = *task.durationObject();
    std::optional<int64_t> seconds = duration.workSeconds();
    if (duration.usesElapsedTime() && seconds)
        return from->dateByAddingTimeInterval(double(forward ? *seconds : -*seconds));
    return forward ? task.endDateForStartDate(from) : task.startDateForEndDate(from);
}

} // namespace

Ref<ZKDateTime> ZKTask::endForwardFromStart() const
{
    Ref<ZKDateTime> start = startDate();
    if (!start)
        return nullptr;
    if (keepsFixedDuration()) {
        Ref<ZKDateTime> end;
        for (int round = 1;; ++round) {
            end = placeDuration(*this, start, true);
            mutableSelf().engine_->endDate = end;
            if (resourceAssignmentType_ == FixedDuration && end)
                mutableSelf().setEffortBasedOnEndDate(*end);
            // The new effort changes the task's length as other tasks' limits
            // see it; when that cleared the start, the end was placed from a
            // stale start and is placed again from the start as it now is.
            if (engine_->startDate == start || round == placementRounds)
                break;
            start = startDate();
            if (!start)
                return nullptr;
        }
        setAssignmentTimeSpent(start, end);
        return end;
    }
    mutableSelf().removeIssuesOfKind(std::string_view(ZKMaximumEffortExceededError::maximumEffortIssueKind()));
    Ref<ZKDateTime> end = endDateForStartDate(start);
    if (end && end->dayNumber() - start->dayNumber() > maximumSpanDays) {
        mutableSelf().addIssue(ZKMaximumEffortExceededError::issueForTask(mutableSelf()));
        end = start->dateByAddingDays(maximumSpanDays);
    }
    setAssignmentTimeSpent(start, end);
    return end;
}

Ref<ZKDateTime> ZKTask::startBackwardFromEnd() const
{
    Ref<ZKDateTime> end = endDate();
    if (!end)
        return nullptr;
    if (keepsFixedDuration()) {
        Ref<ZKDateTime> start;
        for (int round = 1;; ++round) {
            start = placeDuration(*this, end, false);
            mutableSelf().engine_->startDate = start;
            if (resourceAssignmentType_ == FixedDuration && start)
                mutableSelf().setEffortBasedOnStartDate(*start);
            // As forward: an end cleared by the effort rewrite is pulled
            // again and the start placed from it.
            if (engine_->endDate == end || round == placementRounds)
                break;
            end = endDate();
            if (!end)
                return nullptr;
        }
        setAssignmentTimeSpent(start, end);
        return start;
    }
    mutableSelf().removeIssuesOfKind(std::string_view(ZKMaximumEffortExceededError::maximumEffortIssueKind()));
    Ref<ZKDateTime> start = startDateForEndDate(end);
    if (start && end->dayNumber() - start->dayNumber() > maximumSpanDays) {
        mutableSelf().addIssue(ZKMaximumEffortExceededError::issueForTask(mutableSelf()));
        start = end->dateByAddingDays(-maximumSpanDays);
    }
    setAssignmentTimeSpent(start, end);
    return start;
}

// The time each assignment spends on the task between the dates: all of
// the effort for a single assignment, else the working time of its
// resource's own calendar times its units.
void ZKTask::setAssignmentTimeSpent(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& end) const
{
    if (!start || !end)
        return;
    const auto& list = assignments();
    if (list.size() == 1) {
        Ref<ZKResource> resource = list.front()->resource();
        if (resource && resource->doesContributeEffort() && list.front()->timeSpent() != effort_)
            list.front()->setTimeSpent(effort_);
        return;
    }
    for (const auto& assignment : list) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || !resource->doesContributeEffort() || !resource->schedule())
            continue;
        Ref<WorkDivisionScheduling> calendar = resource->schedule()->simpleWorkDivision();
        const double spent = calendar->durationBetweenStartDate(*start, *end) * assignment->unitsAssigned();
        if (assignment->timeSpent() != spent)
            assignment->setTimeSpent(spent);
    }
}

} // namespace zk
