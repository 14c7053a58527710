// Assignments: making, entering and removing them with their undo, units
// and the resource's capacity, specific assignments, quantities, ordering
// and the property-list form.

#include "Model/Plan/ZKAssignment.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Gives a general assignment a new list of specific assignments as an
// undo step whose undo, and the redo of that, swap the lists back and forth.
void replaceSpecificAssignments(const Ref<ZKAssignment>& general, std::optional<ZKAssignment::List> list)
{
    if (general->specificAssignments() || list)
        registerUndo(general->undoManager(), [general, old = general->specificAssignments()] {
            replaceSpecificAssignments(general, old);
        });
    general->setSpecificAssignments(std::move(list));
}

void setActionName(UndoManager* undo, const char* name)
{
    if (undo)
        undo->setActionName(localizedModelText(name));
}


// Null dates sort first.
int compareDates(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return a->compare(*b);
}

} // namespace

ZKAssignment::ZKAssignment(const Ref<ZKTask>& task, double andUnits, const Ref<ZKResource>& ofResource)
    : nonretainedTask_(task), nonretainedResource_(ofResource), unitsAssigned_(andUnits)
{
}

ZKAssignment::~ZKAssignment() = default;

// --- Making and removing

Ref<ZKAssignment> ZKAssignment::assignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                   const Ref<ZKResource>& ofResource)
{
    // Not-a-number is refused like units <= 0.
    if (!(andUnits > 0) || !task || !ofResource)
        return nullptr;
    Ref<ZKTask> target = task;
    if (target->isSplitChunk() && !target->isLoading()) {
        if (Ref<ZKTask> split = target->parentTask())
            target = split;
    }
    if (target->isGroup()) {
        for (const auto& child : target->childTasks())
            assignmentWithTask(child, andUnits, ofResource);
        return nullptr;
    }
    if (!target->isSplitTask())
        return internalAssignmentWithTask(target, andUnits, ofResource);
    for (const auto& chunk : target->childTasks())
        internalAssignmentWithTask(chunk, andUnits, ofResource);
    return nullptr;
}

Ref<ZKAssignment> ZKAssignment::internalAssignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                           const Ref<ZKResource>& ofResource)
{
    if (Ref<ZKAssignment> existing = task->assignmentForResource(*ofResource)) {
        existing->setUnitsAssigned(andUnits);
        return existing;
    }
    Ref<ZKAssignment> assignment = make<ZKAssignment>(task, andUnits, ofResource);
    assignment->instantiate();
    return assignment;
}

Ref<ZKAssignment> ZKAssignment::ghostAssignmentWithTask(const Ref<ZKTask>& task, double andUnits,
                                                        const Ref<ZKResource>& ofResource)
{
    return make<ZKAssignment>(task, andUnits, ofResource);
}

void ZKAssignment::instantiateAssignment(const Ref<ZKAssignment>& assignment)
{
    if (assignment)
        assignment->instantiate();
}

void ZKAssignment::removeAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    if (assignment->isValid_) {
        Ref<ZKTask> task = assignment->task();
        assignment->internalRemoveWithUndoManager(task ? task->undoManager() : nullptr);
        return;
    }
    removeAssignmentWithTask(assignment->task(), assignment->resource());
}

bool ZKAssignment::removeAssignmentWithTask(const Ref<ZKTask>& task, const Ref<ZKResource>& andResource)
{
    if (!task || !andResource)
        return false;
    if (task->isGroup() || task->isSplitTask()) {
        std::vector<Ref<ZKTask>> leaves;
        task->addLeafTasksToArray(leaves);
        for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
            removeAssignmentWithTask(*it, andResource);
        return true;
    }
    Ref<ZKAssignment> assignment = task->specificAssignmentForResource(*andResource);
    if (!assignment)
        return false;
    assignment->remove();
    if (task->isSplitChunk()) {
        if (Ref<ZKTask> split = task->parentTask())
            removeAssignmentWithTask(split, andResource);
    }
    return true;
}

void ZKAssignment::duplicateAssignments(const List& assignments, const Ref<ZKTask>& toTask)
{
    for (const auto& assignment : assignments) {
        Ref<ZKAssignment> copy = ghostAssignmentWithTask(toTask, assignment->unitsAssigned_, assignment->resource());
        copy->instantiate();
        if (!assignment->specificAssignments_)
            continue;
        List specifics;
        for (const auto& specific : *assignment->specificAssignments_)
            specifics.push_back(ghostAssignmentWithTask(toTask, specific->unitsAssigned_, specific->resource()));
        copy->setSpecificAssignments(std::move(specifics));
    }
}

