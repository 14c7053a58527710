#include "Model/WorkTime/CappedWorkDayIterator.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDaySequence.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKSchedule.h"

#include <gtest/gtest.h>

#include <random>

using namespace zk;

namespace {

using Spans = std::vector<std::pair<int64_t, int64_t>>;
using Days = std::vector<std::pair<int64_t, Spans>>;

constexpr int64_t h = 3600;
// Day 0 is a Monday.
constexpr int64_t monday = 0, tuesday = 1, wednesday = 2, friday = 4, saturday = 5, sunday = 6;

Spans spansOf(const WorkDay& day)
{
    Spans result;
    for (const WorkSpan& s : day.spans())
        result.emplace_back(s.startTime().t(), s.endTime().t());
    return result;
}

Days walk(const WorkDaySequence& sequence, size_t limit = 100)
{
    Days days;
    CappedWorkDayIterator it = sequence.makeIterator();
    while (days.size() < limit) {
        auto day = it.next();
        if (!day)
            break;
        days.emplace_back(day->first, spansOf(day->second));
    }
    return days;
}

WorkDaySequence standardSequence(std::optional<DateTime> start, std::optional<DateTime> end)
{
    return WorkDaySequence{start, end, {{Schedule::standard(), Efficiency::standard}}, keepFirst};
}

// A snapshot with a few exception days around the standard week.
Ref<Schedule> scheduleWithExceptions()
{
    Ref<Schedule> s = make<Schedule>();
    s->setParent(Schedule::standard());
    s->finishBuilding();
    s->applyWindow(2, TimeOfDay(int64_t(0)), TimeOfDay(int64_t(86400)), false);        // Wednesday off
    s->applyWindow(5, TimeOfDay(int64_t(9 * h)), TimeOfDay(int64_t(11 * h)), true);    // Saturday morning
    s->applyWindow(8, TimeOfDay(int64_t(17 * h)), TimeOfDay(int64_t(24 * h)), true);   // Tuesday evening
    s->applyWindow(9, TimeOfDay(int64_t(0)), TimeOfDay(int64_t(9 * h)), true);         // Wednesday early
    return s;
}

struct FakeAssignment : AssignmentScheduleSource {
    bool contributes = true;
    std::vector<const AssignmentScheduleSource*> specific;
    Ref<ZKSchedule> schedule = make<ZKSchedule>();
    double efficiency = 1.0;
    double units = 1.0;

    bool hasContributingResource() const override { return contributes; }
    std::vector<const AssignmentScheduleSource*> specificAssignmentSources() const override { return specific; }
    Ref<ZKSchedule> resourceSchedule() const override { return schedule; }
    double resourceEfficiency() const override { return efficiency; }
    double unitsAssigned() const override { return units; }
};

} // namespace

