#pragma once
// Helpers of the date conversion tests: a zone for the shared calendar while
// a test runs, and instants written as UTC fields.

#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {

// Sets the shared calendar's zone and puts the previous one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : previous_(Calendar::cachedCalendar().timeZoneName())
    {
        EXPECT_TRUE(Calendar::setCachedCalendarTimeZone(zone)) << zone;
    }
    ~ZoneScope() { Calendar::setCachedCalendarTimeZone(previous_); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::string previous_;
};

inline SystemDate utc(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0,
                      int64_t second = 0)
{
    const int64_t days = Calendar::daysFromCivil(year, month, day);
    return SystemDate(double(days * 86400 + hour * 3600 + minute * 60 + second));
}

} // namespace zk
