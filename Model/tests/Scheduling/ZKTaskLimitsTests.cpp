#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

std::pair<int64_t, double> dayAndHour(const Ref<ZKDateTime>& date)
{
    if (!date)
        return {-1, -1};
    return {date->dayNumber(), date->timeOfDay() / hour};
}

class TaskLimitsTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        return task;
    }
    static void link(const Ref<ZKTask>& from, const Ref<ZKTask>& to) { ZKDependency::dependencyWithPrerequisite(from, to); }
};

// A 3 days -> B 2 days, A -> C 4 days, B and C -> D 1 day (8 h days): the
// forward and backward passes of the critical-path method.
TEST_F(TaskLimitsTest, AbsoluteLimitsAreTheTwoPassesOfTheCriticalPathMethod)
{
    Ref<ZKTask> a, b, c, d;
    edit([&] {
        a = addWorkTask(24);
        b = addWorkTask(16);
        c = addWorkTask(32);
        d = addWorkTask(8);
        link(a, b);
        link(a, c);
        link(b, d);
        link(c, d);
    });
    using Day = std::pair<int64_t, double>;
    const struct {
        const char* name;
        Ref<ZKDateTime> value;
        Day expected;
    } cases[] = {
        {"A earliest end", a->earliestPossibleEnd(), Day{2, 17}},
        {"B earliest start", b->absoluteStartLimit(), Day{3, 8}},
        {"C earliest start", c->absoluteStartLimit(), Day{3, 8}},
        {"D earliest start", d->absoluteStartLimit(), Day{9, 8}},
        {"plan end", actual->rootTask()->absoluteEndLimit(), Day{9, 17}},
        {"B latest end (two days of slack)", b->absoluteEndLimit(), Day{8, 17}},
        {"B latest start", b->latestPossibleStart(), Day{7, 8}},
        {"C latest end", c->absoluteEndLimit(), Day{8, 17}},
        {"A latest end", a->absoluteEndLimit(), Day{2, 17}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayAndHour(c.value), c.expected) << c.name;
}

TEST_F(TaskLimitsTest, ConstraintsAndZeroEffortShapeTheCurrentStartLimit)
{
    Ref<ZKTask> a, onStart, onEnd, zero, after;
    edit([&] {
        a = addWorkTask(8);
        onStart = addWorkTask(8);
        onStart->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(1), 10 * hour));
        onEnd = addWorkTask(8);
        onEnd->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(2), 17 * hour));
        onEnd->setNoEarlierThanConstrainedTaskEnd(1);
        zero = addWorkTask(0);
        after = addWorkTask(8);
        link(a, zero);
        link(a, after);
    });
    using Day = std::pair<int64_t, double>;
    const struct {
        const char* name;
        Ref<ZKTask> task;
        Day limit;
    } cases[] = {
        {"no earlier than a start", onStart, Day{1, 10}},
        {"no earlier than an end: the start that ends then", onEnd, Day{2, 8}},
        {"zero effort keeps the prerequisite's end", zero, Day{0, 17}},
        {"work starts at the next working moment", after, Day{1, 8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayAndHour(c.task->currentStartLimit()), c.limit) << c.name;
        EXPECT_EQ(dayAndHour(c.task->startDate()), c.limit) << c.name;
    }
}

TEST_F(TaskLimitsTest, ALevelledStartHoldsATaskBackAndSetsItsDelay)
{
    Ref<ZKTask> task;
    edit([&] { task = addWorkTask(8); });
    const Ref<ZKDateTime> monday = make<ZKDateTime>(int64_t(0), 8 * hour);
    EXPECT_EQ(task->adjustStartForResourceLeveledDate(monday).get(), monday.get());
    EXPECT_EQ(task->resourceLevelingDelay(), 0);

    edit([&] { task->setResourceLeveledDate(make<ZKDateTime>(int64_t(1), 10 * hour)); });
    EXPECT_EQ(dayAndHour(task->startDate()), (std::pair<int64_t, double>{1, 10}));
    EXPECT_EQ(task->resourceLevelingDelay(), 10 * hour);
}

TEST_F(TaskLimitsTest, ANullLevellingLimitIsCachedUntilTheAbsoluteStartLimitIsInvalidated)
{
    Ref<ZKTask> task;
    edit([&] { task = addWorkTask(8); });
    EXPECT_EQ(task->levelingStartLimit(), nullptr);
    EXPECT_TRUE(task->taskFlags() & ZKTask::LevelingStartLimitIsValidFlag);
    task->invalidateAbsoluteStartLimit();
    EXPECT_FALSE(task->taskFlags() & ZKTask::LevelingStartLimitIsValidFlag);
    EXPECT_TRUE(task->chainCausingAbsoluteEndLimit().empty());
}

} // namespace
} // namespace zk
