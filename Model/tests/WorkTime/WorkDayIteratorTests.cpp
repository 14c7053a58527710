#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDayIterator.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace zk;

namespace {

TimeOfDay walkTimeAt(int64_t hour, int64_t minute = 0) { return TimeOfDay(hour, minute, 0); }
WorkDay walkDayOf(std::initializer_list<WorkSpan> spans) { return WorkDay(WorkSpanList(spans), TimeOfDay::normalMax); }

// Snapshots here are built in UTC, so they hold no clock-change days.
class WorkDayWalk : public ::testing::Test {
protected:
    void SetUp() override { Calendar::setCachedCalendarTimeZone("UTC"); }

    static Ref<Schedule> snapshot(std::optional<WorkDay> weekday, std::vector<ExceptionDay> exceptions,
                                  int64_t startDay = Schedule::noStartDay, int64_t endDay = Schedule::noEndDay)
    {
        auto s = make<Schedule>();
        s->setParent(Schedule::standard());
        if (weekday)
            for (int w = 0; w < 7; ++w)
                s->setWeekday(w, *weekday);
        s->setStartDay(startDay);
        s->setEndDay(endDay);
        s->finishBuilding();
        s->setExceptions(std::move(exceptions));
        return s;
    }

    // Day numbers handed out, with the spans of each as text.
    static std::vector<std::pair<int64_t, std::string>> walk(WorkDayIterator it, int limit = 50)
    {
        std::vector<std::pair<int64_t, std::string>> days;
        while (auto next = it.next()) {
            days.emplace_back(next->first, next->second.debugDescription());
            if (static_cast<int>(days.size()) == limit)
                break;
        }
        return days;
    }
};

const std::string standardText = "[08:00:00 - 12:00:00 = 100%, 13:00:00 - 17:00:00 = 100%]";
constexpr int64_t firstSaturday = 5;  // day 0 is a Monday

} // namespace

TEST_F(WorkDayWalk, StandardWeekForwardAndBackward)
{
    const Ref<const Schedule> standard = Schedule::standard();
    WorkDayIterator forward(standard, firstSaturday, true, Efficiency::standard);
    const auto days = walk(forward, 4);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0], std::make_pair(firstSaturday, std::string("[]")));
    EXPECT_EQ(days[1], std::make_pair(firstSaturday + 1, std::string("[]")));
    EXPECT_EQ(days[2], std::make_pair(firstSaturday + 2, standardText));
    EXPECT_EQ(days[3].first, firstSaturday + 3);

    const auto back = walk(WorkDayIterator(standard, firstSaturday + 2, false, Efficiency::standard), 4);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].first, firstSaturday + 2);
    EXPECT_EQ(back[1].first, firstSaturday + 1);
    EXPECT_EQ(back[2].first, firstSaturday);
    EXPECT_EQ(back[3], std::make_pair(firstSaturday - 1, standardText));
}

TEST_F(WorkDayWalk, EfficiencyAppliesToWeekAndExceptions)
{
    const auto s = snapshot(std::nullopt, {ExceptionDay(2, walkDayOf({WorkSpan(walkTimeAt(9), walkTimeAt(10))}))});
    WorkDayIterator it(s, 0, true, Efficiency(50));
    for (int i = 0; i < 4; ++i) {
        const auto next = it.next();
        ASSERT_TRUE(next);
        for (const WorkSpan& span : next->second.spans()) {
            EXPECT_EQ(span.efficiency(), Efficiency(50)) << next->first;
        }
        if (next->first == 2) {
            EXPECT_EQ(next->second.totalEffort(), Effort(1800));
        }
    }
}

