#pragma once
// One task of a plan: a standard task, a milestone, a group or a hammock.
// Tasks hang below their scenario's hidden root task (identifier -1); a new
// task has identifier 0 and gets its real one when it joins a scenario
// (made through ZKScenario::newTaskOfType and inserted into the tree).
//
// Held here: identity, titles, kind and its texts, effort and its
// estimates as stored values, the attribute table by which columns,
// filters and scripts address task values, running and WBS numbers, the
// children of groups and split tasks, moves between scenarios and deletion,
// due status, comparators, key-value fallbacks, archive texts of dates
// and the choice of the task's style.
//
// Effort, effort done, estimates, completion and the sums that groups keep
// of them live in ZKTaskEffort.cpp (childChangedEffort and its siblings).
//
// Still to come (later work, each with a hook below): sums passed on when
// children are added, removed or replaced (childDidChangeEffort), kept
// durations and effort from dates, the scheduling engine's date caches beyond the
// start and end it hands in, dependency links and assignments (dropped when
// a task leaves its scenario), the engine's issue objects (a plain stand-in
// holds kind and severity meanwhile), splits and type changes with their
// undo, the XML form (the copy then goes through it), formatters of dates
// and costs, resource styles in the cascade, chunks sharing their split
// task's style, and the debugging colour marks.
//
// Main thread only.

#include "Model/ZKProjectItem.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKProjectItemAttributeSet;
class ZKScenario;

// Attribute identifiers of task values ("Title", "Effort", ...): the names
// under which columns, filters, templates and scripts address them. ZKUniqueID,
// ZKNotes and ZKNoteContents are declared with the item and object bases.
extern const char* const ZKTitle;
extern const char* const ZKFullTitle;
extern const char* const ZKID;
extern const char* const ZKWBSNumber;
extern const char* const ZKTaskTypeString;
extern const char* const ZKStartDate;
extern const char* const ZKEndDate;
extern const char* const ZKStartConstraint;
extern const char* const ZKEndAfterConstraint;
extern const char* const ZKEndConstraint;
extern const char* const ZKStartBeforeConstraint;
extern const char* const ZKTime;
extern const char* const ZKEffort;
extern const char* const ZKMinEffortEstimate;
extern const char* const ZKExpectedEffortEstimate;
extern const char* const ZKMaxEffortEstimate;
extern const char* const ZKEffortDone;
extern const char* const ZKEffortRemaining;
extern const char* const ZKPriority;
extern const char* const ZKCompleted;
extern const char* const ZKCost;
extern const char* const ZKAssignmentCost;
extern const char* const ZKTaskTotalCost;
extern const char* const ZKAssigned;
extern const char* const ZKStartPlan;
extern const char* const ZKEndPlan;
extern const char* const ZKPrerequisiteNumbers;
extern const char* const ZKDependentNumbers;
extern const char* const ZKViolations;
extern const char* const ZKStatus;
extern const char* const ZKStartVariance;
extern const char* const ZKEndVariance;
extern const char* const ZKFreeSlack;
extern const char* const ZKTotalSlack;
extern const char* const ZKAttachments;
extern const char* const ZKTaskLevel;
extern const char* const ZKResourceLeveledDate;
extern const char* const ZKNoEarlierThanConstraint;
extern const char* const ZKNoLaterThanConstraint;
// Keys of the status dictionary besides ZKStatus.
extern const char* const ZKStatusToolTipKey;
extern const char* const ZKAbridgedStatusKey;
// Posted with the task as object before each change the task announces.
extern const std::string ZKTaskDidChangeNotification;

class ZKTask : public ZKProjectItem {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    enum TaskType : uint64_t { StandardTask = 0, Milestone = 1, Group = 2, Hammock = 3 };
    enum ResourceAssignmentType : int32_t { FixedEffort = 0, FixedDuration = 1, BothFixed = 2 };
    enum ScheduleType : int32_t { AsSoonAsPossible = 0, AsLateAsPossible = 1 };

