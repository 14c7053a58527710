#pragma once
// The state of one resource levelling run. It holds, for every resource
// included in levelling, the index of assigned date ranges (the resource's
// levelling copy) against which over-allocation is tested while the run
// lasts; it keeps track of the specific assignments made for group
// resources and of swaps; and it records, for every task the run may
// change, the state before and after the run, so that the whole run is
// undone and redone as one step that replays recorded values and never
// levels again.
//
// The scenario makes one at the start of a run (undo registration already
// off), keeps it as its levelingInfo while the run places tasks, sends it
// levelingComplete and then registers an undo action holding it; after that
// only the undo and redo actions keep it. A split task stands for its
// chunks in every record. Main thread only.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zk {

class ZKScenario;

class ZKLevelingScratchInfo : public Object {
public:
    // Records the state before the run of each ordinary task of `tasks`
    // (all the scenario's tasks when null; a chunk stands for its split
    // task), holds back the rejoining of split tasks' chunks, tells change
    // tracking unless the project levels automatically, clears the levelling
    // of the tasks concerned and gives every resource included in levelling
    // its fresh levelling copy of the assigned dates (external load only).
    ZKLevelingScratchInfo(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks);
    ~ZKLevelingScratchInfo() override;

    // --- Assigned dates during the run
    // The resource's levelling index; null for a resource not included in
    // levelling.
    Ref<AssignedDates> assignedDatesForResource(const ZKResource& resource) const;
    // Enter or take out the task's loading assignments (its specific
    // assignments where it has a list of them) in the index of each
    // assignment's resource and of every group above it, below the root.
    void addTaskAssignedDates(const ZKTask& task);
    void removeTaskAssignedDates(const ZKTask& task);
    // The run split the task for the first time: it is announced at the end
    // of the run, and its assignments leave the indexes.
    void newlySplitTask(const Ref<ZKTask>& task);
    // No resource over-allocated anywhere; a consistency check.
    bool assignedDatesAreValid() const;

    // --- Group resources
    bool hasSpecificAssignments() const { return hasSpecificAssignments_; }
    // Gives the group assignment the list (the members point back to it).
    void recordSpecificAssignments(ZKAssignment::List assignments, const Ref<ZKAssignment>& forGeneralAssignment);
    // False for an assignment made by a swap: it is never swapped again.
    bool canSwapOutAssignment(const Ref<ZKAssignment>& assignment) const;
    // Puts `forAssignment` in the place of `assignment` among its general
    // assignment's specific assignments, dropping any other specific
    // assignment of the replacement's resource (its units were merged).
    void swapAssignment(const Ref<ZKAssignment>& assignment, const Ref<ZKAssignment>& forAssignment);

    // --- End of the run, undo and redo
    // Drops the resources' levelling copies, lets split tasks rejoin their
    // chunks again, and records the state after the run.
    void levelingComplete();
    // Put back the recorded state before (after) the run with undo
    // registration off, then register the opposite action on the scenario's
    // undo manager.
    void undoLeveling();
    void redoLeveling();

    // --- Inspection
    // The recorded tasks in recording order.
    const std::vector<Ref<ZKTask>>& effectedTasks() const { return effectedTasks_; }
    // For each resource of the map, "***** <name> *****\n<index>\n".
    std::string description() const;

    // What a split task's chunk is recorded as: a detached copy of the chunk
    // with its own values, its constraint dates and its levelled date.
    // Applying a record makes fresh chunks from these, so a record can be
    // replayed any number of times.
    using ChunkCopies = std::vector<Ref<ZKTask>>;
    static ChunkCopies chunkCopiesOfTask(const ZKTask& splitTask);

private:
    // A table of tasks in the order they were first entered.
    template <class V>
    struct TaskTable {
        std::vector<std::pair<Ref<ZKTask>, V>> entries;
        std::unordered_map<const ZKTask*, size_t> index;
        bool contains(const ZKTask& task) const { return index.count(&task) > 0; }
        // Keeps a value already present.
        void addIfAbsent(const Ref<ZKTask>& task, V value);
        void set(const Ref<ZKTask>& task, V value);
    };
    using AssignmentRecord = TaskTable<std::string>;
    // A null date stands for no levelled date.
    using DateRecord = TaskTable<Ref<ZKDateTime>>;
    using SplitRecord = TaskTable<ChunkCopies>;

    // The task's (for a split task its first chunk's) assignments.
    static ZKAssignment::List recordedAssignmentsOfTask(const ZKTask& task);
    static bool anyGroupResource(const ZKAssignment::List& assignments);
    // The assignments that load resources: specific ones where a list is
    // given, else the assignment itself.
    static ZKAssignment::List loadingAssignmentsForTask(const ZKTask& task);
    void changeTaskAssignedDates(const ZKTask& task, bool add);
    // Replays one side of the record: splits undone, splits made, group
    // assignments rebuilt, levelled dates set.
    void replay(bool levelled);
    void applyRecord(const SplitRecord& undoSplits, const SplitRecord& splits, const AssignmentRecord& assignments,
                     const DateRecord& dates);
    bool levelsAutomatically() const;

    Weak<ZKScenario> nonretainedScenario_;
    std::vector<Ref<ZKTask>> effectedTasks_;
    std::vector<std::pair<Ref<ZKResource>, Ref<AssignedDates>>> resourceMap_;
    std::unordered_map<const ZKResource*, size_t> resourceIndex_;
    std::unordered_set<Ref<ZKAssignment>, RefIdentityHash> alreadySwappedAssignments_;
    bool hasSpecificAssignments_ = false;
    AssignmentRecord beforeAssignments_;
    AssignmentRecord afterAssignments_;
    DateRecord beforeResourceDates_;
    DateRecord afterResourceDates_;
    SplitRecord beforeSplits_;
    SplitRecord afterSplits_;
    std::vector<Ref<ZKTask>> newSplits_;
    std::unordered_set<const ZKTask*> newSplitMembers_;
};

} // namespace zk
