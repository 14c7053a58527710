#include "Model/tests/PlanFixture.h"

#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk {
namespace {

// Records what the date switches ask of the task tree.
class RecordingScenario : public ZKScenario {
public:
    std::vector<std::string> calls;
    std::vector<int64_t> shifts;
    int levelingRequests = 0;

protected:
    void projectStartWillChangeBy(int64_t days) override
    {
        calls.push_back("shift");
        shifts.push_back(days);
    }
    void invalidateAllTaskDates() override { calls.push_back("invalidate"); }
    void clearLevelingForAllTasks() override { calls.push_back("clearLeveling"); }
    void autolevelingInfoDidChange() override { ++levelingRequests; }
};

// A normal week working 9:00-13:00 on the given weekdays (0 = Sunday) and
// not at all on the others.
Ref<ZKSchedule> weekWorking(const std::vector<int>& weekdays)
{
    auto week = make<ZKSchedule>();
    for (int weekday = 0; weekday < 7; ++weekday) {
        week->removeHoursBetweenStart(0, 86400, weekday);
        if (std::find(weekdays.begin(), weekdays.end(), weekday) != weekdays.end())
            week->addHoursBetweenStart(9 * 3600.0, 13 * 3600.0, weekday);
    }
    return week;
}

class DatesPostCounter {
public:
    DatesPostCounter(const std::string& name, const Object* object)
        : token_(NotificationCenter::defaultCenter().addObserver(name, object, [this](const Notification&) { ++count; }))
    {
    }
    ~DatesPostCounter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

class ScenarioDatesTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        recording()->calls.clear();
    }

    Ref<ZKScenario> makeActualScenario() override { return make<RecordingScenario>(); }
    RecordingScenario* recording() const { return static_cast<RecordingScenario*>(actual.get()); }

    Ref<RecordingScenario> addBaseline()
    {
        auto baseline = make<RecordingScenario>();
        edit([&] { project->addScenario(baseline); });
        settle();
        return baseline;
    }

};

TEST_F(ScenarioDatesTest, ANewScenarioHasTheGenericWeek)
{
    EXPECT_TRUE(actual->hasGenericDates());
    EXPECT_FALSE(actual->hasFixedEndDate());
    EXPECT_EQ(actual->fixedDate().get(), ZKScenario::genericStartDate().get());
    EXPECT_EQ(actual->startDate()->dayNumber(), 0);
    EXPECT_EQ(actual->startDate()->timeOfDay(), 0);
    EXPECT_EQ(actual->startDate()->weekday(), 1);

    const Ref<ZKDateTime> end = ZKScenario::genericEndDate();
    EXPECT_EQ(end.get(), ZKScenario::genericEndDate().get());
    EXPECT_EQ(end->dayNumber(), 4);
    EXPECT_EQ(end->timeOfDay(), 86399);
    EXPECT_EQ(end->weekday(), 5);
    EXPECT_EQ(end->nsDate().timeIntervalSinceReferenceDate -
                  ZKScenario::genericStartDate()->nsDate().timeIntervalSinceReferenceDate,
              5 * 86400 - 1);
}

TEST_F(ScenarioDatesTest, LeavingAndReturningToGenericDatesShiftsTasksAndBaselines)
{
    Ref<RecordingScenario> baseline = addBaseline();
    const Ref<ZKDateTime> today = ZKDateTime::today();
    const double workStart = actual->schedule()->startTimeForDayNumber(today->dayNumber());

    edit([&] { actual->setHasGenericDates(false); });
    ASSERT_FALSE(actual->hasGenericDates());
    EXPECT_EQ(actual->fixedDate()->dayNumber(), today->dayNumber());
    EXPECT_EQ(actual->fixedDate()->timeOfDay(), workStart);
    EXPECT_EQ(recording()->shifts, std::vector<int64_t>{today->dayNumber()});
    EXPECT_EQ(recording()->calls, (std::vector<std::string>{"shift", "invalidate"}));
    ASSERT_FALSE(baseline->hasGenericDates());
    EXPECT_TRUE(baseline->fixedDate()->isEqual(actual->fixedDate().get()));
    EXPECT_EQ(baseline->shifts, std::vector<int64_t>{today->dayNumber()});

    edit([&] { actual->setHasGenericDates(true); });
    EXPECT_TRUE(actual->hasGenericDates());
    EXPECT_TRUE(baseline->hasGenericDates());
    EXPECT_EQ(recording()->shifts, (std::vector<int64_t>{today->dayNumber(), -today->dayNumber()}));
    EXPECT_EQ(baseline->shifts, (std::vector<int64_t>{today->dayNumber(), -today->dayNumber()}));
}

