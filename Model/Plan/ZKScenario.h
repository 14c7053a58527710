#pragma once
// One version of a plan: the project's actual scenario (the plan being
// edited) or a baseline kept beside it. The scenario owns the hidden root
// task and root resource under which the task and resource trees hang, the
// difference engines that track and number tasks, resources and its own
// settings, the prototypes new tasks and resources are made from, and the
// queue of tasks waiting for the scheduling engine.
//
// Every task and resource reaches its project, undo manager and work
// schedule through its scenario. Only the actual scenario has an undo
// manager (the document's), observes the document's undo groups and drives
// its own recomputation; baselines register no undo at all.
//
// Ownership: the project owns the scenario through its placeholder and is
// held weakly; tasks and resources hold their scenario weakly.
//
// The services that model objects ask of their scenario are virtual, so
// that tests can stand in a scenario of their own.
//
// The scenario is also the formula calculator's delegate for its tasks: it
// answers the type and value of a column title or custom data key on a task
// and stores computed values as the task's custom data.
//
// The actual scenario is used on the main thread; a copy by one thread at a
// time.

#include "Calc/VCCalcDelegate.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace zk {

class UndoManager;
class VSStyle;
class VSStyleContext;
class VFXMLCursor;
class VFXMLDocument;
class ZKAttachmentArchiveContext;
class ZKModelDocument;
class ZKProject;
class ZKSchedulingEngine;

// Posted with the scenario as object, once per turn of the main queue in
// which the actual scenario's projectDidChange() was called.
extern const std::string ZKProjectDidChangeNotification;
// Posted without object when a scenario is invalidated.
extern const std::string ZKProjectInvalidate;
// Posted with the scenario as object at the end of a recomputation pass
// that started with queued tasks.
extern const std::string ZKScenarioTaskDatesDidChange;

// The name a new item gets among existing names: the name split at its last
// blank into a base and a trailing positive number (none: the whole name and
// 0); when some existing name has that base and number, the base, a blank
// and one more than the highest number any existing name carries with that
// base, but at least `startingAt`; otherwise the name itself.
std::string uniquifyName(const std::string& name, const std::vector<std::string>& names, long long startingAt = 1);
// The same among the names the block answers for the objects.
template <class Object, class NameOf>
std::string uniquifyNameWithObjects(const std::string& name, const std::vector<Object>& objects, NameOf andBlock,
                                    long long startingAt = 1)
{
    std::vector<std::string> names;
    names.reserve(objects.size());
    for (const auto& object : objects)
        names.push_back(andBlock(object));
    return uniquifyName(name, names, startingAt);
}

class ZKScenario : public ZKObject, public VCCalcDelegate {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    // Named the localized "Actual"; no project, roots or engines yet.
    ZKScenario();

    // 1 January 2001, 00:00:00 in the shared calendar, day number 0 by
    // definition (also when the shared zone changes later). Made on first
    // request from calendar components in the shared calendar of that moment
    // and kept for the life of the process.
    static Ref<ZKDateTime> genericStartDate();
    // 5 January 2001, 23:59:59 (day number 4), the Friday of the generic
    // week; made once like genericStartDate().
    static Ref<ZKDateTime> genericEndDate();

    // --- Services for the scenario's objects
    // The document's undo manager for the actual scenario; none for
    // baselines, so that their changes register no undo.
    UndoManager* undoManager() const override;
    // The project that holds the scenario; none before it joins one. The
    // project outlives every call made through this pointer.
    virtual ZKProject* project() const;
    // The project's document, or none.
    virtual ZKModelDocument* document() const;
    // True once the scenario has been invalidated.
    virtual bool isInvalid() const { return isInvalid_; }
    // True while a reader fills the scenario.
    virtual bool isLoading() const { return isLoading_; }
    void setIsLoading(bool isLoading) { isLoading_ = isLoading; }
    // True for the project's actual scenario (not a baseline). Set by the
    // placeholder before the scenario joins its project.
    virtual bool isActualScenario() const { return isActualScenario_; }
    void setIsActualScenario(bool isActual) { isActualScenario_ = isActual; }
    // The project's styles: the context of the plan's named styles, the base
    // style every item style cascades to, and the style of notes. None while
    // the scenario has no project.
    virtual VSStyleContext* styleContext() const;
    virtual Ref<VSStyle> baseStyle() const;
    virtual Ref<VSStyle> noteStyle() const;

    // --- ZKObject
    std::vector<std::string> userDataKeys() const override;
    KeySet userDataKeySet() const override;
    bool isUserDataKey(std::string_view key) const override;
    std::string subclassLocalizedTypeForUndo() const override;
    std::string objectDescription() const override;
    std::string attachmentSubdirectoryName() const override { return "plan"; }
    VDDifferenceEngine* differenceEngine() const override { return metadataDifferenceEngine_.get(); }
    void checkForAttachmentUpdates() override;
    void updateAttachmentsToBaseURL(const std::filesystem::path& url) override;

