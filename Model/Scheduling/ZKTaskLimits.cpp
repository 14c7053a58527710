// The limits between which a task's dates are placed: current limits (where
// the task goes), absolute limits (the forward and backward passes of the
// critical-path method, for the whole plan or for one critical path) and
// the levelling limits. Each is computed on first request and cached; the
// caches are cleared by the invalidation chain in ZKTaskDates.cpp.
//
// A null limit means no limit on that side; limits combine through the
// null-tolerant ZKDateTime::earlierDate and laterDate.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKEngineWork.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/WorkDayIterator.h"
#include "Model/WorkTime/ZKSchedule.h"

#include <deque>
#include <vector>

namespace zk {

namespace {

// How far the working-moment search looks before it gives up on a calendar
// without work (about eleven years).
constexpr int searchDays = 4000;


bool isAsapForLimits(const ZKTask& task)
{
    return task.scheduleType() == ZKTask::AsSoonAsPossible;
}

bool hasFixedEndDateForLimits(const ZKTask& task)
{
    Ref<ZKScenario> s = task.scenario();
    return s && s->hasFixedEndDate();
}

bool isLocked(const ZKTask& task)
{
    return task.isStartDateLocked() || task.isEndDateLocked();
}

bool usesElapsedDuration(const ZKTask& task)
{
    return task.durationObject() && task.durationObject()->usesElapsedTime();
}

const auto always = [](const auto&) { return true; };

// Whether the task's limits lie on its working time: a task with work, and
// a task that keeps a fixed duration whatever effort its resources' hours
// in the span give it (none, where they do not work then). Asking the
// effort alone would let such a task stay on a span without work once it
// got there.
bool hasWork(const ZKTask& task)
{
    return task.effort() > 0 || task.keepsFixedDuration();
}

// The first working moment at or after the date in the calculator's
// combined calendars; the date itself when none lies within reach.
Ref<ZKDateTime> firstWorkMomentFrom(const WorkDivisionScheduling& calculator, const Ref<ZKDateTime>& date)
{
    if (!date)
        return nullptr;
    const DateTime from(*date);
    WorkDayIterator days = calculator.dayIterator(from.dayNumber(), true);
    WorkDay cut;
    int64_t n = 0;
    for (int i = 0; i < searchDays; ++i) {
        const WorkDay* day = days.advance(n);
        if (!day)
            break;
        if (n == from.dayNumber()) {
            cut = *day;
            cut.spansAfter(from.timeOfDay());
            day = &cut;
        }
        for (const WorkSpan& span : day->spans()) {
            if (span.endTime() > span.startTime() && span.efficiency().units() > 0)
                return DateTime(n, span.startTime()).toZKDateTime();
        }
    }
    return date;
}

// The last working moment at or before the date; the date itself when
// none lies within reach.
Ref<ZKDateTime> lastWorkMomentUntil(const WorkDivisionScheduling& calculator, const Ref<ZKDateTime>& date)
{
    if (!date)
        return nullptr;
    const DateTime to(*date);
    WorkDayIterator days = calculator.dayIterator(to.dayNumber(), false);
    WorkDay cut;
    int64_t n = 0;
    for (int i = 0; i < searchDays; ++i) {
        const WorkDay* day = days.advance(n);
        if (!day)
            break;
        if (n == to.dayNumber()) {
            cut = *day;
            cut.spansBefore(to.timeOfDay());
            day = &cut;
        }
        const auto& spans = day->spans();
        for (auto it = spans.end(); it != spans.begin();) {
            --it;
            if (it->endTime() > it->startTime() && it->efficiency().units() > 0)
                return DateTime(n, it->endTime()).toZKDateTime();
        }
    }
    return date;
}

} // namespace

// --- Conversions that tolerate a missing date

namespace {

Ref<ZKDateTime> endFor(const ZKTask& task, const Ref<ZKDateTime>& start)
{
    return start ? task.endDateForStartDate(start) : nullptr;
}

Ref<ZKDateTime> startFor(const ZKTask& task, const Ref<ZKDateTime>& end)
{
    return end ? task.startDateForEndDate(end) : nullptr;
}

// Equal as isEqual: compares them: both missing, or within one second.
bool sameLimitDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->compare(*b) == 0;
}

Ref<ZKDateTime> adjustForStart(const ZKTask& task, const Ref<ZKDateTime>& date)
{
    return date ? firstWorkMomentFrom(*task.schedule(), date) : nullptr;
}

Ref<ZKDateTime> adjustForEnd(const ZKTask& task, const Ref<ZKDateTime>& date)
{
    return date ? lastWorkMomentUntil(*task.schedule(), date) : nullptr;
}

// The no-earlier-than date as a start (converted when it binds the end).
Ref<ZKDateTime> noEarlierThanAsStart(const ZKTask& task)
{
    const Ref<ZKDateTime>& date = task.noEarlierThanConstraintDate();
    if (!date)
        return nullptr;
    return task.noEarlierThanConstrainedTaskEnd() == 1 ? startFor(task, date) : date;
}

// The no-later-than date as an end (converted when it binds the start).
Ref<ZKDateTime> noLaterThanAsEnd(const ZKTask& task, bool convertHammocks)
{
    const Ref<ZKDateTime>& date = task.noLaterThanConstraintDate();
    if (!date)
        return nullptr;
    if (task.noLaterThanConstrainedTaskEnd() == 0 && (convertHammocks || !task.isHammock()))
        return endFor(task, date);
    return date;
}

} // namespace

