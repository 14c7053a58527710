// Issues on tasks: the list and the scenario's counts, the scheduling
// checks, the pages and their actions.

#include "Model/tests/PlanFixture.h"

#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKIssueSchedulingErrors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

using test::at;

class IssueTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask, parent);
        task->setEffort(hours * hour);
        return task;
    }

    // The scenario's counts must always equal what the lists hold.
    void expectCountsMatchLists()
    {
        uint32_t errors = 0, warnings = 0;
        for (const auto& issue : actual->allIssues()) {
            errors += issue->type() == ZKIssue::ErrorIssue;
            warnings += issue->type() == ZKIssue::WarningIssue;
        }
        EXPECT_EQ(actual->errorCount(), errors);
        EXPECT_EQ(actual->warningCount(), warnings);
    }

    // The classes of the task's "Scheduling" issues, by name.
    static std::vector<std::string> schedulingIssues(const Ref<ZKTask>& task)
    {
        std::vector<std::string> names;
        for (const auto& issue : task->issues()) {
            if (issue->issueKind() != ZKSchedulingError::schedulingIssueKind())
                continue;
            const auto& object = *issue;
            names.push_back(std::string(typeid(object).name()));
        }
        return names;
    }

    template <class T>
    static std::string name()
    {
        return typeid(T).name();
    }
};

