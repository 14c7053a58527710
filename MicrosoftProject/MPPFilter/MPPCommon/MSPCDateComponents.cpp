#include "MicrosoftProject/MPPFilter/MPPCommon/MSPCDateComponents.h"

#include "Platform/Foundation/Calendar.h"

#include <cmath>
#include <cstdlib>

namespace zk {

namespace {

const Calendar& utcComponentsCalendar()
{
    static const Calendar calendar("UTC");
    return calendar;
}

bool isSupported(double seconds) { return std::fabs(seconds) <= Calendar::maxSupportedSeconds; }

// The instant of the wall-clock fields in the zone `offset` seconds east of
// UTC: the fields read as UTC, moved back by the offset.
std::optional<SystemDate> instantAtOffset(const DateComponents& fields, int64_t offset)
{
    std::optional<SystemDate> asUTC = utcComponentsCalendar().dateFromComponents(fields);
    if (!asUTC)
        return std::nullopt;
    SystemDate date = asUTC->dateByAddingTimeInterval(-double(offset));
    if (!isSupported(date.timeIntervalSinceReferenceDate))
        return std::nullopt;
    return date;
}

// Whole seconds as hours and the remaining minutes, both truncated toward
// zero so that they carry the offset's sign.
void splitOffset(int64_t seconds, int64_t* hours, int64_t* minutes)
{
    *hours = seconds / 3600;
    *minutes = seconds / 60 - *hours * 60;
}

// printf's "%d" of a field: the low 32 bits, -1 when not set.
std::string field32(const char* name, const std::optional<int64_t>& value)
{
    const int32_t shown = value ? int32_t(uint32_t(uint64_t(*value))) : -1;
    return std::string("\n  ") + name + "=" + std::to_string(shown);
}

} // namespace

MSPCDateComponents::MSPCDateComponents(const DateComponents& components) : DateComponents(components) {}

std::optional<int64_t> MSPCDateComponents::offsetSeconds() const
{
    if (isUTC_)
        return 0;
    // Checked before multiplying: the fields may come straight from a text.
    if (std::llabs(timeZoneHour_) > 24 || std::llabs(timeZoneMinute_) > 24 * 60)
        return std::nullopt;
    const int64_t offset = timeZoneHour_ * 3600 + timeZoneMinute_ * 60;
    if (std::llabs(offset) > kMSPMaximumZoneOffsetSeconds)
        return std::nullopt;
    return offset;
}

void MSPCDateComponents::fixUTC() { isUTC_ = timeZoneHour_ == 0 && timeZoneMinute_ == 0; }

int64_t MSPCDateComponents::forceSystemTimezoneforDate(std::optional<SystemDate> date)
{
    isUTC_ = true;
    timeZoneHour_ = 0;
    timeZoneMinute_ = 0;
    const Calendar& system = Calendar::cachedCalendar();
    if (!date)
        date = system.dateFromComponents(*this);
    // Fields beyond the calendar's range name no instant; the zone's present
    // offset is the best guess for them.
    const int64_t seconds = system.secondsFromGMT(date ? *date : SystemDate::now());
    if (seconds != 0) {
        splitOffset(seconds, &timeZoneHour_, &timeZoneMinute_);
        fixUTC();
    }
    return kMSPAllDateTimeUnits;
}

int64_t MSPCDateComponents::convertToTimeZoneForSecondsFromGMT(int64_t secondsFromGMT)
{
    if (secondsFromGMT > kMSPMaximumZoneOffsetSeconds || secondsFromGMT < -kMSPMaximumZoneOffsetSeconds)
        return kMSPNotFound;
    std::optional<SystemDate> date = instant();
    if (!date)
        return kMSPNotFound;
    const SystemDate shifted = date->dateByAddingTimeInterval(double(secondsFromGMT));
    if (!isSupported(shifted.timeIntervalSinceReferenceDate))
        return kMSPNotFound;
    const DateComponents wall = utcComponentsCalendar().components(shifted);
    int64_t hours = 0;
    int64_t minutes = 0;
    splitOffset(secondsFromGMT, &hours, &minutes);
    year = wall.year;
    month = wall.month;
    day = wall.day;
    hour = wall.hour;
    minute = wall.minute;
    second = wall.second;
    isUTC_ = hours == 0 && minutes == 0;
    timeZoneHour_ = hours;
    timeZoneMinute_ = minutes;
    return kMSPAllDateTimeUnits;
}

int64_t MSPCDateComponents::convertToUTC()
{
    if (isUTC_)
        return kMSPAllDateTimeUnits;
    return convertToTimeZoneForSecondsFromGMT(0);
}

int64_t MSPCDateComponents::convertToSystemTimezone()
{
    const Calendar& system = Calendar::cachedCalendar();
    std::optional<SystemDate> local = system.dateFromComponents(*this);
    if (!local)
        return kMSPNotFound;
    return convertToTimeZoneForSecondsFromGMT(system.secondsFromGMT(*local));
}

std::optional<SystemDate> MSPCDateComponents::instant() const
{
    std::optional<int64_t> offset = offsetSeconds();
    if (!offset)
        return std::nullopt;
    return instantAtOffset(*this, *offset);
}

std::string MSPCDateComponents::componentsDescription() const
{
    return "\n  isUTC=" + std::to_string(isUTC_ ? 1 : 0) + field32("timeZoneHour", timeZoneHour_) +
           field32("timeZoneMinute", timeZoneMinute_);
}

std::string MSPCDateComponents::description() const
{
    return "MSPCDateComponents:" + zk::componentsDescription(*this) + componentsDescription();
}

std::string componentsDescription(const DateComponents& c)
{
    const std::optional<int64_t> none;
    return field32("era", none) + field32("year", c.year) + field32("month", c.month) + field32("day", c.day) +
           field32("hour", c.hour) + field32("minute", c.minute) + field32("second", c.second) +
           field32("week", none) + field32("weekday", c.weekday) + field32("weekdayOrdinal", none) +
           field32("quarter", none);
}

std::string dateComponentsDescription(const DateComponents& components)
{
    return "NSDateComponents:" + componentsDescription(components);
}

} // namespace zk
