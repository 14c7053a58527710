// The task dictionaries of the legacy archive, the task archive and its two
// readers: re-creating tasks and rebuilding a baseline from plan dates.

#include "App/ZKLegacyArchive.h"
#include "App/ZKLegacyArchiveValues.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/XML/ZKObjectXML.h"

#include <algorithm>
#include <cmath>

namespace zk {

using namespace legacy;

namespace {

bool inSet(const ZKLegacyArchive::TaskSet* set, const Ref<ZKTask>& task)
{
    return set && task && set->count(task) != 0;
}

std::string idText(const Value& value)
{
    return value.isString() ? value.stringValue() : std::to_string(value.integerValue());
}

// A prerequisite entry in the form the reader takes: the kind, and the lead
// as working seconds or, with "leadPercentage", as a fraction.
ValueDictionary prerequisiteEntry(const ZKDependency& link, const ZKTask& prerequisite)
{
    ValueDictionary entry;
    entry["id"] = Value(prerequisite.objectId());
    entry["kind"] = Value(link.dependencyKind());
    if (link.leadTimeIsPercentage()) {
        entry["leadPercentage"] = Value("YES");
        entry["leadTimeSeconds"] = Value(double(link.leadTimePercentage()) / 100.0);
    } else if (const Ref<ZKDuration>& lead = link.leadTimeDuration()) {
        // An elapsed lead of days or more has no working seconds; the old
        // form cannot carry it and it is written as no lead.
        entry["leadTimeSeconds"] = Value(double(lead->workSeconds().value_or(0)));
    }
    return entry;
}

} // namespace

ValueDictionary ZKLegacyArchive::taskArchiveDictionary(ZKTask& task, ZKScenario* comparisonScenario,
                                                       const TaskSet* forTaskSet) const
{
    ValueDictionary dict = itemArchiveDictionary(task);
    const auto date = [&](const Ref<ZKDateTime>& d) { return Value(task.archiveStringForDate(*d)); };
    Ref<ZKScenario> scenario = task.scenario();
    // The root's title is the project's title.
    if (scenario && scenario->rootTask().get() == &task && scenario->project())
        dict["task"] = Value(scenario->project()->title());
    else if (!task.title().empty())
        dict["task"] = Value(task.title());
    if (task.resourceLeveledDate())
        dict["desiredStart"] = date(task.resourceLeveledDate());
    if (task.priority() != 0)
        dict["priority"] = Value(task.priority());

    const double divisor = task.totalUnitEfficiencyAssigned() != 0 ? task.totalUnitEfficiencyAssigned() : 1.0;
    if (task.isMilestone()) {
        dict["effort"] = Value(task.effort());
        if (task.completed() != 0)
            dict["completionPercentage"] = Value(task.completed());
    } else if (!task.isGroup()) {
        dict["workTime"] = Value(task.effort() / divisor / 3600);
        dict["workSeconds"] = Value(task.effort() / divisor);
        if (task.effortDone() != 0) {
            dict["doneSeconds"] = Value(task.effortDone() / divisor);
            dict["workDone"] = Value(task.effortDone() / divisor / 3600);
            dict["effortDone"] = Value(task.effortDone());
        }
        dict["effort"] = Value(task.effort());
    }
    if (task.startLockedDate())
        dict["lockedStartDate"] = date(task.startLockedDate());
    if (task.endLockedDate())
        dict["lockedEndDate"] = date(task.endLockedDate());
    if (const Ref<ZKDateTime>& net = task.noEarlierThanConstraintDate()) {
        Ref<ZKDateTime> start = task.noEarlierThanConstrainedTaskEnd() != 0 ? task.startDateForEndDate(net) : net;
        if (start)
            dict["startConstraintDate"] = date(start);
    }
    if (const Ref<ZKDateTime>& nlt = task.noLaterThanConstraintDate()) {
        Ref<ZKDateTime> end = task.noLaterThanConstrainedTaskEnd() == 1 ? nlt : task.endDateForStartDate(nlt);
        if (end)
            dict["endConstraintDate"] = date(end);
    }
    if (comparisonScenario) {
        if (Ref<ZKTask> planned = comparisonScenario->taskWithIdentifier(task.objectId())) {
            if (Ref<ZKDateTime> start = planned->startDate())
                dict["startPlanDate"] = Value(planned->archiveStringForDate(*start));
            if (Ref<ZKDateTime> end = planned->endDate())
                dict["endPlanDate"] = Value(planned->archiveStringForDate(*end));
        }
    }
    if (task.resourceAssignmentType() != 0)
        dict["isEffortFixed"] = Value(false);
    if (task.staticCost() != 0)
        dict["staticCost"] = Value(task.staticCost());
    if (forTaskSet) {
        if (std::optional<TaskSet> controlling = task.controllingDependencyTasks()) {
            const bool shared = std::any_of(controlling->begin(), controlling->end(),
                                            [&](const Ref<ZKTask>& t) { return forTaskSet->count(t) != 0; });
            if (!shared)
                if (Ref<ZKTask> self = Ref<ZKTask>(&task); Ref<ZKDateTime> start = self->startDate())
                    dict["forcedStart"] = date(start);
        }
    }
    if (task.children()) {
        ValueArray ids;
        for (const Ref<ZKProjectItem>& child : *task.children())
            ids.push_back(Value(child->objectId()));
        dict["children"] = Value(std::move(ids));
    }
    if (!task.prerequisites().empty()) {
        std::vector<std::pair<Ref<ZKTask>, Ref<ZKDependency>>> links;
        for (const Ref<ZKDependency>& link : task.prerequisites()) {
            Ref<ZKTask> pre = link->prerequisite();
            if (inSet(forTaskSet, pre))
                links.emplace_back(pre, link);
        }
        std::stable_sort(links.begin(), links.end(),
                         [](const auto& a, const auto& b) { return a.first->objectId() < b.first->objectId(); });
        ValueArray entries;
        for (const auto& [pre, link] : links)
            entries.push_back(Value(prerequisiteEntry(*link, *pre)));
        dict["prerequisites"] = Value(std::move(entries));
    }
    if (!task.assignments().empty()) {
        ValueArray entries;
        for (const Ref<ZKAssignment>& assignment : task.assignments())
            entries.push_back(Value(assignment->archiveDictionary()));
        dict["assignments"] = Value(std::move(entries));
    }
    dict["taskType"] = Value(int64_t(task.taskType()));
    return dict;
}

// The largest effort a task holds (seconds), as the effort setter cuts it.
constexpr double maximumLegacyEffort = 691200000;

double ZKLegacyArchive::workIn(const ZKTask& task, const ValueDictionary& archive, std::string_view key) const
{
    const Value* entry = entryIn(archive, key);
    if (!entry)
        return 0;
    const double seconds = entry->isNumber() ? entry->doubleValue() : std::nan("");
    if (!std::isfinite(seconds) || seconds < 0) {
        logLine("task '" + task.title() + "': " + std::string(key) + " " +
                (entry->isNumber() ? std::to_string(seconds) : std::string("(not a number)")) +
                " is no amount of work; it is read as 0");
        return 0;
    }
    if (seconds > maximumLegacyEffort) {
        logLine("task '" + task.title() + "': " + std::string(key) + " " + std::to_string(seconds) +
                " seconds is more work than a task holds; it is cut to the most it holds");
        return maximumLegacyEffort;
    }
    return seconds;
}

void ZKLegacyArchive::loadTaskAttributes(ZKTask& task, const ValueDictionary& archive) const
{
    task.setIsLoading(true);
    loadItemAttributes(task, archive);
    task.setTitle(stringIn(archive, "task").value_or(std::string()));
    task.setPriority(int32In(archive, "priority", 0));
    if (const Value* type = entryIn(archive, "taskType"); type && type->isNumber()) {
        const int64_t value = type->integerValue();
        // Kinds beyond hammock are not tasks this model knows.
        if (value >= 0 && value <= 3)
            task.setTaskType(uint64_t(value));
    }
    const bool group = task.taskType() == 2 || entryIn(archive, "children");
    if (group) {
        task.setIsGroup(true);
    } else {
        task.setEffort(workIn(task, archive, "effort"));
        task.setEffortDone(workIn(task, archive, "effortDone"));
        if (task.effort() == 0) {
            task.setCompleted(double(std::clamp(floatIn(archive, "completionPercentage", 0), 0.0f, 1.0f)));
            task.setTaskType(ZKTask::Milestone);
        }
    }
    const auto date = [&](std::string_view key) -> Ref<ZKDateTime> {
        std::optional<std::string> text = stringIn(archive, key);
        if (!text || text->empty())
            return nullptr;
        Ref<ZKDateTime> read = ZKTask::dateForArchiveString(*text);
        if (read && ZKIsPlanDate(*read))
            return read;
        logLine("task '" + task.title() + "': " + std::string(key) + " \"" + *text + "\" " +
                (read ? std::string("lies outside ") + ZKPlanDateRangeText : std::string("is no date")) +
                "; it is ignored");
        return nullptr;
    };
    if (Ref<ZKDateTime> leveled = date("desiredStart"))
        task.setResourceLeveledDate(leveled);
    if (Ref<ZKDateTime> start = date("startConstraintDate")) {
        task.setNoEarlierThanConstraintDate(start);
        task.setNoEarlierThanConstrainedTaskEnd(0);
    }
    if (Ref<ZKDateTime> end = date("endConstraintDate")) {
        task.setNoLaterThanConstraintDate(end);
        task.setNoLaterThanConstrainedTaskEnd(1);
    }
    Ref<ZKDateTime> locked = date("lockedStartDate");
    if (!locked && !entryIn(archive, "lockedStartDate"))
        locked = date("forcedStart");
    if (locked) {
        if (task.isGroup()) {
            task.setNoEarlierThanConstraintDate(locked);
            task.setNoEarlierThanConstrainedTaskEnd(0);
        } else {
            task.setStartLockedDate(locked);
        }
    } else if (!entryIn(archive, "lockedStartDate") && !entryIn(archive, "forcedStart") && !task.isGroup()) {
        if (Ref<ZKDateTime> end = date("lockedEndDate"))
            task.setEndLockedDate(end);
    }
    if (boolIn(archive, "isEffortFixed", true))
        task.setResourceAssignmentType(0);
    task.setStaticCost(double(floatIn(archive, "staticCost", 0)));
    task.setIsLoading(false);
}

void ZKLegacyArchive::loadTaskRelationships(ZKTask& task, const ValueDictionary& archive,
                                            const ResourceMapping* resourceMapping, bool relateToNewObjectsOnly)
{
    loadItemRelationships(task, archive);
    task.setIsLoading(true);
    Ref<ZKScenario> scenario = task.scenario();
    ZKDifferenceEngine* taskEngine = scenario ? scenario->taskDifferenceEngine() : nullptr;
    ZKDifferenceEngine* resourceEngine = scenario ? scenario->resourceDifferenceEngine() : nullptr;
    const auto lookUpTask = [&](const Value& id) -> Ref<ZKTask> {
        if (!id.isNumber())
            return nullptr;
        if (auto it = translatedTasks_.find(id.integerValue()); it != translatedTasks_.end())
            return it->second;
        if (relateToNewObjectsOnly || !taskEngine)
            return nullptr;
        return dynamicRefCast<ZKTask>(taskEngine->objectWithId(id.integerValue()));
    };
    const auto lookUpResource = [&](const Value& id) -> Ref<ZKResource> {
        if (!id.isNumber())
            return nullptr;
        if (auto it = translatedResources_.find(id.integerValue()); it != translatedResources_.end())
            return it->second;
        if (relateToNewObjectsOnly || !resourceEngine)
            return nullptr;
        return dynamicRefCast<ZKResource>(resourceEngine->objectWithId(id.integerValue()));
    };

    if (const Value* children = entryIn(archive, "children")) {
        task.setIsGroup(true);
        for (const Value& id : children->arrayValue()) {
            Ref<ZKTask> child = lookUpTask(id);
            if (!child) {
                if (!relateToNewObjectsOnly || translatedTasks_.empty() || id.isNumber())
                    logLine("task '" + task.title() + "' should have child with id of " + idText(id)
                            + ", but that id doesn't exist");
                continue;
            }
            if (child->parentTask() || child.get() == &task || child == scenario->rootTask()
                || task.isAncestor(child.get())) {
                logLine("task '" + child->title() + "' has multiple parents");
                continue;
            }
            if (!task.canHoldChildWithinOutlineDepth(*child)) {
                if (outlineDepthCuts_++ == 0)
                    firstOutlineDepthCut_ = child->title();
                continue;
            }
            task.addChildTask(child);
        }
    }

    if (const Value* prerequisites = entryIn(archive, "prerequisites")) {
        Ref<ZKTask> self(&task);
        for (const Value& entry : prerequisites->arrayValue()) {
            if (!entry.isDictionary() || entry.contains("isResource"))
                continue;
            Ref<ZKTask> pre = lookUpTask(entry["id"]);
            if (!pre || pre == self) {
                logLine("task '" + task.title() + "' should have prerequisite with id of " + idText(entry["id"])
                        + ", but that id doesn't exist");
                continue;
            }
            Ref<ZKDependency> ghost = ZKDependency::ghostDependencyWithPrerequisite(pre, self, ZKDependency::FinishToStart);
            if (!ghost)
                continue;
            ghost->loadFromArchiveDictionary(entry.dictionaryValue());
            // A lead the model cannot hold is read as none; said here as the
            // XML reader says it.
            if (const Value& lead = entry["leadTimeSeconds"]; lead.isNumber()) {
                const double seconds = lead.doubleValue();
                if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.0e15)
                    logLine("task '" + task.title() + "': the lead of its link from '" + pre->title() + "' (" +
                            std::to_string(seconds) + ") is no lead the plan can hold; the link has no lead");
            }
            Ref<ZKDependency> existing = task.prerequisiteForTask(*pre);
            if (existing && existing->prerequisiteAlignedToEnd() == ghost->prerequisiteAlignedToEnd()
                && existing->dependentAlignedToEnd() == ghost->dependentAlignedToEnd())
                continue;
            ghost->instantiate();
        }
    }

