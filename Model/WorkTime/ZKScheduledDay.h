#pragma once
// The working time of one day: an ordered list of time spans with their
// total. A day belongs either to the normal week (a weekday, 0 = Sunday ...
// 6 = Saturday) or to one particular day (a day number). A schedule treats
// the days of its normal week as values: it copies a day, changes the copy
// and installs it, so that undo can put the old object back.
//
// Invariants: spans are sorted by start time after every change; spans
// added through addSpanFromStart never overlap or touch; totalDuration is
// the sum of the span lengths, kept up to date incrementally.

#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeSpan.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class DateFormatter;

class ZKScheduledDay : public VFObject {
public:
    static constexpr double lengthOfDay = 86400;

    // No spans, total 0, day number 0, not a normal day.
    ZKScheduledDay() = default;
    explicit ZKScheduledDay(const ValueDictionary& archive);

    virtual Ref<ZKScheduledDay> copy() const;

    bool isNormalDay() const { return isNormalDay_; }
    // The stored weekday of a normal day, else the weekday of the day number.
    int dayOfTheWeek() const;
    // 0 for a normal day, else the stored day number.
    int64_t dayNumber() const { return isNormalDay_ ? 0 : dayNumber_; }
    void setDayNumber(int64_t dayNumber);
    void setDate(const ZKDateTime& date);
    void setNormalDayForWeekday(int weekday);
    // (stored number, 0:00); a normal day's weekday is taken as a day number.
    Ref<ZKDateTime> date() const;

    const std::vector<Ref<ZKTimeSpan>>& timeSpans() const { return timeSpans_; }
    // Adds working time, merging with spans it meets or overlaps; a reversed
    // or empty range changes nothing.
    void addSpanFromStart(double start, double toEnd);
    // Removes working time, trimming or splitting spans.
    void removeSpanFromStart(double start, double toEnd);
    void copySpansFromDay(const ZKScheduledDay& other);
    void clearTimeSpans();

    double totalDuration() const { return totalDuration_; }
    double startTime() const;
    double endTime() const;

    // "28800,43200,46800,61200"; the empty text for a day without spans.
    std::string timeSpansString() const;
    // Clears the day, then adds the pairs of the text in order; a trailing
    // unpaired number is ignored.
    void setTimeSpansString(const std::string& text);

    // Same spans element by element; the kind and number of the day are not
    // compared.
    bool isEqualToScheduledDay(const ZKScheduledDay& other) const;
    int compareByDate(const ZKScheduledDay& other) const;

    // Whether any work lies strictly between two times of day.
    bool hasHoursBetweenStart(double start, double andEnd) const;
    double remainingHoursAfterDate(const ZKDateTime& date) const;
    double remainingHoursBeforeDate(const ZKDateTime& date) const;
    // The date on the same day at which `duration` of work has been done
    // counting from the day's first work (respectively remains until its
    // last work). An amount the day cannot hold gives time 0 of that day;
    // callers compare with totalDuration first.
    Ref<ZKDateTime> dateForDurationAfterStart(double duration, const Ref<ZKDateTime>& onDate) const;
    Ref<ZKDateTime> dateForDurationBeforeEnd(double duration, const Ref<ZKDateTime>& onDate) const;

    // Granularity 0 exact, 1 hours, 2 days. Null when no work starts (ends)
    // at or after (before) the date on its day.
    Ref<ZKDateTime> adjustDateForUseAsStartDate(const Ref<ZKDateTime>& date, unsigned withGranularity) const;
    Ref<ZKDateTime> adjustDateForUseAsEndDate(const Ref<ZKDateTime>& date, unsigned withGranularity) const;
    Ref<ZKDateTime> adjustDateToEndOfSchedule(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> startOfNextTimeSpanAfterDate(const Ref<ZKDateTime>& date) const;
    Ref<ZKDateTime> endOfTimeSpanDuringDate(const Ref<ZKDateTime>& date) const;

    std::string description() const;
    std::string localizedShortDescription() const;

    // {"spans": [...], "date": "yyyyMMdd"}; either entry may be absent.
    ValueDictionary archiveDictionary() const;
    void loadFromArchive(const ValueDictionary& archive);

    static ValueArray archiveForScheduledDays(const std::vector<Ref<ZKScheduledDay>>& days);
    static std::vector<Ref<ZKScheduledDay>> loadScheduledDaysFromArchive(const ValueArray& archive);
    // The shared day without work; never changed.
    static Ref<ZKScheduledDay> sharedNonWorkingDay();
    // A date unchanged, a "yyyyMMdd" text parsed; anything else nothing.
    static std::optional<SystemDate> dateFromPlistValue(const Value& value);
    static double nextTransitionTimeAfterTime(double time, const std::vector<Ref<ZKScheduledDay>>& inDays);
    static double previousTransitionTimeBeforeTime(double time, const std::vector<Ref<ZKScheduledDay>>& inDays);
    // The working time common to all days; sharedNonWorkingDay when there
    // is none; 0-86400 for an empty list.
    static Ref<ZKScheduledDay> intersectionOfDays(const std::vector<Ref<ZKScheduledDay>>& days);
    // The shared "yyyyMMdd" formatter of archive texts.
    static const DateFormatter& archivalDateFormatter();

private:
    void sortSpans();

    std::vector<Ref<ZKTimeSpan>> timeSpans_;
    int64_t dayNumber_ = 0;
    double totalDuration_ = 0;
    bool isNormalDay_ = false;
};

} // namespace zk
