#include "Platform/CalDav/VCDCalRepetition.h"

#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk {
namespace {

SystemDate localDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return *Calendar::cachedCalendar().dateFromComponents(c);
}

// Walks from `from`, collecting instances, with a guard far above every
// bound the repetition keeps itself.
std::vector<VCDCalRepetitionInstance> walk(const VCDCalRepetition& repetition, SystemDate from)
{
    std::vector<VCDCalRepetitionInstance> result;
    for (auto instance = repetition.repetitionInstanceAtOrAfterDate(from); instance.valid;
         instance = repetition.nextRepetitionInstance(instance)) {
        result.push_back(instance);
        if (result.size() > size_t(VCDCalRepetition::instanceLimit) + 10)
            break;
    }
    return result;
}

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) { EXPECT_TRUE(Calendar::setCachedCalendarTimeZone(zone)); }
    ~ZoneScope() { Calendar::setCachedCalendarTimeZone("UTC"); }
};

TEST(Repetition, RuleTextsAreCheckedAndKept)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"FREQ=DAILY", true},
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,FR", true},
        {"FREQ=MONTHLY;BYMONTHDAY=31;COUNT=4", true},
        {"", false},
        {"nonsense", false},
        {"FREQ=SOMETIMES", false},
        {"FREQ=DAILY;BYDAY=XX", false},
    };
    for (const auto& c : cases) {
        Error error;
        VCDCalRepetition repetition(c.text, &error);
        EXPECT_EQ(repetition.isValid(), c.valid) << c.text;
        EXPECT_EQ(error.isSet(), !c.valid) << c.text;
        EXPECT_EQ(repetition.rrule(), c.text);
        if (!c.valid) {
            EXPECT_FALSE(repetition.repetitionInstanceAtOrAfterDate(SystemDate()).valid);
        }
    }
}

TEST(Repetition, InstancesFollowTheStartDateAndStopAtCount)
{
    VCDCalRepetition repetition("FREQ=DAILY;COUNT=5");
    repetition.setStartDate(localDate(2024, 3, 4, 9));
    auto all = walk(repetition, localDate(2024, 3, 1));
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(VCDCalRepetition::dateForInstance(all[i]), localDate(2024, 3, 4 + int(i), 9));
        EXPECT_EQ(all[i].limit, int64_t(i));
    }
    // At or after: an instance exactly at the date counts, later ones follow.
    auto exact = repetition.repetitionInstanceAtOrAfterDate(localDate(2024, 3, 6, 9));
    EXPECT_EQ(exact.date, localDate(2024, 3, 6, 9));
    auto later = repetition.repetitionInstanceAtOrAfterDate(localDate(2024, 3, 6, 9, 1));
    EXPECT_EQ(later.date, localDate(2024, 3, 7, 9));
    EXPECT_FALSE(repetition.repetitionInstanceAtOrAfterDate(localDate(2024, 3, 9)).valid);
}

TEST(Repetition, WalksResumeFromAnyInstance)
{
    VCDCalRepetition repetition("FREQ=WEEKLY;BYDAY=MO,WE");
    repetition.setStartDate(localDate(2024, 1, 1, 8));
    auto first = repetition.repetitionInstanceAtOrAfterDate(localDate(2024, 1, 1));
    auto second = repetition.nextRepetitionInstance(first);
    auto third = repetition.nextRepetitionInstance(second);
    // Asking again from an older instance must not continue the newer walk.
    auto secondAgain = repetition.nextRepetitionInstance(first);
    EXPECT_EQ(secondAgain.date, second.date);
    EXPECT_EQ(repetition.nextRepetitionInstance(secondAgain).date, third.date);
    EXPECT_EQ(third.date, localDate(2024, 1, 8, 8));
    EXPECT_FALSE(repetition.nextRepetitionInstance(VCDCalRepetitionInstance{}).valid);
}

TEST(Repetition, UnboundedRulesEndAtTheInstanceLimitOrTheHorizon)
{
    VCDCalRepetition daily("FREQ=DAILY");
    daily.setStartDate(localDate(2001, 1, 1));
    auto days = walk(daily, localDate(2001, 1, 1));
    EXPECT_EQ(days.size(), size_t(VCDCalRepetition::instanceLimit));
    // Instances keep coming after 2019.
    EXPECT_GT(Calendar::cachedCalendar().components(days.back().date).year.value(), 2100);

    VCDCalRepetition yearly("FREQ=YEARLY");
    yearly.setStartDate(localDate(2001, 6, 1));
    auto years = walk(yearly, localDate(2001, 1, 1));
    EXPECT_EQ(years.size(), size_t(VCDCalRepetition::horizonYears) + 1);

    // A rule that matches no day ends instead of searching forever.
    VCDCalRepetition never("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30");
    never.setStartDate(localDate(2001, 1, 1));
    EXPECT_TRUE(walk(never, localDate(2001, 1, 1)).empty());
}

TEST(Repetition, FloatingStartKeepsTheWallClockAcrossClockChanges)
{
    ZoneScope zone("Europe/Berlin");
    VCDCalRepetition repetition("FREQ=DAILY;COUNT=4");
    repetition.setStartDate(localDate(2024, 3, 29, 9));
    auto all = walk(repetition, localDate(2024, 3, 29));
    ASSERT_EQ(all.size(), 4u);
    const int64_t days[] = {29, 30, 31, 1};
    for (size_t i = 0; i < all.size(); ++i) {
        auto c = Calendar::cachedCalendar().components(all[i].date);
        EXPECT_EQ(c.day.value(), days[i]);
        EXPECT_EQ(c.hour.value(), 9);
    }
    // 31 March 2024 is 23 hours long in Berlin.
    EXPECT_EQ(all[2].date.timeIntervalSinceDate(all[1].date), 23 * 3600);
}

TEST(Repetition, CopiesHaveTheirOwnStartDate)
{
    VCDCalRepetition original("FREQ=DAILY;COUNT=2");
    original.setStartDate(localDate(2024, 5, 1));
    auto copy = original.copy();
    copy->setStartDate(localDate(2024, 6, 1));
    EXPECT_EQ(original.rrule(), copy->rrule());
    EXPECT_EQ(original.repetitionInstanceAtOrAfterDate(SystemDate()).date, localDate(2024, 5, 1));
    EXPECT_EQ(copy->repetitionInstanceAtOrAfterDate(SystemDate()).date, localDate(2024, 6, 1));
}

} // namespace
} // namespace zk
