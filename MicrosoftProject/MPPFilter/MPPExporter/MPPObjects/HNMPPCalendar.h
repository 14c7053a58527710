#pragma once
// The calendar side of the MPP object model: times of day, working ranges,
// work weeks of seven days, calendars and their exceptions. Plain value
// holders filled by the export mappers and numbered and written by the
// calendar writer. Day types run 1 (Sunday) to 7 (Saturday).

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPGuid.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

// A time of day; the end of a day is 24:00 (total 1440).
struct MPPCalendarTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    int32_t totalMinutes = 0;

    static MPPCalendarTime fromSeconds(double secondsSinceMidnight);
    static MPPCalendarTime fromTotalMinutes(int32_t minutes);
};

struct HNMPPCalendarTimeRange {
    MPPCalendarTime start;
    MPPCalendarTime end;

    static HNMPPCalendarTimeRange fromSeconds(double start, double end);
};

using HNMPPTimeRanges = std::vector<HNMPPCalendarTimeRange>;

// A day left undefined (none) takes its base calendar's day; an empty list
// is a non-working day; one to five ranges a working day.
struct HNMPPCalendarWorkWeek {
    std::optional<HNMPPTimeRanges> days[7];
    std::optional<std::string> name;
    std::optional<SystemDate> startDate;
    std::optional<SystemDate> endDate;

    // Day type 1..7; null outside.
    const std::optional<HNMPPTimeRanges>* workRangesForDay(int64_t dayType) const;
    void setWorkRanges(std::optional<HNMPPTimeRanges> ranges, int64_t dayType);
};

// Covers every day from startDate to endDate; no ranges means non-working.
struct HNMPPCalendarException {
    std::optional<SystemDate> startDate;
    std::optional<SystemDate> endDate;
    HNMPPTimeRanges workRanges;
    std::optional<std::string> name;
};

class HNMPPCalendar {
public:
    HNMPPCalendar() : GUID(newRandomMPPGuid()) {}
    explicit HNMPPCalendar(const HNMPPGuid& guid) : GUID(guid) {}

    HNMPPGuid GUID;
    bool isBaseCalendar = false;
    uint64_t ID = 0;
    std::optional<std::string> name;
    std::shared_ptr<HNMPPCalendar> baseCalendar;
    HNMPPCalendarWorkWeek defaultWorkWeek;
    std::vector<HNMPPCalendarWorkWeek> workWeeks;
    std::vector<HNMPPCalendarException> exceptions;
};

} // namespace zk

namespace zk {

// Working minutes between two dates on the standard day (08:00-12:00,
// 13:00-17:00) and week (Monday to Friday), in the local time zone; the first
// and the last day count whatever their weekday.
uint64_t standardWorkingMinutes(SystemDate from, SystemDate to);
// The date that lies that many working minutes after `from` on the same
// standard day and week.
SystemDate standardDateAfterWorkingMinutes(SystemDate from, uint64_t minutes);

} // namespace zk
