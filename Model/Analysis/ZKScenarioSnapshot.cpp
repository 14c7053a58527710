#include "Model/Analysis/ZKScenarioSnapshot.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/ZKSchedule.h"

#include <unordered_map>

namespace zk {

// The stored values of one task, as the engine reads them. Dates and
// durations are immutable values, so the snapshot and its copies share them.
struct ZKScenarioSnapshot::TaskRecord {
    int64_t objectId = 0;
    // Index of the parent record; -1 for a top-level task.
    ptrdiff_t parent = -1;
    std::optional<std::string> title;
    int32_t priority = 0;
    uint64_t taskType = ZKTask::StandardTask;
    uint64_t multiResourceWorkType = 0;
    double effort = 0;
    double effortDone = 0;
    double minEffortEstimate = 0;
    double expectedEffortEstimate = 0;
    double maxEffortEstimate = 0;
    int32_t noEarlierThanConstrainedTaskEnd = 0;
    int32_t noLaterThanConstrainedTaskEnd = 1;
    int32_t scheduleType = ZKTask::AsSoonAsPossible;
    int32_t resourceAssignmentType = ZKTask::FixedEffort;
    double staticCost = 0;
    double resourceLevelingDelay = 0;
    bool isSplitTask = false;
    bool isSplitChunk = false;
    bool isSplittableTask = true;
    bool hasChildrenArray = false;
    Ref<ZKDuration> fixedDuration;
    Ref<ZKDateTime> uncompletedStartDate;
    Ref<ZKDateTime> startLockedDate;
    Ref<ZKDateTime> endLockedDate;
    Ref<ZKDateTime> noEarlierThanConstraintDate;
    Ref<ZKDateTime> noLaterThanConstraintDate;
    Ref<ZKDateTime> resourceLeveledDate;
};

namespace {

struct LinkRecord {
    int64_t prerequisite = 0;
    int64_t dependent = 0;
    int32_t kind = ZKDependency::FinishToStart;
    int32_t leadTimePercentage = 0;
    Ref<ZKDuration> leadTimeDuration;
    bool leadTimeIsPercentage = false;
    bool isActive = true;
};

struct AssignmentRecord {
    int64_t task = 0;
    int64_t resource = 0;
    double units = 0;
};

// A detached copy of one top-level resource with its members, and the
// identifiers of the originals in pre-order, to number the copies made
// from it.
struct ResourceTemplate {
    Ref<ZKResource> resource;
    std::vector<int64_t> objectIds;
};

void collectResourceIds(const ZKResource& resource, std::vector<int64_t>& ids)
{
    ids.push_back(resource.objectId());
    for (const auto& member : resource.childResources())
        collectResourceIds(*member, ids);
}

void numberResources(ZKResource& resource, const std::vector<int64_t>& ids, size_t& next)
{
    if (next < ids.size())
        resource.setObjectId(ids[next]);
    ++next;
    for (const auto& member : resource.childResources())
        numberResources(*member, ids, next);
}

} // namespace

struct ZKScenarioSnapshot::Contents {
    // Project settings the engine reads.
    uint16_t minEffortMultiplier = 1;
    uint16_t expectedEffortMultiplier = 4;
    uint16_t maxEffortMultiplier = 1;
    double minimumSplitDuration = 0;
    double criticalPathSlackLimit = 0;
    float effortHoursPerDay = 8;
    float durationHoursPerDay = 8;
    // Scenario settings.
    bool hasFixedEndDate = false;
    Ref<ZKDateTime> fixedDate;  // null: generic dates
    unsigned scheduleGranularity = 0;
    Ref<ZKDateTime> currentEditingDate;
    Ref<ZKSchedule> schedule;
    // The trees; tasks in pre-order.
    std::vector<TaskRecord> tasks;
    std::vector<ResourceTemplate> resources;
    std::vector<LinkRecord> links;
    std::vector<AssignmentRecord> assignments;
};

ZKScenarioSnapshot::ZKScenarioSnapshot(const ZKScenario& scenario)
{
    auto contents = std::make_unique<Contents>();
    if (const ZKProject* project = scenario.project()) {
        contents->minEffortMultiplier = project->minEffortMultiplier();
        contents->expectedEffortMultiplier = project->expectedEffortMultiplier();
        contents->maxEffortMultiplier = project->maxEffortMultiplier();
        contents->minimumSplitDuration = project->minimumSplitDuration();
        contents->criticalPathSlackLimit = project->criticalPathSlackLimit();
        contents->effortHoursPerDay = project->sharedEffortFormatter().hoursPerDay();
        contents->durationHoursPerDay = project->sharedDurationFormatter().hoursPerDay();
    }
    contents->hasFixedEndDate = scenario.hasFixedEndDate();
    contents->fixedDate = scenario.hasGenericDates() ? nullptr : scenario.fixedDate();
    contents->scheduleGranularity = scenario.scheduleGranularity();
    contents->currentEditingDate = scenario.currentEditingDate();
    if (Ref<ZKSchedule> schedule = scenario.schedule())
        contents->schedule = schedule->copy();

    const Ref<ZKTask>& rootTask = scenario.rootTask();
    if (rootTask) {
        for (const auto& child : rootTask->childTasks())
            recordTask(*child, -1, *contents);
    }
    if (const Ref<ZKResource>& rootResource = scenario.rootResource()) {
        for (const auto& resource : rootResource->childResources()) {
            ResourceTemplate entry;
            entry.resource = resource->copy();
            collectResourceIds(*resource, entry.objectIds);
            contents->resources.push_back(std::move(entry));
        }
    }
    contents_ = std::move(contents);
}

ZKScenarioSnapshot::~ZKScenarioSnapshot() = default;

size_t ZKScenarioSnapshot::taskCount() const
{
    return contents_->tasks.size();
}

ZKScenarioSnapshot::TaskRecord ZKScenarioSnapshot::taskRecord(const ZKTask& task, ptrdiff_t parent)
{
    TaskRecord record;
    record.objectId = task.objectId();
    record.parent = parent;
    record.title = task.title_;
    record.priority = task.priority_;
    record.taskType = task.taskType_;
    record.multiResourceWorkType = task.multiResourceWorkType_;
    record.effort = task.effort_;
    record.effortDone = task.effortDone_;
    record.minEffortEstimate = task.minEffortEstimate_;
    record.expectedEffortEstimate = task.expectedEffortEstimate_;
    record.maxEffortEstimate = task.maxEffortEstimate_;
    record.noEarlierThanConstrainedTaskEnd = task.noEarlierThanConstrainedTaskEnd_;
    record.noLaterThanConstrainedTaskEnd = task.noLaterThanConstrainedTaskEnd_;
    record.scheduleType = task.scheduleType_;
    record.resourceAssignmentType = task.resourceAssignmentType_;
    record.staticCost = task.staticCost_;
    record.resourceLevelingDelay = task.resourceLevelingDelay_;
    record.isSplitTask = task.isSplitTask_;
    record.isSplitChunk = task.isSplitChunk();
    record.isSplittableTask = task.isSplittableTask_;
    record.hasChildrenArray = task.children().has_value();
    record.fixedDuration = task.fixedDuration_;
    record.uncompletedStartDate = task.engine_->uncompletedStartDate;
    record.startLockedDate = task.startLockedDate_;
    record.endLockedDate = task.endLockedDate_;
    record.noEarlierThanConstraintDate = task.noEarlierThanConstraintDate_;
    record.noLaterThanConstraintDate = task.noLaterThanConstraintDate_;
    record.resourceLeveledDate = task.resourceLeveledDate_;
    return record;
}

void ZKScenarioSnapshot::recordTask(const ZKTask& task, ptrdiff_t parent, Contents& contents)
{
    const auto index = ptrdiff_t(contents.tasks.size());
    contents.tasks.push_back(taskRecord(task, parent));
    // Links are kept once, with their dependent; assignments with their
    // task (a group's are its leaves').
    for (const auto& link : task.prerequisites()) {
        Ref<ZKTask> prerequisite = link->prerequisite();
        if (!prerequisite)
            continue;
        LinkRecord record;
        record.prerequisite = prerequisite->objectId();
        record.dependent = task.objectId();
        record.kind = link->dependencyKind();
        record.leadTimePercentage = link->leadTimePercentage();
        record.leadTimeDuration = link->leadTimeDuration();
        record.leadTimeIsPercentage = link->leadTimeIsPercentage();
        record.isActive = link->isActiveFlag();
        contents.links.push_back(std::move(record));
    }
    for (const auto& assignment : task.assignments()) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || !assignment->isValid())
            continue;
        contents.assignments.push_back({task.objectId(), resource->objectId(), assignment->unitsAssigned()});
    }
    for (const auto& child : task.childTasks())
        recordTask(*child, index, contents);
}

