#include "Model/Scheduling/ZKIssueClasses.h"

#include "Model/Formatting/ZKAssignedAmountFormatter.h"
#include "Model/Plan/ZKAssignedUnitsValue.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"

#include <charconv>

namespace zk {

namespace {

// The single right arrow between a link's two tasks in the loop list.
constexpr const char* rightArrow = "\u2192";

std::string escapedTitle(const Ref<ZKTask>& task)
{
    return task ? ZKIssue::escapeHTML(task->title()) : std::string();
}

std::string escapedPosition(const Ref<ZKTask>& task)
{
    return task ? ZKIssue::escapeHTML(task->positionalIDString()) : std::string();
}

// "removeThisWarning": the task drops the issue.
bool removeThisWarning(ZKIssue& issue, std::string_view action)
{
    if (action != "removeThisWarning")
        return false;
    if (Ref<ZKTask> task = issue.task())
        task->removeIssue(Ref<ZKIssue>(&issue));
    return true;
}

} // namespace

// --- ZKAssignmentError

ZKAssignmentError::ZKAssignmentError(ZKTask& task)
    : ZKIssue(task)
{
}

Ref<ZKAssignmentError> ZKAssignmentError::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKAssignmentError>(task);
}

Ref<ZKAssignmentError> ZKAssignmentError::issueForTask(ZKTask& task, ZKResource* withResource)
{
    Ref<ZKAssignmentError> issue = issueForTask(task);
    issue->setResource(withResource);
    return issue;
}

Ref<ZKResource> ZKAssignmentError::resource() const
{
    return nonretainedResource_.lock();
}

void ZKAssignmentError::setResource(ZKResource* resource)
{
    nonretainedResource_ = Weak<ZKResource>(resource);
}

std::string ZKAssignmentError::shortDescription() const
{
    return localized("More resources assigned than are available");
}

std::string ZKAssignmentError::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKResource> r = resource();
    Ref<ZKTask> t = task();
    std::string amount;
    if (r && t) {
        ZKAssignedAmountFormatter formatter;
        auto value = ZKAssignedUnitsValue::valueWithUnits(t->totalRequirementForResource(*r), r->unitsAvailable(),
                                                          !r->isMaterial());
        amount = escapeHTML(formatter.stringForObjectValue(Value(Ref<Object>(value))));
    }
    return fillTemplate(raw, {r ? escapeHTML(r->name()) : std::string(), amount});
}

void ZKAssignmentError::performAction(std::string_view)
{
}

// --- ZKDependencyLoopError

ZKDependencyLoopError::ZKDependencyLoopError(ZKTask& dependent, const Ref<ZKDependency>& dependency,
                                             std::vector<Ref<ZKDependency>> inLoop)
    : ZKIssue(dependent)
    , dependency_(dependency)
    , loop_(std::move(inLoop))
{
}

Ref<ZKDependencyLoopError> ZKDependencyLoopError::issueForDependency(const Ref<ZKDependency>& dependency,
                                                                     std::vector<Ref<ZKDependency>> inLoop)
{
    Ref<ZKTask> dependent = dependency ? dependency->dependent() : nullptr;
    if (!dependent)
        return nullptr;
    return ZKIssue::issueForTask<ZKDependencyLoopError>(*dependent, dependency, std::move(inLoop));
}

std::string ZKDependencyLoopError::shortDescription() const
{
    return localized("This task is involved in a dependency loop");
}

std::string ZKDependencyLoopError::loopInfoHTML() const
{
    const std::string format =
        localized("<li><a href=zkaction:removeOther-%6$d>Remove</a>: (%1$@) %2$@ %3$@ (%4$@) %5$@");
    std::string html;
    for (size_t i = 0; i < loop_.size(); ++i) {
        const Ref<ZKTask> prerequisite = loop_[i]->prerequisite();
        const Ref<ZKTask> dependent = loop_[i]->dependent();
        html += fillTemplate(format, {escapedPosition(prerequisite), escapedTitle(prerequisite), rightArrow,
                                      escapedPosition(dependent), escapedTitle(dependent), std::to_string(i + 1)});
    }
    return html;
}

std::string ZKDependencyLoopError::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    const Ref<ZKTask> prerequisite = dependency_ ? dependency_->prerequisite() : nullptr;
    return fillTemplate(raw, {escapedPosition(prerequisite), escapedTitle(prerequisite), loopInfoHTML()});
}

