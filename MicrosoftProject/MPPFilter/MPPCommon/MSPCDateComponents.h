#pragma once
// Calendar fields of a date together with the time zone that an MSPDI or
// plan date-time text named, and the conversions between zones that the
// date texts of the MS Project filters need.
//
// The zone is held as a UTC flag and a signed offset split into hours and
// minutes, both carrying the offset's sign (minus three and a half hours is
// hours -3, minutes -30). Conversions answer a mask of the fields they set:
// year 0x4, month 0x8, day 0x10, hour 0x20, minute 0x40, second 0x80, zone
// hours 0x200000, zone minutes 0x400000, UTC designator 0x800000; all of them
// (kMSPAllDateTimeUnits) on success, kMSPNotFound on failure, in which case
// the fields stay as they were.
//
// "The system zone" is the zone of Calendar::cachedCalendar().

#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace zk {

constexpr int64_t kMSPNotFound = std::numeric_limits<int64_t>::max();

constexpr int64_t kMSPUnitYear = 0x4;
constexpr int64_t kMSPUnitMonth = 0x8;
constexpr int64_t kMSPUnitDay = 0x10;
constexpr int64_t kMSPUnitHour = 0x20;
constexpr int64_t kMSPUnitMinute = 0x40;
constexpr int64_t kMSPUnitSecond = 0x80;
constexpr int64_t kMSPUnitTimeZoneHour = 0x200000;
constexpr int64_t kMSPUnitTimeZoneMinute = 0x400000;
constexpr int64_t kMSPUnitUTCDesignator = 0x800000;

constexpr int64_t kMSPDateUnits = kMSPUnitYear | kMSPUnitMonth | kMSPUnitDay;                 // 28
constexpr int64_t kMSPTimeUnits = kMSPUnitHour | kMSPUnitMinute | kMSPUnitSecond;             // 224
constexpr int64_t kMSPTimeZoneUnits = kMSPUnitTimeZoneHour | kMSPUnitTimeZoneMinute | kMSPUnitUTCDesignator;
constexpr int64_t kMSPAllDateTimeUnits = kMSPDateUnits | kMSPTimeUnits | kMSPTimeZoneUnits;   // 0xE000FC

// Offsets beyond a day either way name no real zone; conversions refuse them.
constexpr int64_t kMSPMaximumZoneOffsetSeconds = 86400;

class MSPCDateComponents : public DateComponents {
public:
    // No fields, UTC, offset 0:00.
    MSPCDateComponents() = default;
    // The platform fields copied; UTC, offset 0:00.
    explicit MSPCDateComponents(const DateComponents& components);

    bool isUTC() const { return isUTC_; }
    void setIsUTC(bool isUTC) { isUTC_ = isUTC; }
    int64_t timeZoneHour() const { return timeZoneHour_; }
    void setTimeZoneHour(int64_t hour) { timeZoneHour_ = hour; }
    int64_t timeZoneMinute() const { return timeZoneMinute_; }
    void setTimeZoneMinute(int64_t minute) { timeZoneMinute_ = minute; }

    // The offset in seconds east of UTC (0 when UTC); none when it lies
    // beyond kMSPMaximumZoneOffsetSeconds.
    std::optional<int64_t> offsetSeconds() const;

    // UTC exactly when both offset fields are 0.
    void fixUTC();

    // Marks the clock fields as wall-clock time of the system zone at the
    // date (or, without one, at the instant the fields name in that zone):
    // the offset becomes the zone's offset there, whole minutes, truncated.
    // The clock fields stay. Answers kMSPAllDateTimeUnits.
    int64_t forceSystemTimezoneforDate(std::optional<SystemDate> date);

    // Re-expresses the same instant in the zone `secondsFromGMT` east of UTC.
    int64_t convertToTimeZoneForSecondsFromGMT(int64_t secondsFromGMT);
    // Unchanged when already UTC, else the same instant in UTC.
    int64_t convertToUTC();
    // The same instant in the system zone, taking the zone's offset at the
    // instant that the fields name as system-zone wall-clock time.
    int64_t convertToSystemTimezone();

    // The instant of the fields in the zone the record names.
    std::optional<SystemDate> instant() const;

    // "\n  isUTC=%d\n  timeZoneHour=%d\n  timeZoneMinute=%d".
    std::string componentsDescription() const;
    // "MSPCDateComponents:" followed by the platform part and this one.
    std::string description() const;

    friend bool operator==(const MSPCDateComponents&, const MSPCDateComponents&) = default;

private:
    bool isUTC_ = true;
    int64_t timeZoneHour_ = 0;
    int64_t timeZoneMinute_ = 0;
};

// The platform fields, one "\n  name=value" line each: era, year, month,
// day, hour, minute, second, week, weekday, weekdayOrdinal, quarter, as
// signed 32-bit numbers; a field that is not set (and those the platform
// does not keep: era, week of year, weekday ordinal, quarter) prints -1.
std::string componentsDescription(const DateComponents& components);
// "NSDateComponents:" followed by componentsDescription.
std::string dateComponentsDescription(const DateComponents& components);

} // namespace zk
