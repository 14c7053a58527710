#include "Model/Plan/ZKRelatedTaskSet.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKScenario.h"

#include <algorithm>

namespace zk {

namespace {

Ref<ZKTask> mutableRef(const ZKTask& task)
{
    return Ref<ZKTask>(const_cast<ZKTask*>(&task));
}

} // namespace

ZKRelatedTaskSet::ZKRelatedTaskSet()
    : earliestDate_(ZKDateTime::distantFuture()), latestDate_(ZKDateTime::distantPast())
{
}

std::pair<Ref<ZKDateTime>, Ref<ZKDateTime>> ZKRelatedTaskSet::windowOfTask(const ZKTask& task)
{
    Ref<ZKScenario> scenario = task.scenario();
    Ref<ZKDateTime> start;
    Ref<ZKDateTime> end;
    if (scenario && scenario->hasFixedEndDate()) {
        start = task.levelingStartLimit();
        end = task.currentEndLimit();
    } else {
        start = task.currentStartLimit();
        end = task.levelingEndLimit();
    }
    if (!start)
        start = ZKDateTime::distantPast();
    if (!end)
        end = ZKDateTime::distantFuture();
    return {std::move(start), std::move(end)};
}

void ZKRelatedTaskSet::addTask(const Ref<ZKTask>& task, Sets& toRelatedSets)
{
    // The set that took the task so far; it moves towards the front as
    // nearer related sets absorb it.
    Ref<ZKRelatedTaskSet> taker;
    for (size_t i = toRelatedSets.size(); i-- > 0;) {
        Ref<ZKRelatedTaskSet> set = toRelatedSets[i];
        if (!set->isRelatedTask(*task))
            continue;
        if (taker) {
            set->addRelatedTaskSet(*taker);
            auto it = std::find(toRelatedSets.begin() + std::ptrdiff_t(i) + 1, toRelatedSets.end(), taker);
            if (it != toRelatedSets.end())
                toRelatedSets.erase(it);
        } else {
            set->addTask(task);
        }
        taker = std::move(set);
    }
    if (taker)
        return;
    auto set = make<ZKRelatedTaskSet>();
    set->addTask(task);
    toRelatedSets.push_back(std::move(set));
}

bool ZKRelatedTaskSet::isRelatedTask(const ZKTask& task) const
{
    if (dependencyChains_.count(mutableRef(task)))
        return true;
    const auto [start, end] = windowOfTask(task);
    if (!start->isEarlierThanDate(*latestDate_) || !end->isLaterThanDate(*earliestDate_))
        return false;
    return std::any_of(task.assignments().begin(), task.assignments().end(), [&](const Ref<ZKAssignment>& a) {
        Ref<ZKResource> resource = a->resource();
        return resource && resources_.count(resource) > 0;
    });
}

void ZKRelatedTaskSet::addTask(const Ref<ZKTask>& task)
{
    const auto [start, end] = windowOfTask(*task);
    if (earliestDate_->isLaterThanDate(*start))
        earliestDate_ = start;
    if (latestDate_->isEarlierThanDate(*end))
        latestDate_ = end;
    for (const auto& assignment : task->assignments()) {
        if (Ref<ZKResource> resource = assignment->resource())
            resources_.insert(std::move(resource));
    }
    if (!dependencyChains_.count(task)) {
        ZKTask::TaskSet prerequisites = task->prerequisiteChain();
        dependencyChains_.insert(prerequisites.begin(), prerequisites.end());
        taskToPrerequisitesMap_[task] = std::move(prerequisites);
        const ZKTask::TaskSet dependents = task->dependentChain();
        dependencyChains_.insert(dependents.begin(), dependents.end());
    }
    tasks_.push_back(task);
}

void ZKRelatedTaskSet::addRelatedTaskSet(const ZKRelatedTaskSet& set)
{
    if (!earliestDate_ || earliestDate_->isLaterThanDate(*set.earliestDate_))
        earliestDate_ = set.earliestDate_;
    if (!latestDate_ || latestDate_->isEarlierThanDate(*set.latestDate_))
        latestDate_ = set.latestDate_;
    resources_.insert(set.resources_.begin(), set.resources_.end());
    dependencyChains_.insert(set.dependencyChains_.begin(), set.dependencyChains_.end());
    tasks_.insert(tasks_.end(), set.tasks_.begin(), set.tasks_.end());
    for (const auto& [task, chain] : set.taskToPrerequisitesMap_)
        taskToPrerequisitesMap_[task] = chain;
}

const ZKTask::TaskSet& ZKRelatedTaskSet::prerequisiteChainForTask(const Ref<ZKTask>& task)
{
    auto it = taskToPrerequisitesMap_.find(task);
    if (it == taskToPrerequisitesMap_.end())
        it = taskToPrerequisitesMap_.emplace(task, task->prerequisiteChain()).first;
    return it->second;
}

} // namespace zk
