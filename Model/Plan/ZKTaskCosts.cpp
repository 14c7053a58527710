#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/WorkDaySequence.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <unordered_set>

namespace zk {

namespace {


ZKTask* leadingChunkOf(const ZKTask& task)
{
    if (!task.isSplitTask())
        return nullptr;
    const std::vector<Ref<ZKTask>> chunks = task.childTasks();
    return chunks.empty() ? nullptr : chunks.front().get();
}

// The end of an amount of work begun at a date over the calculator's
// combined days: days are walked forward until the work fits. Work that
// never fits within the schedules' range ends at the end of all days.
Ref<ZKDateTime> placeForward(const WorkDivisionScheduling& division, const ZKDateTime& start, int64_t work)
{
    const DateTime from(start);
    WorkDayIterator days = division.dayIterator(from.dayNumber(), true);
    int64_t remaining = work;
    bool firstDay = true;
    WorkDay cut;
    int64_t n = 0;
    while (const WorkDay* day = days.advance(n)) {
        if (firstDay) {
            cut = *day;
            cut.spansAfter(from.timeOfDay());
            day = &cut;
        }
        const TimeOfDay dayStart = firstDay ? from.timeOfDay() : TimeOfDay(0);
        firstDay = false;
        if (day->totalEffort().e() >= remaining)
            return DateTime(n, day->end(dayStart, Effort(remaining))).toZKDateTime();
        remaining -= day->totalEffort().e();
    }
    return ZKDateTime::distantFuture();
}

// The mirror image: where work must begin to be done by the date.
Ref<ZKDateTime> placeBackward(const WorkDivisionScheduling& division, const ZKDateTime& end, int64_t work)
{
    const DateTime to(end);
    WorkDayIterator days = division.dayIterator(to.dayNumber(), false);
    int64_t remaining = work;
    bool lastDay = true;
    WorkDay cut;
    int64_t n = 0;
    while (const WorkDay* day = days.advance(n)) {
        if (lastDay) {
            cut = *day;
            cut.spansBefore(to.timeOfDay());
            day = &cut;
        }
        const TimeOfDay dayEnd = lastDay ? to.timeOfDay() : day->dayLength();
        lastDay = false;
        if (day->totalEffort().e() >= remaining)
            return DateTime(n, day->start(dayEnd, Effort(remaining))).toZKDateTime();
        remaining -= day->totalEffort().e();
    }
    return ZKDateTime::distantPast();
}

// Whole seconds of work; the interfaces carry floating point.
int64_t roundedCostSeconds(double seconds)
{
    return seconds > 0 ? int64_t(seconds) : 0;
}

} // namespace

// --- Costs

double ZKTask::staticCost() const
{
    if (isGroup()) {
        double sum = 0;
        const std::vector<Ref<ZKTask>> children = childTasks();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            sum += (*child)->staticCost();
        return sum;
    }
    if (isSplitChunk()) {
        Ref<ZKTask> split = parentTask();
        if (!split)
            return staticCost_;
        // The split task's own field: while split tasks show as groups its
        // staticCost() would sum its chunks and ask this one again. A split
        // task without effort shares its cost equally, so that the chunks
        // still add up to it.
        if (split->effort() == 0) {
            const size_t chunks = split->childTasks().size();
            return chunks ? split->staticCost_ / double(chunks) : 0;
        }
        return split->staticCost_ * (effort() / split->effort());
    }
    return staticCost_;
}

void ZKTask::setStaticCost(double cost)
{
    if (cost == staticCost_)
        return;
    const double old = staticCost_;
    Ref<ZKTask> self(this);
    registerInverse([self, old] { self->setStaticCost(old); });
    internalSetStaticCost(cost);
    if (UndoManager* undo = undoManager())
        undo->setActionName(localizedString("Set Task Cost", "ZarvikModel"));
}

double ZKTask::assignmentsCost() const
{
    double sum = 0;
    if (isGroup() || isSplitTask()) {
        const std::vector<Ref<ZKTask>> children = childTasks();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            sum += (*child)->assignmentsCost();
        return sum;
    }
    const auto& list = assignments();
    for (auto assignment = list.rbegin(); assignment != list.rend(); ++assignment)
        sum += (*assignment)->totalCost();
    return sum;
}

double ZKTask::chainCost() const
{
    double cost = isGroup() ? 0 : totalCost();
    for (const Ref<ZKTask>& task : costPrerequisiteChain()) {
        if (!task->isGroup())
            cost += task->totalCost();
    }
    return cost;
}

// --- Resource assignment type and multi-resource work type

void ZKTask::setResourceAssignmentType(int32_t type)
{
    if (type == resourceAssignmentType_ || isGroup())
        return;
    if (isSplitTask()) {
        for (const Ref<ZKTask>& chunk : childTasks())
            chunk->setResourceAssignmentType(type);
    }
    willChangeValueForKey("resourceAssignmentType");
    const int32_t old = resourceAssignmentType_;
    Ref<ZKTask> self(this);
    registerInverse([self, old] { self->setResourceAssignmentType(old); }, "Set Resource Assignment type");
    resourceAssignmentType_ = type;
    didChangeValueForKey("resourceAssignmentType");

    if (isLoading() || durationObject()) {
        // The dates were placed by the kept duration; once it goes they
        // follow the effort, and undo brings the duration back as it was.
        if (type == FixedEffort && isLoading())
            fixedDuration_ = nullptr;
        else if (type == FixedEffort)
            keepDuration(nullptr);
        return;
    }
    if (type != FixedEffort)
        setDurationObject(ZKDuration::withWork(duration()));
}

void ZKTask::setMultiResourceWorkType(uint64_t type)
{
    if (type == multiResourceWorkType_)
        return;
    const uint64_t old = multiResourceWorkType_;
    Ref<ZKTask> self(this);
    registerInverse([self, old] { self->setMultiResourceWorkType(old); });
    willChangeValueForKey("multiResourceWorkType");
    if (assignments().size() >= 2) {
        resourceScheduleWillChange();
        multiResourceWorkType_ = type;
        resourceScheduleDidChange();
    } else {
        multiResourceWorkType_ = type;
    }
    didChangeValueForKey("multiResourceWorkType");
}

// --- Assignment accessors

std::vector<Ref<ZKResource>> ZKTask::assignedResources() const
{
    if (ZKTask* chunk = leadingChunkOf(*this))
        return chunk->assignedResources();
    std::vector<Ref<ZKResource>> resources;
    Ref<ZKScenario> plan = scenario();
    const ZKResource* root = plan ? plan->rootResource().get() : nullptr;
    const auto& list = assignments();
    for (auto assignment = list.rbegin(); assignment != list.rend(); ++assignment) {
        for (Ref<ZKResource> resource = (*assignment)->resource(); resource && resource.get() != root;
             resource = resource->parentResource())
            resources.push_back(resource);
        if (const auto& specifics = (*assignment)->specificAssignments()) {
            for (auto specific = specifics->rbegin(); specific != specifics->rend(); ++specific) {
                if (Ref<ZKResource> resource = (*specific)->resource())
                    resources.push_back(resource);
            }
        }
    }
    std::stable_sort(resources.begin(), resources.end(),
                     [](const Ref<ZKResource>& a, const Ref<ZKResource>& b) { return a->compareByName(*b) < 0; });
    return resources;
}

std::string ZKTask::assignedResourcesString() const
{
    if (ZKTask* chunk = leadingChunkOf(*this))
        return chunk->assignedResourcesString();
    return ZKAssignment::stringForAssignments(assignments());
}

void ZKTask::setAssignedResourcesString(const std::string& string)
{
    // A copy: each removal takes the assignment out of the task's list.
    const std::vector<Ref<ZKAssignment>> own = assignments();
    for (auto assignment = own.rbegin(); assignment != own.rend(); ++assignment)
        (*assignment)->remove();
    ZKAssignment::assignmentsForString(string, Ref<ZKTask>(this));
}

Ref<ZKAssignment> ZKTask::specificAssignmentForResource(const ZKResource& resource) const
{
    const auto& list = assignments();
    for (auto assignment = list.rbegin(); assignment != list.rend(); ++assignment) {
        if ((*assignment)->resource().get() == &resource)
            return *assignment;
        if (Ref<ZKAssignment> specific = (*assignment)->specificAssignmentForResource(resource))
            return specific;
    }
    return nullptr;
}

double ZKTask::totalRequirementForResource(const ZKResource& resource) const
{
    if (resource.childResources().empty()) {
        Ref<ZKAssignment> assignment = specificAssignmentForResource(resource);
        return assignment ? assignment->unitsAssigned() : 0;
    }
    double units = 0;
    for (const auto& assignment : assignments()) {
        Ref<ZKResource> assigned = assignment->resource();
        if (assigned && (assigned.get() == &resource || assigned->isDescendentOfResource(resource)))
            units += assignment->unitsAssigned();
    }
    return units;
}

void ZKTask::recursivelyAddAssignedResourcesToSet(std::unordered_set<Ref<ZKResource>, RefIdentityHash>& set) const
{
    for (auto& resource : assignedResources())
        set.insert(std::move(resource));
    for (const Ref<ZKTask>& child : childTasks())
        child->recursivelyAddAssignedResourcesToSet(set);
}

double ZKTask::totalUnitEfficiencyAssigned() const
{
    double total = 0;
    for (const auto& assignment : assignments()) {
        Ref<ZKResource> resource = assignment->resource();
        if (resource && resource->doesContributeEffort())
            total += assignment->unitsAssigned() * resource->efficiency();
    }
    return total;
}

void ZKTask::clearAssignments()
{
    const std::vector<Ref<ZKAssignment>> own = assignments();
    for (auto assignment = own.rbegin(); assignment != own.rend(); ++assignment)
        (*assignment)->remove();
    if (!isGroup() && !isSplitTask())
        return;
    for (const Ref<ZKTask>& child : childTasks())
        child->clearAssignments();
}

// --- Changes of resource schedules

void ZKTask::resourceScheduleWillChange()
{
    if (!isSplitChunk() || chunkBefore())
        return;
    UndoManager* undo = undoManager();
    if (undo && undo->isUndoingOrRedoing())
        return;
    if (Ref<ZKTask> split = parentTask())
        split->holdSplitRejoining();
}

void ZKTask::resourceScheduleDidChange()
{
    if (!isSplitChunk()) {
        invalidateDatesAfterScheduleChange();
        return;
    }
    if (chunkBefore())
        return;
    if (Ref<ZKTask> split = parentTask())
        split->invalidateDatesAfterScheduleChange();
}

// --- Work arithmetic

Ref<WorkDivisionScheduling> ZKTask::schedule() const
{
    if (Ref<WorkDivisionScheduling> kept = TaskCalculatorReuse::find(*this))
        return kept;
    if (Ref<WorkDivisionScheduling> division = WorkDivisionScheduling::withTask(*this)) {
        TaskCalculatorReuse::keep(*this, division);
        return division;
    }
    // Without a scenario (or a schedule) the task still gets a calculator,
    // as callers dereference it.
    Ref<ZKScenario> plan = scenario();
    const unsigned granularity = plan ? plan->scheduleGranularity() : 0;
    std::vector<const AssignmentScheduleSource*> sources;
    for (const auto& assignment : assignments())
        sources.push_back(assignment.get());
    std::vector<ScheduleAndEfficiency> schedules;
    for (const AssignmentSchedule& worker : schedulesOfAssignments(sources))
        schedules.push_back({worker.schedule, worker.efficiency});
    if (schedules.empty()) {
        Ref<ZKSchedule> own = plan ? plan->schedule() : nullptr;
        if (own)
            schedules.push_back({cachedWorkSchedule(*own), Efficiency::standard});
        else
            schedules.push_back({Schedule::standard(), Efficiency::standard});
    }
    const WorkDayCombiner combiner = multiResourceWorkType_ == 1 ? &WorkDay::meeting : &WorkDay::summed;
    return make<WorkDivisionScheduling>(std::move(schedules), granularity, combiner);
}

Ref<ZKDateTime> ZKTask::endDateForStartDate(const Ref<ZKDateTime>& date) const
{
    if (isGroup()) {
        Ref<ZKDateTime> latest = date;
        for (const Ref<ZKTask>& child : childTasks())
            latest = latest->laterDate(child->endDateForStartDate(date));
        return latest;
    }
    // A kept duration decides the length even when the resources give the
    // span no effort.
    const bool keepsDuration = keepsFixedDuration();
    if (effort_ == 0 && !keepsDuration)
        return date;
    if (isHammock())
        return endDate();
    if (keepsDuration) {
        Ref<ZKScenario> plan = scenario();
        Ref<ZKSchedule> own = plan ? plan->schedule() : nullptr;
        if (own && durationObject()->workSeconds())
            return placeForward(*own->simpleWorkDivision(), *date, *durationObject()->workSeconds());
    }
    return placeForward(*schedule(), *date, roundedCostSeconds(effort_));
}

Ref<ZKDateTime> ZKTask::startDateForEndDate(const Ref<ZKDateTime>& date) const
{
    if (isGroup()) {
        Ref<ZKDateTime> earliest = date;
        for (const Ref<ZKTask>& child : childTasks())
            earliest = earliest->earlierDate(child->startDateForEndDate(date));
        return earliest;
    }
    // A kept duration decides the length even when the resources give the
    // span no effort.
    const bool keepsDuration = keepsFixedDuration();
    if (effort_ == 0 && !keepsDuration)
        return date;
    if (isHammock())
        return startDate();
    if (keepsDuration) {
        Ref<ZKScenario> plan = scenario();
        Ref<ZKSchedule> own = plan ? plan->schedule() : nullptr;
        if (own && durationObject()->workSeconds())
            return placeBackward(*own->simpleWorkDivision(), *date, *durationObject()->workSeconds());
    }
    return placeBackward(*schedule(), *date, roundedCostSeconds(effort_));
}

// --- Stand-ins of the scheduling engine's services

std::vector<Ref<ZKTask>> ZKTask::costPrerequisiteChain() const
{
    std::vector<Ref<ZKTask>> chain;
    std::unordered_set<const ZKTask*> seen{this};
    std::vector<const ZKTask*> pending{this};
    for (size_t next = 0; next < pending.size(); ++next) {
        for (const auto& link : pending[next]->prerequisites()) {
            Ref<ZKTask> task = link->prerequisite();
            if (!task || !seen.insert(task.get()).second)
                continue;
            pending.push_back(task.get());
            chain.push_back(std::move(task));
        }
    }
    return chain;
}

ZKTask* ZKTask::chunkBefore() const
{
    if (!isSplitChunk())
        return nullptr;
    Ref<ZKTask> split = parentTask();
    if (!split)
        return nullptr;
    ZKTask* before = nullptr;
    for (const Ref<ZKTask>& chunk : split->childTasks()) {
        if (chunk == this)
            return before;
        before = chunk.get();
    }
    return nullptr;
}

void ZKTask::holdSplitRejoining()
{
    setFlag(DelayingSplitRejoiningFlag, true);
}

void ZKTask::invalidateDatesAfterScheduleChange()
{
    invalidateAllDates();
    for (const Ref<ZKTask>& child : childTasks())
        child->invalidateDatesAfterScheduleChange();
}

} // namespace zk