    if (const Value* assignments = entryIn(archive, "assignments")) {
        Ref<ZKTask> self(&task);
        const ValueArray& list = assignments->arrayValue();
        for (size_t i = 0; i < list.size(); ++i) {
            const Value& element = list[i];
            if (element.isDictionary()) {
                const Value& id = element["id"];
                Ref<ZKResource> resource;
                if (resourceMapping) {
                    if (auto it = resourceMapping->find(id.integerValue()); id.isNumber() && it != resourceMapping->end())
                        resource = it->second;
                } else {
                    resource = lookUpResource(id);
                }
                if (!resource) {
                    logLine("task '" + task.title() + "' should have assignment with resource id of " + idText(id)
                            + ", but that id doesn't exist");
                    continue;
                }
                if (Ref<ZKAssignment> assignment = ZKAssignment::assignmentWithTask(self, 1.0, resource))
                    assignment->loadFromArchiveDictionary(element.dictionaryValue());
                continue;
            }
            // The oldest form: resource identifier and units in turn. A
            // trailing identifier without units is dropped.
            if (i + 1 >= list.size()) {
                logLine("task '" + task.title() + "' has an assignment of resource id " + idText(element)
                        + " without units");
                break;
            }
            const Value& unitsValue = list[++i];
            float units = unitsValue.isString() ? float(std::strtod(unitsValue.stringValue().c_str(), nullptr))
                                                : unitsValue.floatValue();
            Ref<ZKResource> resource = lookUpResource(element.isString()
                                                          ? Value(int64_t(std::strtoll(element.stringValue().c_str(), nullptr, 10)))
                                                          : element);
            if (!resource) {
                logLine("task '" + task.title() + "' should have assignment with resource id of " + idText(element)
                        + ", but that id doesn't exist");
                continue;
            }
            if (std::isfinite(units) && units > 0)
                ZKAssignment::assignmentWithTask(self, double(units), resource);
            else
                logLine("task '" + task.title() + "' has an assignment of resource id " + idText(element) +
                        " with units that are not positive; it is left out");
        }
    }