    // --- Life cycle
    // Joins a project (building new roots and engines) or, with null,
    // leaves it; nothing for the current project.
    void setProject(ZKProject* project);
    // Retires the scenario for good: the roots leave it, the engines forget
    // their objects, ZKProjectInvalidate is posted and the project is left.
    void invalidate();

    // --- Name and identity
    const std::string& name() const { return name_; }
    // Undoable; every placeholder holding this scenario takes the name.
    void setName(const std::string& name);
    // Made on first request.
    const std::string& scenarioUUID() const;
    void setScenarioUUID(std::string uuid) { scenarioUUID_ = std::move(uuid); }
    // Forgets the identity; the next request makes a new one.
    void resetUUID() { scenarioUUID_.clear(); }
    // Membership of the UUID in the user default
    // "ZKPublishingWhiteListPreference" (an array of UUID texts).
    bool isWhiteListedForPublishing() const;
    void setWhiteListedForPublishing(bool whiteListed);

    // --- Dates and schedule (ZKScenarioDates.cpp)
    // The anchor: a fixed start (scheduled forward) or a fixed end
    // (scheduled backward), either a real date or, when none is stored,
    // generic dates counted in working days from the generic week.
    //
    // The stored date; without one the generic end (end-anchored) or the
    // generic start.
    Ref<ZKDateTime> fixedDate() const;
    // setEndDate() when end-anchored, else setStartDate().
    void setFixedDate(Ref<ZKDateTime> date);
    bool hasFixedEndDate() const { return hasFixedEndDate_; }
    // Clears all levelling, gives the prototype task and milestone the
    // matching schedule type and anchors the plan where it now starts or
    // ends (generic plans stay generic).
    void setHasFixedEndDate(bool fixedEnd);
    bool hasGenericDates() const { return !fixedDate_; }
    // Undoable ("Set Generic Dates"). Leaving generic dates anchors the plan
    // at today's start of work.
    void setHasGenericDates(bool generic);
    // End-anchored: the root task's computed start; else the fixed date, or
    // the generic start without one.
    Ref<ZKDateTime> startDate() const;
    // Start-anchored: the root task's computed end (the start while none is
    // computed); else the fixed date, or the generic end without one.
    Ref<ZKDateTime> endDate() const;
    // Anchor the plan at a start or end date; null means generic dates.
    // Undoable. Switching between generic and real dates shifts every task's
    // locked and constraint dates by the days between the old and new
    // anchor, and brings the project's other scenarios along.
    void setStartDate(Ref<ZKDateTime> date);
    void setEndDate(Ref<ZKDateTime> date);
    // The working-day index of a date counted from the reference date (the
    // end date when end-anchored, else the start date), which has index 0.
    int64_t dayIndexOfDate(const ZKDateTime& date) const;
    // The date of a working-day index at the time of day (seconds).
    Ref<ZKDateTime> dateWithDayIndex(int64_t dayIndex, double andTimeOfDay) const;
    // 0 exact, 1 hours, 2 days.
    unsigned scheduleGranularity() const { return scheduleGranularity_; }
    // Undoable; the root resource's schedules invalidate what they derived.
    void setScheduleGranularity(unsigned granularity);
    // The status date: the stored one, else today.
    Ref<ZKDateTime> currentEditingDate() const;
    // Not undoable; asks for levelling and posts
    // ZKProjectDidChangeNotification at once.
    void setCurrentEditingDate(Ref<ZKDateTime> date);
    // The root resource's schedule: the plan's own work schedule.
    Ref<ZKSchedule> schedule() const;
    // Takes a copy of the schedule into the root resource.
    void copySchedule(const ZKSchedule& schedule);

    // --- Roots and engines
    const Ref<ZKTask>& rootTask() const { return rootTask_; }
    const Ref<ZKResource>& rootResource() const { return rootResource_; }
    ZKDifferenceEngine* taskDifferenceEngine() const { return taskDifferenceEngine_.get(); }
    ZKDifferenceEngine* resourceDifferenceEngine() const { return resourceDifferenceEngine_.get(); }
    ZKDifferenceEngine* metadataDifferenceEngine() const { return metadataDifferenceEngine_.get(); }

