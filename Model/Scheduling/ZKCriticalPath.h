#pragma once
// A critical path: the tasks whose slack lies within a limit, collected
// from a root task. The path rooted at the scenario's root task is the
// plan's main path; a path rooted at any other task runs through that part
// of the plan and counts only links into the root's prerequisite chain or
// subtree.
//
// The contents are computed on first request and again by recalculatePath,
// which the scenario sends at the end of every recomputation pass; only the
// tasks whose membership changed are told ("criticalPath").
//
// While a path is computed it holds a task's absolute start and end limits
// apart (the task's limits ask cachedDateForTask/cacheDate first), so that
// each task's limits are computed once per path and neither use nor disturb
// the whole-plan limits. Entries are keyed by the task's identity and
// guarded by a weak reference, so a task freed meanwhile never answers for a
// new task at the same address.
//
// A path whose limits are bound to equal the tasks' own answers from those
// instead, which the scheduling pass keeps up to date: a path from a task
// without a parent, without resource constraints, whose root's seeded date
// is the root's own limit. Then an edit costs a walk over the path and its
// neighbours, not a computation of every task's limits.
//
// Main thread (or the one thread that owns a private copy).

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/Color.h"

#include <unordered_map>
#include <unordered_set>

namespace zk {

class ZKDateTime;
class ZKScenario;
class ZKTask;

class ZKCriticalPath final : public Object {
public:
    using TaskSet = std::unordered_set<Ref<ZKTask>, RefIdentityHash>;

    // A new enabled path at the root, contents not yet computed, no
    // specific slack limit, without resource constraints. A root with a
    // parent gets a hue stepping through 0.2, 0.4, 0.6, 0.8 by the number
    // of paths its scenario holds; the root task's path is light red.
    explicit ZKCriticalPath(ZKTask& root);
    // A path restored from its property list: "root" (the root task's
    // identifier), "enabled" (true when missing) and "color". Its contents
    // stay empty until its first recalculation. Null when the root is not in
    // the scenario, or with an error when a value is unreadable.
    static Ref<ZKCriticalPath> withPropertyList(const Value& propertyList, ZKScenario& inScenario,
                                                Error* error = nullptr);
    ~ZKCriticalPath() override;

    // {"enabled", "root", "color"}; the slack limit and the resource flag
    // are not part of it.
    ValueDictionary propertyList() const;

    // The tasks on the path, computed on first request (also while
    // disabled).
    const TaskSet& pathContents();
    bool containsTask(const ZKTask& task);
    // Recomputes the contents (none while disabled) and tells every task
    // that entered or left the path.
    void recalculatePath();

    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool enabled);
    bool includeResourceConstraints() const { return includeResourceConstraints_; }
    void setIncludeResourceConstraints(bool include);
    const Ref<Color>& pathColor() const { return pathColor_; }
    // An equal colour tells nobody; another tells the tasks on the path.
    void setPathColor(Ref<Color> color);
    // Seconds: the path's own limit when it is 0 or more, else the
    // project's criticalPathSlackLimit (0 without a project). Setting takes
    // effect at the next recalculation.
    double slackLimit() const;
    void setSlackLimit(double seconds) { specificSlackLimit_ = seconds; }
    Ref<ZKTask> pathRoot() const { return pathRoot_.lock(); }

    // Whether the absolute limits of this path ignore links whose far end
    // is the task: only during a computation of a path through part of the
    // plan, for tasks outside the root's prerequisite chain and subtree.
    bool shouldBeExcluded(const ZKTask& task) const;
    // The per-path date cache of the absolute limits: the end limit when
    // `end`, else the start limit.
    Ref<ZKDateTime> cachedDateForTask(const ZKTask& task, bool end) const;
    void cacheDate(Ref<ZKDateTime> date, const ZKTask& forTask, bool end);
    // Whether the path's limits are being answered by the tasks' own (see
    // above); only during a computation.
    bool answersWithTaskLimits() const { return answersWithTaskLimits_; }
    // Off, the path always computes limits of its own (for checks that the
    // two agree); on by default.
    void setMayAnswerWithTaskLimits(bool may) { mayAnswerWithTaskLimits_ = may; }

    // The two halves of the walk.
    void findCriticalPathWithinDescendentsOfTask(ZKTask& task);
    void followCriticalPathToPrerequisitesOfTask(ZKTask& task);

private:
    ZKCriticalPath(ZKTask* root, Ref<Color> color, bool enabled);
    void computePathContents();
    // Walks from the task (its descendants, or its prerequisites) on an
    // explicit stack: chains of prerequisites can be very long.
    void walk(ZKTask& from, bool descendants);
    bool isWithinSlackLimit(ZKTask& task);
    bool canAnswerWithTaskLimits(ZKTask& root, bool fixedEnd) const;

    struct CachedDate {
        Weak<ZKTask> task;
        Ref<ZKDateTime> start;
        Ref<ZKDateTime> end;
    };

    Ref<Color> pathColor_;
    std::optional<TaskSet> pathContents_;
    bool isEnabled_ = true;
    bool includeResourceConstraints_ = false;
    Weak<ZKTask> pathRoot_;
    std::unordered_map<const ZKTask*, CachedDate> cachedAbsoluteDates_;
    std::optional<TaskSet> prerequisiteChain_;
    double specificSlackLimit_ = -1;
    bool mayAnswerWithTaskLimits_ = true;
    bool answersWithTaskLimits_ = false;
    // The slack limit fixed for the duration of one computation.
    double walkSlackLimit_ = 0;
};

} // namespace zk
