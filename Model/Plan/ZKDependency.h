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
// For each scheduling question the link answers the date limit it puts on
// the task at its other end (dateConstraint() and its siblings); nothing is
// cached here, the tasks cache what they combine.
//
// Undo goes through the prerequisite's scenario's undo manager, else the
// dependent's (none in baselines). Main thread only.

#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/VFTimeSpan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class UndoManager;
class VFXMLCursor;
class VFXMLDocument;
class ZKAttachmentArchiveContext;
class ZKCriticalPath;
class ZKDateTime;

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
    // The prerequisite looked at without a count, for a caller that holds
    // the link and only compares or reads.
    const ZKTask* prerequisitePeek() const { return nonretainedPrerequisite_.peek(); }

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
    // Drops the end alignment of a dependent that becomes a group, with an
    // undo step that puts it back as it was (the undo runs while the task
    // is still a group, so it stores the value without the group check).
    void releaseDependentEndAlignment();

    // --- Kind texts from the "ZarvikModel" table; none for a value outside
    // 0...3 (4 also leaves a not-reached trace).
    static std::optional<std::string> localizedDependencyKindString(int32_t kind);
    // The word for the prerequisite's tied end: "Start" or "Finish".
    static std::optional<std::string> localizedPrerequisiteKindString(int32_t kind);
    // The word for the dependent's tied end.
    static std::optional<std::string> localizedDependentKindString(int32_t kind);
    std::optional<std::string> localizedDependencyKindString() const;
    std::optional<std::string> localizedPrerequisiteKindString() const;
    std::optional<std::string> localizedDependentKindString() const;

    // Taking part in scheduling: the stored flag, while both tasks are in a
    // tree (have a parent).
    bool isActive() const;
    // The stored flag alone.
    bool isActiveFlag() const { return isActive_; }
    // Used by the loop search, which registers its own undo. Inserted or
    // not, both tasks hear of the change.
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
    // The lead duration as the project's duration formatter shows it (an
    // empty span without a lead duration or without a project).
    VFTimeSpan leadTimeSpan() const;
    // An elapsed span gives an elapsed lead; any other its seconds (single
    // precision, then whole seconds) as working time.
    void setLeadTimeSpan(const VFTimeSpan& span);
    // "" without lead; "+50%" in percentage mode; otherwise the project's
    // duration formatter's text with a "+" unless it begins with "-" ("" when
    // there is no project).
    std::string leadTimeString() const;
    // The link itself: the carrier through which a new link takes over the
    // lead of another.
    Ref<ZKDependency> leadTimeGhostDependency() const { return self(); }
    // Copies the other link's lead: its percentage in percentage mode, else
    // its lead duration.
    void setLeadTimeGhostDependency(const Ref<ZKDependency>& dependency);

    // --- Date limits (null when the link is not active)
    // The earliest start the link allows its dependent, from the
    // prerequisite's current dates (also a hammock's end limit).
    Ref<ZKDateTime> dateConstraint() const;
    // The same from the prerequisite's current start limit excluding
    // opposite scheduling.
    Ref<ZKDateTime> currentStartLimitConstraintExcludingOppositeScheduling() const;
    // The latest end the link allows its prerequisite, from the dependent's
    // current dates.
    Ref<ZKDateTime> currentEndLimitConstraint() const;
    Ref<ZKDateTime> currentEndLimitConstraintExcludingOppositeScheduling() const;
    // The critical-path passes: the path being computed is passed on to the
    // task at the other end.
    Ref<ZKDateTime> absoluteStartLimitConstraintForCriticalPath(ZKCriticalPath* criticalPath) const;
    Ref<ZKDateTime> absoluteEndLimitConstraintForCriticalPath(ZKCriticalPath* criticalPath) const;
    // The limits levelling moves a task within.
    Ref<ZKDateTime> levelingStartLimitConstraint() const;
    Ref<ZKDateTime> levelingEndLimitConstraint() const;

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

    // --- Text forms
    // "<prerequisite number><SS|SF|FS|FF><lead>": the lead is "+0.5%" for
    // 50 %, "+28800" for working seconds, ":D:<archive text>" for elapsed
    // time, nothing without lead.
    std::string internalStringRepresentation() const;
    // The forms sorted by prerequisite number, joined by ","; none for an
    // empty list.
    static std::optional<std::string> internalStringRepresentationForDependencies(const ZKTask::Dependencies& links);
    // Ghosts for the dependent in the order of the text; pieces naming no
    // task of the dependent's scenario are dropped.
    static std::vector<Ref<ZKDependency>> ghostDependenciesWithInternalStringRepresentation(
        std::string_view string, const Ref<ZKTask>& forDependentTask);
    // Rewrites the pieces that begin with task number `from` to begin with
    // `to` (for renumbered tasks).
    static std::string translateTaskIdFrom(int64_t from, int64_t to, std::string_view forInternalStringRepresentation);

    // "<prerequisite title> -> <dependent title>", "x>" when switched off.
    std::string description() const;
    ValueDictionary debugDictionary() const override;
    // The dictionaries of old archives: "kind", "leadPercentage" ("YES"
    // for percentage mode), "leadTimeSeconds" or "leadTime" (hours).
    void loadFromArchiveDictionary(const ValueDictionary& dictionary);
    // No longer written: leaves a not-reached trace and answers none.
    std::optional<ValueDictionary> archiveDictionary() const;

    // --- XML ("prerequisite-task", inside the dependent's element; the
    // caller pushes or opens it). Reading answers false when the link must
    // not exist (the caller then removes it); the error says why.
    static const char* xmlElementName() { return "prerequisite-task"; }
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) const;
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);

    // --- Comparison
    // Same prerequisite and dependent numbers, kind, percentage mode and
    // lead text: links of two scenarios between equally numbered tasks are
    // equal.
    bool isEqual(const ZKDependency& other) const;
    size_t hash() const;
    // By the lead's change of duration, ascending: -1, 0 or 1.
    int compare(const ZKDependency& other) const;
    int comparePrerequisiteObjectIds(const ZKDependency& other) const;
    // A link with the same ends, lead and flags (inserted or not as this
    // one, but held by nobody).
    Ref<ZKDependency> copy() const;

