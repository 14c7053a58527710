#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPCalendar.h"

#include <algorithm>
#include <cmath>

namespace zk {

MPPCalendarTime MPPCalendarTime::fromSeconds(double secondsSinceMidnight)
{
    // Seconds are dropped; 86400 becomes 24:00.
    MPPCalendarTime time;
    time.hours = uint8_t(uint32_t(secondsSinceMidnight / 3600));
    time.minutes = uint8_t(uint32_t((secondsSinceMidnight - time.hours * 3600.0) / 60));
    time.totalMinutes = time.hours * 60 + time.minutes;
    return time;
}

MPPCalendarTime MPPCalendarTime::fromTotalMinutes(int32_t minutes)
{
    MPPCalendarTime time;
    time.hours = uint8_t(minutes / 60);
    time.minutes = uint8_t(minutes % 60);
    time.totalMinutes = minutes;
    return time;
}

HNMPPCalendarTimeRange HNMPPCalendarTimeRange::fromSeconds(double start, double end)
{
    return {MPPCalendarTime::fromSeconds(start), MPPCalendarTime::fromSeconds(end)};
}

const std::optional<HNMPPTimeRanges>* HNMPPCalendarWorkWeek::workRangesForDay(int64_t dayType) const
{
    if (dayType < 1 || dayType > 7)
        return nullptr;
    return &days[dayType - 1];
}

void HNMPPCalendarWorkWeek::setWorkRanges(std::optional<HNMPPTimeRanges> ranges, int64_t dayType)
{
    if (dayType < 1 || dayType > 7)
        return;
    days[dayType - 1] = std::move(ranges);
}

} // namespace zk

#include <ctime>

namespace zk {

namespace {

struct LocalFields {
    int64_t dayNumber; // days since 1970-01-01 of the local date
    int weekday;       // 1 Sunday .. 7 Saturday
    int minuteOfDay;
};

LocalFields localFields(SystemDate date)
{
    const auto t = time_t(date.unixTime());
    struct tm fields {};
    localtime_r(&t, &fields);
    struct tm noon = fields;
    noon.tm_hour = 12, noon.tm_min = 0, noon.tm_sec = 0, noon.tm_isdst = -1;
    const time_t utcNoon = timegm(&noon);
    return {int64_t(utcNoon / 86400), fields.tm_wday + 1, fields.tm_hour * 60 + fields.tm_min};
}

uint64_t overlap(int32_t from, int32_t to, int32_t start, int32_t end)
{
    const int32_t minutes = std::min(to, end) - std::max(from, start);
    return minutes > 0 ? uint64_t(minutes) : 0;
}

uint64_t standardDayOverlap(int32_t from, int32_t to)
{
    return overlap(from, to, 8 * 60, 12 * 60) + overlap(from, to, 13 * 60, 17 * 60);
}

} // namespace

uint64_t standardWorkingMinutes(SystemDate from, SystemDate to)
{
    const LocalFields a = localFields(from);
    const LocalFields b = localFields(to);
    // Calendar days between the two dates: the time from 16:00 to 09:00 the
    // next morning spans two days and holds two working hours.
    const int64_t d = b.dayNumber - a.dayNumber;
    if (d < 0)
        return 0;
    uint64_t result = standardDayOverlap(a.minuteOfDay, d != 0 ? 1440 : b.minuteOfDay);
    if (d > 1) {
        int weekday = a.weekday;
        for (int64_t i = 0; i < d - 1; ++i) {
            weekday = weekday % 7 + 1;
            if (weekday != 1 && weekday != 7)
                result += 480;
        }
    }
    if (d > 0)
        result += standardDayOverlap(0, b.minuteOfDay);
    return result;
}

SystemDate standardDateAfterWorkingMinutes(SystemDate from, uint64_t minutes)
{
    const LocalFields start = localFields(from);
    int weekday = start.weekday;
    int32_t minute = start.minuteOfDay;
    double day = from.unixTime() - start.minuteOfDay * 60.0 - std::fmod(from.unixTime(), 60.0);
    static const int32_t kRanges[2][2] = {{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};
    // Whole weeks first, so that long durations cost no walk day by day.
    const uint64_t weeks = minutes / 2400;
    minutes -= weeks * 2400;
    day += double(weeks) * 7 * 86400;
    for (int guard = 0; guard < 4000; ++guard) {
        if (weekday != 1 && weekday != 7) {
            for (const auto& range : kRanges) {
                const int32_t begin = std::max(minute, range[0]);
                if (begin >= range[1])
                    continue;
                const auto available = uint64_t(range[1] - begin);
                if (minutes <= available)
                    return SystemDate::fromUnixTime(day + (begin + int32_t(minutes)) * 60.0);
                minutes -= available;
                minute = range[1];
            }
        }
        day += 86400;
        minute = 0;
        weekday = weekday % 7 + 1;
    }
    return SystemDate::fromUnixTime(day);
}

} // namespace zk
