#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace zk;

namespace {

// Instants of the cases, from Python's zoneinfo: seconds since 2001 UTC.
constexpr double kNewYorkSpring2023 = 700297200;   // 2023-03-12 07:00 UTC, -5h -> -4h
constexpr double kNewYorkFall2023 = 720856800;     // 2023-11-05 06:00 UTC, -4h -> -5h

SystemDate utc(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0, int64_t second = 0)
{
    return SystemDate(double(Calendar::daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second));
}

DateComponents ymdhms(int64_t y, int64_t mo, int64_t d, int64_t h = 0, int64_t mi = 0, int64_t s = 0)
{
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return c;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(CalendarTest, CivilDaysAreProlepticGregorianFrom2001)
{
    struct Case {
        int64_t y, m, d, days;
    };
    const Case cases[] = {
        {2001, 1, 1, 0},        {2000, 12, 31, -1},  {2000, 2, 29, -307}, {2001, 3, 1, 59},
        {1970, 1, 1, -11323},   {2, 5, 1, -730000},  {3999, 9, 4, 730000},
        {1582, 10, 4, -152761}, {0, 1, 1, -730851},  {-1, 12, 31, -730852},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Calendar::daysFromCivil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        const auto civil = Calendar::civilFromDays(c.days);
        EXPECT_EQ(civil.year, c.y);
        EXPECT_EQ(civil.month, c.m);
        EXPECT_EQ(civil.day, c.d);
    }
    // Consecutive days stay consecutive over the whole model range and beyond.
    for (int64_t days = -800000; days < 800000; days += 997) {
        const auto a = Calendar::civilFromDays(days);
        ASSERT_EQ(Calendar::daysFromCivil(a.year, a.month, a.day), days);
        const auto b = Calendar::civilFromDays(days + 1);
        const bool nextDay = b.day == a.day + 1 && b.month == a.month;
        const bool nextMonth = b.day == 1 && a.day == Calendar::daysInMonth(a.year, a.month);
        ASSERT_TRUE(nextDay || nextMonth) << days;
    }
    EXPECT_EQ(Calendar::daysInMonth(1900, 2), 28);
    EXPECT_EQ(Calendar::daysInMonth(2000, 2), 29);
}

TEST(CalendarTest, ComponentsFollowTheZone)
{
    const Calendar berlin("Europe/Berlin");
    const DateComponents c = berlin.components(SystemDate(utc(2023, 3, 26, 1, 30).timeIntervalSinceReferenceDate + 0.25));
    EXPECT_EQ(c.year, 2023);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 26);
    EXPECT_EQ(c.hour, 3);  // after the change at 01:00 UTC: +2h
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.second, 0);
    EXPECT_EQ(c.nanosecond, 250000000);
    EXPECT_EQ(c.weekday, 0);  // a Sunday

    const Calendar newYork("America/New_York");
    const DateComponents d = newYork.components(utc(2001, 1, 1, 4, 59, 59));
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.hour, 23);
    EXPECT_EQ(newYork.localDay(utc(2001, 1, 1, 4, 59, 59)), -1);
    EXPECT_EQ(newYork.localDay(utc(2001, 1, 1, 5)), 0);
    EXPECT_EQ(newYork.secondsFromGMT(utc(2023, 7, 1)), -4 * 3600);
    EXPECT_EQ(newYork.secondsFromGMT(utc(2023, 1, 1)), -5 * 3600);
}

TEST(CalendarTest, UnknownZoneGivesUTC)
{
    EXPECT_FALSE(Calendar::isKnownTimeZone("Mars/Olympus_Mons"));
    EXPECT_FALSE(Calendar::isKnownTimeZone(""));
    EXPECT_FALSE(Calendar::isKnownTimeZone("../../etc/passwd"));
    EXPECT_TRUE(Calendar::isKnownTimeZone("Asia/Kolkata"));
    const Calendar unknown("Mars/Olympus_Mons");
    EXPECT_EQ(unknown.timeZoneName(), "UTC");
    EXPECT_EQ(unknown.secondsFromGMT(utc(2023, 7, 1)), 0);
}

