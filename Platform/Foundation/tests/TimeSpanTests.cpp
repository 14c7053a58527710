#include "Platform/Foundation/VFTimeSpan.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

// The formatter as duration archives use it.
VFTimeSpanFormatter archiveFormatter()
{
    VFTimeSpanFormatter f;
    f.setUseVerboseFormat(false);
    f.setShouldReturnNumber(false);
    f.setUsesArchiveUnitStrings(true);
    f.setDisplayUnmodifiedTimeSpan(true);
    f.setAllowsElapsedUnits(true);
    return f;
}

VFTimeSpan span(float y, float mo, float w, float d, float h, float m, float s, bool elapsed)
{
    VFTimeSpan t;
    t.setYears(y);
    t.setMonths(mo);
    t.setWeeks(w);
    t.setDays(d);
    t.setHours(h);
    t.setMinutes(m);
    t.setSeconds(s);
    t.setElapsed(elapsed);
    return t;
}

} // namespace

TEST(VFTimeSpanFormatter, ArchiveTextsReadBackToTheSameCountsAndFlag)
{
    const VFTimeSpanFormatter f = archiveFormatter();
    const struct {
        VFTimeSpan span;
        const char* text;
    } cases[] = {
        {span(0, 0, 0, 3, 0, 0, 0, true), "3ed"},
        {span(1, 2, 3, 4, 5, 6, 7, true), "1ey 2emo 3ew 4ed 5eh 6em 7es"},
        {span(0, 0, 0, -2, -1, 0, 0, true), "-2ed -1eh"},
        {span(0, 0, 0, 0, 2, 30, 0, false), "2h 30m"},
        {span(0, 0, 0, 0, 0, 0, 28800, false), "28800s"},
        {span(0, 0, 0, 0.1f, 0, 0, 1e-7f, true), "0.1ed 0.0000001es"},
        {span(0, 0, 0, 0, 0, 0, 3.4028235e38f, false), "340282346638528859811704183484516925440s"},
        {span(0, 0, 0, 0, 0, 0, 0, true), "0es"},
        {span(0, 0, 0, 0, 0, 0, 0, false), "0s"},
    };
    for (const auto& c : cases) {
        std::string text = f.stringForObjectValue(c.span);
        EXPECT_EQ(text, c.text);
        std::string why;
        std::optional<VFTimeSpan> back = f.timeSpanValueForString(text, &why);
        ASSERT_TRUE(back) << text << ": " << why;
        EXPECT_TRUE(*back == c.span) << text;
        // No comma and no capital S or F: dependency texts embed these.
        EXPECT_EQ(text.find_first_of(",SF"), std::string::npos);
    }
}

TEST(VFTimeSpanFormatter, SecondsReadAsWorkingSecondsInSinglePrecision)
{
    const VFTimeSpanFormatter f = archiveFormatter();
    const std::pair<const char*, float> cases[] = {{"28800s", 28800}, {"16777217s", 16777216}, {" 90s ", 90}};
    for (const auto& [text, seconds] : cases) {
        std::optional<VFTimeSpan> t = f.timeSpanValueForString(text);
        ASSERT_TRUE(t) << text;
        EXPECT_FALSE(t->elapsed());
        EXPECT_EQ(t->seconds(), seconds);
        EXPECT_EQ(t->floatValueInSeconds(), seconds);
    }
    EXPECT_EQ(f.stringForObjectValue(Value(28800)), "28800s");
}

TEST(VFTimeSpanFormatter, RefusesWhatItCannotReadWithAReason)
{
    VFTimeSpanFormatter f = archiveFormatter();
    for (const char* text : {"", "  ", "d", "2", "2x", "2e", "2e5s", "2ed 3h", "2d 3d", "1.2.3s", "2D", "s2",
                             "99999999999999999999999999999999999999999s", "2d,3h"}) {
        std::string why;
        EXPECT_FALSE(f.timeSpanValueForString(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    f.setAllowsElapsedUnits(false);
    EXPECT_FALSE(f.timeSpanValueForString("2ed"));
    EXPECT_TRUE(f.timeSpanValueForString("2d"));
}

TEST(VFTimeSpan, LengthInSecondsFollowsElapsedOrWorkingUnits)
{
    EXPECT_EQ(span(1, 1, 1, 1, 1, 1, 1, true).floatValueInSeconds(),
              float(365 * 86400 + 30 * 86400 + 7 * 86400 + 86400 + 3600 + 60 + 1));
    EXPECT_EQ(span(1, 1, 1, 1, 1, 1, 1, false).floatValueInSeconds(),
              float((1920 + 160 + 40 + 8 + 1) * 3600 + 60 + 1));
    VFTimeSpanFormatter f;
    f.setHoursPerDay(7.5f);
    VFTimeSpan working(f);
    working.setDays(2);
    EXPECT_EQ(working.floatValueInSeconds(), 15.0f * 3600);
}

TEST(VFTimeSpanFormatter, DisplayFormSpreadsTheLengthOverTheShownUnits)
{
    VFTimeSpanFormatter f;  // days, hours and minutes shown; 8-hour days
    EXPECT_EQ(f.stringForObjectValue(Value(8 * 3600 + 5400)), "1d 1h 30m");
    EXPECT_EQ(f.stringForObjectValue(Value(0)), "0m");
    f.setDisplayMinutes(false);
    f.setRoundingInterval(0.25f);
    EXPECT_EQ(f.stringForObjectValue(Value(3600 + 20 * 60)), "1.25h");
    f.setUseVerboseFormat(true);
    f.setAllowsElapsedUnits(true);
    EXPECT_EQ(f.stringForObjectValue(span(0, 0, 0, 3, 0, 0, 0, true)), "3 elapsed days");
    std::optional<VFTimeSpan> t = f.timeSpanValueForString("3 elapsed days 1 elapsed hour");
    ASSERT_TRUE(t);
    EXPECT_TRUE(*t == span(0, 0, 0, 3, 1, 0, 0, true));
    t = f.timeSpanValueForString("2.5");  // a bare number is hours
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hours(), 2.5f);
}
