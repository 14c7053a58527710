#include "Model/WorkTime/ZKSchedule.h"

#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKScheduleWorkSpans.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/StringUtilities.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <set>

namespace zk {

const std::string ScheduleDidChangeNotification = "ScheduleDidChangeNotification";

namespace {

const char* const weekdayKeys[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

bool isWeekday(int weekday)
{
    return weekday >= 0 && weekday <= 6;
}

} // namespace

ZKSchedule::~ZKSchedule() = default;

Ref<ZKSchedule> ZKSchedule::makeShared(bool allHours)
{
    auto schedule = make<ZKSchedule>();
    schedule->beginScheduleChanges();
    for (int weekday = 0; weekday < 7; ++weekday) {
        auto day = make<ZKScheduledDay>();
        day->setNormalDayForWeekday(weekday);
        if (allHours) {
            day->addSpanFromStart(0, ZKScheduledDay::lengthOfDay);
        } else if (weekday >= 1 && weekday <= 5) {
            day->addSpanFromStart(28800, 43200);
            day->addSpanFromStart(46800, 61200);
        }
        schedule->normalWeek_[weekday] = day;
    }
    schedule->finishedScheduleChanges();
    return schedule;
}

Ref<ZKSchedule> ZKSchedule::standardWorkHours()
{
    static const Ref<ZKSchedule> schedule = makeShared(false);
    return schedule;
}

Ref<ZKSchedule> ZKSchedule::allHours()
{
    static const Ref<ZKSchedule> schedule = makeShared(true);
    return schedule;
}

std::string ZKSchedule::localizedNameForGranularity(unsigned granularity)
{
    switch (granularity) {
    case 0:
        return localizedString("Exact", "ZarvikModel");
    case 1:
        return localizedString("Hours", "ZarvikModel");
    case 2:
        return localizedString("Days", "ZarvikModel");
    default:
        ZK_NOT_REACHED("unknown schedule granularity");
        return {};
    }
}

Ref<ZKSchedule> ZKSchedule::makeEmpty() const
{
    return make<ZKSchedule>();
}

Ref<ZKSchedule> ZKSchedule::copy() const
{
    Ref<ZKSchedule> copy = makeEmpty();
    copy->beginScheduleChanges();
    for (int weekday = 0; weekday < 7; ++weekday)
        copy->normalWeek_[weekday] = normalWeek_[weekday] ? normalWeek_[weekday]->copy() : nullptr;
    for (const auto& calendar : calendars_) {
        auto calendarCopy = make<ZKCalendar>(copy.get());
        calendarCopy->setName(calendar->name());
        calendarCopy->setIsEditable(calendar->isEditable());
        calendarCopy->setIsOvertime(calendar->isOvertime());
        for (const auto& event : calendar->events()) {
            auto eventCopy = make<ZKCalendarEvent>(calendarCopy.get());
            eventCopy->setStart(event->start());
            eventCopy->setEnd(event->end());
            eventCopy->setTitle(event->title());
            // A repetition of its own: the event sets its start date.
            eventCopy->setRepetition(event->repetition() ? event->repetition()->copy() : nullptr);
            calendarCopy->addEvent(eventCopy);
        }
        copy->addCalendar(calendarCopy);
    }
    copy->finishedScheduleChanges();
    copy->setDelegate(delegate());
    return copy;
}

ZKScheduleDelegate* ZKSchedule::delegate() const
{
    if (delegateIsObject_ && !delegateObject_.lock())
        return nullptr;
    return delegate_;
}

void ZKSchedule::setDelegate(ZKScheduleDelegate* delegate)
{
    delegate_ = delegate;
    Object* object = dynamic_cast<Object*>(delegate);
    delegateObject_ = Weak<Object>(object);
    delegateIsObject_ = object != nullptr;
}

UndoManager* ZKSchedule::undoManager()
{
    ZKScheduleDelegate* delegate = this->delegate();
    return delegate ? delegate->undoManagerForSchedule(this) : nullptr;
}

void ZKSchedule::beginScheduleChanges()
{
    // Brackets nest; only the outermost one is announced and recorded.
    if (++bracketDepth_ > 1)
        return;
    Ref<ZKSchedule> self(this);
    registerUndo(undoManager(), self, [self] { self->finishedScheduleChanges(); });
    ZKScheduleDelegate* delegate = this->delegate();
    if (delegate)
        delegate->scheduleWillChange();
    bracketChildren_.clear();
    if (!delegate)
        return;
    for (const auto& child : delegate->childSchedules()) {
        if (!child)
            continue;
        bracketChildren_.emplace_back(child.get());
        child->beginScheduleChanges();
    }
}

void ZKSchedule::finishedScheduleChanges()
{
    if (bracketDepth_ == 0)
        return;
    if (--bracketDepth_ > 0)
        return;
    applyCalendarsToSchedule();
    totalDurationForNormalWeek_ = -1;
    workingDaysForNormalWeek_ = -1;
    ++changeCount_;
    if (ZKScheduleDelegate* delegate = this->delegate())
        delegate->scheduleDidChange();
    std::vector<Weak<ZKSchedule>> children = std::move(bracketChildren_);
    bracketChildren_.clear();
    for (const auto& weakChild : children) {
        if (auto child = weakChild.lock())
            child->finishedScheduleChanges();
    }
    NotificationCenter::defaultCenter().post(ScheduleDidChangeNotification, this);
    Ref<ZKSchedule> self(this);
    registerUndo(undoManager(), self, [self] { self->beginScheduleChanges(); });
}

bool ZKSchedule::hasCustomScheduleForDayOfTheWeek(int weekday) const
{
    return isWeekday(weekday) && normalWeek_[weekday];
}

Ref<ZKScheduledDay> ZKSchedule::normalScheduleForDayOfTheWeek(int weekday) const
{
    if (!isWeekday(weekday)) {
        ZK_NOT_REACHED("weekday out of range");
        return ZKScheduledDay::sharedNonWorkingDay();
    }
    if (normalWeek_[weekday])
        return normalWeek_[weekday];
    if (inheritedSchedule_)
        return inheritedSchedule_->normalScheduleForDayOfTheWeek(weekday);
    return standardWorkHours()->normalScheduleForDayOfTheWeek(weekday);
}

void ZKSchedule::setNormalScheduleForDayOfTheWeek(Ref<ZKScheduledDay> day)
{
    int weekday = day->dayOfTheWeek();
    if (!isWeekday(weekday))
        return;
    Ref<ZKScheduledDay> old = normalWeek_[weekday];
    if (old && old->isEqualToScheduledDay(*day))
        return;
    Ref<ZKSchedule> self(this);
    if (old)
        registerUndo(undoManager(), self, [self, old] { self->setNormalScheduleForDayOfTheWeek(old); });
    else
        registerUndo(undoManager(), self, [self, weekday] { self->removeScheduleForDayOfTheWeek(weekday); });
    normalWeek_[weekday] = std::move(day);
}

void ZKSchedule::removeScheduleForDayOfTheWeek(int weekday)
{
    if (!isWeekday(weekday))
        return;
    Ref<ZKScheduledDay> old = normalWeek_[weekday];
    if (!old)
        return;
    Ref<ZKSchedule> self(this);
    registerUndo(undoManager(), self, [self, old] { self->setNormalScheduleForDayOfTheWeek(old); });
    normalWeek_[weekday] = nullptr;
}

void ZKSchedule::discardCustomDaysOfTheWeek()
{
    for (int weekday = 0; weekday < 7; ++weekday)
        removeScheduleForDayOfTheWeek(weekday);
}

void ZKSchedule::addHoursBetweenStart(double start, double andEnd, int forDayOfTheWeek)
{
    if (!isWeekday(forDayOfTheWeek))
        return;
    auto day = normalScheduleForDayOfTheWeek(forDayOfTheWeek)->copy();
    day->setNormalDayForWeekday(forDayOfTheWeek);
    day->addSpanFromStart(start, andEnd);
    setNormalScheduleForDayOfTheWeek(day);
}

void ZKSchedule::removeHoursBetweenStart(double start, double andEnd, int forDayOfTheWeek)
{
    if (!isWeekday(forDayOfTheWeek))
        return;
    auto day = normalScheduleForDayOfTheWeek(forDayOfTheWeek)->copy();
    day->setNormalDayForWeekday(forDayOfTheWeek);
    day->removeSpanFromStart(start, andEnd);
    setNormalScheduleForDayOfTheWeek(day);
}

std::vector<double> ZKSchedule::timeSpansForScheduledDay(const ZKScheduledDay& day)
{
    std::vector<double> result;
    result.reserve(day.timeSpans().size() * 2);
    for (const auto& span : day.timeSpans()) {
        result.push_back(span->startTime());
        result.push_back(span->endTime());
    }
    return result;
}

std::vector<double> ZKSchedule::timeSpansForDayOfWeek(int weekday) const
{
    return timeSpansForScheduledDay(*normalScheduleForDayOfTheWeek(weekday));
}

bool ZKSchedule::normallyHasHoursBetweenStart(double start, double andEnd, int onWeekday) const
{
    return normalScheduleForDayOfTheWeek(onWeekday)->hasHoursBetweenStart(start, andEnd);
}

bool ZKSchedule::isDayOfWeekWorkingDay(int weekday) const
{
    return !normalScheduleForDayOfTheWeek(weekday)->timeSpans().empty();
}

int ZKSchedule::workingDaysForNormalWeek()
{
    if (workingDaysForNormalWeek_ < 0) {
        int count = 0;
        for (int weekday = 0; weekday < 7; ++weekday)
            count += normalScheduleForDayOfTheWeek(weekday)->totalDuration() > 0 ? 1 : 0;
        workingDaysForNormalWeek_ = count;
    }
    return workingDaysForNormalWeek_;
}

double ZKSchedule::totalDurationForNormalWeek()
{
    if (totalDurationForNormalWeek_ < 0) {
        double total = 0;
        for (int weekday = 0; weekday < 7; ++weekday)
            total += normalScheduleForDayOfTheWeek(weekday)->totalDuration();
        totalDurationForNormalWeek_ = total;
    }
    return totalDurationForNormalWeek_;
}

Ref<ZKScheduledDay> ZKSchedule::firstWorkDay() const
{
    for (int weekday = 0; weekday < 7; ++weekday) {
        auto day = normalScheduleForDayOfTheWeek(weekday);
        if (day->totalDuration() > 0)
            return day;
    }
    return nullptr;
}

bool ZKSchedule::hasCustomNormalSchedule() const
{
    return std::any_of(normalWeek_.begin(), normalWeek_.end(), [](const Ref<ZKScheduledDay>& day) { return bool(day); });
}

std::string ZKSchedule::standardHoursString() const
{
    std::string text;
    for (int weekday = 0; weekday < 7; ++weekday) {
        if (weekday)
            text += ';';
        text += normalWeek_[weekday] ? normalWeek_[weekday]->timeSpansString() : std::string("-");
    }
    return text;
}

void ZKSchedule::setStandardHoursString(const std::string& text)
{
    std::vector<std::string> parts = componentsSeparatedByCharacter(text, ';');
    beginScheduleChanges();
    // A text with fewer than seven parts leaves the remaining weekdays as
    // they are.
    for (int weekday = 0; weekday < 7 && size_t(weekday) < parts.size(); ++weekday) {
        if (parts[size_t(weekday)] == "-") {
            removeScheduleForDayOfTheWeek(weekday);
            continue;
        }
        auto day = make<ZKScheduledDay>();
        day->setNormalDayForWeekday(weekday);
        day->setTimeSpansString(parts[size_t(weekday)]);
        setNormalScheduleForDayOfTheWeek(day);
    }
    finishedScheduleChanges();
}

std::string ZKSchedule::shortLocalizedWorkHoursDescription() const
{
    // The very short stand-alone weekday symbols, Sunday first.
    static const char* const symbols[7] = {"S", "M", "T", "W", "T", "F", "S"};
    std::optional<std::string> texts[7];
    for (int weekday = 0; weekday < 7; ++weekday)
        texts[weekday] = normalScheduleForDayOfTheWeek(weekday)->localizedShortDescription();

    auto run = [&](int first, int last) {
        if (last - first >= 2)
            return std::string(symbols[first]) + "\u2013" + symbols[last];
        if (first == last)
            return std::string(symbols[first]);
        return std::string(symbols[first]) + symbols[last];
    };
    std::string result;
    for (int i = 0; i < 7; ++i) {
        if (!texts[i] || texts[i]->empty())
            continue;
        const std::string hours = *texts[i];
        std::string group;
        int runStart = i;
        int last = i;
        for (int j = i + 1; j < 7; ++j) {
            if (!texts[j] || *texts[j] != hours)
                continue;
            if (j - last >= 2) {
                group += run(runStart, last);
                runStart = j;
            }
            texts[j].reset();
            last = j;
        }
        group += run(runStart, last);
        result += group + "\u2009\u2009" + hours + "\u2009\u2009";
    }
    return result;
}

std::vector<Ref<ZKCalendarEvent>> ZKSchedule::normalWeekEventsBeginningOnDayNumber(int64_t dayNumber) const
{
    const int offset = Calendar::firstWeekday();
    std::set<const ZKTimeSpan*> absorbed;
    std::vector<Ref<ZKCalendarEvent>> events;
    for (int i = 0; i < 7; ++i) {
        int weekday = (i + offset) % 7;
        auto day = normalScheduleForDayOfTheWeek(weekday);
        const auto& spans = day->timeSpans();
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            const Ref<ZKTimeSpan>& span = *it;
            if (absorbed.count(span.get()))
                continue;
            auto event = make<ZKCalendarEvent>();
            event->setStart(make<ZKDateTime>(dayNumber + i, span->startTime()));
            event->setEnd(make<ZKDateTime>(dayNumber + i, span->endTime()));
            // The same hours on the following days of the week extend it.
            for (int j = (weekday + 1) % 7; j != offset; j = (j + 1) % 7) {
                auto following = normalScheduleForDayOfTheWeek(j);
                const auto& followingSpans = following->timeSpans();
                auto match = std::find_if(followingSpans.rbegin(), followingSpans.rend(), [&](const Ref<ZKTimeSpan>& s) {
                    return s->startTime() == span->startTime() && s->endTime() == span->endTime();
                });
                if (match == followingSpans.rend())
                    break;
                absorbed.insert(match->get());
                event->setEnd(make<ZKDateTime>(dayNumber + j - offset, (*match)->endTime()));
            }
            if (event->end()->compare(*event->start()) < 0)
                event->setEnd(make<ZKDateTime>(event->end()->dayNumber() + 7, event->end()->timeOfDay()));
            events.push_back(event);
        }
    }
    return events;
}

std::vector<double> ZKSchedule::timeSpansForDayNumber(int64_t dayNumber) const
{
    std::vector<int64_t> spans = gatherWorkSpansWithDayNumber(*this, dayNumber);
    return std::vector<double>(spans.begin(), spans.end());
}

double ZKSchedule::startTimeForDayNumber(int64_t dayNumber) const
{
    std::vector<int64_t> spans = gatherWorkSpansWithDayNumber(*this, dayNumber);
    return spans.empty() ? 0 : double(spans.front());
}

double ZKSchedule::endTimeForDayNumber(int64_t dayNumber) const
{
    std::vector<int64_t> spans = gatherWorkSpansWithDayNumber(*this, dayNumber);
    return spans.empty() ? 0 : double(spans.back());
}

bool ZKSchedule::isDateWorkingDate(const ZKDateTime& date) const
{
    return isWorkingDayWithDayNumber(*this, date.dayNumber());
}

bool ZKSchedule::isDateExceptionalDate(const ZKDateTime& date) const
{
    return isExceptionalDayWithDayNumber(*this, date.dayNumber());
}

Ref<WorkDivisionScheduling> ZKSchedule::simpleWorkDivision() const
{
    return internalWorkDivision(*this);
}

bool ZKSchedule::hasNoWork()
{
    Ref<ZKDateTime> start = startOfSchedule();
    Ref<ZKDateTime> end = endOfSchedule();
    if (start && end && start->compare(*end) >= 0)
        return true;
    if (totalDurationForNormalWeek() != 0)
        return false;
    return exceptionDayCount(*this) == 0;
}

Ref<ZKDateTime> ZKSchedule::startOfSchedule() const
{
    if (customStartOfSchedule_)
        return customStartOfSchedule_;
    return inheritedSchedule_ ? inheritedSchedule_->startOfSchedule() : nullptr;
}

Ref<ZKDateTime> ZKSchedule::endOfSchedule() const
{
    if (customEndOfSchedule_)
        return customEndOfSchedule_;
    return inheritedSchedule_ ? inheritedSchedule_->endOfSchedule() : nullptr;
}

void ZKSchedule::setCustomStartOfSchedule(Ref<ZKDateTime> date)
{
    beginScheduleChanges();
    Ref<ZKSchedule> self(this);
    registerUndo(undoManager(), self, [self, old = customStartOfSchedule_] { self->setCustomStartOfSchedule(old); });
    customStartOfSchedule_ = std::move(date);
    finishedScheduleChanges();
}

void ZKSchedule::setCustomEndOfSchedule(Ref<ZKDateTime> date)
{
    beginScheduleChanges();
    Ref<ZKSchedule> self(this);
    registerUndo(undoManager(), self, [self, old = customEndOfSchedule_] { self->setCustomEndOfSchedule(old); });
    customEndOfSchedule_ = std::move(date);
    finishedScheduleChanges();
}

bool ZKSchedule::isCustomSchedule() const
{
    return customStartOfSchedule_ || customEndOfSchedule_ || hasCustomNormalSchedule() || hasCustomScheduleExceptions();
}

void ZKSchedule::setInheritedSchedule(Ref<ZKSchedule> schedule)
{
    if (schedule == inheritedSchedule_)
        return;
    if (!schedule) {
        inheritedSchedule_ = nullptr;
        return;
    }
    // A cycle would make every weekday lookup recurse without end.
    for (const ZKSchedule* ancestor = schedule.get(); ancestor; ancestor = ancestor->inheritedSchedule_.get()) {
        if (ancestor == this) {
            ZK_NOT_REACHED("a schedule cannot inherit from itself");
            return;
        }
    }
    beginScheduleChanges();
    inheritedSchedule_ = std::move(schedule);
    calendarDidChange(nullptr);
    finishedScheduleChanges();
}

Ref<ZKCalendar> ZKSchedule::calendarNamed(const std::string& name) const
{
    for (const auto& calendar : calendars_) {
        if (calendar->name() == name)
            return calendar;
    }
    return nullptr;
}

void ZKSchedule::addCalendar(Ref<ZKCalendar> calendar)
{
    calendarDidChange(calendar.get());
    if (calendar->isEditable())
        calendars_.push_back(std::move(calendar));
    else
        calendars_.insert(calendars_.begin(), std::move(calendar));
}

void ZKSchedule::removeCalendar(const Ref<ZKCalendar>& calendar)
{
    calendarDidChange(calendar.get());
    calendars_.erase(std::remove(calendars_.begin(), calendars_.end(), calendar), calendars_.end());
}

void ZKSchedule::calendarDidChange(ZKCalendar* calendar)
{
    calendarsDidChange_ = true;
    ZKScheduleDelegate* delegate = this->delegate();
    if (!delegate)
        return;
    for (const auto& child : delegate->childSchedules()) {
        if (child)
            child->calendarDidChange(calendar);
    }
}

Ref<ZKCalendar> ZKSchedule::calendarForOvertime(bool overtime)
{
    const char* name = overtime ? "Overtime" : "Time Off";
    if (auto calendar = calendarNamed(name))
        return calendar;
    auto calendar = make<ZKCalendar>(this);
    calendar->setIsEditable(true);
    calendar->setIsOvertime(overtime);
    calendar->setName(name);
    calendars_.push_back(calendar);
    return calendar;
}

Ref<ZKCalendar> ZKSchedule::overtimeCalendar()
{
    return calendarForOvertime(true);
}

Ref<ZKCalendar> ZKSchedule::timeOffCalendar()
{
    return calendarForOvertime(false);
}

bool ZKSchedule::hasCustomScheduleExceptions() const
{
    return std::any_of(calendars_.begin(), calendars_.end(),
                       [](const Ref<ZKCalendar>& calendar) { return !calendar->events().empty(); });
}

void ZKSchedule::applyCalendarsToSchedule()
{
    if (!calendarsDidChange_)
        return;
    recursivelyApplyCalendarsToSchedule(this);
    calendarsDidChange_ = false;
}

void ZKSchedule::recursivelyApplyCalendarsToSchedule(ZKSchedule* target)
{
    if (inheritedSchedule_)
        inheritedSchedule_->recursivelyApplyCalendarsToSchedule(target);
    for (const auto& calendar : calendars_)
        calendar->applyCalendarToSchedule(target);
}

ValueDictionary ZKSchedule::archiveDictionary() const
{
    ValueDictionary archive;
    for (int weekday = 0; weekday < 7; ++weekday) {
        if (normalWeek_[weekday])
            archive[weekdayKeys[weekday]] = Value(normalWeek_[weekday]->archiveDictionary());
    }
    return archive;
}

void ZKSchedule::loadFromArchive(const ValueDictionary& archive)
{
    beginScheduleChanges();
    if (auto standard = archive.find("standard"); standard != archive.end()) {
        // The older form: a list of seven days, Sunday first.
        if (standard->second.isArray()) {
            auto days = ZKScheduledDay::loadScheduledDaysFromArchive(standard->second.arrayValue());
            for (size_t weekday = 0; weekday < 7 && weekday < days.size(); ++weekday)
                normalWeek_[weekday] = days[weekday];
        }
    } else {
        for (int weekday = 0; weekday < 7; ++weekday) {
            auto entry = archive.find(weekdayKeys[weekday]);
            if (entry != archive.end() && entry->second.isDictionary())
                normalWeek_[weekday] = make<ZKScheduledDay>(entry->second.dictionaryValue());
        }
    }
    for (int weekday = 0; weekday < 7; ++weekday) {
        if (normalWeek_[weekday])
            normalWeek_[weekday]->setNormalDayForWeekday(weekday);
    }
    finishedScheduleChanges();
}

Ref<ZKScheduledDay> ZKExceptionlessSchedule::normalScheduleForDayOfTheWeek(int weekday) const
{
    const Ref<ZKSchedule>& shown = inheritedSchedule();
    if (!shown)
        return ZKScheduledDay::sharedNonWorkingDay();
    auto day = shown->normalScheduleForDayOfTheWeek(weekday);
    if (!includeOffDays_ || !day->timeSpans().empty())
        return day;
    for (int other = 0; other < 7; ++other) {
        auto candidate = shown->normalScheduleForDayOfTheWeek(other);
        if (!candidate->timeSpans().empty())
            return candidate;
    }
    return shown->normalScheduleForDayOfTheWeek(6);
}

uint64_t ZKExceptionlessSchedule::changeCount() const
{
    const Ref<ZKSchedule>& shown = inheritedSchedule();
    return shown ? shown->changeCount() : ZKSchedule::changeCount();
}

Ref<ZKSchedule> ZKExceptionlessSchedule::makeEmpty() const
{
    return make<ZKExceptionlessSchedule>();
}

} // namespace zk