    // --- Change tracking (ZKScenarioChangeTracking.cpp): commits each
    // engine's current changes into a new historic change set; the user
    // name (none allowed) is given to the changes made from now on.
    void changeTrackingMark() { changeTrackingMarkAsUserName(std::nullopt); }
    void changeTrackingMarkAsUserName(std::optional<std::string> userName);
    static std::optional<std::string> currentChangeTrackingUserName();
    void forgetResolvedChangeHistory();
    // Whether conflicting changes are merged without asking when a change
    // set is saved.
    bool shouldAutoresolveChanges() const { return shouldAutoresolveChanges_; }
    void setShouldAutoresolveChanges(bool autoresolve) { shouldAutoresolveChanges_ = autoresolve; }
    // The scenario's and project's settings as one tracked object of the
    // metadata engine.
    ValueDictionary attributesSnapshot() const override;
    void applyDifferenceAttribute(const Value& value, const std::string& forKey) override;
    std::vector<std::string> orderChangedAttributes(std::vector<std::string> keys, const ValueDictionary& forOldValues,
                                                    const ValueDictionary& newValues) const override;
    // Merges two conflicting values of a settings attribute into `out`;
    // false when the key has no merge.
    static bool automaticallyResolve(Value* out, const Value& attributeValue, const Value& andValue,
                                     std::string_view forKey);
    // A user-data key list as a tracked value ({"k": [keys]}), and back
    // (older forms: none or "" is empty, a text is split at "|").
    static Value attributeValueForUserDataKeys(const std::vector<std::string>& keys);
    static std::vector<std::string> userDataKeysFromAttributeValue(const Value& value);
    // Brings the project's key list of ZKTask, ZKResource or ZKProject in
    // line with the value, removing and adding keys.
    void setUserDataAttributeValue(const Value& value, const std::type_info& forClass);
    // {"info": [{"uuid", "name"}]} of the project's baselines.
    Value baselineInfo() const;

    // --- Change log "__changelog.xml" (ZKChangeLog.cpp). Writing answers
    // the document, or null when nothing changed since `since`.
    Ref<VFXMLDocument> generateChangeLogDataIfModifiedSince(std::optional<SystemDate> since, bool truncated,
                                                            bool autosave);
    // Replaces all history with the log's; false, history untouched, when
    // the log cannot be read.
    bool loadChangeLogData(const Ref<VFXMLDocument>& document, Error* error);
    bool loadChangeLogData(VFXMLCursor& cursor, Error* error);
    // Applies another copy's log; `lastDate` (in and out) is the date of
    // the last changes known locally. False with no error when that copy's
    // log was truncated after `lastDate`; "Changelogging" code 1 for a
    // newer log version, 2 for incoming changes dated now or later.
    bool mergeChangeLogData(const Ref<VFXMLDocument>& document, std::optional<SystemDate>* lastDate, Error* error);
    void truncateChangeLogs(SystemDate date);
    // The "ChangeLogLimitCount" user default: how many change sets a
    // published log keeps before it is truncated (0 or absent: 100).
    static int64_t changeLogLimitCount();
    std::optional<SystemDate> changeTruncationDate() const { return changeTruncationDate_; }
    std::optional<SystemDate> latestChangesDate() const;
    // Conflicts of the task or resource engine.
    bool hasConflicts() const;
    int64_t totalNontruncatedChangeSets() const;
    int64_t totalChangeSetsAfterDate(SystemDate date) const;
    int64_t totalNontruncatedDifferences() const;
    int64_t totalChangesAfterDate(SystemDate date) const;
    // Undoes, in `inScenario`, this scenario's changes made after `date`.
    void rollbackToDate(SystemDate date, ZKScenario& inScenario);
    // The resource engine renumbered a resource: logged assignment values
    // of tasks follow.
    void differenceEngine(VDDifferenceEngine& engine, int64_t changedObjectId, int64_t toObjectId);

