#pragma once
// A dependency link from a prerequisite task to a dependent task: which end
// of each task it ties (the kind) and an optional lead time, a duration or a
// percentage of the prerequisite's effort (negative overlaps, positive
// delays).
//
// Ownership: the prerequisite's dependents() and the dependent's
// prerequisites() hold an inserted link strongly; the link holds both tasks
// weakly. A ghost (made but not inserted) is held only by whoever made it;
// its setters only store.
//
// Undo goes through the prerequisite's scenario's undo manager, else the
// dependent's (none in baselines). Main thread only.

#include "Model/ZKDuration.h"
#include "Model/ZKTask.h"
#include "Platform/Foundation/VFObject.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zk {

class UndoManager;

class ZKDependency : public VFObject {
public:
    // The kind follows from the two alignments: prerequisite end aligned for
    // kinds 2 and 3, dependent end aligned for kinds 1 and 3.
    enum Kind : int32_t { StartToStart = 0, StartToFinish = 1, FinishToStart = 2, FinishToFinish = 3 };

    // A ghost link of that kind, active and not inserted. A split chunk given
    // as either task is replaced by its split task.
    ZKDependency(const Ref<ZKTask>& prerequisite, const Ref<ZKTask>& andDependent, int32_t andKind);

    // A new link of the kind, inserted into both tasks (undoable, "Create
    // Dependency"). Null when either task is missing.
    static Ref<ZKDependency> dependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                        const Ref<ZKTask>& andDependent,
                                                        int32_t andKind = FinishToStart);
    static Ref<ZKDependency> ghostDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                             const Ref<ZKTask>& andDependent,
                                                             int32_t andKind = FinishToStart);
    // Removes the last link of the prerequisite's dependents that leads to
    // the dependent; false when there is none.
    static bool removeDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite, const ZKTask& andDependent);

    Ref<ZKTask> prerequisite() const { return nonretainedPrerequisite_.lock(); }
    Ref<ZKTask> dependent() const { return nonretainedDependent_.lock(); }

    // 0 start to start, 1 start to finish, 2 finish to start, 3 finish to
    // finish.
    int32_t dependencyKind() const;
    // Undoable ("Change Dependency Kind"); values outside 0...3 change
    // nothing. A group or milestone as dependent cannot be end aligned, so
    // kind 1 becomes 0 and 3 becomes 2 there.
    void setDependencyKind(int32_t kind);
    bool prerequisiteAlignedToEnd() const { return prerequisiteAlignedToEnd_; }
    void setPrerequisiteAlignedToEnd(bool aligned);
    bool dependentAlignedToEnd() const { return dependentAlignedToEnd_; }
    // Forced to false when the dependent is a group or a milestone.
    void setDependentAlignedToEnd(bool aligned);

    // Taking part in scheduling: the stored flag, while both tasks are in a
    // tree (have a parent).
    bool isActive() const;
    // Used by the loop search, which registers its own undo.
    void setIsActive(bool active);

    // --- Lead time
    // The percentage mode holds while its flag is on and the percentage is
    // not 0.
    bool leadTimeIsPercentage() const { return leadTimeIsPercentage_ && leadPercentage_ != 0; }
    bool hasLeadTime() const;
    // Whole percent of the prerequisite's effort (50 is 50 %).
    int32_t leadTimePercentage() const { return leadPercentage_; }
    // Undoable ("Dependency Lead Time"); switches to percentage mode and
    // keeps the duration.
    void setLeadTimePercentage(int32_t percentage);
    const Ref<ZKDuration>& leadTimeDuration() const { return leadDuration_; }
    // Undoable ("Dependency Lead Time"); switches to duration mode and keeps
    // the percentage. Null means no lead.
    void setLeadTimeDuration(Ref<ZKDuration> duration);

    // --- Insertion and removal
    // Inserts a ghost into both tasks and switches it on (undoable, "Create
    // Dependency"); nothing when inserted.
    void instantiate();
    // Takes the link out of both tasks, registering its reinsertion with the
    // undo manager (action name "Remove Dependency" only at the first
    // grouping level); nothing for a link not inserted.
    void removeWithUndoManager(UndoManager* undoManager);
    void remove();
    bool isRemoved() const { return !isValid_; }
    // The undo targets.
    static void instantiateDependency(const Ref<ZKDependency>& dependency);
    static void removeDependency(const Ref<ZKDependency>& dependency);
    UndoManager* undoManager() const;

    // "<prerequisite title> -> <dependent title>", "x>" when switched off.
    std::string description() const;

private:
    void storeKind(int32_t kind);
    // The pattern of every change to an inserted link: the dependent hears
    // before and after, the prerequisite after.
    void changeLink(const std::function<void()>& store);
    void prepareLeadTimeChange();
    Ref<ZKDependency> self() const { return Ref<ZKDependency>(const_cast<ZKDependency*>(this)); }

    Weak<ZKTask> nonretainedPrerequisite_;
    Weak<ZKTask> nonretainedDependent_;
    int32_t leadPercentage_ = 0;
    Ref<ZKDuration> leadDuration_;
    bool isValid_ = false;
    bool isActive_ = true;
    bool prerequisiteAlignedToEnd_ = true;
    bool dependentAlignedToEnd_ = false;
    bool leadTimeIsPercentage_ = false;
};

} // namespace zk