TEST(CalendarTest, ComposingNormalisesFieldsLeniently)
{
    const Calendar berlin("Europe/Berlin");
    struct Case {
        DateComponents fields;
        DateComponents same;
    };
    const Case cases[] = {
        {ymdhms(2023, 1, 32), ymdhms(2023, 2, 1)},
        {ymdhms(2023, 3, 0), ymdhms(2023, 2, 28)},
        {ymdhms(2023, 3, -1), ymdhms(2023, 2, 27)},
        {ymdhms(2023, 13, 1), ymdhms(2024, 1, 1)},
        {ymdhms(2023, 0, 1), ymdhms(2022, 12, 1)},
        {ymdhms(2023, 12, 31, 24), ymdhms(2024, 1, 1)},
        {ymdhms(2023, 1, 1, 0, 0, -1), ymdhms(2022, 12, 31, 23, 59, 59)},
        {ymdhms(2023, 1, 1, 0, 90), ymdhms(2023, 1, 1, 1, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(berlin.dateFromComponents(c.fields), berlin.dateFromComponents(c.same))
            << *c.fields.year << "-" << *c.fields.month << "-" << *c.fields.day << " " << *c.fields.hour;

    DateComponents onlyYear;
    onlyYear.year = 2001;
    EXPECT_EQ(berlin.dateFromComponents(onlyYear), SystemDate(-3600));
    DateComponents huge = ymdhms(2001, 1, 1);
    huge.year = 5000000000LL;
    EXPECT_EQ(berlin.dateFromComponents(huge), std::nullopt);
    huge = ymdhms(2001, 1, 1);
    huge.day = INT64_MAX;
    EXPECT_EQ(berlin.dateFromComponents(huge), std::nullopt);
}

TEST(CalendarTest, SkippedAndRepeatedWallTimesFollowThePolicy)
{
    const Calendar newYork("America/New_York");
    using S = SkippedWallTime;
    using R = RepeatedWallTime;
    struct Case {
        DateComponents wallTime;
        WallTimePolicy policy;
        double expected;
    };
    const Case cases[] = {
        // 2:30 on 12 March 2023 does not exist (2:00 -> 3:00).
        {ymdhms(2023, 3, 12, 2, 30), {}, kNewYorkSpring2023 + 1800},             // 3:30 EDT
        {ymdhms(2023, 3, 12, 2, 30), {S::NextValidTime, R::Earlier}, kNewYorkSpring2023},  // 3:00 EDT
        {ymdhms(2023, 3, 12, 1, 59, 59), {}, kNewYorkSpring2023 - 1},
        {ymdhms(2023, 3, 12, 3, 0), {}, kNewYorkSpring2023},
        // 1:30 on 5 November 2023 occurs twice (2:00 EDT -> 1:00 EST).
        {ymdhms(2023, 11, 5, 1, 30), {}, kNewYorkFall2023 - 1800},               // 1:30 EDT
        {ymdhms(2023, 11, 5, 1, 30), {S::MoveForwardByGap, R::Later}, kNewYorkFall2023 + 1800},  // 1:30 EST
        {ymdhms(2023, 11, 5, 2, 0), {S::MoveForwardByGap, R::Later}, kNewYorkFall2023 + 3600},
    };
    for (const Case& c : cases) {
        auto date = newYork.dateFromComponents(c.wallTime, c.policy);
        ASSERT_TRUE(date);
        EXPECT_EQ(date->timeIntervalSinceReferenceDate, c.expected)
            << *c.wallTime.month << "/" << *c.wallTime.day << " " << *c.wallTime.hour << ":" << *c.wallTime.minute;
    }
}

TEST(CalendarTest, FirstInstantOfDayWhereMidnightIsSkipped)
{
    // Santiago moved its clocks from 00:00 to 01:00 on 3 September 2023;
    // Apia skipped 30 December 2011 entirely.
    const Calendar santiago("America/Santiago");
    const int64_t day = Calendar::daysFromCivil(2023, 9, 3);
    const SystemDate first = santiago.firstInstantOfLocalDay(day);
    EXPECT_EQ(first, utc(2023, 9, 3, 4));  // 01:00 -03
    EXPECT_EQ(santiago.localDay(first), day);
    EXPECT_EQ(santiago.localDay(first.dateByAddingTimeInterval(-1)), day - 1);
    EXPECT_EQ(santiago.wallClockSecondsOfDay(first), 3600);

    const Calendar apia("Pacific/Apia");
    const int64_t skipped = Calendar::daysFromCivil(2011, 12, 30);
    EXPECT_EQ(apia.firstInstantOfLocalDay(skipped), apia.firstInstantOfLocalDay(skipped + 1));
    EXPECT_EQ(apia.firstInstantOfLocalDay(skipped + 1).timeIntervalSinceDate(apia.firstInstantOfLocalDay(skipped - 1)),
              86400);
}

TEST(CalendarTest, AddingKeepsWallClockForDaysAndCountsElapsedHours)
{
    const Calendar newYork("America/New_York");
    const SystemDate saturdayNoon = *newYork.dateFromComponents(ymdhms(2023, 3, 11, 12));
    DateComponents oneDay;
    oneDay.day = 1;
    DateComponents day24h;
    day24h.hour = 24;
    EXPECT_EQ(newYork.dateByAddingComponents(oneDay, saturdayNoon), *newYork.dateFromComponents(ymdhms(2023, 3, 12, 12)));
    EXPECT_EQ(newYork.dateByAddingComponents(day24h, saturdayNoon), *newYork.dateFromComponents(ymdhms(2023, 3, 12, 13)));

    DateComponents oneMonth;
    oneMonth.month = 1;
    EXPECT_EQ(newYork.dateByAddingComponents(oneMonth, *newYork.dateFromComponents(ymdhms(2023, 1, 31, 9))),
              *newYork.dateFromComponents(ymdhms(2023, 2, 28, 9)));
    DateComponents mixed;
    mixed.year = 1;
    mixed.weekOfMonth = 2;
    mixed.minute = -30;
    EXPECT_EQ(newYork.dateByAddingComponents(mixed, *newYork.dateFromComponents(ymdhms(2024, 2, 29, 9))),
              *newYork.dateFromComponents(ymdhms(2025, 3, 14, 8, 30)));

    // Landing in the skipped hour moves forward by the gap.
    const SystemDate before = *newYork.dateFromComponents(ymdhms(2023, 3, 11, 2, 30));
    EXPECT_EQ(newYork.dateByAddingComponents(oneDay, before), SystemDate(kNewYorkSpring2023 + 1800));

    DateComponents absurd;
    absurd.year = INT64_MAX;
    EXPECT_EQ(newYork.dateByAddingComponents(absurd, before).timeIntervalSinceReferenceDate,
              Calendar::maxSupportedSeconds);
}

TEST(CalendarTest, DifferenceTakesLargestUnitFirst)
{
    const Calendar newYork("America/New_York");
    auto local = [&](int64_t y, int64_t mo, int64_t d, int64_t h = 0, int64_t mi = 0) {
        return *newYork.dateFromComponents(ymdhms(y, mo, d, h, mi));
    };
    const CalendarUnits dhm = CalendarUnitDay | CalendarUnitHour | CalendarUnitMinute;

    // Across the spring change: two wall-clock days, 47 elapsed hours.
    DateComponents c = newYork.componentsFrom(dhm, local(2023, 3, 11), local(2023, 3, 13));
    EXPECT_EQ(c.day, 2);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 0);
    c = newYork.componentsFrom(CalendarUnitHour, local(2023, 3, 11), local(2023, 3, 13));
    EXPECT_EQ(c.hour, 47);
    EXPECT_FALSE(c.day);

    c = newYork.componentsFrom(dhm, local(2023, 3, 13, 10, 15), local(2023, 3, 11, 12));
    EXPECT_EQ(c.day, -1);  // back to 12 March 10:15, a day of 23 hours
    EXPECT_EQ(c.hour, -21);
    EXPECT_EQ(c.minute, -15);

    const CalendarUnits all = CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfMonth | CalendarUnitDay
                              | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
    c = newYork.componentsFrom(all, local(2023, 1, 31, 10), local(2024, 3, 17, 9, 30));
    EXPECT_EQ(c.year, 1);
    EXPECT_EQ(c.month, 1);      // 2024-02-29 10:00
    EXPECT_EQ(c.weekOfMonth, 2);  // 2024-03-14 10:00
    EXPECT_EQ(c.day, 2);        // 2024-03-16 10:00
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.second, 0);
    EXPECT_EQ(newYork.dateByAddingComponents(c, local(2023, 1, 31, 10)), local(2024, 3, 17, 9, 30));
}

TEST(CalendarTest, OffsetTransitionsAreExact)
{
    const SystemDate from = utc(2023, 1, 1);
    const SystemDate to = utc(2024, 1, 1);
    const std::vector<OffsetTransition> newYork = Calendar("America/New_York").offsetTransitions(from, to);
    const std::vector<OffsetTransition> expectedNewYork = {
        {SystemDate(kNewYorkSpring2023), -18000, -14400},
        {SystemDate(kNewYorkFall2023), -14400, -18000},
    };
    EXPECT_EQ(newYork, expectedNewYork);

    // Two opposite changes 35 days apart (Ramadan).
    const std::vector<OffsetTransition> casablanca = Calendar("Africa/Casablanca").offsetTransitions(from, to);
    const std::vector<OffsetTransition> expectedCasablanca = {
        {SystemDate(700884000), 3600, 0},
        {SystemDate(703908000), 0, 3600},
    };
    EXPECT_EQ(casablanca, expectedCasablanca);

    const std::vector<OffsetTransition> lordHowe = Calendar("Australia/Lord_Howe").offsetTransitions(from, to);
    ASSERT_EQ(lordHowe.size(), 2u);
    EXPECT_EQ(lordHowe[0].offsetAfter - lordHowe[0].offsetBefore, -1800);

    EXPECT_TRUE(Calendar("Asia/Kolkata").offsetTransitions(from, to).empty());
    EXPECT_TRUE(Calendar("UTC").offsetTransitions(utc(1, 1, 1), utc(9999, 1, 1)).empty());
    // Half-open: a change at `to` is not listed, one at `from` is.
    EXPECT_EQ(Calendar("America/New_York").offsetTransitions(SystemDate(kNewYorkSpring2023), SystemDate(kNewYorkFall2023)).size(), 1u);
}

TEST(CalendarTest, SharedCalendarSwapsAndKeepsOldReferencesValid)
{
    const std::string original = Calendar::cachedCalendar().timeZoneName();
    const Calendar& before = Calendar::cachedCalendar();
    const uint64_t generation = Calendar::generation();

    EXPECT_FALSE(Calendar::setCachedCalendarTimeZone("Nowhere/Special"));
    EXPECT_EQ(Calendar::generation(), generation);

    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone("Asia/Kolkata"));
    EXPECT_GT(Calendar::generation(), generation);
    EXPECT_EQ(Calendar::cachedCalendar().timeZoneName(), "Asia/Kolkata");
    EXPECT_EQ(Calendar::cachedCalendar().secondsFromGMT(SystemDate(0)), 19800);
    EXPECT_EQ(before.timeZoneName(), original);  // still a live object

    // Readers on other threads see one calendar or the other, never a torn one.
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([] {
            for (int k = 0; k < 2000; ++k) {
                const int32_t offset = Calendar::cachedCalendar().secondsFromGMT(SystemDate(0));
                ASSERT_TRUE(offset == 19800 || offset == 3600) << offset;
            }
        });
    for (int k = 0; k < 200; ++k)
        Calendar::setCachedCalendarTimeZone(k % 2 ? "Asia/Kolkata" : "Europe/Berlin");
    for (auto& t : readers)
        t.join();

    ASSERT_TRUE(Calendar::setCachedCalendarTimeZone(original));
}

TEST(CalendarTest, SystemZoneComesFromTZ)
{
    {
        ScopedEnv tz("TZ", ":Europe/Berlin");
        EXPECT_EQ(Calendar::systemTimeZoneName(), "Europe/Berlin");
    }
    {
        ScopedEnv tz("TZ", "/usr/share/zoneinfo/America/Havana");
        EXPECT_EQ(Calendar::systemTimeZoneName(), "America/Havana");
    }
    {
        ScopedEnv tz("TZ", "");
        EXPECT_EQ(Calendar::systemTimeZoneName(), "UTC");
    }
}

TEST(CalendarTest, FirstWeekdayComesFromTheLocale)
{
    // Whatever the environment's locale, the answer is a weekday; the C and
    // POSIX locales (used under CTest) start the week on Sunday.
    const int first = Calendar::firstWeekday();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 6);
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcTime = std::getenv("LC_TIME");
    const char* lang = std::getenv("LANG");
    auto isC = [](const char* v) {
        const std::string s = v ? v : "";
        return s.empty() || s == "C" || s == "POSIX" || s == "C.UTF-8" || s == "C.utf8";
    };
    if (isC(lcAll) && isC(lcTime) && isC(lang)) {
        EXPECT_EQ(first, 0);
    }
}