    if (loadingVersion_ <= 1 && !task.isGroup()) {
        const double divisor = task.totalUnitEfficiencyAssigned() != 0 ? task.totalUnitEfficiencyAssigned() : 1.0;
        double effort = 0;
        double done = 0;
        bool doneSet = true;
        if (entryIn(archive, "workSeconds")) {
            effort = double(floatIn(archive, "workSeconds", 0)) * divisor;
            done = double(floatIn(archive, "doneSeconds", 0)) * divisor;
        } else {
            effort = double(floatIn(archive, "workTime", 0) * 3600.0f) * divisor;
            if (entryIn(archive, "completed")) {
                doneSet = false;
            } else {
                done = divisor * double(floatIn(archive, "workDone", 0) * 3600.0f);
            }
        }
        if (std::isfinite(effort) && effort >= 0)
            task.setEffort(effort);
        if (doneSet) {
            if (std::isfinite(done) && done >= 0)
                task.setEffortDone(done);
        } else {
            task.setCompleted(double(std::clamp(floatIn(archive, "completed", 0), 0.0f, 1.0f)));
        }
        if (task.effort() > 0)
            task.setTaskType(ZKTask::StandardTask);
    }

    if (task.startLockedDate() && entryIn(archive, "lockedEndDate"))
        task.setIsEndDateLocked(true);
    task.setIsLoading(false);
}

