#include "Model/WorkTime/WorkScheduleCache.h"

#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/WorkTime/ZKScheduledDay.h"
#include "Model/WorkTime/ZKTimeSpan.h"
#include "Platform/CalDav/VCDCalRepetition.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr int64_t minimumDayNumber = -730000;
constexpr int64_t maximumDayNumber = 730000;

// Whole seconds of a time of day read from the schedule's objects, which
// store times unchecked (and may come from files): truncated toward zero and
// kept within 0 ... 90000, the longest day there is.
TimeOfDay wholeSeconds(double seconds)
{
    if (!(seconds > 0))
        return TimeOfDay::min;
    if (seconds >= double(TimeOfDay::max.t()))
        return TimeOfDay::max;
    return TimeOfDay(static_cast<int64_t>(seconds));
}

// The schedules whose snapshot this thread is building. A schedule that
// inherits, directly or not, from itself would otherwise recurse without
// end; the repeated one falls back on the standard week.
thread_local std::vector<const ZKSchedule*> schedulesBeingBuilt;

struct BuildingGuard {
    explicit BuildingGuard(const ZKSchedule* s) { schedulesBeingBuilt.push_back(s); }
    ~BuildingGuard() { schedulesBeingBuilt.pop_back(); }
    static bool isBuilding(const ZKSchedule* s)
    {
        return std::find(schedulesBeingBuilt.begin(), schedulesBeingBuilt.end(), s) != schedulesBeingBuilt.end();
    }
};

} // namespace

// --- Cache

WorkScheduleCache& WorkScheduleCache::shared()
{
    static WorkScheduleCache* cache = new WorkScheduleCache;  // never destroyed: used until exit
    return *cache;
}

Ref<Schedule> WorkScheduleCache::snapshot(const ZKSchedule& schedule)
{
    const uint64_t changeCount = schedule.changeCount();
    // Snapshots hold the clock-change days of the zone they were built in, so
    // a switch of the time zone outdates them all.
    const uint64_t zoneGeneration = Calendar::generation();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(&schedule);
        // The weak reference tells an entry of this schedule from one left by
        // a freed schedule whose address was reused.
        if (it != entries_.end() && it->second.changeCount == changeCount &&
            it->second.zoneGeneration == zoneGeneration && it->second.schedule.refersTo(&schedule))
            return it->second.snapshot;
    }

    Ref<Schedule> built = buildWorkSchedule(schedule);

    Entry replaced;
    std::vector<Entry> swept;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry& entry = entries_[&schedule];
        replaced = std::move(entry);
        entry.schedule = Weak<ZKSchedule>(const_cast<ZKSchedule*>(&schedule));
        entry.snapshot = built;
        entry.changeCount = changeCount;
        entry.zoneGeneration = zoneGeneration;
        if (entries_.size() >= sweepThreshold_)
            removeStaleEntriesLocked(swept);
    }
    // Old snapshots are released here, outside the lock.
    return built;
}

size_t WorkScheduleCache::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void WorkScheduleCache::removeStaleEntries()
{
    std::vector<Entry> swept;
    std::lock_guard<std::mutex> lock(mutex_);
    removeStaleEntriesLocked(swept);
}

void WorkScheduleCache::removeStaleEntriesLocked(std::vector<Entry>& swept)
{
    for (auto i = entries_.begin(); i != entries_.end();) {
        if (i->second.schedule.expired()) {
            swept.push_back(std::move(i->second));
            i = entries_.erase(i);
        } else {
            ++i;
        }
    }
    sweepThreshold_ = std::max(minimumSweepThreshold, 2 * entries_.size());
}

Ref<Schedule> cachedWorkSchedule(const ZKSchedule& schedule)
{
    return WorkScheduleCache::shared().snapshot(schedule);
}

// --- Building

std::vector<Ref<ZKCalendar>> allCalendars(const ZKSchedule& schedule)
{
    std::vector<Ref<ZKCalendar>> result;
    std::vector<const ZKSchedule*> visited;
    for (const ZKSchedule* s = &schedule; s; s = s->inheritedSchedule().get()) {
        if (std::find(visited.begin(), visited.end(), s) != visited.end())
            break;
        visited.push_back(s);
        result.insert(result.end(), s->calendars().begin(), s->calendars().end());
    }
    return result;
}