// --- Current start limit

Ref<ZKDateTime> ZKTask::currentStartLimit() const
{
    return computeCurrentStartLimitIncludingOppositeScheduling(true);
}

Ref<ZKDateTime> ZKTask::computeCurrentStartLimitIgnoringDependencies() const
{
    return computeCurrentStartLimitIgnoringDependenciesIncludingOppositeScheduling(true);
}

Ref<ZKDateTime> ZKTask::computeCurrentStartLimitIgnoringDependenciesIncludingOppositeScheduling(bool including) const
{
    Ref<ZKDateTime> base;
    if (Ref<ZKTask> parent = parentTask()) {
        if (parent->startLockedDate())
            base = parent->startLockedDate();
        else
            base = including ? parent->currentStartLimit() : parent->computeCurrentStartLimitIncludingOppositeScheduling(false);
    } else if (Ref<ZKScenario> s = scenario()) {
        base = s->hasFixedEndDate() ? latestPossibleStart() : s->startDate();
    }
    if (including)
        base = adjustStartForResourceLeveledDate(base);
    base = ZKDateTime::laterDate(base, noEarlierThanAsStart(*this));
    if (Ref<ZKTask> previous = previousSplitChunk())
        base = ZKDateTime::laterDate(base, previous->endDate());
    return base;
}

Ref<ZKDateTime> ZKTask::computeCurrentStartLimitIncludingOppositeScheduling(bool including) const
{
    settlePendingChecks();
    const Ref<ZKDateTime>& cached = including ? engine_->currentStartLimit : engine_->currentStartLimitExcludingOppositeScheduling;
    if (cached)
        return cached;
    const bool hammock = isHammock();
    Ref<ZKDateTime> fromLinks = latestDateAmongObjects(
        prerequisites(),
        [including](const ZKDependency& link) {
            return including ? link.dateConstraint() : link.currentStartLimitConstraintExcludingOppositeScheduling();
        },
        [hammock](const ZKDependency& link) { return !hammock || !link.dependentAlignedToEnd(); });
    Ref<ZKDateTime> limit =
        ZKDateTime::laterDate(computeCurrentStartLimitIgnoringDependenciesIncludingOppositeScheduling(including), fromLinks);
    if ((isStandardTask() || isSplitChunk()) && hasWork(*this) && !usesElapsedDuration(*this))
        limit = adjustForStart(*this, limit);
    (including ? mutableSelf().engine_->currentStartLimit : mutableSelf().engine_->currentStartLimitExcludingOppositeScheduling) = limit;
    return limit;
}

// --- Current end limit

Ref<ZKDateTime> ZKTask::currentEndLimit() const
{
    return computeCurrentEndLimitIncludingOppositeScheduling(true);
}

Ref<ZKDateTime> ZKTask::computeCurrentEndLimitIgnoringDependencies() const
{
    return computeCurrentEndLimitIgnoringDependenciesIncludingOppositeScheduling(true);
}

Ref<ZKDateTime> ZKTask::computeCurrentEndLimitIgnoringDependenciesIncludingOppositeScheduling(bool including) const
{
    Ref<ZKScenario> s = scenario();
    Ref<ZKDateTime> base;
    // A locked task's end limit is its end. A hammock, group or split task
    // with only its start locked (as a plan file may give it) takes its end
    // from this very limit, so it gets the limit an unlocked one would.
    const bool endFollowsThisLimit = !endLockedDate_ && (isHammock() || isGroup() || isSplitTask());
    if (isLocked(*this) && !endFollowsThisLimit) {
        base = endDate();
    } else if (isHammock() && s && s->rootTask() && s->rootTask().get() != this) {
        // A hammock ends within the plan. A plan file can make the root task
        // itself a hammock: it takes the plan's bound, as a root does.
        base = s->rootTask()->currentEndLimit();
    } else if (Ref<ZKTask> parent = parentTask()) {
        base = including ? parent->currentEndLimit() : parent->computeCurrentEndLimitIncludingOppositeScheduling(false);
    } else if (s) {
        base = s->hasFixedEndDate() ? s->endDate() : earliestPossibleEnd();
    }
    if (including)
        base = adjustEndForResourceLeveledDate(base);
    base = ZKDateTime::earlierDate(base, noLaterThanAsEnd(*this, false));
    if (Ref<ZKTask> next = nextSplitChunk())
        base = ZKDateTime::earlierDate(base, next->startDate());
    return base;
}

