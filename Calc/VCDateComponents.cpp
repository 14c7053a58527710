#include "Calc/VCDateComponents.h"

#include "Calc/VCLocalTimeZone.h"

#include <date/tz.h>

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Beyond these the result leaves the years 1 to 9999 whatever the date, and
// the sums below stay far from overflowing.
constexpr int64_t maxYears = 10000;
constexpr int64_t maxMonths = maxYears * 12;
constexpr int64_t maxDays = maxYears * 366;
constexpr double maxSeconds = maxDays * 86400.0;

// Unix seconds of 0001-01-01 and 9999-12-31 23:59:59 UTC.
constexpr double earliestUnixTime = -62135596800.0;
constexpr double latestUnixTime = 253402300799.0;

int64_t floorDivide(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

VCDateComponents VCDateComponents::negated() const
{
    return {-years, -months, -weeksOfMonth, -days, -hours, -minutes, -seconds};
}

std::optional<SystemDate> dateByAddingComponents(const VCDateComponents& c, SystemDate toDate)
{
    double unixTime = toDate.unixTime();
    if (!std::isfinite(unixTime) || unixTime < earliestUnixTime || unixTime > latestUnixTime)
        return std::nullopt;
    if (!std::isfinite(c.seconds) || std::fabs(c.seconds) > maxSeconds)
        return std::nullopt;
    auto outside = [](int64_t value, int64_t limit) { return value < -limit || value > limit; };
    if (outside(c.years, maxYears) || outside(c.months, maxMonths) || outside(c.weeksOfMonth, maxDays)
        || outside(c.days, maxDays) || outside(c.hours, maxDays * 24) || outside(c.minutes, maxDays * 1440))
        return std::nullopt;

    double whole = std::floor(unixTime);
    double fraction = unixTime - whole;
    date::sys_seconds instant{std::chrono::seconds(int64_t(whole))};
    const date::time_zone* zone = vcLocalTimeZone();
    date::local_seconds local = zone ? zone->to_local(instant) : date::local_seconds(instant.time_since_epoch());

    date::local_days day = date::floor<date::days>(local);
    auto timeOfDay = local - day;
    date::year_month_day ymd{day};

    int64_t monthIndex = int64_t(int(ymd.year())) * 12 + (unsigned(ymd.month()) - 1) + c.years * 12 + c.months;
    int64_t year = floorDivide(monthIndex, 12);
    if (year < 1 || year > 9999)
        return std::nullopt;
    auto yearMonth = date::year(int(year)) / date::month(unsigned(monthIndex - year * 12 + 1));
    date::day lastDay = (yearMonth / date::last).day();
    // A day past the end of the target month clamps to its last day.
    date::local_days movedDay = date::local_days(yearMonth / std::min(ymd.day(), lastDay))
        + date::days(c.weeksOfMonth * 7 + c.days);
    date::year_month_day movedDate{movedDay};
    if (int(movedDate.year()) < 1 || int(movedDate.year()) > 9999)
        return std::nullopt;

    date::local_seconds movedLocal = movedDay + timeOfDay;
    // A wall-clock time skipped or repeated by a daylight-saving change
    // takes the earlier instant.
    date::sys_seconds moved = zone ? zone->to_sys(movedLocal, date::choose::earliest)
                                   : date::sys_seconds(movedLocal.time_since_epoch());
    double result = double(moved.time_since_epoch().count()) + fraction + double(c.hours) * 3600.0
        + double(c.minutes) * 60.0 + c.seconds;
    if (result < earliestUnixTime || result > latestUnixTime)
        return std::nullopt;
    return SystemDate::fromUnixTime(result);
}

} // namespace zk