TEST_F(WorkDayWalk, StaysWithinTheSchedulesDays)
{
    const auto s = snapshot(std::nullopt, {ExceptionDay(3, WorkDay::allDay()), ExceptionDay(12, WorkDay::allDay())}, 10, 20);
    // From before the start: begins at startDay; exception 3 is never seen.
    auto days = walk(WorkDayIterator(s, 0, true, Efficiency::standard));
    ASSERT_EQ(days.size(), 11u);
    EXPECT_EQ(days.front().first, 10);
    EXPECT_EQ(days[2].first, 12);
    EXPECT_EQ(days[2].second, "[00:00:00 - 24:00:00 = 100%]");
    EXPECT_EQ(days.back().first, 20);

    WorkDayIterator after(s, 21, true, Efficiency::standard);
    EXPECT_FALSE(after.next());
    WorkDayIterator ending(s, 20, true, Efficiency::standard);
    EXPECT_TRUE(ending.next());
    EXPECT_FALSE(ending.next());
    EXPECT_FALSE(ending.next());

    // Several schedules: only the days on which all are in force.
    const auto other = snapshot(std::nullopt, {}, 15, 40);
    const auto both = walk(WorkDayIterator({{s, Efficiency::standard}, {other, Efficiency::standard}}, 0, true));
    ASSERT_EQ(both.size(), 6u);
    EXPECT_EQ(both.front().first, 15);
    const auto disjoint = snapshot(std::nullopt, {}, 30, 40);
    EXPECT_TRUE(walk(WorkDayIterator({{s, Efficiency::standard}, {disjoint, Efficiency::standard}}, 0, true)).empty());
}

TEST_F(WorkDayWalk, EmptyWeekJumpsToExceptionsThenTheLastDay)
{
    const WorkDay overtime = walkDayOf({WorkSpan(walkTimeAt(18), walkTimeAt(20))});
    const auto s = snapshot(WorkDay::empty(), {ExceptionDay(10, overtime), ExceptionDay(20, overtime)}, -730000, 30);
    const auto forward = walk(WorkDayIterator(s, 0, true, Efficiency::standard));
    ASSERT_EQ(forward.size(), 3u);
    EXPECT_EQ(forward[0].first, 10);
    EXPECT_EQ(forward[1].first, 20);
    EXPECT_EQ(forward[2], std::make_pair(int64_t{30}, std::string("[]")));

    const auto backward = walk(WorkDayIterator(s, 25, false, Efficiency::standard));
    ASSERT_EQ(backward.size(), 3u);
    EXPECT_EQ(backward[0].first, 20);
    EXPECT_EQ(backward[1].first, 10);
    EXPECT_EQ(backward[2].first, -730000);
}

TEST_F(WorkDayWalk, CombinedSchedulesMixExceptionsWithNormalDays)
{
    const WorkDay evening = walkDayOf({WorkSpan(walkTimeAt(18), walkTimeAt(20))});
    const auto first = snapshot(std::nullopt, {ExceptionDay(5 + 7, evening)});
    const auto second = snapshot(std::nullopt, {ExceptionDay(7 + 7, evening)});
    // Days 12 and 14 are a Saturday and a Monday.
    std::map<int64_t, std::string> seen;
    WorkDayIterator it({{first, Efficiency::standard}, {second, Efficiency(50)}}, 10, true, WorkDay::summed);
    for (int i = 0; i < 6; ++i) {
        auto next = it.next();
        ASSERT_TRUE(next);
        seen[next->first] = next->second.debugDescription();
    }
    EXPECT_EQ(seen[12], "[18:00:00 - 20:00:00 = 100%]");
    EXPECT_EQ(seen[14], "[08:00:00 - 12:00:00 = 100%, 13:00:00 - 17:00:00 = 100%, 18:00:00 - 20:00:00 = 50%]");
    EXPECT_EQ(seen[15], "[08:00:00 - 12:00:00 = 150%, 13:00:00 - 17:00:00 = 150%]");

    WorkDayIterator keep({{first, Efficiency::standard}, {second, Efficiency(50)}}, 10, true);
    std::map<int64_t, std::string> kept;
    for (int i = 0; i < 6; ++i) {
        auto next = keep.next();
        kept[next->first] = next->second.debugDescription();
    }
    EXPECT_EQ(kept[12], "[18:00:00 - 20:00:00 = 100%]");
    EXPECT_EQ(kept[14], standardText);
}

// Random schedules with exceptions, walked in both directions, against the
// work day of each day computed on its own.
namespace {

struct RandomWalkSetup {
    std::vector<ScheduleAndEfficiency> schedules;
    WorkDayCombiner combiner;
};

WorkDay randomWorkDay(std::mt19937& random)
{
    WorkSpanList spans;
    int64_t minute = static_cast<int64_t>(random() % 8) * 60;
    const int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
        const int64_t start = minute + static_cast<int64_t>(1 + random() % 120) * 60;
        const int64_t end = start + static_cast<int64_t>(1 + random() % 240) * 60;
        if (end > 86400)
            break;
        spans.push_back(WorkSpan(TimeOfDay(start), TimeOfDay(end)));
        minute = end;
    }
    return WorkDay(spans, TimeOfDay::normalMax);
}

