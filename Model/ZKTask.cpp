#include "Model/ZKTask.h"

#include "Model/ZKProject.h"
#include "Model/ZKScenario.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <cmath>

namespace zk {

namespace {

std::string localized(std::string_view key)
{
    return localizedString(key, "ZarvikModel");
}

// The largest effort a task may hold: 8 hours a day for 24000 days.
constexpr double maximumEffort = 691200000;

} // namespace

const PropertyTable& ZKTask::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKTask>("ZKTask", &ZKProjectItem::classPropertyTable())
            .property("title", &ZKTask::title, [](ZKTask& t, const Value& v) { t.setTitle(v.stringValue()); })
            .property("effort", &ZKTask::effort, &ZKTask::setEffort)
            .readOnly("effortDone", &ZKTask::effortDone)
            .property("taskType", &ZKTask::taskType, &ZKTask::setTaskType)
            .property("scheduleType", &ZKTask::scheduleType, &ZKTask::setScheduleType)
            .readOnly("priority", &ZKTask::priority)
            .readOnly("numericalOrder", &ZKTask::numericalOrder)
            .build();
    return table;
}

ZKTask::ZKTask() = default;

ZKTask::~ZKTask() = default;

Ref<ZKTask> ZKTask::copy() const
{
    auto task = make<ZKTask>();
    task->title_ = title_;
    task->priority_ = priority_;
    task->taskType_ = taskType_;
    task->multiResourceWorkType_ = multiResourceWorkType_;
    task->effort_ = effort_;
    task->effortDone_ = effortDone_;
    task->minEffortEstimate_ = minEffortEstimate_;
    task->expectedEffortEstimate_ = expectedEffortEstimate_;
    task->maxEffortEstimate_ = maxEffortEstimate_;
    task->noEarlierThanConstrainedTaskEnd_ = noEarlierThanConstrainedTaskEnd_;
    task->noLaterThanConstrainedTaskEnd_ = noLaterThanConstrainedTaskEnd_;
    task->scheduleType_ = scheduleType_;
    task->isSplittableTask_ = isSplittableTask_;
    task->resourceAssignmentType_ = resourceAssignmentType_;
    task->staticCost_ = staticCost_;
    task->setUserData(userData());
    if (isGroup() && !isSplitTask_)
        task->setIsGroup(true);
    return task;
}

// --- Identity

std::string ZKTask::title() const
{
    return title_.value_or(std::string());
}

void ZKTask::setTitle(const std::string& title)
{
    if (title_ && *title_ == title)
        return;
    willChangeValueForKey("title");
    // A first title is part of making the task, not an edit.
    if (title_) {
        Ref<ZKTask> self(this);
        registerInverse([self, old = *title_] { self->setTitle(old); });
    }
    title_ = title;
    didChangeValueForKey("title");
    titleDidChange();
    if (UndoManager* undo = undoManager())
        undo->setActionName(localized("Set Title"));
}

std::string ZKTask::objectDescription() const
{
    return formatLocalized(localized("%@ %@"), {localized("Task"), title()});
}

std::string ZKTask::attachmentSubdirectoryName() const
{
    return "task" + std::to_string(objectId());
}

std::string ZKTask::subclassLocalizedTypeForUndo() const
{
    return localized("Task");
}

// --- Services of the scenario

UndoManager* ZKTask::undoManager() const
{
    Ref<ZKScenario> s = scenario();
    return s ? s->undoManager() : nullptr;
}

VDDifferenceEngine* ZKTask::differenceEngine() const
{
    Ref<ZKScenario> s = scenario();
    return s ? s->taskDifferenceEngine() : nullptr;
}

std::vector<std::string> ZKTask::userDataKeys() const
{
    ZKProject* p = project();
    return p ? p->taskUserDataKeys() : std::vector<std::string>();
}

ZKObject::KeySet ZKTask::userDataKeySet() const
{
    ZKProject* p = project();
    return p ? p->taskUserDataKeySet() : KeySet();
}

// --- Tree

Ref<ZKTask> ZKTask::parentTask() const
{
    return dynamicRefCast<ZKTask>(parent());
}

void ZKTask::setScenario(ZKScenario* newScenario)
{
    Ref<ZKScenario> old = scenario();
    if (old.get() == newScenario)
        return;
    Ref<ZKTask> keepAlive(this);
    Ref<ZKScenario> target(newScenario);

    // Without assignments (none exist yet) every task that is not a group
    // is an unassigned task of its scenario.
    const bool unassigned = !isGroup() && (!old || !old->isInvalid());
    if (unassigned) {
        if (old)
            old->willChangeValueForKey("unassignedTasks");
        if (target)
            target->willChangeValueForKey("unassignedTasks");
    }
    const bool milestone = isMilestone();
    if (milestone) {
        if (old)
            old->milestonesWillChange();
        if (target)
            target->milestonesWillChange();
    }

    ZKProjectItem::setScenario(newScenario);
    setQueuedSchedulingRecomputation(false);
    if (target)
        target->taskNeedsSchedulingRecomputation(*this);
    if (old && !isLoading() && !old->isInvalid())
        old->taskWillBeRemoved(*this);
    if (target)
        target->taskWillBeInserted(*this);

    if (unassigned) {
        if (old)
            old->didChangeValueForKey("unassignedTasks");
        if (target)
            target->didChangeValueForKey("unassignedTasks");
    }
    if (milestone) {
        if (old)
            old->milestonesDidChange();
        if (target)
            target->milestonesDidChange();
    }

    setFlag(DelayingSplitRejoiningFlag, true);
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (const auto& child : snapshot)
            child->setScenario(newScenario);
    }
    setFlag(DelayingSplitRejoiningFlag, false);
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