Ref<ZKDateTime> ZKTask::computeCurrentEndLimitIncludingOppositeScheduling(bool including) const
{
    settlePendingChecks();
    if (including && engine_->currentEndLimit)
        return engine_->currentEndLimit;
    Ref<ZKDateTime> limit;
    if (isHammock()) {
        limit = latestDateAmongObjects(
            prerequisites(), [](const ZKDependency& link) { return link.dateConstraint(); },
            [](const ZKDependency& link) { return link.dependentAlignedToEnd(); });
        if (!limit)
            limit = computeCurrentEndLimitIgnoringDependenciesIncludingOppositeScheduling(including);
    } else {
        Ref<ZKDateTime> fromLinks = earliestDateAmongObjects(
            dependents(),
            [including](const ZKDependency& link) {
                return including ? link.currentEndLimitConstraint()
                                 : link.currentEndLimitConstraintExcludingOppositeScheduling();
            },
            [](const ZKDependency& link) {
                Ref<ZKTask> dependent = link.dependent();
                return link.prerequisiteAlignedToEnd() && dependent && !dependent->isHammock();
            });
        limit = ZKDateTime::earlierDate(fromLinks,
                                        computeCurrentEndLimitIgnoringDependenciesIncludingOppositeScheduling(including));
    }
    if (isStandardTask() && hasWork(*this) && !usesElapsedDuration(*this))
        limit = adjustForEnd(*this, limit);
    if (including)
        mutableSelf().engine_->currentEndLimit = limit;
    return limit;
}

// --- Absolute limits
//
// A task's absolute limits read those of its parent, split neighbours and
// linked tasks, so a plain nested pull goes a few frames deeper per task
// along a chain of links and overflows the stack on long chains. The pull
// below instead walks, on an explicit stack, the requests the computation
// makes, in the order it makes them, and computes each limit once what it
// reads is cached. Every request looks at the cache when its turn comes, as
// a nested call would, so the caches fill in the same order and every
// limit gets the same value. The order matters for a critical path with
// resource constraints: a walk that comes back to a task reads the limit it
// stored before asking the tasks that hold its resources.

class AbsoluteLimitPull {
public:
    static Ref<ZKDateTime> cached(const ZKTask& task, ZKCriticalPath* path, bool end)
    {
        if (path)
            return path->cachedDateForTask(task, end);
        return end ? task.engine_->absoluteEndLimit : task.engine_->absoluteStartLimit;
    }

    static Ref<ZKDateTime> pull(const ZKTask& task, ZKCriticalPath* path, bool end);

private:
    // A start or end limit, or one of the questions a link asks of the
    // task at its other end (each expands into start and end limits).
    enum class Request { Start, End, EndForStart, StartForDependent, EndForPrerequisite, StartForEnd };
    struct Frame {
        Frame(const ZKTask* task, Request request) : task(task), request(request) {}
        const ZKTask* task;
        Request request;
        // Start and End: 0 before the inputs, 1 once they are pulled, 2
        // once the resource-constraining tasks are pulled too.
        int phase = 0;
        // The limit before resource constraints, kept for phase 2.
        Ref<ZKDateTime> limit;
    };
    using Requests = std::vector<Frame>;

    static void startInputs(const ZKTask& task, ZKCriticalPath* path, Requests& out);
    static void endInputs(const ZKTask& task, ZKCriticalPath* path, Requests& out);
    static void startResourceInputs(const ZKTask& task, Requests& out);
    static void endResourceInputs(const ZKTask& task, Requests& out);
    static void expand(const Frame& frame, Requests& out);

    static Ref<ZKDateTime> computeStart(const ZKTask& task, ZKCriticalPath* path);
    static Ref<ZKDateTime> constrainStart(const ZKTask& task, ZKCriticalPath& path, const Ref<ZKDateTime>& limit);
    static Ref<ZKDateTime> computeEnd(const ZKTask& task, ZKCriticalPath* path);
    static Ref<ZKDateTime> constrainEnd(const ZKTask& task, ZKCriticalPath& path, const Ref<ZKDateTime>& limit);
};

namespace {

// The stack and request list of a pull, kept per thread and nesting depth
// (a limit computed inside a pull may pull again) so that a pull does not
// allocate them afresh.
template <class Frame>
class PullScratch {
public:
    PullScratch()
    {
        std::deque<Buffers>& pool = buffers();
        if (pool.size() <= depth())
            pool.resize(depth() + 1);
        buffers_ = &pool[depth()++];
        buffers_->stack.clear();
        buffers_->requests.clear();
    }
    ~PullScratch() { --depth(); }
    PullScratch(const PullScratch&) = delete;
    PullScratch& operator=(const PullScratch&) = delete;

    std::vector<Frame>& stack() { return buffers_->stack; }
    std::vector<Frame>& requests() { return buffers_->requests; }

private:
    struct Buffers {
        std::vector<Frame> stack;
        std::vector<Frame> requests;
    };
    static std::deque<Buffers>& buffers()
    {
        // A deque: a nested pull's new level leaves the outer levels'
        // buffers where they are.
        thread_local std::deque<Buffers> pool;
        return pool;
    }
    static size_t& depth()
    {
        thread_local size_t level = 0;
        return level;
    }
    Buffers* buffers_;
};

} // namespace

