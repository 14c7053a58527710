// The scenario's anchor (fixed start or end, real or generic dates), the
// working-day index of generic plans, the schedule granularity and the
// status date.

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

namespace {

// Weekdays run 0 (Sunday) to 6 (Saturday); steps may leave that range.
int64_t normalizedWeekday(int64_t weekday)
{
    return ((weekday % 7) + 7) % 7;
}

// The generic-state switch of a date setter: exactly one of the new and the
// stored date is missing, or both are and the anchoring flips.
bool switchesGenericState(const Ref<ZKDateTime>& newDate, const Ref<ZKDateTime>& stored, bool anchoringFlips)
{
    if (!newDate && !stored)
        return anchoringFlips;
    return !newDate != !stored;
}

bool sameScenarioDate(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& stored)
{
    return date && date->isEqual(stored.get());
}

} // namespace

Ref<ZKDateTime> ZKScenario::genericEndDate()
{
    static const Ref<ZKDateTime> date = [] {
        DateComponents c;
        c.year = 2001;
        c.month = 1;
        c.day = 5;
        c.hour = 23;
        c.minute = 59;
        c.second = 59;
        const Calendar& calendar = Calendar::cachedCalendar();
        // Where the zone has no such local time, one second before the next
        // day's first instant stands in for it.
        const SystemDate end = calendar.dateFromComponents(c).value_or(
            SystemDate(calendar.firstInstantOfLocalDay(5).timeIntervalSinceReferenceDate - 1));
        return Ref<ZKDateTime>(new ZKDateTime(end, 4, 86399.0));
    }();
    return date;
}

// --- The anchor

Ref<ZKDateTime> ZKScenario::fixedDate() const
{
    if (fixedDate_)
        return fixedDate_;
    return hasFixedEndDate_ ? genericEndDate() : genericStartDate();
}

void ZKScenario::setFixedDate(Ref<ZKDateTime> date)
{
    if (hasFixedEndDate_)
        setEndDate(std::move(date));
    else
        setStartDate(std::move(date));
}

Ref<ZKDateTime> ZKScenario::anchoredStartDate() const
{
    if (hasFixedEndDate_) {
        // Before the first computation the plan is as long as nothing.
        if (rootTask_ && rootTask_->startDate())
            return rootTask_->startDate();
        return fixedDate();
    }
    return fixedDate_ ? fixedDate_ : genericStartDate();
}

Ref<ZKDateTime> ZKScenario::endDate() const
{
    if (!hasFixedEndDate_) {
        if (rootTask_ && rootTask_->endDate())
            return rootTask_->endDate();
        return fixedDate();
    }
    return fixedDate_ ? fixedDate_ : genericEndDate();
}

void ZKScenario::setStartDate(Ref<ZKDateTime> date)
{
    const Ref<ZKDateTime> stored = fixedDate_;
    const bool wasEndAnchored = hasFixedEndDate_;
    if (!wasEndAnchored && sameScenarioDate(date, stored))
        return;
    const bool switchesGeneric = switchesGenericState(date, stored, wasEndAnchored);

    Ref<ZKScenario> self(this);
    registerInverse(
        [self, stored, wasEndAnchored] {
            if (wasEndAnchored)
                self->setEndDate(stored);
            else
                self->setStartDate(stored);
        },
        "Set Scenario Start Date");

    const int64_t shift = (date ? date->dayNumber() : genericStartDate()->dayNumber()) -
                          anchoredStartDate()->dayNumber();

    if (wasEndAnchored)
        willChangeValueForKey("hasFixedEndDate");
    willChangeValueForKey("fixedDate");
    fixedDate_ = std::move(date);
    didChangeValueForKey("fixedDate");

    if (switchesGeneric) {
        willChangeValueForKey("hasGenericDates");
        if (shift != 0 && !isLoading())
            projectStartWillChangeBy(shift);
    }
    hasFixedEndDate_ = false;
    invalidateAllTaskDates();
    if (!isLoading())
        projectDidChange();
    if (switchesGeneric) {
        didChangeValueForKey("hasGenericDates");
        UndoManager* undo = undoManager();
        if (!undo || !undo->isUndoingOrRedoing())
            resetDatesForAllScenarios();
    }
    if (wasEndAnchored)
        didChangeValueForKey("hasFixedEndDate");
}