// --- Kind

void ZKTask::setTaskType(uint64_t taskType)
{
    if (taskType == taskType_)
        return;
    if (taskType > Hammock) {
        ZK_NOT_REACHED("setTaskType: unknown task type " + std::to_string(taskType));
        return;
    }
    Ref<ZKScenario> s = scenario();
    const bool milestoneChange = taskType_ == Milestone || taskType == Milestone;
    if (milestoneChange && s)
        s->milestonesWillChange();
    willChangeValueForKey("taskType");
    Ref<ZKTask> self(this);
    registerInverse([self, old = taskType_] { self->setTaskType(old); }, "Set Task Type");
    taskType_ = taskType;
    didChangeValueForKey("taskType");
    if (milestoneChange && s)
        s->milestonesDidChange();
}

void ZKTask::setScheduleType(int32_t scheduleType)
{
    if (scheduleType == scheduleType_)
        return;
    willChangeValueForKey("scheduleType");
    Ref<ZKTask> self(this);
    registerInverse([self, old = scheduleType_] { self->setScheduleType(old); }, "Set Schedule Type");
    scheduleType_ = scheduleType;
    didChangeValueForKey("scheduleType");
}

// --- Work

void ZKTask::setEffort(double effort)
{
    if (isGroup()) {
        logWarning("Can't set effort directly on a group: " + title());
        return;
    }
    if (!std::isfinite(effort) || effort < 0) {
        logWarning("The effort must be greater than zero.");
        return;
    }
    effort = std::min(std::round(effort), maximumEffort);
    if (effort == effort_)
        return;
    willChangeValueForKey("effort");
    Ref<ZKTask> self(this);
    registerInverse([self, old = effort_] { self->setEffort(old); });
    if (UndoManager* undo = undoManager())
        undo->setActionNameIfGrouped(localized("Set Effort"));
    effort_ = effort;
    if (effortDone_ > effort_)
        effortDone_ = effort_;
    if (!isSplitTask_ && !(taskFlags_ & UpdatingEstimatesFlag))
        minEffortEstimate_ = expectedEffortEstimate_ = maxEffortEstimate_ = effort_;
    didChangeValueForKey("effort");
}

// --- Numbering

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

void ZKTask::recomputeNumericalOrder()
{
    ZKProject* p = project();
    updateNumericalOrder(0, false, p && p->useFlatNumbering());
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

int32_t ZKTask::updateNumericalOrder(int32_t n, bool ancestorChangedPosition, bool flatMode)
{
    const bool moved = ancestorChangedPosition || (taskFlags_ & PositionDidChangeFlag);
    const bool headingChanges = flatMode ? n != numericalOrder_ : moved;
    if (headingChanges)
        willChangeValueForKey("headingString");
    if (n != numericalOrder_) {
        willChangeValueForKey("numericalOrderString");
        numericalOrder_ = n;
        didChangeValueForKey("numericalOrderString");
    }
    setFlag(PositionDidChangeFlag, false);
    if (headingChanges)
        didChangeValueForKey("headingString");
    ++n;
    if (isSplitTask_)
        return n;
    if (const std::optional<Items>& items = children()) {
        for (const auto& child : *items) {
            if (auto* task = dynamic_cast<ZKTask*>(child.get()))
                n = task->updateNumericalOrder(n, moved, flatMode);
        }
    }
    return n;
}

// --- Subtree queries

namespace {

template <class Visit>
void preOrder(const ZKTask& task, const Visit& visit)
{
    if (!visit(task))
        return;
    if (const auto& items = task.children()) {
        for (const auto& child : *items) {
            if (auto* subtask = dynamic_cast<const ZKTask*>(child.get()))
                preOrder(*subtask, visit);
        }
    }
}

Ref<ZKTask> ref(const ZKTask& task)
{
    return Ref<ZKTask>(const_cast<ZKTask*>(&task));
}

} // namespace

std::vector<Ref<ZKTask>> ZKTask::milestones() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (t.isMilestone())
            result.push_back(ref(t));
        return true;
    });
    return result;
}

std::vector<Ref<ZKTask>> ZKTask::unassignedTasks() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (t.isGroup() || t.isSplitTask() || !t.parent())
            return true;
        result.push_back(ref(t));
        return false;
    });
    return result;
}

std::vector<Ref<ZKTask>> ZKTask::allTasksButSelf() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (&t != this)
            result.push_back(ref(t));
        return true;
    });
    return result;
}

void ZKTask::setQueuedSchedulingRecomputation(bool queued)
{
    setFlag(QueuedSchedulingRecomputationFlag, queued);
}

} // namespace zk