// --- Ends

UndoManager* ZKAssignment::undoManager() const
{
    if (Ref<ZKTask> t = task()) {
        if (UndoManager* undo = t->undoManager())
            return undo;
    }
    Ref<ZKResource> r = resource();
    return r ? r->undoManager() : nullptr;
}

bool ZKAssignment::isExternal() const
{
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    Ref<ZKScenario> taskScenario = t ? t->scenario() : nullptr;
    Ref<ZKScenario> resourceScenario = r ? r->scenario() : nullptr;
    return taskScenario.get() != resourceScenario.get();
}

// --- Life cycle

void ZKAssignment::instantiate()
{
    if (isValid_)
        return;
    Ref<ZKAssignment> self(this);
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    if (generalAssignment()) {
        // The general assignment carries the undo.
        if (r)
            r->addAssignment(self);
        isValid_ = true;
        return;
    }
    UndoManager* undo = undoManager();
    registerUndo(undo, [self] { removeAssignment(self); });
    setActionName(undo, "Assignment");
    if (specificAssignments_) {
        const List specifics = *specificAssignments_;
        for (const auto& specific : specifics)
            specific->instantiate();
    }
    if (t)
        t->addAssignment(self);
    if (r)
        r->addAssignment(self);
    isValid_ = true;
}

void ZKAssignment::remove()
{
    removeWithUndoManager(undoManager());
}

void ZKAssignment::removeWithUndoManager(UndoManager* undoManager)
{
    if (!isValid_)
        return;
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    // A chunk's assignment stands for the split task's: the resource leaves
    // every chunk. A specific assignment is not looked up that way, since
    // the chunks' own assignments of its resource are other assignments.
    if (t && r && !generalAssignment() && t->isSplitChunk()) {
        Ref<ZKTask> split = t->parentTask();
        const std::vector<Ref<ZKTask>> chunks = split ? split->childTasks() : std::vector<Ref<ZKTask>>();
        const bool stillAChunk = std::find(chunks.begin(), chunks.end(), t) != chunks.end();
        if (stillAChunk) {
            Ref<ZKAssignment> keepAlive(this);
            for (const auto& chunk : chunks) {
                if (Ref<ZKAssignment> assignment = chunk->assignmentForResource(*r))
                    assignment->internalRemoveWithUndoManager(undoManager);
            }
            return;
        }
    }
    internalRemoveWithUndoManager(undoManager);
}

void ZKAssignment::internalRemoveWithUndoManager(UndoManager* undoManager)
{
    if (!isValid_)
        return;
    Ref<ZKAssignment> self(this);
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    if (Ref<ZKAssignment> general = generalAssignment()) {
        // Takes every specific assignment of the general one out of its
        // resource, this one included; undo gives the general assignment
        // its whole list back (a deleted member resource would otherwise
        // come back without its share of the work).
        replaceSpecificAssignments(general, std::nullopt);
        if (r)
            r->removeAssignment(self);
        isValid_ = false;
        return;
    }
    const std::optional<List> specifics = specificAssignments_;
    registerUndo(undoManager, [self] { instantiateAssignment(self); });
    // Registered after the instantiation, so undone before it: the
    // assignment gets its specific assignments back and instantiating it
    // enters them too.
    if (specifics && !specifics->empty())
        registerUndo(undoManager, [self, specifics] { self->setSpecificAssignments(specifics); });
    setActionName(undoManager, "Remove Assignment");
    if (specifics) {
        for (const auto& specific : *specifics)
            specific->internalRemoveWithUndoManager(undoManager);
    }
    if (t)
        t->removeAssignment(self);
    if (r)
        r->removeAssignment(self);
    isValid_ = false;
}

// --- Units

