// The bundled office-move plan against dates, slack and the critical path
// worked out by hand on the standard week (Monday to Friday 8-12, 13-17).
//
// The longest chain runs through planning, the IT work (a week of delivery
// after the order, then 44 h of cabling that Ben's holiday in the week of
// 25 January interrupts), the office being ready on Thu 4 February, packing,
// the move, unpacking and the review, ending Mon 15 February 17:00. The
// fit-out beside it is ready a day early (8 h of slack).

#include "App/ZKDocument.h"
#include "App/ZKSchedulePrinter.h"
#include "examples/ExamplePlan.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKIssue.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace zk {
namespace {

constexpr double hour = 3600;

// "2027-01-04 08:00", "-" for none.
std::string text(const Ref<ZKDateTime>& date)
{
    if (!date)
        return "-";
    const Calendar::CivilDate civil = Calendar::civilFromDays(date->dayNumber());
    const int minutes = int(date->timeOfDay() / 60);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02d:%02d", (long long)civil.year,
                  (long long)civil.month, (long long)civil.day, minutes / 60, minutes % 60);
    return buffer;
}

class ExamplePlanTest : public ::testing::Test {
protected:
    Ref<ZKTask> task(const std::string& title) const
    {
        Ref<ZKTask> found = plan.taskNamed(title);
        EXPECT_TRUE(found) << title;
        return found;
    }

    ExamplePlan plan;
};

TEST_F(ExamplePlanTest, SchedulesWithoutIssuesAndNoTaskEndsBeforeItStarts)
{
    std::string issues;
    for (const auto& issue : plan.scenario().allIssues())
        issues += issue->task()->title() + ": " + issue->shortDescription() + "\n";
    EXPECT_EQ(issues, "");
    EXPECT_EQ(plan.scenario().errorCount(), 0u);
    EXPECT_EQ(plan.scenario().warningCount(), 0u);

    const auto tasks = plan.scenario().rootTask()->allTasksButSelf();
    EXPECT_EQ(tasks.size(), 41u) << "39 tasks and the painting's two chunks";
    for (const auto& t : tasks) {
        ASSERT_TRUE(t->startDate() && t->endDate()) << t->title();
        EXPECT_LE(t->startDate()->compare(*t->endDate()), 0) << t->title();
        EXPECT_EQ(t->isMilestone(), t->startDate()->compare(*t->endDate()) == 0) << t->title();
    }
}

