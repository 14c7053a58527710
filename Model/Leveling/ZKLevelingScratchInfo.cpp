#include "Model/Leveling/ZKLevelingScratchInfo.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

// --- The scenario's hold on the scratch state

Ref<ZKLevelingScratchInfo> ZKScenario::levelingInfo() const
{
    return Ref<ZKLevelingScratchInfo>(static_cast<ZKLevelingScratchInfo*>(levelingInfo_.get()));
}

void ZKScenario::setLevelingInfo(Ref<ZKLevelingScratchInfo> info)
{
    levelingInfo_ = std::move(info);
}

// --- Records

template <class V>
void ZKLevelingScratchInfo::TaskTable<V>::addIfAbsent(const Ref<ZKTask>& task, V value)
{
    if (contains(*task))
        return;
    index.emplace(task.get(), entries.size());
    entries.emplace_back(task, std::move(value));
}

template <class V>
void ZKLevelingScratchInfo::TaskTable<V>::set(const Ref<ZKTask>& task, V value)
{
    auto it = index.find(task.get());
    if (it != index.end()) {
        entries[it->second].second = std::move(value);
        return;
    }
    index.emplace(task.get(), entries.size());
    entries.emplace_back(task, std::move(value));
}

namespace {

// A detached chunk with the chunk's own values, its locks, constraint dates
// and levelled date: what makes the split task's sums, constraints and
// positions come back when it is split again with such chunks.
Ref<ZKTask> detachedChunkLike(const ZKTask& chunk)
{
    Ref<ZKTask> copy = chunk.copyForSplitChunk();
    copy->setStartLockedDate(chunk.startLockedDate());
    copy->setEndLockedDate(chunk.endLockedDate());
    copy->setNoEarlierThanConstraintDate(chunk.noEarlierThanConstraintDate());
    copy->setNoLaterThanConstraintDate(chunk.noLaterThanConstraintDate());
    copy->setResourceLeveledDate(chunk.resourceLeveledDate());
    return copy;
}

void rebuildAssignments(const Ref<ZKTask>& task, const std::string& text)
{
    const ZKAssignment::List current = task->assignments();
    for (auto it = current.rbegin(); it != current.rend(); ++it)
        (*it)->remove();
    ZKAssignment::assignmentsForChangelogString(text, task);
}

} // namespace

ZKLevelingScratchInfo::ChunkCopies ZKLevelingScratchInfo::chunkCopiesOfTask(const ZKTask& splitTask)
{
    ChunkCopies copies;
    for (const auto& chunk : splitTask.childTasks())
        copies.push_back(detachedChunkLike(*chunk));
    return copies;
}

ZKAssignment::List ZKLevelingScratchInfo::recordedAssignmentsOfTask(const ZKTask& task)
{
    if (task.isSplitTask()) {
        const std::vector<Ref<ZKTask>> chunks = task.childTasks();
        return chunks.empty() ? ZKAssignment::List() : chunks.front()->assignments();
    }
    return task.assignments();
}

bool ZKLevelingScratchInfo::anyGroupResource(const ZKAssignment::List& assignments)
{
    return std::any_of(assignments.begin(), assignments.end(), [](const Ref<ZKAssignment>& assignment) {
        Ref<ZKResource> resource = assignment->resource();
        return resource && resource->isGroup();
    });
}

bool ZKLevelingScratchInfo::levelsAutomatically() const
{
    Ref<ZKScenario> scenario = nonretainedScenario_.lock();
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project && project->autoLevelResources();
}

// --- Creation

