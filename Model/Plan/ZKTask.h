#pragma once
// One task of a plan: a standard task, a milestone, a group or a hammock.
// Tasks hang below their scenario's hidden root task (identifier -1); a new
// task has identifier 0 and gets its real one when it joins a scenario
// (made through ZKScenario::newTaskOfType and inserted into the tree).
//
// Held here: identity, titles, kind and its texts, the attribute table by
// which columns, filters and scripts address task values, running and WBS
// numbers, the children of groups and split tasks, moves between scenarios
// and deletion, due status, comparators, key-value fallbacks, archive texts
// of dates and the choice of the task's style. The other shares of the
// class live in files named after them: effort, estimates, completion and
// the group sums (ZKTaskEffort.cpp), durations (ZKTaskDuration.cpp),
// assignments (ZKTaskAssignments.cpp), costs and work arithmetic
// (ZKTaskCosts.cpp), constraints and locks (ZKTaskConstraints.cpp),
// priority and levelling state (ZKTaskPriority.cpp), type changes and
// splits (ZKTaskSplits.cpp) and operations on sets of tasks (ZKTaskSets.cpp).
//
// The scheduling engine's share (dates, limits, issues, the pass) lives in
// Model/Scheduling (docs/engine.md), the XML form in ZKTaskXML.cpp, and
// the debugging colour marks in
// ZKTaskDebugMarks.cpp.
//
// Main thread only.