Ref<ZKTask> ZKScenarioSnapshot::taskFromRecord(const TaskRecord& record)
{
    auto task = make<ZKTask>();
    task->title_ = record.title;
    task->priority_ = record.priority;
    task->taskType_ = record.taskType;
    task->multiResourceWorkType_ = record.multiResourceWorkType;
    task->effort_ = record.effort;
    task->effortDone_ = record.effortDone;
    task->minEffortEstimate_ = record.minEffortEstimate;
    task->expectedEffortEstimate_ = record.expectedEffortEstimate;
    task->maxEffortEstimate_ = record.maxEffortEstimate;
    task->noEarlierThanConstrainedTaskEnd_ = record.noEarlierThanConstrainedTaskEnd;
    task->noLaterThanConstrainedTaskEnd_ = record.noLaterThanConstrainedTaskEnd;
    task->scheduleType_ = record.scheduleType;
    task->resourceAssignmentType_ = record.resourceAssignmentType;
    task->staticCost_ = record.staticCost;
    task->resourceLevelingDelay_ = record.resourceLevelingDelay;
    task->isSplittableTask_ = record.isSplittableTask;
    if (record.isSplitChunk)
        task->taskFlags_ |= ZKTask::IsSplitChunkFlag;
    task->fixedDuration_ = record.fixedDuration;
    task->engine_->uncompletedStartDate = record.uncompletedStartDate;
    task->startLockedDate_ = record.startLockedDate;
    task->endLockedDate_ = record.endLockedDate;
    task->noEarlierThanConstraintDate_ = record.noEarlierThanConstraintDate;
    task->noLaterThanConstraintDate_ = record.noLaterThanConstraintDate;
    task->resourceLeveledDate_ = record.resourceLeveledDate;
    task->setObjectId(record.objectId);
    task->setIsLoading(true);
    if (record.hasChildrenArray)
        task->ZKProjectItem::setIsGroup(true);
    return task;
}