Ref<ZKDateTime> AbsoluteLimitPull::pull(const ZKTask& task, ZKCriticalPath* path, bool end)
{
    PullScratch<Frame> scratch;
    std::vector<Frame>& stack = scratch.stack();
    stack.push_back({&task, end ? Request::End : Request::Start});
    Requests& requests = scratch.requests();
    // The stack runs the last pushed first, so requests go on in reverse.
    auto pushRequests = [&] {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            stack.push_back(*it);
        requests.clear();
    };
    const bool withResources = path && path->includeResourceConstraints();
    Ref<ZKDateTime> result;
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        const ZKTask& current = *stack[top].task;
        const Request request = stack[top].request;
        if (request != Request::Start && request != Request::End) {
            const Frame frame = stack[top];
            stack.pop_back();
            expand(frame, requests);
            pushRequests();
            continue;
        }
        const bool isEnd = request == Request::End;
        switch (stack[top].phase) {
        case 0:
            if (Ref<ZKDateTime> date = cached(current, path, isEnd)) {
                if (top == 0)
                    result = date;
                stack.pop_back();
                break;
            }
            stack[top].phase = 1;
            isEnd ? endInputs(current, path, requests) : startInputs(current, path, requests);
            pushRequests();
            break;
        case 1: {
            Ref<ZKDateTime> limit = isEnd ? computeEnd(current, path) : computeStart(current, path);
            if (withResources) {
                stack[top].phase = 2;
                stack[top].limit = limit;
                isEnd ? endResourceInputs(current, requests) : startResourceInputs(current, requests);
                pushRequests();
                break;
            }
            if (top == 0)
                result = limit;
            stack.pop_back();
            break;
        }
        default: {
            Ref<ZKDateTime> limit = isEnd ? constrainEnd(current, *path, stack[top].limit)
                                          : constrainStart(current, *path, stack[top].limit);
            if (top == 0)
                result = limit;
            stack.pop_back();
            break;
        }
        }
    }
    return result;
}

// What computeStart reads, in the order it reads it.
void AbsoluteLimitPull::startInputs(const ZKTask& task, ZKCriticalPath* path, Requests& out)
{
    if (Ref<ZKTask> previous = task.previousSplitChunk())
        out.push_back({previous.get(), Request::Start});
    else if (Ref<ZKTask> parent = task.parentTask())
        out.push_back({parent.get(), Request::Start});
    const bool hammock = task.isHammock();
    for (const auto& link : task.prerequisites()) {
        if (!link->isActive() || (hammock && link->dependentAlignedToEnd()))
            continue;
        Ref<ZKTask> prerequisite = link->prerequisite();
        if (!prerequisite || (path && path->shouldBeExcluded(*prerequisite)))
            continue;
        out.push_back({prerequisite.get(), link->prerequisiteAlignedToEnd() ? Request::EndForStart : Request::StartForDependent});
    }
}

// What computeEnd reads, in the order it reads it.
void AbsoluteLimitPull::endInputs(const ZKTask& task, ZKCriticalPath* path, Requests& out)
{
    if (Ref<ZKTask> next = task.nextSplitChunk())
        out.push_back({next.get(), Request::End});
    else if (Ref<ZKTask> parent = task.parentTask())
        out.push_back({parent.get(), Request::End});
    if (task.isHammock())
        return;
    for (const auto& link : task.dependents()) {
        if (!link->isActive())
            continue;
        Ref<ZKTask> dependent = link->dependent();
        if (!dependent || dependent->isHammock() || (path && path->shouldBeExcluded(*dependent)))
            continue;
        out.push_back({dependent.get(), link->dependentAlignedToEnd() ? Request::EndForPrerequisite : Request::StartForEnd});
    }
}

void AbsoluteLimitPull::startResourceInputs(const ZKTask& task, Requests& out)
{
    for (const Ref<ZKAssignment>& assignment : task.assignments()) {
        for (const Ref<ZKTask>& other : assignment->previousResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{}))
            out.push_back({other.get(), Request::EndForStart});
    }
}

void AbsoluteLimitPull::endResourceInputs(const ZKTask& task, Requests& out)
{
    std::optional<ZKTask::TaskSet> following;
    for (const Ref<ZKAssignment>& assignment : task.assignments()) {
        for (const Ref<ZKTask>& other : assignment->nextResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{})) {
            if (!following)
                following = task.dependentChain();
            if (!following->count(other))
                out.push_back({other.get(), Request::End});
        }
    }
}

// The limits that the questions of a link read, in the order the task's
// answers to them read them.
void AbsoluteLimitPull::expand(const Frame& frame, Requests& out)
{
    const ZKTask& task = *frame.task;
    switch (frame.request) {
    case Request::EndForStart:
        out.push_back({&task, Request::Start});
        if (task.isGroup()) {
            for (const Ref<ZKTask>& child : task.childTasks())
                out.push_back({child.get(), Request::EndForStart});
        } else if (!task.isHammock() && task.isSplitTask()) {
            const std::vector<Ref<ZKTask>> chunks = task.childTasks();
            if (!chunks.empty())
                out.push_back({chunks.back().get(), Request::EndForStart});
        }
        break;
    case Request::StartForEnd:
        out.push_back({&task, Request::End});
        if (task.isGroup()) {
            for (const Ref<ZKTask>& child : task.childTasks())
                out.push_back({child.get(), Request::StartForEnd});
        }
        break;
    case Request::StartForDependent:
    case Request::EndForPrerequisite: {
        const bool end = frame.request == Request::EndForPrerequisite;
        const std::vector<Ref<ZKTask>> children = task.childTasks();
        if (!task.isGroup() || children.empty()) {
            out.push_back({&task, end ? Request::End : Request::Start});
            break;
        }
        for (const Ref<ZKTask>& child : children)
            out.push_back({child.get(), frame.request});
        break;
    }
    case Request::Start:
    case Request::End:
        break;
    }
}

