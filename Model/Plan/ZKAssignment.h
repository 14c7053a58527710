#pragma once
// One resource put on one task with a number of units (1.0 is 100 %; for a
// material the quantity used).
//
// Three variants share the class:
// - a general assignment names a group resource and may own specific
//   assignments that say which members do the work; a specific assignment
//   is listed only by its own resource, never by the task;
// - a ghost is made but not entered into its task and resource (parsers,
//   change-log values, pasteboard data); instantiate() makes it real;
// - an external assignment links a task and a resource of different
//   scenarios.
//
// Ownership: the task lists its general and plain assignments strongly, the
// resource lists every instantiated assignment strongly; the assignment
// refers to its task, resource and general assignment weakly and owns its
// specific assignments.
//
// Undo goes through the class operations instantiateAssignment() and
// removeAssignment(), registered on the task's undo manager (none for
// baselines).
//
// Main thread only.

#include "Model/Plan/ZKAssignedUnitsValue.h"
#include "Model/WorkTime/WorkDaySequence.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class UndoManager;
class VFXMLCursor;
class VFXMLDocument;
class ZKAttachmentArchiveContext;
class ZKResource;
class ZKTask;

class ZKAssignment : public VFObject, public AssignmentScheduleSource {
public:
    using List = std::vector<Ref<ZKAssignment>>;

    // A ghost: stores the task and resource weakly and the units.
    ZKAssignment(const Ref<ZKTask>& task, double andUnits, const Ref<ZKResource>& ofResource);
    ~ZKAssignment() override;