void ZKScenario::setEndDate(Ref<ZKDateTime> date)
{
    const Ref<ZKDateTime> stored = fixedDate_;
    const bool wasEndAnchored = hasFixedEndDate_;
    if (wasEndAnchored && sameScenarioDate(date, stored))
        return;
    const bool switchesGeneric = switchesGenericState(date, stored, !wasEndAnchored);

    Ref<ZKScenario> self(this);
    registerInverse(
        [self, stored, wasEndAnchored] {
            if (wasEndAnchored)
                self->setEndDate(stored);
            else
                self->setStartDate(stored);
        },
        "Set Scenario End Date");

    if (switchesGeneric) {
        willChangeValueForKey("hasGenericDates");
        // A zero shift is sent too: it still makes every task forget its
        // levelling offset.
        if (!isLoading()) {
            const int64_t shift =
                (date ? date->dayNumber() : genericEndDate()->dayNumber()) - endDate()->dayNumber();
            projectStartWillChangeBy(shift);
        }
    }
    if (!wasEndAnchored)
        willChangeValueForKey("hasFixedEndDate");
    willChangeValueForKey("fixedDate");
    fixedDate_ = std::move(date);
    didChangeValueForKey("fixedDate");
    hasFixedEndDate_ = true;
    invalidateAllTaskDates();
    projectDidChange();
    if (!wasEndAnchored)
        didChangeValueForKey("hasFixedEndDate");
    if (switchesGeneric) {
        didChangeValueForKey("hasGenericDates");
        UndoManager* undo = undoManager();
        if (!undo || !undo->isUndoingOrRedoing())
            resetDatesForAllScenarios();
    }
}

void ZKScenario::resetDatesForAllScenarios()
{
    ZKProject* p = project();
    if (isLoading() || !p)
        return;
    // A copy: reading a scenario may touch the project's list.
    const std::vector<Ref<ZKScenarioPlaceholder>> placeholders = p->scenarioPlaceholders();
    for (const auto& placeholder : placeholders) {
        Ref<ZKScenario> other = placeholder->scenarioInProject(*p);
        // A scenario that cannot be read is passed over, so that the ones
        // after it still follow.
        if (!other || other->hasGenericDates() == hasGenericDates())
            continue;
        if (hasFixedEndDate_)
            other->setEndDate(fixedDate_);
        else
            other->setStartDate(fixedDate_);
        return;
    }
}

void ZKScenario::setHasFixedEndDate(bool fixedEnd)
{
    if (fixedEnd == hasFixedEndDate_)
        return;
    clearLevelingForAllTasks();
    const int32_t scheduleType = fixedEnd ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
    if (Ref<ZKTask> prototype = prototypeTask())
        prototype->setScheduleType(scheduleType);
    if (Ref<ZKTask> prototype = prototypeMilestone())
        prototype->setScheduleType(scheduleType);
    if (hasGenericDates()) {
        if (fixedEnd)
            setEndDate(nullptr);
        else
            setStartDate(nullptr);
    } else if (fixedEnd) {
        setEndDate(endDate());
    } else {
        setStartDate(anchoredStartDate());
    }
}

void ZKScenario::setHasGenericDates(bool generic)
{
    if (generic == hasGenericDates())
        return;
    Ref<ZKScenario> self(this);
    registerInverse([self, old = !generic] { self->setHasGenericDates(old); }, "Set Generic Dates");
    Ref<ZKDateTime> date;
    if (!generic) {
        const Ref<ZKDateTime> today = ZKDateTime::today();
        const Ref<ZKSchedule> s = schedule();
        date = today->dateWithTimeOnSameDay(s ? s->startTimeForDayNumber(today->dayNumber()) : 0.0);
    }
    if (hasFixedEndDate_)
        setEndDate(std::move(date));
    else
        setStartDate(std::move(date));
}

// --- Working-day index

