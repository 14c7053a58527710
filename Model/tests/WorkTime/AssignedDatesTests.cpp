#include "Model/Scheduling/ZKAssignedDateEnumerator.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <random>

namespace zk {
namespace {

constexpr int64_t H = 3600;
constexpr int64_t Mon = 0, Tue = 1, Wed = 2, Thu = 3;

Ref<ZKDateTime> atSecond(int64_t day, int64_t seconds)
{
    return make<ZKDateTime>(day, double(seconds));
}

class AssignedDatesTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] { resource = addResource(0); });
    }

    // An assignment of the resource to a new task with the given dates.
    Ref<ZKAssignment> assign(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& end, double units)
    {
        Ref<ZKTask> task;
        edit([&] { task = addTask(0); });
        task->setComputedDates(start, end);
        return ZKAssignment::ghostAssignmentWithTask(task, units, resource);
    }

    static std::vector<std::string> rangeTexts(AssignedDates& index)
    {
        std::vector<std::string> texts;
        for (const auto& range : index.ranges().ranges()) {
            double units = 0;
            for (const auto& a : range.contents)
                units += a->unitsAssigned();
            texts.push_back(range.start.debugDescription() + " " + std::to_string(units).substr(0, 4));
        }
        return texts;
    }

    Ref<ZKResource> resource;
};

TEST_F(AssignedDatesTest, RecordsRangesAndAnswersLoads)
{
    auto a = assign(atSecond(Mon, 9 * H), atSecond(Mon, 17 * H), 1.0);
    auto b = assign(atSecond(Mon, 13 * H), atSecond(Tue, 17 * H), 0.5);
    auto index = make<AssignedDates>(std::vector<Ref<ZKAssignment>>{a, b});
    EXPECT_EQ(rangeTexts(*index),
              (std::vector<std::string>{"-730000@00:00:00 0.00", "0@09:00:00 1.00", "0@13:00:00 1.50",
                                        "0@17:00:00 0.50", "1@17:00:00 0.00"}));
    struct Span {
        Ref<ZKDateTime> from, to;
        double most;
    } spans[] = {
        {atSecond(Mon, 0), atSecond(Wed, 0), 1.5},
        {atSecond(Mon, 9 * H), atSecond(Mon, 13 * H), 1.0},
        {atSecond(Mon, 17 * H), atSecond(Mon, 17 * H), 0},
        {ZKDateTime::distantPast(), ZKDateTime::distantFuture(), 1.5},
    };
    for (const Span& s : spans)
        EXPECT_EQ(index->maxAssignedUnitsFromDate(*s.from, *s.to), s.most) << s.from->dayNumber();

    auto begin = index->enumeratorWithBeginningDate(*atSecond(Mon, 13 * H));
    EXPECT_EQ(DateTime(*begin.currentStartDate()), DateTime(Mon, 13 * H));
    EXPECT_EQ(begin.totalAssignedUnits(), 1.5);
    EXPECT_EQ(begin.assignmentsStartingAtStartDate(), std::vector<Ref<ZKAssignment>>{b});
    EXPECT_EQ(begin.assignmentsEndingAtEndDate(), std::vector<Ref<ZKAssignment>>{a});
    auto ending = index->enumeratorWithEndingDate(*atSecond(Mon, 13 * H));
    EXPECT_EQ(DateTime(*ending.currentStartDate()), DateTime(Mon, 9 * H));
    EXPECT_EQ(DateTime(*index->enumeratorWithEndingDate(*atSecond(Mon, 14 * H)).currentStartDate()), DateTime(Mon, 13 * H));

    // Spare units: from 9:00-13:00, with 0.5 the next fitting range is
    // Monday 17:00; with 1.0 the stretch is left first.
    for (double spare : {0.5, 1.0}) {
        auto cursor = index->enumeratorWithBeginningDate(*atSecond(Mon, 10 * H));
        cursor.nextDateRangeWithSpareUnits(spare);
        EXPECT_EQ(DateTime(*cursor.currentStartDate()), DateTime(Mon, 17 * H)) << spare;
    }
    auto fit = index->enumeratorWithBeginningDate(*atSecond(Mon, 10 * H));
    EXPECT_EQ(DateTime(*fit.currentFitEndDateWithSpareUnits(1.0)), DateTime(Mon, 13 * H));
    auto fitAll = index->enumeratorWithBeginningDate(*atSecond(Mon, 10 * H));
    EXPECT_EQ(DateTime(*fitAll.currentFitEndDateWithSpareUnits(2.0)), DateTime(Tue, 17 * H));

    // A snapshot does not see later changes; removal merges the split.
    index->removeAssignment(b);
    EXPECT_EQ(begin.totalAssignedUnits(), 1.5);
    EXPECT_EQ(rangeTexts(*index),
              (std::vector<std::string>{"-730000@00:00:00 0.00", "0@09:00:00 1.00", "0@17:00:00 0.00"}));
}

