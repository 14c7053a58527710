#include "Model/Plan/ZKExternalAssignmentSet.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/MainThread.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// The registry: made on first registration, main thread only. Walks go over
// copies, since a source may register or unregister sources while it is
// being asked.
std::vector<Ref<ZKExternalAssignmentSource>>*& registry()
{
    static std::vector<Ref<ZKExternalAssignmentSource>>* sources = nullptr;
    return sources;
}

std::vector<Ref<ZKExternalAssignmentSource>> sourcesSnapshot()
{
    return registry() ? *registry() : std::vector<Ref<ZKExternalAssignmentSource>>();
}

bool isRegistered(const ZKExternalAssignmentSource* source)
{
    const auto* sources = registry();
    return sources && std::any_of(sources->begin(), sources->end(), [&](const auto& s) { return s.get() == source; });
}

} // namespace

// --- Registry

void ZKExternalAssignmentSet::registerExternalAssignmentSource(const Ref<ZKExternalAssignmentSource>& source)
{
    ZK_CHECK_MAIN_THREAD("ZKExternalAssignmentSet::registerExternalAssignmentSource");
    if (!source)
        return;
    if (!registry())
        registry() = new std::vector<Ref<ZKExternalAssignmentSource>>();
    if (isRegistered(source.get()))
        return;
    registry()->push_back(source);
    for (const auto& resource : source->resourcesForPossibleExternalAssignments())
        findExternalAssignmentSetsForResource(resource);
    for (const auto& resource : allPossibleResourcesExcludingSource(source.get()))
        source->findExternalAssignmentSetsForResource(resource);
}

void ZKExternalAssignmentSet::unregisterExternalAssignmentSource(const Ref<ZKExternalAssignmentSource>& source)
{
    ZK_CHECK_MAIN_THREAD("ZKExternalAssignmentSet::unregisterExternalAssignmentSource");
    auto* sources = registry();
    if (!source || !sources)
        return;
    const auto found = std::find_if(sources->begin(), sources->end(),
                                    [&](const auto& s) { return s.get() == source.get(); });
    if (found == sources->end())
        return;
    // Read before removal: the source may stop standing for its document
    // once it is out.
    const std::optional<std::string> uuid = source->externalAssignmentsLiveDocumentUUID();
    sources->erase(found);
    if (!uuid)
        return;
    for (const auto& other : sourcesSnapshot())
        other->didUnregisterExternalAssignmentsForLiveDocumentUUID(*uuid);
}

void ZKExternalAssignmentSet::findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource)
{
    if (!resource)
        return;
    for (const auto& source : sourcesSnapshot())
        source->findExternalAssignmentSetsForResource(resource);
}

std::vector<Ref<ZKResource>>
ZKExternalAssignmentSet::allPossibleResourcesExcludingSource(const ZKExternalAssignmentSource* source)
{
    std::vector<Ref<ZKResource>> resources;
    for (const auto& other : sourcesSnapshot()) {
        if (other.get() == source)
            continue;
        for (auto& resource : other->resourcesForPossibleExternalAssignments())
            resources.push_back(std::move(resource));
    }
    return resources;
}

bool ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID(const std::string& uuid)
{
    for (const auto& source : sourcesSnapshot()) {
        if (source->externalAssignmentsLiveDocumentUUID() == uuid)
            return true;
    }
    return false;
}

std::vector<Ref<ZKExternalAssignmentSource>> ZKExternalAssignmentSet::registeredSources()
{
    return sourcesSnapshot();
}

// --- The set

ZKExternalAssignmentSet::ZKExternalAssignmentSet(const Ref<ZKResource>& resource) : resource_(resource.get()) {}

ZKExternalAssignmentSet::~ZKExternalAssignmentSet()
{
    removeAllExternalAssignments();
}

void ZKExternalAssignmentSet::addAssignedUnits(double units, const Ref<ZKTask>& forExternalTask)
{
    Ref<ZKResource> resource = resource_.lock();
    if (!resource || !forExternalTask || !std::isfinite(units) || units <= 0)
        return;
    Ref<ZKAssignment> ghost = ZKAssignment::ghostAssignmentWithTask(forExternalTask, units, resource);
    tasks_.push_back(forExternalTask);
    assignments_.push_back(ghost);
    resource->assignedDates()->addAssignment(ghost);
}

void ZKExternalAssignmentSet::addAssignedUnits(double units, const Ref<ZKDateTime>& fromDate,
                                               const Ref<ZKDateTime>& toDate)
{
    if (!fromDate || !toDate || !fromDate->isEarlierThanDate(*toDate))
        return;
    Ref<ZKTask> task = make<ZKTask>();
    task->setStartLockedDate(fromDate);
    task->setEndLockedDate(toDate);
    // A task of no scenario computes no dates of its own; the locked dates
    // are its dates, and the assigned dates read them from there.
    task->setComputedDates(fromDate, toDate);
    addAssignedUnits(units, task);
}

void ZKExternalAssignmentSet::removeExternalAssignmentToTask(const ZKTask& task)
{
    const auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t.get() == &task; });
    if (found == tasks_.end())
        return;
    const size_t index = size_t(found - tasks_.begin());
    if (Ref<ZKResource> resource = resource_.lock())
        resource->assignedDates()->removeAssignment(assignments_[index]);
    tasks_.erase(found);
    assignments_.erase(assignments_.begin() + ptrdiff_t(index));
}

void ZKExternalAssignmentSet::removeAllExternalAssignments()
{
    if (Ref<ZKResource> resource = resource_.lock()) {
        const Ref<AssignedDates>& dates = resource->assignedDates();
        for (const auto& assignment : assignments_)
            dates->removeAssignment(assignment);
    }
    tasks_.clear();
    assignments_.clear();
}

void ZKExternalAssignmentSet::invalidate()
{
    removeAllExternalAssignments();
    resource_ = nullptr;
}

// --- The resource's list of sets

const std::vector<Ref<ZKExternalAssignmentSet>>& ZKResource::externalAssignmentSets() const
{
    static const std::vector<Ref<ZKExternalAssignmentSet>> none;
    return externalAssignmentSets_ ? *externalAssignmentSets_ : none;
}

void ZKResource::addExternalAssignmentSet(const Ref<ZKExternalAssignmentSet>& set)
{
    if (!set)
        return;
    if (!externalAssignmentSets_)
        externalAssignmentSets_ = std::make_shared<std::vector<Ref<ZKExternalAssignmentSet>>>();
    auto& sets = *externalAssignmentSets_;
    if (std::find(sets.begin(), sets.end(), set) == sets.end())
        sets.push_back(set);
}

void ZKResource::removeAllExternalAssignmentSets()
{
    if (!externalAssignmentSets_)
        return;
    // Taken out first, so that whatever an invalidation sets off sees the
    // list already empty.
    std::vector<Ref<ZKExternalAssignmentSet>> sets = std::move(*externalAssignmentSets_);
    externalAssignmentSets_->clear();
    for (const auto& set : sets)
        set->invalidate();
}

} // namespace zk