Ref<ZKSchedule> ZKScenario::weekSchedule() const
{
    Ref<ZKSchedule> s = schedule();
    return s ? s : ZKSchedule::standardWorkHours();
}

int64_t ZKScenario::dayIndexOfDate(const ZKDateTime& date) const
{
    const Ref<ZKSchedule> s = weekSchedule();
    const int64_t workingDays = s->workingDaysForNormalWeek();
    const Ref<ZKDateTime> reference = hasFixedEndDate_ ? endDate() : anchoredStartDate();
    const int64_t b = reference->dayNumber();
    const int64_t c = reference->weekday();
    const int64_t d = date.dayNumber();
    const int64_t i = date.weekday();

    // The working weekdays between the two weekdays, so that what is left
    // is a whole number of weeks.
    int64_t correction = 0;
    if (c < i) {
        for (int64_t w = c + 1; w <= i; ++w)
            correction -= s->isDayOfWeekWorkingDay(int(w)) ? 1 : 0;
    } else if (c > i) {
        for (int64_t w = i; w < c; ++w)
            correction += s->isDayOfWeekWorkingDay(int(w)) ? 1 : 0;
    }
    const int64_t weeks = (d - b + c - i) / 7;
    return workingDays * weeks - correction;
}

Ref<ZKDateTime> ZKScenario::dateWithDayIndex(int64_t dayIndex, double andTimeOfDay) const
{
    const Ref<ZKSchedule> s = weekSchedule();
    const int64_t workingDays = s->workingDaysForNormalWeek();
    const Ref<ZKDateTime> reference = hasFixedEndDate_ ? endDate() : anchoredStartDate();
    // A week without working days has no working-day indexes to count:
    // every index stays on the reference day.
    if (workingDays <= 0)
        return make<ZKDateTime>(reference->dayNumber(), andTimeOfDay);

    int64_t remaining = dayIndex % workingDays;
    int64_t day = reference->dayNumber() + 7 * (dayIndex / workingDays);
    int64_t weekday = reference->weekday();
    if (remaining != 0) {
        const int64_t step = remaining > 0 ? 1 : -1;
        // Each step counts the weekday it leaves. With at least one working
        // weekday this ends within a week of steps.
        while (remaining != 0) {
            const bool leavesWorkingDay = s->isDayOfWeekWorkingDay(int(weekday));
            day += step;
            weekday = normalizedWeekday(weekday + step);
            if (leavesWorkingDay)
                remaining -= step;
        }
    }
    return make<ZKDateTime>(day, andTimeOfDay);
}

// --- Granularity, status date, schedule

void ZKScenario::setScheduleGranularity(unsigned granularity)
{
    if (granularity == scheduleGranularity_)
        return;
    Ref<ZKScenario> self(this);
    registerInverse([self, old = scheduleGranularity_] { self->setScheduleGranularity(old); });
    if (rootResource_)
        rootResource_->scheduleWillChange();
    scheduleGranularity_ = granularity;
    if (rootResource_)
        rootResource_->scheduleDidChange();
    projectDidChange();
}

Ref<ZKDateTime> ZKScenario::currentEditingDate() const
{
    return currentEditingDate_ ? currentEditingDate_ : ZKDateTime::today();
}

void ZKScenario::setCurrentEditingDate(Ref<ZKDateTime> date)
{
    if (date.get() == currentEditingDate_.get())
        return;
    currentEditingDate_ = std::move(date);
    autolevelingInfoDidChange();
    NotificationCenter::defaultCenter().post(ZKProjectDidChangeNotification, this);
}

void ZKScenario::copySchedule(const ZKSchedule& schedule)
{
    if (rootResource_)
        rootResource_->copySchedule(schedule);
}

// --- Hooks into the task tree

void ZKScenario::projectStartWillChangeBy(int64_t days)
{
    if (rootTask_)
        rootTask_->projectStartWillChangeBy(days);
}

void ZKScenario::invalidateAllTaskDates()
{
    if (rootTask_)
        rootTask_->invalidateAllDates();
}

void ZKScenario::clearLevelingForAllTasks()
{
    if (rootTask_)
        rootTask_->clearLevelingForTasks(nullptr);
}

} // namespace zk