std::optional<ValueDictionary> ZKLegacyArchive::archiveForTaskSet(const TaskSet& tasks,
                                                                  ZKScenario* withComparisonScenario) const
{
    if (tasks.empty())
        return std::nullopt;
    std::vector<Ref<ZKTask>> sorted(tasks.begin(), tasks.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return a->objectId() < b->objectId(); });
    ValueArray entries;
    for (const Ref<ZKTask>& task : sorted)
        entries.push_back(Value(taskArchiveDictionary(*task, withComparisonScenario, &tasks)));
    ZKProjectItem::Items items(sorted.begin(), sorted.end());
    ValueArray top;
    for (const Ref<ZKProjectItem>& item : ZKProjectItem::topLevelItemsForItems(items))
        top.push_back(Value(item->objectId()));
    ValueDictionary archive;
    archive["tasks"] = Value(std::move(entries));
    archive["topTasks"] = Value(std::move(top));
    if (Ref<ZKScenario> scenario = sorted.back()->scenario()) {
        archive["uuid"] = Value(scenario->scenarioUUID());
        if (Ref<ZKDateTime> start = scenario->startDate(); start && !scenario->hasGenericDates())
            archive["_scenarioStart"] = Value(sorted.back()->archiveStringForDate(*start));
    }
    return archive;
}

