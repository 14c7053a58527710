#include "Model/WorkTime/WorkDay.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zk;

namespace {

constexpr TimeOfDay timeAt(int64_t hour, int64_t minute = 0) { return TimeOfDay(hour, minute, 0); }
WorkSpan span(TimeOfDay s, TimeOfDay e, int64_t percent = 100) { return WorkSpan(s, e, Efficiency(percent)); }
WorkDay workDayOf(std::initializer_list<WorkSpan> spans) { return WorkDay(WorkSpanList(spans), TimeOfDay::normalMax); }

// Spans with rates, compared in full (span equality ignores rates).
std::string withRates(const WorkDay& d) { return d.debugDescription(); }

} // namespace

TEST(WorkSpan, DurationsAndEffortsAroundATime)
{
    const WorkSpan s = span(timeAt(8), timeAt(12), 50);
    EXPECT_EQ(s.totalDuration(), WorkDuration(14400));
    EXPECT_EQ(s.totalEffort(), Effort(7200));
    EXPECT_EQ(s.durationAfter(timeAt(10)), WorkDuration(7200));
    EXPECT_EQ(s.effortBefore(timeAt(10)), Effort(3600));
    EXPECT_EQ(s.durationBefore(timeAt(7)), WorkDuration(0));
    EXPECT_EQ(s.durationAfter(timeAt(13)), WorkDuration(0));
    EXPECT_EQ(s.durationBefore(timeAt(13)), WorkDuration(14400));

    EXPECT_EQ(s.end(timeAt(7), Effort(3600)), timeAt(10));
    EXPECT_EQ(s.end(timeAt(7), Effort(18000)), timeAt(18));  // does not fit: past the end
    EXPECT_EQ(s.start(timeAt(13), Effort(3600)), timeAt(10));
    EXPECT_EQ(s.debugDescription(), "08:00:00 - 12:00:00 = 50%");

    EXPECT_EQ(span(timeAt(8), timeAt(12), 50), span(timeAt(8), timeAt(12), 200));
    EXPECT_EQ(workDayOf({span(timeAt(8), timeAt(12), 50)}), workDayOf({span(timeAt(8), timeAt(12), 100)}));
    EXPECT_NE(workDayOf({span(timeAt(8), timeAt(12))}), workDayOf({span(timeAt(8), timeAt(12)), span(timeAt(13), timeAt(14))}));
}

TEST(WorkSpan, SubtractingAndIntersecting)
{
    struct Case {
        TimeOfDay a, b;
        std::vector<WorkSpan> pieces;
    };
    const WorkSpan s = span(timeAt(9), timeAt(17));
    const Case cases[] = {
        {timeAt(12), timeAt(13), {span(timeAt(9), timeAt(12)), span(timeAt(13), timeAt(17))}},
        {timeAt(8), timeAt(10), {span(timeAt(10), timeAt(17))}},
        {timeAt(17), timeAt(18), {s}},
        {timeAt(8), timeAt(9), {s}},
        {timeAt(8), timeAt(18), {}},
        {timeAt(18), timeAt(19), {s}},
    };
    for (const Case& c : cases) {
        const auto pieces = s.subtracting(c.a, c.b);
        EXPECT_EQ(std::vector<WorkSpan>(pieces.begin(), pieces.end()), c.pieces) << c.a.debugDescription();
    }

    const auto touching = span(timeAt(8), timeAt(12)).intersection(span(timeAt(12), timeAt(13)));
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->debugDescription(), "12:00:00 - 12:00:00 = 200%");
    EXPECT_FALSE(span(timeAt(8), timeAt(12)).intersection(span(TimeOfDay(12, 0, 1), timeAt(13))));
}

TEST(WorkDay, BuiltInDaysAndClipping)
{
    EXPECT_EQ(WorkDay::empty().totalDuration(), WorkDuration(0));
    EXPECT_EQ(WorkDay::allDay().totalEffort(), Effort(86400));
    EXPECT_EQ(WorkDay::standard().totalDuration(), WorkDuration(28800));
    EXPECT_EQ(&WorkDay::standard(), &WorkDay::standard());

    WorkDay after = WorkDay::standard();
    after.spansAfter(timeAt(10));
    EXPECT_EQ(after, workDayOf({span(timeAt(10), timeAt(12)), span(timeAt(13), timeAt(17))}));
    EXPECT_EQ(after.totalDuration(), WorkDuration(21600));

    WorkDay before = WorkDay::standard();
    before.spansBefore(timeAt(12, 30));
    EXPECT_EQ(before, workDayOf({span(timeAt(8), timeAt(12))}));

    WorkDay none = WorkDay(WorkDay::standard().spans(), TimeOfDay(82800));
    none.spansAfter(timeAt(17));
    EXPECT_FALSE(none.hasSpans());
    EXPECT_EQ(none.totalEffort(), Effort(0));
    EXPECT_EQ(none.dayLength(), TimeOfDay(82800));
}

