#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPEScheduleIterator.h"
#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace zk {

const char* const kZKLXDayOfWeek[8] = {"", "sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                       "saturday"};

int64_t workingTimePeriodStart(const MSPEWorkingTimePeriod& p)
{
    return p.startHour * 3600 + p.startMinute * 60 + p.startSecond;
}

int64_t workingTimePeriodEnd(const MSPEWorkingTimePeriod& p)
{
    return p.endHour * 3600 + p.endMinute * 60 + p.endSecond;
}

namespace {

constexpr double kOneDay = 86400;
constexpr double kOneWeek = 7 * kOneDay;

MSPEWorkingTimePeriod periodOf(int64_t start, int64_t end)
{
    return {start / 3600, (start % 3600) / 60, start % 60, end / 3600, (end % 3600) / 60, end % 60};
}

// Working seconds of a period from position x on (never negative, so that a
// period whose end lies before its start cannot add time back).
double lengthFrom(double x, double end) { return std::max(0.0, end - x); }


// A working instant: the midnight of its day, seconds since it, the period's
// index and the day's weekday.
struct ScheduleInstant {
    SystemDate midnight;
    double seconds = 0;
    int64_t timePeriod = 0;
    int64_t weekday = 1;
};

int64_t nextWeekday(int64_t weekday, bool forward)
{
    return forward ? weekday % 7 + 1 : (weekday + 5) % 7 + 1;
}

// Weekdays step one per day: instants move in fixed 86400-second days, but
// the weekday must not repeat or skip where a clock change makes a day's
// midnight plus 86400 seconds fall on the same or the second-next day.
bool nearestWorkingInstant(const HNMSPEScheduleCalendar& calendar, SystemDate forDate, bool forward,
                           ScheduleInstant* found)
{
    const double t = HNMSPEScheduleCalendar::secondsOfDay(forDate);
    SystemDate midnight = HNMSPEScheduleCalendar::dayStart(forDate);
    int64_t weekday = HNMSPEScheduleCalendar::weekday(forDate);
    for (int i = 0; i < 7; ++i) {
        const MSPEWorkingDay& day = calendar.workingDay(weekday);
        const auto& periods = day.timePeriods;
        const int64_t count = int64_t(periods.size());
        if (day.isWorkingDay && count > 0) {
            if (i > 0) {
                int64_t k = forward ? 0 : count - 1;
                const auto& p = periods[size_t(k)];
                *found = {midnight, double(forward ? workingTimePeriodStart(p) : workingTimePeriodEnd(p)), k, weekday};
                return true;
            }
            for (int64_t j = 0; j < count; ++j) {
                int64_t k = forward ? j : count - 1 - j;
                double start = double(workingTimePeriodStart(periods[size_t(k)]));
                double end = double(workingTimePeriodEnd(periods[size_t(k)]));
                if (forward && end > t) {
                    *found = {midnight, std::max(start, t), k, weekday};
                    return true;
                }
                if (!forward && start < t) {
                    *found = {midnight, std::min(end, t), k, weekday};
                    return true;
                }
            }
        }
        midnight = midnight.dateByAddingTimeInterval(forward ? kOneDay : -kOneDay);
        weekday = nextWeekday(weekday, forward);
    }
    return false;
}

// The first period's start (forward) or the last one's end (backward) of the
// next working day after the day at `midnight`, looked for over seven days.
std::optional<SystemDate> edgeOfNextWorkingDay(const HNMSPEScheduleCalendar& calendar, SystemDate midnight,
                                               int64_t weekday, bool forward)
{
    for (int i = 0; i < 7; ++i) {
        midnight = midnight.dateByAddingTimeInterval(forward ? kOneDay : -kOneDay);
        weekday = nextWeekday(weekday, forward);
        const MSPEWorkingDay& day = calendar.workingDay(weekday);
        if (!day.isWorkingDay || day.timePeriods.empty())
            continue;
        const auto& p = forward ? day.timePeriods.front() : day.timePeriods.back();
        return midnight.dateByAddingTimeInterval(double(forward ? workingTimePeriodStart(p) : workingTimePeriodEnd(p)));
    }
    return std::nullopt;
}

std::optional<SystemDate> advanceByWorkingTime(const HNMSPEScheduleCalendar& calendar, SystemDate date, double D,
                                               bool forward, bool allowEdgeTime)
{
    if (!(D >= 0))
        throw std::logic_error("Duration can not be negative. To specify backward advance use argument forward=NO.");
    ScheduleInstant at;
    if (!nearestWorkingInstant(calendar, date, forward, &at))
        return std::nullopt;
    SystemDate M = at.midnight;
    if (D < 1)
        return M.dateByAddingTimeInterval(at.seconds);
    const double week = calendar.weekDuration();
    if (!(week > 0) || !std::isfinite(D))
        return std::nullopt;
    const double step = forward ? kOneDay : -kOneDay;
    int64_t weekday = at.weekday;
    bool firstDay = true;
    bool firstPeriod = true;
    while (D > 0) {
        if (std::fabs(M.timeIntervalSinceReferenceDate) > Calendar::maxSupportedSeconds)
            return std::nullopt;
        const MSPEWorkingDay& day = calendar.workingDay(weekday);
        const auto& periods = day.timePeriods;
        const int64_t count = int64_t(periods.size());
        if (day.isWorkingDay) {
            if (firstDay && count <= at.timePeriod)
                throw std::logic_error("Working day has no or too few working time periods.");
            int64_t first = firstDay ? at.timePeriod : (forward ? 0 : count - 1);
            for (int64_t k = first; forward ? k < count : k >= 0; k += forward ? 1 : -1) {
                const double s = double(workingTimePeriodStart(periods[size_t(k)]));
                const double e = double(workingTimePeriodEnd(periods[size_t(k)]));
                const double x = firstPeriod ? at.seconds : (forward ? s : e);
                firstPeriod = false;
                if (forward) {
                    if (x + D < e)
                        return M.dateByAddingTimeInterval(x + D);
                    if (x + D == e) {
                        if (allowEdgeTime)
                            return M.dateByAddingTimeInterval(e);
                        if (k + 1 < count)
                            return M.dateByAddingTimeInterval(double(workingTimePeriodStart(periods[size_t(k + 1)])));
                        auto next = edgeOfNextWorkingDay(calendar, M, weekday, true);
                        return next ? next : M.dateByAddingTimeInterval(e);
                    }
                    D -= lengthFrom(x, e);
                } else {
                    if (x - D > s)
                        return M.dateByAddingTimeInterval(x - D);
                    if (x - D == s) {
                        if (allowEdgeTime)
                            return M.dateByAddingTimeInterval(s);
                        if (k > 0)
                            return M.dateByAddingTimeInterval(double(workingTimePeriodEnd(periods[size_t(k - 1)])));
                        auto previous = edgeOfNextWorkingDay(calendar, M, weekday, false);
                        return previous ? previous : M.dateByAddingTimeInterval(s);
                    }
                    D -= lengthFrom(s, x);
                }
            }
        }
        firstDay = false;
        M = M.dateByAddingTimeInterval(step);
        weekday = nextWeekday(weekday, forward);
        // Whole weeks hold the week's working time: pass over them at once,
        // keeping the last (part of a) week for the walk.
        if (D > week) {
            double weeks = std::ceil(D / week) - 1;
            M = M.dateByAddingTimeInterval(weeks * 7 * step);
            D -= weeks * week;
        }
    }
    return M;
}

} // namespace

HNMSPEScheduleCalendar::HNMSPEScheduleCalendar() = default;

Ref<HNMSPEScheduleCalendar> HNMSPEScheduleCalendar::withStandardCalendar()
{
    auto calendar = make<HNMSPEScheduleCalendar>();
    for (int64_t weekday = 2; weekday <= 6; ++weekday) {
        calendar->addWorkingTimePeriod(periodOf(8 * 3600, 12 * 3600), weekday);
        calendar->addWorkingTimePeriod(periodOf(13 * 3600, 17 * 3600), weekday);
    }
    return calendar;
}

const HNMSPEScheduleCalendar& HNMSPEScheduleCalendar::standardCalendar()
{
    static const Ref<HNMSPEScheduleCalendar> shared = withStandardCalendar();
    return *shared;
}

void HNMSPEScheduleCalendar::checkWeekday(int64_t weekday)
{
    if (weekday < 1 || weekday > 7)
        throw std::logic_error("Incorrect value of weekdey (" + std::to_string(weekday) +
                               "). Should be from 1 to 7.");
}

void HNMSPEScheduleCalendar::addWorkingTimePeriod(const MSPEWorkingTimePeriod& period, int64_t weekday)
{
    checkWeekday(weekday);
    days_[weekday].timePeriods.push_back(period);
    days_[weekday].isWorkingDay = true;
}

const MSPEWorkingDay& HNMSPEScheduleCalendar::workingDay(int64_t weekday) const
{
    checkWeekday(weekday);
    return days_[weekday];
}

bool HNMSPEScheduleCalendar::isWorkingDayWeekday(int64_t weekday) const { return workingDay(weekday).isWorkingDay; }

int64_t HNMSPEScheduleCalendar::timePeriodsInWeekday(int64_t weekday) const
{
    return int64_t(workingDay(weekday).timePeriods.size());
}

int64_t HNMSPEScheduleCalendar::durationOfWeekday(int64_t weekday) const
{
    const MSPEWorkingDay& day = workingDay(weekday);
    if (!day.isWorkingDay || day.timePeriods.empty())
        return -1;
    int64_t total = 0;
    for (const auto& p : day.timePeriods)
        total += workingTimePeriodEnd(p) - workingTimePeriodStart(p);
    return total;
}

const MSPEWorkingDay* HNMSPEScheduleCalendar::dayIfValid(int64_t weekday) const
{
    if (weekday < 1 || weekday > 7 || days_[weekday].timePeriods.empty())
        return nullptr;
    return &days_[weekday];
}

const MSPEWorkingTimePeriod* HNMSPEScheduleCalendar::periodIfValid(int64_t timePeriod, int64_t weekday) const
{
    const MSPEWorkingDay* day = dayIfValid(weekday);
    if (!day || timePeriod < 0 || timePeriod >= int64_t(day->timePeriods.size()))
        return nullptr;
    return &day->timePeriods[size_t(timePeriod)];
}

int64_t HNMSPEScheduleCalendar::durationOfTimePeriod(int64_t timePeriod, int64_t weekday) const
{
    const MSPEWorkingTimePeriod* p = periodIfValid(timePeriod, weekday);
    return p ? workingTimePeriodEnd(*p) - workingTimePeriodStart(*p) : -1;
}

bool HNMSPEScheduleCalendar::startHour(int64_t* hour, int64_t* minute, int64_t* second, int64_t timePeriod,
                                       int64_t weekday) const
{
    const MSPEWorkingTimePeriod* p = periodIfValid(timePeriod, weekday);
    if (!p)
        return false;
    if (hour)
        *hour = p->startHour;
    if (minute)
        *minute = p->startMinute;
    if (second)
        *second = p->startSecond;
    return true;
}

bool HNMSPEScheduleCalendar::endHour(int64_t* hour, int64_t* minute, int64_t* second, int64_t timePeriod,
                                     int64_t weekday) const
{
    const MSPEWorkingTimePeriod* p = periodIfValid(timePeriod, weekday);
    if (!p)
        return false;
    if (hour)
        *hour = p->endHour;
    if (minute)
        *minute = p->endMinute;
    if (second)
        *second = p->endSecond;
    return true;
}

int64_t HNMSPEScheduleCalendar::startTimeForTimePeriod(int64_t timePeriod, int64_t weekday) const
{
    const MSPEWorkingTimePeriod* p = periodIfValid(timePeriod, weekday);
    return p ? workingTimePeriodStart(*p) : -1;
}

int64_t HNMSPEScheduleCalendar::endTimeForTimePeriod(int64_t timePeriod, int64_t weekday) const
{
    const MSPEWorkingTimePeriod* p = periodIfValid(timePeriod, weekday);
    return p ? workingTimePeriodEnd(*p) : -1;
}

int64_t HNMSPEScheduleCalendar::timePeriodFromDuration(double duration, bool forward, int64_t weekday) const
{
    const MSPEWorkingDay* day = dayIfValid(weekday);
    if (!day || !(duration > 0))
        return kNoTimePeriod;
    const int64_t count = int64_t(day->timePeriods.size());
    double before = 0;
    for (int64_t i = 0; i < count; ++i) {
        int64_t k = forward ? i : count - 1 - i;
        const auto& p = day->timePeriods[size_t(k)];
        double after = before + double(workingTimePeriodEnd(p) - workingTimePeriodStart(p));
        if (duration > before && duration <= after)
            return k;
        before = after;
    }
    return kNoTimePeriod;
}

int64_t HNMSPEScheduleCalendar::dayTimeFromDuration(double duration, bool forward, int64_t weekday) const
{
    int64_t k = timePeriodFromDuration(duration, forward, weekday);
    if (k == kNoTimePeriod)
        return -1;
    int64_t hour = 0, minute = 0, second = 0;
    if (!startHour(&hour, &minute, &second, k, weekday))
        throw std::logic_error("Failed to get starting hour of time period " + std::to_string(k) + " at weekday " +
                               std::to_string(weekday) + ".");
    return hour * 3600 + minute * 60 + second;
}

int64_t HNMSPEScheduleCalendar::timePeriodEndDuration(double duration, double, bool forward, int64_t weekday) const
{
    return timePeriodFromDuration(duration, forward, weekday);
}

int64_t HNMSPEScheduleCalendar::dayTimeEndDuration(double duration, double, bool forward, int64_t weekday) const
{
    return dayTimeFromDuration(duration, forward, weekday);
}

double HNMSPEScheduleCalendar::weekDuration() const
{
    double total = 0;
    for (int64_t weekday = 1; weekday <= 7; ++weekday) {
        if (!days_[weekday].isWorkingDay)
            continue;
        for (const auto& p : days_[weekday].timePeriods)
            total += lengthFrom(double(workingTimePeriodStart(p)), double(workingTimePeriodEnd(p)));
    }
    return total;
}

SystemDate HNMSPEScheduleCalendar::dayStart(SystemDate date)
{
    const Calendar& calendar = Calendar::cachedCalendar();
    return calendar.firstInstantOfLocalDay(calendar.localDay(date));
}

double HNMSPEScheduleCalendar::secondsOfDay(SystemDate date)
{
    return Calendar::cachedCalendar().wallClockSecondsOfDay(date);
}

int64_t HNMSPEScheduleCalendar::weekday(SystemDate date)
{
    return Calendar::cachedCalendar().components(date).weekday.value_or(0) + 1;
}

bool HNMSPEScheduleCalendar::isWorkingDay(SystemDate date) const
{
    return days_[weekday(date)].isWorkingDay;
}

bool HNMSPEScheduleCalendar::startDate(SystemDate* startDate, SystemDate forDate, bool forward) const
{
    return this->startDate(startDate, nullptr, nullptr, forDate, forward);
}

bool HNMSPEScheduleCalendar::startDate(SystemDate* startDate, double* startDuration, int64_t* startTimePeriod,
                                       SystemDate forDate, bool forward) const
{
    ScheduleInstant found;
    if (!nearestWorkingInstant(*this, forDate, forward, &found))
        return false;
    if (startDate)
        *startDate = found.midnight.dateByAddingTimeInterval(found.seconds);
    if (startDuration)
        *startDuration = found.seconds;
    if (startTimePeriod)
        *startTimePeriod = found.timePeriod;
    return true;
}

std::optional<SystemDate> HNMSPEScheduleCalendar::date(SystemDate date, double advanceByDuration, bool forward,
                                                       bool allowEdgeTime) const
{
    return advanceByWorkingTime(*this, date, advanceByDuration, forward, allowEdgeTime);
}

double HNMSPEScheduleCalendar::workingTimeFromDate(SystemDate fromDate, SystemDate toDate) const
{
    if (!(fromDate < toDate))
        return 0;
    double total = 0;
    // A whole week of fixed-length days, from any instant, holds the week's
    // working time; long spans are counted in weeks first.
    double weeks = std::floor(toDate.timeIntervalSinceDate(fromDate) / kOneWeek) - 1;
    if (weeks > 0) {
        total += weeks * weekDuration();
        fromDate = fromDate.dateByAddingTimeInterval(weeks * kOneWeek);
    }
    const SystemDate F = dayStart(fromDate);
    const double f = secondsOfDay(fromDate);
    // The iterator's days are fixed steps from F: align the last day with them.
    const double dayCount = std::round(dayStart(toDate).timeIntervalSinceDate(F) / kOneDay);
    const SystemDate T = F.dateByAddingTimeInterval(dayCount * kOneDay);
    const double t = secondsOfDay(toDate);

    MSPEScheduleIterator iterator(*this, fromDate, true);
    MSPEWorkingTimePeriod period;
    SystemDate day;
    while (iterator.nextTimePeriod(&period, nullptr, &day, nullptr)) {
        if (day > T)
            break;
        if (day < F)
            continue;
        double lower = day == F ? f : 0;
        double upper = day == T ? t : kOneDay;
        double from = std::max(lower, double(workingTimePeriodStart(period)));
        double to = std::min(upper, double(workingTimePeriodEnd(period)));
        total += std::max(0.0, to - from);
    }
    return std::max(0.0, total);
}

std::string HNMSPEScheduleCalendar::description() const
{
    std::string text;
    char line[160];
    for (int slot = 0; slot <= 7; ++slot) {
        const MSPEWorkingDay& day = days_[slot];
        std::snprintf(line, sizeof line, "\n  %d: '%s' isWorkingDay=%s timePeriods=%lu:", slot, kZKLXDayOfWeek[slot],
                      day.isWorkingDay ? "YES" : "NO", static_cast<unsigned long>(day.timePeriods.size()));
        text += line;
        for (const auto& p : day.timePeriods) {
            std::snprintf(line, sizeof line, " %ld:%02ld:%02ld-%ld:%02ld:%02ld", long(p.startHour), long(p.startMinute),
                          long(p.startSecond), long(p.endHour), long(p.endMinute), long(p.endSecond));
            text += line;
        }
    }
    return text;
}

} // namespace zk
