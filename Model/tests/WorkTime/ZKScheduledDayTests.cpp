#include "Model/WorkTime/ZKScheduledDay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zk {
namespace {

using Spans = std::vector<std::pair<double, double>>;

Spans spansOf(const ZKScheduledDay& day)
{
    Spans spans;
    for (const auto& span : day.timeSpans())
        spans.emplace_back(span->startTime(), span->endTime());
    return spans;
}

Ref<ZKScheduledDay> dayWith(const Spans& spans)
{
    auto day = make<ZKScheduledDay>();
    for (auto [start, end] : spans)
        day->addSpanFromStart(start, end);
    return day;
}

double total(const Spans& spans)
{
    double sum = 0;
    for (auto [start, end] : spans)
        sum += end - start;
    return sum;
}

const Spans standard = {{28800, 43200}, {46800, 61200}};

TEST(ScheduledDay, AddingAndRemovingSpansKeepsThemMergedAndTheTotalExact)
{
    struct Case {
        const char* name;
        Spans initial;
        bool add;
        std::pair<double, double> range;
        Spans expected;
    };
    const Case cases[] = {
        {"touching spans merge", {{28800, 43200}, {46800, 61200}}, true, {43200, 46800}, {{28800, 61200}}},
        {"covering span engulfs all", standard, true, {25200, 64800}, {{25200, 64800}}},
        {"overlap at the front", {{28800, 43200}}, true, {36000, 50400}, {{28800, 50400}}},
        {"disjoint goes between", {{28800, 36000}, {50400, 61200}}, true, {43200, 46800},
         {{28800, 36000}, {43200, 46800}, {50400, 61200}}},
        {"reversed range is ignored", standard, true, {50000, 40000}, standard},
        {"split in the middle", {{28800, 43200}}, false, {36000, 39600}, {{28800, 36000}, {39600, 43200}}},
        {"trim both ends", standard, false, {39600, 50400}, {{28800, 39600}, {50400, 61200}}},
        {"remove whole spans", standard, false, {0, 86400}, {}},
        {"removal that only touches", standard, false, {43200, 46800}, standard},
    };
    for (const auto& c : cases) {
        auto day = dayWith(c.initial);
        if (c.add)
            day->addSpanFromStart(c.range.first, c.range.second);
        else
            day->removeSpanFromStart(c.range.first, c.range.second);
        EXPECT_EQ(spansOf(*day), c.expected) << c.name;
        EXPECT_EQ(day->totalDuration(), total(c.expected)) << c.name;
    }
}

TEST(ScheduledDay, AddingCoveredTimeChangesNothing)
{
    auto day = dayWith({{28800, 36000}});
    day->addSpanFromStart(36000, 43200);  // merges: one span 8-12
    Ref<ZKTimeSpan> span = day->timeSpans()[0];
    day->addSpanFromStart(32400, 36000);
    ASSERT_EQ(day->timeSpans().size(), 1u);
    EXPECT_EQ(day->timeSpans()[0], span);
    EXPECT_EQ(day->totalDuration(), 14400);
}

TEST(ScheduledDay, TextForms)
{
    auto day = make<ZKScheduledDay>();
    day->setTimeSpansString("28800,43200,46800,61200");
    EXPECT_EQ(spansOf(*day), standard);
    EXPECT_EQ(day->timeSpansString(), "28800,43200,46800,61200");
    EXPECT_EQ(day->description(), "8:00am-12:00pm,1:00pm-5:00pm");
    EXPECT_EQ(day->localizedShortDescription(), " 8\u201312; 1\u2013 5");

    day->setTimeSpansString("3600,7200,9000");  // the unpaired number is ignored
    EXPECT_EQ(spansOf(*day), (Spans{{3600, 7200}}));
    day->setTimeSpansString("");
    EXPECT_TRUE(day->timeSpans().empty());
    EXPECT_EQ(day->totalDuration(), 0);
    EXPECT_EQ(day->timeSpansString(), "");

    EXPECT_EQ(ZKTimeSpan(0, 86400).description(), "12:00am-12:00am");
    EXPECT_EQ(ZKTimeSpan(46800, 63000).localizedShortDescription(), " 1\u20135:30");
}

TEST(ScheduledDay, HoursBetweenAndTransitions)
{
    auto day = dayWith(standard);
    EXPECT_FALSE(day->hasHoursBetweenStart(43200, 46800));
    EXPECT_TRUE(day->hasHoursBetweenStart(43199, 46800));
    EXPECT_FALSE(day->hasHoursBetweenStart(61200, 86400));

    EXPECT_EQ(ZKScheduledDay::nextTransitionTimeAfterTime(43200, {day}), 46800);
    EXPECT_EQ(ZKScheduledDay::nextTransitionTimeAfterTime(30000, {day, dayWith({{29000, 50000}})}), 43200);
    EXPECT_EQ(ZKScheduledDay::nextTransitionTimeAfterTime(43200, {}), 86400);
    EXPECT_EQ(ZKScheduledDay::previousTransitionTimeBeforeTime(50000, {day}), 46800);
    EXPECT_EQ(ZKScheduledDay::previousTransitionTimeBeforeTime(45000, {day}), 43200);
    EXPECT_EQ(ZKScheduledDay::previousTransitionTimeBeforeTime(45000, {}), 0);

    ZKDateTime at1030(5, 37800);
    EXPECT_EQ(day->remainingHoursAfterDate(at1030), 5400 + 14400);
    EXPECT_EQ(day->remainingHoursBeforeDate(at1030), 9000);
}

TEST(ScheduledDay, IntersectionOfDays)
{
    auto morning = dayWith({{28800, 43200}});
    auto midday = dayWith({{36000, 50400}});
    EXPECT_EQ(spansOf(*ZKScheduledDay::intersectionOfDays({morning, midday})), (Spans{{36000, 43200}}));
    EXPECT_EQ(spansOf(*ZKScheduledDay::intersectionOfDays({dayWith(standard), dayWith({{0, 86400}})})), standard);
    EXPECT_EQ(ZKScheduledDay::intersectionOfDays({make<ZKScheduledDay>(), morning}), ZKScheduledDay::sharedNonWorkingDay());
    EXPECT_EQ(ZKScheduledDay::intersectionOfDays({morning, dayWith({{50400, 61200}})}),
              ZKScheduledDay::sharedNonWorkingDay());
    EXPECT_EQ(spansOf(*ZKScheduledDay::intersectionOfDays({})), (Spans{{0, 86400}}));
}

TEST(ScheduledDay, AdjustingDatesForStartAndEnd)
{
    struct Case {
        bool start;
        double time;
        unsigned granularity;
        double expected;  // -1: no date
    };
    const Case cases[] = {
        {true, 45000, 0, 46800},  {true, 61200, 0, -1},   {true, 25200, 2, 28800}, {true, 32400, 2, -1},
        {true, 28800, 2, 28800},  {true, 30000, 1, 32400}, {true, 43000, 1, 46800}, {true, 20000, 0, 28800},
        {true, 30000, 0, 30000},  {false, 45000, 0, 43200}, {false, 28800, 0, -1},  {false, 40800, 1, 43200},
        {false, 70000, 0, 61200}, {false, 30000, 2, 61200}, {false, 50000, 0, 50000},
    };
    auto day = dayWith(standard);
    for (const auto& c : cases) {
        auto date = make<ZKDateTime>(10, c.time);
        Ref<ZKDateTime> result = c.start ? day->adjustDateForUseAsStartDate(date, c.granularity)
                                         : day->adjustDateForUseAsEndDate(date, c.granularity);
        std::string label = std::string(c.start ? "start " : "end ") + std::to_string(c.time) + " g" + std::to_string(c.granularity);
        if (c.expected < 0) {
            EXPECT_FALSE(result) << label;
            continue;
        }
        ASSERT_TRUE(result) << label;
        EXPECT_EQ(result->dayNumber(), 10) << label;
        EXPECT_EQ(result->timeOfDay(), c.expected) << label;
    }
    // A start that needs no move is the very same date.
    auto inside = make<ZKDateTime>(10, 30000);
    EXPECT_EQ(day->adjustDateForUseAsStartDate(inside, 0), inside);
    EXPECT_FALSE(make<ZKScheduledDay>()->adjustDateForUseAsStartDate(inside, 0));
}

TEST(ScheduledDay, DatesForAmountsOfWork)
{
    auto day = dayWith(standard);
    auto date = make<ZKDateTime>(3, 0.0);
    EXPECT_EQ(day->dateForDurationAfterStart(3600, date)->timeOfDay(), 32400);
    EXPECT_EQ(day->dateForDurationAfterStart(18000, date)->timeOfDay(), 50400);
    EXPECT_EQ(day->dateForDurationBeforeEnd(18000, date)->timeOfDay(), 39600);
    // More work than the day holds answers 0:00 of that day.
    auto beyond = day->dateForDurationAfterStart(30000, make<ZKDateTime>(3, 40000.0));
    EXPECT_EQ(beyond->dayNumber(), 3);
    EXPECT_EQ(beyond->timeOfDay(), 0);
    EXPECT_EQ(day->dateForDurationBeforeEnd(30000, date)->timeOfDay(), 0);
}

TEST(ScheduledDay, ArchiveRoundTrip)
{
    auto monday = dayWith(standard);
    monday->setNormalDayForWeekday(1);
    ValueDictionary archive = monday->archiveDictionary();
    EXPECT_EQ(archive["date"].stringValue(), "20010102");
    ASSERT_TRUE(archive["spans"].isArray());

    auto loaded = make<ZKScheduledDay>(archive);
    EXPECT_FALSE(loaded->isNormalDay());
    EXPECT_EQ(loaded->dayNumber(), 1);
    EXPECT_EQ(loaded->dayOfTheWeek(), 2);  // day 1 is a Tuesday
    EXPECT_TRUE(loaded->isEqualToScheduledDay(*monday));
    EXPECT_EQ(loaded->totalDuration(), 28800);

    auto sunday = make<ZKScheduledDay>();
    sunday->setNormalDayForWeekday(0);
    EXPECT_TRUE(sunday->archiveDictionary().empty());

    // Damaged entries: an unreadable date gives day 0, a non-list of spans none.
    auto damaged = make<ZKScheduledDay>(ValueDictionary{{"date", Value("2001-13-45")}, {"spans", Value(7)}});
    EXPECT_EQ(damaged->dayNumber(), 0);
    EXPECT_TRUE(damaged->timeSpans().empty());
    EXPECT_FALSE(ZKScheduledDay::dateFromPlistValue(Value(3)));
}

TEST(ScheduledDay, CopiesAreIndependent)
{
    auto day = dayWith(standard);
    day->setDayNumber(42);
    auto copy = day->copy();
    copy->addSpanFromStart(61200, 64800);
    EXPECT_EQ(spansOf(*day), standard);
    EXPECT_EQ(copy->dayNumber(), 42);
    EXPECT_EQ(copy->totalDuration(), 28800 + 3600);
}

} // namespace
} // namespace zk