TEST_F(ScenarioDatesTest, UndoRestoresTheAnchorAndTheGenericState)
{
    const Ref<ZKDateTime> date = make<ZKDateTime>(int64_t(9000), 8 * 3600.0);
    edit([&] { actual->setEndDate(date); });
    EXPECT_TRUE(actual->hasFixedEndDate());
    EXPECT_EQ(actual->fixedDate().get(), date.get());
    EXPECT_EQ(document.undo->undoActionName(), "Set Scenario End Date");

    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(actual->hasGenericDates());
    EXPECT_FALSE(actual->hasFixedEndDate());

    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(actual->hasFixedEndDate());
    EXPECT_TRUE(actual->fixedDate()->isEqual(date.get()));
}

TEST_F(ScenarioDatesTest, SettingTheStoredStartAgainChangesNothing)
{
    const Ref<ZKDateTime> date = make<ZKDateTime>(int64_t(9000), 8 * 3600.0);
    edit([&] { actual->setStartDate(date); });
    settle();
    recording()->calls.clear();

    DatesPostCounter changes(ZKProjectDidChangeNotification, actual.get());
    int announcements = 0;
    const auto token = actual->addObserver([&](const KeyValueChangeInfo&) { ++announcements; }, "fixedDate");
    edit([&] { actual->setStartDate(make<ZKDateTime>(int64_t(9000), 8 * 3600.0)); });
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(recording()->calls.empty());
    actual->removeObserver(token);
}

TEST_F(ScenarioDatesTest, SwitchingTheAnchoring)
{
    // Real dates: the plan's end is anchored where it is computed to end,
    // after all levelling is cleared.
    auto prototype = make<ZKTask>();
    actual->setPrototypeTask(prototype);
    edit([&] { actual->setStartDate(make<ZKDateTime>(int64_t(9000), 8 * 3600.0)); });
    const Ref<ZKDateTime> computedEnd = make<ZKDateTime>(int64_t(9011), 17 * 3600.0);
    actual->rootTask()->setComputedDates(make<ZKDateTime>(int64_t(9000), 8 * 3600.0), computedEnd);
    recording()->calls.clear();

    edit([&] { actual->setHasFixedEndDate(true); });
    EXPECT_TRUE(actual->hasFixedEndDate());
    EXPECT_TRUE(actual->fixedDate()->isEqual(computedEnd.get()));
    EXPECT_EQ(recording()->calls, (std::vector<std::string>{"clearLeveling", "invalidate"}));
    EXPECT_EQ(prototype->scheduleType(), ZKTask::AsLateAsPossible);

    edit([&] { actual->setHasFixedEndDate(false); });
    EXPECT_FALSE(actual->hasFixedEndDate());
    EXPECT_EQ(actual->fixedDate()->dayNumber(), 9000);
    EXPECT_EQ(prototype->scheduleType(), ZKTask::AsSoonAsPossible);
}

TEST_F(ScenarioDatesTest, FlippingAGenericAnchoringShiftsEvenByZeroDays)
{
    // Nothing computed yet: the generic start stands for the plan's end.
    edit([&] { actual->setHasFixedEndDate(true); });
    EXPECT_TRUE(actual->hasGenericDates());
    EXPECT_EQ(actual->fixedDate().get(), ZKScenario::genericEndDate().get());
    EXPECT_EQ(recording()->shifts, std::vector<int64_t>{4});

    // Back to the start: from the computed start to the generic start.
    actual->rootTask()->setComputedDates(make<ZKDateTime>(int64_t(-3), 0.0), make<ZKDateTime>(int64_t(4), 0.0));
    edit([&] { actual->setHasFixedEndDate(false); });
    EXPECT_EQ(recording()->shifts, (std::vector<int64_t>{4, 3}));

    // An end computed on the generic end still sends its zero shift.
    actual->rootTask()->setComputedDates(make<ZKDateTime>(int64_t(0), 0.0), make<ZKDateTime>(int64_t(4), 0.0));
    edit([&] { actual->setHasFixedEndDate(true); });
    EXPECT_EQ(recording()->shifts, (std::vector<int64_t>{4, 3, 0}));
}

TEST_F(ScenarioDatesTest, WhileLoadingNoTaskDateMoves)
{
    Ref<RecordingScenario> baseline = addBaseline();
    actual->setIsLoading(true);
    actual->setStartDate(make<ZKDateTime>(int64_t(9000), 0.0));
    actual->setEndDate(nullptr);
    actual->setIsLoading(false);
    EXPECT_TRUE(recording()->shifts.empty());
    EXPECT_TRUE(baseline->hasGenericDates());
    settle();
}

