#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

// Day 0 is a Monday; the plan's schedule works 8-12 and 13-17 on weekdays.
using test::at;

std::string kept(const ZKTask& task)
{
    return task.durationObject() ? task.durationObject()->description() : "-";
}

class ZKTaskDurationTest : public PlanTest {
protected:
    Ref<ZKTask> fixedDurationTask()
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        edit([&] { task->setResourceAssignmentType(ZKTask::FixedDuration); });
        return task;
    }
};

TEST_F(ZKTaskDurationTest, DurationComesFromTheKeptValueTheDatesOrTheEffort)
{
    Ref<ZKTask> plain = addTask(ZKTask::StandardTask);
    Ref<ZKTask> group = addTask(ZKTask::Group);
    addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> fixed = fixedDurationTask();
    Ref<ZKTask> detached = make<ZKTask>();

    EXPECT_EQ(detached->duration(), 0) << "no scenario";
    EXPECT_EQ(plain->duration(), 8 * hour) << "fixed effort without assignments: the effort";
    EXPECT_EQ(group->duration(), 8 * hour) << "the group spans its child's working day";

    // Monday 10:00 to Tuesday 10:00 holds 8 working hours.
    group->setComputedDates(at(0, 10), at(1, 10));
    EXPECT_EQ(group->duration(), 8 * hour);

    edit([&] { fixed->setDuration(3 * hour + 0.9); });
    EXPECT_EQ(kept(*fixed), "Work(10800)");
    EXPECT_EQ(fixed->duration(), 3 * hour);
}

TEST_F(ZKTaskDurationTest, SettingADurationRefusesGroupsAndKeepsItOnlyWhenTheTypeFixesIt)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> fixed = fixedDurationTask();
    Ref<ZKTask> plain = addTask(ZKTask::StandardTask);
    const std::string before = test::dumpPlan(*project);

    Error error;
    EXPECT_FALSE(group->setDurationObject(ZKDuration::withWork(hour), &error));
    EXPECT_EQ(error.domain, "Zarvik");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, "Can't set duration directly on a group");
    EXPECT_TRUE(group->setDurationObject(nullptr, &error)) << "clearing is not setting";
    EXPECT_EQ(test::dumpPlan(*project), before);

    edit([&] { plain->setDuration(hour); });
    EXPECT_EQ(kept(*plain), "-") << "a fixed-effort task keeps no duration";

    edit([&] { fixed->setDuration(5 * hour); });
    EXPECT_EQ(kept(*fixed), "Work(18000)");
    const std::string withFive = test::dumpPlan(*project);
    edit([&] { fixed->setDuration(-50); });
    EXPECT_EQ(kept(*fixed), "Work(0)") << "negative working time keeps 0";
    EXPECT_EQ(document.undo->undoActionName(), "Set Duration");
    document.undo->undo();
    EXPECT_EQ(test::dumpPlan(*project), withFive);
    document.undo->redo();
    EXPECT_EQ(kept(*fixed), "Work(0)");
}

TEST_F(ZKTaskDurationTest, ElapsedTimeMakesAFixedEffortTaskFixedDuration)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    VFTimeSpan span;
    span.setDays(2);
    span.setElapsed(true);
    edit([&] { task->setDurationNumber(span); });
    EXPECT_EQ(task->resourceAssignmentType(), ZKTask::FixedDuration);
    ASSERT_TRUE(task->durationObject());
    EXPECT_TRUE(task->durationObject()->usesElapsedTime());

    // Counts no duration can hold are refused, not wrapped.
    VFTimeSpan huge;
    huge.setYears(1e30f);
    huge.setElapsed(true);
    const std::string before = kept(*task);
    edit([&] { task->setDurationNumber(huge); });
    EXPECT_EQ(kept(*task), before);
}

TEST_F(ZKTaskDurationTest, EffortOfAFixedDurationTaskFollowsFromItsKeptDuration)
{
    Ref<ZKTask> task = fixedDurationTask();
    task->setComputedDates(at(0, 8), at(0, 17));
    edit([&] { task->setEffort(16 * hour); });
    EXPECT_EQ(kept(*task), "Work(57600)");
    EXPECT_EQ(task->effort(), 16 * hour) << "the work that fits from Monday 8:00 into 16 working hours";
    EXPECT_EQ(document.undo->undoActionName(), "Set Effort");

    // Without a computed start no end can be placed: the effort is stored
    // as asked rather than dropped.
    Ref<ZKTask> undated = fixedDurationTask();
    edit([&] { undated->setEffort(3 * hour); });
    EXPECT_EQ(undated->effort(), 3 * hour);
    EXPECT_EQ(kept(*undated), "Work(10800)");
}

TEST_F(ZKTaskDurationTest, EffortFollowsAMovedEndOrStart)
{
    struct Case {
        const char* name;
        bool movesEnd;
        Ref<ZKDateTime> date;
        double effort;
    };
    const Case cases[] = {
        {"end within the day", true, at(0, 12), 4 * hour},
        {"end over a weekend", true, at(7, 10), 42 * hour},
        {"end before the start leaves the effort", true, at(-3, 9), 8 * hour},
        {"end at the start leaves the effort", true, at(0, 8), 8 * hour},
        {"start within the day", false, at(4, 15), 2 * hour},
        {"start after the end leaves the effort", false, at(5, 9), 8 * hour},
    };
    for (const Case& c : cases) {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setComputedDates(at(0, 8), at(4, 17));
        edit([&] {
            if (c.movesEnd)
                task->setEffortBasedOnEndDate(*c.date);
            else
                task->setEffortBasedOnStartDate(*c.date);
        });
        EXPECT_EQ(task->effort(), c.effort) << c.name;
    }

    Ref<ZKTask> undated = addTask(ZKTask::StandardTask);
    edit([&] { undated->setEffortBasedOnEndDate(*at(0, 12)); });
    EXPECT_EQ(undated->effort(), 8 * hour) << "no start computed: nothing to measure from";
}

TEST_F(ZKTaskDurationTest, NumberFormsAreAbsentForMilestones)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    Ref<ZKTask> milestone = addTask(ZKTask::Milestone);
    edit([&] {
        task->setEffortNumber(10 * hour);
        task->setEffortDoneNumber(4 * hour);
    });
    EXPECT_EQ(task->effortNumber(), 10 * hour);
    EXPECT_EQ(task->effortDoneNumber(), 4 * hour);
    EXPECT_EQ(task->effortRemainingNumber(), 6 * hour);
    edit([&] { task->setEffortRemainingNumber(std::nullopt); });
    EXPECT_EQ(task->effort(), 4 * hour) << "nothing remaining";

    EXPECT_FALSE(milestone->effortNumber());
    EXPECT_FALSE(milestone->effortDoneNumber());
    EXPECT_FALSE(milestone->durationNumber());

    ASSERT_TRUE(task->durationNumber());
    EXPECT_FALSE(task->durationNumber()->elapsed());
    EXPECT_EQ(task->durationNumber()->floatValue(), float(4 * hour));

    Ref<ZKTask> fixed = fixedDurationTask();
    edit([&] { fixed->setDurationNumber(std::nullopt); });
    EXPECT_EQ(kept(*fixed), "Work(0)");
}

} // namespace
} // namespace zk