TEST_F(AssignedDatesTest, BatchesChangesWithOneNotification)
{
    auto index = make<AssignedDates>();
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(ZKAssignedDateEnumeratorDidChangeNotification,
                                                                 index.get(), [&](const Notification&) { ++posted; });
    auto a = assign(atSecond(Mon, 9 * H), atSecond(Mon, 17 * H), 1.0);
    auto milestone = assign(atSecond(Tue, 9 * H), atSecond(Tue, 9 * H), 1.0);
    index->addAssignment(a);
    index->addAssignment(milestone);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*ZKDateTime::distantPast(), *ZKDateTime::distantFuture()), 1.0);
    EXPECT_TRUE(index->isWatched(milestone));

    // The milestone gets a length: after the notice it is recorded anew.
    milestone->task()->setComputedDates(atSecond(Tue, 9 * H), atSecond(Tue, 12 * H));
    index->assignmentTaskDatesWillChange(milestone);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(Tue, 10 * H), *atSecond(Tue, 11 * H)), 1.0);
    // A recorded assignment whose end moves is recorded again at its new
    // place, and only there.
    a->task()->setComputedDates(atSecond(Mon, 9 * H), atSecond(Thu, 17 * H));
    index->assignmentTaskDatesWillChange(a);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(Wed, 10 * H), *atSecond(Wed, 11 * H)), 1.0);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(Tue, 10 * H), *atSecond(Tue, 11 * H)), 2.0);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(Thu, 17 * H), *ZKDateTime::distantFuture()), 0);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AssignedDatesTest, DailyLoadCarriesRangesIntoTheirLastDay)
{
    auto index = make<AssignedDates>(std::vector<Ref<ZKAssignment>>{
        assign(atSecond(Mon, 9 * H), atSecond(Mon, 17 * H), 1.0), assign(atSecond(Mon, 17 * H), atSecond(Wed, 9 * H), 3.0),
        assign(atSecond(Wed, 9 * H), atSecond(Wed, 17 * H), 2.0)});
    auto load = index->dailyAssignedUnitsLocalOnly(false);
    for (auto [day, units] : std::vector<std::pair<int64_t, double>>{{-1, 0}, {Mon, 3}, {Tue, 3}, {Wed, 3}, {Thu, 0}})
        EXPECT_EQ(load->valueOnDayNumber(day).doubleValue(), units) << day;

    auto dashboard = make<ZKAssignedDateEnumerator>(std::vector<Ref<ZKAssignment>>{
        assign(atSecond(Mon, 9 * H), atSecond(Mon, 17 * H), 1.0), assign(atSecond(Mon, 17 * H), atSecond(Wed, 9 * H), 3.0),
        assign(atSecond(Wed, 9 * H), atSecond(Wed, 17 * H), 2.0)});
    auto curve = dashboard->dailyAssignedUnitsLocalOnly(false);
    for (auto [day, units] : std::vector<std::pair<int64_t, double>>{{-1, 0}, {Mon, 3}, {Tue, 3}, {Wed, 2}, {Thu, 0}})
        EXPECT_EQ(curve->valueOnDayNumber(day).doubleValue(), units) << day;
    EXPECT_TRUE(dashboard->checkInvariants());
}

