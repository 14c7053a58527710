// Dependency links: kinds and the kinds groups and milestones force, lead
// time as a percentage or a duration and its texts, the compact text form
// of prerequisites, old archive dictionaries, and undo of link edits.

#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Diagnostics.h"

namespace zk::test {
namespace {

class DependencyTest : public PlanTest {
protected:
    Ref<ZKTask> task(const std::string& title, uint64_t type = ZKTask::StandardTask)
    {
        Ref<ZKTask> t;
        edit([&] {
            t = addTask(type);
            t->setTitle(title);
        });
        return t;
    }
};

TEST_F(DependencyTest, KindsFollowAlignmentsAndEndAlignedKindsAreForcedOntoGroupsAndMilestones)
{
    struct Case {
        uint64_t dependentType;
        int32_t asked;
        int32_t stored;
    };
    const Case cases[] = {
        {ZKTask::StandardTask, 0, 0}, {ZKTask::StandardTask, 1, 1}, {ZKTask::StandardTask, 2, 2},
        {ZKTask::StandardTask, 3, 3}, {ZKTask::Milestone, 1, 0},    {ZKTask::Milestone, 3, 2},
        {ZKTask::Group, 1, 0},        {ZKTask::Group, 3, 2},        {ZKTask::StandardTask, 7, 2},
    };
    for (const Case& c : cases) {
        Ref<ZKTask> pre = task("P");
        Ref<ZKTask> dep = task("D", c.dependentType);
        Ref<ZKDependency> link;
        edit([&] { link = ZKDependency::dependencyWithPrerequisite(pre, dep); });
        edit([&] { link->setDependencyKind(c.asked); });
        EXPECT_EQ(link->dependencyKind(), c.stored) << "type " << c.dependentType << " kind " << c.asked;
        EXPECT_EQ(link->prerequisiteAlignedToEnd(), c.stored >= 2);
        EXPECT_EQ(link->dependentAlignedToEnd(), c.stored % 2 == 1);
        EXPECT_EQ(dep->hasEndingPrerequisites(), c.stored % 2 == 1);
    }
}

TEST_F(DependencyTest, KindTextsAndTheValueThatIsNoKind)
{
    EXPECT_EQ(ZKDependency::localizedDependencyKindString(0), "Start-to-Start");
    EXPECT_EQ(ZKDependency::localizedDependencyKindString(3), "Finish-to-Finish");
    EXPECT_EQ(ZKDependency::localizedPrerequisiteKindString(1), "Start");
    EXPECT_EQ(ZKDependency::localizedPrerequisiteKindString(2), "Finish");
    EXPECT_EQ(ZKDependency::localizedDependentKindString(1), "Finish");
    EXPECT_EQ(ZKDependency::localizedDependentKindString(2), "Start");
    ScopedLogCapture capture;
    EXPECT_EQ(ZKDependency::localizedDependencyKindString(4), std::nullopt);
    EXPECT_FALSE(capture.lines().empty()) << "4 leaves a not-reached trace";
    EXPECT_EQ(ZKDependency::localizedDependentKindString(-1), std::nullopt);
}

TEST_F(DependencyTest, UndoOfKindLeadAndRemovalRestoresTheLink)
{
    Ref<ZKTask> pre = task("Design");
    Ref<ZKTask> dep = task("Build");
    Ref<ZKDependency> link;
    edit([&] { link = ZKDependency::dependencyWithPrerequisite(pre, dep); });
    EXPECT_EQ(link->description(), "Design -> Build");

    edit([&] { link->setDependencyKind(ZKDependency::FinishToFinish); });
    EXPECT_EQ(document.undo->undoActionName(), "Change Dependency Kind");
    document.undo->undo();
    EXPECT_EQ(link->dependencyKind(), ZKDependency::FinishToStart);
    EXPECT_FALSE(dep->hasEndingPrerequisites());
    document.undo->redo();
    EXPECT_EQ(link->dependencyKind(), ZKDependency::FinishToFinish);

    edit([&] { link->setLeadTimePercentage(50); });
    edit([&] { link->setLeadTimeDuration(ZKDuration::withWork(3600)); });
    EXPECT_EQ(document.undo->undoActionName(), "Dependency Lead Time");
    EXPECT_EQ(link->leadTimePercentage(), 50) << "the percentage is kept in duration mode";
    document.undo->undo();
    EXPECT_TRUE(link->leadTimeIsPercentage());
    document.undo->undo();
    EXPECT_FALSE(link->hasLeadTime());

    // Inside an enclosing group the enclosing action keeps its name.
    document.undo->beginUndoGrouping();
    document.undo->setActionName("Delete Things");
    edit([&] { link->remove(); });
    document.undo->endUndoGrouping();
    EXPECT_EQ(document.undo->undoActionName(), "Delete Things");
    EXPECT_TRUE(dep->prerequisites().empty());
    EXPECT_TRUE(pre->dependents().empty());
    document.undo->undo();
    ASSERT_EQ(dep->prerequisites().size(), 1u);
    EXPECT_EQ(dep->prerequisites()[0], link);
    EXPECT_TRUE(link->isActive());
}

TEST_F(DependencyTest, ZeroPercentLeadIsNoLeadInFlagsAndText)
{
    Ref<ZKTask> pre = task("P");
    Ref<ZKTask> dep = task("D");
    Ref<ZKDependency> link = ZKDependency::ghostDependencyWithPrerequisite(pre, dep);
    link->setLeadTimePercentage(0);
    EXPECT_FALSE(link->hasLeadTime());
    EXPECT_FALSE(link->leadTimeIsPercentage());
    EXPECT_EQ(link->leadTimeString(), "");
    EXPECT_EQ(link->internalStringRepresentation(), std::to_string(pre->objectId()) + "FS");
}

TEST_F(DependencyTest, LeadTextsCarryTheirSign)
{
    Ref<ZKTask> pre = task("P");
    Ref<ZKTask> dep = task("D");
    Ref<ZKDependency> link = ZKDependency::ghostDependencyWithPrerequisite(pre, dep);
    link->setLeadTimePercentage(50);
    EXPECT_EQ(link->leadTimeString(), "+50%");
    link->setLeadTimePercentage(-25);
    EXPECT_EQ(link->leadTimeString(), "-25%");
    link->setLeadTimeDuration(ZKDuration::withWork(28800));
    const std::string ahead = link->leadTimeString();
    EXPECT_EQ(ahead.substr(0, 1), "+");
    link->setLeadTimeDuration(ZKDuration::withWork(-28800));
    const std::string back = link->leadTimeString();
    EXPECT_EQ(back.substr(0, 1), "-");
    EXPECT_EQ(back.substr(1), ahead.substr(1));
}

TEST_F(DependencyTest, InternalStringFormsAndTheirReading)
{
    Ref<ZKTask> t7 = task("seven");
    Ref<ZKTask> dep = task("D");
    const int64_t n = t7->objectId();
    const std::string id = std::to_string(n);
    struct Case {
        int32_t kind;
        std::function<void(ZKDependency&)> lead;
        std::string suffix;
    };
    const std::vector<Case> cases = {
        {ZKDependency::StartToStart, [](ZKDependency& d) { d.setLeadTimePercentage(50); }, "SS+0.5%"},
        {ZKDependency::FinishToStart, [](ZKDependency&) {}, "FS"},
        {ZKDependency::FinishToFinish, [](ZKDependency& d) { d.setLeadTimeDuration(ZKDuration::withWork(-3600)); }, "FF-3600"},
        {ZKDependency::StartToFinish, [](ZKDependency& d) { d.setLeadTimePercentage(29); }, "SF+0.29%"},
        {ZKDependency::FinishToStart, [](ZKDependency& d) { d.setLeadTimePercentage(-150); }, "FS-1.5%"},
        // Large leads keep every digit (a six-digit text would lose some).
        {ZKDependency::FinishToStart, [](ZKDependency& d) { d.setLeadTimeDuration(ZKDuration::withWork(12345678)); }, "FS+12345678"},
        {ZKDependency::FinishToStart, [](ZKDependency& d) { d.setLeadTimePercentage(123456789); }, "FS+1234567.89%"},
    };
    for (const Case& c : cases) {
        Ref<ZKDependency> link = ZKDependency::ghostDependencyWithPrerequisite(t7, dep, c.kind);
        c.lead(*link);
        EXPECT_EQ(link->internalStringRepresentation(), id + c.suffix);
        auto read = ZKDependency::ghostDependenciesWithInternalStringRepresentation(id + c.suffix, dep);
        ASSERT_EQ(read.size(), 1u) << c.suffix;
        EXPECT_TRUE(read[0]->isEqual(*link)) << c.suffix;
        EXPECT_EQ(read[0]->leadTimePercentage(), link->leadTimePercentage()) << c.suffix;
        EXPECT_TRUE(read[0]->isRemoved()) << "reading makes ghosts";
    }
}

TEST_F(DependencyTest, ReadingListsDropsUnknownTasksAndListsSortByPrerequisiteNumber)
{
    Ref<ZKTask> first = task("first");
    Ref<ZKTask> second = task("second");
    Ref<ZKTask> dep = task("D");
    const std::string a = std::to_string(first->objectId());
    const std::string b = std::to_string(second->objectId());

    auto read = ZKDependency::ghostDependenciesWithInternalStringRepresentation(
        b + "FS," + a + "SS+0.5%,999999FS, " + a + "FF", dep);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->prerequisite(), second);
    EXPECT_EQ(read[1]->dependencyKind(), ZKDependency::StartToStart);
    EXPECT_EQ(read[1]->leadTimePercentage(), 50);
    EXPECT_EQ(read[2]->dependencyKind(), ZKDependency::FinishToFinish);