    // --- XML (ZKScenarioXML.cpp): the root element of a scenario document.
    // The caller opens (or makes) the "scenario" root around these.
    static const char* xmlElementName() { return "scenario"; }
    // The prefix of the common object content's "id"; the scenario replaces
    // that value by its UUID, so the prefix never reaches a file.
    static const char* idPrefix() { return "p"; }
    // Writes settings, prototypes, resources, tasks and critical paths. With
    // task identifiers only those tasks (identifiers naming no live task
    // are left out) and the critical paths rooted among them. False, with
    // an internal-inconsistency error, when the project's style context is
    // missing or invalidated.
    bool writeContentsXML(VFXMLDocument& document, const std::set<int64_t>* forTaskIds,
                          ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // Replaces the scenario's settings, roots, prototypes and critical paths
    // with the element's. The caller has joined the scenario to its project
    // and put the task and resource engines into loading state.
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    // "p" and the object identifier; the written "id" is the UUID instead.
    std::string idRefString() const override;
    // "exact", "hours", "days"; "" for a granularity outside them.
    static std::string xmlStringForGranularity(unsigned granularity);
    // The granularity of the word; any other word is not reached and reads
    // as exact (0).
    static unsigned granularityForXMLString(std::string_view word);
    // Whether changes of the scenario are recorded for change tracking.
    bool isTrackingChanges() const { return isTrackingChanges_; }
    // A change of the flag first closes the current change set.
    void setIsTrackingChanges(bool tracking);

    // --- Creation
    // A new task of type 0 (task), 1 (milestone) or 2 (group), not
    // inserted, titled uniquely among the plan's tasks; a copy of the
    // type's prototype unless told to ignore it. Null for any other type.
    Ref<ZKTask> newTaskOfType(uint64_t type, bool ignorePrototype = false);
    // Seconds: the prototype task's effort, else the hours of a working day
    // of the project's effort formatter.
    double defaultTaskEffortIgnorePrototype(bool ignorePrototype) const;
    // A copy of the kind's prototype, named uniquely; without a prototype
    // (and for a kind above 3) a new resource of that rank with no name and
    // no scenario (it is named when it is inserted).
    Ref<ZKResource> newResourceOfType(uint64_t rank);
    // A copy of the prototype, belonging to this scenario.
    Ref<ZKResource> newResourceFromPrototype(const ZKResource& prototype);
    // A prototype task with the task's own values, belonging to this
    // scenario but to no tree.
    Ref<ZKTask> newPrototypeFromTask(const ZKTask& task);
    // Names the resource uniquely among the plan's other resources, from its
    // own name or the localized default.
    void uniquifyResourceName(ZKResource& resource);

    // Prototypes; safe from any thread.
    Ref<ZKTask> prototypeTask() const;
    void setPrototypeTask(Ref<ZKTask> task);
    Ref<ZKTask> prototypeMilestone() const;
    void setPrototypeMilestone(Ref<ZKTask> task);
    Ref<ZKTask> prototypeTaskGroup() const;
    void setPrototypeTaskGroup(Ref<ZKTask> task);
    Ref<ZKResource> prototypeStaffResource() const;
    void setPrototypeStaffResource(Ref<ZKResource> resource);
    Ref<ZKResource> prototypeEquipmentResource() const;
    void setPrototypeEquipmentResource(Ref<ZKResource> resource);
    Ref<ZKResource> prototypeMaterialResource() const;
    void setPrototypeMaterialResource(Ref<ZKResource> resource);
    Ref<ZKResource> prototypeResourceGroup() const;
    void setPrototypeResourceGroup(Ref<ZKResource> resource);

    // --- Lookups (none changes the scenario)
    // Null for an identifier the engine does not hold or holds as deleted.
    Ref<ZKTask> taskWithIdentifier(int64_t identifier) const;
    Ref<ZKResource> resourceWithIdentifier(int64_t identifier) const;
    // The tasks of the numbers or numeric texts found, in the reverse order
    // of the array; missing ones are skipped.
    std::vector<Ref<ZKTask>> tasksWithIdentifiers(const ValueArray& identifiers) const;
    std::vector<Ref<ZKResource>> resourcesWithIdentifiers(const ValueArray& identifiers) const;
    Ref<ZKResource> resourceWithName(const std::string& name) const;
    // Depth first from the root resource, a resource before its members.
    Ref<ZKResource> resourceWithEmailAddress(const std::string& address) const;
    // The task at a dotted outline number ("2.1"); never the root task.
    Ref<ZKTask> taskFromPositionalID(const std::string& positionalID) const;
    // The task with that running number (0: the root task).
    Ref<ZKTask> taskFromNumericalOrder(int32_t number) const;
    // The root task and all its descendants in pre-order.
    std::vector<Ref<ZKTask>> allTasks() const;
    std::vector<Ref<ZKTask>> unassignedTasks() const;
    // The root task's milestones, cached until they may have changed.
    const std::vector<Ref<ZKTask>>& milestones() const;
    uint32_t errorCount() const { return errorCount_; }
    uint32_t warningCount() const { return warningCount_; }
    double effort() const { return rootTask_ ? rootTask_->effort() : 0; }

    // Outline state: a scenario keeps none, so every item is expanded.
    bool itemIsExpanded(const ZKProjectItem&) const { return true; }
    bool itemNoteIsExpanded(const ZKProjectItem&) const { return true; }
    void setItemIsExpanded(const ZKProjectItem&, bool) {}
    void setItemNoteIsExpanded(const ZKProjectItem&, bool) {}

    // --- Changes announced by the model
    void taskWillBeInserted(ZKTask& task);
    void taskWillBeRemoved(ZKTask& task);
    void resourceWillBeInserted(ZKResource& resource);
    void resourceWillBeRemoved(ZKResource& resource);
    // Adds the deltas to the counters, announcing "errorCount" and
    // "warningCount" around the change.
    void changeErrorsAndWarnings(int32_t errors, int32_t warnings);
    void milestonesWillChange();
    void milestonesDidChange();
    // Schedules one ZKProjectDidChangeNotification for the end of the
    // current turn of the main queue; nothing for a baseline.
    void projectDidChange();
    void performProjectChanges();

    // --- Recomputation queue
    // Queues the task (once) for the scheduling engine; prototypes are
    // ignored. The actual scenario schedules a pass on the main queue for
    // the first task queued; baselines and copies are drained by whoever
    // changed them.
    void taskNeedsSchedulingRecomputation(ZKTask& task);
    // Marks the numbering stale (the actual scenario also schedules a pass).
    void tasksNeedRenumbering();
    // Renumbers from the root task when marked.
    void recomputeNumericalOrder();
    // The pass: renumber, then drain the queue until it stays empty, level
    // once when the project levels automatically, and post
    // ZKScenarioTaskDatesDidChange when tasks were queued at its start. A
    // call made while a pass runs returns at once; the running pass drains
    // what was queued meanwhile.
    void recomputeSchedulingForTasks();
    bool hasQueuedTasks() const { return !tasksNeedingRevalidation_.empty(); }
    bool isRecomputingScheduling() const { return isRecomputingScheduling_; }
    void setSchedulingEngine(std::shared_ptr<ZKSchedulingEngine> engine) { schedulingEngine_ = std::move(engine); }
    const std::shared_ptr<ZKSchedulingEngine>& schedulingEngine() const { return schedulingEngine_; }

    // --- Other flags
    bool isLevelingResources() const { return isLevelingResources_; }
    void setIsLevelingResources(bool leveling) { isLevelingResources_ = leveling; }
    bool isEditing() const { return isInEditMode_; }
    bool isInEditMode() const { return isInEditMode_; }
    void setIsEditing(bool editing) { isInEditMode_ = editing; }
    bool delayAutoleveling() const { return delayAutoleveling_; }

    // --- Formula calculator (ZKScenarioCalculatorDelegate.cpp)
    // No calculator is attached to a scenario; the delegate answers below
    // serve any calculator that is given the scenario as delegate. A
    // reference is a localized task column title or a custom data key; the
    // object context is a ZKTask (anything else has no type and no value).
    VCCalculator* taskCalculator() const { return nullptr; }
    // "timespan" for the effort, duration, variance and slack columns (also
    // when the value is 0); else the type of the value (number, string,
    // date), none for no value.
    std::optional<std::string> typeForReference(const std::string& reference, const Value& inObjectContext) override;
    // A column's value on the task ("" when it has none); for a custom data
    // key the project lists, the task's custom data ("" when unset); else
    // null.
    Value valueForReference(const std::string& reference, const Value& inObjectContext) override;
    // Stores the value's text as the task's custom data under the reference,
    // whatever the reference names; a null value removes the entry.
    void setValue(const Value& value, const std::string& forReference, const Value& inObjectContext) override;
    using ZKObject::setValue;
    // The task key of a column title; else the reference when it is one of
    // the project's task custom data keys; else none.
    std::optional<std::string> watchedKeyForReference(const std::string& reference) override;
    // The project's shared duration formatter (the calculator's default
    // without a project).
    Ref<VCTimeSpanFormatter> timeSpanFormatterForCalculator(VCCalculator* calculator) override;
    // The calculator's standard date formatter.
    Ref<VCDateFormatter> dateFormatterForCalculator(VCCalculator* calculator) override;
    // Key-value observation of the key path on a task, reported to the
    // calculator through observeValueForKeyPath.
    void addObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject) override;
    void removeObserver(VCCalculator* observer, const std::string& forKeyPath, const Ref<Object>& ofObject) override;
    using ZKObject::addObserver;
    using ZKObject::removeObserver;