Ref<ZKDateTime> AbsoluteLimitPull::computeStart(const ZKTask& task, ZKCriticalPath* path)
{
    Ref<ZKScenario> s = task.scenario();
    Ref<ZKDateTime> limit;
    if (Ref<ZKTask> previous = task.previousSplitChunk())
        limit = endFor(*previous, previous->absoluteStartLimitForCriticalPath(path));
    else if (Ref<ZKTask> parent = task.parentTask())
        limit = parent->absoluteStartLimitForCriticalPath(path);
    else if (s)
        limit = s->hasFixedEndDate() ? task.latestPossibleStart() : s->startDate();
    if (!task.isSplitTask() && isLocked(task))
        limit = task.startDate();
    limit = ZKDateTime::laterDate(limit, noEarlierThanAsStart(task));
    if (isAsapForLimits(task))
        limit = ZKDateTime::laterDate(limit, task.resourceLeveledDate_);
    const bool hammock = task.isHammock();
    limit = ZKDateTime::laterDate(
        limit, latestDateAmongObjects(
                   task.prerequisites(), [path](const ZKDependency& link) { return link.absoluteStartLimitConstraintForCriticalPath(path); },
                   [path, hammock](const ZKDependency& link) {
                       if (!link.isActive() || (hammock && link.dependentAlignedToEnd()))
                           return false;
                       Ref<ZKTask> prerequisite = link.prerequisite();
                       return !path || !prerequisite || !path->shouldBeExcluded(*prerequisite);
                   }));
    if ((task.isStandardTask() || task.isSplitChunk()) && hasWork(task))
        limit = adjustForStart(task, limit);
    if (path)
        path->cacheDate(limit, task, false);
    else
        task.mutableSelf().engine_->absoluteStartLimit = limit;
    return limit;
}

// The tasks that hold a resource of this task just before it push the
// start back to their ends. The limit is cached before they are asked, so
// a walk that comes back to this task stops there.
Ref<ZKDateTime> AbsoluteLimitPull::constrainStart(const ZKTask& task, ZKCriticalPath& path, const Ref<ZKDateTime>& limit)
{
    Ref<ZKDateTime> constrained = limit;
    for (const Ref<ZKAssignment>& assignment : task.assignments()) {
        for (const Ref<ZKTask>& other : assignment->previousResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{}))
            constrained = ZKDateTime::laterDate(constrained, other->endForAbsoluteStartLimitForCriticalPath(&path));
    }
    if (sameLimitDate(constrained, limit))
        return limit;
    if ((task.isStandardTask() || task.isSplitChunk()) && hasWork(task))
        constrained = adjustForStart(task, constrained);
    path.cacheDate(constrained, task, false);
    return constrained;
}

Ref<ZKDateTime> AbsoluteLimitPull::computeEnd(const ZKTask& task, ZKCriticalPath* path)
{
    Ref<ZKScenario> s = task.scenario();
    Ref<ZKDateTime> limit;
    if (Ref<ZKTask> next = task.nextSplitChunk())
        limit = startFor(*next, next->absoluteEndLimitForCriticalPath(path));
    else if (Ref<ZKTask> parent = task.parentTask())
        limit = parent->absoluteEndLimitForCriticalPath(path);
    else if (s)
        limit = s->hasFixedEndDate() ? s->endDate() : task.earliestPossibleEnd();
    if (!task.isSplitTask() && isLocked(task))
        limit = task.endDate();
    limit = ZKDateTime::earlierDate(limit, noLaterThanAsEnd(task, true));
    if (!task.isHammock()) {
        limit = ZKDateTime::earlierDate(
            limit, earliestDateAmongObjects(
                       task.dependents(), [path](const ZKDependency& link) { return link.absoluteEndLimitConstraintForCriticalPath(path); },
                       [path](const ZKDependency& link) {
                           Ref<ZKTask> dependent = link.dependent();
                           if (!link.isActive() || !dependent || dependent->isHammock())
                               return false;
                           return !path || !path->shouldBeExcluded(*dependent);
                       }));
    }
    if (task.isStandardTask() && hasWork(task))
        limit = adjustForEnd(task, limit);
    if (path)
        path->cacheDate(limit, task, true);
    else
        task.mutableSelf().engine_->absoluteEndLimit = limit;
    return limit;
}

