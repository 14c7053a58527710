#pragma once
// When somebody works: a normal week of seven optional scheduled days, an
// inherited schedule for the weekdays without a day of their own, calendars
// of exceptions (overtime, time off, subscribed) and optional custom bounds.
// Every resource owns one and is its delegate.
//
// Changes are bracketed by beginScheduleChanges / finishedScheduleChanges.
// Brackets nest: only the outermost finish applies the calendars, counts the
// change (changeCount, which snapshots compare to know when to rebuild),
// tells the delegate and the child schedules, posts
// ScheduleDidChangeNotification and closes the undoable bracket.

#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKScheduledDay.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class ZKSchedule;
class UndoManager;
class WorkDivisionScheduling;

extern const std::string ScheduleDidChangeNotification;

// The owner of a schedule (a resource). The schedule holds it weakly when it
// is an Object, else unowned.
class ZKScheduleDelegate {
public:
    virtual ~ZKScheduleDelegate() = default;
    // The manager that records this schedule's changes; null records none.
    virtual UndoManager* undoManagerForSchedule(ZKSchedule* schedule) = 0;
    virtual void scheduleWillChange() = 0;
    virtual void scheduleDidChange() = 0;
    // 0 exact, 1 hours, 2 days.
    virtual unsigned scheduleGranularity() = 0;
    // The schedules that inherit from this one; brackets and calendar
    // changes are passed on to them.
    virtual std::vector<Ref<ZKSchedule>> childSchedules() = 0;
    virtual Ref<ZKDateTime> scenarioStartDate() = 0;
};

class ZKSchedule : public VFObject {
public:
    ZKSchedule() = default;
    ~ZKSchedule() override;

    // Shared schedules, each built once and never changed: Monday to Friday
    // 8:00-12:00 and 13:00-17:00 with weekends off; all hours every day.
    static Ref<ZKSchedule> standardWorkHours();
    static Ref<ZKSchedule> allHours();
    static std::string localizedNameForGranularity(unsigned granularity);

    // Own days and calendars (with their events) copied; the inherited
    // schedule and the custom bounds are not. The copy has the same delegate.
    virtual Ref<ZKSchedule> copy() const;

    void beginScheduleChanges();
    void finishedScheduleChanges();
    bool delayingScheduleChanges() const { return bracketDepth_ > 0; }
    virtual uint64_t changeCount() const { return changeCount_; }
    ZKScheduleDelegate* delegate() const;
    void setDelegate(ZKScheduleDelegate* delegate);

    // Normal week; weekdays 0 = Sunday ... 6 = Saturday.
    virtual bool hasCustomScheduleForDayOfTheWeek(int weekday) const;
    // The own day, else the inherited schedule's, else the standard week's.
    virtual Ref<ZKScheduledDay> normalScheduleForDayOfTheWeek(int weekday) const;
    void discardCustomDaysOfTheWeek();
    void addHoursBetweenStart(double start, double andEnd, int forDayOfTheWeek);
    void removeHoursBetweenStart(double start, double andEnd, int forDayOfTheWeek);
    // Flat: start, end, start, end.
    std::vector<double> timeSpansForDayOfWeek(int weekday) const;
    bool normallyHasHoursBetweenStart(double start, double andEnd, int onWeekday) const;
    bool isDayOfWeekWorkingDay(int weekday) const;
    int workingDaysForNormalWeek();
    double totalDurationForNormalWeek();
    bool hasCustomNormalSchedule() const;
    // Seven parts, Sunday first, joined by ";": an own day's span text, "-"
    // for a weekday without an own day.
    std::string standardHoursString() const;
    // Parts beyond the text's end leave their weekdays unchanged.
    void setStandardHoursString(const std::string& text);
    std::string shortLocalizedWorkHoursDescription() const;
    // The effective week as events from day `dayNumber` on; identical hours
    // on consecutive days become one event.
    std::vector<Ref<ZKCalendarEvent>> normalWeekEventsBeginningOnDayNumber(int64_t dayNumber) const;

    // Real days, exceptions applied (answered from the schedule's snapshot).
    // Flat: start, end, start, end in seconds since midnight.
    std::vector<double> timeSpansForDayNumber(int64_t dayNumber) const;
    // 0 when the day has no work.
    double startTimeForDayNumber(int64_t dayNumber) const;
    double endTimeForDayNumber(int64_t dayNumber) const;
    bool isDateWorkingDate(const ZKDateTime& date) const;
    bool isDateExceptionalDate(const ZKDateTime& date) const;
    Ref<WorkDivisionScheduling> simpleWorkDivision() const;
    // Bounds that leave no time, or a week without work and no exception
    // day with work.
    bool hasNoWork();