    // --- Recomputation driver (ZKScenarioRecomputation.cpp)
    // Holds automatic levelling back (on) and releases it (off); a request
    // that arrived meanwhile is performed by one pass after the release.
    void setDelayAutoleveling(bool delay);
    bool tasksScheduledWhileAutolevelingDelayed() const { return tasksScheduledWhileAutolevelingDelayed_; }
    // Asks that the task hear undoGroupDidOpen now and undoGroupWillClose
    // when the current undo group closes (also when it is undone or redone).
    // Ignored while the undo manager undoes or redoes.
    void taskNeedsUndoNotification(ZKTask& task);
    // The number of tasks waiting for the pass.
    size_t queuedTaskCount() const { return tasksNeedingRevalidation_.size(); }

    // --- Issues (ZKScenarioIssues.cpp)
    // Every task's issues, depth first from the root task, each task's
    // errors before its warnings.
    std::vector<Ref<ZKIssue>> allIssues() const;

    // --- Critical paths (ZKScenarioCriticalPaths.cpp)
    // The paths shown for the scenario; the first is the one rooted at the
    // root task.
    const std::vector<Ref<class ZKCriticalPath>>& criticalPaths() const;
    // Replaces a path with the same root, appends the path, makes it its
    // root's criticalPathRoot and computes it. Undoable.
    void addCriticalPath(const Ref<ZKCriticalPath>& path);
    // Takes the path out, clears its root's criticalPathRoot and tells its
    // tasks. Undoable.
    void removeCriticalPath(const Ref<ZKCriticalPath>& path);
    // Sent at the end of every recomputation pass: recalculatePath on each
    // path, whether or not anything was queued.
    void recalculateCriticalPaths();