TEST_F(ScenarioDatesTest, WorkingDayIndexesOfAMondayToFridayWeek)
{
    // Generic start: Monday, day 0.
    struct Case {
        int64_t day;
        int64_t index;
    };
    const Case fromStart[] = {{0, 0}, {1, 1}, {4, 4}, {5, 4}, {6, 5}, {7, 5},
                              {-1, 0}, {-2, -1}, {-3, -1}, {-7, -5}, {14, 10}};
    for (const Case& c : fromStart)
        EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(c.day, 0.0)), c.index) << "day " << c.day;

    struct DateCase {
        int64_t index;
        int64_t day;
    };
    const DateCase dates[] = {{0, 0}, {4, 4}, {5, 7}, {-1, -1}, {-5, -7}, {10, 14}, {-6, -8}};
    for (const DateCase& c : dates) {
        const Ref<ZKDateTime> date = actual->dateWithDayIndex(c.index, 9 * 3600.0);
        EXPECT_EQ(date->dayNumber(), c.day) << "index " << c.index;
        EXPECT_EQ(date->timeOfDay(), 9 * 3600.0);
    }

    // End-anchored: the generic end (Friday, day 4) is index 0.
    edit([&] { actual->setHasFixedEndDate(true); });
    EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(int64_t(4), 0.0)), 0);
    EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(int64_t(3), 0.0)), -1);
    EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(int64_t(7), 0.0)), 1);
    // Each step counts the weekday it leaves: one day on from the Friday is
    // the Saturday, one back from the Monday is the Sunday.
    EXPECT_EQ(actual->dateWithDayIndex(1, 0)->dayNumber(), 5);
    EXPECT_EQ(actual->dateWithDayIndex(-4, 0)->dayNumber(), 0);
}

TEST_F(ScenarioDatesTest, WorkingDayIndexesOfAnUnevenWeek)
{
    // Monday, Wednesday and Friday; the generic start (Monday, day 0) is
    // the reference.
    actual->copySchedule(*weekWorking({1, 3, 5}));
    ASSERT_EQ(actual->schedule()->workingDaysForNormalWeek(), 3);
    const std::pair<int64_t, int64_t> indexOfDay[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 3}, {-3, -1}, {-7, -3}};
    for (const auto& [day, index] : indexOfDay)
        EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(day, 0.0)), index) << "day " << day;
    const std::pair<int64_t, int64_t> dayOfIndex[] = {{1, 1}, {2, 3}, {3, 7}, {-1, -1}, {-2, -4}, {-3, -7}};
    for (const auto& [index, day] : dayOfIndex)
        EXPECT_EQ(actual->dateWithDayIndex(index, 0)->dayNumber(), day) << "index " << index;
}

TEST_F(ScenarioDatesTest, AWeekWithoutWorkingDaysKeepsEveryIndexOnTheReferenceDay)
{
    actual->copySchedule(*weekWorking({}));
    ASSERT_EQ(actual->schedule()->workingDaysForNormalWeek(), 0);
    EXPECT_EQ(actual->dateWithDayIndex(3, 60)->dayNumber(), 0);
    EXPECT_EQ(actual->dateWithDayIndex(-3, 60)->dayNumber(), 0);
    EXPECT_EQ(actual->dayIndexOfDate(ZKDateTime(int64_t(10), 0.0)), 0);
}

TEST_F(ScenarioDatesTest, ScheduleGranularityIsUndoable)
{
    DatesPostCounter changes(ZKProjectDidChangeNotification, actual.get());
    edit([&] { actual->setScheduleGranularity(2); });
    EXPECT_EQ(actual->scheduleGranularity(), 2u);
    EXPECT_EQ(changes.count, 1);
    document.undo->undo();
    EXPECT_EQ(actual->scheduleGranularity(), 0u);

    settle();
    edit([&] { actual->setScheduleGranularity(0); });
    EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(ScenarioDatesTest, TheEditingDateDefaultsToTodayAndAsksForLeveling)
{
    EXPECT_EQ(actual->currentEditingDate()->dayNumber(), ZKDateTime::today()->dayNumber());

    DatesPostCounter changes(ZKProjectDidChangeNotification, actual.get());
    const Ref<ZKDateTime> date = make<ZKDateTime>(int64_t(9000), 0.0);
    actual->setCurrentEditingDate(date);
    EXPECT_EQ(actual->currentEditingDate().get(), date.get());
    EXPECT_EQ(recording()->levelingRequests, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(document.undo->canUndo());

    actual->setCurrentEditingDate(date);
    EXPECT_EQ(recording()->levelingRequests, 1);
    EXPECT_EQ(changes.count, 1);
}

} // namespace
} // namespace zk