#include "Model/Plan/ZKProjectItem.h"
#include "Model/Scheduling/ZKIssue.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class WorkDivisionScheduling;
class ZKProjectItemAttributeSet;
class ZKScenario;
struct ZKTaskEngineState;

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

    // 8 hours of effort, each estimate equal to it, nothing done, not yet
    // numbered, splittable; no scenario, no parent, identifier 0.
    ZKTask();
    ~ZKTask() override;

    // A new task that holds everything this task's plan XML holds: its
    // values, locks, constraints, note, attachments, user data and
    // assignments (ZKTaskCopyXML.cpp). A split task takes its chunks along.
    // The copy is detached: no scenario, parent or identifier, no style of
    // its own, and no links to tasks outside the copy.
    Ref<ZKTask> copy() const;
    // The same; with subtasks, the whole subtree below it, linked among
    // itself as the originals are.
    Ref<ZKTask> copyIncludingSubtasks(bool includingSubtasks) const;
    // A detached task with only this task's own work and scheduling values
    // (title, type, work and estimates, schedule and assignment types,
    // splittability, fixed cost, user data): what a new split chunk starts
    // from. No locks, constraints, note, assignments or links.
    Ref<ZKTask> copyForSplitChunk() const;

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
    // The simulation's six "mc_" keys and the thirteen earned-value "ev_"
    // keys, each its own identifier, appended in their fixed order.
    static void addMonteCarloAttributes(ZKProjectItemAttributeSet& set);
    static void addEarnedValueAttributes(ZKProjectItemAttributeSet& set);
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
    // is logged and answers null. A baseline without the task is no error:
    // its budgets count 0 (earnedValueForKey).
    static Value valueForEarnedValueKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline);

    // --- Identity and descriptions
    // The stored title ("" when there is none); a split chunk answers its
    // split task's title and its 1-based position ("%@ #%d").
    std::string title() const override;
    bool hasTitle() const { return title_.has_value() && !title_->empty(); }
    // The stored title without a copy ("" when there is none); unlike
    // title(), a split chunk answers its own stored title.
    std::string_view storedTitle() const { return title_ ? std::string_view(*title_) : std::string_view(); }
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
    // The project item's tracked keys and the title.
    KeySet baseAttributeIdentifiers() const override;
    std::vector<std::string> userDataKeys() const override;
    KeySet userDataKeySet() const override;
    bool isUserDataKey(std::string_view key) const override;

    // --- Tree
    // The parent task (the root task for a top-level task); null for the
    // root and for a detached task.
    Ref<ZKTask> parentTask() const;
    bool hasChildren() const { return countOfChildren() > 0; }
    // The children (chunks of a split task) as tasks, in order: a copy, so
    // callers may change the tree while they walk it.
    std::vector<Ref<ZKTask>> childTasks() const;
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
    // The tasks below a group (or the task itself when it has no children
    // list) that have assignments and no assignment issue.
    void addDescendentsWithResourcesToArray(std::vector<Ref<ZKTask>>& array) const;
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
    // Type 0 and not a chunk of a split task (a split task itself is one).
    bool isStandardTask() const { return taskType_ == StandardTask && !isSplitChunk(); }
    // The stored permission, and only for a standard task.
    bool isSplittableTask() const { return isSplittableTask_ && taskType_ == StandardTask; }
    int32_t scheduleType() const;
    // Undoable ("Set Schedule Type").
    void setScheduleType(int32_t scheduleType);
    int32_t resourceAssignmentType() const { return resourceAssignmentType_; }
    uint64_t multiResourceWorkType() const { return multiResourceWorkType_; }

    // --- Work (seconds)
    double effort() const { return effort_; }
    // The edit of effort: refused with an error (domain "Zarvik", code 1,
    // nothing changed) on a group or for a negative or non-finite value;
    // rounded to whole seconds, cut to 691200000 with a maximum-effort
    // issue, undoable ("Set Effort"), passed up to the groups above and
    // copied into the three estimates. A fixed-duration task keeps the
    // matching duration instead; with both fixed the units absorb it.
    // This form shows a refusal through the scenario's document.
    void setEffort(double effort);
    // The same, handing a refusal to the caller instead of showing it.
    bool setEffort(double effort, Error* error);
    // The work done while the task has effort, else 0: a milestone's stored
    // value is its completion (0 or 1), which completed() answers.
    double effortDone() const { return effort_ != 0 ? effortDone_ : 0; }
    // Rounded; a negative value stores 0; more than the effort raises the
    // effort first. Undoable ("Set Completion"); nothing on a group.
    void setEffortDone(double effortDone);
    double effortRemaining() const { return effort_ != 0 ? effort_ - effortDone_ : 0; }
    // Sets the effort to the remaining effort plus the effort done; refused
    // like setEffort (and shown through the document in the first form).
    void setEffortRemaining(double remaining);
    bool setEffortRemaining(double remaining, Error* error);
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
    // Key-value validation of a proposed completion: above 1 becomes 1 (as
    // single precision), below 0 becomes 0; always valid.
    bool validateCompleted(Value& proposed, Error* error) const
    {
        (void)error;
        if (proposed.isNumber()) {
            const double fraction = proposed.doubleValue();
            if (fraction > 1)
                proposed = Value(double(1.0f));
            else if (fraction < 0)
                proposed = Value(0.0);
        }
        return true;
    }
    double remaining() const { return 1 - completed(); }
    void setRemaining(double fraction) { setCompleted(1 - fraction); }
    // completed() x 100, rounded half away from zero.
    int64_t completedPercentage() const;
    void setCompletedPercentage(double percentage) { setCompleted(percentage / 100); }
    bool fullyCompleted() const { return completed() == 1; }
    void setFullyCompleted(bool done) { setCompleted(done ? 1 : 0); }
    // Ends or starts loading; when loading ends, a task with children
    // rebuilds its sums from them and passes them up.
    void setIsLoading(bool flag) override;
    // The store of the static cost (no undo: the public cost setter
    // registers it); the difference climbs through the groups above.
    void internalSetStaticCost(double cost);
    // The kind of issue attached while the effort is cut to the maximum.
    static const char* const maximumEffortIssueKind;
    int32_t priority() const { return priority_; }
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
    // Completion as a fraction: effort done over effort, but 0.99 while an
    // uncompleted milestone sits below work that is all done; a group
    // without effort answers the mean completion of its milestones; any
    // other task without effort its stored effort done (a milestone's 0/1).
    double completed() const;

    // --- Dates: computed on first request and cached until invalidated
    // (ZKTaskDates.cpp); null only for a task outside any scenario.
    Ref<ZKDateTime> startDate() const;
    Ref<ZKDateTime> endDate() const;
    // Stores both dates as if computed, with change notices; for tests and
    // tools that place a task by hand (the next invalidation drops them).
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
    // The wider window first: working time by the task's calculator from
    // the absolute start limit to the absolute end limit (0 while either is
    // missing); equal windows by compareByPriority.
    int compareByMostSlack(const ZKTask& other) const;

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
    // Guards set only for the length of one operation of the task's own:
    // units rewritten by a both-fixed task, effort done spread over chunks,
    // estimates and effort adjusting each other.
    bool implicitlyEditingUnits() const { return (taskFlags_ & ImplicitlyEditingUnitsFlag) != 0; }
    bool balancingSplitEfforts() const { return (taskFlags_ & BalancingSplitEffortsFlag) != 0; }
    bool updatingEstimates() const { return (taskFlags_ & UpdatingEstimatesFlag) != 0; }
    // Debugging marks of the engine's work, shown as the Gantt fill colour
    // (ZKTaskDebugMarks.cpp): each mark sets its bit once and recolours;
    // clearDebugMarkFlags clears both in the whole subtree. The colour is
    // purple with both, blue with the invalidation mark alone, red with the
    // computation mark alone, else green; set without an undo step.
    void invalidationMark();
    void scheduleComputationMark();
    bool hasInvalidationMark() const { return (taskFlags_ & InvalidationMarkFlag) != 0; }
    bool hasScheduleComputationMark() const { return (taskFlags_ & ScheduleComputationMarkFlag) != 0; }
    void clearDebugMarkFlags();
    void updateDebugFlagColor();

    // --- Assignments (ZKTaskAssignments.cpp)
    // The task's own general and plain assignments in the order added;
    // changed only through ZKAssignment.
    const std::vector<Ref<class ZKAssignment>>& assignments() const;
    // The last own assignment whose resource is this one (identity).
    Ref<ZKAssignment> assignmentForResource(const class ZKResource& resource) const;
    // The kind of the over-allocation issues ("Assignment").
    static const char* const assignmentIssueKind;

    // --- Costs, assignment accessors and work arithmetic (ZKTaskCosts.cpp)
    // The fixed cost: a group's is the sum of its children's; a split chunk
    // takes the share of its split task's cost that its effort is of the
    // split task's effort (none while that effort is 0); otherwise the field.
    double staticCost() const;
    // Undoable ("Set Task Cost"); the difference climbs through the groups.
    void setStaticCost(double cost);
    // Its assignments' costs; a group's or split task's, its children's.
    double assignmentsCost() const;
    double totalCost() const { return staticCost() + assignmentsCost(); }
    // The task's own total cost (0 for a group) and those of every task of
    // its prerequisite chain that is not a group.
    double chainCost() const;
    // Undoable ("Set Resource Assignment type"); ignored on a group; a split
    // task passes it to its chunks first. Any type but fixed effort fixes the
    // current duration; fixed effort drops it.
    void setResourceAssignmentType(int32_t type);
    // Undoable; with two or more assignments the change reschedules the task.
    void setMultiResourceWorkType(uint64_t type);
    // The resources of the assignments with every group above them (not the
    // root resource) and the resources of their specific assignments, sorted
    // by name; a resource may appear more than once. A split task answers its
    // first chunk's.
    std::vector<Ref<class ZKResource>> assignedResources() const;
    std::vector<Ref<ZKResource>> assignedSpecificResources() const;
    // The display text of the assignments; a split task answers its first
    // chunk's.
    std::string assignedResourcesString() const;
    // Removes the task's own assignments, then assigns what the text names
    // (a group's or split task's leaves or chunks).
    void setAssignedResourcesString(const std::string& string);
    // The last assignment of the resource itself or holding a specific
    // assignment of it (that specific assignment then); null when none.
    Ref<class ZKAssignment> specificAssignmentForResource(const ZKResource& resource) const;
    // For a resource with members, the units of the assignments of it and of
    // everything below it; otherwise its specific assignment's units, 0
    // without one.
    double totalRequirementForResource(const ZKResource& resource) const;
    void recursivelyAddAssignedResourcesToSet(std::unordered_set<Ref<ZKResource>, RefIdentityHash>& set) const;
    // Units x efficiency over the assignments whose resources contribute
    // effort.
    double totalUnitEfficiencyAssigned() const;
    // Removes every own assignment; groups and split tasks also clear their
    // children.
    void clearAssignments();
    // A resource's schedule is about to change / has changed.
    void resourceScheduleWillChange();
    void resourceScheduleDidChange();
    // A new work calculator over the schedules of the task's assignments
    // (the plan's schedule when nobody contributes work).
    Ref<class WorkDivisionScheduling> schedule() const;
    // Where the task's work ends when it starts at the date, and where it
    // must start to end at the date.
    Ref<ZKDateTime> endDateForStartDate(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> startDateForEndDate(const Ref<ZKDateTime>& date) const;

    // --- Durations (ZKTaskDuration.cpp)
    // Working seconds of the task: 0 without a scenario; the kept duration's
    // working seconds when it has them; for a group, a split task, a
    // fixed-duration task or one with assignments the working time of the
    // plan's schedule between the computed start and end (0 while either is
    // missing); otherwise the effort.
    double duration() const;
    // The kept duration: only tasks whose assignment type fixes the duration
    // keep one; null otherwise.
    const Ref<ZKDuration>& durationObject() const { return fixedDuration_; }
    // Whether the kept duration, not the effort, decides the task's length.
    bool keepsFixedDuration() const { return resourceAssignmentType_ != FixedEffort && fixedDuration_; }
    // Refused on a group (null is accepted and clears). Elapsed time makes a
    // fixed-effort task fixed duration first; a negative working time keeps
    // 0. A fixed-effort task keeps nothing and only takes the effort that
    // fits between its start and the duration's end. Undoable ("Set
    // Duration"). The first form shows a refusal through the document.
    void setDurationObject(Ref<ZKDuration> duration);
    bool setDurationObject(Ref<ZKDuration> duration, Error* error);
    // A working duration of that many seconds (truncated toward zero).
    void setDuration(double seconds);
    // The duration as the project's duration formatter shows it; nothing
    // for a milestone or without a project.
    std::optional<VFTimeSpan> durationNumber() const;
    // Nothing sets 0; an elapsed span keeps elapsed time, any other its
    // seconds as working time.
    void setDurationNumber(const std::optional<VFTimeSpan>& span);
    void setDurationNumber(double seconds) { setDuration(seconds); }
    // The work values as numbers: nothing for a milestone. Setting nothing
    // sets 0.
    std::optional<double> effortNumber() const;
    void setEffortNumber(std::optional<double> seconds) { setEffort(seconds.value_or(0)); }
    std::optional<double> effortDoneNumber() const;
    void setEffortDoneNumber(std::optional<double> seconds) { setEffortDone(seconds.value_or(0)); }
    std::optional<double> effortRemainingNumber() const;
    void setEffortRemainingNumber(std::optional<double> seconds) { setEffortRemaining(seconds.value_or(0)); }
    // The start of the work still to do (ZKTaskDateSetters.cpp): computed
    // and cached until the start moves or the effort or effort done
    // changes; a split task answers its first incomplete chunk's (its end
    // when all are complete), uncached.
    Ref<ZKDateTime> uncompletedStartDate() const;
    // Sets the effort done to the work before the date.
    void setUncompletedStartDate(Ref<ZKDateTime> date);
    // The engine's answers to a moved end or start: the effort becomes the
    // work that fits between the start and the new end (or the new start
    // and the end). A split task first drops the chunks that fall outside
    // and hands the date to the chunk it falls in. Nothing while the other
    // date is not computed.
    void setEffortBasedOnEndDate(const ZKDateTime& endDate);
    void setEffortBasedOnStartDate(const ZKDateTime& startDate);

    // --- Type changes and splits (ZKTaskSplits.cpp)
    // Changes the task's kind: type (standard, milestone, group, hammock)
    // and whether it is split into the given chunks (in date order). Moves
    // effort, effort done, constraints, assignments and children so that the
    // task fits its new kind; one undo step ("Set Task Type") puts back the
    // old kind with the same chunk objects, their links and assignments.
    // Refused silently: the same kind, a hammock the task cannot become, and
    // a group holding tasks asked for another type (or to be split).
    void setTaskType(uint64_t taskType, bool splitTask);
    void setTaskType(uint64_t taskType, bool splitTask, const std::optional<std::vector<Ref<ZKTask>>>& withSplitChildren);
    // False for anything but a standard task, and for a standard task whose
    // start and end are both locked.
    bool allowDurationChange() const;
    // False for a group; a chunk's completion may change only in date
    // order (a finished chunk after an unfinished one cannot start, and so on).
    bool allowCompletionChange() const;

    // --- Constraints (ZKTaskConstraints.cpp)
    // A lock fixes the start or the end at its locked date; the task is
    // locked exactly while the date is present. A constraint gives a date the
    // task may not start or end before (no earlier than) and one it may not
    // start or end after (no later than); each one's flag says whether it
    // binds the start (0) or the end (1). A split task keeps all of these on
    // its chunks: the start's on the first chunk, the end's on the last.
    // Groups take no lock. Every setter is undoable and makes the engine
    // recompute the task.
    //
    // Posted with the task (for a split task also with the chunk first)
    // after its lock changed.
    static const std::string ZKTaskStartDateLockedStateChange;
    static const std::string ZKTaskEndDateLockedStateChange;
    const Ref<ZKDateTime>& startLockedDate() const { return startLockedDate_; }
    const Ref<ZKDateTime>& endLockedDate() const { return endLockedDate_; }
    // No equality test: setting the same date again registers another undo
    // step. A date on a group is refused (logged).
    void setStartLockedDate(Ref<ZKDateTime> date);
    void setEndLockedDate(Ref<ZKDateTime> date);
    bool isStartDateLocked() const { return startLockedDate_ != nullptr; }
    bool isEndDateLocked() const { return endLockedDate_ != nullptr; }
    // Locks at the current computed date; locking both ends makes the task
    // fixed duration.
    void setIsStartDateLocked(bool locked);
    void setIsEndDateLocked(bool locked);
    const Ref<ZKDateTime>& noEarlierThanConstraintDate() const { return noEarlierThanConstraintDate_; }
    const Ref<ZKDateTime>& noLaterThanConstraintDate() const { return noLaterThanConstraintDate_; }
    // A split chunk's dates are pulled inside the gap between its
    // neighbouring chunks.
    void setNoEarlierThanConstraintDate(Ref<ZKDateTime> date);
    void setNoLaterThanConstraintDate(Ref<ZKDateTime> date);
    void setNoEarlierThanConstrainedTaskEnd(int32_t flag);
    void setNoLaterThanConstrainedTaskEnd(int32_t flag);
    // The constraint dates seen with their flags: startAfter is the
    // no-earlier-than date while it binds the start, endAfter while it
    // binds the end, and so on; null otherwise.
    Ref<ZKDateTime> startAfter() const;
    Ref<ZKDateTime> endAfter() const;
    Ref<ZKDateTime> startBefore() const;
    Ref<ZKDateTime> endBefore() const;
    // Setting a date binds the constraint to that end. Null clears the
    // constraint only while it binds that end, so clearing one view never
    // clears the constraint its sibling shows.
    void setStartAfter(Ref<ZKDateTime> date);
    void setEndAfter(Ref<ZKDateTime> date);
    void setStartBefore(Ref<ZKDateTime> date);
    void setEndBefore(Ref<ZKDateTime> date);
    std::string localizedNoEarlierThanConstraintTypeName() const;
    std::string localizedNoLaterThanConstraintTypeName() const;
    // The plan's anchor moves by whole days: locked dates move silently,
    // constraint dates through their setters (undoable), the levelled date
    // goes; the same for every task below.
    void projectStartWillChangeBy(int64_t days);

    // --- Priority and levelling state (ZKTaskPriority.cpp)
    // Higher priorities are levelled first. Undoable; a split task's chunks
    // take the same priority.
    void setPriority(int32_t priority);
    // The priority of a standard task as a number, null for other tasks.
    Value priorityNumber() const;
    // The integer value of the number; 0 for null.
    void setPriorityNumber(const Value& number);
    // Where levelling placed the task: its start, or its end when the
    // scenario is scheduled from a fixed end date. Groups and hammocks
    // have none.
    const Ref<ZKDateTime>& resourceLeveledDate() const { return resourceLeveledDate_; }
    // Undoable without an action name; clearing it also clears the delay.
    void setResourceLeveledDate(Ref<ZKDateTime> date);
    // Seconds levelling delayed the task by; stored by levelling.
    double resourceLevelingDelay() const { return resourceLevelingDelay_; }
    void setResourceLevelingDelay(double delay);
    Ref<ZKDateTime> resourceLeveledStartDate() const;
    Ref<ZKDateTime> resourceLeveledEndDate() const;
    // Undoes the levelling of the tasks (all when null) in this subtree: a
    // split task's chunks count with it. Levelled dates of uncompleted tasks
    // go, specific assignments of tasks without work done go back to their
    // general assignment, levelling issues go.
    void clearLevelingForTasks(const std::vector<Ref<ZKTask>>* tasks);
    bool hasAnySpecificAssignments() const;
    // Turns a wished start into a constraint: the start's when the task can
    // start then, else the end's.
    void setDesiredStartDate(Ref<ZKDateTime> date);
    // The kind of issue levelling attaches to a task it could not place.
    static const char* const levelingIssueKind;

    // --- Operations on sets of tasks (ZKTaskSets.cpp)
    // Dependency links (ZKDependency.h): a task holds the links to its
    // prerequisites and to its dependents strongly; a link holds both tasks
    // weakly. A split chunk's links live on its split task.
    using Dependencies = std::vector<Ref<class ZKDependency>>;
    const Dependencies& prerequisites() const { return links_.prerequisites; }
    const Dependencies& dependents() const { return links_.dependents; }
    // The first link from that task to this one, else null.
    Ref<ZKDependency> prerequisiteForTask(const ZKTask& task) const;
    // False for this task itself, for a task inside it, for one of its
    // ancestors, and for a chunk of the same split task; else true.
    bool wouldBeAllowedPrerequisite(const ZKTask& task) const;
    // Links the tasks, sorted by position, into a chain of links of that
    // kind; an existing link between neighbours takes the kind. True when a
    // new link was made.
    static bool connectTasks(const std::vector<Ref<ZKTask>>& tasks, int32_t withDependencyKind);
    // Removes the links among the tasks (links to other tasks stay). True
    // when one was removed.
    static bool disconnectTasks(const std::vector<Ref<ZKTask>>& tasks);
    // True when some task of at least two has a link from another of them.
    static bool connectionBetweenTasks(const std::vector<Ref<ZKTask>>& tasks);
    // Keeps of this subtree exactly the tasks in the set whose ancestors
    // (up to this task) are all in it; the others delete themselves.
    void removeTasksAbsentFromSet(const std::vector<Ref<ZKTask>>& set);
    // "zarvik://localhost<document path>/task/<identifiers>", the
    // identifiers joined by commas and the path percent-encoded; null for a
    // document never saved (taken from the last task's scenario).
    static std::optional<std::string> urlForTasks(const std::vector<Ref<ZKTask>>& tasks);
    std::optional<std::string> url() const;
    // The tasks of the subtree, this one included, whose title is the text
    // exactly, in pre-order.
    std::vector<Ref<ZKTask>> tasksWithName(const std::string& name) const;

    // --- Task dates and limits (ZKTaskDates.cpp, ZKTaskLimits.cpp)
    // Every getter below computes on first request and caches; the caches
    // are cleared by the invalidate... operations, which spread to what
    // depends on them and stop at an empty cache. Getters are const: the
    // caches are the task's derived state, not its stored values.
    //
    // Pulls and announces every date and limit of the task, clears its
    // queued mark and rechecks its scheduling issues; sent by the
    // scenario's pass. Nothing for a task without scenario.
    void recomputeScheduling();
    // Hands the task to its scenario's queue, once until its next
    // recomputation.
    void needsSchedulingRecomputation();
    // Runs the scenario's pass now, so that dates read next are settled.
    void flushQueuedChanges();
    // The scenario's undo bracket: hold split rejoining while a group is
    // open, perform it when the group closes.
    void undoGroupDidOpen();
    void undoGroupWillClose();
    // The invalidation chain.
    void invalidateAllDates();
    void invalidateStartDate();
    void invalidateEndDate();
    void invalidateCurrentStartLimit();
    void invalidateCurrentEndLimit();
    void invalidateAbsoluteStartLimit();
    void invalidateAbsoluteEndLimit();
    void invalidateEarliestPossibleEnd();
    void invalidateLatestPossibleStart();
    bool hasAbsoluteStartLimitChanged() const { return (taskFlags_ & AbsoluteStartLimitDidChangeFlag) != 0; }
    bool hasAbsoluteEndLimitChanged() const { return (taskFlags_ & AbsoluteEndLimitDidChangeFlag) != 0; }
    void resetAbsoluteLimitChangeFlags();

    // Limits (ZKTaskLimits.cpp). Null means no limit on that side.
    // Current limits place the task; "including opposite scheduling" means
    // with the dates levelling gave the tasks.
    Ref<ZKDateTime> currentStartLimit() const;
    Ref<ZKDateTime> computeCurrentStartLimitIncludingOppositeScheduling(bool including) const;
    Ref<ZKDateTime> computeCurrentStartLimitIgnoringDependenciesIncludingOppositeScheduling(bool including) const;
    Ref<ZKDateTime> computeCurrentStartLimitIgnoringDependencies() const;
    Ref<ZKDateTime> currentEndLimit() const;
    // Cached only in the including form (as currentEndLimit()).
    Ref<ZKDateTime> computeCurrentEndLimitIncludingOppositeScheduling(bool including) const;
    Ref<ZKDateTime> computeCurrentEndLimitIgnoringDependenciesIncludingOppositeScheduling(bool including) const;
    Ref<ZKDateTime> computeCurrentEndLimitIgnoringDependencies() const;
    // The forward and backward passes of the critical-path method, for the
    // whole plan or (cached in the path) for one critical path.
    Ref<ZKDateTime> absoluteStartLimit() const { return absoluteStartLimitForCriticalPath(nullptr); }
    Ref<ZKDateTime> absoluteEndLimit() const { return absoluteEndLimitForCriticalPath(nullptr); }
    Ref<ZKDateTime> absoluteStartLimitForCriticalPath(class ZKCriticalPath* path) const;
    Ref<ZKDateTime> absoluteEndLimitForCriticalPath(ZKCriticalPath* path) const;
    // What a link asks of the task at its other end.
    Ref<ZKDateTime> absoluteStartLimitForDependentForCriticalPath(ZKCriticalPath* path) const;
    Ref<ZKDateTime> endForAbsoluteStartLimitForCriticalPath(ZKCriticalPath* path) const;
    Ref<ZKDateTime> absoluteEndLimitForPrerequisiteForCriticalPath(ZKCriticalPath* path) const;
    Ref<ZKDateTime> startForAbsoluteEndLimitForCriticalPath(ZKCriticalPath* path) const;
    Ref<ZKDateTime> earliestPossibleEnd() const;
    Ref<ZKDateTime> latestPossibleStart() const;
    // The date moved to the levelled date where that applies; keeps
    // resourceLevelingDelay (seconds of plan working time) in step.
    Ref<ZKDateTime> adjustStartForResourceLeveledDate(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> adjustEndForResourceLeveledDate(const Ref<ZKDateTime>& date) const;
    // Levelling bounds; the two limits are cached under their validity
    // flags (null is a valid limit).
    Ref<ZKDateTime> levelingStartLimit() const;
    Ref<ZKDateTime> levelingEndLimit() const;
    Ref<ZKDateTime> levelingEarliestPossibleEnd() const;
    Ref<ZKDateTime> levelingLastPossibleStart() const;
    Ref<ZKDateTime> levelingLimit() const;
    Ref<ZKDateTime> levelingBeginningPoint() const;
    bool couldBeSplitForRescheduleDuringLeveling() const;
    Ref<ZKTask> childWithEarliestLevelingEndLimit() const;
    // The tasks (ZKTask) and links (ZKDependency) that cause the task's
    // levelling end limit, nearest first.
    std::vector<Ref<Object>> chainCausingAbsoluteEndLimit() const;

    // --- Dependencies and loops (ZKTaskDependencies.cpp)
    // Some prerequisite link ties this task's end.
    bool hasEndingPrerequisites() const { return (taskFlags_ & HasEndingPrerequisitesFlag) != 0; }
    // The prerequisites in the links' text form ("7SS+0.5%,12FS"), none
    // without prerequisites; change tracking records it.
    std::optional<std::string> internalPrerequisitesString() const;
    // Parses the text into ghost links for this task and hands them to
    // setPrerequisites, which reconciles them with the links in place.
    void setInternalPrerequisitesString(const std::optional<std::string>& string);
    // After the outline changed around the task: switches off its links
    // that may never be active, breaks the loops of the whole plan and, while
    // the plan has errors, switches on again what no longer closes one.
    void recheckDependencies();

    // --- Issues (ZKTaskIssues.cpp)
    // The task's issues (ZKIssue.h), errors before warnings; sorted on
    // demand after additions (the order is derived state, so const).
    const std::vector<Ref<ZKIssue>>& issues() const;
    // Appends the issue (registering its removal for undo when the issue
    // asks for it) and raises the scenario's error or warning count.
    void addIssue(const Ref<ZKIssue>& issue);
    // Removes the issue (registering its return for undo when it asks for
    // it) and lowers the scenario's count; nothing for an issue not listed.
    void removeIssue(const Ref<ZKIssue>& issue);
    // Removes every issue of the kind (every issue when none), last first,
    // and lowers the scenario's counts in one call when any went.
    void removeIssuesOfKind(std::optional<std::string_view> kind);
    bool hasIssuesOfKind(std::optional<std::string_view> kind) const;
    // The sorted issues of this task, then those of its children in order,
    // depth first.
    void addIssuesToArray(std::vector<Ref<ZKIssue>>& array) const;
    // For every task of the subtree that has a parent: removes its
    // "Scheduling" issues and checks it again.
    void recursivelyCheckSchedulingIssues();

    // --- Slack and critical paths (ZKTaskSlack.cpp)
    // Slack in seconds of working time as the task's calculator measures
    // it: free slack against the current limits, total slack against the
    // absolute (whole-plan) limits; both may be negative. A split task sums
    // (free) or chains (total) its chunks.
    double freeSlack() const;
    double totalSlack() const;
    // Total slack against the path's own absolute limits; never below 0.
    double resourceConstrainedTotalSlackForCriticalPath(class ZKCriticalPath& path) const;
    // On the path rooted at the scenario's root task, enabled or not.
    bool isOnCriticalPath() const;
    // The first enabled path of the scenario that holds the task (or both
    // tasks), else null.
    Ref<ZKCriticalPath> onCriticalPath() const;
    Ref<ZKCriticalPath> sharedCriticalPathWithTask(const ZKTask& task) const;
    // Announces the key "criticalPath" (will-change, then did-change).
    void criticalPathMayHaveChanged();
    // The path rooted at this task; set and cleared by the scenario.
    Ref<ZKCriticalPath> criticalPathRoot() const;
    void setCriticalPathRoot(ZKCriticalPath* path);
    // The change-tracked form of the path rooted here: its property list,
    // null without one. Setting a property list gives an existing path the
    // restored colour or adds the restored path to the scenario; null
    // removes the path. False with an error for an unreadable list.
    Value criticalPathProperties() const;
    bool setCriticalPathProperties(const Value& properties, Error* error = nullptr);

    // --- Schedule types, splits and chains (ZKTaskScheduling.cpp)
    // Schedule type: scheduleType() and setScheduleType() (above) are
    // defined in ZKTaskScheduling.cpp. A group answers 1 exactly when its
    // scenario has a fixed end date; setting a type passes it to every
    // child, and a chunk keeps its place among its neighbours by a start
    // (as soon as possible) or end (as late as possible) constraint.
    bool isAsSoonAsPossible() const { return scheduleType() == AsSoonAsPossible; }
    bool isAsLateAsPossible() const { return scheduleType() == AsLateAsPossible; }
    bool isHammockTask() const { return taskType_ == Hammock; }
    // True while loading; else when some prerequisite ties the start (kind 0
    // or 2) and some ties the end (kind 1 or 3).
    bool canBecomeHammock() const;
    // Null for a group, else the schedule type as a number.
    Value scheduleTypeNumber() const;
    // setScheduleType with the number's integer value; a group then
    // announces "scheduleTypeNumber" again on the next turn of the main run
    // loop so that bound controls show its empty value.
    void setScheduleTypeNumber(const Value& number);

    // Split tasks and chunks. A split task's children are its chunks, in
    // time order.
    // setTaskType(StandardTask, split) with the notice "isSplitTask".
    void setIsSplitTask(bool split);
    // Undoable (no action name); nothing when unchanged.
    void setIsSplittableTask(bool splittable);
    bool isNotSplitChunk() const { return !isSplitChunk(); }
    // Does nothing: the chunk bit follows the parent.
    void setIsSplitChunk(bool) {}
    // The neighbouring chunks in the split task's children; null at either
    // end and for a task that is not a chunk.
    Ref<ZKTask> nextSplitChunk() const;
    Ref<ZKTask> previousSplitChunk() const;
    // As soon as possible: the work after `date` moves to start at
    // `resumingAtDate` (later); as late as possible: the work before `date`
    // moves to end at `resumingAtDate` (earlier). One undo step ("Split
    // Task"); true when the work moved. A chunk passes the call to its split
    // task. Rejoining of touching chunks waits for the undo group's close.
    bool splitAtDate(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate, bool delayRejoining);
    // Asks the scenario to tell the task when the current undo group closes
    // and holds rejoining until then.
    void delaySplitRejoining();
    // delaySplitRejoining for a split task, nothing for any other.
    void performSplitRejoining();
    // Clears the hold and merges chunks with no working time between them;
    // one chunk left makes the task an ordinary one.
    void enableSplitRejoining();
    void willChangeSplitChunkiness();
    void didChangeSplitChunkiness();

    // Dependencies and chains.
    using TaskSet = std::unordered_set<Ref<ZKTask>, RefIdentityHash>;
    // A filter of shown tasks, as views pass it.
    using TaskFilter = std::function<bool(const ZKTask&)>;
    // The first link from this task to that one, else null.
    Ref<ZKDependency> dependentForTask(const ZKTask& task) const;
    // Replace every link by new ones with the kinds and leads of the given
    // (usually ghost) links; links the task may not have are dropped.
    void setPrerequisites(const Dependencies& dependencies);
    void setDependents(const Dependencies& dependencies);
    // Remove every link of the list, last first (undoable).
    void clearPrerequisites();
    void clearDependents();
    // The tasks this one depends on (or that depend on it), transitively,
    // through its ancestors' links and its children; itself only through a
    // loop.
    TaskSet prerequisiteChain() const;
    TaskSet dependentChain() const;
    // The nearest prerequisites that pass the filter: a hidden prerequisite
    // is replaced by its own, a hidden parent by its prerequisites.
    TaskSet prerequisiteTasksInFilter(const TaskFilter& filter) const;
    // The tasks whose links hold this task where it is (several on a tie);
    // none when its own limits or a lock hold it.
    std::optional<TaskSet> controllingDependencyTasks() const;
    // Whether this task or one below it is the prerequisite of a
    // finish-to-finish or start-to-finish link to a group.
    bool anyGroupsHaveXToFinishDepencencies() const;
    // Starts the search for new dependency loops of the whole scenario.
    void topDownFindDependencyLoops();

    // --- Date setters and uncompleted work (ZKTaskDateSetters.cpp)
    // Move the task by editing what produces that date: a constraint (as
    // soon/late as possible, milestones), the duration (fixed duration) or
    // the effort. Null does nothing; a locked date does not move.
    void setStartDate(Ref<ZKDateTime> date);
    void setEndDate(Ref<ZKDateTime> date);
    // The kept duration is elapsed time (false without one).
    bool isUsingElapsedDuration() const;
    // Conversions between where the remaining work starts, the effort done
    // and the start date.
    double effortDoneForUncompletedStartDate(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> startDateForUncompletedStartDate(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> uncompletedStartDateForStartDate(const Ref<ZKDateTime>& date) const;

    // Draws the effort of a standard or split task from the triangular
    // distribution over its three estimates (one number from the state) and
    // sets it, never below the effort done; a group passes the state to its
    // children in order; any other task draws nothing.
    void recursivelyRandomizeEffort(class VFRandomState& state);
    // The effort (seconds, not rounded) at share u (0 <= u < 1) of the
    // triangular distribution with lower limit min, mode expected and upper
    // limit max; expected itself when the estimates are out of order.
    static double triangularEffort(double min, double expected, double max, double u);
    // Resets the estimates of a standard or split task (each child's, for a
    // group): expected the current effort, maximum `factor` times it, and a
    // minimum that keeps the weighted mean of the estimates, from which the
    // effort derives, at the effort. With `preserveExisting`, a task whose
    // estimates already differ keeps them. Undoable through the setters.
    void recursivelySetMaxEstimatePercentage(double factor, bool preserveExisting);
    // The task's completion curve in the scenario's latest simulation
    // results (the project's for the root task); null without results.
    Ref<class ZKTimeVaryingValue> monteCarloValues() const;
    // Simulated costs; 0 while results exist but hold none for the task;
    // chainCost() while there are no results.
    double mc_minimumCost() const;
    double mc_averageCost() const;
    double mc_maximumCost() const;
    // Simulated finishing dates (the latest is midnight after the last
    // finishing day); null while results exist but hold no curve for the
    // task; endDate() while there are no results.
    Ref<ZKDateTime> mc_earliestCompletion() const;
    Ref<ZKDateTime> mc_fiftyPercentCompletion() const;
    Ref<ZKDateTime> mc_latestCompletion() const;
    // The earned-value measures of the task against a baseline scenario
    // (null: none), computed on every call and never stored. Money in the
    // plan's currency, indices as plain ratios, the two percentages as
    // fractions (0.25 is 25 %). Null where a ratio's divisor is 0 (and TCPI
    // where nothing is left to do against nothing to spend); the others
    // always have a value. The baseline task is the baseline's task with
    // this task's identifier; without one BCWS, BCWP and BAC are 0.
    //
    // The status date is the later of the scenario's current editing date
    // at 0:00 and the task's uncompleted start.
    std::optional<double> budgetedCostOfWorkScheduledForBaseline(const ZKScenario* baseline) const;
    std::optional<double> budgetedCostOfWorkPerformedForBaseline(const ZKScenario* baseline) const;
    std::optional<double> actualCostOfWorkPerformedForBaseline(const ZKScenario* baseline) const;
    std::optional<double> costVarianceForBaseline(const ZKScenario* baseline) const;
    std::optional<double> scheduleVarianceForBaseline(const ZKScenario* baseline) const;
    std::optional<double> estimateAtCompletionForBaseline(const ZKScenario* baseline) const;
    std::optional<double> budgetedAtCompletionForBaseline(const ZKScenario* baseline) const;
    std::optional<double> varianceAtCompletionForBaseline(const ZKScenario* baseline) const;
    std::optional<double> costPerformanceIndexForBaseline(const ZKScenario* baseline) const;
    std::optional<double> schedulePerformanceIndexForBaseline(const ZKScenario* baseline) const;
    std::optional<double> costVariancePercentForBaseline(const ZKScenario* baseline) const;
    std::optional<double> scheduleVariancePercentForBaseline(const ZKScenario* baseline) const;
    std::optional<double> toCompletePerformanceIndexForBaseline(const ZKScenario* baseline) const;
    // The measure named by an "ev_" identifier (the prefix may be left
    // out), looked up in a fixed table; a number, or null for a measure
    // without value and for a name the table does not hold.
    static Value earnedValueForKey(std::string_view key, const ZKTask& onTask, const ZKScenario* forBaseline);
    // Identifiers of the measures that value strings show specially.
    static constexpr const char* ZKTaskEarnedValue_CVP = "ev_costVariancePercent";
    static constexpr const char* ZKTaskEarnedValue_SVP = "ev_scheduleVariancePercent";
    static constexpr const char* ZKTaskEarnedValue_CPI = "ev_costPerformanceIndex";
    static constexpr const char* ZKTaskEarnedValue_SPI = "ev_schedulePerformanceIndex";
    static constexpr const char* ZKTaskEarnedValue_TCPI = "ev_toCompletePerformanceIndex";
    // Identifiers of the constraint flags (1: the constraint holds the
    // task's end, 0: its start).
    static constexpr const char* ZKNoEarlierThanConstrainedTaskEnd = "noEarlierThanConstrainedTaskEnd";
    static constexpr const char* ZKNoLaterThanConstrainedTaskEnd = "noLaterThanConstrainedTaskEnd";
    // The scheduling bits of taskFlags() under their own names.
    // The absolute start (end) limit was invalidated since the change flags
    // were last reset.
    bool absoluteStartLimitDidChange() const { return (taskFlags_ & AbsoluteStartLimitDidChangeFlag) != 0; }
    bool absoluteEndLimitDidChange() const { return (taskFlags_ & AbsoluteEndLimitDidChangeFlag) != 0; }
    // The resources were told of a date change under way; keeps them from
    // being told twice within one invalidation.
    bool alreadySentDatesChangedNotification() const
    {
        return (taskFlags_ & AlreadySentDatesChangedNotificationFlag) != 0;
    }
    // An undo group is open and rejoining of split chunks waits for its close.
    bool delayingSplitRejoining() const { return (taskFlags_ & DelayingSplitRejoiningFlag) != 0; }
    // The loop search's traversal links: the task whose node led the search
    // to this start node, and the link along which it reached this end node
    // (none from the parent's end node and at the search's start).
    Ref<ZKTask> startTraversal() const;
    void setStartTraversal(ZKTask* task);
    Ref<ZKDependency> endTraversal() const;
    void setEndTraversal(ZKDependency* dependency);

    // --- XML ("task"; ZKTaskXML.cpp). The caller pushes or opens the
    // element. Children are written in a fixed order and read forward only:
    // a child out of place is not taken, and hides the children after it.
    static const char* idPrefix() { return "t"; }
    static const char* xmlElementName() { return "task"; }
    // "t" and the object identifier ("t12", a prototype "t-2").
    std::string idRefString() const override;
    // The attribute with the "t" removed, as a signed 32-bit identifier; 0
    // when the attribute is absent or not of that form.
    static int32_t taskIdForXMLCursor(const VFXMLCursor& cursor, std::string_view attributeName);
    // "task" 0, "milestone" 1, "group" 2, "hammock" 3; anything else all
    // bits set.
    static uint64_t taskTypeForXMLArchiveString(std::string_view word);
    // None (with a not-reached trace) for a type outside the four.
    std::optional<std::string> xmlTaskTypeArchiveString() const;
    // "asap" 0, "alap" 1, anything else -1.
    static int32_t scheduleTypeForXMLArchiveString(std::string_view word);
    std::optional<std::string> xmlScheduleTypeArchiveString() const;
    // Writes the element's children. With a set of included tasks (a
    // subset being copied), children outside it are left out and
    // prerequisites outside it are marked "external". Always true.
    bool writeContentsXML(VFXMLDocument& document, const TaskSet* includingSubtasks,
                          ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // Reads the element's children into this task. Child and prerequisite
    // references to tasks not yet read become placeholders (loading, fault)
    // that their own element fills; assignment references resolve through
    // the mapping (archived identifier to resource) when given, else the
    // scenario's resources. With relateToNewObjectsOnly, prerequisites
    // marked "external" are passed over, and "external-dependencies-start"
    // links the task to the external milestone when one is given. False
    // only when the common content fails.
    bool readContentsXML(VFXMLCursor& cursor, std::map<int64_t, Ref<class ZKResource>>* withResourceMapping,
                         bool relateToNewObjectsOnly, const Ref<ZKTask>& withExternalMilestone,
                         ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    // No mapping, relating to new objects only, no milestone.
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    // One "top-task" per top-level task given, then a "task" element per
    // task (the included set when given, else the top-level tasks and all
    // their descendants) by identifier. True at once for no tasks; false
    // only without a document.
    static bool writeXMLElementsFromTasks(const std::vector<Ref<ZKTask>>& tasks, const TaskSet* includingSubtasks,
                                          VFXMLDocument* toDoc, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                          Error* error);
    // Reads a task list (the cursor stands inside the scenario or paste
    // element): the first "top-task", then every "task". Answers the top
    // task read (for a scenario document its root task); a second element
    // for the same identifier is passed over (logged).
    static std::vector<Ref<ZKTask>> tasksFromXMLCursor(VFXMLCursor& cursor, ZKScenario& intoScenario,
                                                       ZKAttachmentArchiveContext* attachmentArchiveContext,
                                                       Error* error);
    // The clean-up after reading, over the subtree: drops assignments of
    // resources that never joined the resource tree and links from
    // placeholders no element filled, then rebuilds the effort sums of
    // groups and split tasks from their children.
    void recursivelyComputeGroupEffort();

protected:
    void setParent(ZKProjectItem* parent) override;

private:
    // A milestone "External Dependencies" of effort 0 with its start locked
    // at the date: stands for prerequisites outside the tasks read, and
    // joins the plan only when it gains dependents.
    static Ref<ZKTask> externalMilestoneTaskAtScenarioStart(const Ref<ZKDateTime>& date);
    // The getters fill caches on const tasks; tasks are always made on the
    // heap as mutable objects, so this cast is sound.
    ZKTask& mutableSelf() const { return const_cast<ZKTask&>(*this); }
    // The invalidation steps proper; the public operations queue them on
    // the thread's worklist so that spreading along long chains never
    // nests deeply.
    friend class TaskInvalidation;
    // Computes the absolute limits in dependency order (ZKTaskLimits.cpp).
    friend class AbsoluteLimitPull;
    void performInvalidateStartDate();
    void performInvalidateEndDate();
    void performInvalidateCurrentStartLimit();
    void performInvalidateCurrentEndLimit();
    void performInvalidateAbsoluteStartLimit();
    void performInvalidateAbsoluteEndLimit();
    void performInvalidateEarliestPossibleEnd();
    void performInvalidateLatestPossibleStart();
    void performInvalidateAllDates();
    // Every date of the plan cleared at once, from its root task.
    void clearAllDatesOfPlan();
    void clearOwnDates();
    void performInvalidateLevelingStartLimit();
    void performInvalidateLevelingEndLimit();
    // The limits a link carries from the task at its other end: their
    // invalidation across the link waits until the limit, computed afresh,
    // is known to differ from the one it holds (ZKTaskDates.cpp).
    enum LinkCheck : uint8_t {
        CheckCurrentStartLimit = 1u << 0,
        CheckCurrentEndLimit = 1u << 1,
        CheckAbsoluteStartLimit = 1u << 2,
        CheckAbsoluteEndLimit = 1u << 3,
    };
    // The scenario's pass keeps the task's place in the batch it orders, and
    // the calculator reuse keeps a calculator, in the engine's state.
    friend class ZKScenario;
    friend class TaskCalculatorReuse;
    bool holdsLimitFor(LinkCheck check) const;
    void settleLinkCheck(LinkCheck check);
    // A limit held alone, computed afresh with its cache emptied; when the
    // fresh value differs the held one goes back and `clear` spreads it.
    void recheckHeldLimit(Ref<ZKDateTime>& cache, Ref<ZKDateTime> (ZKTask::*compute)() const, void (ZKTask::*clear)());
    // Tells each assigned resource, once per invalidation drain.
    void tellResourcesDatesWillChange();
    // The same, whether or not the resources were told before in the drain.
    void tellEveryResourceDatesWillChange();
    // Effort to dates: forward from the start, backward from the end.
    Ref<ZKDateTime> computeStartDate() const;
    Ref<ZKDateTime> computeEndDate() const;
    Ref<ZKDateTime> endForwardFromStart() const;
    Ref<ZKDateTime> startBackwardFromEnd() const;
    void setAssignmentTimeSpent(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& end) const;
    // A root task's earliest end (latest start in a plan with a fixed end)
    // from before it was cleared is kept while the limits derived from it
    // wait to learn whether it moved (ZKTaskDates.cpp).
    void deferRootBoundSpread(Ref<ZKDateTime> before);
public:
    // Spreads a root task's cleared bound, and the limits that links carry,
    // to what was derived from them when their recomputed values differ;
    // every date and limit getter calls this first, so no getter answers
    // from a value that should have gone.
    static void settlePendingChecks();

private:
    // Link bookkeeping sent by ZKDependency around a change of one of the
    // task's links (besides addPrerequisite and its siblings).
    void prerequisiteWillChange(const ZKDependency& dependency);
    void prerequisiteDidChange(const ZKDependency& dependency);
    void dependentDidChange(const ZKDependency& dependency);
    // Keeps HasEndingPrerequisitesFlag after the link changed.
    void updatePrerequisiteAlignments(const ZKDependency& dependency);
    // The loop searches over the whole plan: switch on again what no longer
    // closes a loop (only while the plan has errors), and break new loops.
    void findFixedDependencyLoops();
    void findNewDependencyLoops();
    // --- Loop search (ZKDependencyLoops.cpp). Each task has a start node
    // and an end node; a start node leads to the end nodes of the task's
    // active prerequisites, then to the parent's start; an end node leads to
    // the children's ends, then to the task's own start. The search is
    // depth first with an explicit stack, from this task's end node.
    struct FoundLoop {
        ZKTask* toTask = nullptr;
        bool toStart = false;
        Ref<ZKDependency> dependency;
        ZKTask* inTask = nullptr;
        bool inStart = false;
    };
    std::optional<FoundLoop> searchForLoop();
    void unmarkRecursively();
    bool dependencyWouldCauseLoop(const ZKDependency* dependency);
    // The first loop issue of the task whose link equals this one.
    Ref<class ZKDependencyLoopError> loopIssueForDependency(const ZKDependency& dependency);
    void removeLoopIssueForDependency(const ZKDependency& dependency);
    // Switches the link (whose dependent is this task) off, undoably, and
    // attaches a loop issue naming the rest of the loop.
    void deactivatePrerequisite(const Ref<ZKDependency>& dependency, const Dependencies& loop);
    // Switches an inactive link back on where that closes no loop.
    void reactivatePrerequisite(const Ref<ZKDependency>& dependency);
    // False when the walk found no link to switch off (a broken tree).
    bool foundLoopToStart(bool toStart, ZKTask* task, const Ref<ZKDependency>& dependency, bool inStart);
    void dfsSearch();
    void deactivateDisallowedDependencies();
    void topDownFindFixedDependencyLoops();
    // The checks of locks, constraints, group end, project bounds, hammock
    // links and working time against the task's current dates; adds issues
    // and removes none. Run after each recomputation of the task's dates.
    void computeSchedulingIssues();
    // Some prerequisite aligns to the end and some other does not.
    bool hasBothStartAndEndPrerequisites() const;
    void swapScheduleTypeNumberBackToNil();
    // The rejoining itself; nothing while held, while loading or for a task
    // that is not split.
    void performSplitRejoiningPreviouslyDelayed();
    void becomeSplitChunk();
    void notSplitChunk();
    // The split's two directions; `carried` answers the work moved.
    bool splitForward(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate);
    bool splitBackward(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate);
    // A copy of the chunk to become the resumed chunk: no links, no user
    // data, no start lock, marked as a chunk.
    Ref<ZKTask> resumedChunkCopy() const;
    void addToPrerequisiteChain(TaskSet& set) const;
    void addToDependentChain(TaskSet& set) const;
    void addToPrerequisites(TaskSet& set, const TaskFilter& inFilter, const ZKTask& forOriginalTask) const;
    // Gives the task an elapsed duration of the calendar span between them.
    void setElapsedFromStartDate(const ZKDateTime& start, const ZKDateTime& endDate);
    // Work and fixed cost of a child added (positive), removed (negative) or
    // replaced (difference), passed into the sums that climb to the root.
    void childDidChangeEffort(const ZKTask& child, double effort, double andDone);
    void childDidChangeEstimate(const ZKTask& child, double min, double expected, double max);
    void childDidChangeStaticCost(const ZKTask& child, double difference);
    // The sums of groups and split tasks: the differences of a child's
    // effort and effort done, and of its three estimates, added to this
    // task and passed on to its parent, so they climb to the root task.
    // The sums change unannounced where the notices go unheard.
    void childChangedEffort(const ZKTask& child, double effort, double andDone);
    void childChangedEstimates(const ZKTask& child, double min, double expected, double max);
    void childChangedStaticCost(const ZKTask& child, double difference);
    // Adds a difference to one of the sums, announced around the change
    // when `announce` is set.
    void addToSum(const char* key, double& sum, double difference, bool announce);
    // While its scenario is being read (or copied) with the task difference
    // engine recording nothing, a task that nobody observes has no one to
    // hear its change notices. The notices that a change of a descendant's
    // assignments or work sends to each group above it were most of the
    // time spent reading a plan, so those are left out then
    // (ZKTaskAssignments.cpp).
    bool noticesGoUnheard() const;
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
    // Every assignment hears taskDurationDidChange.
    void tellAssignmentsTaskDurationDidChange();
    bool hasUncompletedMilestone() const;
    double completedMilestones(int& count) const;
    void performSplitOrdering();
    void changeInformationFromProject(ZKScenario* oldScenario, ZKScenario* toProject);
    void recursiveDisconnectFromProject();
    std::pair<int32_t, int32_t> issueCounts() const;
    bool announcementsSuppressed() const;
    int32_t updateNumericalOrderWithNumber(int32_t n, bool ancestorChangedPosition, bool flatMode);
    void setFlag(uint32_t flag, bool on) { taskFlags_ = on ? (taskFlags_ | flag) : (taskFlags_ & ~flag); }

    friend class ZKAssignment;
    // Enter or drop an assignment in the list, with the unit notices, the
    // scenario's "unassignedTasks" notices and, on a both-fixed task, the
    // units rescaled so that the effort stays.
    void addAssignment(const Ref<ZKAssignment>& assignment);
    void removeAssignment(const Ref<ZKAssignment>& assignment);
    // The notices around any change of the assignments or their units; the
    // will-change climbs to the root task first, the did-change after. A
    // task whose notices go unheard leaves its own out but still climbs.
    void assignmentUnitsWillChange(const ZKAssignment* assignment);
    void unitsAssignedWillChange();
    void assignmentUnitsDidChange();
    // Both-fixed tasks: the others absorb units typed for one assignment.
    void specificAssignmentUnitsDidChange(const ZKAssignment& assignment);
    // Rescales the units of the contributing assignments so that together
    // they carry the effort (seconds) within the task's current dates.
    void splitEffort(double effort, const std::vector<Ref<ZKAssignment>>& amongAssignments);
    // Rebuilds the over-allocation issues, compared in whole percent.
    void calculateAssignmentErrors();
    // Made in ZKTaskAssignments.cpp (where ZKAssignment is complete), so
    // that destroying it elsewhere needs only the declaration.
    std::shared_ptr<std::vector<Ref<ZKAssignment>>> assignments_;
    // Where removed assignments stood, for their return through undo; made
    // in ZKTaskAssignments.cpp like the list.
    std::shared_ptr<std::vector<std::pair<Ref<ZKAssignment>, size_t>>> removedAssignmentPlaces_;
    // The tasks this one depends on, directly or through other
    // prerequisites, each once, nearest first.
    std::vector<Ref<ZKTask>> costPrerequisiteChain() const;
    // The chunk before this one in its split task; null for the first chunk
    // and for a task that is not a chunk.
    ZKTask* chunkBefore() const;
    // Hold back the joining of chunks while a schedule change is under way;
    // drop the dates of the task and its subtree after one.
    void holdSplitRejoining();
    void invalidateDatesAfterScheduleChange();
    // Shows a refusal through the scenario's document.
    void presentError(const Error& error) const;
    // The calculator of the plan's schedule alone; null without a scenario
    // schedule.
    Ref<WorkDivisionScheduling> planWorkDivision() const;
    // The effort that fits between two dates, with the fallbacks of an
    // effort change from a moved date; nothing to store when null.
    std::optional<double> effortBetweenDates(const ZKDateTime& start, const ZKDateTime& end) const;
    // What setting a duration does past the group check: keeps it (unless
    // fixed effort) and derives the effort. False when no end could be
    // placed for the duration, so the effort was left alone.
    bool applyDuration(Ref<ZKDuration> duration);
    void keepDuration(Ref<ZKDuration> duration);
    // A split task's effort spread over its chunks in order.
    void distributeEffortOverChunks(double effort);
    static std::vector<Ref<ZKTask>> chunksOf(const Ref<ZKTask>& splitTask);
    // A split task's effort done given to its chunks in order.
    void balanceEffortDoneOverChunks();
    Ref<ZKDuration> fixedDuration_;
    // The undo form of a type change: puts back the stored type and split
    // state (and the chunk flags of the children) alone; every other value
    // the change touched comes back through its own undo registration.
    void restoreKind(uint64_t taskType, bool splitTask);
    // Creates or drops the (then empty) children array, undoably, without
    // running a type change again on undo.
    void setHasChildrenArray(bool present);
    // Removes the task's links and assignments, last to first, registering
    // their return with the undo manager (each one's own when null).
    void removeLinksAndAssignments(UndoManager* undoManager);
    // Tells the engine which caches (ZKSchedulingEngine::TaskDateCache
    // bits) a stored change made stale and queues the task.
    void invalidateDateCaches(unsigned caches);
    // The neighbouring chunks of a split chunk in its parent's children.
    Ref<ZKTask> neighbourChunkBefore() const;
    Ref<ZKTask> neighbourChunkAfter() const;
    // The chunks of a split task that hold its start's and its end's
    // constraints and locks; null for any other task.
    Ref<ZKTask> chunkHoldingStart() const;
    Ref<ZKTask> chunkHoldingEnd() const;
    // The dependency link's side: insert into and take out of the lists.
    friend class ZKDependency;
    void addPrerequisite(const Ref<ZKDependency>& dependency);
    void addDependent(const Ref<ZKDependency>& dependency);
    void removePrerequisite(const ZKDependency& dependency);
    void removeDependent(const ZKDependency& dependency);
    Ref<ZKDateTime> startLockedDate_;
    Ref<ZKDateTime> endLockedDate_;
    Ref<ZKDateTime> noEarlierThanConstraintDate_;
    Ref<ZKDateTime> noLaterThanConstraintDate_;
    // Both lists; made and destroyed in ZKTaskDependencies.cpp, where the link
    // class is complete. A copied task starts without links.
    struct Links {
        Links();
        Links(const Links&);
        Links& operator=(const Links&);
        ~Links();
        Dependencies prerequisites;
        Dependencies dependents;
    };
    Links links_;
    void clearLeveling(const std::vector<const ZKTask*>& sortedTasks, bool all);
    // The undo of clearing levelling: rebuilds the assignments from their
    // change-log text.
    void reverseClearLeveling(const std::string& assignments);
    Ref<ZKDateTime> resourceLeveledDate_;
    double resourceLevelingDelay_ = 0;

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
    std::vector<Ref<ZKIssue>> issues_;
    // The scheduling engine's caches and flags (ZKTaskEngineState.h), made
    // with the task and never null.
    std::unique_ptr<ZKTaskEngineState> engine_;
    // The simulation's snapshot reads and writes the stored values directly,
    // so that a copy gets them without the side effects of the setters.
    friend class ZKScenarioSnapshot;
    // The identifier of the task's values in simulation results: 0 for the
    // root task, else the object identifier.
    int64_t monteCarloObjectId() const;
    // The task's cost of work up to the date: nothing before its start,
    // everything once it ended, else the fixed cost in full plus each
    // assignment's cost so far.
    double costOfWorkToDate(const ZKDateTime& date) const;
    // One assignment's cost up to the date: its resource's cost per use in
    // full plus the hourly rate over the resource's own working time from
    // the task's start, times the units.
    double hourlyCostOfWorkToDate(const ZKDateTime& date, const class ZKAssignment& forAssignment) const;
    // The sum of the measure over the children (0 without children).
    double sumChildren(const std::function<double(const ZKTask&)>& measure) const;
    // Where work is counted to: see the measures above.
    Ref<ZKDateTime> earnedValueStatusDate() const;
    // Follow the chain that causes the levelling end limit: down to the child
    // with the earliest levelling end limit, or along the dependent link
    // (or the parent) that sets it. Each appends tasks and links to chain.
    void addDescendentTasksCausingAbsoluteEndLimitToChain(std::vector<Ref<Object>>& chain) const;
    void addDependentTasksCausingAbsoluteEndLimitToChain(std::vector<Ref<Object>>& chain) const;
};

} // namespace zk
