#pragma once
// One task of a plan: a standard task, a milestone, a group or a hammock.
// Tasks hang below their scenario's hidden root task (identifier -1); a new
// task has identifier 0 and gets its real one when it joins a scenario
// (made through ZKScenario::newTaskOfType and inserted into the tree).
//
// This is the task's first share: identity, title, kind, effort and its
// estimates as stored values, the running number, and the hooks through
// which it joins and leaves its scenario. Still to come, in the order of
// the fields below: the scheduling caches and dependency links, assignments
// and costs, constraint and locked dates, levelling state, issues, splits
// and type changes with their undo, the attribute table, the XML form (the
// copy then goes through it), styles and key-value access of the remaining
// attributes.
//
// Main thread only.

#include "Model/ZKProjectItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKScenario;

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

    // 8 hours of effort, each estimate equal to it, nothing done, not yet
    // numbered, splittable; no scenario, no parent, identifier 0.
    ZKTask();
    ~ZKTask() override;

    // A new task with this task's own values (not its subtasks, scenario,
    // parent or identifier), not inserted anywhere.
    Ref<ZKTask> copy() const;

    // --- Identity and descriptions
    // The stored title; "" when there is none.
    std::string title() const override;
    bool hasTitle() const { return title_.has_value() && !title_->empty(); }
    // Undoable ("Set Title") except for a first title.
    void setTitle(const std::string& title) override;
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
    // Joins or leaves a scenario with the whole subtree, telling both
    // scenarios (change tracking, milestones, rescheduling queue).
    void setScenario(ZKScenario* scenario) override;
    void positionDidChange() override;
    void childrenDidChange() override;

    // --- Kind
    uint64_t taskType() const { return taskType_; }
    // Undoable ("Set Task Type"); the scenario hears of milestone changes.
    void setTaskType(uint64_t taskType);
    bool isMilestone() const { return taskType_ == Milestone; }
    bool isHammock() const { return taskType_ == Hammock; }
    bool isSplitTask() const { return isSplitTask_; }
    bool isSplitChunk() const { return (taskFlags_ & IsSplitChunkFlag) != 0; }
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
    double effortDone() const { return effortDone_; }
    double minEffortEstimate() const { return minEffortEstimate_; }
    double expectedEffortEstimate() const { return expectedEffortEstimate_; }
    double maxEffortEstimate() const { return maxEffortEstimate_; }
    int32_t priority() const { return priority_; }
    double staticCost() const { return staticCost_; }
    int32_t noEarlierThanConstrainedTaskEnd() const { return noEarlierThanConstrainedTaskEnd_; }
    int32_t noLaterThanConstrainedTaskEnd() const { return noLaterThanConstrainedTaskEnd_; }

    // --- Numbering: the running number in pre-order (root 0; -1 until
    // first numbered). Asking renumbers the scenario when it is marked.
    int32_t numericalOrder() const;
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

    // --- Flags
    uint32_t taskFlags() const { return taskFlags_; }
    bool queuedSchedulingRecomputation() const { return (taskFlags_ & QueuedSchedulingRecomputationFlag) != 0; }
    void setQueuedSchedulingRecomputation(bool queued);

private:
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
};

} // namespace zk