    // Steps the working order to its lexicographic successor by the tasks'
    // ranks (their indexes in the reference order) and answers the task now
    // standing at the first changed position. Null, with the array left as
    // it was, for fewer than two tasks or the last permutation.
    Ref<ZKTask> nextPermutationInWorkingOrder(std::vector<Ref<ZKTask>>& workingOrder,
                                              const std::vector<Ref<ZKTask>>& forOriginalOrder);
    // The scratch state of the levelling run under way; null outside a run.
    Ref<class ZKLevelingScratchInfo> levelingInfo() const;
    void setLevelingInfo(Ref<ZKLevelingScratchInfo> info);
    // The comparison that orders tasks for levelling: negative when the
    // first comes first.
    using TaskComparison = std::function<int(const ZKTask&, const ZKTask&)>;
    // Levels the resources of the tasks (all when null) as one undo step.
    // Only the project's actual scenario is levelled; any other answers true
    // and changes nothing. Tasks that cannot be placed without
    // over-allocation get a levelling warning. Always answers true.
    bool levelResourcesForTasks(const std::vector<Ref<ZKTask>>* tasks);
    // Drops the levelled dates (of tasks not complete) and the specific
    // assignments (of tasks with nothing done) of the tasks, all when null.
    void clearLevelingForTasks(const std::vector<Ref<ZKTask>>* tasks);
    // The first working moment from tomorrow on (the day after the status
    // date).
    Ref<ZKDateTime> levelingLimit() const;
    // The levelling run proper; needs levelingInfo. Appends the tasks that
    // could not be placed to the failures and answers the placement order.
    std::vector<Ref<ZKTask>> priorityBasedLevelingForTasks(const ZKTask::TaskSet* tasks,
                                                           std::vector<Ref<ZKTask>>& withFailures);
    // Diagnostic: the number of independent sets of movable tasks; logs
    // their sizes.
    size_t independentTaskSetsForLeveling();
    // "%lu sets %lu%% (%@)": the number of sets, the largest set's share of
    // all their tasks in whole percent (100 without tasks), the sizes.
    static std::string countStringOfTasksInSets(const std::vector<Ref<class ZKRelatedTaskSet>>& sets);
    // Called on the main queue with the results of a finished run.
    using MonteCarloResultBlock = std::function<void(const Ref<class ZKMonteCarloResults>&)>;
    // Starts a run of `count` simulations (0: the user default
    // "MonteCarloSimulationCount", else 100) on a snapshot of the plan as it
    // is now, and returns at once. When every simulation has been counted,
    // the results become monteCarlo() and go to the block, on the main
    // queue. Retiring the scenario drops the run: the block is not called.
    // Nothing happens for a scenario without project.
    void runMonteCarloSimulations(unsigned count, MonteCarloResultBlock withResultBlock);
    // The same with the random seed given: 16 bytes per simulation (fewer
    // bytes are padded with zeros), so that one seed gives one result.
    void runMonteCarloSimulations(unsigned count, const Data& withSeedData, MonteCarloResultBlock withResultBlock);
    // Sends the root task recursivelySetMaxEstimatePercentage.
    void resetWithMaxEstimatePercentage(double factor, bool preserveExisting);
    // The results of the run that finished last (of the runs started last,
    // when runs overlap); memory only. Setting null clears them.
    Ref<class ZKMonteCarloResults> monteCarlo() const;
    void setMonteCarlo(Ref<ZKMonteCarloResults> results);
    // The shared queue the simulations run on, as wide as the machine, and
    // the serial queue that counts their results. Made on first use and
    // kept for the life of the process.
    static class OperationQueue& computationQueue();
    static OperationQueue& resultQueue();
    // The completion curve of a table day number -> simulations finishing
    // that day, out of `total` simulations.
    static Ref<class ZKTimeVaryingValue> buildPercentagesFromCounts(const std::map<int64_t, uint64_t>& counts,
                                                                    uint64_t andTotal);
    // The text a column shows for a task's or resource's attribute value,
    // by its attribute identifier: the scenario knows the project's currency
    // and effort formatters and the task attributes' formatters.
    std::string stringValueForObjectValue(const Value& value, std::string_view ofIdentifier, const ZKTask& ofTask) const;
    std::string stringValueForObjectValue(const Value& value, std::string_view ofIdentifier,
                                          const ZKResource& ofResource) const;
    // Sets the attribute by key-value coding: a task under the key of its
    // identifier, a resource under the identifier itself. A key the object
    // cannot set is logged and ignored, as key-value coding does.
    void setObjectValue(const Value& value, std::string_view forIdentifier, ZKTask& ofTask);
    void setObjectValue(const Value& value, std::string_view forIdentifier, ZKResource& ofResource);
    // Marks the work of the leaf tasks of the selection (all leaf tasks of
    // the plan when null) as done up to the date: tasks that ended by then
    // become complete; with partial updates, a task running at the date gets
    // at least the effort its calculator places before it. Effort done is
    // never lowered and complete tasks are left alone.
    void updateSelection(const std::vector<Ref<ZKTask>>* selection, const Ref<ZKDateTime>& toCompleteAsOfDate,
                         bool allowPartial);
    // Moves the unfinished work of the selection's leaf tasks (every
    // standard task and milestone of the plan when null) to start no earlier
    // than the date, prerequisites before their dependents: a task with work
    // done is split at its uncompleted start, resuming at the date; one
    // without gets a no-earlier-than constraint on its start.
    void rescheduleIncompleteSelection(const std::vector<Ref<ZKTask>>* selection, const Ref<ZKDateTime>& toDate);
    // Anonymises the scenario's own user data and names it after its kind
    // and the number ("Scenario 3"); answers the number plus one.
    int32_t gibberizeWithNumber(int32_t n);
    // The tasks waiting for the pass, in the order they joined the queue.
    const std::vector<Ref<ZKTask>>& tasksNeedingRevalidation() const { return tasksNeedingRevalidation_; }
    // The tasks to be told when the current undo group closes; empty when
    // no group is open.
    std::vector<Ref<ZKTask>> tasksNeedingUndoNotification() const;
    // When on, adding a link never runs the loop search (off unless set).
    bool shortcircuitDependencyLoopTesting() const { return shortcircuitDependencyLoopTesting_; }
    void setShortcircuitDependencyLoopTesting(bool flag) { shortcircuitDependencyLoopTesting_ = flag; }

protected:
    ~ZKScenario() override;

