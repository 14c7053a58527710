// The one-pass and many-day routes of the combiners against the plain step
// by step definitions, and the combining walk's reuse of its scratch days.

#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDay.h"
#include "Model/WorkTime/WorkDayIterator.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zk;

namespace {

// Days on a short clock of whole seconds, so that spans often start where
// others end. Most are ordered lists that may touch and hold spans of
// length 0; some are long enough to leave the combiners' stack room; a few
// are out of order or overlap, which only the step by step route accepts.
WorkDay randomDay(std::mt19937& random)
{
    static const int64_t rates[] = {25, 50, 80, 100, 150, 33};
    WorkSpanList spans;
    const unsigned shape = random() % 20;
    const size_t count = shape == 0 ? 30 + random() % 30 : random() % 6;
    int64_t t = static_cast<int64_t>(random() % 6);
    for (size_t i = 0; i < count; ++i) {
        const int64_t length = static_cast<int64_t>(random() % 4 == 0 ? 0 : 1 + random() % 8);
        int64_t start = t;
        if (shape == 1)
            start = static_cast<int64_t>(random() % 40);  // out of order, overlapping
        spans.push_back(WorkSpan(TimeOfDay(start), TimeOfDay(start + length), Efficiency(rates[random() % 6])));
        t = start + length + static_cast<int64_t>(random() % 3);
    }
    const TimeOfDay length = random() % 5 == 0 ? TimeOfDay(82800) : TimeOfDay::normalMax;
    return WorkDay(spans, length);
}

// summed as its definition reads: b's spans added one at a time with add().
WorkDay summedStepByStep(const WorkDay& a, const WorkDay& b)
{
    if (!b.hasSpans())
        return a;
    if (!a.hasSpans())
        return b;
    WorkSpanList list = a.spans();
    for (const WorkSpan& s : b.spans())
        list = WorkDay::add(s, list);
    return WorkDay(list, TimeOfDay::normalMax);
}

// Rates, totals and day length: everything a day holds.
std::string everything(const WorkDay& d)
{
    return d.debugDescription() + " effort " + std::to_string(d.totalEffort().e()) + " duration " +
           std::to_string(d.totalDuration().d()) + " length " + std::to_string(d.dayLength().t());
}

} // namespace

TEST(WorkDayFold, SummedMatchesAddingSpanBySpan)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 6000; ++round) {
        const WorkDay a = randomDay(random);
        const WorkDay b = randomDay(random);
        const std::string expected = everything(summedStepByStep(a, b));
        ASSERT_EQ(everything(WorkDay::summed(a, b)), expected)
            << "round " << round << ": " << a.debugDescription() << " + " << b.debugDescription();

        // Into a day that is one of the inputs, or one that already holds a
        // long list in its own storage.
        WorkDay intoA = a;
        WorkDay::summedInto(intoA, b, intoA);
        ASSERT_EQ(everything(intoA), expected) << "round " << round;
        WorkDay intoB = b;
        WorkDay::summedInto(a, intoB, intoB);
        ASSERT_EQ(everything(intoB), expected) << "round " << round;
    }
}

TEST(WorkDayFold, ManyDaysFoldLikePairs)
{
    std::mt19937 random(99);
    const WorkDay& empty = WorkDay::empty();
    for (int round = 0; round < 5000; ++round) {
        std::vector<WorkDay> days;
        const size_t count = 1 + random() % 4;
        for (size_t i = 0; i < count; ++i)
            days.push_back(random() % 4 == 0 ? empty : randomDay(random));
        std::vector<const WorkDay*> pointers;
        for (const WorkDay& d : days)
            pointers.push_back(&d);

        WorkDay sum = days[0];
        WorkDay meet = days[0];
        for (size_t i = 1; i < count; ++i) {
            sum = summedStepByStep(sum, days[i]);
            meet = WorkDay::meeting(meet, days[i]);
        }
        WorkDay folded;
        WorkDay::summedInto(pointers, folded);
        ASSERT_EQ(everything(folded), everything(sum)) << "round " << round;
        WorkDay::meetingInto(pointers, folded);
        ASSERT_EQ(everything(folded), everything(meet)) << "round " << round;
    }
}

namespace {

// A combiner the walk knows nothing about: the later day wins where it has
// work.
WorkDay laterWins(const WorkDay& first, const WorkDay& second)
{
    return second.hasSpans() ? second : first;
}

Ref<Schedule> snapshotWithExceptions(int variant)
{
    auto s = make<Schedule>();
    s->setParent(Schedule::standard());
    if (variant == 1)
        s->setWeekday(2, WorkDay(WorkSpanList{WorkSpan(TimeOfDay(7, 0, 0), TimeOfDay(12, 0, 0)),
                                              WorkSpan(TimeOfDay(12, 0, 0), TimeOfDay(15, 0, 0))},
                                 TimeOfDay::normalMax));
    s->finishBuilding();
    for (int64_t d = variant; d < 60; d += 3 + variant) {
        if (d % 4 == 0)
            s->applyWindow(d, TimeOfDay::min, TimeOfDay::normalMax, false);
        else
            s->applyWindow(d, TimeOfDay(17, 0, 0), TimeOfDay(19 + variant, 0, 0), true);
    }
    return s;
}

} // namespace

// The combining walk folds exception days into scratch days that it owns and
// reuses; a copy taken mid-walk must walk on with its own, and every
// combiner must give the days that folding each day's work gives.
TEST(WorkDayFold, CombiningWalkCopiesAndCombiners)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    const std::vector<ScheduleAndEfficiency> schedules = {{snapshotWithExceptions(0), Efficiency::standard},
                                                          {snapshotWithExceptions(1), Efficiency(80)},
                                                          {snapshotWithExceptions(2), Efficiency(50)}};
    auto expectedDay = [&](int64_t d, WorkDayCombiner combiner) {
        WorkDay result = schedules[0].schedule->workDay(d).applyingEfficiency(schedules[0].efficiency);
        for (size_t i = 1; i < schedules.size(); ++i)
            result = combiner(result, schedules[i].schedule->workDay(d).applyingEfficiency(schedules[i].efficiency));
        return result.debugDescription();
    };
    const WorkDayCombiner combiners[] = {WorkDay::summed, WorkDay::meeting, keepFirst, laterWins};
    for (WorkDayCombiner combiner : combiners) {
        for (bool forward : {true, false}) {
            WorkDayIterator it(schedules, forward ? 0 : 59, forward, combiner);
            int64_t day = 0;
            for (int i = 0; i < 20; ++i) {
                const std::string text = it.advance(day)->debugDescription();
                ASSERT_EQ(text, expectedDay(day, combiner)) << day;
            }
            WorkDayIterator copy = it;
            for (int i = 0; i < 40; ++i) {
                int64_t copyDay = 0;
                const WorkDay* mine = it.advance(day);
                const std::string mineText = mine->debugDescription();
                const WorkDay* theirs = copy.advance(copyDay);
                ASSERT_EQ(copyDay, day);
                ASSERT_EQ(mine->debugDescription(), mineText) << "the copy changed the original's day " << day;
                ASSERT_EQ(theirs->debugDescription(), expectedDay(day, combiner)) << day;
                ASSERT_EQ(mineText, expectedDay(day, combiner)) << day;
            }
        }
    }
}
