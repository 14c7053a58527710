#pragma once
// Records the changes of tracked objects as differences. Objects report each
// change with objectWillChange/objectDidChange around it (attributes or
// children), and report insertions and deletions; the engine compares the
// snapshots taken before and after and keeps the differences of the current,
// not yet committed, change set. Committing moves them into the history of
// change sets, where each object's entries can be reviewed (resolved),
// rolled back, exchanged with other copies of the plan and forgotten.
//
// The notices are taken leniently, since callers bracket changes at several
// levels: a second objectWillChange while a bracket is open keeps the first
// snapshot, objectDidChange without an open bracket is ignored, a bracket
// never closed records nothing, and a second objectWillDelete of an object
// whose deletion is pending records nothing new. Objects without an
// identifier (objectId 0) are not tracked. While incoming change sets are
// being inserted nothing is recorded.
//
// Main thread only.

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDObject.h"
#include "Platform/DifferenceEngine/VDObjectHistory.h"

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zk {

class VDDifferenceEngine : public Object {
public:
    VDDifferenceEngine() = default;

    virtual void objectWillChange(VDObject& object);
    virtual void objectDidChange(VDObject& object);
    virtual void objectDidInsert(VDObject& object);
    virtual void objectWillDelete(VDObject& object);
    // Inside an open bracket of the object: its children are about to
    // change. `changing` names the only children that join or leave it
    // (their order among the others stays); null means any may, in any
    // order. Objects that announce their children's changes this way
    // (VDObject::announcesChildrenChanges) are read for their children only
    // then, and only for the listed ones, so that a change costs what it
    // changes. Outside a bracket it does nothing.
    void objectWillChangeChildren(VDObject& object, const std::vector<VDObject*>* changing);

    // The tracked object with that identifier, deleted ones included, when
    // the engine keeps a registry of them; none by default.
    virtual Ref<VDObject> objectForId(int64_t objectId) const { return nullptr; }

    // --- Current changes
    // Whether changes not yet committed are recorded for that object.
    bool hasCurrentDifferencesForId(int64_t objectId) const;
    // The differences recorded since the last commit.
    Ref<VDChangeSet> currentChangeSet() const;
    Ref<VDChangeSet> changeSetForCurrentDifferences() const { return currentChangeSet(); }
    std::set<int64_t> insertedObjectIds() const;
    std::set<int64_t> changedObjectIds() const;
    // Takes the current differences as the new base without keeping them in
    // history. Answers the change set that was taken.
    Ref<VDChangeSet> acceptChanges();
    // Drops the current differences and any open bracket.
    void discardChanges();
    // Commits the current differences into history as one change set of the
    // current user, dated `date`; resolved at once with `resolve`. Answers
    // the new set, or null when there was nothing to commit.
    Ref<VDChangeSet> saveCurrentChanges(SystemDate date, bool resolve = false);

    // --- History
    // The committed change sets, oldest first.
    const std::vector<Ref<VDChangeSet>>& historicChangeSets() const { return history_; }
    // Whether a historic set is dated after `date`, or there are current
    // differences.
    bool hasDifferencesAfterDate(SystemDate date) const;
    // Appends a set to history as it is (loading a log).
    void addChangeSet(Ref<VDChangeSet> changeSet);
    // Forgets every historic set and saved conflict.
    void forgetAllHistory();
    // Forgets resolved differences of sets dated before `date` (every set
    // when none), and the sets left empty. Objects with a saved conflict
    // keep their history, whose indexes the conflict refers to.
    void forgetResolvedHistoryBeforeDate(std::optional<SystemDate> date);

    // Incoming change sets (from another copy of the plan) go into history
    // in timestamp order, between begin and end. Each difference is made on
    // the objects unless a later set in history changes the same thing:
    // then the later change stands and, for an attribute set to another
    // value, a conflict is saved.
    void beginChangeSetInsertions();
    void insertChangeSetIntoHistory(Ref<VDChangeSet> changeSet);
    void endChangeSetInsertions();
    bool isInsertingChangeSets() const { return insertionDepth_ > 0; }

    // --- Object histories and conflicts
    Ref<VDObjectHistory> historyForId(int64_t objectId);
    bool hasConflicts() const;
    std::vector<Ref<VDSavedConflict>> historicalConflicts() const;

    // Called as differenceEngine(engine, changedObjectId, toObjectId) when
    // the engine gives an object another identifier.
    using ObjectIdChangeHandler = std::function<void(VDDifferenceEngine&, int64_t, int64_t)>;
    void setObjectIdChangeHandler(ObjectIdChangeHandler handler) { objectIdChangeHandler_ = std::move(handler); }

protected:
    void objectIdDidChange(int64_t from, int64_t to);

private:
    // What a bracket knows of the object's children as they were when it
    // opened: nothing yet (they have not changed), the children that were
    // announced as changing, or all of them.
    enum class ChildrenRead { None, Listed, All };
    struct ListedChild {
        Ref<VDObject> object;
        int64_t objectId;
        int64_t index; // among the identified children, -1: not one of them
    };
    struct OpenChange {
        ValueDictionary attributes;
        ChildrenRead childrenRead = ChildrenRead::All;
        std::vector<int64_t> childIds;
        std::vector<ListedChild> listed;
    };

    void readAllChildren(VDObject& object, OpenChange& change);
    void recordChildMoves(int64_t objectId, const std::vector<int64_t>& before, const std::vector<int64_t>& after);
    void recordListedChildMoves(VDObject& object, const std::vector<ListedChild>& listed);
    void recordAttributeChange(int64_t objectId, const std::string& key, const Value& oldValue, const Value& newValue);
    void recordMove(int64_t objectId, int64_t oldParentId, int64_t oldPosition, int64_t newParentId,
                    int64_t newPosition);
    void append(Ref<VDDifference> difference);
    void removeAt(size_t index);
    void remove(const VDDifference& difference);
    const std::vector<VDDifference*>* differencesOf(int64_t objectId) const;
    bool hasPendingDeletion(int64_t objectId) const;
    void applyIncoming(const VDDifference& difference, size_t setIndex);

    std::unordered_map<int64_t, OpenChange> open_;
    std::vector<Ref<VDDifference>> differences_;
    // The current differences of each object, in the order of the list:
    // earlier differences of one object are found among its own only.
    std::unordered_map<int64_t, std::vector<VDDifference*>> byObject_;
    std::vector<Ref<VDChangeSet>> history_;
    std::unordered_map<int64_t, Ref<VDObjectHistory>> histories_;
    int insertionDepth_ = 0;
    ObjectIdChangeHandler objectIdChangeHandler_;
};

} // namespace zk
