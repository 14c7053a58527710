#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace zk;

namespace {

class ScopedZone {
public:
    explicit ScopedZone(const std::string& zone) : previous_(Calendar::cachedCalendar().timeZoneName())
    {
        EXPECT_TRUE(Calendar::setCachedCalendarTimeZone(zone)) << zone;
    }
    ~ScopedZone() { Calendar::setCachedCalendarTimeZone(previous_); }

private:
    std::string previous_;
};

// One row of zone_days.csv, made by make_zone_days.py with Python's zoneinfo.
struct ZoneDay {
    std::string zone;
    int64_t instant;     // seconds since 2001-01-01 UTC
    int64_t dayNumber;
    int64_t weekday;
    int64_t timeOfDay;   // wall clock
    int64_t dayStart;    // first instant of the local date
    int64_t dayLength;   // to the first instant of the next date that exists
};

std::vector<ZoneDay> loadZoneDays()
{
    std::ifstream in(std::string(ZK_TEST_DATA_DIR) + "/zone_days.csv");
    std::vector<ZoneDay> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("zone,", 0) == 0)
            continue;
        std::istringstream fields(line);
        ZoneDay row;
        std::string field;
        std::getline(fields, row.zone, ',');
        int64_t* numbers[] = {&row.instant, &row.dayNumber, &row.weekday, &row.timeOfDay, &row.dayStart, &row.dayLength};
        for (int64_t* number : numbers) {
            std::getline(fields, field, ',');
            *number = std::stoll(field);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(DayNumberZoneTest, AgreesWithPythonZoneinfo)
{
    const std::vector<ZoneDay> rows = loadZoneDays();
    ASSERT_GT(rows.size(), 100u);
    std::map<std::string, std::vector<ZoneDay>> byZone;
    for (const ZoneDay& row : rows)
        byZone[row.zone].push_back(row);

    for (const auto& [zone, zoneRows] : byZone) {
        ScopedZone scoped(zone);
        for (const ZoneDay& row : zoneRows) {
            SCOPED_TRACE(zone + " at " + std::to_string(row.instant));
            const SystemDate instant(double(row.instant));
            const auto date = make<ZKDateTime>(instant);
            EXPECT_EQ(date->dayNumber(), row.dayNumber);
            EXPECT_EQ(date->weekday(), row.weekday);
            EXPECT_EQ(date->timeOfDay(), double(row.timeOfDay));
            EXPECT_EQ(dateWithBeginningOfDay(instant), SystemDate(double(row.dayStart)));
            EXPECT_EQ(timeIntervalSinceBeginningOfDay(instant), double(row.instant - row.dayStart));
            EXPECT_EQ(dateWithDayNumber(row.dayNumber), SystemDate(double(row.dayStart)));
            EXPECT_EQ(dateWithBeginningOfNextDay(instant), SystemDate(double(row.dayStart + row.dayLength)));
            EXPECT_EQ(dayNumber(dateWithDayNumber(row.dayNumber)), row.dayNumber);
            // The date made back from its numbers is the same instant unless
            // its wall-clock time occurs twice (then the earlier one).
            const SystemDate back = make<ZKDateTime>(row.dayNumber, double(row.timeOfDay))->nsDate();
            EXPECT_LE(back, instant);
            EXPECT_EQ(timeOfDay(back), double(row.timeOfDay));
        }
    }
}

TEST(DayNumberZoneTest, DaysBeginAtTheirFirstInstantWhereClocksSkipMidnight)
{
    // Clocks moved from 00:00 to 01:00 on these days; the day begins at 01:00
    // and its neighbours keep consecutive day numbers.
    struct Case {
        const char* zone;
        int64_t year, month, day;
    };
    const Case cases[] = {
        {"America/Santiago", 2023, 9, 3},
        {"Asia/Beirut", 2023, 3, 26},
        {"America/Havana", 2023, 3, 12},
    };
    for (const Case& c : cases) {
        ScopedZone scoped(c.zone);
        const Calendar& calendar = Calendar::cachedCalendar();
        const int64_t n = Calendar::daysFromCivil(c.year, c.month, c.day);
        DateComponents noon;
        noon.year = c.year;
        noon.month = c.month;
        noon.day = c.day;
        noon.hour = 12;
        const SystemDate midday = *calendar.dateFromComponents(noon);
        const SystemDate start = dateWithBeginningOfDay(midday);
        EXPECT_EQ(calendar.wallClockSecondsOfDay(start), 3600) << c.zone;
        EXPECT_EQ(dayNumber(midday), n) << c.zone;
        EXPECT_EQ(dayNumber(start), n) << c.zone;
        EXPECT_EQ(dayNumber(start.dateByAddingTimeInterval(-1)), n - 1) << c.zone;
        EXPECT_EQ(dateWithDayNumber(n), start) << c.zone;
        EXPECT_EQ(dateWithBeginningOfNextDay(dateWithDayNumber(n - 1)), start) << c.zone;
        EXPECT_EQ(dateWithDayNumber(n + 1).timeIntervalSinceDate(start), 82800) << c.zone;
        // 24:00 of the day before is the first instant of the day.
        EXPECT_EQ(make<ZKDateTime>(n - 1, 86400.0)->nsDate(), start) << c.zone;
    }
}
