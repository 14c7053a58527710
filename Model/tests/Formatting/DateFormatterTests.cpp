#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/CurrentLocale.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace zk {
namespace {

class DateFormatterTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        Calendar::setCachedCalendarTimeZone("UTC");
        PlanTest::SetUp();
        formatter->setScenario(actual.get());
    }

    // A date of the shared calendar.
    static SystemDate at(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0)
    {
        DateComponents c;
        c.year = year;
        c.month = month;
        c.day = day;
        c.hour = hour;
        c.minute = minute;
        return *Calendar::cachedCalendar().dateFromComponents(c);
    }

    std::optional<SystemDate> read(std::string_view text)
    {
        Value value;
        if (!formatter->getObjectValue(&value, text, nullptr))
            return std::nullopt;
        return value.isDate() ? std::optional<SystemDate>(value.dateValue()) : std::nullopt;
    }

    SystemDate indexDate(int64_t index, double timeOfDay = 0) { return actual->dateWithDayIndex(index, timeOfDay)->nsDate(); }

    Ref<ZKDateFormatter> formatter = make<ZKDateFormatter>();
};

TEST_F(DateFormatterTest, RealDatesFollowTheLocaleAndTheProject)
{
    edit([&] {
        actual->setStartDate(make<ZKDateTime>(at(2024, 3, 4, 8)));
        project->setDisplayDates(true);
        project->setDisplayTimes(true);
        project->setDisplaySeconds(false);
    });
    const SystemDate date = at(2024, 3, 5, 14, 30);
    for (const char* identifier : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
        SCOPED_TRACE(identifier);
        test::CurrentLocale locale(identifier);
        std::unique_ptr<icu::DateFormat> icu(
            icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, icu::Locale(identifier)));
        icu->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
        icu::UnicodeString expected;
        icu->format(date.unixTime() * 1000.0, expected);
        std::string text;
        expected.toUTF8String(text);
        EXPECT_EQ(formatter->stringForDate(date), text);
        EXPECT_EQ(read(text), date);
        EXPECT_EQ(read("2024-03-05 14:30"), date);
    }

    // Dates only: a typed day keeps its time, or goes to the start or the end
    // of that day's work.
    edit([&] { project->setDisplayTimes(false); });
    test::CurrentLocale english("en_US");
    EXPECT_EQ(formatter->stringForDate(date), "3/5/24");
    EXPECT_EQ(read("3/5/24"), at(2024, 3, 5));
    formatter->setDefaultTimeSetting(ZKDateFormatter::StartOfWork);
    const SystemDate start = *read("3/5/24");
    formatter->setDefaultTimeSetting(ZKDateFormatter::EndOfWork);
    const SystemDate end = *read("3/5/24");
    EXPECT_LT(at(2024, 3, 5), start);
    EXPECT_LT(start, end);
    EXPECT_LT(end, at(2024, 3, 6));

    // Blank text is no date; nonsense is refused with a reason.
    Value value(1.0);
    EXPECT_TRUE(formatter->getObjectValue(&value, "  ", nullptr));
    EXPECT_TRUE(value.isNull());
    std::string error;
    EXPECT_FALSE(formatter->getObjectValue(&value, "someday", &error));
    EXPECT_FALSE(error.empty());

    // Kept within a hundred years of the plan when asked.
    formatter->setDefaultTimeSetting(ZKDateFormatter::KeepTime);
    formatter->setConstrainRange(true);
    EXPECT_EQ(read("1/1/1500"), at(1924, 3, 4, 8));
}

TEST_F(DateFormatterTest, GenericDatesAreWorkingDayOffsets)
{
    test::CurrentLocale english("en_US");
    ASSERT_TRUE(actual->hasGenericDates());
    edit([&] { project->setDisplayTimes(false); });
    EXPECT_EQ(formatter->stringForDate(indexDate(0)), "T day ");
    EXPECT_EQ(formatter->stringForDate(indexDate(5)), "T+5d ");
    EXPECT_EQ(formatter->stringForDate(indexDate(-3)), "T-3d ");
    edit([&] { project->setDisplayTimes(true); });
    EXPECT_EQ(formatter->stringForDate(indexDate(5, 9 * 3600)), "T+5d 9:00\u202fAM");

    EXPECT_EQ(read("+5d"), indexDate(5));
    EXPECT_EQ(read("5d"), indexDate(5));
    EXPECT_EQ(read("-2w"), indexDate(-14));
    EXPECT_EQ(read("T day 9:00 AM"), indexDate(0, 9 * 3600));
    EXPECT_EQ(read("+1d 2:30 PM"), indexDate(1, 14.5 * 3600));
    EXPECT_EQ(read("whenever"), actual->startDate()->nsDate());

    // Steps: a week for the large one, from the start without a value.
    const SystemDate start = actual->startDate()->nsDate();
    EXPECT_EQ(formatter->largeStepUpValue(Value()).dateValue(), start.dateByAddingTimeInterval(7 * 86400));
    EXPECT_EQ(formatter->largeStepDownValue(Value()).dateValue(), start);
    EXPECT_EQ(formatter->stepUpValue(Value(start)).dateValue(), start.dateByAddingTimeInterval(86400));
}

TEST(DateFormatTokensTest, TextItemsJoinInOrder)
{
    EXPECT_EQ(formatStringForTokenArray({Value("MM"), Value(Ref<Object>(make<ZKDateFormatter>())), Value("/"), Value("dd")}),
              "MM/dd");
    EXPECT_EQ(formatStringForTokenArray({}), "");
}

} // namespace
} // namespace zk
