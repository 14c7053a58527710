#include "Model/Plan/ZKTaskConstraintList.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKIssue.h"
#include "Model/WorkTime/ZKDateTime.h"

#include <algorithm>

namespace zk {

namespace {

// The tasks that keep the assignment's resource busy right before (after)
// the task; empty when the resource contributes no effort.
std::vector<Ref<ZKTask>> previousConstrainingTasks(const ZKAssignment& assignment)
{
    return assignment.previousResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{});
}

std::vector<Ref<ZKTask>> nextConstrainingTasks(const ZKAssignment& assignment)
{
    return assignment.nextResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{});
}

using List = std::vector<Ref<ZKTaskConstraint>>;

void add(List& list, int32_t type, const Ref<ZKTask>& task, const Ref<ZKDateTime>& date,
         const Ref<ZKTask>& involvedTask = nullptr, const Ref<ZKResource>& involvedResource = nullptr)
{
    Ref<ZKTaskConstraint> constraint = ZKTaskConstraint::constraintWithType(type, task, date);
    constraint->setInvolvedTask(involvedTask);
    constraint->setInvolvedResource(involvedResource);
    list.push_back(constraint);
}

// Ascending by date; an entry without a date sorts first.
void sortByDate(List& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Ref<ZKTaskConstraint>& a, const Ref<ZKTaskConstraint>& b) { return a->compare(*b) < 0; });
}

bool parentIsRealGroup(const ZKTask& task, const Ref<ZKTask>& parent)
{
    Ref<ZKScenario> scenario = task.scenario();
    return parent && !(scenario && parent == scenario->rootTask());
}

} // namespace

ZKTaskConstraint::ZKTaskConstraint(int32_t type, const Ref<ZKTask>& onTask, const Ref<ZKDateTime>& date)
    : type_(type)
    , task_(onTask)
    , constraint_(date)
{
}

ZKTaskConstraint::~ZKTaskConstraint() = default;

Ref<ZKTaskConstraint> ZKTaskConstraint::constraintWithType(int32_t type, const Ref<ZKTask>& onTask,
                                                           const Ref<ZKDateTime>& date)
{
    return make<ZKTaskConstraint>(type, onTask, date);
}

void ZKTaskConstraint::setInvolvedResource(Ref<ZKResource> resource)
{
    involvedResource_ = std::move(resource);
}

void ZKTaskConstraint::setInvolvedTask(Ref<ZKTask> task)
{
    involvedTask_ = std::move(task);
}

std::vector<Ref<ZKTaskConstraint>> ZKTaskConstraint::constraintsActingOnTask(const Ref<ZKTask>& task)
{
    if (!task)
        return {};
    return task->isAsLateAsPossible() ? constraintsActingOnALAPTask(task) : constraintsActingOnASAPTask(task);
}

std::vector<Ref<ZKTaskConstraint>> ZKTaskConstraint::constraintsActingOnASAPTask(const Ref<ZKTask>& task)
{
    List list;
    Ref<ZKScenario> scenario = task->scenario();
    if (scenario && !scenario->hasFixedEndDate())
        add(list, ProjectDateConstraint, task, scenario->fixedDate());
    if (Ref<ZKTask> parent = task->parentTask(); parentIsRealGroup(*task, parent))
        add(list, ParentGroupConstraint, task, parent->currentStartLimit(), parent);
    if (task->isStartDateLocked())
        add(list, LockedDateConstraint, task, task->startLockedDate());
    else if (task->isEndDateLocked())
        add(list, LockedDateConstraint, task, task->startDateForEndDate(task->endLockedDate()));
    if (Ref<ZKDateTime> date = task->noEarlierThanConstraintDate()) {
        if (task->noEarlierThanConstrainedTaskEnd() == 1)
            date = task->startDateForEndDate(date);
        add(list, ConstraintDateConstraint, task, date);
    }
    for (const Ref<ZKDependency>& link : ZKTask::Dependencies(task->prerequisites())) {
        // A hammock's end-aligned links set its end, not its start.
        if (link->dependentAlignedToEnd() && task->isHammock())
            continue;
        add(list, DependencyConstraint, task, link->dateConstraint(), link->prerequisite());
    }
    for (const Ref<ZKAssignment>& assignment : std::vector<Ref<ZKAssignment>>(task->assignments())) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || resource->isMaterial())
            continue;
        for (const Ref<ZKTask>& other : previousConstrainingTasks(*assignment))
            add(list, ResourceConstraint, task, other->endDate(), other, resource);
    }
    sortByDate(list);
    std::reverse(list.begin(), list.end());
    return list;
}

