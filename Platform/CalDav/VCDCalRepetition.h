#pragma once
// Repetition rules of calendar events: an iCalendar RRULE and the date it
// counts from, expanded into instances.
//
// The rule's start date is taken as floating local wall-clock time in the
// user's time zone, so a daily rule keeps its time of day across clock
// changes. Instances are handed out by value; a walk asks for the instance
// at or after a date and then for each following instance until one comes
// back invalid.
//
// Every walk is bounded, whatever the rule says:
//  - no instance lies more than `horizonYears` calendar years after the
//    rule's start date (an unbounded rule ends there);
//  - a walk hands out at most `instanceLimit` instances: an instance's
//    `limit` counts the instances before it in its walk (0 for the one that
//    `repetitionInstanceAtOrAfterDate` answers) and `nextRepetitionInstance`
//    answers an invalid instance once that count would reach the limit;
//  - finding the first instance of a walk steps over at most
//    `maximumSkippedInstances` earlier instances.
// Callers may therefore loop `while (instance.valid)` without a bound of
// their own; a caller that keeps one should compare `limit` with
// `instanceLimit`.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace zk {

// One occurrence of a repetition. `date` is the absolute instant of the
// occurrence's local wall-clock time; the wall-clock fields let a walk resume
// from the instance without time-zone arithmetic.
struct VCDCalRepetitionInstance {
    bool valid = false;
    SystemDate date;
    int64_t limit = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class VCDCalRepetition : public Object {
public:
    static constexpr int64_t instanceLimit = 50000;
    static constexpr int horizonYears = 200;
    static constexpr int64_t maximumSkippedInstances = 1000000;

    // A rule from an iCalendar RRULE text ("FREQ=WEEKLY;BYDAY=MO,FR"; a
    // leading "RRULE:" is accepted). A text that is not a valid rule leaves
    // the object invalid (`isValid()` false) and fills `error`.
    explicit VCDCalRepetition(const std::string& rrule, Error* error = nullptr);
    ~VCDCalRepetition() override;

    bool isValid() const { return valid_; }
    // The rule text as it was given.
    const std::string& rrule() const { return rrule_; }

    // The date the rule counts from (DTSTART). Until it is set the rule
    // counts from the reference date (1 January 2001, local midnight).
    SystemDate startDate() const { return startDate_; }
    void setStartDate(SystemDate date);

    // The first instance at or after `date`; invalid when there is none.
    VCDCalRepetitionInstance repetitionInstanceAtOrAfterDate(SystemDate date) const;
    // The instance after `instance`; invalid after the last one, past the
    // horizon, at the instance limit, or when `instance` is itself invalid.
    VCDCalRepetitionInstance nextRepetitionInstance(const VCDCalRepetitionInstance& instance) const;
    static SystemDate dateForInstance(const VCDCalRepetitionInstance& instance) { return instance.date; }

    // A new repetition with the same rule and start date. Events copy their
    // repetition so that setting one event's start never moves another's.
    Ref<VCDCalRepetition> copy() const;

private:
    struct Walker;

    std::string rrule_;
    bool valid_ = false;
    SystemDate startDate_;
    // The iterator of the last walk, kept so that a walk costs one libical
    // step per instance. Guarded by the mutex: snapshots may be built on
    // worker threads.
    mutable std::mutex walkerMutex_;
    mutable std::unique_ptr<Walker> walker_;
};

} // namespace zk
