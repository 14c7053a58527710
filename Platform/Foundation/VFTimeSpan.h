#pragma once
// A span of time as seven unit counts (single precision) and an elapsed flag.
//
// An elapsed span counts calendar time: a minute is 60 s, an hour 3600 s, a
// day 24 h, a week 7 days, a month 30 days and a year 365 days. A working
// span counts working time: hours, minutes and seconds as on the clock, and
// a day, week, month and year as the hours per unit of the formatter the
// span was made for (8, 40, 160 and 1920 by default).

namespace zk {

class VFTimeSpanFormatter;

class VFTimeSpan {
public:
    VFTimeSpan() = default;
    // An empty span that counts working days, weeks, months and years as the
    // formatter does.
    explicit VFTimeSpan(const VFTimeSpanFormatter& timeSpanFormatter);

    float years() const { return years_; }
    float months() const { return months_; }
    float weeks() const { return weeks_; }
    float days() const { return days_; }
    float hours() const { return hours_; }
    float minutes() const { return minutes_; }
    float seconds() const { return seconds_; }
    bool elapsed() const { return elapsed_; }

    void setYears(float v) { years_ = v; }
    void setMonths(float v) { months_ = v; }
    void setWeeks(float v) { weeks_ = v; }
    void setDays(float v) { days_ = v; }
    void setHours(float v) { hours_ = v; }
    void setMinutes(float v) { minutes_ = v; }
    void setSeconds(float v) { seconds_ = v; }
    void setElapsed(bool v) { elapsed_ = v; }

    // Working hours per unit used for a span that is not elapsed.
    float hoursPerDay() const { return hoursPerDay_; }
    float hoursPerWeek() const { return hoursPerWeek_; }
    float hoursPerMonth() const { return hoursPerMonth_; }
    float hoursPerYear() const { return hoursPerYear_; }

    // All counts zero.
    bool isZero() const;

    // The span's length in seconds, summed in double precision and narrowed
    // once at the end.
    float floatValueInSeconds() const;
    float floatValue() const { return floatValueInSeconds(); }

    // Same counts and flag; the hours per unit are not compared.
    friend bool operator==(const VFTimeSpan& a, const VFTimeSpan& b);

private:
    float years_ = 0, months_ = 0, weeks_ = 0, days_ = 0, hours_ = 0, minutes_ = 0, seconds_ = 0;
    bool elapsed_ = false;
    float hoursPerDay_ = 8, hoursPerWeek_ = 40, hoursPerMonth_ = 160, hoursPerYear_ = 1920;
};

} // namespace zk
