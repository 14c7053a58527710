#include "Model/Scheduling/ZKIssueSchedulingErrors.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"

namespace zk {

namespace {

bool endIsConstrained(const ZKTask& task)
{
    return task.noLaterThanConstrainedTaskEnd() == 1;
}

bool noEarlierThanOnEnd(const ZKTask& task)
{
    return task.noEarlierThanConstrainedTaskEnd() == 1;
}

} // namespace

Ref<ZKDateTime> ZKSchedulingError::lockMoveDate() const
{
    Ref<ZKTask> t = task();
    if (!t)
        return nullptr;
    Ref<ZKDateTime> limit = t->currentStartLimit();
    if (limit && t->isEndDateLocked())
        return t->endDateForStartDate(limit);
    return limit;
}

// --- Locked date against prerequisites

Ref<ZKLockedDateVsPrereqsViolation> ZKLockedDateVsPrereqsViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKLockedDateVsPrereqsViolation>(task);
}

std::string ZKLockedDateVsPrereqsViolation::shortDescription() const
{
    return localized("Locked date set before prerequisites complete");
}

std::string ZKLockedDateVsPrereqsViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> locked = t ? (t->isEndDateLocked() ? t->endLockedDate() : t->startLockedDate()) : nullptr;
    return fillTemplate(raw, {escapeHTML(stringForDate(lockMoveDate())), escapeHTML(stringForDate(locked))});
}

void ZKLockedDateVsPrereqsViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "unlock") {
        t->setIsStartDateLocked(false);
        t->setIsEndDateLocked(false);
    } else if (action == "moveLock") {
        Ref<ZKDateTime> date = lockMoveDate();
        if (!date)
            return;
        if (t->isEndDateLocked())
            t->setEndLockedDate(date);
        else
            t->setStartLockedDate(date);
    }
}

// --- Constraints too close

Ref<ZKConstraintsTooCloseViolation> ZKConstraintsTooCloseViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKConstraintsTooCloseViolation>(task);
}

std::string ZKConstraintsTooCloseViolation::shortDescription() const
{
    return localized("Constraints too close together");
}

void ZKConstraintsTooCloseViolation::performAction(std::string_view)
{
}

// --- No-later-than constraint against prerequisites

Ref<ZKConstraintsVsPrereqsViolation> ZKConstraintsVsPrereqsViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKConstraintsVsPrereqsViolation>(task);
}

std::string ZKConstraintsVsPrereqsViolation::shortDescription() const
{
    Ref<ZKTask> t = task();
    return fillTemplate(localized("%@ constraint hit due to prerequisites"),
                        {t ? t->localizedNoLaterThanConstraintTypeName() : std::string()});
}

std::optional<std::string> ZKConstraintsVsPrereqsViolation::longDescriptionHTMLFile() const
{
    Ref<ZKTask> t = task();
    return t && endIsConstrained(*t) ? "Prerequisites-EndConstraint" : "Prerequisites-SNLTConstraint";
}

Ref<ZKDateTime> ZKConstraintsVsPrereqsViolation::moveEndDate() const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> limit = t ? t->currentStartLimit() : nullptr;
    return limit ? t->endDateForStartDate(limit) : nullptr;
}

Ref<ZKDateTime> ZKConstraintsVsPrereqsViolation::moveStartDate() const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> end = moveEndDate();
    return end ? t->startDateForEndDate(end) : nullptr;
}

std::string ZKConstraintsVsPrereqsViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> date = t && endIsConstrained(*t) ? moveEndDate() : moveStartDate();
    return fillTemplate(raw, {escapeHTML(stringForDate(date))});
}

void ZKConstraintsVsPrereqsViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "removeConstraint") {
        t->setNoLaterThanConstraintDate(nullptr);
    } else if (action == "moveEndConstraint") {
        if (Ref<ZKDateTime> date = moveEndDate())
            t->setNoLaterThanConstraintDate(date);
    } else if (action == "moveStartConstraint") {
        if (Ref<ZKDateTime> date = moveStartDate())
            t->setNoLaterThanConstraintDate(date);
    }
}

// --- No-earlier-than constraint against dependents

Ref<ZKALAPConstraintsVsPrereqsViolation> ZKALAPConstraintsVsPrereqsViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKALAPConstraintsVsPrereqsViolation>(task);
}

