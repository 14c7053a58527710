#pragma once
// The snapshots of schedules. Calculations never walk a ZKSchedule's object
// graph: they take its snapshot (Schedule), which this cache keeps per
// schedule and builds again whenever the schedule's change count has moved
// or the time zone was switched.
//
// The cache refers to schedules weakly: an entry whose schedule is gone is
// dropped, with its snapshot, by the next sweep, so schedules of scenario
// copies (Monte Carlo runs) never pile up. Sweeps run when a new entry finds
// the table at twice its size after the last sweep, so the table stays within
// twice the number of live schedules (plus a small floor) at amortised
// constant cost.
//
// Lookups and stores are serialised by one lock held only for a hash lookup
// and a comparison; snapshots are built outside it. Two threads that build
// the same schedule at once both build, and the later store wins.

#include "Model/WorkTime/Schedule.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zk {

class ZKCalendar;
class ZKCalendarEvent;
class ZKSchedule;

class WorkScheduleCache {
public:
    // The process-wide cache.
    static WorkScheduleCache& shared();

    // The schedule's current snapshot, built when the cache has none or the
    // schedule's change count has moved since it was built.
    Ref<Schedule> snapshot(const ZKSchedule& schedule);

    // Entries held, live or not yet swept.
    size_t count() const;
    // Drops the entries whose schedules are gone.
    void removeStaleEntries();

private:
    struct Entry {
        Weak<ZKSchedule> schedule;
        Ref<Schedule> snapshot;
        uint64_t changeCount = 0;
        uint64_t zoneGeneration = 0;  // Calendar::generation() when built
    };
    // Moves the stale entries out, so that the caller releases their
    // snapshots after unlocking.
    void removeStaleEntriesLocked(std::vector<Entry>& swept);

    mutable std::mutex mutex_;
    std::unordered_map<const ZKSchedule*, Entry> entries_;
    size_t sweepThreshold_ = minimumSweepThreshold;
    static constexpr size_t minimumSweepThreshold = 64;
};

// The schedule's snapshot from the shared cache; never null.
Ref<Schedule> cachedWorkSchedule(const ZKSchedule& schedule);

// A new snapshot of the schedule, without the cache for the schedule itself
// (its inherited schedule's snapshot still comes from the cache).
Ref<Schedule> buildWorkSchedule(const ZKSchedule& schedule);

// The schedule's calendars followed by those of its inherited schedules, in
// order: a snapshot applies its own calendars first.
std::vector<Ref<ZKCalendar>> allCalendars(const ZKSchedule& schedule);

// Building steps: every event of a calendar, and one event, applied to a
// snapshot being built. Overtime adds the event's daily window, time off
// takes it out, on each of its days or each instance day of its repetition.
void applyCalendar(Schedule& snapshot, const ZKCalendar& calendar);
void applyEvent(Schedule& snapshot, const ZKCalendarEvent& event, bool overtime);

// Whether the schedule has work strictly between two times of day (seconds
// since midnight, truncated to whole seconds) on a day.
bool hasHoursBetween(const ZKSchedule& schedule, double start, double andEnd, int64_t onDayNumber);
inline bool hasHoursBetweenWithStart(const ZKSchedule& schedule, double start, double andEnd, int64_t onDayNumber)
{
    return hasHoursBetween(schedule, start, andEnd, onDayNumber);
}

} // namespace zk