void ZKAssignment::setUnitsAssigned(double units)
{
    if (units == unitsAssigned_ || std::isnan(units))
        return;
    UndoManager* undo = undoManager();
    Ref<ZKAssignment> self(this);
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    const double old = unitsAssigned_;
    if (units <= 0) {
        // A ghost keeps its units; registering the re-assignment for it
        // would make an assignment on undo that never existed.
        if (isValid_)
            registerUndo(undo, [t, old, r] { assignmentWithTask(t, old, r); });
        remove();
        return;
    }
    // The specific assignments that the new units drop come back after the
    // old units on undo (registered first, so undone last).
    if (specificAssignments_ && !specificAssignments_->empty())
        registerUndo(undo, [self, specifics = specificAssignments_] { self->setSpecificAssignments(specifics); });
    registerUndo(undo, [self, old] { self->setUnitsAssigned(old); });
    willChangeValueForKey("unitsAssigned");
    if (t)
        t->assignmentUnitsWillChange(this);
    if (r)
        r->assignmentUnitsWillChange(this);
    unitsAssigned_ = units;
    setSpecificAssignments(std::nullopt);
    if (manuallyAdjustingUnitsAssigned_ && t)
        t->specificAssignmentUnitsDidChange(*this);
    if (t)
        t->assignmentUnitsDidChange();
    if (r)
        r->assignmentUnitsDidChange(this);
    didChangeValueForKey("unitsAssigned");
    setActionName(undo, "Change Units Assigned");
}

void ZKAssignment::storeUnitsAnnounced(double units)
{
    willChangeValueForKey("unitsAssigned");
    unitsAssigned_ = units;
    didChangeValueForKey("unitsAssigned");
}

void ZKAssignment::restoreUnits(double units)
{
    if (units == unitsAssigned_)
        return;
    Ref<ZKAssignment> self(this);
    registerUndo(undoManager(), [self, current = unitsAssigned_] { self->restoreUnits(current); });
    Ref<ZKTask> t = task();
    if (t)
        t->unitsAssignedWillChange();
    storeUnitsAnnounced(units);
    if (t)
        t->assignmentUnitsDidChange();
}

// --- Quantities

double ZKAssignment::timeSpent() const
{
    Ref<ZKResource> r = resource();
    if (r && r->efficiency() == 0) {
        Ref<ZKTask> t = task();
        return t ? unitsAssigned_ * t->duration() : 0;
    }
    return timeSpent_;
}

void ZKAssignment::setTimeSpent(double seconds)
{
    if (!(seconds > 0))
        seconds = 0;
    timeSpent_ = seconds;
}

double ZKAssignment::totalEffort() const
{
    if (!specificAssignments_ || specificAssignments_->empty())
        return timeSpent();
    double sum = 0;
    for (const auto& specific : *specificAssignments_)
        sum += specific->totalEffort();
    return sum;
}

double ZKAssignment::totalDuration() const
{
    return totalEffort() / unitsAssigned_;
}

double ZKAssignment::nonSpecificTotalCost() const
{
    if (specificAssignments_ && !specificAssignments_->empty())
        return 0;
    Ref<ZKResource> r = resource();
    if (!r)
        return 0;
    return timeSpent() * r->costPerHour() / 3600 + unitsAssigned_ * r->costPerUse();
}

double ZKAssignment::totalCost() const
{
    if (Ref<ZKTask> t = task()) {
        // Reading the dates brings the task's schedule, and so the time
        // spent, up to date.
        (void)t->startDate();
        (void)t->endDate();
    }
    if (!specificAssignments_ || specificAssignments_->empty())
        return nonSpecificTotalCost();
    double sum = 0;
    for (auto it = specificAssignments_->rbegin(); it != specificAssignments_->rend(); ++it)
        sum += (*it)->totalCost();
    return sum;
}

// --- General and specific assignments

void ZKAssignment::setSpecificAssignments(std::optional<List> assignments)
{
    if (!assignments && !specificAssignments_)
        return;
    Ref<ZKAssignment> self(this);
    Ref<ZKTask> t = task();
    if (t)
        t->assignmentUnitsWillChange(this);
    if (specificAssignments_) {
        const List old = *specificAssignments_;
        for (const auto& specific : old)
            specific->removalFromGeneralAssignment();
    }
    specificAssignments_ = std::move(assignments);
    if (specificAssignments_) {
        const List members = *specificAssignments_;
        for (const auto& member : members)
            member->setGeneralAssignment(this);
        if (isValid_) {
            for (const auto& member : members)
                member->instantiate();
        }
    }
    if (t)
        t->assignmentUnitsDidChange();
}

void ZKAssignment::addSpecificAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    if (!specificAssignments_)
        specificAssignments_.emplace();
    Ref<ZKTask> t = task();
    if (t)
        t->assignmentUnitsWillChange(this);
    assignment->setGeneralAssignment(this);
    specificAssignments_->push_back(assignment);
    if (isValid_)
        assignment->instantiate();
    if (t)
        t->assignmentUnitsDidChange();
}