TEST_F(AssignedDatesTest, StepsOverOffTime)
{
    auto a = assign(atSecond(Mon, 9 * H), atSecond(Mon, 12 * H), 1.0);
    auto b = assign(atSecond(Mon, 13 * H), atSecond(Mon, 17 * H), 1.0);
    auto index = make<AssignedDates>(std::vector<Ref<ZKAssignment>>{a, b});
    index->skipDowntimeInSchedule(resource->schedule());
    auto cursor = index->enumeratorWithBeginningDate(*atSecond(Mon, 10 * H));
    cursor.nextDateRange();
    EXPECT_EQ(DateTime(*cursor.currentStartDate()), DateTime(Mon, 13 * H));
    cursor.previousDateRange();
    EXPECT_EQ(DateTime(*cursor.currentStartDate()), DateTime(Mon, 9 * H));
}

TEST_F(AssignedDatesTest, DatesAtTheBoundsAreClamped)
{
    auto endless = assign(atSecond(Mon, 9 * H), ZKDateTime::distantFuture()->dateByAddingDays(5), 1.0);
    auto ancient = assign(atSecond(-800000, 0), atSecond(Mon, 0), 0.5);
    auto index = make<AssignedDates>(std::vector<Ref<ZKAssignment>>{endless, ancient});
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(Tue, 0), *atSecond(Wed, 0)), 1.0);
    EXPECT_EQ(index->maxAssignedUnitsFromDate(*atSecond(-1000, 0), *atSecond(-999, 0)), 0.5);
    const auto& ranges = index->ranges().ranges();
    EXPECT_TRUE(ranges.front().contents.empty());
    EXPECT_TRUE(ranges.back().contents.empty());
    index->removeAssignment(endless);
    index->removeAssignment(ancient);
    EXPECT_EQ(index->ranges().count(), 1);
}

// Loads answered by the index equal the sum over the assignments active at
// each moment, through random additions, moves and removals.
TEST_F(AssignedDatesTest, LoadsEqualBruteForceSums)
{
    std::mt19937 rng(777);
    auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto index = make<AssignedDates>();
    auto dashboard = make<ZKAssignedDateEnumerator>();
    std::vector<Ref<ZKAssignment>> live;
    auto randomDate = [&] { return atSecond(pick(0, 20), pick(0, 8) * 3 * H); };
    auto activeAt = [&](const DateTime& moment) {
        double sum = 0;
        for (const auto& a : live) {
            const DateTime s(*a->taskUncompletedStartDate()), e(*a->taskEndDate());
            if (s <= moment && moment < e)
                sum += a->unitsAssigned();
        }
        return sum;
    };
    for (int step = 0; step < 150; ++step) {
        const int64_t action = pick(0, 3);
        if (action <= 1 || live.empty()) {
            auto s = randomDate(), e = randomDate();
            auto a = assign(s, e, double(pick(1, 8)) / 4);
            index->addAssignment(a);
            dashboard->addAssignment(a);
            live.push_back(a);
        } else if (action == 2) {
            auto& a = live[size_t(pick(0, int64_t(live.size()) - 1))];
            index->assignmentTaskDatesWillChange(a);
            dashboard->assignmentTaskDatesWillChange(a);
            a->task()->setComputedDates(randomDate(), randomDate());
        } else {
            const size_t i = size_t(pick(0, int64_t(live.size()) - 1));
            index->removeAssignment(live[i]);
            dashboard->removeAssignment(live[i]);
            live.erase(live.begin() + int64_t(i));
        }
        for (int probe = 0; probe < 5; ++probe) {
            const Ref<ZKDateTime> moment = randomDate();
            const double expected = activeAt(DateTime(*moment));
            const Ref<ZKDateTime> justAfter = make<ZKDateTime>(moment->dayNumber(), moment->timeOfDay() + 1);
            ASSERT_DOUBLE_EQ(index->maxAssignedUnitsFromDate(*moment, *justAfter), expected) << step;
            ASSERT_DOUBLE_EQ(index->enumeratorWithBeginningDate(*moment).totalAssignedUnits(), expected) << step;
            dashboard->setBeginningDate(*moment);
            ASSERT_DOUBLE_EQ(dashboard->totalAssignedUnits(), expected) << step;
        }
        ASSERT_TRUE(dashboard->checkInvariants()) << step;
    }
}

} // namespace
} // namespace zk