TEST(WorkDay, MergeAbsorbsWhatItTouches)
{
    WorkDay d = WorkDay::standard();
    d.merge(timeAt(11), timeAt(14), Efficiency(150));
    EXPECT_EQ(withRates(d), "[08:00:00 - 17:00:00 = 150%]");

    WorkDay e = WorkDay::standard();
    e.merge(timeAt(18), timeAt(19), Efficiency::standard);
    EXPECT_EQ(e, workDayOf({span(timeAt(8), timeAt(12)), span(timeAt(13), timeAt(17)), span(timeAt(18), timeAt(19))}));
    e.merge(timeAt(17), timeAt(18), Efficiency::standard);
    EXPECT_EQ(e, workDayOf({span(timeAt(8), timeAt(12)), span(timeAt(13), timeAt(19))}));
}

TEST(WorkDay, QueriesAndEffortPlacement)
{
    const WorkDay& d = WorkDay::standard();
    EXPECT_FALSE(d.hasWork(timeAt(12), timeAt(13)));
    EXPECT_TRUE(d.hasWork(TimeOfDay(11, 59, 59), timeAt(13)));
    EXPECT_FALSE(d.hasWork(timeAt(17), timeAt(20)));
    EXPECT_EQ(d.duration(timeAt(11), timeAt(14)), WorkDuration(7200));

    EXPECT_EQ(d.end(timeAt(11), Effort(7200)), timeAt(14));
    EXPECT_EQ(d.end(timeAt(11), Effort(30000)), TimeOfDay::normalMax);
    EXPECT_EQ(d.start(timeAt(14), Effort(7200)), timeAt(11));
    EXPECT_EQ(d.start(timeAt(14), Effort(30000)), TimeOfDay::min);
    // An effort of 0 is done where the walk reaches the first span.
    EXPECT_EQ(d.end(timeAt(6), Effort(0)), timeAt(8));
    EXPECT_EQ(d.start(timeAt(20), Effort(0)), timeAt(17));
}

TEST(WorkDay, Combiners)
{
    const WorkDay nineToFive = workDayOf({span(timeAt(9), timeAt(17))});
    const WorkDay morning = workDayOf({span(timeAt(8), timeAt(12))});
    const char* summed = "[08:00:00 - 09:00:00 = 100%, 09:00:00 - 12:00:00 = 200%, 12:00:00 - 17:00:00 = 100%]";
    EXPECT_EQ(withRates(WorkDay::summed(nineToFive, morning)), summed);
    EXPECT_EQ(withRates(WorkDay::summed(morning, nineToFive)), summed);
    EXPECT_EQ(withRates(WorkDay::summed(morning, workDayOf({span(timeAt(13), timeAt(17))}))),
              "[08:00:00 - 12:00:00 = 100%, 13:00:00 - 17:00:00 = 100%]");

    EXPECT_EQ(withRates(WorkDay::meeting(nineToFive, workDayOf({span(timeAt(8), timeAt(12), 50)}))), "[09:00:00 - 12:00:00 = 150%]");
    EXPECT_FALSE(WorkDay::meeting(nineToFive, WorkDay::empty()).hasSpans());

    // With one side empty summed answers the other day itself, day length
    // included; every other result has the normal length.
    const WorkDay shortDay(WorkDay::standard().spans(), TimeOfDay(82800));
    EXPECT_EQ(WorkDay::summed(shortDay, WorkDay::empty()).dayLength(), TimeOfDay(82800));
    EXPECT_EQ(WorkDay::summed(WorkDay::empty(), shortDay).dayLength(), TimeOfDay(82800));
    EXPECT_EQ(WorkDay::summed(shortDay, morning).dayLength(), TimeOfDay::normalMax);
    EXPECT_EQ(WorkDay::meeting(shortDay, shortDay).dayLength(), TimeOfDay::normalMax);
}

TEST(WorkDay, LongSpanListsAreSharedUntilChanged)
{
    WorkSpanList list;
    for (int h = 0; h < 6; ++h)
        list.push_back(span(timeAt(2 * h), timeAt(2 * h + 1)));
    const WorkDay a(list, TimeOfDay::normalMax);
    WorkDay b = a;
    EXPECT_EQ(a.spans().data(), b.spans().data());
    b.merge(timeAt(20), timeAt(21), Efficiency::standard);
    EXPECT_EQ(a.spans().size(), 6u);
    EXPECT_EQ(b.spans().size(), 7u);
    EXPECT_EQ(a.totalDuration(), WorkDuration(6 * 3600));
    b.spansBefore(timeAt(3));
    EXPECT_EQ(b, workDayOf({span(timeAt(0), timeAt(1)), span(timeAt(2), timeAt(3))}));
}