    // The bits of taskFlags(), from the lowest.
    enum TaskFlag : uint32_t {
        IsSplitChunkFlag = 1u << 0,
        NeedToRecheckDependenciesFlag = 1u << 1,
        HasEndingPrerequisitesFlag = 1u << 2,
        IssuesAreSortedFlag = 1u << 3,
        EditingCountMask = 7u << 4,
        IsFaultFlag = 1u << 7,
        StartMarkMask = 3u << 8,
        EndMarkMask = 3u << 10,
        QueuedSchedulingRecomputationFlag = 1u << 12,
        LevelingStartLimitIsValidFlag = 1u << 13,
        LevelingEndLimitIsValidFlag = 1u << 14,
        AbsoluteStartLimitDidChangeFlag = 1u << 15,
        AbsoluteEndLimitDidChangeFlag = 1u << 16,
        DelayingSplitRejoiningFlag = 1u << 17,
        ImplicitlyEditingUnitsFlag = 1u << 18,
        BalancingSplitEffortsFlag = 1u << 19,
        PositionDidChangeFlag = 1u << 20,
        AlreadySentDatesChangedNotificationFlag = 1u << 21,
        UpdatingEstimatesFlag = 1u << 22,
        InvalidationMarkFlag = 1u << 23,
        ScheduleComputationMarkFlag = 1u << 24,
    };

    // The due status of a task, from status().
    enum Status : int32_t { NoStatus = 0, AlmostDue = 1, DueToday = 2, PastDue = 3, Completed = 4 };

    // The class of value a column or filter of an identifier holds.
    enum class ValueKind { Text, Date, TimeSpan, Number, Array, Dictionary, AttributedText };

    // A scheduling problem attached to the task: a stand-in holding what
    // the scenario's counts need until the engine's issue objects arrive.
    struct Issue {
        std::string kind;
        int32_t type = 0;  // 0 error, 1 warning
    };

    // 8 hours of effort, each estimate equal to it, nothing done, not yet
    // numbered, splittable; no scenario, no parent, identifier 0.
    ZKTask();
    ~ZKTask() override;

    // A new task with this task's own values (not its subtasks, scenario,
    // parent or identifier), not inserted anywhere.
    Ref<ZKTask> copy() const;
    // The same; with subtasks, copies of the whole subtree below it.
    Ref<ZKTask> copyIncludingSubtasks(bool includingSubtasks) const;

    // --- Type texts (class operations)
    // "taskTypeTask", "taskTypeMilestone", "taskTypeGroup", "taskTypeHammock";
    // "" (with a not-reached trace) for any other value.
    static std::string stringForTaskType(uint64_t taskType);
    // The localized display word or one of the type strings above; all bits
    // set when nothing matches exactly.
    static uint64_t taskTypeForString(std::string_view string);
    // Scripting names: "milestone task" 1, "group task" 2, "hammock task"
    // (and the long-standing "hamoock task") 3, anything else 0.
    static uint64_t taskTypeForScriptingType(std::string_view string);
    static std::string displayStringForTaskType(uint64_t taskType);
    static std::string pluralDisplayStringForTaskType(uint64_t taskType);
    static std::string displayStringForResourceAssignmentType(int32_t type);
    // Process-wide: whether split tasks count as groups. Off at start.
    static bool showSplitsAsGroups();
    static void setShowSplitsAsGroups(bool show);

