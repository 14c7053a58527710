// ZKTask: the task's list of issues, kept in step with its scenario's error
// and warning counts, and the scheduling checks run after each
// recomputation of its dates.

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKIssueSchedulingErrors.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

namespace {

bool isLater(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    return a && b && a->isLaterThanDate(*b);
}

bool isEarlier(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    return a && b && a->isEarlierThanDate(*b);
}

bool matches(const ZKIssue& issue, std::optional<std::string_view> kind)
{
    return !kind || issue.issueKind() == *kind;
}

} // namespace

std::pair<int32_t, int32_t> ZKTask::issueCounts() const
{
    int32_t errors = 0;
    int32_t warnings = 0;
    for (const Ref<ZKIssue>& issue : issues_) {
        const int32_t type = issue->type();
        if (type == ZKIssue::ErrorIssue)
            ++errors;
        else if (type == ZKIssue::WarningIssue)
            ++warnings;
    }
    return {errors, warnings};
}

const std::vector<Ref<ZKIssue>>& ZKTask::issues() const
{
    if ((taskFlags_ & IssuesAreSortedFlag) == 0) {
        // Tasks are always heap objects made mutable; sorting changes no
        // stored value, only the order readers see.
        ZKTask& self = const_cast<ZKTask&>(*this);
        std::stable_sort(self.issues_.begin(), self.issues_.end(),
                         [](const Ref<ZKIssue>& a, const Ref<ZKIssue>& b) { return a->compareByType(*b) < 0; });
        self.setFlag(IssuesAreSortedFlag, true);
    }
    return issues_;
}

void ZKTask::addIssue(const Ref<ZKIssue>& issue)
{
    if (!issue)
        return;
    if (issue->shouldBeRegisteredForUndo()) {
        if (UndoManager* manager = undoManager()) {
            Ref<ZKTask> self(this);
            manager->registerUndo(Ref<Object>(this), [self, issue] { self->removeIssue(issue); });
        }
    }
    willChangeValueForKey("issues");
    setFlag(IssuesAreSortedFlag, false);
    issues_.push_back(issue);
    didChangeValueForKey("issues");
    const int32_t type = issue->type();
    if (type != ZKIssue::ErrorIssue && type != ZKIssue::WarningIssue)
        return;
    if (Ref<ZKScenario> s = scenario())
        s->changeErrorsAndWarnings(type == ZKIssue::ErrorIssue ? 1 : 0, type == ZKIssue::WarningIssue ? 1 : 0);
}

void ZKTask::removeIssue(const Ref<ZKIssue>& issue)
{
    auto it = std::find(issues_.begin(), issues_.end(), issue);
    if (it == issues_.end())
        return;
    Ref<ZKIssue> keep = issue;
    if (keep->shouldBeRegisteredForUndo()) {
        if (UndoManager* manager = undoManager()) {
            Ref<ZKTask> self(this);
            manager->registerUndo(Ref<Object>(this), [self, keep] { self->addIssue(keep); });
        }
    }
    willChangeValueForKey("issues");
    issues_.erase(it);
    didChangeValueForKey("issues");
    const int32_t type = keep->type();
    if (type != ZKIssue::ErrorIssue && type != ZKIssue::WarningIssue)
        return;
    if (Ref<ZKScenario> s = scenario())
        s->changeErrorsAndWarnings(type == ZKIssue::ErrorIssue ? -1 : 0, type == ZKIssue::WarningIssue ? -1 : 0);
}

void ZKTask::removeIssuesOfKind(std::optional<std::string_view> kind)
{
    int32_t errors = 0;
    int32_t warnings = 0;
    UndoManager* manager = nullptr;
    for (size_t i = issues_.size(); i-- > 0;) {
        if (!matches(*issues_[i], kind))
            continue;
        Ref<ZKIssue> issue = issues_[i];
        if (issue->shouldBeRegisteredForUndo()) {
            if (!manager)
                manager = undoManager();
            if (manager) {
                Ref<ZKTask> self(this);
                manager->registerUndo(Ref<Object>(this), [self, issue] { self->addIssue(issue); });
            }
        }
        willChangeValueForKey("issues");
        issues_.erase(issues_.begin() + std::ptrdiff_t(i));
        didChangeValueForKey("issues");
        const int32_t type = issue->type();
        errors += type == ZKIssue::ErrorIssue ? 1 : 0;
        warnings += type == ZKIssue::WarningIssue ? 1 : 0;
    }
    if (errors == 0 && warnings == 0)
        return;
    if (Ref<ZKScenario> s = scenario())
        s->changeErrorsAndWarnings(-errors, -warnings);
}

