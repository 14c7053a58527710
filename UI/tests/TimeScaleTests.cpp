#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/Font.h"
#include "UI/ZKDateRangeFormatter.h"
#include "UI/ZKGanttScale.h"
#include "UI/ZKVisualScale.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cstdlib>
#include <filesystem>

using namespace zk;

namespace {

// Header texts are checked in US English, with weeks from Monday, in UTC
// unless a test moves the zone; fiscal years start off.
class EnglishLocale : public testing::Environment {
public:
    void SetUp() override
    {
        // The scales read and the tests write the user defaults: keep them
        // in a folder of this run, never in the user's own.
        char folder[] = "/tmp/zk-ui-tests-XXXXXX";
        if (mkdtemp(folder))
            folder_ = folder;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        ZKGanttScale::setPreferredDayOfTheWeekOffsetForTesting(1);
    }
    void TearDown() override
    {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
};
const auto* const environment = testing::AddGlobalTestEnvironment(new EnglishLocale);

SystemDate civil(int year, int month, int day, int hour = 0, int minute = 0)
{
    DateComponents c;
    c.year = year, c.month = month, c.day = day, c.hour = hour, c.minute = minute;
    return *Calendar::cachedCalendar().dateFromComponents(c);
}

Ref<ZKDateTime> date(int year, int month, int day, int hour = 0, int minute = 0)
{
    return make<ZKDateTime>(civil(year, month, day, hour, minute));
}

std::string text(const std::vector<std::string>& tokens, SystemDate when)
{
    std::string format;
    for (const std::string& t : tokens)
        format += t;
    return ZKDateRangeFormatter(format).stringForObjectValue(when);
}

class FiscalYears {
public:
    FiscalYears(int startMonth, bool labeledByStart)
    {
        ZKGanttScaleYears::setFiscalYearsEnabled(true);
        ZKGanttScaleYears::setFiscalYearStartingMonth(startMonth);
        ZKGanttScaleYears::setFiscalYearLabeledByStartingYear(labeledByStart);
    }
    ~FiscalYears() { ZKGanttScaleYears::setFiscalYearsEnabled(false); }
};

TEST(DateRangeFormatter, TokensOfEveryKind)
{
    EXPECT_EQ(text({"%[zkmmm]", "' '", "%[zkf]", "' - '", "%[zkMMM]", "' '", "%[zke]"}, civil(2009, 9, 21)),
              "Sep 21 - Sep 27");
    EXPECT_EQ(text({"%[zkqqq]", "' '", "yyyy"}, civil(2009, 9, 26)), "Qtr 3 2009");
    EXPECT_EQ(text({"yy"}, civil(2005, 6, 1)), "05");
    EXPECT_EQ(text({"%[zkW]"}, civil(2009, 2, 15)), "7");   // 45 days into the quarter
    EXPECT_EQ(text({"%[zkWW]"}, civil(2009, 2, 15)), "07");
    EXPECT_EQ(text({"%[zkq]", "' '", "%[zkqq]", "' '", "%[zkqqqq]"}, civil(2009, 11, 2)), "4 Q4 Quarter 4");
    EXPECT_EQ(text({"%[zkdd]"}, civil(2009, 9, 30)), "01");  // the next day
    EXPECT_EQ(text({"%[zkzzz]", "'-'", "%[zkZZZ]"}, civil(2009, 8, 10)), "Jul-Sep");
    EXPECT_EQ(text({"yyy"}, civil(2009, 8, 10)), "092009");  // "yy", then a literal "y"
    EXPECT_EQ(text({"MMM d"}, civil(2009, 8, 10)), "Aug 10");
    EXPECT_EQ(text({}, civil(2009, 8, 10)), "");
}

TEST(DateRangeFormatter, FiscalYearsNumberQuartersAndYears)
{
    FiscalYears fiscal(10, false);  // from October, named by the year they end in
    EXPECT_EQ(text({"%[zkq]", "' '", "yyyy"}, civil(2009, 9, 26)), "4 2009");
    EXPECT_EQ(text({"%[zkq]", "' '", "yyyy"}, civil(2009, 10, 15)), "1 2010");
}

TEST(DateRangeFormatter, BadTokensStopTheParseWithAnError)
{
    ZKDateRangeFormatter formatter;
    Error error;
    EXPECT_FALSE(formatter.setFormatString("MMM%[zkQQ]d", &error));
    EXPECT_EQ(error.domain, "Date Format Parsing");
    EXPECT_EQ(error.localizedDescription, "Unable to parse found format: QQ");
    EXPECT_EQ(formatter.formatString(), "MMM%[zkQQ]d");
    EXPECT_EQ(formatter.chunkDescriptions(), (std::vector<std::string>{"NULL MMM"}));
    EXPECT_FALSE(formatter.setFormatString("%[zk]"));
    EXPECT_FALSE(formatter.setFormatString("%[zkmmm"));
    EXPECT_TRUE(formatter.setFormatString("%[zkmmm]' 'yyyy"));
    EXPECT_EQ(formatter.chunkDescriptions(),
              (std::vector<std::string>{"beginningOfWeekMonthForDate: mmm", "NULL ' '", "yearStringForDate: yyyy"}));
}

TEST(DefaultHeaderFormats, FollowTheLocalesPatterns)
{
    using Tokens = std::vector<std::string>;
    auto us = defaultHeaderFormatTokens("M/d/yy", "h:mm a", "en");
    EXPECT_EQ(us["DayHeaderFormats"], (Tokens{"MMM", "' '", "d"}));
    EXPECT_EQ(us["WeekHeaderFormats"], (Tokens{"%[zkmmm]", "' '", "%[zkf]", "' - '", "%[zkMMM]", "' '", "%[zke]"}));
    EXPECT_EQ(us["MonthHeaderFormats"], (Tokens{"MMM", "' '", "yyyy"}));
    EXPECT_EQ(us["QuarterHeaderFormats"], (Tokens{"%[zkqqq]", "' '", "yyyy"}));
    EXPECT_EQ(us["YearHeaderFormats"], (Tokens{"yyyy"}));
    EXPECT_EQ(us["HourHeaderFormats"], (Tokens{"h", "':'", "mm", "' '", "a"}));
    EXPECT_EQ(us["MinuteHeaderFormats"], us["HourHeaderFormats"]);

    auto german = defaultHeaderFormatTokens("dd.MM.yy", "HH:mm", "de");
    EXPECT_EQ(german["DayHeaderFormats"], (Tokens{"d", "' '", "MMM"}));
    EXPECT_EQ(german["WeekHeaderFormats"][0], "%[zkf]");
    EXPECT_EQ(german["HourHeaderFormats"], (Tokens{"HH", "':'", "mm"}));

    auto mixed = defaultHeaderFormatTokens("M/d-yy", "HH:mm:ss", "en");
    EXPECT_EQ(mixed["DayHeaderFormats"], (Tokens{"M", "'/'", "d", "' '", "yy"}));
    EXPECT_EQ(mixed["HourHeaderFormats"], (Tokens{"kk", "':'", "mm"}));  // seconds are not offered

    auto trailing = defaultHeaderFormatTokens("d.M.", "'um' H.mm.", "de");
    EXPECT_EQ(trailing["HourHeaderFormats"], (Tokens{"'um '", "H", "'.'", "mm"}));

    EXPECT_EQ(defaultHeaderFormatTokens("G y/M/d", "HH:mm", "en")["DayHeaderFormats"], (Tokens{"MMM", "' '", "d"}));
    EXPECT_EQ(defaultHeaderFormatTokens("y/M/d", "HH:mm", "ja")["DayHeaderFormats"], (Tokens{"MMMM", "' '", "d\u65E5"}));
}

TEST(GanttScales, TheListNamesAndDayWidths)
{
    const auto& scales = ZKGanttScale::scales();
    ASSERT_EQ(scales.size(), 8u);
    EXPECT_EQ(ZKGanttScale::scaleNamed("Year"), ZKGanttScale::yearScale());
    EXPECT_EQ(ZKGanttScale::scaleNamed("Years"), nullptr);
    EXPECT_EQ(ZKGanttScale::scaleNamed("day"), nullptr);
    auto widths = ZKGanttScale::defaultScaleNameToDayWidthDictionary();
    EXPECT_EQ(widths["Minute"], 21600);
    EXPECT_EQ(widths["Automatic"], 45);
    EXPECT_EQ(widths["Hour"], 21960);
    EXPECT_DOUBLE_EQ(widths["Year"], 0.7874999865889549);
    EXPECT_EQ(ZKGanttScale::weekScale()->scaleMaximumDayWidth(), 90);
    EXPECT_EQ(ZKGanttScale::dayScale()->minimumDayWidth(), 10);
    EXPECT_EQ(ZKGanttScale::hourScale()->minimumDayWidth(), 240);
    EXPECT_DOUBLE_EQ(ZKGanttScale::automaticScale()->minimumDayWidth(), 0.17499999701976776);
    EXPECT_FALSE(ZKGanttScale::quarterScale()->shouldDrawWeekends());
    EXPECT_TRUE(ZKGanttScale::dayScale()->shouldDrawWeekends());
}

// Every scale's default header for the sample date, 26 September 2009 at
// 12:59:59, in US English.
TEST(GanttScales, HeaderFormatsOfEveryScale)
{
    struct Case { ZKGanttScale* scale; const char* header; } cases[] = {
        {ZKGanttScale::minuteScale(), "12:59\u202FPM"},
        {ZKGanttScale::hourScale(), "12:59\u202FPM"},
        {ZKGanttScale::dayScale(), "Sep 26"},
        {ZKGanttScale::weekScale(), "Sep 21 - Sep 27"},
        {ZKGanttScale::monthScale(), "Sep 2009"},
        {ZKGanttScale::quarterScale(), "Qtr 3 2009"},
        {ZKGanttScale::yearScale(), "2009"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scale->sampleHeaderString(), c.header) << c.scale->scaleName();
    EXPECT_EQ(ZKGanttScale::dayScale()->summaryScale(), nullptr);
}

TEST(GanttScales, AStoredSummaryRowAddsTheNextCoarserScale)
{
    auto& defaults = UserDefaults::standardUserDefaults();
    auto pair = [](const char* name, std::vector<std::string> tokens) {
        ValueArray values;
        for (auto& t : tokens)
            values.emplace_back(t);
        return Value(ValueArray{Value(std::string(name)), Value(values)});
    };
    defaults.setObject(Value(ValueArray{pair("Week", {"'Week of '", "MMM d"}), pair("Day", {"EEE"})}), "DayHeaderFormats");
    ZKGanttScale* day = ZKGanttScale::dayScale();
    ASSERT_NE(day->summaryDateFormatter(), nullptr);
    EXPECT_EQ(day->summaryScale(), ZKGanttScale::weekScale());
    EXPECT_EQ(day->sampleHeaderString(), "Sat");
    defaults.setObject(Value(ValueArray{pair("Year", {"yyyy"}), pair("Year", {"yy"})}), "YearHeaderFormats");
    EXPECT_EQ(ZKGanttScale::yearScale()->summaryScale(), nullptr);  // nothing coarser
    defaults.removeObjectForKey("DayHeaderFormats");
    defaults.removeObjectForKey("YearHeaderFormats");
    EXPECT_EQ(day->summaryDateFormatter(), nullptr);
    EXPECT_EQ(day->sampleHeaderString(), "Sep 26");
}

TEST(GanttScales, UnitStartsAndNextUnits)
{
    auto same = [](const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b) {
        return a && b && a->nsDate().timeIntervalSinceReferenceDate == b->nsDate().timeIntervalSinceReferenceDate;
    };
    ZKGanttScale* week = ZKGanttScale::weekScale();
    EXPECT_TRUE(same(week->startDateForDate(date(2009, 9, 27, 15).get()), date(2009, 9, 21)));  // a Sunday
    EXPECT_TRUE(same(week->startDateForDate(date(2009, 9, 21, 15).get()), date(2009, 9, 21)));  // a Monday
    EXPECT_TRUE(same(ZKGanttScale::minuteScale()->startDateForDate(date(2009, 9, 21, 10, 17).get()->dateByAddingTimeInterval(42).get()),
                     date(2009, 9, 21, 10, 17)));
    EXPECT_TRUE(same(ZKGanttScale::monthScale()->nextDateAfterDate(date(2009, 1, 1).get()), date(2009, 2, 1)));
    EXPECT_EQ(ZKGanttScale::dayScale()->startDateForDate(nullptr), nullptr);
    for (auto [month, start] : {std::pair{2, 1}, std::pair{5, 4}, std::pair{8, 7}, std::pair{12, 10}})
        EXPECT_TRUE(same(ZKGanttScale::quarterScale()->startDateForDate(date(2020, month, 15).get()), date(2020, start, 1)));
    FiscalYears fiscal(4, true);
    EXPECT_TRUE(same(ZKGanttScale::quarterScale()->startDateForDate(date(2020, 2, 15).get()), date(2020, 1, 1)));
    EXPECT_TRUE(same(ZKGanttScale::quarterScale()->startDateForDate(date(2020, 5, 15).get()), date(2020, 4, 1)));
    EXPECT_TRUE(same(ZKGanttScale::yearScale()->startDateForDate(date(2020, 2, 15).get()), date(2019, 4, 1)));
    FiscalYears february(2, true);
    EXPECT_TRUE(same(ZKGanttScale::quarterScale()->startDateForDate(date(2020, 1, 15).get()), date(2019, 11, 1)));
}

TEST(GanttScales, UnitsAcrossAClockChangeFollowTheWallClock)
{
    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Europe/Berlin"));
    // Clocks go forward on Sunday 29 March 2020 at 2:00.
    Ref<ZKDateTime> day = ZKGanttScale::dayScale()->startDateForDate(date(2020, 3, 29, 12).get());
    Ref<ZKDateTime> next = ZKGanttScale::dayScale()->nextDateAfterDate(day.get());
    EXPECT_EQ(next->nsDate().timeIntervalSinceReferenceDate - day->nsDate().timeIntervalSinceReferenceDate, 23 * 3600);
    Ref<ZKDateTime> hour = ZKGanttScale::hourScale()->nextDateAfterDate(date(2020, 3, 29, 1).get());
    EXPECT_EQ(hour->hour(), 3);  // 2:00 does not exist that night
    Ref<ZKDateTime> weekStart = ZKGanttScale::weekScale()->startDateForDate(date(2020, 3, 29, 12).get());
    EXPECT_EQ(weekStart->nsDate().timeIntervalSinceReferenceDate, civil(2020, 3, 23).timeIntervalSinceReferenceDate);
    Calendar::setCachedCalendarTimeZone("UTC");
}

struct FixedView : ZKVisualScaleDelegate {
    Ref<ZKDateTime> zero;
    Ref<ZKSchedule> schedule;
    void updateVisualScaleIfNecessary(ZKVisualScale& scale) override
    {
        scale.setZeroDate(zero);
        scale.setSchedule(schedule);
    }
    std::pair<double, double> xPositionLimitForVisualScale(ZKVisualScale&) override { return {-1e6, 2e6}; }
};

TEST(VisualScale, PositionsCountWorkingTimeAndSkipTheWeekend)
{
    FixedView view;
    view.zero = date(2009, 9, 21, 8);  // Monday 8:00
    view.schedule = ZKSchedule::standardWorkHours();
    auto scale = make<ZKVisualScale>();
    scale->setDelegate(&view);
    scale->setTimeIntervalPerPixel(3600);
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 22, 8)), 8);     // Tuesday 8:00
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 26, 10)), 40);   // Saturday: the end of Friday's work
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 28, 9)), 41);    // over the weekend
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 18, 16)), -1);   // the Friday before
    // Walking on from a known position gives the same answer.
    double x = scale->xPositionForDate(*date(2009, 9, 22, 8));
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 28, 9), x, date(2009, 9, 22, 8).get()), 41);
    EXPECT_EQ(scale->xPositionForDate(*ZKDateTime::distantFuture()), 1e6);

    view.schedule = nullptr;  // every hour counts
    EXPECT_EQ(scale->xPositionForDate(*date(2009, 9, 22, 8)), 24);
    Ref<ZKDateTime> back = scale->dateForX(24);
    EXPECT_EQ(back->nsDate().timeIntervalSinceReferenceDate, civil(2009, 9, 22, 8).timeIntervalSinceReferenceDate);
}