    edit([&] {
        ZKDependency::dependencyWithPrerequisite(second, dep);
        ZKDependency::dependencyWithPrerequisite(first, dep, ZKDependency::StartToStart);
    });
    EXPECT_EQ(dep->internalPrerequisitesString(), a + "SS," + b + "FS");
    EXPECT_EQ(first->internalPrerequisitesString(), std::nullopt);

    // Unreadable leads read as none rather than failing the piece.
    auto odd = ZKDependency::ghostDependenciesWithInternalStringRepresentation(a + "FSabc," + a + "FS:D:zz", dep);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0]->leadTimeDuration()->workSeconds(), 0);
    EXPECT_FALSE(odd[1]->hasLeadTime());
    auto huge = ZKDependency::ghostDependenciesWithInternalStringRepresentation(a + "FS+1e300%," + a + "FS+1e300", dep);
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_EQ(huge[0]->leadTimePercentage(), 0);
    EXPECT_EQ(huge[1]->leadTimeDuration()->workSeconds(), 0);
}

TEST_F(DependencyTest, TranslatingTaskNumbersRewritesOnlyWholeLeadingNumbers)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1FS,12SS,1SF+3600", "21FS,12SS,21SF+3600"},
        {"12SS,31FS", "12SS,31FS"},
        {"01FS", "21FS"},
        {"5FS", "5FS"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(ZKDependency::translateTaskIdFrom(1, 21, before), after) << before;
}