TEST_F(ExamplePlanTest, DatesAndSlackMatchTheHandCalculation)
{
    struct Case {
        const char* title;
        const char* start;
        const char* end;
        double totalSlackHours;
    };
    const Case cases[] = {
        {"Kick-off meeting", "2027-01-04 08:00", "2027-01-04 12:00", 0},
        // Starts after lunch, where the kick-off's morning ends.
        {"Gather space requirements", "2027-01-04 13:00", "2027-01-05 17:00", 0},
        {"Lease signed", "2027-01-08 17:00", "2027-01-08 17:00", 0},
        // 134 h to the latest start of the packing chain on Wed 3 February.
        {"Announce move to staff", "2027-01-11 08:00", "2027-01-11 10:00", 134},
        // 16 h of effort at half time take four days.
        {"Design office layout", "2027-01-11 08:00", "2027-01-14 17:00", 56},
        // Its first chunk's slack: 40 h to the second chunk, then 16 h.
        {"Paint and refurbish", "2027-01-15 08:00", "2027-01-27 17:00", 56},
        // Two calendar days after Wed 17:00 is Fri 17:00: Monday morning.
        {"Lay carpets", "2027-02-01 08:00", "2027-02-01 17:00", 8},
        // Half of the furniture's 16 h after its start: Tue 17:00.
        {"Install blinds", "2027-02-03 08:00", "2027-02-03 17:00", 8},
        // 40 working hours after Mon 11 January 12:00 is Mon 18 at noon;
        // 36 h before the holiday, the last 8 h after it.
        {"Install cabling", "2027-01-18 13:00", "2027-02-01 17:00", 0},
        // Held back by its constraint (the start-to-start link allows Mon 18).
        {"Port phone numbers", "2027-01-26 08:00", "2027-01-26 12:00", 52},
        {"Office ready", "2027-02-04 17:00", "2027-02-04 17:00", 0},
        {"Label crates", "2027-02-05 08:00", "2027-02-05 17:00", 8},
        // The hammock spans the move's start to the unpacking's end.
        {"Move coordination", "2027-02-09 08:00", "2027-02-12 17:00", 8},
        {"Unpack and set up desks", "2027-02-11 08:00", "2027-02-12 17:00", 0},
        {"Hand back old keys", "2027-02-12 08:00", "2027-02-12 10:00", 14},
        {"Project complete", "2027-02-15 17:00", "2027-02-15 17:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Ref<ZKTask> t = task(c.title);
        ASSERT_TRUE(t);
        EXPECT_EQ(text(t->startDate()), c.start);
        EXPECT_EQ(text(t->endDate()), c.end);
        EXPECT_DOUBLE_EQ(t->totalSlack(), c.totalSlackHours * hour);
    }
    EXPECT_EQ(text(plan.scenario().rootTask()->endDate()), "2027-02-15 17:00");
}

TEST_F(ExamplePlanTest, PaintingIsSplitAroundTheWeekAway)
{
    Ref<ZKTask> painting = task("Paint and refurbish");
    ASSERT_TRUE(painting->isSplitTask());
    const auto chunks = painting->childTasks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_DOUBLE_EQ(chunks[0]->effort(), 8 * hour);
    EXPECT_EQ(text(chunks[0]->startDate()), "2027-01-15 08:00");
    EXPECT_EQ(text(chunks[0]->endDate()), "2027-01-15 17:00");
    EXPECT_DOUBLE_EQ(chunks[1]->effort(), 24 * hour);
    EXPECT_EQ(text(chunks[1]->startDate()), "2027-01-25 08:00");
    EXPECT_EQ(text(chunks[1]->endDate()), "2027-01-27 17:00");
    EXPECT_DOUBLE_EQ(painting->effort(), 32 * hour);
}

TEST_F(ExamplePlanTest, HolidayMovesTheCablingPastBensWeekAway)
{
    Ref<ZKResource> ben = plan.resourceNamed("Ben Okafor");
    ASSERT_TRUE(ben);
    const int64_t holiday = Calendar::daysFromCivil(2027, 1, 25);
    for (int64_t day = holiday; day < holiday + 5; ++day)
        EXPECT_TRUE(ben->schedule()->timeSpansForDayNumber(day).empty()) << day;

    // On the plan's own week the 44 h from Mon 18 January 13:00 end on
    // Mon 25 January; Ben's holiday moves the last 8 h to Mon 1 February.
    Ref<ZKTask> cabling = task("Install cabling");
    const Ref<ZKDateTime> onPlanWeek =
        plan.scenario().schedule()->simpleWorkDivision()->endDateForStartDate(*cabling->startDate(), 44 * hour);
    EXPECT_EQ(text(onPlanWeek), "2027-01-25 17:00");
    EXPECT_EQ(text(cabling->endDate()), "2027-02-01 17:00");
}

TEST_F(ExamplePlanTest, CriticalPathIsTheLongestChain)
{
    const std::set<std::string> expected = {
        "Kick-off meeting", "Gather space requirements", "Visit candidate offices", "Negotiate lease",
        "Lease signed", "Order network equipment", "Install cabling", "Configure network",
        "Test network and phones", "Network ready", "Office ready", "Pack desks and equipment",
        "Packing done", "Move furniture and crates", "Unpack and set up desks", "Moved in",
        "Lessons learned review", "Project complete",
    };
    Ref<ZKCriticalPath> path = plan.scenario().rootTask()->criticalPathRoot();
    ASSERT_TRUE(path);
    std::set<std::string> onPath;
    for (const auto& t : path->pathContents()) {
        if (!t->isGroup() && t->parentTask())
            onPath.insert(t->title());
    }
    EXPECT_EQ(onPath, expected);
    // Exactly the tasks without slack are critical; every other has some.
    for (const auto& t : plan.scenario().rootTask()->allTasksButSelf()) {
        if (t->isGroup() || t->isSplitChunk())
            continue;
        const bool critical = expected.count(t->title()) == 1;
        EXPECT_EQ(t->isOnCriticalPath(), critical) << t->title();
        if (critical)
            EXPECT_DOUBLE_EQ(t->totalSlack(), 0) << t->title();
        else
            EXPECT_GT(t->totalSlack(), 0) << t->title();
    }
}

// In the forward pass of the critical-path method a split task hands its
// dependents the end of its last chunk, gap included, not its start plus its
// whole effort. On a plan whose longest chain runs through a split task the
// dependent then starts at its absolute start limit with no slack, and the
// plan's earliest end is the dependent's end.
class SplitTaskSlackTest : public test::PlanTest {};

TEST_F(SplitTaskSlackTest, DependentOfSplitTaskOnTheLongestChainHasNoSlack)
{
    const int64_t monday = 9002;
    const auto at = [](int64_t day, double hours) { return make<ZKDateTime>(day, hours * hour); };
    Ref<ZKTask> a, b, c;
    edit([&] {
        actual->setStartDate(at(monday, 8));
        a = addTask(ZKTask::StandardTask);
        b = addTask(ZKTask::StandardTask);
        c = addTask(ZKTask::StandardTask);
        for (const auto& t : {a, b, c})
            t->setEffort(8 * hour);
        b->setEffort(16 * hour);
        ZKDependency::dependencyWithPrerequisite(a, b);
        ZKDependency::dependencyWithPrerequisite(b, c);
    });
    // B works Tuesday, then from the next Monday: C follows on Tuesday.
    edit([&] { ASSERT_TRUE(b->splitAtDate(at(monday + 1, 17), at(monday + 7, 8), false)); });
    ASSERT_EQ(c->startDate()->dayNumber(), monday + 8);

    EXPECT_EQ(c->absoluteStartLimit()->dayNumber(), monday + 8);
    EXPECT_DOUBLE_EQ(c->totalSlack(), 0);
    EXPECT_EQ(actual->rootTask()->earliestPossibleEnd()->dayNumber(), monday + 8);
}

// Time off added on Tuesday moves the end of an assigned 16 h task from
// Tuesday to Wednesday 17:00.
class ResourceCalendarChangeTest : public test::PlanTest {};

TEST_F(ResourceCalendarChangeTest, TimeOffReschedulesTheResourcesTasks)
{
    const int64_t monday = 9002;
    Ref<ZKTask> work;
    Ref<ZKResource> worker;
    edit([&] {
        actual->setStartDate(make<ZKDateTime>(monday, 8 * hour));
        worker = addResource(0);
        work = addTask(ZKTask::StandardTask);
        work->setEffort(16 * hour);
        ZKAssignment::assignmentWithTask(work, 1.0, worker);
    });
    ASSERT_EQ(work->endDate()->dayNumber(), monday + 1);
    edit([&] {
        auto dayOff = make<ZKCalendarEvent>();
        dayOff->setStart(make<ZKDateTime>(monday + 1, 0.0));
        dayOff->setEnd(make<ZKDateTime>(monday + 2, 0.0));
        ZKSchedule& schedule = *worker->schedule();
        schedule.beginScheduleChanges();
        schedule.timeOffCalendar()->addEvent(dayOff);
        schedule.finishedScheduleChanges();
    });
    EXPECT_EQ(work->endDate()->dayNumber(), monday + 2);
}

} // namespace
} // namespace zk