private:
    // "SS", "SF", "FS", "FF"; none for another kind. Unknown words read as
    // finish-to-start.
    std::optional<std::string> xmlArchiveTypeString() const;
    static int32_t dependencyKindForXMLArchiveString(std::string_view word);
    void storeKind(int32_t kind);
    // The pattern of every change to an inserted link: the dependent hears
    // before and after, the prerequisite after.
    void changeLink(const std::function<void()>& store);
    void restoreDependentEndAlignment();
    void prepareLeadTimeChange();
    // The undo form of both lead setters: puts back the mode and both
    // stored values, so a link switched between percentage and duration
    // comes back exactly.
    void restoreLeadTime(bool isPercentage, int32_t percentage, Ref<ZKDuration> duration);
    // Moves a date by the lead: forward for start limits, backward
    // (reverse) for end limits. Percentage mode always passes the date
    // through the prerequisite's calculator, also at 0 %.
    Ref<ZKDateTime> adjustDateForLeadTime(const Ref<ZKDateTime>& date, bool reverse) const;
    // Seconds the lead adds to the chain's duration.
    double durationChangeForLeadTime() const;
    Ref<ZKDependency> self() const { return Ref<ZKDependency>(const_cast<ZKDependency*>(this)); }

    Weak<ZKTask> nonretainedPrerequisite_;
    Weak<ZKTask> nonretainedDependent_;
    int32_t leadPercentage_ = 0;
    Ref<ZKDuration> leadDuration_;
    // Where the link stood in its prerequisite's dependents and its
    // dependent's prerequisites before a removal, set while its undo puts it
    // back so that both lists (kept in the file) come back in their order;
    // absent for a link inserted anew, which is appended.
    std::optional<size_t> returnToDependentIndex_;
    std::optional<size_t> returnToPrerequisiteIndex_;
    friend class ZKTask;
    bool isValid_ = false;
    bool isActive_ = true;
    bool prerequisiteAlignedToEnd_ = true;
    bool dependentAlignedToEnd_ = false;
    bool leadTimeIsPercentage_ = false;
};

} // namespace zk