std::vector<Ref<ZKTask>> ZKLegacyArchive::unarchiveTasks(const ValueDictionary& archive,
                                                         const ResourceMapping* resourceMapping,
                                                         TaskMapping* taskMapping, ZKScenario& intoScenario)
{
    return unarchiveTasks(archive, resourceMapping, taskMapping, intoScenario, std::nullopt);
}

std::vector<Ref<ZKTask>> ZKLegacyArchive::unarchiveTasks(const ValueDictionary& archive,
                                                         const ResourceMapping* resourceMapping,
                                                         TaskMapping* taskMapping, ZKScenario& intoScenario,
                                                         std::optional<int64_t> rootTaskId)
{
    ZKDifferenceEngine* engine = intoScenario.taskDifferenceEngine();
    std::optional<std::string> uuid = stringIn(archive, "uuid");
    std::optional<std::string> sourceStart = stringIn(archive, "_scenarioStart");
    bool onlyNew = false;
    int64_t dayShift = 0;
    if (uuid && *uuid != intoScenario.scenarioUUID()) {
        onlyNew = true;
        const bool generic = intoScenario.hasGenericDates();
        if ((generic && sourceStart) || (!generic && !sourceStart)) {
            Ref<ZKDateTime> source = sourceStart ? ZKTask::dateForArchiveString(*sourceStart) : nullptr;
            if (!source)
                source = ZKScenario::genericStartDate();
            if (Ref<ZKDateTime> target = intoScenario.startDate(); target && source)
                dayShift = target->dayNumber() - source->dayNumber();
        }
    }

    translatedTasks_.clear();
    std::vector<std::pair<Ref<ZKTask>, const ValueDictionary*>> made;
    const Value* entries = entryIn(archive, "tasks");
    if (entries) {
        for (const Value& entry : entries->arrayValue()) {
            if (!entry.isDictionary())
                continue;
            const ValueDictionary& dict = entry.dictionaryValue();
            const int64_t id = int32In(dict, "objectId", 0);
            if (rootTaskId && id == *rootTaskId) {
                Ref<ZKTask> root = intoScenario.rootTask();
                if (!root || translatedTasks_.count(id))
                    continue;
                root->setIsLoading(true);
                loadItemAttributes(*root, dict);
                root->setObjectId(-1);
                root->setTitle(stringIn(dict, "task").value_or(std::string()));
                root->setIsLoading(false);
                translatedTasks_[id] = root;
                made.emplace_back(root, &dict);
                continue;
            }
            const bool taken = id == 0 || id == -1 || translatedTasks_.count(id)
                || (engine && engine->objectWithId(id));
            if (taken && intoScenario.isLoading())
                continue;
            Ref<ZKTask> task = make<ZKTask>();
            loadTaskAttributes(*task, dict);
            if (dayShift != 0)
                task->projectStartWillChangeBy(dayShift);
            // An identifier already in use gets a fresh one; links name the
            // archived identifier and find the task through the translation.
            task->setObjectId(taken ? 0 : id);
            task->setScenario(&intoScenario);
            if (id != 0)
                translatedTasks_[id] = task;
            if (taskMapping)
                (*taskMapping)[id] = task;
            made.emplace_back(task, &dict);
        }
    }
    outlineDepthCuts_ = 0;
    for (const auto& [task, dict] : made) {
        if (task == intoScenario.rootTask()) {
            // The root keeps only its children from the archive.
            ValueDictionary links;
            if (const Value* children = entryIn(*dict, "children"))
                links["children"] = *children;
            loadTaskRelationships(*task, links, resourceMapping, onlyNew);
            continue;
        }
        loadTaskRelationships(*task, *dict, resourceMapping, onlyNew);
    }
    if (outlineDepthCuts_ > 0)
        logLine(std::to_string(outlineDepthCuts_) + " tasks would lie more than " +
                std::to_string(ZKProjectItem::maximumOutlineDepth) + " levels deep (the first: '" +
                firstOutlineDepthCut_ + "'); they are not placed under their groups");

    std::vector<Ref<ZKTask>> result;
    if (const Value* top = entryIn(archive, "topTasks")) {
        for (const Value& id : top->arrayValue()) {
            if (!id.isNumber())
                continue;
            auto it = translatedTasks_.find(id.integerValue());
            Ref<ZKTask> task = it != translatedTasks_.end() ? it->second : nullptr;
            if (!task && !onlyNew && engine)
                task = dynamicRefCast<ZKTask>(engine->objectWithId(id.integerValue()));
            if (task)
                result.push_back(task);
        }
    }
    translatedTasks_.clear();
    return result;
}