Ref<Schedule> randomSnapshot(std::mt19937& random)
{
    auto s = make<Schedule>();
    const bool emptyWeek = random() % 5 == 0;
    for (int w = 0; w < 7; ++w)
        s->setWeekday(w, emptyWeek ? WorkDay::empty() : randomWorkDay(random));
    if (random() % 3 == 0)
        s->setStartDay(static_cast<int64_t>(random() % 60) - 30);
    if (random() % 3 == 0)
        s->setEndDay(static_cast<int64_t>(random() % 60) + 60);
    s->finishBuilding();
    std::set<int64_t> days;
    const int exceptions = static_cast<int>(random() % 12);
    for (int i = 0; i < exceptions; ++i)
        days.insert(static_cast<int64_t>(random() % 160) - 40);
    std::vector<ExceptionDay> list;
    for (int64_t d : days)
        list.emplace_back(d, random() % 3 == 0 ? WorkDay::empty() : randomWorkDay(random));
    s->setExceptions(std::move(list));
    return s;
}

RandomWalkSetup randomSetup(std::mt19937& random)
{
    static const int64_t rates[] = {50, 100, 150, 200};
    RandomWalkSetup setup;
    const int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i)
        setup.schedules.push_back({randomSnapshot(random), Efficiency(rates[random() % 4])});
    const WorkDayCombiner combiners[] = {WorkDay::summed, WorkDay::meeting, keepFirst};
    setup.combiner = combiners[random() % 3];
    return setup;
}

WorkDayIterator makeIterator(const RandomWalkSetup& setup, int64_t from, bool forward)
{
    if (setup.schedules.size() == 1)
        return WorkDayIterator(setup.schedules.front().schedule, from, forward, setup.schedules.front().efficiency);
    return WorkDayIterator(setup.schedules, from, forward, setup.combiner);
}

WorkDay naiveWorkDay(const RandomWalkSetup& setup, int64_t d)
{
    WorkDay result = setup.schedules.front().schedule->workDay(d).applyingEfficiency(setup.schedules.front().efficiency);
    for (size_t i = 1; i < setup.schedules.size(); ++i)
        result = setup.combiner(result,
                                setup.schedules[i].schedule->workDay(d).applyingEfficiency(setup.schedules[i].efficiency));
    return result;
}

bool weekIsEmpty(const RandomWalkSetup& setup)
{
    for (int64_t d = 0; d < 7; ++d) {
        WorkDay normal = setup.schedules.front().schedule->normalWorkDay(static_cast<int>(d)).applyingEfficiency(
            setup.schedules.front().efficiency);
        for (size_t i = 1; i < setup.schedules.size(); ++i)
            normal = setup.combiner(normal, setup.schedules[i].schedule->normalWorkDay(static_cast<int>(d))
                                                .applyingEfficiency(setup.schedules[i].efficiency));
        if (normal.hasSpans())
            return false;
    }
    return true;
}

bool isExceptionDay(const RandomWalkSetup& setup, int64_t d)
{
    for (const auto& entry : setup.schedules)
        if (entry.schedule->exceptionWorkDay(d))
            return true;
    return false;
}

std::string rated(const WorkDay& d) { return d.debugDescription(); }

} // namespace