void ZKAssignment::removeSpecificAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment || !specificAssignments_)
        return;
    List& list = *specificAssignments_;
    const bool member =
        std::any_of(list.begin(), list.end(), [&](const Ref<ZKAssignment>& a) { return a->isEqual(*assignment); });
    if (!member)
        return;
    Ref<ZKAssignment> keep = assignment;
    Ref<ZKTask> t = task();
    if (t)
        t->assignmentUnitsWillChange(this);
    assignment->removalFromGeneralAssignment();
    auto found = std::find(list.begin(), list.end(), assignment);
    if (found != list.end())
        list.erase(found);
    if (t)
        t->assignmentUnitsDidChange();
}

void ZKAssignment::removalFromGeneralAssignment()
{
    nonretainedGeneralAssignment_.reset();
    if (!isValid_)
        return;
    if (Ref<ZKResource> r = resource())
        r->removeAssignment(Ref<ZKAssignment>(this));
    isValid_ = false;
}

Ref<ZKAssignment> ZKAssignment::specificAssignmentForResource(const ZKResource& resource) const
{
    if (!specificAssignments_)
        return nullptr;
    for (auto it = specificAssignments_->rbegin(); it != specificAssignments_->rend(); ++it) {
        if ((*it)->nonretainedResource_.refersTo(&resource))
            return *it;
    }
    return nullptr;
}

bool ZKAssignment::specificAssignmentsFullySpecified() const
{
    Ref<ZKResource> r = resource();
    if (!r || !r->isGroup())
        return true;
    double left = unitsAssigned_;
    if (specificAssignments_) {
        for (const auto& specific : *specificAssignments_)
            left -= specific->unitsAssigned_;
    }
    return left <= 0.0001;
}

// --- Notices from the task and the resource

void ZKAssignment::taskDurationDidChange()
{
    if (Ref<ZKResource> r = resource())
        r->assignmentUnitsDidChange(nullptr);
}

void ZKAssignment::resourceValuesWillChange()
{
    Ref<ZKResource> r = resource();
    isAllAvailableUnits_ = r && unitsAssigned_ == r->unitsAvailable();
    if (Ref<ZKTask> t = task())
        t->unitsAssignedWillChange();
}

void ZKAssignment::resourceValuesDidChange()
{
    Ref<ZKResource> r = resource();
    UndoManager* undo = undoManager();
    // While undoing or redoing, the units come back through the restores
    // registered when they followed the capacity: following again would
    // give an assignment that was cut down the capacity's old value instead
    // of its own.
    const bool replaying = undo && undo->isUndoingOrRedoing();
    if (r && !r->isMaterial() && !replaying) {
        const double available = r->unitsAvailable();
        if ((isAllAvailableUnits_ || unitsAssigned_ > available) && unitsAssigned_ != available) {
            Ref<ZKAssignment> self(this);
            registerUndo(undo, [self, old = unitsAssigned_] { self->restoreUnits(old); });
            storeUnitsAnnounced(available);
        }
    }
    if (Ref<ZKTask> t = task())
        t->assignmentUnitsDidChange();
}

void ZKAssignment::resourceEfficiencyWillChange()
{
    if (Ref<ZKTask> t = task())
        t->assignmentUnitsWillChange(this);
}

void ZKAssignment::resourceEfficiencyDidChange()
{
    if (Ref<ZKTask> t = task())
        t->assignmentUnitsDidChange();
}

void ZKAssignment::resourceScheduleWillChange()
{
    if (Ref<ZKTask> t = task())
        t->resourceScheduleWillChange();
}

void ZKAssignment::resourceScheduleDidChange()
{
    if (Ref<ZKTask> t = task())
        t->resourceScheduleDidChange();
}

// --- The task's dates and ordering

Ref<ZKDateTime> ZKAssignment::taskStartDate() const
{
    Ref<ZKTask> t = task();
    return t ? t->startDate() : nullptr;
}

Ref<ZKDateTime> ZKAssignment::taskUncompletedStartDate() const
{
    Ref<ZKTask> t = task();
    return t ? t->uncompletedStartDate() : nullptr;
}

Ref<ZKDateTime> ZKAssignment::taskEndDate() const
{
    Ref<ZKTask> t = task();
    return t ? t->endDate() : nullptr;
}

int ZKAssignment::compareByTaskStartDate(const ZKAssignment& other) const
{
    return compareDates(taskStartDate(), other.taskStartDate());
}

int ZKAssignment::compareByTaskUncompletedStartDate(const ZKAssignment& other) const
{
    return compareDates(taskUncompletedStartDate(), other.taskUncompletedStartDate());
}

