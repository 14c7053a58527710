#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKResourceType.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

// Day number and hour of a date, for readable expectations (day 0 is a
// Monday of the generic week).
std::pair<int64_t, double> at(const Ref<ZKDateTime>& date)
{
    if (!date)
        return {-1, -1};
    return {date->dayNumber(), date->timeOfDay() / hour};
}

class TaskDatesTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask, parent);
        task->setEffort(hours * hour);
        return task;
    }
};

TEST_F(TaskDatesTest, HandComputedDatesOfTheStandardWeek)
{
    Ref<ZKTask> plain, halfTime, after;
    edit([&] {
        plain = addWorkTask(8);
        halfTime = addWorkTask(8);
        ZKAssignment::assignmentWithTask(halfTime, 0.5, addResource(ZKResourceType::StaffRank));
        after = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(plain, after);
    });
    const struct {
        const char* name;
        Ref<ZKTask> task;
        std::pair<int64_t, double> start, end;
    } cases[] = {
        {"8 h from Monday 8:00", plain, {0, 8}, {0, 17}},
        {"8 h at 50 % units", halfTime, {0, 8}, {1, 17}},
        {"finish to start onto the first", after, {1, 8}, {1, 17}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at(c.task->startDate()), c.start) << c.name;
        EXPECT_EQ(at(c.task->endDate()), c.end) << c.name;
        EXPECT_FALSE(c.task->queuedSchedulingRecomputation()) << c.name;
    }
    // A second read answers the cached object.
    EXPECT_EQ(plain->endDate().get(), plain->endDate().get());
}

TEST_F(TaskDatesTest, AGroupSpansItsChildrenAndAnEmptyGroupItsLimit)
{
    Ref<ZKTask> group, first, second, empty;
    edit([&] {
        group = addTask(ZKTask::Group);
        first = addWorkTask(4, group);
        second = addWorkTask(16, group);
        ZKDependency::dependencyWithPrerequisite(first, second);
        empty = addTask(ZKTask::Group);
    });
    EXPECT_EQ(at(group->startDate()), at(first->startDate()));
    EXPECT_EQ(at(group->endDate()), at(second->endDate()));
    EXPECT_EQ(at(second->endDate()), (std::pair<int64_t, double>{2, 12}));
    if (!empty->hasChildren()) {
        EXPECT_EQ(at(empty->startDate()), at(empty->currentStartLimit()));
        EXPECT_EQ(at(empty->endDate()), at(empty->currentStartLimit()));
    }
}

TEST_F(TaskDatesTest, AChangeReachesDependentsThroughActiveLinksOnly)
{
    Ref<ZKTask> a, b, c;
    Ref<ZKDependency> ab, bc;
    edit([&] {
        a = addWorkTask(8);
        b = addWorkTask(8);
        c = addWorkTask(8);
        ab = ZKDependency::dependencyWithPrerequisite(a, b);
        bc = ZKDependency::dependencyWithPrerequisite(b, c);
    });
    ASSERT_EQ(at(c->startDate()), (std::pair<int64_t, double>{2, 8}));

    // Clearing a's end moves nothing: the next read finds b's start limit
    // unchanged, and neither b nor c is recomputed.
    a->invalidateEndDate();
    EXPECT_TRUE(a->queuedSchedulingRecomputation());
    ZKTask::settlePendingChecks();
    EXPECT_FALSE(b->queuedSchedulingRecomputation());
    EXPECT_FALSE(c->queuedSchedulingRecomputation());
    actual->recomputeSchedulingForTasks();

    edit([&] { a->setEffort(16 * hour); });
    EXPECT_EQ(at(b->startDate()), (std::pair<int64_t, double>{2, 8}));
    EXPECT_EQ(at(c->endDate()), (std::pair<int64_t, double>{3, 17}));

    edit([&] { ab->setIsActive(false); });
    a->invalidateEndDate();
    EXPECT_FALSE(b->queuedSchedulingRecomputation());
    actual->recomputeSchedulingForTasks();
    EXPECT_EQ(at(b->startDate()), (std::pair<int64_t, double>{0, 8}));
}

TEST_F(TaskDatesTest, AnEffortLongerThan7305DaysIsCutWithAnIssueThatGoesWithTheCut)
{
    Ref<ZKTask> task;
    // About 8400 calendar days of working days.
    edit([&] { task = addWorkTask(6000 * 8); });
    EXPECT_EQ(task->endDate()->dayNumber() - task->startDate()->dayNumber(), 7305);
    EXPECT_EQ(task->endDate()->timeOfDay(), task->startDate()->timeOfDay());
    EXPECT_TRUE(task->hasIssuesOfKind(std::string_view("maximumEffort")));

    edit([&] { task->setEffort(8 * hour); });
    EXPECT_EQ(at(task->endDate()), (std::pair<int64_t, double>{0, 17}));
    EXPECT_FALSE(task->hasIssuesOfKind(std::string_view("maximumEffort")));
}

TEST_F(TaskDatesTest, LockedDatesAreAnsweredAsTheyStand)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addWorkTask(8);
        task->setStartLockedDate(make<ZKDateTime>(int64_t(2), 10 * hour));
        task->setEndLockedDate(make<ZKDateTime>(int64_t(3), 12 * hour));
    });
    EXPECT_EQ(at(task->startDate()), (std::pair<int64_t, double>{2, 10}));
    EXPECT_EQ(at(task->endDate()), (std::pair<int64_t, double>{3, 12}));
}

TEST_F(TaskDatesTest, TheRootTaskSpansThePlanAndAnAsLateAsPossibleTaskEndsWithIt)
{
    Ref<ZKTask> longTask, late;
    edit([&] {
        longTask = addWorkTask(24);
        late = addWorkTask(8);
        late->setScheduleType(ZKTask::AsLateAsPossible);
    });
    EXPECT_EQ(at(actual->rootTask()->endDate()), (std::pair<int64_t, double>{2, 17}));
    EXPECT_EQ(at(late->startDate()), (std::pair<int64_t, double>{2, 8}));
    EXPECT_EQ(at(late->endDate()), (std::pair<int64_t, double>{2, 17}));
}

} // namespace
} // namespace zk