TEST_F(WorkDayWalk, AgreesWithDayByDayLookupOverRandomSchedules)
{
    std::mt19937 random(1234567);
    for (int round = 0; round < 400; ++round) {
        const RandomWalkSetup setup = randomSetup(random);
        int64_t first = Schedule::noStartDay;
        int64_t last = Schedule::noEndDay;
        for (const auto& entry : setup.schedules) {
            first = std::max(first, entry.schedule->startDay());
            last = std::min(last, entry.schedule->endDay());
        }
        const bool empty = weekIsEmpty(setup);
        for (bool forward : {true, false}) {
            const int64_t from = static_cast<int64_t>(random() % 100) - 20;
            // The expected days: every day of the range in order, or with an
            // empty week only the exception days and the range's last day.
            std::vector<int64_t> expected;
            const int64_t begin = forward ? std::max(from, first) : std::min(from, last);
            const int64_t limit = forward ? std::min<int64_t>(last, begin + 200) : std::max<int64_t>(first, begin - 200);
            const int64_t step = forward ? 1 : -1;
            for (int64_t d = begin; forward ? d <= limit : d >= limit; d += step)
                if (!empty || isExceptionDay(setup, d) || d == (forward ? last : first))
                    expected.push_back(d);

            WorkDayIterator it = makeIterator(setup, from, forward);
            for (int64_t d : expected) {
                const auto next = it.next();
                ASSERT_TRUE(next) << "round " << round << " day " << d;
                ASSERT_EQ(next->first, d) << "round " << round << (forward ? " forward" : " backward");
                ASSERT_EQ(rated(next->second), rated(naiveWorkDay(setup, d)))
                    << "round " << round << " day " << d << (forward ? " forward" : " backward");
            }
            if (forward ? limit == last : limit == first) {
                EXPECT_FALSE(it.next()) << "round " << round;
            }
        }
    }
}

// Working time placed from a start with the iterator, against a walk minute by
// minute over a map of each minute's rate. Spans lie on whole minutes and
// rates are multiples of 50 %, so every minute yields a whole effort.
namespace {

struct Placed {
    int64_t day;
    int64_t time;
};

std::optional<Placed> placeWithIterator(const RandomWalkSetup& setup, DateTime from, int64_t effort, bool forward)
{
    WorkDayIterator it = makeIterator(setup, from.dayNumber(), forward);
    Effort left(effort);
    for (int guard = 0; guard < 400; ++guard) {
        auto next = it.next();
        if (!next)
            return std::nullopt;
        WorkDay& d = next->second;
        if (next->first == from.dayNumber()) {
            if (forward)
                d.spansAfter(from.timeOfDay());
            else
                d.spansBefore(from.timeOfDay());
        }
        if (d.totalEffort() >= left) {
            const TimeOfDay t = forward ? d.end(TimeOfDay::min, left) : d.start(TimeOfDay::normalMax, left);
            return Placed{next->first, t.t()};
        }
        left -= d.totalEffort();
    }
    return std::nullopt;
}

std::optional<Placed> placeByMinutes(const RandomWalkSetup& setup, DateTime from, int64_t effort, bool forward,
                                     int64_t first, int64_t last)
{
    int64_t done = 0;
    const int64_t step = forward ? 1 : -1;
    int64_t d = forward ? std::max(from.dayNumber(), first) : std::min(from.dayNumber(), last);
    for (int guard = 0; guard < 400 && d >= first && d <= last; ++guard, d += step) {
        const WorkDay work = naiveWorkDay(setup, d);
        std::vector<int64_t> rate(1440, 0);
        for (const WorkSpan& s : work.spans())
            for (int64_t m = s.startTime().t() / 60; m < s.endTime().t() / 60; ++m)
                rate[static_cast<size_t>(m)] += s.efficiency().units();
        for (int64_t i = 0; i < 1440; ++i) {
            const int64_t m = forward ? i : 1439 - i;
            if (d == from.dayNumber() && (forward ? m * 60 < from.timeOfDay().t() : m * 60 >= from.timeOfDay().t()))
                continue;
            const int64_t r = rate[static_cast<size_t>(m)];
            if (r == 0)
                continue;
            const int64_t gain = 60 * r / 100;
            if (done + gain >= effort) {
                const int64_t seconds = ((effort - done) * 100 + r - 1) / r;
                return Placed{d, forward ? m * 60 + seconds : (m + 1) * 60 - seconds};
            }
            done += gain;
        }
    }
    return std::nullopt;
}

} // namespace