ZKLevelingScratchInfo::ZKLevelingScratchInfo(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks)
    : nonretainedScenario_(&scenario)
{
    const bool tellChangeTracking = !levelsAutomatically();
    ZKDifferenceEngine* changeTracking = scenario.taskDifferenceEngine();
    const std::vector<Ref<ZKTask>> candidates = tasks ? *tasks : scenario.allTasks();
    for (const auto& candidate : candidates) {
        if (!candidate || candidate->taskType() != ZKTask::StandardTask)
            continue;
        Ref<ZKTask> task = candidate->isSplitChunk() ? candidate->parentTask() : candidate;
        if (!task)
            continue;
        if (task->isSplitTask()) {
            // Its chunks have been seen through an earlier chunk.
            if (beforeSplits_.contains(*task))
                continue;
            beforeSplits_.set(task, chunkCopiesOfTask(*task));
            // The run moves chunks apart and together; they must not join
            // while it does.
            task->delaySplitRejoining();
        } else if (beforeResourceDates_.contains(*task)) {
            continue;
        }
        if (tellChangeTracking && changeTracking)
            changeTracking->objectWillChange(*task);
        beforeResourceDates_.addIfAbsent(task, task->resourceLeveledDate());
        const ZKAssignment::List assignments = recordedAssignmentsOfTask(*task);
        if (anyGroupResource(assignments))
            beforeAssignments_.set(task, ZKAssignment::changeLogStringForAssignments(assignments));
        effectedTasks_.push_back(task);
    }

    if (const Ref<ZKTask>& root = scenario.rootTask())
        root->clearLevelingForTasks(tasks);

    if (const Ref<ZKResource>& rootResource = scenario.rootResource()) {
        for (const auto& resource : rootResource->allResourcesToIncludeInLeveling()) {
            if (resourceIndex_.count(resource.get()))
                continue;
            // A copy left by a run that never completed would still carry
            // what that run placed; every run starts from the outside load.
            resource->discardLevelingAssignedDates();
            resourceIndex_.emplace(resource.get(), resourceMap_.size());
            resourceMap_.emplace_back(resource, resource->levelingAssignedDates());
        }
    }
}

ZKLevelingScratchInfo::~ZKLevelingScratchInfo() = default;

// --- Assigned dates

Ref<AssignedDates> ZKLevelingScratchInfo::assignedDatesForResource(const ZKResource& resource) const
{
    auto it = resourceIndex_.find(&resource);
    return it == resourceIndex_.end() ? nullptr : resourceMap_[it->second].second;
}

ZKAssignment::List ZKLevelingScratchInfo::loadingAssignmentsForTask(const ZKTask& task)
{
    ZKAssignment::List loading;
    for (const auto& assignment : task.assignments()) {
        if (const auto& specifics = assignment->specificAssignments())
            loading.insert(loading.end(), specifics->begin(), specifics->end());
        else
            loading.push_back(assignment);
    }
    return loading;
}

void ZKLevelingScratchInfo::changeTaskAssignedDates(const ZKTask& task, bool add)
{
    Ref<ZKScenario> scenario = nonretainedScenario_.lock();
    const ZKResource* root = scenario ? scenario->rootResource().get() : nullptr;
    for (const auto& assignment : loadingAssignmentsForTask(task)) {
        Ref<ZKResource> resource = assignment->resource();
        // A group's index carries the load of all its members.
        while (resource && resource.get() != root) {
            if (Ref<AssignedDates> dates = assignedDatesForResource(*resource)) {
                if (add)
                    dates->addAssignment(assignment);
                else
                    dates->removeAssignment(assignment);
            }
            resource = resource->parentResource();
        }
    }
}

void ZKLevelingScratchInfo::addTaskAssignedDates(const ZKTask& task)
{
    changeTaskAssignedDates(task, true);
}

void ZKLevelingScratchInfo::removeTaskAssignedDates(const ZKTask& task)
{
    changeTaskAssignedDates(task, false);
}

void ZKLevelingScratchInfo::newlySplitTask(const Ref<ZKTask>& task)
{
    if (newSplitMembers_.insert(task.get()).second)
        newSplits_.push_back(task);
    removeTaskAssignedDates(*task);
}

bool ZKLevelingScratchInfo::assignedDatesAreValid() const
{
    const Ref<ZKDateTime> from = ZKDateTime::distantPast();
    const Ref<ZKDateTime> to = ZKDateTime::distantFuture();
    return std::all_of(resourceMap_.begin(), resourceMap_.end(), [&](const auto& entry) {
        return entry.second->maxAssignedUnitsFromDate(*from, *to) <= entry.first->unitsAvailable();
    });
}

// --- Group resources

void ZKLevelingScratchInfo::recordSpecificAssignments(ZKAssignment::List assignments,
                                                      const Ref<ZKAssignment>& forGeneralAssignment)
{
    hasSpecificAssignments_ = true;
    forGeneralAssignment->setSpecificAssignments(std::move(assignments));
}

bool ZKLevelingScratchInfo::canSwapOutAssignment(const Ref<ZKAssignment>& assignment) const
{
    return alreadySwappedAssignments_.count(assignment) == 0;
}