TEST(CappedWorkDay, FirstAndLastDayAreClipped)
{
    const Spans whole{{8 * h, 12 * h}, {13 * h, 17 * h}};
    struct Case {
        const char* name;
        std::optional<DateTime> start, end;
        Days expected;
    } cases[] = {
        {"Monday 10:00 to Wednesday 15:00", DateTime(monday, 10 * h), DateTime(wednesday, 15 * h),
         {{monday, {{10 * h, 12 * h}, {13 * h, 17 * h}}}, {tuesday, whole}, {wednesday, {{8 * h, 12 * h}, {13 * h, 15 * h}}}}},
        {"14:00 to 11:00 of one day", DateTime(tuesday, 14 * h), DateTime(tuesday, 11 * h), {{tuesday, {}}}},
        {"end on an earlier day", DateTime(wednesday, 9 * h), DateTime(tuesday, 16 * h), {}},
        {"weekend days come without spans", DateTime(friday, 12 * h), DateTime(monday + 7, 9 * h),
         {{friday, {{13 * h, 17 * h}}}, {saturday, {}}, {sunday, {}}, {monday + 7, {{8 * h, 9 * h}}}}},
        {"a span cut inside at both ends", DateTime(monday, 9 * h), DateTime(monday, 10 * h), {{monday, {{9 * h, 10 * h}}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(standardSequence(c.start, c.end)), c.expected) << c.name;
}

TEST(CappedWorkDay, WalkFromAnEndGoesBackward)
{
    const Days days = walk(standardSequence(std::nullopt, DateTime(wednesday, 15 * h)), 4);
    const Days expected{{wednesday, {{8 * h, 12 * h}, {13 * h, 15 * h}}},
                        {tuesday, {{8 * h, 12 * h}, {13 * h, 17 * h}}},
                        {monday, {{8 * h, 12 * h}, {13 * h, 17 * h}}},
                        {monday - 1, {}}};
    EXPECT_EQ(days, expected);
}

TEST(CappedWorkDay, AgreesWithANaiveWalkOverTheSnapshot)
{
    Ref<Schedule> schedule = scheduleWithExceptions();
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        const DateTime start(int64_t(random() % 14) - 2, int64_t(random() % 25) * h);
        const DateTime end(int64_t(random() % 14) - 2, int64_t(random() % 25) * h);
        const bool backward = random() % 2;
        WorkDaySequence sequence{backward ? std::nullopt : std::optional(start), end, {{schedule, Efficiency::standard}},
                                 keepFirst};
        Days expected;
        if (backward) {
            for (int64_t d = end.dayNumber(); d > end.dayNumber() - 10; --d) {
                WorkDay day = schedule->workDay(d);
                if (d == end.dayNumber())
                    day.spansBefore(end.timeOfDay());
                expected.emplace_back(d, spansOf(day));
            }
        } else {
            for (int64_t d = start.dayNumber(); d <= end.dayNumber(); ++d) {
                WorkDay day = schedule->workDay(d);
                if (d == start.dayNumber())
                    day.spansAfter(start.timeOfDay());
                if (d == end.dayNumber())
                    day.spansBefore(end.timeOfDay());
                expected.emplace_back(d, spansOf(day));
            }
        }
        EXPECT_EQ(walk(sequence, backward ? 10 : 100), expected)
            << (backward ? "backward from " : "forward from ") << start.debugDescription() << " to "
            << end.debugDescription();
    }
}

TEST(CappedWorkDay, SeveralSchedulesAreCombined)
{
    Ref<Schedule> other = make<Schedule>();
    other->setParent(Schedule::allHours());
    other->finishBuilding();
    WorkDaySequence sequence{DateTime(sunday, 0), DateTime(sunday + 1, 12 * h),
                             {{Schedule::standard(), Efficiency(50)}, {other, Efficiency::standard}}, WorkDay::meeting};
    const Days days = walk(sequence);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (std::pair<int64_t, Spans>{sunday, {}}));
    EXPECT_EQ(days[1], (std::pair<int64_t, Spans>{sunday + 1, {{8 * h, 12 * h}}}));
}

TEST(CappedWorkDay, SchedulesOfAssignments)
{
    FakeAssignment idle;
    idle.contributes = false;
    FakeAssignment third, eighth, half, slow;
    third.units = 0.333;
    eighth.units = 0.125;
    half.units = 0.5;
    slow.efficiency = 0.5;
    FakeAssignment general;
    general.specific = {&third, &eighth};

    std::vector<AssignmentSchedule> entries = schedulesOfAssignments({&idle, &general, &half, &slow});
    ASSERT_EQ(entries.size(), 4u);
    const AssignmentScheduleSource* assignments[] = {&third, &eighth, &half, &slow};
    const int64_t rates[] = {33, 13, 50, 50};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].assignment, assignments[i]) << i;
        EXPECT_EQ(entries[i].efficiency.units(), rates[i]) << i;
    }
    EXPECT_EQ(entries[0].schedule, cachedWorkSchedule(*third.schedule));

    // A general assignment whose own resource contributes nothing gives
    // nothing, specific assignments or not.
    general.contributes = false;
    EXPECT_TRUE(schedulesOfAssignments({&general}).empty());
}