TEST_F(DependencyTest, OldArchiveDictionariesAndCopies)
{
    Ref<ZKTask> pre = task("P");
    Ref<ZKTask> dep = task("D");
    Ref<ZKDependency> link = ZKDependency::ghostDependencyWithPrerequisite(pre, dep);
    link->loadFromArchiveDictionary({{"kind", Value(0)}, {"leadPercentage", Value("YES")}, {"leadTime", Value(0.125)}});
    EXPECT_EQ(link->dependencyKind(), ZKDependency::StartToStart);
    EXPECT_EQ(link->leadTimePercentage(), 45000) << "hours times 3600 as a fraction";
    link->loadFromArchiveDictionary({{"kind", Value("3")}, {"leadTimeSeconds", Value(7200.0)}});
    EXPECT_EQ(link->dependencyKind(), ZKDependency::FinishToFinish);
    EXPECT_EQ(link->leadTimeDuration()->workSeconds(), 7200);
    link->loadFromArchiveDictionary({{"leadTimeSeconds", Value(1e300)}});
    EXPECT_EQ(link->leadTimeDuration()->workSeconds(), 0);

    ScopedLogCapture capture;
    EXPECT_EQ(link->archiveDictionary(), std::nullopt);

    Ref<ZKDependency> twin = link->copy();
    EXPECT_TRUE(twin->isEqual(*link));
    EXPECT_EQ(twin->hash(), link->hash());
    twin->setLeadTimeDuration(ZKDuration::withWork(60));
    EXPECT_FALSE(twin->isEqual(*link));
    EXPECT_GT(twin->compare(*link), 0) << "a longer lead sorts later";
}

TEST_F(DependencyTest, PercentageLeadRunsInThePrerequisitesWorkingTimeBothWays)
{
    Ref<ZKTask> pre = task("P");
    Ref<ZKTask> dep = task("D");
    edit([&] { pre->setEffort(16 * 3600); });
    Ref<ZKDependency> link;
    edit([&] {
        link = ZKDependency::dependencyWithPrerequisite(pre, dep);
        link->setLeadTimePercentage(50);
    });
    Ref<ZKDateTime> preEnd = pre->endDate();
    Ref<ZKDateTime> depStart = dep->startDate();
    ASSERT_TRUE(preEnd && depStart);
    Ref<WorkDivisionScheduling> work = pre->schedule();

    // 8 hours of the prerequisite's work after its end (Tue 17:00 to Wed
    // 17:00 on the standard week), and 8 hours back from the dependent's
    // start for the end limit.
    Ref<ZKDateTime> start = link->dateConstraint();
    ASSERT_TRUE(start);
    EXPECT_EQ(work->effortBetweenStartDate(*preEnd, *start), 8 * 3600);
    EXPECT_EQ(start->dayNumber() - preEnd->dayNumber(), 1);
    EXPECT_EQ(start->timeOfDay(), preEnd->timeOfDay());
    Ref<ZKDateTime> end = link->currentEndLimitConstraint();
    ASSERT_TRUE(end);
    EXPECT_EQ(work->effortBetweenStartDate(*end, *depStart), 8 * 3600);

    // 0 % still passes through the calculator: no lead, same dates.
    edit([&] { link->setLeadTimePercentage(0); });
    EXPECT_EQ(link->dateConstraint()->dayNumber(), pre->endDate()->dayNumber());
}

TEST_F(DependencyTest, InactiveLinksGiveNoLimits)
{
    Ref<ZKTask> pre = task("P");
    Ref<ZKTask> dep = task("D");
    Ref<ZKDependency> ghost = ZKDependency::ghostDependencyWithPrerequisite(pre, dep);
    ghost->setIsActive(false);
    EXPECT_EQ(ghost->dateConstraint(), nullptr);
    EXPECT_EQ(ghost->currentEndLimitConstraint(), nullptr);
    EXPECT_EQ(ghost->levelingStartLimitConstraint(), nullptr);
    EXPECT_EQ(ghost->absoluteEndLimitConstraintForCriticalPath(nullptr), nullptr);
    EXPECT_EQ(ghost->description(), "P x> D");
}

} // namespace
} // namespace zk::test
