// Edits of many tasks at once as of a status date (marking work done,
// moving unfinished work), and anonymising the scenario for a copy of the
// plan that can be shared without its content. Each runs within the
// caller's undo group, so a bulk edit is one undo step.

#include "Model/Plan/ZKScenario.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"

#include <algorithm>
#include <unordered_set>

namespace zk {

namespace {

std::vector<Ref<ZKTask>> leafTasksOf(const std::vector<Ref<ZKTask>>* selection, const ZKTask& rootTask)
{
    std::vector<Ref<ZKTask>> leaves;
    if (!selection) {
        rootTask.addLeafTasksToArray(leaves);
        return leaves;
    }
    for (const auto& task : *selection) {
        if (task)
            task->addLeafTasksToArray(leaves);
    }
    return leaves;
}

// Whether the task or one of its ancestors below the root task waits for an
// active link from a task still in the list.
bool isBlocked(const ZKTask& task, const std::unordered_set<const ZKTask*>& inList)
{
    for (Ref<ZKTask> t(const_cast<ZKTask*>(&task)); t && t->parentTask(); t = t->parentTask()) {
        for (const auto& link : t->prerequisites()) {
            if (!link->isActive())
                continue;
            Ref<ZKTask> prerequisite = link->prerequisite();
            if (prerequisite && inList.count(prerequisite.get()))
                return true;
        }
    }
    return false;
}

} // namespace

void ZKScenario::updateSelection(const std::vector<Ref<ZKTask>>* selection, const Ref<ZKDateTime>& toCompleteAsOfDate,
                                 bool allowPartial)
{
    if (!toCompleteAsOfDate || !rootTask_)
        return;
    const ZKDateTime& date = *toCompleteAsOfDate;
    for (const auto& task : leafTasksOf(selection, *rootTask_)) {
        if (task->completed() >= 1.0)
            continue;
        Ref<ZKDateTime> start = task->startDate();
        Ref<ZKDateTime> end = task->endDate();
        if (!start || !end || !(start->compare(date) < 0))
            continue;
        const bool runningAtDate = date.compare(*end) < 0;
        if (allowPartial && runningAtDate) {
            Ref<WorkDivisionScheduling> calculator = task->schedule();
            if (!calculator)
                continue;
            const double done = calculator->effortBetweenStartDate(*start, date);
            if (done > task->effortDone())
                task->setEffortDone(done);
        } else if (!runningAtDate) {
            task->setCompleted(1.0);
        }
    }
}

void ZKScenario::rescheduleIncompleteSelection(const std::vector<Ref<ZKTask>>* selection, const Ref<ZKDateTime>& toDate)
{
    if (!toDate || !rootTask_)
        return;
    const ZKDateTime& date = *toDate;
    std::vector<Ref<ZKTask>> list;
    if (selection)
        list = leafTasksOf(selection, *rootTask_);
    else
        rootTask_->addStandardTaskAndMilestoneDescendentsToArray(list);

    while (!list.empty()) {
        std::unordered_set<const ZKTask*> inList;
        for (const auto& task : list)
            inList.insert(task.get());
        // Walked from the last task to the first: a task leaves the list as
        // soon as it is walked past as finished or already at or after the
        // date, so a prerequisite walked earlier no longer blocks.
        std::vector<Ref<ZKTask>> now;
        std::vector<Ref<ZKTask>> later;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Ref<ZKTask>& task = *it;
            Ref<ZKDateTime> uncompletedStart = task->uncompletedStartDate();
            if (task->completed() == 1.0 || !uncompletedStart || !uncompletedStart->isEarlierThanDate(date)) {
                inList.erase(task.get());
                continue;
            }
            (isBlocked(*task, inList) ? later : now).push_back(task);
        }
        // Blocked tasks with nothing left to wait for can only come from
        // links that form a loop; move them all rather than walk for ever.
        if (now.empty())
            now = std::exchange(later, {});
        for (const auto& task : now) {
            Ref<ZKDateTime> uncompletedStart = task->uncompletedStartDate();
            if (!uncompletedStart || !uncompletedStart->isEarlierThanDate(date))
                continue;
            if (task->effortDone() != 0) {
                task->splitAtDate(uncompletedStart, toDate, false);
            } else {
                task->setNoEarlierThanConstraintDate(toDate);
                task->setNoEarlierThanConstrainedTaskEnd(0);
            }
        }
        // The dependents' dates follow their moved prerequisites before the
        // next walk reads them.
        recomputeSchedulingForTasks();
        list = std::move(later);
    }
}

int32_t ZKScenario::gibberizeWithNumber(int32_t n)
{
    gibberize();
    setName(subclassLocalizedTypeForUndo() + " " + std::to_string(n));
    return n + 1;
}

} // namespace zk