// The tasks that take a resource of this task right after it pull the end
// forward to their starts, except tasks that follow this one through links
// anyway.
Ref<ZKDateTime> AbsoluteLimitPull::constrainEnd(const ZKTask& task, ZKCriticalPath& path, const Ref<ZKDateTime>& limit)
{
    Ref<ZKDateTime> constrained = limit;
    std::optional<ZKTask::TaskSet> following;
    for (const Ref<ZKAssignment>& assignment : task.assignments()) {
        for (const Ref<ZKTask>& other : assignment->nextResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{})) {
            if (!following)
                following = task.dependentChain();
            if (following->count(other))
                continue;
            constrained = ZKDateTime::earlierDate(constrained, startFor(*other, other->absoluteEndLimitForCriticalPath(&path)));
        }
    }
    if (sameLimitDate(constrained, limit))
        return limit;
    if ((task.isStandardTask() || task.isSplitChunk()) && hasWork(task))
        constrained = adjustForEnd(task, constrained);
    path.cacheDate(constrained, task, true);
    return constrained;
}

Ref<ZKDateTime> ZKTask::absoluteStartLimitForCriticalPath(ZKCriticalPath* path) const
{
    if (path && path->answersWithTaskLimits())
        path = nullptr;
    settlePendingChecks();
    if (Ref<ZKDateTime> date = AbsoluteLimitPull::cached(*this, path, false))
        return date;
    return AbsoluteLimitPull::pull(*this, path, false);
}

Ref<ZKDateTime> ZKTask::absoluteEndLimitForCriticalPath(ZKCriticalPath* path) const
{
    if (path && path->answersWithTaskLimits())
        path = nullptr;
    settlePendingChecks();
    if (Ref<ZKDateTime> date = AbsoluteLimitPull::cached(*this, path, true))
        return date;
    return AbsoluteLimitPull::pull(*this, path, true);
}

Ref<ZKDateTime> ZKTask::absoluteStartLimitForDependentForCriticalPath(ZKCriticalPath* path) const
{
    const std::vector<Ref<ZKTask>> children = childTasks();
    if (!isGroup() || children.empty())
        return absoluteStartLimitForCriticalPath(path);
    Ref<ZKDateTime> earliest = ZKDateTime::distantFuture();
    for (const Ref<ZKTask>& child : children)
        earliest = ZKDateTime::earlierDate(earliest, child->absoluteStartLimitForDependentForCriticalPath(path));
    return earliest;
}

Ref<ZKDateTime> ZKTask::endForAbsoluteStartLimitForCriticalPath(ZKCriticalPath* path) const
{
    Ref<ZKDateTime> start = absoluteStartLimitForCriticalPath(path);
    if (isGroup()) {
        Ref<ZKDateTime> latest = start;
        for (const Ref<ZKTask>& child : childTasks())
            latest = ZKDateTime::laterDate(latest, child->endForAbsoluteStartLimitForCriticalPath(path));
        return latest;
    }
    if (isHammock())
        return start;
    // A split task ends where its last chunk ends, gaps between chunks
    // included; its whole effort from the start would end too early.
    if (isSplitTask()) {
        const std::vector<Ref<ZKTask>> chunks = childTasks();
        if (!chunks.empty())
            return chunks.back()->endForAbsoluteStartLimitForCriticalPath(path);
    }
    return endFor(*this, start);
}

Ref<ZKDateTime> ZKTask::absoluteEndLimitForPrerequisiteForCriticalPath(ZKCriticalPath* path) const
{
    const std::vector<Ref<ZKTask>> children = childTasks();
    if (!isGroup() || children.empty())
        return absoluteEndLimitForCriticalPath(path);
    Ref<ZKDateTime> latest = ZKDateTime::distantPast();
    for (const Ref<ZKTask>& child : children)
        latest = ZKDateTime::laterDate(latest, child->absoluteEndLimitForPrerequisiteForCriticalPath(path));
    return latest;
}

Ref<ZKDateTime> ZKTask::startForAbsoluteEndLimitForCriticalPath(ZKCriticalPath* path) const
{
    Ref<ZKDateTime> end = absoluteEndLimitForCriticalPath(path);
    if (isGroup()) {
        Ref<ZKDateTime> earliest = end;
        for (const Ref<ZKTask>& child : childTasks())
            earliest = ZKDateTime::earlierDate(earliest, child->startForAbsoluteEndLimitForCriticalPath(path));
        return earliest;
    }
    return startFor(*this, end);
}

namespace {

thread_local uint64_t groupBoundChildReads = 0;

} // namespace

uint64_t groupBoundChildReadsOnThread()
{
    return groupBoundChildReads;
}

Ref<ZKDateTime> ZKTask::earliestPossibleEnd() const
{
    settlePendingChecks();
    if (engine_->earliestPossibleEnd)
        return engine_->earliestPossibleEnd;
    Ref<ZKDateTime> end;
    if (isGroup()) {
        groupBoundChildReads += countOfChildren();
        end = ZKDateTime::laterDate(
            absoluteStartLimit(),
            latestDateAmongObjects(childTasks(), [](const ZKTask& child) { return child.earliestPossibleEnd(); }, always));
    } else if (isSplitTask()) {
        const std::vector<Ref<ZKTask>> chunks = childTasks();
        end = chunks.empty() ? absoluteStartLimit() : chunks.back()->earliestPossibleEnd();
    } else if (isHammock()) {
        end = absoluteStartLimit();
    } else {
        end = endFor(*this, absoluteStartLimit());
    }
    mutableSelf().engine_->earliestPossibleEnd = end;
    return end;
}

