// Schedules worked out by hand on the standard week (Monday to Friday
// 8:00-12:00 and 13:00-17:00, day 0 a Monday, generic dates).

#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/tests/SchedulingRecipe.h"

#include <gtest/gtest.h>

#include <set>

namespace zk::test {
namespace {

using test::hour;
using test::workingDay;

class HandComputedScheduleTest : public PlanTest {
protected:
    Ref<ZKTask> task(const std::string& title, double effort)
    {
        Ref<ZKTask> t = addTask(ZKTask::StandardTask);
        t->setTitle(title);
        t->setEffort(effort);
        return t;
    }

    // Working-day index and hour of a date.
    std::pair<int64_t, double> where(const Ref<ZKDateTime>& date) const
    {
        if (!date)
            return {-999, -1};
        return {actual->dayIndexOfDate(*date), date->timeOfDay() / hour};
    }
};

// The classic network in working days: A 2 and B 3 start the plan, C 4
// after A, D 6 after A and B, E 5 after C, F 3 after D, G 2 after E and F.
// Forward pass: A 0-2, B 0-3, C 2-6, D 3-9, E 6-11, F 9-12, G 12-14.
// Backward pass from day 14: G 12-14, F 9-12, E 7-12, D 3-9, C 3-7, A 1-3,
// B 0-3. B-D-F-G is critical; A, C and E have a day of total slack, of
// which only E holds any free slack (G waits for F, not for E).
TEST_F(HandComputedScheduleTest, ClassicNetworkHasItsTextbookSlacksAndCriticalPath)
{
    std::map<std::string, Ref<ZKTask>> t;
    edit([&] {
        for (const auto& [name, days] : std::vector<std::pair<std::string, double>>{
                 {"A", 2}, {"B", 3}, {"C", 4}, {"D", 6}, {"E", 5}, {"F", 3}, {"G", 2}})
            t[name] = task(name, days * workingDay);
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"A", "C"}, {"A", "D"}, {"B", "D"}, {"C", "E"}, {"D", "F"}, {"E", "G"}, {"F", "G"}})
            ZKDependency::dependencyWithPrerequisite(t[from], t[to]);
    });
    if (!actual->rootTask()->criticalPathRoot())
        edit([&] { actual->addCriticalPath(make<ZKCriticalPath>(*actual->rootTask())); });
    Ref<ZKCriticalPath> mainPath = actual->rootTask()->criticalPathRoot();
    ASSERT_TRUE(mainPath);

    const struct {
        const char* name;
        int64_t startDay, endDay;
        double freeSlackDays, totalSlackDays;
    } cases[] = {
        {"A", 0, 1, 0, 1}, {"B", 0, 2, 0, 0}, {"C", 2, 5, 0, 1}, {"D", 3, 8, 0, 0},
        {"E", 6, 10, 1, 1}, {"F", 9, 11, 0, 0}, {"G", 12, 13, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<ZKTask>& task = t[c.name];
        EXPECT_EQ(where(task->startDate()), std::make_pair(c.startDay, 8.0));
        EXPECT_EQ(where(task->endDate()), std::make_pair(c.endDay, 17.0));
        EXPECT_DOUBLE_EQ(task->freeSlack(), c.freeSlackDays * workingDay);
        EXPECT_DOUBLE_EQ(task->totalSlack(), c.totalSlackDays * workingDay);
    }
    std::set<std::string> onPath;
    for (const auto& member : mainPath->pathContents()) {
        if (member != actual->rootTask())
            onPath.insert(member->title());
    }
    EXPECT_EQ(onPath, (std::set<std::string>{"B", "D", "F", "G"}));
    EXPECT_EQ(where(actual->rootTask()->endDate()), std::make_pair(int64_t(13), 17.0));
}

// Link kinds and working-time lags onto an 8 h prerequisite P (Monday
// 8:00-17:00) or a 16 h one (Monday and Tuesday).
TEST_F(HandComputedScheduleTest, LinkKindsAndLagsPlaceTheDependent)
{
    using At = std::pair<int64_t, double>;
    const struct {
        const char* name;
        double prerequisiteHours;
        int32_t kind;
        double lagHours;
        At start, end;
    } cases[] = {
        {"finish to start", 8, ZKDependency::FinishToStart, 0, {1, 8}, {1, 17}},
        {"finish to start, 4 h lead", 8, ZKDependency::FinishToStart, -4, {0, 13}, {1, 12}},
        {"finish to start, 12 h lag over the night", 8, ZKDependency::FinishToStart, 12, {2, 13}, {3, 12}},
        {"start to start, 4 h lag ends at lunch", 8, ZKDependency::StartToStart, 4, {0, 13}, {1, 12}},
        {"finish to finish onto 16 h", 16, ZKDependency::FinishToFinish, 0, {1, 8}, {1, 17}},
        {"finish to finish, 4 h lag", 16, ZKDependency::FinishToFinish, 4, {1, 13}, {2, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKTask> pre, dep;
        edit([&] {
            pre = task("P", c.prerequisiteHours * hour);
            dep = task("D", 8 * hour);
            Ref<ZKDependency> link = ZKDependency::dependencyWithPrerequisite(pre, dep, c.kind);
            link->setLeadTimeDuration(lagDuration(c.lagHours * hour));
        });
        EXPECT_EQ(where(dep->startDate()), c.start);
        EXPECT_EQ(where(dep->endDate()), c.end);
        edit([&] {
            pre->deleteSelf();
            dep->deleteSelf();
        });
    }
}

// A resource's day off and own week move the work of its tasks, while the
// plan's calendar (and unassigned tasks) stay on the standard week.
TEST_F(HandComputedScheduleTest, ResourceCalendarsShiftTheirTasks)
{
    Ref<ZKTask> away, early, unassigned;
    edit([&] {
        Ref<ZKResource> off = addResource(ZKResourceType::StaffRank);
        off->setTimeOffString(dayOffChangeString(1));
        away = task("away", 16 * hour);
        ZKAssignment::assignmentWithTask(away, 1, off);
        // Weekday mornings 6:00-10:00, in seconds of the day.
        Ref<ZKResource> morning = addResource(ZKResourceType::StaffRank);
        morning->setStandardHoursString("-;21600,36000;21600,36000;21600,36000;21600,36000;21600,36000;-");
        early = task("early", 10 * hour);
        ZKAssignment::assignmentWithTask(early, 1, morning);
        unassigned = task("plain", 16 * hour);
    });
    const struct {
        const char* name;
        Ref<ZKTask> task;
        std::pair<int64_t, double> start, end;
    } cases[] = {
        {"16 h around Tuesday off", away, {0, 8}, {2, 17}},
        {"10 h of 4 h mornings", early, {0, 6}, {2, 8}},
        {"16 h on the plan's week", unassigned, {0, 8}, {1, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(where(c.task->startDate()), c.start);
        EXPECT_EQ(where(c.task->endDate()), c.end);
    }
}

}  // namespace
}  // namespace zk::test
