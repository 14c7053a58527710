#include "Platform/Foundation/Calendar.h"

#include <date/tz.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>

namespace zk {

namespace {

// Seconds between 1970-01-01 and 2001-01-01 (the reference date).
constexpr int64_t kUnixToReference = 978307200;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMaxSeconds = int64_t(Calendar::maxSupportedSeconds);
constexpr int64_t kMaxDays = kMaxSeconds / kSecondsPerDay;

constexpr int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Whole seconds of an instant, clamped to the supported range; NaN is 0.
int64_t clampedWholeSeconds(double t)
{
    if (std::isnan(t))
        return 0;
    if (t >= Calendar::maxSupportedSeconds)
        return kMaxSeconds;
    if (t <= -Calendar::maxSupportedSeconds)
        return -kMaxSeconds;
    return int64_t(std::floor(t));
}

double clampedSeconds(double t)
{
    if (std::isnan(t))
        return 0;
    return std::clamp(t, -Calendar::maxSupportedSeconds, Calendar::maxSupportedSeconds);
}

// 0 = Sunday; day 0 (2001-01-01) is a Monday.
int64_t weekdayOfDays(int64_t days) { return floorMod(days + 1, 7); }

int64_t clampField(int64_t v, int64_t limit) { return std::clamp(v, -limit, limit); }

int computeFirstWeekday()
{
    locale_t loc = newlocale(LC_TIME_MASK, "", locale_t(0));
    if (!loc)
        return 0;
    // glibc counts _NL_TIME_FIRST_WEEKDAY from 1, relative to the weekday of
    // the date _NL_TIME_WEEK_1STDAY (yyyymmdd; usually 19971130, a Sunday).
    int first = static_cast<unsigned char>(nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc)[0]);
    // That item is a number stored in place of the pointer.
    const auto yyyymmdd = unsigned(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc)));
    freelocale(loc);
    if (first < 1 || first > 7)
        return 0;
    int64_t base = 0;  // Sunday unless the locale names another first day
    if (yyyymmdd >= 10000101 && yyyymmdd <= 99991231) {
        int64_t days = Calendar::daysFromCivil(yyyymmdd / 10000, (yyyymmdd / 100) % 100, yyyymmdd % 100);
        base = weekdayOfDays(days);
    }
    return int((base + first - 1) % 7);
}

} // namespace

// The zone's UTC offsets as consecutive periods: offsets[i] holds from
// begins[i] (seconds since the reference date) until begins[i + 1].
// begins[0] is the lowest int64, so every instant has a period. Periods that
// differ only in name or daylight-saving flag are merged.
struct Calendar::ZoneTable {
    std::string name;
    std::vector<int64_t> begins;
    std::vector<int32_t> offsets;
    int32_t minOffset = 0;
    int32_t maxOffset = 0;

    size_t periodIndex(int64_t t) const
    {
        auto it = std::upper_bound(begins.begin(), begins.end(), t);
        return size_t(it - begins.begin()) - 1;
    }
    int32_t offsetAt(int64_t t) const { return offsets[periodIndex(t)]; }

    // The UTC instant (whole seconds since the reference date) of the local
    // wall time L (local seconds since 2001-01-01 00:00).
    int64_t resolve(int64_t L, WallTimePolicy policy) const
    {
        const int64_t lo = L - maxOffset;
        const int64_t hi = L - minOffset;
        size_t first = periodIndex(lo);
        bool found = false;
        int64_t earliest = 0;
        int64_t latest = 0;
        for (size_t j = first; j < begins.size() && begins[j] <= hi; ++j) {
            int64_t u = L - offsets[j];
            bool inside = begins[j] <= u && (j + 1 == begins.size() || u < begins[j + 1]);
            if (!inside)
                continue;
            if (!found)
                earliest = u;
            latest = u;
            found = true;
        }
        if (found)
            return policy.repeated == RepeatedWallTime::Earlier ? earliest : latest;
        // L falls in a gap: find the change whose skipped wall times hold it.
        for (size_t j = first; j + 1 < begins.size() && begins[j] <= hi; ++j) {
            int64_t change = begins[j + 1];
            if (change + offsets[j] <= L && L < change + offsets[j + 1]) {
                if (policy.skipped == SkippedWallTime::NextValidTime)
                    return change;
                return L - offsets[j];
            }
        }
        return L - offsetAt(L);
    }
};