bool ZKTask::hasIssuesOfKind(std::optional<std::string_view> kind) const
{
    return std::any_of(issues_.begin(), issues_.end(), [&](const Ref<ZKIssue>& i) { return matches(*i, kind); });
}

void ZKTask::addIssuesToArray(std::vector<Ref<ZKIssue>>& array) const
{
    const std::vector<Ref<ZKIssue>>& own = issues();
    array.insert(array.end(), own.begin(), own.end());
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (const auto& child : snapshot)
            static_cast<ZKTask&>(*child).addIssuesToArray(array);
    }
}

void ZKTask::recursivelyCheckSchedulingIssues()
{
    if (parentTask()) {
        removeIssuesOfKind(ZKSchedulingError::schedulingIssueKind());
        computeSchedulingIssues();
    }
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (const auto& child : snapshot)
            static_cast<ZKTask&>(*child).recursivelyCheckSchedulingIssues();
    }
}

void ZKTask::computeSchedulingIssues()
{
    const bool group = isGroup();
    const Ref<ZKDateTime> start = startDate();
    const Ref<ZKDateTime> end = endDate();
    const Ref<ZKDateTime> startLimit = currentStartLimit();

    // 1. A locked date the prerequisites already overrun.
    if ((isStartDateLocked() || isEndDateLocked()) && !group && isLater(startLimit, start))
        ZKLockedDateVsPrereqsViolation::issueForTask(*this);

    // 2. Constraint dates, compared as starts (no-later-than) or as ends
    // (a lone no-earlier-than).
    if (!group) {
        if (const Ref<ZKDateTime>& noLater = noLaterThanConstraintDate()) {
            const Ref<ZKDateTime> latestStart = noLaterThanConstrainedTaskEnd() == 1 ? startDateForEndDate(noLater) : noLater;
            Ref<ZKDateTime> earliestStart = noEarlierThanConstraintDate();
            if (earliestStart && noEarlierThanConstrainedTaskEnd() == 1)
                earliestStart = startDateForEndDate(earliestStart);
            if (isLater(earliestStart, latestStart))
                ZKConstraintsTooCloseViolation::issueForTask(*this);
            else if (isLater(startLimit, latestStart))
                ZKConstraintsVsPrereqsViolation::issueForTask(*this);
        } else if (const Ref<ZKDateTime>& noEarlier = noEarlierThanConstraintDate()) {
            const Ref<ZKDateTime> earliestEnd =
                noEarlierThanConstrainedTaskEnd() == 1 ? noEarlier : endDateForStartDate(noEarlier);
            if (isEarlier(currentEndLimit(), earliestEnd))
                ZKALAPConstraintsVsPrereqsViolation::issueForTask(*this);
        }
    }

    // 3. The group's no-later-than date, as the group's end.
    Ref<ZKTask> parent = parentTask();
    if (parent && parent->noLaterThanConstraintDate()) {
        Ref<ZKDateTime> groupEnd = parent->noLaterThanConstraintDate();
        if (parent->noLaterThanConstrainedTaskEnd() == 0)
            groupEnd = parent->endDateForStartDate(groupEnd);
        if (isEarlier(groupEnd, end))
            ZKDesiredVsGroupEndViolation::issueForTask(*this);
    }

    // 4. The project's fixed date and hammock links; the hidden root task is
    // never checked.
    if (parent) {
        if (Ref<ZKScenario> s = scenario()) {
            const Ref<ZKDateTime> fixed = s->fixedDate();
            if (s->hasFixedEndDate()) {
                if (isEarlier(fixed, end))
                    ZKScheduledVsProjectEndViolation::issueForTask(*this);
            } else if (isLater(fixed, start)) {
                ZKScheduledVsProjectStartViolation::issueForTask(*this);
            }
        }
        if (isHammock() && !hasBothStartAndEndPrerequisites())
            ZKDisconnectedHammockViolation::issueForTask(*this);
    }

    // 5. Work outside the span the resources' calendars cover.
    if (Ref<WorkDivisionScheduling> calculator = schedule()) {
        if (!isAsLateAsPossible()) {
            if (isEarlier(calculator->latestPossibleWorkMoment(), end))
                ZKOutsideScheduleViolation::issueForTask(*this);
        } else if (isLater(calculator->earliestPossibleWorkMoment(), start)) {
            ZKOutsideScheduleViolation::issueForTask(*this);
        }
    }
}

} // namespace zk