int ZKAssignment::compareByTaskEndDate(const ZKAssignment& other) const
{
    return compareDates(taskEndDate(), other.taskEndDate());
}

namespace {

// Assignments whose task is gone sort first.
template <class Compare>
int compareTasks(const ZKAssignment& a, const ZKAssignment& b, Compare compare)
{
    Ref<ZKTask> ta = a.task();
    Ref<ZKTask> tb = b.task();
    if (!ta || !tb)
        return ta ? 1 : (tb ? -1 : 0);
    return compare(*ta, *tb);
}

} // namespace

int ZKAssignment::compareByPriority(const ZKAssignment& other) const
{
    return compareTasks(*this, other, [](const ZKTask& a, const ZKTask& b) { return a.compareByPriority(b); });
}

int ZKAssignment::compareByTaskPosition(const ZKAssignment& other) const
{
    return compareTasks(*this, other, [](const ZKTask& a, const ZKTask& b) { return a.compareByPosition(b); });
}

int ZKAssignment::compareByReversePriority(const ZKAssignment& other) const
{
    return compareTasks(*this, other, [](const ZKTask& a, const ZKTask& b) { return a.compareByReversePriority(b); });
}

// --- Identity

bool ZKAssignment::isEqual(const ZKAssignment& other) const
{
    if (&other == this)
        return true;
    if (isExternal() || other.isExternal())
        return false;
    Ref<ZKTask> t = task();
    Ref<ZKTask> ot = other.task();
    Ref<ZKResource> r = resource();
    Ref<ZKResource> otherResource = other.resource();
    const int64_t taskId = t ? t->objectId() : 0;
    const int64_t otherTaskId = ot ? ot->objectId() : 0;
    const int64_t resourceId = r ? r->objectId() : 0;
    const int64_t otherResourceId = otherResource ? otherResource->objectId() : 0;
    return taskId == otherTaskId && resourceId == otherResourceId && unitsAssigned_ == other.unitsAssigned_;
}

uint64_t ZKAssignment::hash() const
{
    Ref<ZKTask> t = task();
    Ref<ZKResource> r = resource();
    return uint64_t(t ? t->objectId() : 0) ^ uint64_t(r ? r->objectId() : 0);
}

std::string ZKAssignment::description() const
{
    Ref<ZKTask> t = task();
    const List self{Ref<ZKAssignment>(const_cast<ZKAssignment*>(this))};
    return (t ? t->title() : std::string()) + ": " + stringForAssignments(self);
}

// --- Property-list form

ValueDictionary ZKAssignment::archiveDictionary() const
{
    ValueDictionary dictionary;
    Ref<ZKResource> r = resource();
    dictionary["id"] = Value(static_cast<long long>(r ? r->objectId() : 0));
    dictionary["units"] = Value(unitsAssigned_);
    if (specificAssignments_ && !specificAssignments_->empty()) {
        ValueArray specifics;
        for (const auto& specific : *specificAssignments_)
            specifics.push_back(Value(specific->archiveDictionary()));
        dictionary["specifics"] = Value(std::move(specifics));
    }
    return dictionary;
}

namespace {

// Units are kept as 32-bit floats in the archive's readers; a value that
// is no number, not finite or not above 0 is refused.
bool readUnits(const ValueDictionary& dictionary, double& units, const std::string& where, Error* error)
{
    auto found = dictionary.find("units");
    if (found == dictionary.end() || !(found->second.isInteger() || found->second.isReal()))
        return fail(error, "Zarvik", 1, where + ": \"units\" is missing or not a number");
    units = double(float(found->second.doubleValue()));
    if (!std::isfinite(units) || units <= 0)
        return fail(error, "Zarvik", 1, where + ": \"units\" must be a number above 0");
    return true;
}

} // namespace

