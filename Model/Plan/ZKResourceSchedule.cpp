// The resource as owner and delegate of its work schedule, and the
// schedule's values in text form for change tracking and key-value access.

#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

namespace {

const char* const TimeOffCalendarName = "Time Off";
const char* const OvertimeCalendarName = "Overtime";

bool isTimeOffOrOvertime(const ZKSchedule& schedule, const Ref<ZKCalendar>& calendar)
{
    return calendar == schedule.calendarNamed(TimeOffCalendarName)
           || calendar == schedule.calendarNamed(OvertimeCalendarName);
}

} // namespace

void ZKResource::setSchedule(Ref<ZKSchedule> schedule)
{
    if (schedule == schedule_)
        return;
    if (schedule_)
        schedule_->setDelegate(nullptr);
    schedule_ = std::move(schedule);
    if (schedule_)
        schedule_->setDelegate(this);
}

void ZKResource::copySchedule(const ZKSchedule& schedule)
{
    Ref<ZKSchedule> inherited = schedule_ ? schedule_->inheritedSchedule() : nullptr;
    Ref<ZKSchedule> copied = schedule.copy();
    if (inherited && !copied->inheritedSchedule())
        copied->setInheritedSchedule(inherited);
    setSchedule(std::move(copied));
}

Ref<ZKSchedule> ZKResource::inheritedScheduleForSchedule(ZKSchedule*) const
{
    Ref<ZKResource> parent = parentResource();
    return parent ? parent->schedule() : nullptr;
}

bool ZKResource::hasCustomNormalSchedule() const
{
    return schedule_ && schedule_->hasCustomNormalSchedule();
}

bool ZKResource::hasScheduleExceptions() const
{
    return schedule_ && schedule_->hasCustomScheduleExceptions();
}

Ref<ZKDateTime> ZKResource::startOfSchedule() const
{
    return schedule_ ? schedule_->customStartOfSchedule() : nullptr;
}

void ZKResource::setStartOfSchedule(Ref<ZKDateTime> date)
{
    schedule_->setCustomStartOfSchedule(std::move(date));
}

Ref<ZKDateTime> ZKResource::endOfSchedule() const
{
    return schedule_ ? schedule_->customEndOfSchedule() : nullptr;
}

void ZKResource::setEndOfSchedule(Ref<ZKDateTime> date)
{
    schedule_->setCustomEndOfSchedule(std::move(date));
}

std::string ZKResource::standardHoursString() const
{
    return schedule_->standardHoursString();
}

void ZKResource::setStandardHoursString(const std::string& text)
{
    schedule_->setStandardHoursString(text);
}

std::string ZKResource::timeOffString() const
{
    return schedule_->timeOffCalendar()->internalChangeString();
}

void ZKResource::setTimeOffString(const std::string& text)
{
    schedule_->beginScheduleChanges();
    schedule_->timeOffCalendar()->setInternalChangeString(text);
    schedule_->finishedScheduleChanges();
}

std::string ZKResource::overtimeString() const
{
    return schedule_->overtimeCalendar()->internalChangeString();
}

void ZKResource::setOvertimeString(const std::string& text)
{
    schedule_->beginScheduleChanges();
    schedule_->overtimeCalendar()->setInternalChangeString(text);
    schedule_->finishedScheduleChanges();
}

std::optional<ValueDictionary> ZKResource::otherCalendarsDict() const
{
    std::optional<ValueDictionary> result;
    for (const auto& calendar : schedule_->calendars()) {
        if (isTimeOffOrOvertime(*schedule_, calendar))
            continue;
        if (!result)
            result.emplace();
        (*result)[calendar->name()] = Value(calendar->internalChangeString());
    }
    return result;
}