void ZKLevelingScratchInfo::swapAssignment(const Ref<ZKAssignment>& assignment, const Ref<ZKAssignment>& forAssignment)
{
    alreadySwappedAssignments_.insert(forAssignment);
    Ref<ZKAssignment> general = assignment->generalAssignment();
    if (!general)
        return;
    Ref<ZKResource> member = forAssignment->resource();
    ZKAssignment::List swapped;
    bool placed = false;
    if (const auto& specifics = general->specificAssignments()) {
        for (const auto& specific : *specifics) {
            if (specific == assignment) {
                swapped.push_back(forAssignment);
                placed = true;
            } else if (specific->resource() != member) {
                swapped.push_back(specific);
            }
        }
    }
    if (!placed)
        swapped.push_back(forAssignment);
    recordSpecificAssignments(std::move(swapped), general);
}

// --- End of the run

void ZKLevelingScratchInfo::levelingComplete()
{
    for (const auto& [resource, dates] : resourceMap_)
        resource->discardLevelingAssignedDates();
    for (const auto& [task, chunks] : beforeSplits_.entries) {
        task->enableSplitRejoining();
        task->willChangeValueForKey("childrenSet");
        task->didChangeValueForKey("childrenSet");
    }
    for (const auto& task : newSplits_) {
        task->willChangeValueForKey("childrenSet");
        task->didChangeValueForKey("childrenSet");
        task->enableSplitRejoining();
    }
    Ref<ZKScenario> scenario = nonretainedScenario_.lock();
    ZKDifferenceEngine* changeTracking = scenario ? scenario->taskDifferenceEngine() : nullptr;
    const bool tellChangeTracking = !levelsAutomatically();
    for (const auto& task : effectedTasks_) {
        afterResourceDates_.addIfAbsent(task, task->resourceLeveledDate());
        const ZKAssignment::List assignments = recordedAssignmentsOfTask(*task);
        if (anyGroupResource(assignments))
            afterAssignments_.set(task, ZKAssignment::changeLogStringForAssignments(assignments));
        if (task->isSplitTask())
            afterSplits_.set(task, chunkCopiesOfTask(*task));
        if (tellChangeTracking && changeTracking)
            changeTracking->objectDidChange(*task);
    }
}

// --- Undo and redo

void ZKLevelingScratchInfo::applyRecord(const SplitRecord& undoSplits, const SplitRecord& splits,
                                        const AssignmentRecord& assignments, const DateRecord& dates)
{
    for (const auto& [task, chunks] : undoSplits.entries) {
        if (task->isSplitTask())
            task->setTaskType(ZKTask::StandardTask, false);
    }
    for (const auto& [task, chunks] : splits.entries) {
        if (task->isSplitTask())
            task->setTaskType(ZKTask::StandardTask, false);
        // Fresh chunks each time: chunks inserted by an earlier replay were
        // deleted with their split since.
        ChunkCopies fresh;
        for (const auto& chunk : chunks)
            fresh.push_back(detachedChunkLike(*chunk));
        task->setTaskType(ZKTask::StandardTask, true, fresh);
    }
    for (const auto& [task, text] : assignments.entries) {
        if (task->isSplitTask()) {
            for (const auto& chunk : task->childTasks())
                rebuildAssignments(chunk, text);
        } else {
            rebuildAssignments(task, text);
        }
    }
    for (const auto& [task, date] : dates.entries)
        task->setResourceLeveledDate(task->isSplitTask() ? nullptr : date);
}

void ZKLevelingScratchInfo::undoLeveling()
{
    replay(false);
}

void ZKLevelingScratchInfo::redoLeveling()
{
    replay(true);
}

// Puts back the state before the run (or after it) without undo steps of
// its own, and registers the opposite replay as the one undo step.
void ZKLevelingScratchInfo::replay(bool levelled)
{
    Ref<ZKScenario> scenario = nonretainedScenario_.lock();
    if (!scenario)
        return;
    UndoManager* undo = scenario->undoManager();
    if (undo)
        undo->disableUndoRegistration();
    if (levelled)
        applyRecord(beforeSplits_, afterSplits_, afterAssignments_, afterResourceDates_);
    else
        applyRecord(afterSplits_, beforeSplits_, beforeAssignments_, beforeResourceDates_);
    if (!undo)
        return;
    undo->enableUndoRegistration();
    Ref<ZKLevelingScratchInfo> self(this);
    registerUndo(undo, scenario, [self, levelled] { self->replay(!levelled); });
}

std::string ZKLevelingScratchInfo::description() const
{
    std::string text;
    for (const auto& [resource, dates] : resourceMap_)
        text += "***** " + resource->name() + " *****\n" + dates->debugDescription() + "\n";
    return text;
}

} // namespace zk