void ZKScenarioSnapshot::markSplitTask(ZKTask& task)
{
    task.isSplitTask_ = true;
}

ZKScenarioCopy ZKScenarioSnapshot::newCopy() const
{
    const Contents& contents = *contents_;
    ZKScenarioCopy copy;
    copy.project = make<ZKProject>(nullptr);
    ZKProject& project = *copy.project;
    project.setMinEffortMultiplier(contents.minEffortMultiplier);
    project.setExpectedEffortMultiplier(contents.expectedEffortMultiplier);
    project.setMaxEffortMultiplier(contents.maxEffortMultiplier);
    project.setMinimumSplitDuration(contents.minimumSplitDuration);
    project.setCriticalPathSlackLimit(contents.criticalPathSlackLimit);
    project.sharedEffortFormatter().setHoursPerDay(contents.effortHoursPerDay);
    project.sharedDurationFormatter().setHoursPerDay(contents.durationHoursPerDay);

    copy.scenario = make<ZKScenario>();
    ZKScenario& scenario = *copy.scenario;
    scenario.setIsLoading(true);
    scenario.setProject(&project);
    if (contents.hasFixedEndDate)
        scenario.setHasFixedEndDate(true);
    if (contents.fixedDate)
        scenario.setFixedDate(contents.fixedDate);
    scenario.setScheduleGranularity(contents.scheduleGranularity);
    if (contents.schedule)
        scenario.copySchedule(*contents.schedule);
    if (contents.currentEditingDate)
        scenario.setCurrentEditingDate(contents.currentEditingDate);

    std::unordered_map<int64_t, Ref<ZKResource>> resources;
    const Ref<ZKResource>& rootResource = scenario.rootResource();
    for (const auto& entry : contents.resources) {
        Ref<ZKResource> resource = entry.resource->copy();
        size_t next = 0;
        numberResources(*resource, entry.objectIds, next);
        rootResource->insertObject(resource, rootResource->countOfChildren());
        std::vector<Ref<ZKResource>> walk{resource};
        while (!walk.empty()) {
            Ref<ZKResource> current = walk.back();
            walk.pop_back();
            resources[current->objectId()] = current;
            for (const auto& member : current->childResources())
                walk.push_back(member);
        }
    }

    const Ref<ZKTask>& rootTask = scenario.rootTask();
    rootTask->setIsLoading(true);
    std::vector<Ref<ZKTask>> tasks;
    tasks.reserve(contents.tasks.size());
    std::unordered_map<int64_t, Ref<ZKTask>> tasksById;
    for (const auto& record : contents.tasks) {
        Ref<ZKTask> task = taskFromRecord(record);
        const Ref<ZKTask>& parent = record.parent < 0 ? rootTask : tasks[size_t(record.parent)];
        parent->insertObject(task, parent->countOfChildren());
        tasksById[record.objectId] = task;
        tasks.push_back(std::move(task));
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (contents.tasks[i].isSplitTask)
            markSplitTask(*tasks[i]);
    }
    // Children come after their parent in pre-order, so going backwards
    // every group sums children that are already complete.
    for (size_t i = tasks.size(); i-- > 0;)
        tasks[i]->setIsLoading(false);
    rootTask->setIsLoading(false);

    for (const auto& record : contents.links) {
        auto prerequisite = tasksById.find(record.prerequisite);
        auto dependent = tasksById.find(record.dependent);
        if (prerequisite == tasksById.end() || dependent == tasksById.end())
            continue;
        auto link = make<ZKDependency>(prerequisite->second, dependent->second, record.kind);
        if (record.leadTimeDuration)
            link->setLeadTimeDuration(record.leadTimeDuration);
        if (record.leadTimeIsPercentage)
            link->setLeadTimePercentage(record.leadTimePercentage);
        link->instantiate();
        if (!record.isActive)
            link->setIsActive(false);
    }
    for (const auto& record : contents.assignments) {
        auto task = tasksById.find(record.task);
        auto resource = resources.find(record.resource);
        if (task == tasksById.end() || resource == resources.end())
            continue;
        make<ZKAssignment>(task->second, record.units, resource->second)->instantiate();
    }

    scenario.setIsLoading(false);
    rootTask->invalidateAllDates();
    return copy;
}

} // namespace zk