    // --- Making and removing (class operations)
    // The user-level way to assign. Nothing (null) for units <= 0. A split
    // chunk (not loading) stands for its split task; a group assigns each
    // child in turn and a split task each chunk, answering null; otherwise
    // the task's assignment of the resource gets the units, or a new one is
    // made and instantiated.
    static Ref<ZKAssignment> assignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                const Ref<ZKResource>& ofResource);
    // A ghost, nothing else.
    static Ref<ZKAssignment> ghostAssignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                     const Ref<ZKResource>& ofResource);
    // Undo target of a removal: instantiates the assignment.
    static void instantiateAssignment(const Ref<ZKAssignment>& assignment);
    // Undo target of an instantiation.
    static void removeAssignment(const Ref<ZKAssignment>& assignment);
    // Removes the resource from the task, its leaves or the chunks of its
    // split task. False when the task holds no assignment of the resource.
    static bool removeAssignmentWithTask(const Ref<ZKTask>& task, const Ref<ZKResource>& andResource);
    // Instantiated copies on the task, with ghost copies of any specific
    // assignments (an empty specific list is copied as empty).
    static void duplicateAssignments(const List& assignments, const Ref<ZKTask>& toTask);

    // --- Text forms (ZKAssignmentText.cpp)
    // Display text: names, units in braces, specific assignments in
    // brackets, entries joined by "; ".
    static std::string stringForAssignments(const List& assignments);
    // Parses display text into assignments of the task (its leaves for a
    // group or split task); unknown names become new resources.
    static List assignmentsForString(const std::string& string, const Ref<ZKTask>& onTask, bool instantiate);
    static List assignmentsForString(const std::string& string, const Ref<ZKTask>& onTask)
    {
        return assignmentsForString(string, onTask, true);
    }
    // Change-log text: resources by object id, units in whole percent.
    static std::string changeLogStringForAssignments(const List& assignments);
    static List assignmentsForChangelogString(const std::string& string, const Ref<ZKTask>& onTask, bool instantiate);
    static List assignmentsForChangelogString(const std::string& string, const Ref<ZKTask>& onTask)
    {
        return assignmentsForChangelogString(string, onTask, true);
    }
    static std::string translateResourceIdFrom(int64_t oldId, int64_t to, const std::string& forChangelogString);
    // Change-log text as shown to the user.
    static std::string assignmentStringForChangelogString(const std::string& string, const Ref<ZKTask>& onTask);

    // --- Ends
    Ref<ZKTask> task() const { return nonretainedTask_.lock(); }
    Ref<ZKResource> resource() const { return nonretainedResource_.lock(); }
    // The task's undo manager, else the resource's; none for baselines.
    UndoManager* undoManager() const;
    // Entered into its task and resource (a specific one: its resource).
    bool isValid() const { return isValid_; }
    bool isGhost() const { return !isValid_; }
    bool isExternal() const;
    bool isLocal() const { return !isExternal(); }

    // --- Life cycle
    // Enters the assignment (undoable, "Assignment") with its specific
    // assignments; a specific assignment enters only its resource and
    // leaves the undo to its general assignment.
    void instantiate();
    void remove();
    // Removing from one chunk of a split task removes the resource from
    // every chunk. Undo brings back the assignment with its units and its
    // specific assignments.
    void removeWithUndoManager(UndoManager* undoManager);

    // --- Units (1.0 is 100 %)
    double unitsAssigned() const override { return unitsAssigned_; }
    // Undoable ("Change Units Assigned"). Units <= 0 remove the assignment
    // (a ghost stays as it is). A general assignment loses its specific
    // assignments.
    void setUnitsAssigned(double units);
    bool manuallyAdjustingUnitsAssigned() const { return manuallyAdjustingUnitsAssigned_; }
    // Set by the user interface around units typed by the user: on a task
    // with both effort and dates fixed the other assignments then absorb
    // the change.
    void setManuallyAdjustingUnitsAssigned(bool flag) { manuallyAdjustingUnitsAssigned_ = flag; }
    // Whether the units equalled the resource's capacity when it was about
    // to change.
    bool isAllAvailableUnits() const { return isAllAvailableUnits_; }

    // --- Quantities (seconds, plan currency)
    // A material's: units x the task's duration; else what the scheduling
    // engine stored.
    double timeSpent() const;
    // Negative counts as 0.
    void setTimeSpent(double seconds);
    // The specific assignments' sum when there are any, else timeSpent().
    double totalEffort() const;
    double totalDuration() const;
    // 0 for a general assignment with specific ones; else the hourly cost
    // of the time spent plus the units x the cost per use.
    double nonSpecificTotalCost() const;
    double totalCost() const;

    // --- General and specific assignments
    Ref<ZKAssignment> generalAssignment() const { return nonretainedGeneralAssignment_.lock(); }
    // Only stores the back reference.
    void setGeneralAssignment(ZKAssignment* general) { nonretainedGeneralAssignment_ = general; }
    // None when the list is absent (an empty list is kept as empty).
    const std::optional<List>& specificAssignments() const { return specificAssignments_; }
    // Replaces the list: the old members leave their resources, the new ones
    // join theirs when this assignment is instantiated. No undo.
    void setSpecificAssignments(std::optional<List> assignments);
    void addSpecificAssignment(const Ref<ZKAssignment>& assignment);
    // Only for a member of the list (by isEqual).
    void removeSpecificAssignment(const Ref<ZKAssignment>& assignment);
    // Searched from the last to the first.
    Ref<ZKAssignment> specificAssignmentForResource(const ZKResource& resource) const;
    // True for a resource that is not a group; for a group, when the
    // specific units leave at most 0.0001 of the units unspecified.
    bool specificAssignmentsFullySpecified() const;

    // --- Notices from the task and the resource
    void taskDurationDidChange();
    // Around a change of the resource's capacity: an assignment that used
    // the whole capacity follows it, one above a lowered capacity is cut to
    // it (materials never follow).
    void resourceValuesWillChange();
    void resourceValuesDidChange();
    void resourceEfficiencyWillChange();
    void resourceEfficiencyDidChange();
    void resourceScheduleWillChange();
    void resourceScheduleDidChange();

    // --- The task's dates
    Ref<ZKDateTime> taskStartDate() const;
    Ref<ZKDateTime> taskUncompletedStartDate() const;
    Ref<ZKDateTime> taskEndDate() const;

    // --- Ordering: -1 when this assignment sorts first
    int compareByTaskStartDate(const ZKAssignment& other) const;
    int compareByTaskUncompletedStartDate(const ZKAssignment& other) const;
    int compareByTaskEndDate(const ZKAssignment& other) const;
    int compareByPriority(const ZKAssignment& other) const;
    int compareByTaskPosition(const ZKAssignment& other) const;
    int compareByReversePriority(const ZKAssignment& other) const;

    // --- Identity
    // Local assignments with the same task id, resource id and units are
    // equal; an external one equals only itself.
    bool isEqual(const ZKAssignment& other) const;
    uint64_t hash() const;
    // "<task title>: <display text of this assignment>".
    std::string description() const;

    // --- Property-list form
    // "id": the resource's object id; "units"; "specifics" when there are
    // specific assignments.
    ValueDictionary archiveDictionary() const;
    // Sets the units and the specific assignments (as ghosts resolved in the
    // task's scenario). The receiver's own "id" is resolved by the caller.
    // Malformed values fail with a reason and change nothing.
    bool loadFromArchiveDictionary(const ValueDictionary& dictionary, Error* error = nullptr);

    // --- XML ("assignment", pushed or opened by the task's element):
    // "idref" of the resource, "units" unless 1.0, one nested element per
    // specific assignment. Reading answers false when a specific assignment
    // names a resource the scenario lacks or does not read; the caller then
    // removes the whole assignment.
    static const char* xmlElementName() { return "assignment"; }
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) const;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);

    // --- AssignmentScheduleSource
    bool hasContributingResource() const override;
    std::vector<const AssignmentScheduleSource*> specificAssignmentSources() const override;
    Ref<ZKSchedule> resourceSchedule() const override;
    double resourceEfficiency() const override;

    // The tasks whose use of the resource keeps this assignment's task from
    // starting earlier (ending later): walking the resource's assigned
    // dates back from the task's start (forward from its end), the other
    // tasks ending (starting) at the nearest range where the resource has
    // too little capacity left for this assignment. None when the resource
    // contributes no effort; empty when nothing constrains.
    std::optional<std::vector<Ref<ZKTask>>> previousResourceConstrainingTasks() const;
    std::optional<std::vector<Ref<ZKTask>>> nextResourceConstrainingTasks() const;

private:
    // Updates the task's own assignment of the resource or makes and
    // instantiates one.
    static Ref<ZKAssignment> internalAssignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                        const Ref<ZKResource>& ofResource);
    void internalRemoveWithUndoManager(UndoManager* undoManager);
    // Leaves the general assignment (and, when instantiated, the resource).
    void removalFromGeneralAssignment();
    // Puts units back exactly, with notices and its own inverse: how a
    // change that followed the resource's capacity is undone.
    void restoreUnits(double units);
    void storeUnitsAnnounced(double units);

    Weak<ZKTask> nonretainedTask_;
    Weak<ZKResource> nonretainedResource_;
    std::optional<List> specificAssignments_;
    Weak<ZKAssignment> nonretainedGeneralAssignment_;
    double unitsAssigned_ = 0;
    double timeSpent_ = 0;
    bool manuallyAdjustingUnitsAssigned_ = false;
    bool isValid_ = false;
    bool isAllAvailableUnits_ = false;
};

} // namespace zk