// Per-second oracles over a short day of 0...120 seconds: the combiners'
// rates at every second, and effort placement by walking second by second.
namespace {

constexpr int64_t horizon = 120;
const int64_t rates[] = {25, 50, 100, 150, 200, 33};

WorkDay randomSpannedDay(std::mt19937& random)
{
    WorkSpanList spans;
    int64_t t = static_cast<int64_t>(random() % 10);
    while (t < horizon - 2 && spans.size() < 6) {
        const int64_t length = 1 + static_cast<int64_t>(random() % 30);
        const int64_t end = std::min(horizon, t + length);
        spans.push_back(WorkSpan(TimeOfDay(t), TimeOfDay(end), Efficiency(rates[random() % 6])));
        t = end + static_cast<int64_t>(random() % 3) * static_cast<int64_t>(random() % 12);
    }
    return WorkDay(spans, TimeOfDay::normalMax);
}

std::vector<int64_t> rateBySecond(const WorkDay& d)
{
    std::vector<int64_t> rate(horizon, 0);
    for (const WorkSpan& s : d.spans())
        for (int64_t x = s.startTime().t(); x < s.endTime().t(); ++x)
            rate[static_cast<size_t>(x)] += s.efficiency().units();
    return rate;
}

void expectOrderedWithoutOverlap(const WorkDay& d)
{
    for (size_t i = 1; i < d.spans().size(); ++i)
        EXPECT_LE(d.spans()[i - 1].endTime(), d.spans()[i].startTime()) << d.debugDescription();
}

} // namespace

TEST(WorkDay, CombinersAgreeWithPerSecondRates)
{
    std::mt19937 random(77);
    for (int round = 0; round < 2000; ++round) {
        const WorkDay a = randomSpannedDay(random);
        const WorkDay b = randomSpannedDay(random);
        const auto ra = rateBySecond(a);
        const auto rb = rateBySecond(b);

        const WorkDay sum = WorkDay::summed(a, b);
        const WorkDay meet = WorkDay::meeting(a, b);
        expectOrderedWithoutOverlap(sum);
        expectOrderedWithoutOverlap(meet);
        const auto rs = rateBySecond(sum);
        const auto rm = rateBySecond(meet);
        for (size_t x = 0; x < static_cast<size_t>(horizon); ++x) {
            ASSERT_EQ(rs[x], ra[x] + rb[x]) << "second " << x << ": " << a.debugDescription() << " + "
                                            << b.debugDescription() << " = " << sum.debugDescription();
            ASSERT_EQ(rm[x], ra[x] && rb[x] ? ra[x] + rb[x] : 0)
                << "second " << x << ": " << a.debugDescription() << " & " << b.debugDescription();
        }
    }
}

TEST(WorkDay, EffortPlacementAgreesWithSecondBySecondWalk)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 2000; ++round) {
        const WorkDay d = randomSpannedDay(random);
        const int64_t from = static_cast<int64_t>(random() % horizon);
        const int64_t effort = 1 + static_cast<int64_t>(random() % 80);

        // Forward: each span yields its truncated effort after `from`; in the
        // span that completes the effort, the first second at which the work
        // done there reaches what is left.
        int64_t expectedEnd = TimeOfDay::normalMax.t();
        int64_t left = effort;
        for (const WorkSpan& s : d.spans()) {
            const int64_t begin = std::max(from, s.startTime().t());
            const int64_t secs = std::max<int64_t>(0, s.endTime().t() - begin);
            const int64_t available = secs * s.efficiency().units() / 100;
            if (available >= left) {
                int64_t k = 0;
                while (k * s.efficiency().units() < left * 100)
                    ++k;
                expectedEnd = begin + k;
                break;
            }
            left -= available;
        }
        ASSERT_EQ(d.end(TimeOfDay(from), Effort(effort)).t(), expectedEnd)
            << d.debugDescription() << " from " << from << " effort " << effort;

        int64_t expectedStart = 0;
        left = effort;
        for (size_t i = d.spans().size(); i-- > 0;) {
            const WorkSpan& s = d.spans()[i];
            const int64_t finish = std::min(from, s.endTime().t());
            const int64_t secs = std::max<int64_t>(0, finish - s.startTime().t());
            const int64_t available = secs * s.efficiency().units() / 100;
            if (available >= left) {
                int64_t k = 0;
                while (k * s.efficiency().units() < left * 100)
                    ++k;
                expectedStart = finish - k;
                break;
            }
            left -= available;
        }
        ASSERT_EQ(d.start(TimeOfDay(from), Effort(effort)).t(), expectedStart)
            << d.debugDescription() << " to " << from << " effort " << effort;
    }
}
