#pragma once
// The load that one outside source (another open plan, or a published plan
// watched on a server) puts on one resource of this plan, held as ghost
// assignments of the resource to outside tasks. The ghosts are entered in
// the resource's assigned dates, so that its load and levelling count them,
// while the outside tasks never appear in the plan.
//
// Invariant: tasks() and assignments() have equal length, the assignment at
// an index is the ghost of the task at that index, and every listed
// assignment is in the resource's assigned dates exactly while it is
// listed.
//
// The class also keeps the process-wide registry of sources. Each open plan
// document registers itself and offers its levelling resources when its
// project subscribes to allocations; the server repository registers one
// source per watched plan. Registering a source introduces it to the
// resources the others offer and introduces its own resources to every
// source, so that sources build sets for the resources they have load for.
//
// Ownership: the resource's list of sets and the source that built a set
// hold it; the set holds its resource weakly and its tasks and ghosts
// strongly. The registry holds each source strongly.
//
// Main thread only, the registry included.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKAssignment;
class ZKDateTime;
class ZKResource;
class ZKTask;

// A source of outside load, as the registry of ZKExternalAssignmentSet
// knows it.
class ZKExternalAssignmentSource : public Object {
public:
    // The resources for which the source accepts outside load; empty for
    // none.
    virtual std::vector<Ref<ZKResource>> resourcesForPossibleExternalAssignments() = 0;
    // A resource offered by another source: when this source has load for
    // it, it builds or refreshes its external assignment sets.
    virtual void findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource) = 0;
    // The live plan document the source stands for, or none.
    virtual std::optional<std::string> externalAssignmentsLiveDocumentUUID() = 0;
    // Another source that stood for that live document left the registry.
    virtual void didUnregisterExternalAssignmentsForLiveDocumentUUID(const std::string& uuid) = 0;

protected:
    ~ZKExternalAssignmentSource() override = default;
};

class ZKExternalAssignmentSet : public Object {
public:
    // --- Registry of sources (class operations)
    // Appends the source (nothing when it is already registered), then
    // introduces its resources to every source, itself included, and the
    // other sources' resources to it.
    static void registerExternalAssignmentSource(const Ref<ZKExternalAssignmentSource>& source);
    // Removes the source; when it stood for a live document, every source
    // left hears that the document's load is gone.
    static void unregisterExternalAssignmentSource(const Ref<ZKExternalAssignmentSource>& source);
    // Every registered source, in registration order, looks at the resource.
    static void findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource);
    // What every other source offers, in registration order; duplicates stay.
    static std::vector<Ref<ZKResource>> allPossibleResourcesExcludingSource(const ZKExternalAssignmentSource* source);
    static bool hasLiveDocumentExternalAssignmentsForUUID(const std::string& uuid);
    // The registered sources in order (empty before the first registration).
    static std::vector<Ref<ZKExternalAssignmentSource>> registeredSources();

    // --- The set
    // Empty, for the resource (held weakly).
    explicit ZKExternalAssignmentSet(const Ref<ZKResource>& resource);
    // Takes every assignment out of the resource's assigned dates first.
    ~ZKExternalAssignmentSet() override;

    Ref<ZKResource> resource() const { return resource_.lock(); }
    // The resource is gone (or the set was invalidated).
    bool isInvalid() const { return !resource_.lock(); }
    bool isEmpty() const { return assignments_.empty(); }
    const std::vector<Ref<ZKTask>>& tasks() const { return tasks_; }
    const std::vector<Ref<ZKAssignment>>& assignments() const { return assignments_; }

    // Appends the task and a ghost assignment of the resource to it with
    // the units (1.0 is 100 %), entered in the resource's assigned dates.
    // Nothing once the set is invalid, or for units that are not a positive
    // finite number.
    void addAssignedUnits(double units, const Ref<ZKTask>& forExternalTask);
    // The same for outside load over a period: a new task of no scenario,
    // its start locked to `fromDate` and its end to `toDate`, carries it.
    // Nothing unless fromDate is before toDate.
    void addAssignedUnits(double units, const Ref<ZKDateTime>& fromDate, const Ref<ZKDateTime>& toDate);
    // Removes the task (found by identity) and its ghost; nothing for a task
    // not listed.
    void removeExternalAssignmentToTask(const ZKTask& task);
    // Takes every ghost out of the resource's assigned dates and empties
    // both lists.
    void removeAllExternalAssignments();
    // removeAllExternalAssignments, then forgets the resource for good.
    void invalidate();

private:
    Weak<ZKResource> resource_;
    std::vector<Ref<ZKTask>> tasks_;
    std::vector<Ref<ZKAssignment>> assignments_;
};

} // namespace zk
