#pragma once
// A group of tasks that resource levelling must treat together: two tasks
// belong to one set when one lies in the other's dependency chains, or when
// their date windows overlap and they share a resource. Levelling offers
// each task to the list of sets built so far (the class operation addTask);
// a task related to several sets merges them into one. The set also caches
// each member's prerequisite chain for backward positioning.
//
// A set lives for one levelling run and holds its members, their resources
// and their cached chains strongly. Its window only widens. Main thread only.

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zk {

class ZKRelatedTaskSet : public Object {
public:
    using ResourceSet = std::unordered_set<Ref<ZKResource>, RefIdentityHash>;
    using Sets = std::vector<Ref<ZKRelatedTaskSet>>;

    // An empty set: its window runs from distantFuture to distantPast, so
    // that the first task added sets both ends.
    ZKRelatedTaskSet();

    // Offers the task to the sets from the last to the first: the set
    // nearest the front among those related to the task ends up holding it
    // and absorbs every other related set, which leaves the list. Without a
    // related set a new set holding the task is appended.
    static void addTask(const Ref<ZKTask>& task, Sets& toRelatedSets);

    // Whether the task lies in the members' dependency chains, or its window
    // overlaps the set's window (strictly: touching ends do not count) and
    // one of its assignments' resources is among the set's resources.
    bool isRelatedTask(const ZKTask& task) const;
    // Widens the window to the task's, takes its resources and (unless the
    // task already lies in the chains) its prerequisite and dependent
    // chains, and appends it.
    void addTask(const Ref<ZKTask>& task);
    // Takes over the other set's window, resources, chains, members (after
    // its own) and cached prerequisite chains.
    void addRelatedTaskSet(const ZKRelatedTaskSet& set);

    // The members in the order they were added.
    const std::vector<Ref<ZKTask>>& tasks() const { return tasks_; }
    // The task's prerequisite chain, computed on first request and cached.
    const ZKTask::TaskSet& prerequisiteChainForTask(const Ref<ZKTask>& task);

    const Ref<ZKDateTime>& earliestDate() const { return earliestDate_; }
    const Ref<ZKDateTime>& latestDate() const { return latestDate_; }
    const ResourceSet& resources() const { return resources_; }
    const ZKTask::TaskSet& dependencyChains() const { return dependencyChains_; }

    // The window levelling relates a task by: in a scenario with a fixed end
    // date from its levelling start limit to its current end limit,
    // otherwise from its current start limit to its levelling end limit. A
    // missing start is distantPast, a missing end distantFuture.
    static std::pair<Ref<ZKDateTime>, Ref<ZKDateTime>> windowOfTask(const ZKTask& task);

private:
    Ref<ZKDateTime> earliestDate_;
    Ref<ZKDateTime> latestDate_;
    ResourceSet resources_;
    std::vector<Ref<ZKTask>> tasks_;
    ZKTask::TaskSet dependencyChains_;
    // Keyed by the task itself (held strongly, so a key can never stand for
    // a task that has gone and another one made at its address).
    std::unordered_map<Ref<ZKTask>, ZKTask::TaskSet, RefIdentityHash> taskToPrerequisitesMap_;
};

} // namespace zk