    // Hooks into the task tree for the date switches. Each is a no-op until
    // tasks carry the state it touches; the task and levelling work fills
    // them in.
    //
    // Every task moves its locked start and end and its no-earlier-than and
    // no-later-than constraint dates by the days, forgets its levelling
    // offset and invalidates its start (the root task's
    // projectStartWillChangeBy).
    virtual void projectStartWillChangeBy(int64_t days);
    // The root task recomputes every date.
    virtual void invalidateAllTaskDates();
    // Every levelling offset goes (clearLevelingForTasks with no tasks).
    virtual void clearLevelingForAllTasks();
    // A levelling request, honoured when the project levels automatically.
    virtual void autolevelingInfoDidChange();

private:
    // The two ends of the undo bracket; each registers the other with the
    // undo manager, so undo and redo replay the bracket in reverse.
    using UndoNotificationTasks = std::shared_ptr<std::vector<Ref<ZKTask>>>;
    void didOpenUndoGroup();
    void willCloseUndoGroup();
    void didOpenUndoGroupWithTasks(const UndoNotificationTasks& tasks);
    void willCloseUndoGroupWithTasks(const UndoNotificationTasks& tasks);
    // Pulls the batch's dates and limits in dependency order, so that each
    // pull finds what it reads already cached, then recomputes each task.
    void recomputeBatch(const std::vector<Ref<ZKTask>>& batch);
    // Membership of tasksNeedingRevalidation_, which holds each task once.
    std::unordered_set<const ZKTask*> queuedTasks_;
    UndoNotificationTasks tasksNeedingUndoNotification_;
    NotificationCenter::Token didOpenUndoGroupToken_ = 0;
    bool tasksScheduledWhileAutolevelingDelayed_ = false;
    // Made in ZKScenarioCriticalPaths.cpp, where the path class is complete.
    std::shared_ptr<std::vector<Ref<ZKCriticalPath>>> criticalPaths_;
    void buildRootsAndEngines(ZKProject& project);
    void observeUndoManager(UndoManager* undoManager);
    void stopObservingUndoManager();
    void schedulePass();
    // The start date by the anchoring rule (see startDate()).
    Ref<ZKDateTime> anchoredStartDate() const;
    // Brings the first other scenario whose generic state differs to this
    // one's; its own setter carries the change on down the list.
    void resetDatesForAllScenarios();
    // The schedule whose normal week counts working days: the plan's own,
    // or the standard week without a root resource.
    Ref<ZKSchedule> weekSchedule() const;

    Weak<ZKProject> nonretainedProject_;
    std::string name_;
    mutable std::string scenarioUUID_;
    Ref<ZKDateTime> fixedDate_;
    Ref<ZKDateTime> currentEditingDate_;
    bool hasFixedEndDate_ = false;
    unsigned scheduleGranularity_ = 0;
    mutable std::mutex prototypeMutex_;
    Ref<ZKTask> prototypeTask_;
    Ref<ZKTask> prototypeMilestone_;
    Ref<ZKTask> prototypeTaskGroup_;
    Ref<ZKResource> prototypeStaffResource_;
    Ref<ZKResource> prototypeEquipmentResource_;
    Ref<ZKResource> prototypeMaterialResource_;
    Ref<ZKResource> prototypeResourceGroup_;
    Ref<ZKTask> rootTask_;
    Ref<ZKResource> rootResource_;
    Ref<ZKDifferenceEngine> taskDifferenceEngine_;
    Ref<ZKDifferenceEngine> resourceDifferenceEngine_;
    Ref<ZKDifferenceEngine> metadataDifferenceEngine_;
    mutable std::optional<std::vector<Ref<ZKTask>>> milestones_;
    uint32_t errorCount_ = 0;
    uint32_t warningCount_ = 0;
    // The queue, in the order tasks joined it.
    std::vector<Ref<ZKTask>> tasksNeedingRevalidation_;
    std::shared_ptr<ZKSchedulingEngine> schedulingEngine_;
    NotificationCenter::Token willCloseUndoGroupToken_ = 0;
    // Observations made for calculators, by calculator, key path and object;
    // the calls come in pairs, so a repeated registration stacks its token.
    std::map<std::tuple<VCCalculator*, std::string, const Object*>, std::vector<KeyValueObserverToken>>
        calculatorObservations_;