Ref<Schedule> buildWorkSchedule(const ZKSchedule& schedule)
{
    BuildingGuard guard(&schedule);
    Ref<Schedule> snapshot = make<Schedule>();

    Schedule::WeekdayDefinitions weekdays;
    for (int weekday = 0; weekday < 7; ++weekday) {
        if (!schedule.hasCustomScheduleForDayOfTheWeek(weekday))
            continue;
        Ref<ZKScheduledDay> day = schedule.normalScheduleForDayOfTheWeek(weekday);
        ZK_ASSERT(day, "a weekday the schedule defines has a day");
        WorkDay workDay = WorkDay::empty();
        for (const Ref<ZKTimeSpan>& span : day->timeSpans()) {
            ZK_ASSERT(span, "a scheduled day's spans are present");
            if (!std::isfinite(span->startTime()) || !std::isfinite(span->endTime()))
                continue;
            workDay.merge(wholeSeconds(span->startTime()), wholeSeconds(span->endTime()), Efficiency::standard);
        }
        weekdays[weekday] = std::move(workDay);
    }
    snapshot->setWeekdays(std::move(weekdays));

    if (Ref<ZKDateTime> start = schedule.startOfSchedule())
        snapshot->setStartDay(start->dayNumber());
    if (Ref<ZKDateTime> end = schedule.endOfSchedule())
        snapshot->setEndDay(end->dayNumber());

    const Ref<ZKSchedule>& inherited = schedule.inheritedSchedule();
    if (inherited && !BuildingGuard::isBuilding(inherited.get())) {
        snapshot->setParent(cachedWorkSchedule(*inherited));
    } else {
        if (inherited)
            ZK_NOT_REACHED("a schedule inherits from itself");
        snapshot->setParent(Schedule::standard());
    }

    snapshot->finishBuilding();

    if (dynamic_cast<const ZKExceptionlessSchedule*>(&schedule)) {
        snapshot->removeAllExceptions();
        return snapshot;
    }
    for (const Ref<ZKCalendar>& calendar : allCalendars(schedule))
        if (calendar)
            applyCalendar(*snapshot, *calendar);
    return snapshot;
}

void applyCalendar(Schedule& snapshot, const ZKCalendar& calendar)
{
    const bool overtime = calendar.isOvertime();
    for (const Ref<ZKCalendarEvent>& event : calendar.events())
        if (event)
            applyEvent(snapshot, *event, overtime);
}

void applyEvent(Schedule& snapshot, const ZKCalendarEvent& event, bool overtime)
{
    const Ref<ZKDateTime>& start = event.start();
    const Ref<ZKDateTime>& end = event.end();
    if (!start || !end) {
        ZK_NOT_REACHED("a calendar event without start or end");
        return;
    }
    const TimeOfDay startTime = wholeSeconds(start->timeOfDay());
    TimeOfDay endTime = wholeSeconds(end->timeOfDay());
    const int64_t startDay = start->dayNumber();
    int64_t endDay = end->dayNumber();
    // An event ending at midnight ends at 24:00 of the day before.
    if (endTime == TimeOfDay::min) {
        endDay -= 1;
        endTime = TimeOfDay::normalMax;
    }

    if (const Ref<VCDCalRepetition>& repetition = event.repetition()) {
        // Each instance covers one day. The repetition bounds every walk by
        // an instance count and a horizon; its own limit is checked here too,
        // so that the walk ends where the repetition says it must.
        VCDCalRepetitionInstance instance = repetition->repetitionInstanceAtOrAfterDate(start->nsDate());
        while (instance.valid && instance.limit < VCDCalRepetition::instanceLimit) {
            const int64_t day = dayNumber(VCDCalRepetition::dateForInstance(instance));
            if (day >= minimumDayNumber && day <= maximumDayNumber)
                snapshot.applyWindow(day, startTime, endTime, overtime);
            instance = repetition->nextRepetitionInstance(instance);
        }
        return;
    }

    // Day numbers never leave -730000 ... 730000, which also bounds the work
    // of an event read with absurd dates.
    const int64_t first = std::max(startDay, minimumDayNumber);
    const int64_t last = std::min(endDay, maximumDayNumber);
    for (int64_t day = first; day <= last; ++day)
        snapshot.applyWindow(day, startTime, endTime, overtime);
}

bool hasHoursBetween(const ZKSchedule& schedule, double start, double andEnd, int64_t onDayNumber)
{
    return cachedWorkSchedule(schedule)->hasHoursBetween(start, andEnd, onDayNumber);
}

} // namespace zk
