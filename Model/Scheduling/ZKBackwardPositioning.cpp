// Backward positioning of related task sets during levelling: before tasks
// are placed in priority order, each set of related tasks with levelling
// deadlines is placed backwards from the deadlines, so that the resources
// those tasks need stay booked while other tasks are placed. A set that does
// not fit in its given order is reordered (permutations for sets below
// eight tasks) or loses its failing tasks one by one (larger sets).

#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKRelatedTaskSet.h"
#include "Model/Plan/ZKScenario.h"

#include <algorithm>
#include <unordered_map>

namespace zk {

namespace {

// Sets this small try every order of their tasks (at most 7! = 5040).
constexpr size_t largestPermutedSet = 7;
// Larger sets give up after this many tasks dropped ...
constexpr size_t mostDroppedTasks = 3;
// ... and sets larger than this at the first drop.
constexpr size_t largestSetWithRetries = 99;

using Ranks = std::unordered_map<const ZKTask*, size_t>;

Ranks ranksOf(const std::vector<Ref<ZKTask>>& order)
{
    Ranks ranks;
    for (size_t i = 0; i < order.size(); ++i)
        ranks.emplace(order[i].get(), i);
    return ranks;
}

// Tasks missing from the reference order rank after every known one.
size_t rankOf(const Ranks& ranks, const ZKTask* task)
{
    auto it = ranks.find(task);
    return it == ranks.end() ? ranks.size() : it->second;
}

void sortByRank(std::vector<Ref<ZKTask>>& tasks, const Ranks& ranks)
{
    std::stable_sort(tasks.begin(), tasks.end(), [&](const Ref<ZKTask>& a, const Ref<ZKTask>& b) {
        return rankOf(ranks, a.get()) < rankOf(ranks, b.get());
    });
}

size_t indexOf(const std::vector<Ref<ZKTask>>& tasks, const ZKTask* task)
{
    return size_t(std::find(tasks.begin(), tasks.end(), task) - tasks.begin());
}

void removeTask(std::vector<Ref<ZKTask>>& tasks, const ZKTask* task)
{
    auto it = std::find(tasks.begin(), tasks.end(), task);
    if (it != tasks.end())
        tasks.erase(it);
}

} // namespace

Ref<ZKTask> ZKScenario::nextPermutationInWorkingOrder(std::vector<Ref<ZKTask>>& workingOrder,
                                                      const std::vector<Ref<ZKTask>>& forOriginalOrder)
{
    if (workingOrder.size() < 2)
        return nullptr;
    const Ranks ranks = ranksOf(forOriginalOrder);
    size_t k = workingOrder.size() - 1;
    bool found = false;
    while (k-- > 0) {
        if (rankOf(ranks, workingOrder[k].get()) < rankOf(ranks, workingOrder[k + 1].get())) {
            found = true;
            break;
        }
    }
    if (!found)
        return nullptr;
    std::vector<Ref<ZKTask>> tail(workingOrder.begin() + std::ptrdiff_t(k), workingOrder.end());
    sortByRank(tail, ranks);
    const size_t rank = rankOf(ranks, workingOrder[k].get());
    for (size_t r = rank + 1; r < forOriginalOrder.size(); ++r) {
        auto it = std::find(tail.begin(), tail.end(), forOriginalOrder[r]);
        if (it == tail.end())
            continue;
        Ref<ZKTask> next = *it;
        tail.erase(it);
        tail.insert(tail.begin(), next);
        std::copy(tail.begin(), tail.end(), workingOrder.begin() + std::ptrdiff_t(k));
        return next;
    }
    return nullptr;
}

bool ZKScenario::positionTasksBackwards(const std::vector<Ref<ZKTask>>& tasks, Ref<ZKTask>* failure)
{
    const bool fixedEnd = hasFixedEndDate();
    Ref<ZKTask> firstFailure;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const Ref<ZKTask>& task = *it;
        task->setResourceLeveledDate(fixedEnd ? task->levelingEarliestPossibleEnd() : task->levelingLastPossibleStart());
        const Ref<ZKDateTime> limit = fixedEnd ? task->absoluteEndLimit() : task->absoluteStartLimit();
        // Walking from the back, the last failure seen is the one nearest
        // the front.
        if (!insertTask(task, nullptr, false, true, limit))
            firstFailure = task;
    }
    if (failure)
        *failure = firstFailure;
    return !firstFailure;
}

void ZKScenario::positionSetBackwards(ZKRelatedTaskSet& set)
{
    const std::vector<Ref<ZKTask>> order = set.tasks();
    const Ranks ranks = ranksOf(order);
    std::vector<Ref<ZKTask>> working = order;
    Ref<ZKTask> failure;
    if (positionTasksBackwards(working, &failure))
        return;
    // The task moved ahead of the failure's non-prerequisites, dropped if
    // the next attempt fails as well.
    Ref<ZKTask> remembered;
    size_t dropped = 0;
    for (;;) {
        const Ref<ZKLevelingScratchInfo> info = levelingInfo();
        for (const auto& task : working) {
            if (!task->resourceLeveledDate())
                continue;
            if (info)
                info->removeTaskAssignedDates(*task);
            task->setResourceLeveledDate(nullptr);
        }
        if (order.size() <= largestPermutedSet) {
            bool acceptable = false;
            while (Ref<ZKTask> changed = nextPermutationInWorkingOrder(working, order)) {
                // No task may stand before one of its prerequisites.
                const ZKTask::TaskSet& chain = set.prerequisiteChainForTask(changed);
                const size_t from = indexOf(working, changed.get());
                acceptable = std::none_of(working.begin() + std::ptrdiff_t(from), working.end(),
                                          [&](const Ref<ZKTask>& task) { return chain.count(task) > 0; });
                if (acceptable)
                    break;
            }
            if (!acceptable) {
                removeTask(working, failure.get());
                if (working.empty())
                    return;
                sortByRank(working, ranks);
            }
        } else {
            const ZKTask::TaskSet& chain = set.prerequisiteChainForTask(failure);
            const size_t p = indexOf(working, failure.get());
            bool moved = false;
            // Each task moved from before the failure shifts it one place to
            // the front, so the moved tasks line up behind it in their order.
            for (size_t i = 0; i < working.size() && working[i] != failure;) {
                if (chain.count(working[i])) {
                    ++i;
                    continue;
                }
                Ref<ZKTask> task = working[i];
                working.erase(working.begin() + std::ptrdiff_t(i));
                working.insert(working.begin() + std::ptrdiff_t(p), task);
                moved = true;
            }
            if (!remembered && moved) {
                remembered = failure;
            } else {
                removeTask(working, remembered ? remembered.get() : failure.get());
                sortByRank(working, ranks);
                remembered = nullptr;
                ++dropped;
                if (dropped > mostDroppedTasks || order.size() > largestSetWithRetries || working.empty())
                    return;
            }
        }
        if (positionTasksBackwards(working, &failure))
            return;
    }
}

} // namespace zk