std::vector<Ref<ZKTaskConstraint>> ZKTaskConstraint::constraintsActingOnALAPTask(const Ref<ZKTask>& task)
{
    List list;
    Ref<ZKScenario> scenario = task->scenario();
    if (scenario && scenario->hasFixedEndDate())
        add(list, ProjectDateConstraint, task, scenario->fixedDate());
    if (Ref<ZKTask> parent = task->parentTask(); parentIsRealGroup(*task, parent))
        add(list, ParentGroupConstraint, task, parent->currentEndLimit(), parent);
    if (task->isEndDateLocked())
        add(list, LockedDateConstraint, task, task->endLockedDate());
    else if (task->isStartDateLocked())
        add(list, LockedDateConstraint, task, task->endDateForStartDate(task->startLockedDate()));
    if (Ref<ZKDateTime> date = task->noLaterThanConstraintDate()) {
        if (task->noLaterThanConstrainedTaskEnd() == 0)
            date = task->endDateForStartDate(date);
        add(list, ConstraintDateConstraint, task, date);
    }
    for (const Ref<ZKDependency>& link : ZKTask::Dependencies(task->dependents())) {
        if (!link->dependentAlignedToEnd() && task->isHammock())
            continue;
        Ref<ZKTask> dependent = link->dependent();
        add(list, DependencyConstraint, task, dependent ? dependent->startDate() : nullptr, dependent);
    }
    for (const Ref<ZKAssignment>& assignment : std::vector<Ref<ZKAssignment>>(task->assignments())) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || resource->isMaterial())
            continue;
        for (const Ref<ZKTask>& other : nextConstrainingTasks(*assignment))
            add(list, ResourceConstraint, task, other->startDate(), other, resource);
    }
    sortByDate(list);
    return list;
}

int ZKTaskConstraint::compare(const ZKTaskConstraint& other) const
{
    if (!constraint_ || !other.constraint_)
        return constraint_ ? 1 : (other.constraint_ ? -1 : 0);
    return constraint_->compare(*other.constraint_);
}

std::string ZKTaskConstraint::description() const
{
    return describe(task_ && task_->isAsLateAsPossible());
}

std::string ZKTaskConstraint::describe(bool asLateAsPossible) const
{
    static const char* const asap[] = {
        "Project start date: %1$@",
        "Group <b>%2$@</b> start date: %1$@",
        "Locked start date: %1$@",
        "Constraint: start no earlier than: %1$@",
        "<b>%2$@</b> ends at: %1$@",
        "<b>%3$@</b> becomes available after task <b>%2$@</b>: %1$@",
    };
    static const char* const alap[] = {
        "Project end date: %1$@",
        "Group <b>%2$@</b> end date: %1$@",
        "Locked end date: %1$@",
        "Constraint: end no later than: %1$@",
        "<b>%2$@</b> starts at: %1$@",
        "<b>%3$@</b> must begin work on task <b>%2$@</b>: %1$@",
    };
    if (type_ < ProjectDateConstraint || type_ > ResourceConstraint)
        return {};
    Ref<ZKScenario> scenario = task_ ? task_->scenario() : nullptr;
    const std::string date = ZKIssue::fillTemplate(
        "<span class=\"date-text\">%@</span>",
        {ZKIssue::escapeHTML(ZKIssue::stringForDate(constraint_, scenario.get()))});
    const std::string format = ZKIssue::localized(asLateAsPossible ? alap[type_] : asap[type_]);
    return ZKIssue::fillTemplate(
        format, {date, involvedTask_ ? ZKIssue::escapeHTML(involvedTask_->title()) : std::string(),
                 involvedResource_ ? ZKIssue::escapeHTML(involvedResource_->name()) : std::string()});
}

} // namespace zk