void ZKResource::setOtherCalendarsDict(const std::optional<ValueDictionary>& dict)
{
    const CalendarState old = calendarState(*schedule_);
    std::vector<Ref<ZKCalendar>> toRemove = schedule_->calendars();
    schedule_->beginScheduleChanges();
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    if (dict) {
        for (const auto& [name, text] : *dict) {
            Ref<ZKCalendar> calendar = schedule_->calendarNamed(name);
            if (calendar) {
                std::erase(toRemove, calendar);
            } else {
                calendar = make<ZKCalendar>(schedule_.get());
                calendar->setName(name);
                schedule_->addCalendar(calendar);
            }
            if (text.isString())
                calendar->setInternalChangeString(text.stringValue());
        }
    }
    for (const auto& calendar : toRemove) {
        if (!isTimeOffOrOvertime(*schedule_, calendar))
            schedule_->removeCalendar(calendar);
    }
    if (undo)
        undo->enableUndoRegistration();
    Ref<ZKResource> self(this);
    registerInverse([self, old] { self->restoreCalendars(old); });
    schedule_->finishedScheduleChanges();
}

ZKResource::CalendarState ZKResource::calendarState(ZKSchedule& schedule)
{
    CalendarState state;
    state.calendars = schedule.calendars();
    for (const auto& calendar : state.calendars)
        state.changeStrings.push_back(calendar->internalChangeString());
    return state;
}

void ZKResource::restoreCalendars(const CalendarState& state)
{
    const CalendarState current = calendarState(*schedule_);
    schedule_->beginScheduleChanges();
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    for (const auto& calendar : current.calendars)
        schedule_->removeCalendar(calendar);
    // The schedule puts calendars that are not editable in front and the
    // others at the end; adding them in this order rebuilds the list.
    for (auto it = state.calendars.rbegin(); it != state.calendars.rend(); ++it) {
        if (!(*it)->isEditable())
            schedule_->addCalendar(*it);
    }
    for (const auto& calendar : state.calendars) {
        if (calendar->isEditable())
            schedule_->addCalendar(calendar);
    }
    for (size_t i = 0; i < state.calendars.size(); ++i)
        state.calendars[i]->setInternalChangeString(state.changeStrings[i]);
    if (undo)
        undo->enableUndoRegistration();
    Ref<ZKResource> self(this);
    registerInverse([self, current] { self->restoreCalendars(current); });
    schedule_->finishedScheduleChanges();
}

std::vector<Ref<ZKTask>> ZKResource::tasksToNotifyOfScheduleChange() const
{
    if (parent()) {
        std::vector<Ref<ZKTask>> tasks;
        for (const auto& assignment : assignments()) {
            if (Ref<ZKTask> task = assignment->task())
                tasks.push_back(task);
        }
        return tasks;
    }
    Ref<ZKScenario> s = scenario();
    return s ? s->unassignedTasks() : std::vector<Ref<ZKTask>>();
}

// --- ZKScheduleDelegate

UndoManager* ZKResource::undoManagerForSchedule(ZKSchedule*)
{
    return undoManager();
}

void ZKResource::scheduleWillChange()
{
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectWillChange(*this);
    willChangeValueForKey("hasTrackedChanges");
    willChangeValueForKey("hasCustomNormalSchedule");
    willChangeValueForKey("hasScheduleExceptions");
    if (parent()) {
        for (const auto& assignment : assignments())
            assignment->resourceScheduleWillChange();
    } else if (Ref<ZKScenario> s = scenario()) {
        // The root resource's schedule is the calendar of tasks without
        // resources.
        for (const auto& task : s->unassignedTasks())
            task->resourceScheduleWillChange();
    }
}

void ZKResource::scheduleDidChange()
{
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectDidChange(*this);
    didChangeValueForKey("hasTrackedChanges");
    didChangeValueForKey("hasCustomNormalSchedule");
    didChangeValueForKey("hasScheduleExceptions");
    if (parent()) {
        for (const auto& assignment : assignments())
            assignment->resourceScheduleDidChange();
    } else if (Ref<ZKScenario> s = scenario()) {
        for (const auto& task : s->unassignedTasks())
            task->resourceScheduleDidChange();
    }
}

unsigned ZKResource::scheduleGranularity()
{
    Ref<ZKScenario> s = scenario();
    return s ? s->scheduleGranularity() : 0;
}

std::vector<Ref<ZKSchedule>> ZKResource::childSchedules()
{
    std::vector<Ref<ZKSchedule>> result;
    for (const auto& member : childResources())
        result.push_back(member->schedule());
    return result;
}

Ref<ZKDateTime> ZKResource::scenarioStartDate()
{
    Ref<ZKScenario> s = scenario();
    return s ? s->startDate() : ZKScenario::genericStartDate();
}

} // namespace zk
