#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"

#include <gtest/gtest.h>

using namespace zk;

TEST(MSPIMPPExtension, DurationsAndTimeSpans)
{
    const std::pair<int64_t, const char*> durations[] = {{4800, "8:00:00"}, {605, "1:00:30"}, {-5, "0:00:00"}, {0, "0:00:00"}};
    for (auto [count, text] : durations)
        EXPECT_EQ(stringWithDuration(count), text) << count;
    EXPECT_EQ(stringWithTimeSpan(5430000000), "1:30:30");
    EXPECT_EQ(stringWithDurationTimeSpan(5430000000), "PT1H30M30S");
    EXPECT_EQ(stringWithDurationTimeSpan(-1), "PT0H00M00S");
    EXPECT_EQ(stringWithDurationTimeSpan(360000000000), "PT100H00M00S");
}

TEST(MSPIMPPExtension, ByteDumps)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(stringWithBytes(bytes, 5, 2), "01020304 05");
    EXPECT_EQ(stringWithBytes(bytes, 5, 1), "12345");
    EXPECT_EQ(stringWithBytes(bytes, 5, 3), "");
    const uint8_t text[] = {'a', 0xE9};
    EXPECT_EQ(stringWithBytes(text, 2, 0), "a\xC3\xA9");
}

TEST(MSPIMPPExtension, DatesInUTC)
{
    EXPECT_EQ(stringWithDateTime(getMPPEpoch()), "1983-12-31T00:00:00");
    EXPECT_EQ(&dateToStringFormatter(), &dateToStringFormatter());
    EXPECT_EQ(stringWithDateTime(getMPPEpoch().dateByAddingTimeInterval(86400 + 8 * 3600 + 59.9)), "1984-01-01T08:00:59");
}

TEST(MSPIMPPExtension, DateFromComponentsInTheUsersZone)
{
    // The tests run with TZ=UTC; month 0 of 1984 is December 1983.
    DateComponents c;
    c.year = 1984;
    c.month = 0;
    c.day = 31;
    c.hour = 8;
    std::optional<SystemDate> date = dateWithDateComponents(c);
    ASSERT_TRUE(date);
    EXPECT_EQ(stringWithDateTime(*date), "1983-12-31T08:00:00");
    c.year = int64_t(1) << 40;
    EXPECT_FALSE(dateWithDateComponents(c));
}