    // Bounds: the custom one, else the inherited schedule's; null when none.
    Ref<ZKDateTime> startOfSchedule() const;
    Ref<ZKDateTime> endOfSchedule() const;
    const Ref<ZKDateTime>& customStartOfSchedule() const { return customStartOfSchedule_; }
    const Ref<ZKDateTime>& customEndOfSchedule() const { return customEndOfSchedule_; }
    void setCustomStartOfSchedule(Ref<ZKDateTime> date);
    void setCustomEndOfSchedule(Ref<ZKDateTime> date);
    bool isCustomSchedule() const;

    // Inheritance and calendars.
    const Ref<ZKSchedule>& inheritedSchedule() const { return inheritedSchedule_; }
    void setInheritedSchedule(Ref<ZKSchedule> schedule);
    const std::vector<Ref<ZKCalendar>>& calendars() const { return calendars_; }
    Ref<ZKCalendar> calendarNamed(const std::string& name) const;
    // Editable calendars are appended, others put in front.
    void addCalendar(Ref<ZKCalendar> calendar);
    void removeCalendar(const Ref<ZKCalendar>& calendar);
    void calendarDidChange(ZKCalendar* calendar);
    bool calendarsDidChange() const { return calendarsDidChange_; }
    // The calendar "Overtime" ("Time Off"), made editable on first request.
    Ref<ZKCalendar> overtimeCalendar();
    Ref<ZKCalendar> timeOffCalendar();
    bool hasCustomScheduleExceptions() const;
    void applyCalendarsToSchedule();

    // --- XML ("schedule"; the caller pushes or opens it): the own days,
    // the custom bounds and the calendars. A resource's schedule written in
    // the extended form also carries its flattened week, which the reader
    // passes over. A day or span that is out of range fails the read.
    static const char* xmlElementName() { return "schedule"; }
    static const char* dayElementName() { return "schedule-day"; }
    static const char* spanElementName() { return "time-span"; }
    // "sunday" ... "saturday" for the weekdays 0 to 6.
    static const std::vector<std::string>& weekdays();
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error);
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);

    // {"sunday": day archive, ...}: the own days only.
    ValueDictionary archiveDictionary() const;
    void loadFromArchive(const ValueDictionary& archive);
    // The legacy document form of exceptions is read and ignored.
    void unarchiveScheduleExceptions(const Value& value) {}

protected:
    void setNormalScheduleForDayOfTheWeek(Ref<ZKScheduledDay> day);
    void removeScheduleForDayOfTheWeek(int weekday);
    Ref<ZKScheduledDay> firstWorkDay() const;
    static std::vector<double> timeSpansForScheduledDay(const ZKScheduledDay& day);
    // Flat start, end pairs as "time-span" elements.
    static void writeTimeSpans(const std::vector<double>& spans, VFXMLDocument& toXML);
    void recursivelyApplyCalendarsToSchedule(ZKSchedule* target);
    Ref<ZKCalendar> calendarForOvertime(bool overtime);
    virtual Ref<ZKSchedule> makeEmpty() const;
    UndoManager* undoManager();
    const Ref<ZKScheduledDay>& ownDay(int weekday) const { return normalWeek_[weekday]; }

private:
    static Ref<ZKSchedule> makeShared(bool allHours);

    std::array<Ref<ZKScheduledDay>, 7> normalWeek_;
    double totalDurationForNormalWeek_ = -1;
    int workingDaysForNormalWeek_ = -1;
    Ref<ZKSchedule> inheritedSchedule_;
    Weak<Object> delegateObject_;
    ZKScheduleDelegate* delegate_ = nullptr;
    bool delegateIsObject_ = false;
    std::vector<Ref<ZKCalendar>> calendars_;
    bool calendarsDidChange_ = false;
    int bracketDepth_ = 0;
    // The child schedules the open bracket was passed on to; they are the
    // ones it is finished on, even when the children change meanwhile.
    std::vector<Weak<ZKSchedule>> bracketChildren_;
    uint64_t changeCount_ = 0;
    Ref<ZKDateTime> customStartOfSchedule_;
    Ref<ZKDateTime> customEndOfSchedule_;
};

// A view of another schedule's normal week without exceptions, for the
// date-scaled views. Give it an inherited schedule; without one every weekday
// is empty.
class ZKExceptionlessSchedule : public ZKSchedule {
public:
    Ref<ZKScheduledDay> normalScheduleForDayOfTheWeek(int weekday) const override;
    bool hasCustomScheduleForDayOfTheWeek(int weekday) const override { return true; }
    uint64_t changeCount() const override;
    std::vector<Ref<ZKCalendarEvent>> exceptions() const { return {}; }
    bool includeOffDays() const { return includeOffDays_; }
    void setIncludeOffDays(bool include) { includeOffDays_ = include; }

protected:
    Ref<ZKSchedule> makeEmpty() const override;

private:
    bool includeOffDays_ = false;
};

} // namespace zk