    // --- Attribute table (class operations)
    // Built on first use (main thread) and kept for the process.
    static ZKProjectItemAttributeSet& attributes();
    // The key the identifier finds, else the identifier itself.
    static std::string keyForIdentifier(std::string_view identifier);
    // The identifier the key finds, else the key itself.
    static std::string identifierForKey(std::string_view key);
    // The key of the first attribute whose localized label is the title.
    static std::optional<std::string> keyForLocalizedColumnTitle(std::string_view title);
    static ValueKind valueKindForIdentifier(std::string_view identifier);
    // Number identifiers answer Number; the rest as the item base does.
    ZKValueClass valueClassForIdentifier(std::string_view identifier) const override;
    // Values against a baseline; the key may carry its prefix
    // ("comparison_", "variance_", "ev_") or not. Null when the baseline has
    // no task with this task's identifier or the key is unknown.
    static Value valueForComparisonKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline);
    static Value valueForVarianceKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline);
    // Earned-value figures come from a fixed table of the names they may
    // have, never from the key's text turned into a call; an unknown name
    // is logged and answers null.
    static Value valueForEarnedValueKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline);

    // --- Identity and descriptions
    // The stored title ("" when there is none); a split chunk answers its
    // split task's title and its 1-based position ("%@ #%d").
    std::string title() const override;
    bool hasTitle() const { return title_.has_value() && !title_->empty(); }
    // Undoable ("Set Title") except for a first title; a split task's
    // chunks take the same title.
    void setTitle(const std::string& title) override;
    // The ancestors' titles and this one joined by " : " (the root task has
    // none, a split task is skipped for its chunks); none without a parent.
    std::optional<std::string> fullTitle() const;
    // This task when its title has 256 characters or more, else the first
    // such task depth first below it.
    Ref<ZKTask> longTitledChild() const;
    std::string taskTypeString() const;
    // "Plan" for the root task, else the kind word.
    std::string localizedTaskTypeString() const;
    std::string localizedPluralTaskTypeString() const;
    std::string objectDescription() const override;
    std::string attachmentSubdirectoryName() const override;
    std::string subclassLocalizedTypeForUndo() const override;

    // --- Services of the scenario
    UndoManager* undoManager() const override;
    VDDifferenceEngine* differenceEngine() const override;
    std::vector<std::string> userDataKeys() const override;
    KeySet userDataKeySet() const override;

    // --- Tree
    // The parent task (the root task for a top-level task); null for the
    // root and for a detached task.
    Ref<ZKTask> parentTask() const;
    bool hasChildren() const { return countOfChildren() > 0; }
    // A split task is a group only while showSplitsAsGroups() is on.
    bool isGroup() const override;
    // Makes the task a group (type 2) or a standard task (type 0).
    void setIsGroup(bool isGroup) override;
    void addChildTask(const Ref<ZKTask>& task);
    void insertChildTask(const Ref<ZKTask>& task, size_t atIndex);
    // Nothing for a task that is not a child.
    void removeChildTask(const Ref<ZKTask>& task);
    bool replaceChildTaskAtIndex(size_t index, const Ref<ZKTask>& withTask);
    // The first child makes a standard task a group; a task arriving from
    // another parent passes its work up; a split task keeps its chunks in
    // start order.
    void insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex) override;
    bool removeObjectFromChildrenAtIndex(size_t index) override;
    bool replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject) override;
    // Joins or leaves a scenario with the whole subtree, telling both
    // scenarios (change tracking, milestones, unassigned tasks, rescheduling
    // queue) and moving the task's issue counts from the old to the new.
    void setScenario(ZKScenario* scenario) override;
    // Drops the task's links and issues, takes it out of its parent
    // (undoable) and out of its scenario, which hears taskWillBeRemoved
    // once for the task and once for each task below it.
    void deleteSelf() override;
    void deleteTask() { deleteSelf(); }
    void positionDidChange() override;
    void childrenDidChange() override;

    // --- Collectors: append to the array, children in order
    void addLeafTasksToArray(std::vector<Ref<ZKTask>>& array) const;
    void addStandardTaskDescendentsToArray(std::vector<Ref<ZKTask>>& array) const;
    void addStandardTaskAndMilestoneDescendentsToArray(std::vector<Ref<ZKTask>>& array) const;
    // The root task's leaf tasks (split chunks included); none for a task
    // with a parent.
    std::optional<std::vector<Ref<ZKTask>>> leafDescendentSet() const;

    // --- Kind
    uint64_t taskType() const { return taskType_; }
    // Undoable ("Set Task Type"); the scenario hears of milestone changes.
    void setTaskType(uint64_t taskType);
    bool isMilestone() const { return taskType_ == Milestone; }
    bool isHammock() const { return taskType_ == Hammock; }
    bool isSplitTask() const { return isSplitTask_; }
    bool isSplitChunk() const { return (taskFlags_ & IsSplitChunkFlag) != 0; }
    bool isStandardTask() const { return taskType_ == StandardTask && !isSplitTask_; }
    bool isSplittableTask() const { return isSplittableTask_; }
    int32_t scheduleType() const { return scheduleType_; }
    // Undoable ("Set Schedule Type").
    void setScheduleType(int32_t scheduleType);
    int32_t resourceAssignmentType() const { return resourceAssignmentType_; }
    uint64_t multiResourceWorkType() const { return multiResourceWorkType_; }

    // --- Work (seconds)
    double effort() const { return effort_; }
    // Rounded to whole seconds; refused (logged) for a negative or
    // non-finite value and on a group. Undoable ("Set Effort"); the
    // estimates of a standard task follow.
    void setEffort(double effort);
    // The full edit of effort: refused with an error (domain "Zarvik", code
    // 1, nothing changed) on a group or for a negative or non-finite value;
    // rounded to whole seconds, cut to 691200000 with a maximum-effort
    // issue, undoable ("Set Effort"), passed up to the groups above and
    // copied into the three estimates.
    bool changeEffort(double effort, Error* error = nullptr);
    // The stored effort done (a milestone's is its completion, 0 or 1).
    double effortDone() const { return effortDone_; }
    // Rounded; a negative value stores 0; more than the effort raises the
    // effort first. Undoable ("Set Completion"); nothing on a group.
    void setEffortDone(double effortDone);
    double effortRemaining() const { return effort_ != 0 ? effort_ - effortDone_ : 0; }
    // Sets the effort to the remaining effort plus the effort done; refused
    // like changeEffort.
    bool setEffortRemaining(double remaining, Error* error = nullptr);
    double minEffortEstimate() const { return minEffortEstimate_; }
    double expectedEffortEstimate() const { return expectedEffortEstimate_; }
    double maxEffortEstimate() const { return maxEffortEstimate_; }
    // Undoable; keep min <= expected <= max among the estimates that are
    // not 0 and derive the effort from them (weighted mean when all three
    // are set).
    void setMinEffortEstimate(double estimate);
    void setExpectedEffortEstimate(double estimate);
    void setMaxEffortEstimate(double estimate);
    // Completion setters: a fraction (clamped to 0...1, not-a-number is 0)
    // of the effort becomes the effort done; a milestone completes at 0.5.
    void setCompleted(double fraction);
    double remaining() const { return 1 - completed(); }
    void setRemaining(double fraction) { setCompleted(1 - fraction); }
    // completed() x 100, rounded half away from zero.
    int64_t completedPercentage() const;
    void setCompletedPercentage(double percentage) { setCompleted(percentage / 100); }
    bool fullyCompleted() const { return completed() == 1; }
    void setFullyCompleted(bool done) { setCompleted(done ? 1 : 0); }
    // The completion with milestones taken into account: a task whose work
    // is done but which holds an uncompleted milestone answers 0.99; a group
    // without effort answers the mean completion of its milestones.
    double completedWithMilestones() const;
    // Ends or starts loading; when loading ends, a task with children
    // rebuilds its sums from them and passes them up.
    void setIsLoading(bool flag) override;
    // The store of the static cost (no undo: the public cost setter
    // registers it); the difference climbs through the groups above.
    void internalSetStaticCost(double cost);
    // The kind of issue attached while the effort is cut to the maximum.
    static const char* const maximumEffortIssueKind;
    int32_t priority() const { return priority_; }
    double staticCost() const { return staticCost_; }
    int32_t noEarlierThanConstrainedTaskEnd() const { return noEarlierThanConstrainedTaskEnd_; }
    int32_t noLaterThanConstrainedTaskEnd() const { return noLaterThanConstrainedTaskEnd_; }

    // --- Numbering: the running number in pre-order (root 0; -1 until
    // first numbered). Asking renumbers the scenario when it is marked.
    int32_t numericalOrder() const;
    std::string numericalOrderString() const;
    // "0" without a parent; the 1-based positions from the top ("2.1.3"); a
    // split chunk answers its split task's positionalIDString.
    std::string wbsNumber() const;
    // The running number with flat numbering, else the WBS number.
    std::string positionalIDString() const;
    // positionalIDString() followed by ")".
    std::string headingString() const;
    // Renumbers this task and its subtree from 0 (sent to the root task).
    void recomputeNumericalOrder();
    // Announces "prerequisites", "dependents" and "headingString" as
    // changed on this task and every task below.
    void invalidateHeadingStrings();

    // --- Subtree queries (pre-order)
    // The milestones, this task first when it is one.
    std::vector<Ref<ZKTask>> milestones() const;
    // The tasks below that are neither groups nor split and have no
    // assignments; their children are not visited.
    std::vector<Ref<ZKTask>> unassignedTasks() const;
    // Every task below this one, in pre-order.
    std::vector<Ref<ZKTask>> allTasksButSelf() const;

    // --- Status (today comes from the clock, see setTodayProvider)
    Status status() const;
    // Status, tool tip and short text under ZKStatus, ZKStatusToolTipKey
    // and ZKAbridgedStatusKey.
    ValueDictionary statusDictionary() const;
    // The end's day number minus today's; 0 without an end date.
    int64_t daysUntilDue() const;
    // "" for no status and for a completed task.
    static std::string displayStringForStatus(int32_t status);
    // The day number of today; null restores the system clock.
    static void setTodayProvider(std::function<int64_t()> provider);
    static int64_t todayDayNumber();
    // Completion: effort done over effort; a milestone's stored 0 or 1.
    double completed() const;

    // --- Dates handed in by the scheduling engine (null until computed)
    const Ref<ZKDateTime>& startDate() const { return startDate_; }
    const Ref<ZKDateTime>& endDate() const { return endDate_; }
    void setComputedDates(Ref<ZKDateTime> start, Ref<ZKDateTime> end);

    // --- Comparators: -1 when this task sorts first
    int compareByPosition(const ZKTask& other) const;
    int compareByStartDate(const ZKTask& other) const;
    // The later end first.
    int compareByEndDate(const ZKTask& other) const;
    int compareByEffort(const ZKTask& other) const;
    // The higher priority first; equal ones by position, reversed when the
    // scenario has a fixed end date.
    int compareByPriority(const ZKTask& other) const;
    int compareByReversePriority(const ZKTask& other) const;

    // --- Change announcements: silent while loading or levelling; each
    // will-change posts ZKTaskDidChangeNotification.
    void willChangeValueForKey(std::string_view key) override;
    void didChangeValueForKey(std::string_view key) override;
    void willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                               const ValueArray& usingObjects) override;
    void didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                              const ValueArray& usingObjects) override;
    // Three-bit nesting count in the flags, modulo 8.
    void beginEditing() override;
    void endEditing() override;
    unsigned editingCount() const { return (taskFlags_ & EditingCountMask) >> 4; }

    // --- Key-value fallbacks: attribute identifiers answer as keys
    Value realValueForUndefinedKey(std::string_view key) const;
    Value valueForUndefinedKey(std::string_view key) const override;
    // Numbers become 0, flags false; other keys as the base does.
    void setNilValueForKey(std::string_view key) override;

    // --- Styles
    // Chosen by kind and due status from the project's named task styles:
    // a milestone's or a group's alone, else the completed, overdue or
    // standard task style (the styles of assigned resources follow once
    // assignments exist). Empty without a project.
    std::vector<Ref<VSStyle>> cascadeStyles() const override;
    // Brings the own style's cascade in step with cascadeStyles() once the
    // task has computed dates, without an undo step. Sent after type
    // changes, moves and each recomputation of the task's dates.
    void checkStyle();

    // --- Archive texts of dates
    // "T<days>:<hours>:<minutes>:<seconds>" after the generic start for a
    // scenario with generic dates, else "yyyyMMddHHmmss" in the shared
    // calendar.
    std::string archiveStringForDate(const ZKDateTime& date) const;
    // Reads the forms above (the generic form also with three parts) and
    // the older "yyyyMMddHHmm"; null for an empty or unreadable text.
    static Ref<ZKDateTime> dateForArchiveString(std::string_view string);

    // --- Issues (stand-in, see Issue)
    const std::vector<Issue>& issues() const { return issues_; }
    // Raises the scenario's error or warning count.
    void addIssue(Issue issue);
    bool hasIssuesOfKind(std::string_view kind) const;

    // --- Flags
    uint32_t taskFlags() const { return taskFlags_; }
    bool isFault() const { return (taskFlags_ & IsFaultFlag) != 0; }
    void setIsFault(bool fault) { setFlag(IsFaultFlag, fault); }
    unsigned startMark() const { return (taskFlags_ & StartMarkMask) >> 8; }
    void setStartMark(unsigned mark) { taskFlags_ = (taskFlags_ & ~StartMarkMask) | ((mark & 3u) << 8); }
    unsigned endMark() const { return (taskFlags_ & EndMarkMask) >> 10; }
    void setEndMark(unsigned mark) { taskFlags_ = (taskFlags_ & ~EndMarkMask) | ((mark & 3u) << 10); }
    void initialLoadCheckDependencies() {}
    bool queuedSchedulingRecomputation() const { return (taskFlags_ & QueuedSchedulingRecomputationFlag) != 0; }
    void setQueuedSchedulingRecomputation(bool queued);