namespace {

std::shared_ptr<const Calendar::ZoneTable> makeUTCTable(std::string name)
{
    auto table = std::make_shared<Calendar::ZoneTable>();
    table->name = std::move(name);
    table->begins.push_back(INT64_MIN);
    table->offsets.push_back(0);
    return table;
}

std::shared_ptr<const Calendar::ZoneTable> makeTable(std::string_view zoneName)
{
    const date::time_zone* zone = nullptr;
    try {
        zone = date::locate_zone(zoneName);
    } catch (const std::exception&) {
        return makeUTCTable("UTC");
    }
    auto table = std::make_shared<Calendar::ZoneTable>();
    table->name = std::string(zoneName);
    const auto start = date::sys_seconds(date::sys_days(date::year(-32000) / 1 / 1));
    const auto stop = date::sys_seconds(date::sys_days(date::year(32000) / 1 / 1));
    auto info = zone->get_info(start);
    table->begins.push_back(INT64_MIN);
    table->offsets.push_back(int32_t(info.offset.count()));
    // The database holds a few hundred changes per zone; the bound only
    // guards against a malformed zone file.
    for (int guard = 0; info.end < stop && guard < 100000; ++guard) {
        info = zone->get_info(info.end);
        int32_t offset = int32_t(info.offset.count());
        if (offset == table->offsets.back())
            continue;
        table->begins.push_back(int64_t(info.begin.time_since_epoch().count()) - kUnixToReference);
        table->offsets.push_back(offset);
    }
    auto [lo, hi] = std::minmax_element(table->offsets.begin(), table->offsets.end());
    table->minOffset = *lo;
    table->maxOffset = *hi;
    return table;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Calendar>, std::less<>> calendars;  // guarded by mutex
    std::atomic<const Calendar*> current{nullptr};
    std::atomic<uint64_t> generation{0};

    // Requires mutex held.
    const Calendar* calendarNamed(std::string_view name)
    {
        auto it = calendars.find(name);
        if (it == calendars.end())
            it = calendars.emplace(std::string(name), std::make_unique<Calendar>(name)).first;
        return it->second.get();
    }
};

// Never destroyed: threads may still read the shared calendar at exit.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

Calendar::Calendar(std::string_view zoneName) : table_(makeTable(zoneName)) {}

bool Calendar::isKnownTimeZone(std::string_view ianaName)
{
    if (ianaName.empty())
        return false;
    try {
        return date::locate_zone(ianaName) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

std::string Calendar::systemTimeZoneName()
{
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name(tz);
        if (name.empty())
            return "UTC";
        if (name.front() == ':')
            name.remove_prefix(1);
        constexpr std::string_view zoneInfo = "/usr/share/zoneinfo/";
        if (name.substr(0, zoneInfo.size()) == zoneInfo)
            name.remove_prefix(zoneInfo.size());
        if (isKnownTimeZone(name))
            return std::string(name);
    }
    try {
        if (const date::time_zone* zone = date::current_zone())
            return std::string(zone->name());
    } catch (const std::exception&) {
    }
    return "UTC";
}

const Calendar& Calendar::cachedCalendar()
{
    Registry& r = registry();
    if (const Calendar* c = r.current.load(std::memory_order_acquire))
        return *c;
    std::string name = systemTimeZoneName();
    std::lock_guard lock(r.mutex);
    const Calendar* c = r.current.load(std::memory_order_acquire);
    if (!c) {
        c = r.calendarNamed(name);
        r.current.store(c, std::memory_order_release);
    }
    return *c;
}

bool Calendar::setCachedCalendarTimeZone(std::string_view ianaName)
{
    if (!isKnownTimeZone(ianaName))
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.current.store(r.calendarNamed(ianaName), std::memory_order_release);
    r.generation.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

uint64_t Calendar::generation() { return registry().generation.load(std::memory_order_acquire); }

const std::string& Calendar::timeZoneName() const { return table_->name; }

int Calendar::firstWeekday()
{
    static const int value = computeFirstWeekday();
    return value;
}

int32_t Calendar::secondsFromGMT(SystemDate date) const
{
    return table_->offsetAt(clampedWholeSeconds(date.timeIntervalSinceReferenceDate));
}

std::vector<OffsetTransition> Calendar::offsetTransitions(SystemDate from, SystemDate to) const
{
    std::vector<OffsetTransition> result;
    const double lo = clampedSeconds(from.timeIntervalSinceReferenceDate);
    const double hi = clampedSeconds(to.timeIntervalSinceReferenceDate);
    const auto& begins = table_->begins;
    auto it = std::lower_bound(begins.begin() + 1, begins.end(), lo,
                               [](int64_t b, double t) { return double(b) < t; });
    for (; it != begins.end() && double(*it) < hi; ++it) {
        size_t j = size_t(it - begins.begin());
        result.push_back({SystemDate(double(*it)), table_->offsets[j - 1], table_->offsets[j]});
    }
    return result;
}

DateComponents Calendar::components(SystemDate date) const
{
    const double t = clampedSeconds(date.timeIntervalSinceReferenceDate);
    const int64_t whole = clampedWholeSeconds(t);
    const double fraction = t - double(whole);
    const int64_t local = whole + table_->offsetAt(whole);
    const int64_t days = floorDiv(local, kSecondsPerDay);
    const int64_t secondOfDay = local - days * kSecondsPerDay;
    const CivilDate civil = civilFromDays(days);

    DateComponents c;
    c.year = civil.year;
    c.month = civil.month;
    c.day = civil.day;
    c.hour = secondOfDay / 3600;
    c.minute = secondOfDay % 3600 / 60;
    c.second = secondOfDay % 60;
    c.nanosecond = std::min<int64_t>(std::llround(fraction * 1e9), 999999999);
    c.weekday = weekdayOfDays(days);
    const int64_t firstOfMonthWeekday = weekdayOfDays(days - (civil.day - 1));
    const int64_t lead = floorMod(firstOfMonthWeekday - firstWeekday(), 7);
    c.weekOfMonth = (civil.day - 1 + lead) / 7 + 1;
    return c;
}

std::optional<SystemDate> Calendar::dateFromComponents(const DateComponents& c, WallTimePolicy policy) const
{
    const int64_t year = c.year.value_or(2001);
    const int64_t month = c.month.value_or(1);
    const int64_t day = c.day.value_or(1);
    const int64_t hour = c.hour.value_or(0);
    const int64_t minute = c.minute.value_or(0);
    const int64_t second = c.second.value_or(0);
    const int64_t nanosecond = c.nanosecond.value_or(0);
    // Bounds that keep every product below within int64; results beyond the
    // supported range are refused below anyway.
    if (std::llabs(year) > 1000000 || std::llabs(month) > 12000000 || std::llabs(day) > 400000000
        || std::llabs(hour) > 10000000000LL || std::llabs(minute) > 600000000000LL
        || std::llabs(second) > 36000000000000LL || std::llabs(nanosecond) > 1000000000000000000LL)
        return std::nullopt;

    const int64_t normalizedYear = year + floorDiv(month - 1, 12);
    const int64_t normalizedMonth = floorMod(month - 1, 12) + 1;
    const int64_t days = daysFromCivil(normalizedYear, normalizedMonth, 1) + day - 1;
    const int64_t local = days * kSecondsPerDay + hour * 3600 + minute * 60 + second
                          + floorDiv(nanosecond, 1000000000);
    if (std::llabs(local) > kMaxSeconds + 2 * kSecondsPerDay)
        return std::nullopt;
    const double result = double(table_->resolve(local, policy)) + double(floorMod(nanosecond, 1000000000)) / 1e9;
    if (std::fabs(result) > maxSupportedSeconds)
        return std::nullopt;
    return SystemDate(result);
}

SystemDate Calendar::dateByAddingComponents(const DateComponents& c, SystemDate date, WallTimePolicy policy) const
{
    double t = clampedSeconds(date.timeIntervalSinceReferenceDate);
    const int64_t years = clampField(c.year.value_or(0), 1000000);
    const int64_t months = clampField(c.month.value_or(0), 12000000);
    const int64_t weeks = clampField(c.weekOfMonth.value_or(0), 60000000);
    const int64_t days = clampField(c.day.value_or(0), 400000000);
    if (years != 0 || months != 0 || weeks != 0 || days != 0) {
        const int64_t whole = clampedWholeSeconds(t);
        const double fraction = t - double(whole);
        const int64_t local = whole + table_->offsetAt(whole);
        const int64_t startDay = floorDiv(local, kSecondsPerDay);
        const int64_t secondOfDay = local - startDay * kSecondsPerDay;
        const CivilDate civil = civilFromDays(startDay);
        const int64_t monthIndex = civil.year * 12 + (civil.month - 1) + years * 12 + months;
        const int64_t newYear = floorDiv(monthIndex, 12);
        const int64_t newMonth = floorMod(monthIndex, 12) + 1;
        const int64_t newDayOfMonth = std::min(civil.day, daysInMonth(newYear, newMonth));
        const int64_t newDay = std::clamp(daysFromCivil(newYear, newMonth, newDayOfMonth) + weeks * 7 + days,
                                          -kMaxDays - 2, kMaxDays + 2);
        t = double(table_->resolve(newDay * kSecondsPerDay + secondOfDay, policy)) + fraction;
    }
    const double elapsed = double(clampField(c.hour.value_or(0), 10000000000LL)) * 3600
                           + double(clampField(c.minute.value_or(0), 600000000000LL)) * 60
                           + double(clampField(c.second.value_or(0), 36000000000000LL))
                           + double(c.nanosecond.value_or(0)) / 1e9;
    return SystemDate(clampedSeconds(t + elapsed));
}

DateComponents Calendar::componentsFrom(CalendarUnits units, SystemDate from, SystemDate to) const
{
    const double start = clampedSeconds(from.timeIntervalSinceReferenceDate);
    const double end = clampedSeconds(to.timeIntervalSinceReferenceDate);
    const int64_t sign = end >= start ? 1 : -1;
    auto passes = [&](SystemDate candidate) {
        return double(sign) * (candidate.timeIntervalSinceReferenceDate - end) > 0;
    };
    DateComponents result;
    SystemDate cursor(start);

    if (units & (CalendarUnitYear | CalendarUnitMonth)) {
        const DateComponents a = components(cursor);
        const DateComponents b = components(SystemDate(end));
        int64_t months = (*b.year * 12 + *b.month) - (*a.year * 12 + *a.month);
        // The wall-clock estimate overshoots by at most a month.
        for (int i = 0; i < 3 && months != 0; ++i) {
            DateComponents step;
            step.month = months;
            if (!passes(dateByAddingComponents(step, cursor)))
                break;
            months -= sign;
        }
        int64_t used = months;
        if (units & CalendarUnitYear) {
            result.year = months / 12;
            if (units & CalendarUnitMonth)
                result.month = months % 12;
            else
                used = *result.year * 12;
        } else {
            result.month = months;
        }
        DateComponents step;
        step.month = used;
        if (used != 0)
            cursor = dateByAddingComponents(step, cursor);
    }

    if (units & (CalendarUnitWeekOfMonth | CalendarUnitDay)) {
        int64_t days = localDay(SystemDate(end)) - localDay(cursor);
        for (int i = 0; i < 4 && days != 0; ++i) {
            DateComponents step;
            step.day = days;
            if (!passes(dateByAddingComponents(step, cursor)))
                break;
            days -= sign;
        }
        int64_t used = days;
        if (units & CalendarUnitWeekOfMonth) {
            result.weekOfMonth = days / 7;
            if (units & CalendarUnitDay)
                result.day = days % 7;
            else
                used = *result.weekOfMonth * 7;
        } else {
            result.day = days;
        }
        DateComponents step;
        step.day = used;
        if (used != 0)
            cursor = dateByAddingComponents(step, cursor);
    }

    double rest = end - cursor.timeIntervalSinceReferenceDate;
    if (units & CalendarUnitHour) {
        result.hour = int64_t(std::trunc(rest / 3600));
        rest -= double(*result.hour) * 3600;
    }
    if (units & CalendarUnitMinute) {
        result.minute = int64_t(std::trunc(rest / 60));
        rest -= double(*result.minute) * 60;
    }
    if (units & CalendarUnitSecond) {
        result.second = int64_t(std::trunc(rest));
        rest -= double(*result.second);
    }
    if (units & CalendarUnitNanosecond)
        result.nanosecond = std::llround(rest * 1e9);
    return result;
}

int64_t Calendar::localDay(SystemDate date) const
{
    const int64_t whole = clampedWholeSeconds(date.timeIntervalSinceReferenceDate);
    return floorDiv(whole + table_->offsetAt(whole), kSecondsPerDay);
}

double Calendar::wallClockSecondsOfDay(SystemDate date) const
{
    const double t = clampedSeconds(date.timeIntervalSinceReferenceDate);
    const int64_t whole = clampedWholeSeconds(t);
    const int64_t local = whole + table_->offsetAt(whole);
    return double(floorMod(local, kSecondsPerDay)) + (t - double(whole));
}

SystemDate Calendar::firstInstantOfLocalDay(int64_t day) const
{
    day = std::clamp(day, -kMaxDays, kMaxDays);
    const WallTimePolicy firstInstant{SkippedWallTime::NextValidTime, RepeatedWallTime::Earlier};
    return SystemDate(double(table_->resolve(day * kSecondsPerDay, firstInstant)));
}

int64_t Calendar::daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years),
    // then shifted to 2001-01-01.
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr int64_t days1970To2001 = 11323;
    return era * 146097 + dayOfEra - 719468 - days1970To2001;
}

Calendar::CivilDate Calendar::civilFromDays(int64_t days)
{
    const int64_t z = days + 11323 + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

int64_t Calendar::daysInMonth(int64_t year, int64_t month)
{
    static constexpr int64_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
        return leap ? 29 : 28;
    }
    return lengths[std::clamp<int64_t>(month, 1, 12) - 1];
}

} // namespace zk