void ZKLegacyArchive::unarchiveBaseline(const ValueDictionary& archive, ZKScenario& inScenario) const
{
    ZKDifferenceEngine* engine = inScenario.taskDifferenceEngine();
    Ref<ZKTask> root = inScenario.rootTask();
    if (!engine || !root)
        return;
    std::vector<Ref<ZKTask>> keep;
    std::unordered_set<const ZKTask*> kept;
    const auto keepTask = [&](const Ref<ZKTask>& task) {
        if (kept.insert(task.get()).second)
            keep.push_back(task);
    };
    const Value* entries = entryIn(archive, "tasks");
    for (const Value& entry : entries ? entries->arrayValue() : ValueArray()) {
        if (!entry.isDictionary())
            continue;
        const ValueDictionary& dict = entry.dictionaryValue();
        const int64_t id = int32In(dict, "objectId", 0);
        Ref<ZKTask> task = id == -1 ? nullptr : dynamicRefCast<ZKTask>(engine->objectWithId(id));
        if (!task || task == root)
            continue;
        std::optional<std::string> startText = stringIn(dict, "startPlanDate");
        std::optional<std::string> endText = stringIn(dict, "endPlanDate");
        Ref<ZKDateTime> start = startText ? ZKTask::dateForArchiveString(*startText) : nullptr;
        Ref<ZKDateTime> end = endText ? ZKTask::dateForArchiveString(*endText) : nullptr;
        if (!start || !end || start->compare(*end) > 0)
            continue;
        task->setIsLoading(true);
        task->setStartLockedDate(nullptr);
        const ZKTask::Dependencies links = task->prerequisites();
        for (const Ref<ZKDependency>& link : links)
            link->remove();
        task->setResourceLeveledDate(nullptr);
        task->setNoLaterThanConstraintDate(nullptr);
        task->setNoLaterThanConstrainedTaskEnd(1);
        task->setNoEarlierThanConstraintDate(start);
        task->setNoEarlierThanConstrainedTaskEnd(0);
        bool dropped = false;
        if (!task->isGroup()) {
            Ref<ZKDateTime> computed = task->startDate();
            if (!computed || computed->compare(*start) != 0) {
                const Ref<ZKSchedule> allHours = ZKSchedule::allHours();
                bool assigned = false;
                for (const Ref<ZKAssignment>& assignment : task->assignments()) {
                    if (Ref<ZKResource> resource = assignment->resource()) {
                        resource->copySchedule(*allHours);
                        assigned = true;
                    }
                }
                if (!assigned)
                    inScenario.copySchedule(*allHours);
                task->invalidateStartDate();
                task->invalidateCurrentStartLimit();
            }
            Ref<ZKDateTime> now = task->startDate();
            if (now && now->compare(*end) > 0)
                dropped = true;
            else
                task->setEndDate(end);
        }
        task->setIsLoading(false);
        if (dropped)
            continue;
        if (std::optional<ZKProjectItem::Items> path = task->ancestryPath()) {
            for (const Ref<ZKProjectItem>& item : *path)
                if (Ref<ZKTask> t = dynamicRefCast<ZKTask>(item))
                    keepTask(t);
        }
        keepTask(task);
    }
    keepTask(root);
    root->removeTasksAbsentFromSet(keep);
}

} // namespace zk