Ref<ZKDateTime> ZKTask::latestPossibleStart() const
{
    settlePendingChecks();
    if (engine_->latestPossibleStart)
        return engine_->latestPossibleStart;
    Ref<ZKDateTime> start;
    if (isGroup() || isSplitTask()) {
        groupBoundChildReads += countOfChildren();
        start = ZKDateTime::earlierDate(
            absoluteEndLimit(),
            earliestDateAmongObjects(childTasks(), [](const ZKTask& child) { return child.latestPossibleStart(); }, always));
    } else if (isHammock()) {
        start = absoluteEndLimit();
    } else {
        start = startFor(*this, absoluteEndLimit());
    }
    mutableSelf().engine_->latestPossibleStart = start;
    return start;
}

// --- Levelled dates

namespace {

// Seconds of the plan's working time from one date to the other.
double planWorkingTime(const ZKTask& task, const ZKDateTime& from, const ZKDateTime& to)
{
    Ref<ZKScenario> s = task.scenario();
    Ref<ZKSchedule> calendar = s ? s->schedule() : nullptr;
    return calendar ? calendar->simpleWorkDivision()->durationBetweenStartDate(from, to) : 0;
}

} // namespace

Ref<ZKDateTime> ZKTask::adjustStartForResourceLeveledDate(const Ref<ZKDateTime>& date) const
{
    double delay = resourceLevelingDelay_;
    Ref<ZKDateTime> result = date;
    if (resourceLeveledDate_ && isAsapForLimits(*this)) {
        Ref<ZKDateTime> leveled = resourceLeveledStartDate();
        if (leveled && (!date || date->isEarlierThanDate(*leveled) || hasFixedEndDateForLimits(*this))) {
            result = adjustForStart(*this, leveled);
            delay = date ? planWorkingTime(*this, *date, *result) : 0;
        } else {
            delay = 0;
        }
    }
    if (delay != resourceLevelingDelay_)
        mutableSelf().setResourceLevelingDelay(delay);
    return result;
}

Ref<ZKDateTime> ZKTask::adjustEndForResourceLeveledDate(const Ref<ZKDateTime>& date) const
{
    double delay = resourceLevelingDelay_;
    Ref<ZKDateTime> result = date;
    if (resourceLeveledDate_ && !isAsapForLimits(*this)) {
        Ref<ZKDateTime> leveled = resourceLeveledEndDate();
        if (leveled && (!date || date->isLaterThanDate(*leveled) || !hasFixedEndDateForLimits(*this))) {
            result = adjustForEnd(*this, leveled);
            delay = date ? planWorkingTime(*this, *result, *date) : 0;
        } else {
            delay = 0;
        }
    }
    if (delay != resourceLevelingDelay_)
        mutableSelf().setResourceLevelingDelay(delay);
    return result;
}

// --- Levelling limits

Ref<ZKDateTime> ZKTask::levelingStartLimit() const
{
    if (taskFlags_ & LevelingStartLimitIsValidFlag)
        return engine_->levelingStartLimit;
    Ref<ZKDateTime> limit;
    if (isLocked(*this)) {
        limit = startDate();
    } else {
        Ref<ZKTask> parent = parentTask();
        limit = ZKDateTime::laterDate(parent ? parent->levelingStartLimit() : nullptr, noEarlierThanAsStart(*this));
    }
    limit = ZKDateTime::laterDate(
        limit, latestDateAmongObjects(prerequisites(), [](const ZKDependency& link) { return link.levelingStartLimitConstraint(); },
                                      always));
    mutableSelf().engine_->levelingStartLimit = limit;
    mutableSelf().setFlag(LevelingStartLimitIsValidFlag, true);
    return limit;
}

Ref<ZKDateTime> ZKTask::levelingEndLimit() const
{
    if (taskFlags_ & LevelingEndLimitIsValidFlag)
        return engine_->levelingEndLimit;
    Ref<ZKDateTime> limit;
    if (isEndDateLocked() || (isStartDateLocked() && !couldBeSplitForRescheduleDuringLeveling())) {
        limit = endDate();
    } else if (Ref<ZKTask> parent = parentTask()) {
        limit = parent->levelingEndLimit();
    }
    limit = ZKDateTime::earlierDate(limit, noLaterThanAsEnd(*this, true));
    limit = ZKDateTime::earlierDate(
        limit, earliestDateAmongObjects(dependents(), [](const ZKDependency& link) { return link.levelingEndLimitConstraint(); },
                                        always));
    mutableSelf().engine_->levelingEndLimit = limit;
    mutableSelf().setFlag(LevelingEndLimitIsValidFlag, true);
    return limit;
}

Ref<ZKDateTime> ZKTask::levelingEarliestPossibleEnd() const
{
    if (isGroup())
        return earliestDateAmongObjects(childTasks(), [](const ZKTask& child) { return child.levelingEarliestPossibleEnd(); },
                                        always);
    return endFor(*this, levelingStartLimit());
}

