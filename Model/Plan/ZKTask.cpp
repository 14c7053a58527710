#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <cassert>
#include <cmath>
#include <memory>

namespace zk {

namespace {

// A task's links as the array that key-value coding hands out.
Value dependencyValues(const ZKTask::Dependencies& links)
{
    ValueArray values;
    values.reserve(links.size());
    for (const Ref<ZKDependency>& link : links)
        values.push_back(Value(Ref<Object>(link)));
    return Value(std::move(values));
}

} // namespace

const PropertyTable& ZKTask::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKTask>("ZKTask", &ZKProjectItem::classPropertyTable())
            .property("title", &ZKTask::title, [](ZKTask& t, const Value& v) { t.setTitle(v.stringValue()); })
            .property("effort", &ZKTask::effort, [](ZKTask& t, const Value& v) { t.setEffort(v.doubleValue()); })
            .property("effortDone", &ZKTask::effortDone,
                      [](ZKTask& t, const Value& v) { t.setEffortDone(v.doubleValue()); })
            .property("taskType", &ZKTask::taskType,
                      static_cast<void (ZKTask::*)(uint64_t)>(&ZKTask::setTaskType))
            .property("scheduleType", &ZKTask::scheduleType, &ZKTask::setScheduleType)
            .property("priority", &ZKTask::priority,
                      [](ZKTask& t, const Value& v) { t.setPriority(int32_t(v.integerValue())); })
            .readOnly("numericalOrder", &ZKTask::numericalOrder)
            .readOnly("numericalOrderString", &ZKTask::numericalOrderString)
            .readOnly("wbsNumber", &ZKTask::wbsNumber)
            .readOnly("positionalIDString", &ZKTask::positionalIDString)
            .readOnly("headingString", &ZKTask::headingString)
            .readOnly("prerequisites", [](const ZKTask& t) { return dependencyValues(t.prerequisites()); })
            .readOnly("dependents", [](const ZKTask& t) { return dependencyValues(t.dependents()); })
            .readOnly("fullTitle", [](const ZKTask& t) { return t.fullTitle() ? Value(*t.fullTitle()) : Value(); })
            .readOnly("taskTypeString", &ZKTask::taskTypeString)
            .readOnly("localizedTaskTypeString", &ZKTask::localizedTaskTypeString)
            .readOnly("minEffortEstimate", &ZKTask::minEffortEstimate)
            .readOnly("expectedEffortEstimate", &ZKTask::expectedEffortEstimate)
            .readOnly("maxEffortEstimate", &ZKTask::maxEffortEstimate)
            .property("staticCost", &ZKTask::staticCost,
                      [](ZKTask& t, const Value& v) { t.setStaticCost(v.doubleValue()); })
            .readOnly("assignmentsCost", &ZKTask::assignmentsCost)
            .readOnly("totalCost", &ZKTask::totalCost)
            .property("assignedResourcesString", &ZKTask::assignedResourcesString,
                      [](ZKTask& t, const Value& v) { t.setAssignedResourcesString(v.stringValue()); })
            .readOnly("completed", &ZKTask::completed)
            .readOnly("isStandardTask", &ZKTask::isStandardTask)
            .readOnly("startDate", [](const ZKTask& t) { return boxDateTime(t.startDate()); })
            .readOnly("endDate", [](const ZKTask& t) { return boxDateTime(t.endDate()); })
            .readOnly("statusDictionary", &ZKTask::statusDictionary)
            .readOnly("leafDescendentSet",
                      [](const ZKTask& t) {
                          std::optional<std::vector<Ref<ZKTask>>> leaves = t.leafDescendentSet();
                          if (!leaves)
                              return Value();
                          ValueArray items;
                          for (const auto& leaf : *leaves)
                              items.push_back(Value(Ref<Object>(leaf)));
                          return Value(std::move(items));
                      })
            .keyPathsForValuesAffecting("durationNumber",
                                        {"taskType", "effort", "startDate", "endDate", "resourceAssignmentType"})
            .keyPathsForValuesAffecting("duration", {"effort", "startDate", "endDate"})
            .keyPathsForValuesAffecting("effortNumber", {"taskType", "effort"})
            .keyPathsForValuesAffecting("effortRemainingNumber", {"taskType", "effort", "effortDone"})
            .keyPathsForValuesAffecting("effortDoneNumber", {"taskType", "effortDone"})
            .keyPathsForValuesAffecting("effortRemaining", {"effort", "effortDone"})
            .keyPathsForValuesAffecting("priorityNumber", {"priority"})
            .keyPathsForValuesAffecting("scheduleType", {"startDate"})
            .keyPathsForValuesAffecting("isStandardTask", {"taskType"})
            .keyPathsForValuesAffecting("isGroup", {"taskType"})
            .keyPathsForValuesAffecting("localizedTaskTypeString", {"taskType"})
            .keyPathsForValuesAffecting("fullyCompleted", {"completed"})
            .keyPathsForValuesAffecting("completed", {"effort", "effortDone"})
            .keyPathsForValuesAffecting("remaining", {"effort", "effortDone"})
            .keyPathsForValuesAffecting("completedPercentage", {"completed", "effort", "effortDone"})
            .keyPathsForValuesAffecting("statusDictionary", {"fullyCompleted", "startDate"})
            .keyPathsForValuesAffecting("startAfter", {"noEarlierThanConstrainedTaskEnd", "noEarlierThanConstraintDate"})
            .keyPathsForValuesAffecting("endAfter", {"noEarlierThanConstrainedTaskEnd", "noEarlierThanConstraintDate"})
            .keyPathsForValuesAffecting("startBefore", {"noLaterThanConstrainedTaskEnd", "noLaterThanConstraintDate"})
            .keyPathsForValuesAffecting("endBefore", {"noLaterThanConstrainedTaskEnd", "noLaterThanConstraintDate"})
            .build();
    return table;
}