TEST(VisualScale, ReadableDatesSnapToTheZoom)
{
    FixedView view;
    view.zero = date(2009, 9, 21, 0);
    auto scale = make<ZKVisualScale>();
    scale->setDelegate(&view);
    auto snapped = [&](double pixelsPerHour, SystemDate when) {
        scale->setTimeIntervalPerPixel(3600 / pixelsPerHour);
        double x = scale->xPositionForDate(*make<ZKDateTime>(when));
        Ref<ZKDateTime> d = scale->prettyDateForX(x, true);
        return d->nsDate().timeIntervalSinceReferenceDate;
    };
    EXPECT_EQ(snapped(4, civil(2009, 9, 22, 10, 17).dateByAddingTimeInterval(40)),
              civil(2009, 9, 22, 10, 15).timeIntervalSinceReferenceDate);
    EXPECT_EQ(snapped(1.5, civil(2009, 9, 22, 10, 31)), civil(2009, 9, 22, 11).timeIntervalSinceReferenceDate);
    EXPECT_EQ(snapped(0.02, civil(2009, 9, 24, 10, 31)), civil(2009, 9, 20).timeIntervalSinceReferenceDate);  // the Sunday
}

TEST(GanttScales, AutomaticPicksTheFinestScaleWhoseHeadersFit)
{
    FixedView view;
    view.zero = date(2009, 9, 21);
    auto scale = make<ZKVisualScale>();
    scale->setDelegate(&view);
    scale->setZeroDate(view.zero);  // as the view sets it before asking
    Font font = Font::userFont(11);
    auto* automatic = ZKGanttScale::automaticScale();
    ZKGanttScale::dayScale()->headerFormatsDidChange();  // empties the cache
    scale->setTimeIntervalPerPixel(86400.0 / 90);  // 90 pixels a day: "Sep 26" fits in a day
    EXPECT_EQ(automatic->drawingScaleForVisualScale(*scale, &font), ZKGanttScale::dayScale());
    scale->setTimeIntervalPerPixel(86400.0 / 10);  // 70 pixels a week
    EXPECT_EQ(automatic->drawingScaleForVisualScale(*scale, &font), ZKGanttScale::monthScale());
    scale->setTimeIntervalPerPixel(86400.0 / 0.001);  // even a year is narrower than its label
    EXPECT_EQ(automatic->drawingScaleForVisualScale(*scale, &font), ZKGanttScale::yearScale());
    EXPECT_EQ(automatic->drawingScaleForVisualScale(*scale, nullptr), ZKGanttScale::yearScale());  // cached
    scale->setTimeIntervalPerPixel(86400.0 / 33);
    EXPECT_EQ(automatic->drawingScaleForVisualScale(*scale, nullptr), ZKGanttScale::dayScale());  // no style
    EXPECT_EQ(ZKGanttScale::weekScale()->drawingScaleForVisualScale(*scale, &font), ZKGanttScale::weekScale());
}

} // namespace
