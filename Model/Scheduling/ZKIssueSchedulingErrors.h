#pragma once
// The errors the check after each recomputation of a task's dates raises
// (ZKTask::computeSchedulingIssues): all of kind "Scheduling", all removed
// and found again at each recomputation.

#include "Model/Scheduling/ZKIssue.h"

namespace zk {

class ZKSchedulingError : public ZKIssue {
public:
    using ZKIssue::ZKIssue;
    static std::string schedulingIssueKind() { return "Scheduling"; }
    int32_t type() const override { return ErrorIssue; }
    std::string issueKind() const override { return schedulingIssueKind(); }

protected:
    // The date a locked task (or one ending after its group) would move to:
    // its current start limit, or the end that a start there implies when
    // its end is locked.
    Ref<ZKDateTime> lockMoveDate() const;
};

// A locked date lies before the prerequisites let the task start.
class ZKLockedDateVsPrereqsViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKLockedDateVsPrereqsViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "Lock-Prerequisites"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "unlock", "moveLock".
    void performAction(std::string_view action) override;
};

// The no-earlier-than date lies after the no-later-than date.
class ZKConstraintsTooCloseViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKConstraintsTooCloseViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "ConstraintsTooClose"; }
    void performAction(std::string_view action) override;
};

// The prerequisites push the task past its no-later-than date.
class ZKConstraintsVsPrereqsViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKConstraintsVsPrereqsViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override;
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "removeConstraint", "moveEndConstraint", "moveStartConstraint".
    void performAction(std::string_view action) override;
    Ref<ZKDateTime> moveEndDate() const;
    Ref<ZKDateTime> moveStartDate() const;
};

// The dependents pull an as-late-as-possible task before its
// no-earlier-than date.
class ZKALAPConstraintsVsPrereqsViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKALAPConstraintsVsPrereqsViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override;
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "removeConstraint", "moveStartConstraint".
    void performAction(std::string_view action) override;
    Ref<ZKDateTime> moveStartDate() const;
};

// The task ends after its group's no-later-than date.
class ZKDesiredVsGroupEndViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKDesiredVsGroupEndViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "Scheduled-GroupEnd"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "resetDesiredEndDate", "removeEndDateLock", "resetGroupEndDate".
    void performAction(std::string_view action) override;
};

// The task ends after the project's fixed end date.
class ZKScheduledVsProjectEndViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKScheduledVsProjectEndViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "Scheduled-ProjectEnd"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "resetScheduling", "changeProjectEnd".
    void performAction(std::string_view action) override;
};

// The task starts before the project's start date.
class ZKScheduledVsProjectStartViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKScheduledVsProjectStartViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "Scheduled-ProjectStart"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "resetScheduling", "changeProjectEnd" (which moves the start).
    void performAction(std::string_view action) override;
};

// A hammock lacks a start-aligned or an end-aligned prerequisite.
class ZKDisconnectedHammockViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKDisconnectedHammockViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "Scheduled-Hammock"; }
    // "setToTask".
    void performAction(std::string_view action) override;
};

// The task works outside its resources' working time.
class ZKOutsideScheduleViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKOutsideScheduleViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "ScheduledOutside"; }
};

// A locked or constrained start that falls between the scenario's
// granularity steps. No check raises it yet.
class ZKConstrainedDateVsGranularityViolation : public ZKSchedulingError {
public:
    using ZKSchedulingError::ZKSchedulingError;
    static Ref<ZKConstrainedDateVsGranularityViolation> issueForTask(ZKTask& task);
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override;
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "asap", "earlierDate", "laterDate", "exactScheduling".
    void performAction(std::string_view action) override;
    // The start one granularity step earlier, as a start of the task.
    Ref<ZKDateTime> earlierDate() const;
    Ref<ZKDateTime> laterDate() const;
};

} // namespace zk