Ref<ZKDateTime> ZKTask::levelingLastPossibleStart() const
{
    if (isGroup())
        return earliestDateAmongObjects(childTasks(), [](const ZKTask& child) { return child.levelingLastPossibleStart(); },
                                        always);
    return startFor(*this, levelingEndLimit());
}

Ref<ZKDateTime> ZKTask::levelingLimit() const
{
    Ref<ZKScenario> s = scenario();
    const bool fixedEnd = s && s->hasFixedEndDate();
    if (isAsapForLimits(*this)) {
        if (Ref<ZKDateTime> start = levelingLastPossibleStart())
            return start;
        return fixedEnd ? startFor(*this, s->fixedDate()) : nullptr;
    }
    if (Ref<ZKDateTime> end = levelingEarliestPossibleEnd())
        return end;
    return fixedEnd || !s ? nullptr : endFor(*this, s->fixedDate());
}

Ref<ZKDateTime> ZKTask::levelingBeginningPoint() const
{
    const bool fixedEnd = hasFixedEndDateForLimits(*this);
    if (isAsapForLimits(*this) && !fixedEnd)
        return computeCurrentStartLimitIncludingOppositeScheduling(false);
    if (!isAsapForLimits(*this) && fixedEnd)
        return computeCurrentEndLimitIncludingOppositeScheduling(false);
    return nullptr;
}

bool ZKTask::couldBeSplitForRescheduleDuringLeveling() const
{
    ZKProject* project = nullptr;
    if (Ref<ZKScenario> s = scenario())
        project = s->project();
    return isSplittableTask() && effortDone() > 0 && project && project->minimumSplitDuration() > 0;
}

Ref<ZKTask> ZKTask::childWithEarliestLevelingEndLimit() const
{
    ZKTask* earliest = nullptr;
    Ref<ZKDateTime> earliestLimit;
    for (const Ref<ZKTask>& child : childTasks()) {
        Ref<ZKDateTime> limit = child->levelingEndLimit();
        if (limit && (!earliestLimit || limit->isEarlierThanDate(*earliestLimit))) {
            earliest = child.get();
            earliestLimit = limit;
        }
    }
    return Ref<ZKTask>(earliest);
}

std::vector<Ref<Object>> ZKTask::chainCausingAbsoluteEndLimit() const
{
    std::vector<Ref<Object>> chain;
    Ref<ZKDateTime> own = levelingEndLimit();
    Ref<ZKTask> child = childWithEarliestLevelingEndLimit();
    Ref<ZKDateTime> fromChild = child ? child->levelingEndLimit() : nullptr;
    if (!own && !fromChild)
        return chain;
    if (!own || (fromChild && fromChild->isEarlierThanDate(*own)))
        addDescendentTasksCausingAbsoluteEndLimitToChain(chain);
    else
        addDependentTasksCausingAbsoluteEndLimitToChain(chain);
    return chain;
}

// The child holding the earliest limit, then its own such child, and so on.
// A loop, not recursion: outlines can be deep.
void ZKTask::addDescendentTasksCausingAbsoluteEndLimitToChain(std::vector<Ref<Object>>& chain) const
{
    for (Ref<ZKTask> next = childWithEarliestLevelingEndLimit(); next; next = next->childWithEarliestLevelingEndLimit())
        chain.push_back(next);
}

// At each task, the constraint, link or parent that holds its end limit; a
// link or the parent leads on to the next task. A loop, as chains of links
// can be long.
void ZKTask::addDependentTasksCausingAbsoluteEndLimitToChain(std::vector<Ref<Object>>& chain) const
{
    Ref<ZKScenario> s = scenario();
    const bool leveling = s && s->isLevelingResources();
    Ref<ZKTask> task(const_cast<ZKTask*>(this));
    while (task) {
        Ref<ZKDateTime> limit;
        if (isLocked(*task)) {
            limit = task->startDate();
        } else if (const Ref<ZKDateTime>& date = task->noLaterThanConstraintDate()) {
            limit = task->noLaterThanConstrainedTaskEnd() == 1 ? startFor(*task, date) : date;
        }
        Ref<ZKDependency> causingLink;
        const auto& links = task->dependents();
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            if (!(*it)->isActive() || !leveling)
                continue;
            Ref<ZKDateTime> constraint = (*it)->levelingEndLimitConstraint();
            if (!limit || (constraint && limit->isLaterThanDate(*constraint))) {
                causingLink = *it;
                limit = constraint;
            }
        }
        Ref<ZKTask> parent = task->parentTask();
        bool causedByParent = false;
        if (parent) {
            if (Ref<ZKDateTime> parentLimit = parent->levelingEndLimit()) {
                Ref<ZKDateTime> fromParent = startFor(*task, endFor(*parent, parentLimit));
                if (!limit || (fromParent && limit->isLaterThanDate(*fromParent)))
                    causedByParent = true;
            }
        }
        if (causedByParent) {
            chain.push_back(task);
            task = parent;
        } else if (causingLink) {
            chain.push_back(causingLink);
            task = causingLink->dependent();
        } else {
            chain.push_back(task);
            task = nullptr;
        }
    }
}

} // namespace zk