TEST_F(WorkDayWalk, PlacedEffortAgreesWithMinuteByMinuteWalk)
{
    std::mt19937 random(98765);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        RandomWalkSetup setup = randomSetup(random);
        if (setup.combiner == WorkDay::meeting)
            setup.combiner = WorkDay::summed;  // meetings of touching spans make spans of no length
        int64_t first = Schedule::noStartDay;
        int64_t last = Schedule::noEndDay;
        for (const auto& entry : setup.schedules) {
            first = std::max(first, entry.schedule->startDay());
            last = std::min(last, entry.schedule->endDay());
        }
        if (weekIsEmpty(setup))
            continue;  // the walk jumps there; placement across the jump is the caller's rule
        for (bool forward : {true, false}) {
            const DateTime from(static_cast<int64_t>(random() % 80), static_cast<int64_t>(random() % 1440) * 60);
            const int64_t effort = 1 + static_cast<int64_t>(random() % (5 * 86400));
            const auto expected = placeByMinutes(setup, from, effort, forward, first, last);
            if (!expected)
                continue;
            const auto placed = placeWithIterator(setup, from, effort, forward);
            ASSERT_TRUE(placed) << "round " << round;
            EXPECT_EQ(placed->day, expected->day) << "round " << round << (forward ? " forward" : " backward");
            EXPECT_EQ(placed->time, expected->time) << "round " << round << (forward ? " forward" : " backward");
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// The snapshot's own queries and the window step of its building.
TEST_F(WorkDayWalk, SnapshotDaysAndWindows)
{
    const auto standard = Schedule::standard();
    const int64_t monday = 7;
    EXPECT_EQ(standard->workDay(monday), WorkDay::standard());
    EXPECT_FALSE(standard->workDay(monday - 1).hasSpans());
    EXPECT_EQ(standard->weeklyWorkDuration(), WorkDuration(5 * 28800));
    EXPECT_FALSE(standard->hasHoursBetween(43200, 46800, monday));
    EXPECT_TRUE(standard->hasHoursBetween(43199, 46800, monday));

    // Undefined weekdays fall back on the parent; with no parent, no work.
    auto child = make<Schedule>();
    child->setParent(standard);
    child->setWeekday(6, walkDayOf({WorkSpan(walkTimeAt(9), walkTimeAt(12))}));
    EXPECT_EQ(child->normalWorkDay(1), WorkDay::standard());
    EXPECT_EQ(child->normalWorkDay(6), walkDayOf({WorkSpan(walkTimeAt(9), walkTimeAt(12))}));
    EXPECT_FALSE(make<Schedule>()->normalWorkDay(3).hasSpans());
    child->finishBuilding();

    child->applyWindow(monday, walkTimeAt(18), walkTimeAt(20), true);
    EXPECT_EQ(*child->exceptionWorkDay(monday),
              walkDayOf({WorkSpan(walkTimeAt(8), walkTimeAt(12)), WorkSpan(walkTimeAt(13), walkTimeAt(17)), WorkSpan(walkTimeAt(18), walkTimeAt(20))}));
    child->applyWindow(monday, walkTimeAt(18), walkTimeAt(20), true);
    EXPECT_EQ(child->exceptions().size(), 1u);
    child->applyWindow(monday + 1, walkTimeAt(17), walkTimeAt(19), true);
    EXPECT_EQ(*child->exceptionWorkDay(monday + 1), walkDayOf({WorkSpan(walkTimeAt(8), walkTimeAt(12)), WorkSpan(walkTimeAt(13), walkTimeAt(19))}));
    child->applyWindow(monday - 1, walkTimeAt(9), walkTimeAt(17), false);  // time off on a Sunday without work
    EXPECT_FALSE(child->exceptionWorkDay(monday - 1));
    child->applyWindow(monday + 1, walkTimeAt(17), walkTimeAt(19), false);  // back to the normal day: removed
    EXPECT_FALSE(child->exceptionWorkDay(monday + 1));
    child->applyWindow(monday, TimeOfDay::min, TimeOfDay::normalMax, false);
    EXPECT_FALSE(child->exceptionWorkDay(monday)->hasSpans());
    EXPECT_EQ(child->debugDescription(), "\n#7: []");

    child->applyWindow(monday + 14, walkTimeAt(6), walkTimeAt(7), true);
    EXPECT_EQ(child->exceptionBound(monday, true), monday);
    EXPECT_EQ(child->exceptionBound(monday + 1, true), monday + 14);
    EXPECT_EQ(child->exceptionBound(monday + 14, false), monday);
    EXPECT_EQ(child->exceptionBound(monday, false), Schedule::noStartDay);
    EXPECT_EQ(child->exceptionBound(monday + 15, true), Schedule::noEndDay);
}