std::string ZKALAPConstraintsVsPrereqsViolation::shortDescription() const
{
    Ref<ZKTask> t = task();
    return fillTemplate(localized("%@ constraint hit due to dependents"),
                        {t ? t->localizedNoEarlierThanConstraintTypeName() : std::string()});
}

std::optional<std::string> ZKALAPConstraintsVsPrereqsViolation::longDescriptionHTMLFile() const
{
    Ref<ZKTask> t = task();
    return t && noEarlierThanOnEnd(*t) ? "Prerequisites-FNETConstraint" : "Prerequisites-StartConstraint";
}

Ref<ZKDateTime> ZKALAPConstraintsVsPrereqsViolation::moveStartDate() const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> limit = t ? t->currentEndLimit() : nullptr;
    return limit ? t->startDateForEndDate(limit) : nullptr;
}

std::string ZKALAPConstraintsVsPrereqsViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    return fillTemplate(raw, {escapeHTML(stringForDate(moveStartDate()))});
}

void ZKALAPConstraintsVsPrereqsViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "removeConstraint") {
        t->setNoEarlierThanConstraintDate(nullptr);
    } else if (action == "moveStartConstraint") {
        Ref<ZKDateTime> date = moveStartDate();
        if (date && noEarlierThanOnEnd(*t))
            date = t->endDateForStartDate(date);
        if (date)
            t->setNoEarlierThanConstraintDate(date);
    }
}

// --- End after the group's end

Ref<ZKDesiredVsGroupEndViolation> ZKDesiredVsGroupEndViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKDesiredVsGroupEndViolation>(task);
}

std::string ZKDesiredVsGroupEndViolation::shortDescription() const
{
    return localized("Task ends after group's end constraint date");
}

std::string ZKDesiredVsGroupEndViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    return fillTemplate(raw, {escapeHTML(stringForDate(lockMoveDate())),
                              escapeHTML(stringForDate(t ? t->endLockedDate() : nullptr))});
}

void ZKDesiredVsGroupEndViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    Ref<ZKTask> group = t ? t->parentTask() : nullptr;
    if (!group)
        return;
    if (action == "resetDesiredEndDate") {
        Ref<ZKDateTime> date = group->noLaterThanConstraintDate();
        if (date && !endIsConstrained(*t))
            date = t->startDateForEndDate(date);
        if (date)
            t->setNoLaterThanConstraintDate(date);
    } else if (action == "removeEndDateLock") {
        group->setNoLaterThanConstraintDate(nullptr);
    } else if (action == "resetGroupEndDate") {
        if (endIsConstrained(*group))
            return;
        if (Ref<ZKDateTime> end = t->endDate())
            if (Ref<ZKDateTime> start = group->startDateForEndDate(end))
                group->setNoLaterThanConstraintDate(start);
    }
}

// --- Project bounds

Ref<ZKScheduledVsProjectEndViolation> ZKScheduledVsProjectEndViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKScheduledVsProjectEndViolation>(task);
}

std::string ZKScheduledVsProjectEndViolation::shortDescription() const
{
    return localized("Task ends after project's end date");
}

std::string ZKScheduledVsProjectEndViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    Ref<ZKScenario> s = t ? t->scenario() : nullptr;
    return fillTemplate(raw, {escapeHTML(stringForDate(s ? s->fixedDate() : nullptr)),
                              escapeHTML(stringForDate(t ? t->endDate() : nullptr))});
}

void ZKScheduledVsProjectEndViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "resetScheduling") {
        t->setScheduleType(ZKTask::AsLateAsPossible);
    } else if (action == "changeProjectEnd") {
        Ref<ZKScenario> s = t->scenario();
        if (Ref<ZKDateTime> end = t->endDate(); s && end)
            s->setEndDate(end);
    }
}

Ref<ZKScheduledVsProjectStartViolation> ZKScheduledVsProjectStartViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKScheduledVsProjectStartViolation>(task);
}

std::string ZKScheduledVsProjectStartViolation::shortDescription() const
{
    return localized("Task starts before project's start date");
}

std::string ZKScheduledVsProjectStartViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    Ref<ZKScenario> s = t ? t->scenario() : nullptr;
    return fillTemplate(raw, {escapeHTML(stringForDate(s ? s->fixedDate() : nullptr)),
                              escapeHTML(stringForDate(t ? t->startDate() : nullptr))});
}

void ZKScheduledVsProjectStartViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "resetScheduling") {
        t->setScheduleType(ZKTask::AsSoonAsPossible);
    } else if (action == "changeProjectEnd") {
        Ref<ZKScenario> s = t->scenario();
        if (Ref<ZKDateTime> start = t->startDate(); s && start)
            s->setStartDate(start);
    }
}

// --- Hammock and working time

Ref<ZKDisconnectedHammockViolation> ZKDisconnectedHammockViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKDisconnectedHammockViolation>(task);
}

std::string ZKDisconnectedHammockViolation::shortDescription() const
{
    return localized("Hammock task doesn't have start and end prerequisites");
}

void ZKDisconnectedHammockViolation::performAction(std::string_view action)
{
    if (action != "setToTask")
        return;
    if (Ref<ZKTask> t = task())
        t->setTaskType(ZKTask::StandardTask);
}

Ref<ZKOutsideScheduleViolation> ZKOutsideScheduleViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKOutsideScheduleViolation>(task);
}

std::string ZKOutsideScheduleViolation::shortDescription() const
{
    return localized("Scheduled outside of resource work time");
}

// --- Granularity

Ref<ZKConstrainedDateVsGranularityViolation> ZKConstrainedDateVsGranularityViolation::issueForTask(ZKTask& task)
{
    return ZKIssue::issueForTask<ZKConstrainedDateVsGranularityViolation>(task);
}

std::string ZKConstrainedDateVsGranularityViolation::shortDescription() const
{
    return localized("Start date doesn't conform to scenario scheduling granularity");
}

std::optional<std::string> ZKConstrainedDateVsGranularityViolation::longDescriptionHTMLFile() const
{
    Ref<ZKTask> t = task();
    Ref<ZKScenario> s = t ? t->scenario() : nullptr;
    return s && s->scheduleGranularity() == 2 ? "DayGranularity-Locked" : "HourGranularity-Locked";
}

Ref<ZKDateTime> ZKConstrainedDateVsGranularityViolation::laterDate() const
{
    Ref<ZKTask> t = task();
    return t ? t->startDate() : nullptr;
}

Ref<ZKDateTime> ZKConstrainedDateVsGranularityViolation::earlierDate() const
{
    Ref<ZKTask> t = task();
    Ref<ZKDateTime> start = laterDate();
    Ref<WorkDivisionScheduling> calculator = t ? t->schedule() : nullptr;
    if (!start || !calculator)
        return nullptr;
    Ref<ZKScenario> s = t->scenario();
    const bool days = s && s->scheduleGranularity() == 2;
    const auto stepBack = [days](const ZKDateTime& date) {
        return days ? date.dateByAddingDays(-1) : date.dateByAddingTimeInterval(-3600);
    };
    Ref<ZKDateTime> earlier = calculator->adjustDateForUseAsStartDate(*stepBack(*start));
    if (earlier && earlier->isEqualToDate(start.get())) {
        Ref<ZKDateTime> end = calculator->adjustDateForUseAsEndDate(*earlier);
        if (end)
            earlier = calculator->adjustDateForUseAsStartDate(*stepBack(*end));
    }
    return earlier;
}

std::string ZKConstrainedDateVsGranularityViolation::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    Ref<ZKTask> t = task();
    return fillTemplate(raw, {escapeHTML(stringForDate(laterDate())),
                              escapeHTML(stringForDate(t ? t->currentStartLimit() : nullptr)),
                              escapeHTML(stringForDate(earlierDate())), escapeHTML(stringForDate(laterDate()))});
}

void ZKConstrainedDateVsGranularityViolation::performAction(std::string_view action)
{
    Ref<ZKTask> t = task();
    if (!t)
        return;
    if (action == "asap") {
        t->setIsStartDateLocked(false);
        t->setIsEndDateLocked(false);
        t->setResourceLeveledDate(nullptr);
    } else if (action == "earlierDate" || action == "laterDate") {
        Ref<ZKDateTime> date = action == "earlierDate" ? earlierDate() : laterDate();
        if (!date)
            return;
        if (t->isStartDateLocked())
            t->setStartLockedDate(date);
        else
            t->setDesiredStartDate(date);
    } else if (action == "exactScheduling") {
        if (Ref<ZKScenario> s = t->scenario())
            s->setScheduleGranularity(0);
    }
}

} // namespace zk
