#pragma once
// The issues that setters, levelling, the loop search and the plan readers
// attach to tasks. The checks run after each recomputation of a task's
// dates are in ZKIssueSchedulingErrors.h.

#include "Model/Scheduling/ZKIssue.h"

namespace zk {

class ZKDependency;
class ZKResource;

// More of a resource asked for than it has available (an error).
class ZKAssignmentError : public ZKIssue {
public:
    explicit ZKAssignmentError(ZKTask& task);
    static Ref<ZKAssignmentError> issueForTask(ZKTask& task);
    static Ref<ZKAssignmentError> issueForTask(ZKTask& task, ZKResource* withResource);
    static std::string assignmentIssueKind() { return "Assignment"; }

    Ref<ZKResource> resource() const;
    void setResource(ZKResource* resource);

    int32_t type() const override { return ErrorIssue; }
    std::string issueKind() const override { return assignmentIssueKind(); }
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "TooManyAssigned"; }
    // The resource's name, then the amount asked of it out of its units
    // available.
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    void performAction(std::string_view action) override;

private:
    Weak<ZKResource> nonretainedResource_;
};

// A link switched off because it closed a dependency loop (an error on the
// link's dependent).
class ZKDependencyLoopError : public ZKIssue {
public:
    // The dependent of the dependency must exist.
    ZKDependencyLoopError(ZKTask& dependent, const Ref<ZKDependency>& dependency,
                          std::vector<Ref<ZKDependency>> inLoop);
    // Added to the dependency's dependent; null when the link has none.
    static Ref<ZKDependencyLoopError> issueForDependency(const Ref<ZKDependency>& dependency,
                                                         std::vector<Ref<ZKDependency>> inLoop);
    static std::string constraintIssueKind() { return "Constraints"; }

    // The switched-off link, and the other links of the loop in the order
    // the search found them.
    const Ref<ZKDependency>& dependency() const { return dependency_; }
    const std::vector<Ref<ZKDependency>>& loop() const { return loop_; }

    int32_t type() const override { return ErrorIssue; }
    std::string issueKind() const override { return constraintIssueKind(); }
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "DependencyLoop"; }
    // The prerequisite's position and title, then the loop list.
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    // "remove" removes the switched-off link; "removeOther-N" the N-th link
    // of the loop (from 1).
    void performAction(std::string_view action) override;
    // One line per link of the loop, each with its removal link.
    std::string loopInfoHTML() const;

private:
    Ref<ZKDependency> dependency_;
    std::vector<Ref<ZKDependency>> loop_;
};

// Levelling could not fit the task (a warning). The chain holds what keeps
// the task back, from the first link to the task whose fixed date causes it.
class ZKLevelingStuckWarning : public ZKIssue {
public:
    // Takes the task's chain causing its absolute end limit.
    explicit ZKLevelingStuckWarning(ZKTask& task);
    static Ref<ZKLevelingStuckWarning> issueForTask(ZKTask& task);
    static std::string levelingIssueKind() { return "Leveling"; }

    // ZKDependency and ZKTask objects.
    const std::vector<Ref<Object>>& chain() const { return chain_; }
    void setChain(std::vector<Ref<Object>> chain) { chain_ = std::move(chain); }

    int32_t type() const override { return WarningIssue; }
    std::string issueKind() const override { return levelingIssueKind(); }
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "LevelingStuck"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    void performAction(std::string_view action) override;
    bool shouldBeRegisteredForUndo() const override { return true; }
    std::string chainInfoHTML() const;

private:
    std::vector<Ref<Object>> chain_;
};

// The effort was cut to the largest the plan holds, or the task's span to
// the longest (a warning).
class ZKMaximumEffortExceededError : public ZKIssue {
public:
    using ZKIssue::ZKIssue;
    static Ref<ZKMaximumEffortExceededError> issueForTask(ZKTask& task);
    static std::string maximumEffortIssueKind() { return "maximumEffort"; }

    int32_t type() const override { return WarningIssue; }
    std::string issueKind() const override { return maximumEffortIssueKind(); }
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "MaximumEffortExceeded"; }
    void performAction(std::string_view action) override;
};

// A reserve time of an older plan was dropped on reading (a warning).
class ZKReserveTimeWarning : public ZKIssue {
public:
    using ZKIssue::ZKIssue;
    static Ref<ZKReserveTimeWarning> issueForTask(ZKTask& task);
    static std::string reserveTimeIssueKind() { return "reserveTime"; }

    int32_t type() const override { return WarningIssue; }
    std::string issueKind() const override { return reserveTimeIssueKind(); }
    std::string shortDescription() const override;
    std::optional<std::string> longDescriptionHTMLFile() const override { return "ReserveTime"; }
    void performAction(std::string_view action) override;
};

// A warning with a text of its own, e.g. from a reader that dropped
// something it could not keep. The body text is plain text (escaped into
// the page).
class ZKNonpersistentIssue : public ZKIssue {
public:
    using ZKIssue::ZKIssue;
    static Ref<ZKNonpersistentIssue> issueForTask(ZKTask& task);
    static std::string nonpersistentIssueKind() { return "nonpersistentIssue"; }

    void setShortDescription(std::string text) { shortDescription_ = std::move(text); }
    const std::string& bodyText() const { return bodyText_; }
    void setBodyText(std::string text) { bodyText_ = std::move(text); }

    int32_t type() const override { return WarningIssue; }
    std::string issueKind() const override { return nonpersistentIssueKind(); }
    std::string shortDescription() const override { return shortDescription_; }
    std::optional<std::string> longDescriptionHTMLFile() const override { return "NonpersistentIssue"; }
    std::string resultHTMLStringForRawHTMLString(const std::string& raw) const override;
    void performAction(std::string_view action) override;

private:
    std::string shortDescription_;
    std::string bodyText_;
};

} // namespace zk