void ZKDependencyLoopError::performAction(std::string_view action)
{
    Ref<ZKDependency> target;
    if (action == "remove") {
        target = dependency_;
    } else if (action.starts_with("removeOther-")) {
        const std::string_view digits = action.substr(std::string_view("removeOther-").size());
        size_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (error != std::errc() || end != digits.data() + digits.size() || n < 1 || n > loop_.size())
            return;
        target = loop_[n - 1];
    }
    if (target && !target->isRemoved())
        target->removeWithUndoManager(target->undoManager());
}

// --- ZKLevelingStuckWarning

ZKLevelingStuckWarning::ZKLevelingStuckWarning(ZKTask& task)
    : ZKIssue(task)
    , chain_(task.chainCausingAbsoluteEndLimit())
{
}

Ref<ZKLevelingStuckWarning> ZKLevelingStuckWarning::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKLevelingStuckWarning>(task);
}

std::string ZKLevelingStuckWarning::shortDescription() const
{
    return localized("Couldn't fit task during resource leveling");
}

std::string ZKLevelingStuckWarning::chainInfoHTML() const
{
    if (chain_.empty())
        return localized("<li>No dependency chain available");
    Ref<ZKTask> current = dynamicRefCast<ZKTask>(chain_.back());
    std::string html;
    if (current) {
        const std::string title = escapedTitle(current);
        if (current->isEndDateLocked())
            html += fillTemplate(localized("<li>%1$@ has its end date locked on %2$@"),
                                 {title, escapeHTML(stringForDate(current->endLockedDate()))});
        else if (current->isStartDateLocked())
            html += fillTemplate(localized("<li>%1$@ has its start date locked on %2$@"),
                                 {title, escapeHTML(stringForDate(current->startLockedDate()))});
        else if (current->noLaterThanConstrainedTaskEnd() == 1)
            html += fillTemplate(localized("<li>%1$@ has an end constraint date of %2$@"),
                                 {title, escapeHTML(stringForDate(current->noLaterThanConstraintDate()))});
        else
            html += fillTemplate(localized("<li>%1$@ has a start no later than constraint date of %2$@"),
                                 {title, escapeHTML(stringForDate(current->noLaterThanConstraintDate()))});
    }
    for (size_t i = chain_.size() - 1; i-- > 0;) {
        if (Ref<ZKDependency> link = dynamicRefCast<ZKDependency>(chain_[i])) {
            html += fillTemplate(localized("<li>%1$@ is a prerequisite of %2$@</li>"),
                                 {escapedTitle(link->prerequisite()), escapedTitle(link->dependent())});
            current = link->prerequisite();
        } else if (Ref<ZKTask> task = dynamicRefCast<ZKTask>(chain_[i])) {
            const bool isParent = current && current->parentTask() == task;
            html += fillTemplate(isParent ? localized("<li>%1$@ is the group containing %2$@</li>")
                                          : localized("<li>%1$@ is inside %2$@, and so must end before its group ends</li>"),
                                 {escapedTitle(task), escapedTitle(current)});
            current = task;
        }
    }
    return html;
}

std::string ZKLevelingStuckWarning::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    return fillTemplate(raw, {chainInfoHTML()});
}

void ZKLevelingStuckWarning::performAction(std::string_view action)
{
    removeThisWarning(*this, action);
}

// --- ZKMaximumEffortExceededError, ZKReserveTimeWarning, ZKNonpersistentIssue

Ref<ZKMaximumEffortExceededError> ZKMaximumEffortExceededError::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKMaximumEffortExceededError>(task);
}

std::string ZKMaximumEffortExceededError::shortDescription() const
{
    return localized("Maximum effort exceeded");
}

void ZKMaximumEffortExceededError::performAction(std::string_view action)
{
    removeThisWarning(*this, action);
}

Ref<ZKReserveTimeWarning> ZKReserveTimeWarning::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKReserveTimeWarning>(task);
}

std::string ZKReserveTimeWarning::shortDescription() const
{
    return localized("Reserve time lost from Zarvik 1.x");
}

void ZKReserveTimeWarning::performAction(std::string_view action)
{
    removeThisWarning(*this, action);
}

Ref<ZKNonpersistentIssue> ZKNonpersistentIssue::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKNonpersistentIssue>(task);
}

std::string ZKNonpersistentIssue::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    return fillTemplate(raw, {escapeHTML(bodyText_)});
}

void ZKNonpersistentIssue::performAction(std::string_view action)
{
    removeThisWarning(*this, action);
}

} // namespace zk
