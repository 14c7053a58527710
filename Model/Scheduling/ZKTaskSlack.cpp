// Slack of a task and its membership of critical paths.

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/ZKDateTime.h"

namespace zk {

namespace {

// Working seconds from one date to the other by the task's calculator; 0
// while either date is missing.
double workingTimeBetween(const ZKTask& task, const Ref<ZKDateTime>& from, const Ref<ZKDateTime>& to)
{
    if (!from || !to)
        return 0;
    Ref<WorkDivisionScheduling> calculator = task.schedule();
    return calculator ? calculator->durationBetweenStartDate(*from, *to) : 0;
}


} // namespace

int ZKTask::compareByMostSlack(const ZKTask& other) const
{
    const double mine = workingTimeBetween(*this, absoluteStartLimit(), absoluteEndLimit());
    const double theirs = workingTimeBetween(other, other.absoluteStartLimit(), other.absoluteEndLimit());
    if (mine > theirs)
        return -1;
    if (mine < theirs)
        return 1;
    return compareByPriority(other);
}

double ZKTask::freeSlack() const
{
    if (isSplitTask()) {
        double sum = 0;
        for (const auto& chunk : childTasks())
            sum += chunk->freeSlack();
        return sum;
    }
    if (isAsSoonAsPossible())
        return workingTimeBetween(*this, endDate(), currentEndLimit());
    return workingTimeBetween(*this, currentStartLimit(), startDate());
}

double ZKTask::totalSlack() const
{
    if (isSplitChunk()) {
        if (Ref<ZKTask> next = nextSplitChunk())
            return next->totalSlack() + freeSlack();
    } else if (isSplitTask()) {
        const auto all = childTasks();
        if (!all.empty())
            return all.front()->totalSlack();
    }
    if (isAsSoonAsPossible())
        return workingTimeBetween(*this, endDate(), absoluteEndLimit());
    return workingTimeBetween(*this, absoluteStartLimit(), startDate());
}

double ZKTask::resourceConstrainedTotalSlackForCriticalPath(ZKCriticalPath& path) const
{
    // A chunk adds its free slack to the slack of its neighbour in its own
    // scheduling direction. The walk keeps the first chunk's direction: a
    // neighbour scheduled the other way would otherwise hand the question
    // straight back, and a long chain of chunks costs no stack.
    const bool forward = isAsSoonAsPossible();
    double chunkSlack = 0;
    Ref<ZKTask> task(const_cast<ZKTask*>(this));
    while (task->isSplitChunk()) {
        Ref<ZKTask> neighbour = forward ? task->nextSplitChunk() : task->previousSplitChunk();
        if (!neighbour)
            break;
        chunkSlack += task->freeSlack();
        task = neighbour;
    }
    const ZKTask& last = *task;
    double slack = last.isAsSoonAsPossible()
                       ? workingTimeBetween(last, last.endDate(), last.absoluteEndLimitForCriticalPath(&path))
                       : workingTimeBetween(last, last.absoluteStartLimitForCriticalPath(&path), last.startDate());
    if (slack < 0)
        slack = 0;
    return slack + chunkSlack;
}

bool ZKTask::isOnCriticalPath() const
{
    Ref<ZKScenario> scenario = this->scenario();
    const Ref<ZKTask>& root = scenario ? scenario->rootTask() : nullptr;
    Ref<ZKCriticalPath> main = root ? root->criticalPathRoot() : nullptr;
    return main && main->containsTask(*this);
}

Ref<ZKCriticalPath> ZKTask::onCriticalPath() const
{
    Ref<ZKScenario> scenario = this->scenario();
    if (!scenario)
        return nullptr;
    const auto paths = scenario->criticalPaths();
    for (const auto& path : paths) {
        if (path->isEnabled() && path->containsTask(*this))
            return path;
    }
    return nullptr;
}

Ref<ZKCriticalPath> ZKTask::sharedCriticalPathWithTask(const ZKTask& task) const
{
    Ref<ZKScenario> scenario = this->scenario();
    if (!scenario)
        return nullptr;
    const auto paths = scenario->criticalPaths();
    for (const auto& path : paths) {
        if (path->isEnabled() && path->containsTask(*this) && path->containsTask(task))
            return path;
    }
    return nullptr;
}

void ZKTask::criticalPathMayHaveChanged()
{
    willChangeValueForKey("criticalPath");
    didChangeValueForKey("criticalPath");
}

Ref<ZKCriticalPath> ZKTask::criticalPathRoot() const
{
    return engine_->criticalPathRoot.lock();
}

void ZKTask::setCriticalPathRoot(ZKCriticalPath* path)
{
    engine_->criticalPathRoot = Weak<ZKCriticalPath>(path);
}

Value ZKTask::criticalPathProperties() const
{
    Ref<ZKCriticalPath> path = criticalPathRoot();
    return path ? Value(path->propertyList()) : Value();
}

bool ZKTask::setCriticalPathProperties(const Value& properties, Error* error)
{
    Ref<ZKScenario> scenario = this->scenario();
    if (!scenario)
        return true;
    Ref<ZKCriticalPath> current = criticalPathRoot();
    if (properties.isNull()) {
        if (current)
            scenario->removeCriticalPath(current);
        return true;
    }
    Error readError;
    Ref<ZKCriticalPath> restored = ZKCriticalPath::withPropertyList(properties, *scenario, &readError);
    if (!restored) {
        // A root that is no longer in the scenario restores nothing; only an
        // unreadable list is a failure.
        if (readError.domain.empty())
            return true;
        if (error)
            *error = readError;
        return false;
    }
    if (current)
        current->setPathColor(restored->pathColor());
    else
        scenario->addCriticalPath(restored);
    return true;
}

} // namespace zk
