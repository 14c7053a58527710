// Moving tasks by a new start or end date, and the start of the work not yet
// done. The plan starts Monday (day 0) 8:00 on the standard week, 8:00-12:00
// and 13:00-17:00.

#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::hour;

using test::at;

bool same(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& expected)
{
    return date && expected && date->isEqualToDate(expected.get());
}

class ZKTaskDateSetterTest : public test::PlanTest {
protected:
    Ref<ZKTask> task(double effort = 8 * hour)
    {
        Ref<ZKTask> t;
        edit([&] {
            t = addTask(ZKTask::StandardTask);
            t->setEffort(effort);
        });
        return t;
    }
};

TEST_F(ZKTaskDateSetterTest, AsSoonAsPossibleStartBecomesANoEarlierThanConstraint)
{
    Ref<ZKTask> t = task();
    edit([&] { t->setResourceLeveledDate(at(3, 8)); });
    edit([&] { t->setStartDate(at(1, 13)); });
    EXPECT_TRUE(same(t->noEarlierThanConstraintDate(), at(1, 13)));
    EXPECT_EQ(t->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_FALSE(t->resourceLeveledDate());
    EXPECT_TRUE(same(t->startDate(), at(1, 13)));
    EXPECT_EQ(document.undo->undoActionName(), "Set Start Date");

    // A locked start stays where it is until the lock goes.
    edit([&] { t->setStartLockedDate(at(0, 8)); });
    edit([&] { t->setStartDate(at(2, 8)); });
    EXPECT_TRUE(same(t->noEarlierThanConstraintDate(), at(2, 8)));
    EXPECT_TRUE(same(t->startDate(), at(0, 8)));
    edit([&] { t->setStartLockedDate(nullptr); });
    EXPECT_TRUE(same(t->startDate(), at(2, 8)));
}

TEST_F(ZKTaskDateSetterTest, AsLateAsPossibleEndBecomesANoLaterThanConstraint)
{
    Ref<ZKTask> t = task();
    edit([&] {
        t->setScheduleType(ZKTask::AsLateAsPossible);
        t->setResourceLeveledDate(at(3, 8));
    });
    edit([&] { t->setEndDate(at(4, 12)); });
    EXPECT_TRUE(same(t->noLaterThanConstraintDate(), at(4, 12)));
    EXPECT_EQ(t->noLaterThanConstrainedTaskEnd(), 1);
    EXPECT_FALSE(t->resourceLeveledDate());
    EXPECT_EQ(document.undo->undoActionName(), "Set End Date");
}

TEST_F(ZKTaskDateSetterTest, FixedEffortTasksTakeTheEffortBetweenTheDates)
{
    // Monday 8:00 to Tuesday 17:00 holds 16 working hours; an as late as
    // possible task keeps its end and takes the work from the new start.
    Ref<ZKTask> early = task();
    edit([&] { early->setEndDate(at(1, 17)); });
    EXPECT_DOUBLE_EQ(early->effort(), 16 * hour);

    Ref<ZKTask> late = task();
    edit([&] { late->setScheduleType(ZKTask::AsLateAsPossible); });
    Ref<ZKDateTime> end = late->endDate();
    ASSERT_TRUE(end);
    edit([&] { late->setStartDate(late->startDate()->dateByAddingDays(-1)); });
    EXPECT_DOUBLE_EQ(late->effort(), 16 * hour);
    EXPECT_TRUE(same(late->endDate(), end));
}

TEST_F(ZKTaskDateSetterTest, FixedDurationTasksTakeTheDuration)
{
    Ref<ZKTask> t = task();
    edit([&] { t->setResourceAssignmentType(ZKTask::FixedDuration); });
    edit([&] { t->setEndDate(at(2, 17)); });
    ASSERT_TRUE(t->durationObject());
    EXPECT_EQ(t->durationObject()->workSeconds(), std::optional<int64_t>(24 * 3600));

    // An elapsed duration stays elapsed: calendar time from the new start
    // (Monday 8:00) to the end.
    edit([&] {
        VFTimeSpan span;
        span.setDays(1);
        span.setElapsed(true);
        t->setDurationObject(ZKDuration::withElapsed(span));
        t->setScheduleType(ZKTask::AsLateAsPossible);
    });
    ASSERT_TRUE(t->isUsingElapsedDuration());
    Ref<ZKDateTime> end = t->endDate();
    ASSERT_TRUE(end);
    edit([&] { t->setStartDate(end->dateByAddingTimeInterval(-(2 * 24 + 3) * hour)); });
    ASSERT_TRUE(t->isUsingElapsedDuration());
    const VFTimeSpan span = *t->durationNumber();
    EXPECT_EQ(span.days(), 2);
    EXPECT_EQ(span.hours(), 3);
    EXPECT_TRUE(span.elapsed());
}

TEST_F(ZKTaskDateSetterTest, MilestonesAndNullDates)
{
    Ref<ZKTask> milestone;
    edit([&] {
        milestone = addTask(ZKTask::Milestone);
        milestone->setScheduleType(ZKTask::AsLateAsPossible);
    });
    edit([&] { milestone->setStartDate(at(2, 10)); });
    EXPECT_TRUE(same(milestone->noLaterThanConstraintDate(), at(2, 10)));
    EXPECT_EQ(milestone->noLaterThanConstrainedTaskEnd(), 1);

    Ref<ZKTask> t = task();
    const std::string before = test::dumpPlan(*project);
    edit([&] {
        t->setStartDate(nullptr);
        t->setEndDate(nullptr);
        t->setUncompletedStartDate(nullptr);
    });
    EXPECT_EQ(test::dumpPlan(*project), before);
}

TEST_F(ZKTaskDateSetterTest, UncompletedStartAndEffortDoneConvert)
{
    Ref<ZKTask> t = task();
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(0, 8)));

    struct Case {
        Ref<ZKDateTime> date;
        double done;
    };
    const Case cases[] = {
        {at(0, 0), 0}, {at(0, 8), 0}, {at(0, 12), 4 * hour}, {at(0, 15), 6 * hour}, {at(0, 17), 8 * hour},
        {at(3, 9), 8 * hour},
    };
    for (const auto& [date, done] : cases) {
        SCOPED_TRACE(date->description());
        EXPECT_DOUBLE_EQ(t->effortDoneForUncompletedStartDate(date), done);
    }

    // Four hours done end at noon; the rest starts after lunch.
    edit([&] { t->setEffortDone(4 * hour); });
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(0, 13)));
    edit([&] { t->setUncompletedStartDate(at(0, 15)); });
    EXPECT_DOUBLE_EQ(t->effortDone(), 6 * hour);
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(0, 15)));
    EXPECT_TRUE(same(t->startDateForUncompletedStartDate(at(0, 15)), at(0, 8)));
    EXPECT_TRUE(same(t->uncompletedStartDateForStartDate(at(1, 8)), at(1, 15)));

    // All done: the remaining work starts where the task ends.
    edit([&] { t->setEffortDone(8 * hour); });
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(0, 17)));
}

TEST_F(ZKTaskDateSetterTest, SplitTaskAnswersItsFirstIncompleteChunk)
{
    // Monday's chunk and Wednesday's chunk of a two-day task.
    Ref<ZKTask> t = task(16 * hour);
    edit([&] { ASSERT_TRUE(t->splitAtDate(at(0, 17), at(2, 8), false)); });
    ASSERT_TRUE(t->isSplitTask());
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(0, 8)));
    edit([&] { t->setEffortDone(12 * hour); });
    EXPECT_TRUE(same(t->uncompletedStartDate(), at(2, 13)));
    EXPECT_DOUBLE_EQ(t->effortDoneForUncompletedStartDate(at(2, 12)), 12 * hour);
    edit([&] { t->setEffortDone(16 * hour); });
    EXPECT_TRUE(same(t->uncompletedStartDate(), t->endDate()));
    EXPECT_TRUE(same(t->endDate(), at(2, 17)));
}

} // namespace
} // namespace zk
