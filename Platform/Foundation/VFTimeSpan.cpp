#include "Platform/Foundation/VFTimeSpan.h"

#include "Platform/Foundation/VFTimeSpanFormatter.h"

namespace zk {

VFTimeSpan::VFTimeSpan(const VFTimeSpanFormatter& f)
    : hoursPerDay_(f.hoursPerDay()), hoursPerWeek_(f.hoursPerWeek()), hoursPerMonth_(f.hoursPerMonth()),
      hoursPerYear_(f.hoursPerYear())
{
}

bool VFTimeSpan::isZero() const
{
    return years_ == 0 && months_ == 0 && weeks_ == 0 && days_ == 0 && hours_ == 0 && minutes_ == 0 && seconds_ == 0;
}

float VFTimeSpan::floatValueInSeconds() const
{
    constexpr double day = 86400;
    double perDay = elapsed_ ? day : double(hoursPerDay_) * 3600;
    double perWeek = elapsed_ ? 7 * day : double(hoursPerWeek_) * 3600;
    double perMonth = elapsed_ ? 30 * day : double(hoursPerMonth_) * 3600;
    double perYear = elapsed_ ? 365 * day : double(hoursPerYear_) * 3600;
    double total = double(years_) * perYear + double(months_) * perMonth + double(weeks_) * perWeek +
                   double(days_) * perDay + double(hours_) * 3600 + double(minutes_) * 60 + double(seconds_);
    return float(total);
}

bool operator==(const VFTimeSpan& a, const VFTimeSpan& b)
{
    return a.years_ == b.years_ && a.months_ == b.months_ && a.weeks_ == b.weeks_ && a.days_ == b.days_ &&
           a.hours_ == b.hours_ && a.minutes_ == b.minutes_ && a.seconds_ == b.seconds_ && a.elapsed_ == b.elapsed_;
}

} // namespace zk
