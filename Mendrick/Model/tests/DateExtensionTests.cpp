// The bug tracker's date helpers and texts, in the program's UTC zone and the
// en_US locale (set here so the expected month names and times are known).
#include "Mendrick/Model/MDKDateExtensions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <filesystem>

namespace zk::testing {
namespace {

class MendrickDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        UErrorCode status = U_ZERO_ERROR;
        savedLocale_ = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("UTC"));
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

    static SystemDate at(int64_t y, int64_t m, int64_t d, int64_t h = 0, int64_t min = 0, int64_t s = 0)
    {
        DateComponents c;
        c.year = y, c.month = m, c.day = d, c.hour = h, c.minute = min, c.second = s;
        return *Calendar::cachedCalendar().dateFromComponents(c);
    }

    icu::Locale savedLocale_;
};

TEST_F(MendrickDates, RangeTextsTakeTheShortestFormThatSaysItAll)
{
    struct Case { SystemDate from, to; const char* text; };
    const Case cases[] = {
        {at(2025, 3, 3), at(2025, 3, 3, 18), "March 3"},
        {at(2025, 3, 3), at(2025, 3, 9), "March 3-9"},
        {at(2025, 11, 28), at(2025, 12, 2), "November 28 - December 2"},
        {at(2025, 12, 30), at(2026, 1, 2), "December 30 2025 - January 2 2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MDKDate::shortStringForRangeToDay(c.from, c.to), c.text);
}

TEST_F(MendrickDates, DueTimesComeFromThePreferenceWithMissingPartsZero)
{
    const auto path = std::filesystem::temp_directory_path() / "mendrick-due-time-defaults.plist";
    std::filesystem::remove(path);
    UserDefaults defaults(path);
    const SystemDate afternoon = at(2025, 6, 4, 15, 42, 17);
    EXPECT_EQ(MDKDate::dateWithDefaultDueTime(afternoon, defaults), at(2025, 6, 4, 17));
    struct Case { const char* text; SystemDate expected; };
    const Case cases[] = {
        {"9:30", at(2025, 6, 4, 9, 30)},
        {"8", at(2025, 6, 4, 8)},
        {"23:59:59", at(2025, 6, 4, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        defaults.setObject(Value(c.text), MDKDueTimeDefaultsKey);
        EXPECT_EQ(MDKDate::dateWithDefaultDueTime(afternoon, defaults), c.expected) << c.text;
    }
    std::filesystem::remove(path);
}

TEST_F(MendrickDates, DaysWeeksAndMonthsBeginWhereTheCalendarSays)
{
    const SystemDate sunday = at(2025, 6, 8, 13, 5, 9);
    EXPECT_EQ(MDKDate::beginningOfWeek(sunday, 1), at(2025, 6, 2));  // Monday weeks: six days back
    EXPECT_EQ(MDKDate::beginningOfWeek(sunday, 0), at(2025, 6, 8));
    EXPECT_EQ(MDKDate::beginningOfWeek(at(2025, 6, 4), 1), at(2025, 6, 2));
    EXPECT_TRUE(MDKDate::isFirstDayOfWeek(sunday, 0));
    EXPECT_EQ(MDKDate::beginningOfDay(sunday), at(2025, 6, 8));
    EXPECT_EQ(MDKDate::beginningOfPreviousDay(at(2025, 3, 1, 10)), at(2025, 2, 28));
    EXPECT_EQ(MDKDate::beginningOfNextDay(at(2024, 12, 31, 10)), at(2025, 1, 1));
    EXPECT_EQ(MDKDate::beginningOfHour(sunday), at(2025, 6, 8, 13));
    EXPECT_EQ(MDKDate::beginningOfMinute(sunday), at(2025, 6, 8, 13, 5));
    EXPECT_EQ(MDKDate::beginningOfMonth(sunday), at(2025, 6, 1));
    EXPECT_EQ(MDKDate::dateByAdding(sunday, -2, "day"), at(2025, 6, 6, 13, 5, 9));
    EXPECT_EQ(MDKDate::dateByAdding(at(2025, 1, 31), 1, "month"), at(2025, 2, 28));
    EXPECT_EQ(MDKDate::dateByAdding(sunday, 3, "fortnight"), sunday);
    EXPECT_EQ(MDKBeginningOfDayInterval(sunday.timeIntervalSinceReferenceDate),
              at(2025, 6, 8).timeIntervalSinceReferenceDate);
}

TEST_F(MendrickDates, TextsNameTheDaysAroundToday)
{
    const SystemDate now = at(2025, 6, 4, 10);
    const SystemDate soon = at(2025, 6, 4, 10, 30);
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(soon, MDKDateStyle::Short, MDKDateStyle::None, now), "Today");
    const std::string withTime =
        MDKDate::humanReadableStringWithDateStyle(soon, MDKDateStyle::Short, MDKDateStyle::Short, now);
    EXPECT_EQ(withTime, "Today, 10:30\u202fAM") << "ICU's short time for en_US";
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(at(2025, 6, 3, 23), MDKDateStyle::Short,
                                                        MDKDateStyle::None, now), "Yesterday");
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(at(2025, 6, 5), MDKDateStyle::Medium,
                                                        MDKDateStyle::None, now), "Tomorrow");
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(at(2025, 1, 9, 8), MDKDateStyle::Short,
                                                        MDKDateStyle::None, now), "1/9/25");
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(at(2025, 1, 9, 8), MDKDateStyle::None,
                                                        MDKDateStyle::Short, now), "8:00\u202fAM");
    EXPECT_EQ(MDKDate::humanReadableStringWithDateStyle(at(2025, 1, 9, 8), MDKDateStyle::Short,
                                                        MDKDateStyle::Short, now), "1/9/25, 8:00\u202fAM");

    const auto* transformer = MDKValueTransformerForName(HumanReadableDateAndTimeTransformerName);
    ASSERT_NE(transformer, nullptr);
    EXPECT_EQ(transformer->transformedValue(Value(42)).stringValue(), "");
    EXPECT_FALSE(transformer->transformedValue(Value(at(2025, 1, 9, 8))).stringValue().empty());
    EXPECT_EQ(MDKValueTransformerForName("Other"), nullptr);
}

} // namespace
} // namespace zk::testing