    bool pendingChangeNotification_ = false;
    bool isLevelingResources_ = false;
    bool isInEditMode_ = false;
    bool isLoading_ = false;
    bool isInvalid_ = false;
    bool isRecomputingScheduling_ = false;
    bool passScheduled_ = false;
    bool delayAutoleveling_ = false;
    bool tasksNeedRenumbering_ = false;
    bool isActualScenario_ = false;
    bool isTrackingChanges_ = false;
    // Resolved history before it was dropped; not kept in the plan's XML.
    std::optional<SystemDate> changeTruncationDate_;
    bool shouldAutoresolveChanges_ = true;
protected:
    // Backward positioning during levelling (ZKBackwardPositioning.cpp):
    // reserves room for a set of tasks with levelling deadlines by placing
    // them backwards from their deadlines, reordering or dropping tasks
    // until that succeeds or the set gives up (then nothing of it stays
    // reserved).
    void positionSetBackwards(class ZKRelatedTaskSet& set);
    // Places each task, last to first, backwards from its deadline. True
    // when all were placed; otherwise the failing task nearest the front.
    bool positionTasksBackwards(const std::vector<Ref<ZKTask>>& tasks, Ref<ZKTask>* failure);

private:
    // A ZKLevelingScratchInfo, held as its base so that this header need not
    // see the class.
    Ref<Object> levelingInfo_;
    // Every task below the root, each after its parent and (forward) its
    // active prerequisites with their subtrees or (fixed end) its dependents,
    // and otherwise in the comparison's order.
    std::vector<Ref<ZKTask>> sortTasksViaDependenciesByPriority(const TaskComparison& comparison);
    void addPrerequisitesForTask(ZKTask& task, const TaskComparison& byPriority, std::vector<Ref<ZKTask>>& toArray,
                                 std::unordered_set<const ZKTask*>& fromSet);
    void addDependentsForTask(ZKTask& task, const TaskComparison& byPriority, std::vector<Ref<ZKTask>>& toArray,
                              std::unordered_set<const ZKTask*>& fromSet);
    // Places one task: moves it past over-allocations (in the task's own
    // direction, or against the scenario's when resolving backward) no
    // further than the limit, splitting it when allowed (new chunks join the
    // task list after it), and gives group assignments specific members.
    // True when it stands without over-allocation; its assignments then
    // load the levelling index.
    bool insertTask(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>* fromTaskList, bool allowSplit,
                    bool resolvingBackward, const Ref<ZKDateTime>& withLimit);
    // Moves the task to the next range where the assignment's resource has
    // room for it; false when that passes the limit or changes nothing.
    bool resolveOverallocationToFuture(bool toFuture, const Ref<ZKAssignment>& forAssignment,
                                       const Ref<ZKDateTime>& limitDate);
    // Cuts the task where a resource stops having room; the new chunk is
    // handed out (null when the task itself became a split task).
    bool performSplitForTask(const Ref<ZKTask>& task, Ref<ZKTask>& newTask);
    // The assignments levelling weighs for the task: members of group
    // assignments, then the group itself while not fully specified, and
    // plain assignments; only those whose resources take part.
    std::vector<Ref<ZKAssignment>> assignmentsForLevelingTask(const ZKTask& task) const;
    // Group resources (ZKLevelingGroupResources.cpp).
    bool generateSpecificAssignmentsForAssignment(const Ref<ZKAssignment>& assignment, bool moveToFuture,
                                                  bool* shouldAbort);
    std::vector<Ref<ZKResource>> newPossibleSpecificResourcesForAssignment(const ZKAssignment& assignment,
                                                                           std::vector<Ref<ZKDateTime>>& withEndDates);
    std::vector<Ref<ZKResource>> newPossibleSpecificResourcesForAssignmentWithStartDates(
        const ZKAssignment& assignment, std::vector<Ref<ZKDateTime>>& withStartDates);
    std::vector<Ref<ZKResource>> newEquivalentSpecificResourcesForAssignment(const ZKAssignment& assignment);
    bool findAssignmentSwapForAssignment(const Ref<ZKAssignment>& assignment);
    // The latest results, held as their base class so that this header
    // needs no results type.
    Ref<Object> monteCarlo_;
    // Runs are numbered on the main thread; results replace the stored ones
    // only when their run started after the stored one's.
    uint64_t monteCarloRunsStarted_ = 0;
    uint64_t monteCarloRunDelivered_ = 0;
    // The retirement flag the run's worker threads read in place of
    // isInvalid(), which belongs to the main thread; set by invalidate()'s
    // notice while runs are outstanding.
    std::shared_ptr<std::atomic<bool>> monteCarloRetired_;
    NotificationCenter::Token monteCarloInvalidateToken_ = 0;
    unsigned monteCarloRunsOutstanding_ = 0;
    // The main-queue end of a run (ZKMonteCarlo.cpp).
    friend struct MonteCarloDelivery;
    void monteCarloRunDidEnd();
    void deliverMonteCarloResults(const Ref<ZKMonteCarloResults>& results, uint64_t runNumber);
    bool shortcircuitDependencyLoopTesting_ = false;
};

} // namespace zk