protected:
    void setParent(ZKProjectItem* parent) override;

private:
    // Work of a child added (positive), removed (negative) or replaced
    // (difference); to be joined to childChangedEffort/childChangedEstimates.
    void childDidChangeEffort(const ZKTask& child, double effort, double andDone);
    void childDidChangeEstimate(const ZKTask& child, double min, double expected, double max);
    // The sums of groups and split tasks: the differences of a child's
    // effort and effort done, and of its three estimates, added to this
    // task and passed on to its parent, so they climb to the root task.
    void childChangedEffort(const ZKTask& child, double effort, double andDone);
    void childChangedEstimates(const ZKTask& child, double min, double expected, double max);
    void childChangedStaticCost(const ZKTask& child, double difference);
    // The store every effort change ends in: undo, announcement, parent
    // notice, estimates, rescheduling.
    void internalChangeEffort(double effort);
    void updateEffortFromEstimates();
    enum class Estimate { Min, Expected, Max };
    void setEstimate(Estimate which, double value);
    // The undo form of every work edit: puts back one stored value with its
    // announcement and parent notice and nothing else, so that undoing an
    // edit restores each value it touched exactly once.
    enum class WorkValue { Effort, EffortDone, MinEstimate, ExpectedEstimate, MaxEstimate };
    void restoreWorkValue(WorkValue which, double value);
    void registerRestore(WorkValue which, double old, std::string_view actionName = {});
    void removeIssuesOfKind(std::string_view kind);
    // Invalidates what the engine derived from the task's work.
    void needsSchedulingRecomputation();
    // Hook: assignments hear that the task's duration changed (they arrive
    // with the assignment model).
    void tellAssignmentsTaskDurationDidChange() {}
    bool hasUncompletedMilestone() const;
    double completedMilestones(int& count) const;
    void performSplitOrdering();
    void changeInformationFromProject(ZKScenario* oldScenario, ZKScenario* toProject);
    void recursiveDisconnectFromProject();
    std::pair<int32_t, int32_t> issueCounts() const;
    bool announcementsSuppressed() const;
    int32_t updateNumericalOrder(int32_t n, bool ancestorChangedPosition, bool flatMode);
    void setFlag(uint32_t flag, bool on) { taskFlags_ = on ? (taskFlags_ | flag) : (taskFlags_ & ~flag); }

    std::optional<std::string> title_;
    int32_t numericalOrder_ = -1;
    int32_t priority_ = 0;
    uint64_t taskType_ = StandardTask;
    uint64_t multiResourceWorkType_ = 0;
    double effort_ = 28800;
    double effortDone_ = 0;
    double minEffortEstimate_ = 28800;
    double expectedEffortEstimate_ = 28800;
    double maxEffortEstimate_ = 28800;
    int32_t noEarlierThanConstrainedTaskEnd_ = 0;
    int32_t noLaterThanConstrainedTaskEnd_ = 1;
    int32_t scheduleType_ = AsSoonAsPossible;
    bool isSplitTask_ = false;
    bool isSplittableTask_ = true;
    int32_t resourceAssignmentType_ = FixedEffort;
    double staticCost_ = 0;
    uint32_t taskFlags_ = 0;
    Ref<ZKDateTime> startDate_;
    Ref<ZKDateTime> endDate_;
    std::vector<Issue> issues_;
};

} // namespace zk
