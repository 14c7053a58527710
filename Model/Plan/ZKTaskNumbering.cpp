// Running numbers and WBS numbers of tasks. Renumbering is lazy: outline
// changes mark the scenario, and one pre-order walk from the root runs when
// a number is asked for or when the scenario's pass starts.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"

namespace zk {

namespace {

// 1-based position among the parent's children, by equality of the item.
size_t indexOfObject(const ZKProjectItem& item, const ZKProjectItem& parent)
{
    const auto& children = parent.children();
    if (!children)
        return 0;
    for (size_t i = 0; i < children->size(); ++i) {
        if ((*children)[i].get() == &item)
            return i + 1;
    }
    return 0;
}

bool usesFlatNumbering(const ZKTask& task)
{
    ZKProject* project = task.project();
    return project && project->useFlatNumbering();
}

} // namespace

int32_t ZKTask::numericalOrder() const
{
    Ref<ZKTask> p = parentTask();
    if (!p)
        return 0;
    if (Ref<ZKScenario> s = scenario())
        s->recomputeNumericalOrder();
    if (isSplitChunk())
        return p->numericalOrder();
    return numericalOrder_;
}

std::string ZKTask::numericalOrderString() const
{
    return std::to_string(numericalOrder());
}

std::string ZKTask::wbsNumber() const
{
    Ref<ZKTask> p = parentTask();
    if (!p)
        return "0";
    if (isSplitChunk())
        return p->positionalIDString();
    const std::string position = std::to_string(indexOfObject(*this, *p));
    if (!p->parent())
        return position;
    return p->wbsNumber() + "." + position;
}

std::string ZKTask::positionalIDString() const
{
    return usesFlatNumbering(*this) ? numericalOrderString() : wbsNumber();
}

std::string ZKTask::headingString() const
{
    return positionalIDString() + ")";
}

void ZKTask::recomputeNumericalOrder()
{
    updateNumericalOrderWithNumber(0, false, usesFlatNumbering(*this));
}

void ZKTask::invalidateHeadingStrings()
{
    for (const char* key : {"prerequisites", "dependents", "headingString"}) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    }
    if (const std::optional<Items>& items = children()) {
        for (const auto& child : *items) {
            if (auto* task = dynamic_cast<ZKTask*>(child.get()))
                task->invalidateHeadingStrings();
        }
    }
}

// Other tasks show this task's number in their link texts: around a change
// of its heading, its dependents announce "prerequisites" and its
// prerequisites "dependents".
int32_t ZKTask::updateNumericalOrderWithNumber(int32_t n, bool ancestorChangedPosition, bool flatMode)
{
    const bool moved = ancestorChangedPosition || (taskFlags_ & PositionDidChangeFlag);
    const bool headingChanges = flatMode ? n != numericalOrder_ : moved;
    std::vector<ZKTask*> chunks;
    std::vector<Ref<ZKTask>> dependentTasks, prerequisiteTasks;
    if (headingChanges) {
        if (isSplitTask_ && children()) {
            for (const auto& child : *children()) {
                if (auto* chunk = dynamic_cast<ZKTask*>(child.get()))
                    chunks.push_back(chunk);
            }
        }
        for (const Ref<ZKDependency>& link : dependents())
            if (Ref<ZKTask> task = link->dependent())
                dependentTasks.push_back(std::move(task));
        for (const Ref<ZKDependency>& link : prerequisites())
            if (Ref<ZKTask> task = link->prerequisite())
                prerequisiteTasks.push_back(std::move(task));
        willChangeValueForKey("headingString");
        for (const Ref<ZKTask>& task : dependentTasks)
            task->willChangeValueForKey("prerequisites");
        for (const Ref<ZKTask>& task : prerequisiteTasks)
            task->willChangeValueForKey("dependents");
        for (ZKTask* chunk : chunks)
            chunk->willChangeValueForKey("headingString");
    }
    if (n != numericalOrder_) {
        willChangeValueForKey("numericalOrderString");
        numericalOrder_ = n;
        didChangeValueForKey("numericalOrderString");
    }
    setFlag(PositionDidChangeFlag, false);
    if (headingChanges) {
        for (const Ref<ZKTask>& task : dependentTasks)
            task->didChangeValueForKey("prerequisites");
        for (const Ref<ZKTask>& task : prerequisiteTasks)
            task->didChangeValueForKey("dependents");
        didChangeValueForKey("headingString");
        for (ZKTask* chunk : chunks)
            chunk->didChangeValueForKey("headingString");
    }
    ++n;
    if (isSplitTask_)
        return n;
    if (const std::optional<Items>& items = children()) {
        for (const auto& child : *items) {
            if (auto* task = dynamic_cast<ZKTask*>(child.get()))
                n = task->updateNumericalOrderWithNumber(n, moved, flatMode);
        }
    }
    return n;
}

void ZKTask::positionDidChange()
{
    ZKProjectItem::positionDidChange();
    setFlag(PositionDidChangeFlag, true);
}

void ZKTask::childrenDidChange()
{
    if (!isSplitTask_) {
        if (Ref<ZKScenario> s = scenario())
            s->tasksNeedRenumbering();
    }
    ZKProjectItem::childrenDidChange();
}

} // namespace zk
