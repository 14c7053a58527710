#pragma once
// The model's date: a day number (days since 1 January 2001 in the shared
// calendar, see SystemDateExtensions.h) and a time of day (seconds since the
// start of the local day; 86400 and more are allowed and never clamped),
// with the matching system date. A date made from a system date computes its
// numbers on first use; a date made from numbers computes its system date
// only when asked. The value never changes after creation: held as
// Ref<ZKDateTime> and shared freely, also between threads (the lazily
// computed fields are atomics; every thread computes the same values).
//
// Ordering: a smaller day number is earlier whatever the times; on the same
// day, times less than one second apart are the same date. So 24:00 of one
// day is earlier than 0:00 of the next, and equality is not transitive:
// never key a hashed or ordered container by compare(); use ZKDateTimeOrder
// for sorting.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zk {

class ZKDateTime : public RefCounted {
public:
    explicit ZKDateTime(SystemDate date);
    // Both numbers are kept as given. A time of day of exactly -1.0 or not
    // finite reads as 0 (the start of the day).
    ZKDateTime(int64_t dayNumber, double timeOfDay);

    static Ref<ZKDateTime> today();
    // Day -730000 and +730000 at time 0: the bounds of every day range.
    static Ref<ZKDateTime> distantPast();
    static Ref<ZKDateTime> distantFuture();
    // a.earlierDate(b) when both are present, else whichever is present.
    static Ref<ZKDateTime> earlierDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b);
    static Ref<ZKDateTime> laterDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b);
    // 0 = Sunday ... 6 = Saturday; day 0 is a Monday.
    static int64_t weekdayForDayNumber(int64_t dayNumber);

    int64_t dayNumber() const;
    double timeOfDay() const;
    SystemDate nsDate() const;
    int64_t weekday() const;
    int64_t hour() const;
    int64_t minute() const;
    int64_t second() const;

    // The receiver itself when the time equals timeOfDay(); else a new date.
    Ref<ZKDateTime> dateWithTimeOnSameDay(double timeOfDay) const;
    Ref<ZKDateTime> dateByAddingDays(int64_t days) const;
    // Absolute seconds added to nsDate(); the numbers follow from the result.
    Ref<ZKDateTime> dateByAddingTimeInterval(double seconds) const;
    Ref<ZKDateTime> dateWithBeginningOfNextDay() const;
    // (dayNumber - 1, 86400): 24:00 of the previous day.
    Ref<ZKDateTime> dateWithEndOfPreviousDay() const;

    // -1, 0 or 1.
    int compare(const ZKDateTime& other) const;
    int reverseCompare(const ZKDateTime& other) const;
    // True when other is a ZKDateTime and compare() gives 0.
    bool isEqual(const RefCounted* other) const;
    // True when other is present and compare() gives 0.
    bool isEqualToDate(const ZKDateTime* other) const;
    // The other date when it is earlier; else the receiver (ties and an
    // absent other keep the receiver).
    Ref<ZKDateTime> earlierDate(const Ref<ZKDateTime>& other) const;
    Ref<ZKDateTime> laterDate(const Ref<ZKDateTime>& other) const;
    bool isEarlierThanDate(const ZKDateTime& other) const;
    bool isLaterThanDate(const ZKDateTime& other) const;
    // By day number alone, so dates equal under compare() share it.
    size_t hash() const;
    // The description text of nsDate(): "2001-01-01 00:00:00 +0000".
    std::string description() const;

private:
    friend class ZKScenario;
    // All three fields given, for dates whose numbers hold by definition.
    ZKDateTime(SystemDate date, int64_t dayNumber, double timeOfDay);

    enum : uint8_t { HasDayNumber = 1, HasTimeOfDay = 2, HasDate = 4 };

    Ref<ZKDateTime> self() const { return Ref<ZKDateTime>(const_cast<ZKDateTime*>(this)); }

    mutable std::atomic<int64_t> dayNumber_{0};
    mutable std::atomic<double> timeOfDay_{0};
    mutable std::atomic<double> nsDate_{0};  // seconds since the reference date
    mutable std::atomic<uint8_t> known_{0};
};

// A strict weak order for sorting: day number, then exact time of day. It
// agrees with compare() wherever compare() is not 0.
struct ZKDateTimeOrder {
    bool operator()(const ZKDateTime& a, const ZKDateTime& b) const;
    bool operator()(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b) const { return (*this)(*a, *b); }
};

} // namespace zk