ZKTask::ZKTask() : engine_(std::make_unique<ZKTaskEngineState>()) {}

ZKTask::~ZKTask() = default;

// A chunk cut from a task shares the task's work, not what belongs to the
// task as a whole (its links, note, locks) or to another chunk (its
// resources): the split and levelling code give each chunk those it must
// have once it exists.
Ref<ZKTask> ZKTask::copyForSplitChunk() const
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
    if (ZKProjectItem::isGroup() && !isSplitTask_)
        task->ZKProjectItem::setIsGroup(true);
    return task;
}

// --- Identity

std::string ZKTask::title() const
{
    if (isSplitChunk()) {
        if (Ref<ZKTask> split = parentTask()) {
            const long rank = childrenRank();
            return formatLocalized(localizedModelText("%@ #%d"), {split->title(), std::to_string(rank + 1)});
        }
    }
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
    if (isSplitTask_ && children()) {
        const Items chunks = *children();
        for (const auto& chunk : chunks)
            chunk->setTitle(title);
    }
    titleDidChange();
    if (UndoManager* undo = undoManager())
        undo->setActionName(localizedModelText("Set Title"));
}

std::optional<std::string> ZKTask::fullTitle() const
{
    Ref<ZKTask> p = parentTask();
    if (!p)
        return std::nullopt;
    // A chunk's full title skips its split task.
    Ref<ZKTask> above = isSplitChunk() ? p->parentTask() : p;
    std::optional<std::string> parentTitle = above ? above->fullTitle() : std::nullopt;
    if (!parentTitle)
        return title();
    return formatLocalized(localizedModelText("%@ : %@"), {*parentTitle, title()});
}

Ref<ZKTask> ZKTask::longTitledChild() const
{
    // Characters, not bytes: a title of 256 letters in any script counts.
    size_t length = 0;
    for (unsigned char c : title())
        length += (c & 0xC0) != 0x80;
    if (length >= 256)
        return Ref<ZKTask>(const_cast<ZKTask*>(this));
    if (const auto& items = children()) {
        for (const auto& child : *items) {
            if (const auto* subtask = dynamic_cast<const ZKTask*>(child.get())) {
                if (Ref<ZKTask> found = subtask->longTitledChild())
                    return found;
            }
        }
    }
    return nullptr;
}

ZKObject::KeySet ZKTask::baseAttributeIdentifiers() const
{
    KeySet keys = ZKProjectItem::baseAttributeIdentifiers();
    keys.insert("title");
    return keys;
}

std::string ZKTask::objectDescription() const
{
    return formatLocalized(localizedModelText("%@ %@"), {localizedModelText("Task"), title()});
}

std::string ZKTask::attachmentSubdirectoryName() const
{
    return "task" + std::to_string(objectId());
}

std::string ZKTask::subclassLocalizedTypeForUndo() const
{
    const std::string word = localizedModelText("Task (for undo/redo only)");
    return word == "Task (for undo/redo only)" ? localizedModelText("Task") : word;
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

bool ZKTask::isUserDataKey(std::string_view key) const
{
    ZKProject* p = project();
    return p && p->taskUserDataKeySet().contains(key);
}

// --- Tree

Ref<ZKTask> ZKTask::parentTask() const
{
    // Tasks hold only tasks as children (childTasks reads them so), so a
    // task's parent is a task: asked for every limit, it is not checked at
    // run time.
    ZKProjectItem* parent = parentPeek();
    assert(!parent || dynamic_cast<ZKTask*>(parent));
    return Ref<ZKTask>(static_cast<ZKTask*>(parent));
}

// --- Kind

// setTaskType and the other changes of kind live in ZKTaskSplits.cpp, the
// schedule type in ZKTaskScheduling.cpp.

// --- Work

void ZKTask::setQueuedSchedulingRecomputation(bool queued)
{
    setFlag(QueuedSchedulingRecomputationFlag, queued);
}

std::vector<Ref<ZKResource>> ZKTask::assignedSpecificResources() const
{
    return assignedResources();
}

} // namespace zk
