#pragma once
// One working week and the working-time arithmetic over it: dates advanced by
// an amount of working time (forwards or backwards) and the working time
// between two dates. The MPP readers and the date conversions place task
// dates, splits and timephased work with it.
//
// Weekdays are numbered 1 (Sunday) to 7 (Saturday). A day holds a working
// flag and its working periods, which the arithmetic expects in ascending,
// non-overlapping order within 00:00:00 to 24:00:00.
//
// Time of day is taken in the Gregorian calendar of the user's zone
// (Calendar::cachedCalendar()): a day starts at its midnight, an instant of
// the day is that midnight plus seconds, and the next day starts 86400
// seconds later, so a clock change shifts the instants of the days after it
// by its size. Durations and times of day are seconds (fractions kept).
//
// Broken preconditions (a weekday outside 1 to 7, a negative duration) throw
// std::logic_error with the message the conversion reports.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPCXMLElement;

// A working period of a day, as clock fields.
struct MSPEWorkingTimePeriod {
    int64_t startHour = 0;
    int64_t startMinute = 0;
    int64_t startSecond = 0;
    int64_t endHour = 0;
    int64_t endMinute = 0;
    int64_t endSecond = 0;

    friend bool operator==(const MSPEWorkingTimePeriod&, const MSPEWorkingTimePeriod&) = default;
};

// Seconds since midnight of the period's start and end.
int64_t workingTimePeriodStart(const MSPEWorkingTimePeriod& period);
int64_t workingTimePeriodEnd(const MSPEWorkingTimePeriod& period);

struct MSPEWorkingDay {
    bool isWorkingDay = false;
    // In the order they were added.
    std::vector<MSPEWorkingTimePeriod> timePeriods;
};

// The plan's day names, indexed by weekday number; index 0 is empty.
extern const char* const kZKLXDayOfWeek[8];

class HNMSPEScheduleCalendar : public RefCounted {
public:
    // No period: the answer of timePeriodFromDuration when none matches.
    static constexpr int64_t kNoTimePeriod = std::numeric_limits<int64_t>::max();

    // A week without working days.
    HNMSPEScheduleCalendar();
    // Monday to Friday 08:00-12:00 and 13:00-17:00.
    static Ref<HNMSPEScheduleCalendar> withStandardCalendar();
    // The week of a plan schedule element: its "schedule-day" children named
    // by "day-of-week", each with "time-span" children whose "start-time"
    // and "end-time" are seconds since midnight. Days, spans or attributes
    // that cannot be read are left out; the rest is kept.
    static Ref<HNMSPEScheduleCalendar> withZklxSchedule(HNMSPCXMLElement* schedule);
    // The process's shared standard week, made on first use.
    static const HNMSPEScheduleCalendar& standardCalendar();

    // Appends the period to the weekday and marks the day working.
    void addWorkingTimePeriod(const MSPEWorkingTimePeriod& period, int64_t weekday);

    // The date advanced by `advanceByDuration` seconds of working time in
    // the direction; none when there is no working time to advance over or
    // the result would leave the supported range of dates. With
    // `allowEdgeTime` an amount that ends exactly at the end of a period
    // (forward) or the start of one (backward) stops there; without, it
    // moves on to the next working instant.
    std::optional<SystemDate> date(SystemDate date, double advanceByDuration, bool forward,
                                   bool allowEdgeTime = true) const;

    // The nearest working instant at or after (forward) or at or before
    // (backward) the date, its seconds since its day's midnight and the
    // period's index; false when none lies within seven days.
    bool startDate(SystemDate* startDate, double* startDuration, int64_t* startTimePeriod, SystemDate forDate,
                   bool forward) const;
    bool startDate(SystemDate* startDate, SystemDate forDate, bool forward) const;

    // Seconds of working time from the first date to the second; 0 when the
    // first is not earlier.
    double workingTimeFromDate(SystemDate fromDate, SystemDate toDate) const;

    // Whether the date's weekday works.
    bool isWorkingDay(SystemDate date) const;

    const MSPEWorkingDay& workingDay(int64_t weekday) const;
    bool isWorkingDayWeekday(int64_t weekday) const;
    int64_t timePeriodsInWeekday(int64_t weekday) const;
    // The sum of the day's period lengths in seconds; −1 when the day does
    // not work or has no periods.
    int64_t durationOfWeekday(int64_t weekday) const;
    // End minus start of one period; −1 when the weekday or the period does
    // not exist.
    int64_t durationOfTimePeriod(int64_t timePeriod, int64_t weekday) const;
    // The clock fields of a period into the outputs given; false when the
    // weekday or the period does not exist.
    bool startHour(int64_t* hour, int64_t* minute, int64_t* second, int64_t timePeriod, int64_t weekday) const;
    bool endHour(int64_t* hour, int64_t* minute, int64_t* second, int64_t timePeriod, int64_t weekday) const;
    // Seconds since midnight; −1 when the period does not exist.
    int64_t startTimeForTimePeriod(int64_t timePeriod, int64_t weekday) const;
    int64_t endTimeForTimePeriod(int64_t timePeriod, int64_t weekday) const;

    // The period in which `duration` seconds of working time, counted from
    // the day's first period (forward) or from its last (backward), run out;
    // kNoTimePeriod when the amount is not above 0 or exceeds the day.
    int64_t timePeriodFromDuration(double duration, bool forward, int64_t weekday) const;
    // The start of that period in seconds since midnight, −1 when none.
    int64_t dayTimeFromDuration(double duration, bool forward, int64_t weekday) const;
    // The same two; `startedAt` plays no part.
    int64_t timePeriodEndDuration(double duration, double startedAt, bool forward, int64_t weekday) const;
    int64_t dayTimeEndDuration(double duration, double startedAt, bool forward, int64_t weekday) const;

    // The week, one line per weekday slot 0 to 7.
    std::string description() const;

    // Seconds of working time in one week.
    double weekDuration() const;

    // The day arithmetic in the user's zone: the midnight of the date's
    // day, the date's wall-clock seconds since it, and its weekday (1 to 7).
    static SystemDate dayStart(SystemDate date);
    static double secondsOfDay(SystemDate date);
    static int64_t weekday(SystemDate date);

private:
    static void checkWeekday(int64_t weekday);
    const MSPEWorkingDay* dayIfValid(int64_t weekday) const;
    const MSPEWorkingTimePeriod* periodIfValid(int64_t timePeriod, int64_t weekday) const;

    MSPEWorkingDay days_[8];
};

} // namespace zk