TEST(IssueTemplateTest, FillsOnlyKnownPlaceholdersWithTheArguments)
{
    const struct {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"%2$@ before %1$@", {"a", "b"}, "b before a"},
        {"%@ and %@", {"a", "b"}, "a and b"},
        {"item %1$d of %2$d", {"3", "7"}, "item 3 of 7"},
        {"100%% sure", {}, "100% sure"},
        {"%3$@ is missing", {"a"}, "%3$@ is missing"},
        {"%0$@ is no position", {"a"}, "%0$@ is no position"},
        {"%s %n %x %p %1$s", {"a"}, "%s %n %x %p %1$s"},
        {"%@ %@ %@", {"a"}, "a %@ %@"},
        {"trailing %", {"a"}, "trailing %"},
        {"%99999$@", {"a"}, "%99999$@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKIssue::fillTemplate(c.format, c.arguments), c.expected) << c.format;
    EXPECT_EQ(ZKIssue::escapeHTML("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST_F(IssueTest, AddingAndRemovingKeepsTheScenarioCountsExact)
{
    Ref<ZKTask> task, other;
    edit([&] {
        task = addWorkTask(8);
        other = addWorkTask(8);
    });
    edit([&] {
        ZKAssignmentError::issueForTask(*task);
        ZKReserveTimeWarning::issueForTask(*task);
        ZKMaximumEffortExceededError::issueForTask(*task);
        ZKAssignmentError::issueForTask(*other);
    });
    EXPECT_EQ(actual->errorCount(), 2u);
    EXPECT_EQ(actual->warningCount(), 2u);
    // Errors come before warnings in the task's list.
    ASSERT_EQ(task->issues().size(), 3u);
    EXPECT_EQ(task->issues().front()->type(), ZKIssue::ErrorIssue);
    EXPECT_TRUE(task->hasIssuesOfKind("reserveTime"));
    EXPECT_TRUE(task->hasIssuesOfKind(std::nullopt));
    EXPECT_FALSE(task->hasIssuesOfKind("Leveling"));

    edit([&] { task->removeIssuesOfKind("reserveTime"); });
    EXPECT_EQ(actual->warningCount(), 1u);
    edit([&] { task->removeIssuesOfKind(std::nullopt); });
    EXPECT_TRUE(task->issues().empty());
    EXPECT_EQ(actual->errorCount(), 1u);
    EXPECT_EQ(actual->warningCount(), 0u);
    expectCountsMatchLists();

    // Deleting a task drops its issues from the counts; undo brings the
    // task back and the counts still match the lists.
    edit([&] { other->deleteSelf(); });
    EXPECT_EQ(actual->errorCount(), 0u);
    document.undo->undo();
    expectCountsMatchLists();
}

TEST_F(IssueTest, OnlyLevelingWarningsComeBackThroughUndo)
{
    Ref<ZKTask> task;
    edit([&] { task = addWorkTask(8); });
    Ref<ZKIssue> stuck;
    edit([&] {
        stuck = ZKLevelingStuckWarning::issueForTask(*task);
        ZKReserveTimeWarning::issueForTask(*task);
    });
    edit([&] { task->removeIssuesOfKind(std::nullopt); });
    EXPECT_EQ(actual->warningCount(), 0u);
    document.undo->undo();
    ASSERT_EQ(task->issues().size(), 1u);
    EXPECT_EQ(task->issues().front(), stuck);
    EXPECT_EQ(actual->warningCount(), 1u);
    // Undoing the addition takes the levelling warning away again.
    document.undo->undo();
    EXPECT_TRUE(task->issues().empty());
    expectCountsMatchLists();
}

TEST_F(IssueTest, SchedulingChecksRaiseAndClearTheirIssues)
{
    Ref<ZKTask> first, locked, group, inGroup, tooClose, late;
    edit([&] {
        first = addWorkTask(8);
        locked = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(first, locked);
        locked->setStartLockedDate(at(0, 8));
        group = addTask(ZKTask::Group);
        inGroup = addWorkTask(8, group);
        ZKDependency::dependencyWithPrerequisite(first, group);
        group->setStartLockedDate(at(0, 8));
        tooClose = addWorkTask(8);
        tooClose->setNoEarlierThanConstraintDate(at(3, 8));
        tooClose->setNoLaterThanConstrainedTaskEnd(0);
        tooClose->setNoLaterThanConstraintDate(at(2, 8));
        late = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(first, late);
        late->setNoLaterThanConstrainedTaskEnd(1);
        late->setNoLaterThanConstraintDate(at(0, 17));
    });
    const struct {
        const char* what;
        Ref<ZKTask> task;
        std::vector<std::string> expected;
    } cases[] = {
        {"start locked before its prerequisite ends", locked, {name<ZKLockedDateVsPrereqsViolation>()}},
        {"a locked group is never checked for its lock", group, {}},
        {"no-earlier-than after no-later-than", tooClose, {name<ZKConstraintsTooCloseViolation>()}},
        {"end constraint compared as the start it needs", late, {name<ZKConstraintsVsPrereqsViolation>()}},
        {"a free task", first, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(schedulingIssues(c.task), c.expected) << c.what;
    EXPECT_TRUE(actual->rootTask()->issues().empty()) << "the hidden root is never checked";
    expectCountsMatchLists();

    // Fixing the cause clears the issue at the next recomputation.
    edit([&] {
        locked->setIsStartDateLocked(false);
        tooClose->setNoEarlierThanConstraintDate(nullptr);
        late->setNoLaterThanConstraintDate(nullptr);
    });
    for (const auto& task : {locked, tooClose, late})
        EXPECT_TRUE(schedulingIssues(task).empty()) << task->title();
    expectCountsMatchLists();
}

TEST_F(IssueTest, ProjectBoundsCheckOnlyTheAnchoredSide)
{
    Ref<ZKTask> task, hammock, startAnchor, endAnchor;
    edit([&] {
        task = addWorkTask(8);
        task->setStartLockedDate(actual->fixedDate()->dateByAddingDays(-1));
        hammock = addWorkTask(8);
        startAnchor = addWorkTask(8);
        endAnchor = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(startAnchor, hammock, ZKDependency::StartToStart);
        ZKDependency::dependencyWithPrerequisite(endAnchor, hammock, ZKDependency::FinishToFinish);
    });
    edit([&] { hammock->setTaskType(ZKTask::Hammock); });
    ASSERT_TRUE(hammock->isHammock());
    EXPECT_TRUE(schedulingIssues(hammock).empty());
    // Left with links that all tie its start.
    edit([&] {
        ZKDependency::removeDependencyWithPrerequisite(endAnchor, *hammock);
    });
    // Locked before the project's start: the project start also limits it.
    EXPECT_EQ(schedulingIssues(task), (std::vector<std::string>{name<ZKLockedDateVsPrereqsViolation>(),
                                                                 name<ZKScheduledVsProjectStartViolation>()}));
    EXPECT_EQ(schedulingIssues(hammock), std::vector<std::string>{name<ZKDisconnectedHammockViolation>()});

    edit([&] {
        task->setIsStartDateLocked(false);
        actual->setHasFixedEndDate(true);
    });
    edit([&] { task->setEndLockedDate(actual->fixedDate()->dateByAddingDays(1)); });
    EXPECT_EQ(schedulingIssues(task), std::vector<std::string>{name<ZKScheduledVsProjectEndViolation>()});
    expectCountsMatchLists();
}

TEST_F(IssueTest, PagesEscapeTitlesAndTheLoopListNamesTheOtherLinks)
{
    const std::string hostile = "<script>alert(1)</script> %n%s %1$@ & \"q\"";
    Ref<ZKTask> a, b, c;
    edit([&] {
        a = addWorkTask(8);
        a->setTitle(hostile);
        b = addWorkTask(8);
        b->setTitle("B");
        c = addWorkTask(8);
        c->setTitle("C");
    });
    // Links made but not inserted: the issue only names them.
    Ref<ZKDependency> ab = ZKDependency::ghostDependencyWithPrerequisite(a, b);
    Ref<ZKDependency> bc = ZKDependency::ghostDependencyWithPrerequisite(b, c);
    Ref<ZKDependency> ca = ZKDependency::ghostDependencyWithPrerequisite(c, a);
    Ref<ZKDependencyLoopError> issue;
    edit([&] { issue = ZKDependencyLoopError::issueForDependency(ab, {bc, ca}); });
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->task(), b);
    EXPECT_EQ(actual->errorCount(), 1u);

    const std::string list = issue->loopInfoHTML();
    EXPECT_NE(list.find("removeOther-1>"), std::string::npos);
    EXPECT_NE(list.find("removeOther-2>"), std::string::npos);
    EXPECT_EQ(list.find("removeOther-3"), std::string::npos);
    EXPECT_NE(list.find("B \u2192 ("), std::string::npos);

    std::string base;
    const std::string page = issue->longDescriptionHTMLAndBaseURL(&base);
    EXPECT_EQ(base.rfind("file://", 0), 0u);
    EXPECT_NE(page.find("css-Mac.css"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; %n%s %1$@ &amp; &quot;q&quot;"), std::string::npos)
        << page;

    // Actions: a link number outside the loop does nothing.
    edit([&] {
        issue->performAction("removeOther-3");
        issue->performAction("removeOther-x");
        issue->performAction("removeOther-0");
    });
    EXPECT_EQ(b->issues().size(), 1u);
}

TEST_F(IssueTest, MissingPagesAndWarningActions)
{
    Ref<ZKTask> task;
    edit([&] { task = addWorkTask(8); });
    Ref<ZKNonpersistentIssue> note;
    edit([&] {
        note = ZKNonpersistentIssue::issueForTask(*task);
        note->setShortDescription("Unsupported prerequisite removed");
        note->setBodyText("a <b> body");
    });
    EXPECT_EQ(note->shortDescription(), "Unsupported prerequisite removed");
    EXPECT_NE(note->longDescriptionHTMLAndBaseURL(nullptr).find("a &lt;b&gt; body"), std::string::npos);
    EXPECT_NE(ZKIssue::noViolationsHTMLAndBaseURL(nullptr).find("<html>"), std::string::npos);

    const std::string saved = ZKIssue::violationsInfoDirectory();
    ZKIssue::setViolationsInfoDirectory((std::filesystem::temp_directory_path() / "no-such-pages-here").string());
    EXPECT_EQ(note->longDescriptionHTMLAndBaseURL(nullptr), "<h1>HTML Missing</h1>");
    ZKIssue::setViolationsInfoDirectory(saved);

    edit([&] { note->performAction("noSuchAction"); });
    EXPECT_EQ(actual->warningCount(), 1u);
    edit([&] { note->performAction("removeThisWarning"); });
    EXPECT_TRUE(task->issues().empty());
    EXPECT_EQ(actual->warningCount(), 0u);
}

TEST_F(IssueTest, LockedDateActionsMoveOrDropTheLock)
{
    Ref<ZKTask> first, locked;
    edit([&] {
        first = addWorkTask(8);
        locked = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(first, locked);
        locked->setStartLockedDate(at(0, 8));
    });
    ASSERT_EQ(locked->issues().size(), 1u);
    Ref<ZKIssue> issue = locked->issues().front();
    edit([&] { issue->performAction("moveLock"); });
    ASSERT_TRUE(locked->startLockedDate());
    EXPECT_TRUE(locked->startLockedDate()->isEqualToDate(at(1, 8).get()));
    EXPECT_TRUE(schedulingIssues(locked).empty());
}

} // namespace
} // namespace zk