namespace zk {
namespace {

// Every group and split task holds the sums of its children's effort and
// estimates; answers the first that does not.
std::string firstWrongSum(const ZKTask& task)
{
    double effort = 0, min = 0, expected = 0, max = 0;
    const auto children = task.childTasks();
    for (const auto& child : children) {
        std::string wrong = firstWrongSum(*child);
        if (!wrong.empty())
            return wrong;
        effort += child->effort();
        min += child->minEffortEstimate();
        expected += child->expectedEffortEstimate();
        max += child->maxEffortEstimate();
    }
    if (children.empty())
        return "";
    std::ostringstream out;
    if (task.effort() != effort || task.minEffortEstimate() != min || task.expectedEffortEstimate() != expected ||
        task.maxEffortEstimate() != max)
        out << "'" << task.title() << "' effort " << task.effort() << "/" << effort << " estimates "
            << task.minEffortEstimate() << "/" << min << " " << task.expectedEffortEstimate() << "/" << expected
            << " " << task.maxEffortEstimate() << "/" << max;
    return out.str();
}

TEST(ExamplePlanSums, GroupsAndTheSplitTaskHoldTheirChildrensSums)
{
    ExamplePlan plan;
    EXPECT_EQ(firstWrongSum(*plan.scenario().rootTask()), "");
}

} // namespace
} // namespace zk

namespace zk {
namespace {

std::string printed(const ZKProject& project, ZKScenario& scenario)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    printSchedule(project, scenario, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The plan file that the run command opens was written by the program from
// the plan built in code; opened, it schedules to the same dates.
TEST(BundledPlanFile, OpensToTheSameScheduleAsThePlanBuiltInCode)
{
    Error error;
    Ref<ZKDocument> document = ZKDocument::openDocument(ZK_EXAMPLES_DIR "/OfficeMove.zklx", &error);
    ASSERT_TRUE(document) << error.description();
    RunLoop::main().runUntilIdle();
    ExamplePlan plan;
    EXPECT_EQ(printed(*document->project(), *document->project()->actualScenario()),
              printed(plan.project(), plan.scenario()));
}

} // namespace
} // namespace zk