bool ZKAssignment::loadFromArchiveDictionary(const ValueDictionary& dictionary, Error* error)
{
    double units = 0;
    if (!readUnits(dictionary, units, "assignment", error))
        return false;
    std::optional<List> specifics;
    auto found = dictionary.find("specifics");
    if (found != dictionary.end()) {
        if (!found->second.isArray())
            return fail(error, "Zarvik", 1, "assignment: \"specifics\" is not an array");
        Ref<ZKTask> t = task();
        Ref<ZKScenario> s = t ? t->scenario() : nullptr;
        ZKDifferenceEngine* engine = s ? s->resourceDifferenceEngine() : nullptr;
        const ValueArray& entries = found->second.arrayValue();
        size_t index = 0;
        for (const Value& entry : entries) {
            const std::string where = "specific assignment " + std::to_string(index++);
            if (!entry.isDictionary())
                return fail(error, "Zarvik", 1, where + ": not a dictionary");
            const ValueDictionary& fields = entry.dictionaryValue();
            auto id = fields.find("id");
            if (id == fields.end() || !id->second.isInteger())
                return fail(error, "Zarvik", 1, where + ": \"id\" is missing or not an integer");
            const int64_t resourceId = id->second.integerValue();
            Ref<ZKResource> r = engine ? dynamic_cast<ZKResource*>(engine->objectWithId(resourceId).get()) : nullptr;
            if (!r)
                return fail(error, "Zarvik", 1, where + ": no resource with id " + std::to_string(resourceId));
            double specificUnits = 0;
            if (!readUnits(fields, specificUnits, where, error))
                return false;
            if (!specifics)
                specifics.emplace();
            specifics->push_back(ghostAssignmentWithTask(t, specificUnits, r));
        }
    }
    setUnitsAssigned(units);
    if (specifics)
        setSpecificAssignments(std::move(specifics));
    return true;
}

// --- AssignmentScheduleSource

bool ZKAssignment::hasContributingResource() const
{
    Ref<ZKResource> r = resource();
    return r && r->doesContributeEffort();
}

std::vector<const AssignmentScheduleSource*> ZKAssignment::specificAssignmentSources() const
{
    std::vector<const AssignmentScheduleSource*> sources;
    if (specificAssignments_) {
        for (const auto& specific : *specificAssignments_)
            sources.push_back(specific.get());
    }
    return sources;
}

Ref<ZKSchedule> ZKAssignment::resourceSchedule() const
{
    Ref<ZKResource> r = resource();
    return r ? r->schedule() : nullptr;
}

double ZKAssignment::resourceEfficiency() const
{
    Ref<ZKResource> r = resource();
    return r ? r->efficiency() : 0;
}

// --- Resource constraints

namespace {

// The resource's ranges are compared with what it can still take besides
// this assignment; a rounding error in the sum of units must not make a
// range that is exactly full count as over-full.
constexpr double unitsTolerance = 1e-9;

void appendOtherTasks(std::vector<Ref<ZKTask>>& tasks, const std::vector<Ref<ZKAssignment>>& assignments,
                      const ZKTask* own)
{
    for (const auto& assignment : assignments) {
        Ref<ZKTask> task = assignment->task();
        if (!task || task.get() == own)
            continue;
        if (std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            tasks.push_back(task);
    }
}

} // namespace

std::optional<std::vector<Ref<ZKTask>>> ZKAssignment::previousResourceConstrainingTasks() const
{
    Ref<ZKResource> resource = this->resource();
    if (!resource || !resource->doesContributeEffort())
        return std::nullopt;
    std::vector<Ref<ZKTask>> tasks;
    Ref<ZKTask> task = this->task();
    Ref<ZKDateTime> start = task ? task->startDate() : nullptr;
    if (!start)
        return tasks;
    const double spare = resource->unitsAvailable() - unitsAssigned_;
    AssignedDatesEnumerator enumerator = resource->assignedDates()->enumeratorWithBeginningDate(*start);
    while (tasks.empty() && !enumerator.isAtBeginning()) {
        enumerator.previousDateRange();
        if (enumerator.totalAssignedUnits() > spare + unitsTolerance)
            appendOtherTasks(tasks, enumerator.assignmentsEndingAtEndDate(), task.get());
    }
    return tasks;
}

std::optional<std::vector<Ref<ZKTask>>> ZKAssignment::nextResourceConstrainingTasks() const
{
    Ref<ZKResource> resource = this->resource();
    if (!resource || !resource->doesContributeEffort())
        return std::nullopt;
    std::vector<Ref<ZKTask>> tasks;
    Ref<ZKTask> task = this->task();
    Ref<ZKDateTime> end = task ? task->endDate() : nullptr;
    if (!end)
        return tasks;
    const double spare = resource->unitsAvailable() - unitsAssigned_;
    AssignedDatesEnumerator enumerator = resource->assignedDates()->enumeratorWithEndingDate(*end);
    while (tasks.empty() && !enumerator.isAtEnd()) {
        enumerator.nextDateRange();
        if (enumerator.totalAssignedUnits() > spare + unitsTolerance)
            appendOtherTasks(tasks, enumerator.assignmentsStartingAtStartDate(), task.get());
    }
    return tasks;
}

} // namespace zk
