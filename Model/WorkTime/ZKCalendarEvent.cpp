#include "Model/WorkTime/ZKCalendarEvent.h"

#include "Model/WorkTime/ZKCalendar.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>

namespace zk {

namespace {

// Day numbers of the model stay within these bounds; values read from
// change texts and files are kept inside them so that no walk over an
// event's days can run away.
constexpr int64_t maximumEventDayNumber = 730000;

int64_t clampedDayNumber(int64_t day)
{
    return std::clamp(day, -maximumEventDayNumber, maximumEventDayNumber);
}

double finiteTime(double t)
{
    return std::isfinite(t) ? t : 0;
}

const char* const eventErrorDomain = "ZKCalendarEventErrorDomain";

bool parseInteger(const std::string& text, int64_t& value)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

} // namespace

ZKCalendarEvent::ZKCalendarEvent(ZKCalendar* calendar)
    : calendar_(calendar)
{
}

Ref<ZKCalendarEvent> ZKCalendarEvent::copy() const
{
    auto event = make<ZKCalendarEvent>();
    event->start_ = start_;
    event->end_ = end_;
    event->title_ = title_;
    event->repetition_ = repetition_ ? repetition_->copy() : nullptr;
    return event;
}

void ZKCalendarEvent::syncRepetitionStart()
{
    if (repetition_ && start_)
        repetition_->setStartDate(start_->nsDate());
}

void ZKCalendarEvent::changed()
{
    changeDictionary_.reset();
    if (auto calendar = this->calendar())
        calendar->calendarEventDidChange(this);
}

void ZKCalendarEvent::setStart(Ref<ZKDateTime> start)
{
    if (start.get() == start_.get())
        return;
    auto calendar = this->calendar();
    Ref<ZKCalendarEvent> self(this);
    registerUndo(calendar ? calendar->undoManager() : nullptr, self,
                 [self, old = start_] { self->setStart(old); });
    if (calendar)
        calendar->calendarEventWillChange(this);
    start_ = std::move(start);
    syncRepetitionStart();
    changed();
}

void ZKCalendarEvent::setEnd(Ref<ZKDateTime> end)
{
    if (end.get() == end_.get())
        return;
    auto calendar = this->calendar();
    Ref<ZKCalendarEvent> self(this);
    registerUndo(calendar ? calendar->undoManager() : nullptr, self, [self, old = end_] { self->setEnd(old); });
    if (calendar)
        calendar->calendarEventWillChange(this);
    end_ = std::move(end);
    changed();
}

void ZKCalendarEvent::setRepetition(Ref<VCDCalRepetition> repetition)
{
    if (repetition.get() == repetition_.get())
        return;
    auto calendar = this->calendar();
    Ref<ZKCalendarEvent> self(this);
    registerUndo(calendar ? calendar->undoManager() : nullptr, self,
                 [self, old = repetition_] { self->setRepetition(old); });
    if (calendar)
        calendar->calendarEventWillChange(this);
    // The event owns its repetition's start date: the rule counts from the
    // event's start.
    repetition_ = std::move(repetition);
    syncRepetitionStart();
    changed();
}

void ZKCalendarEvent::setTitle(std::string title)
{
    if (title == title_)
        return;
    auto calendar = this->calendar();
    Ref<ZKCalendarEvent> self(this);
    registerUndo(calendar ? calendar->undoManager() : nullptr, self,
                 [self, old = title_] { self->setTitle(old); });
    title_ = std::move(title);
    changed();
}

const ValueDictionary& ZKCalendarEvent::changeDictionary()
{
    if (changeDictionary_)
        return *changeDictionary_;
    ValueDictionary dictionary;
    if (start_) {
        dictionary["sd"] = Value(static_cast<long long>(start_->dayNumber()));
        dictionary["st"] = Value(float(start_->timeOfDay()));
    }
    if (end_) {
        dictionary["ed"] = Value(static_cast<long long>(end_->dayNumber()));
        dictionary["et"] = Value(float(end_->timeOfDay()));
    }
    if (!title_.empty())
        dictionary["t"] = Value(title_);
    if (repetition_)
        dictionary["r"] = Value(repetition_->rrule());
    changeDictionary_ = std::move(dictionary);
    return *changeDictionary_;
}

void ZKCalendarEvent::setChangeDictionary(const ValueDictionary& dictionary)
{
    auto number = [&](const char* key) -> const Value& {
        static const Value null;
        auto it = dictionary.find(key);
        return it == dictionary.end() ? null : it->second;
    };
    start_ = make<ZKDateTime>(clampedDayNumber(number("sd").integerValue()), finiteTime(number("st").floatValue()));
    end_ = make<ZKDateTime>(clampedDayNumber(number("ed").integerValue()), finiteTime(number("et").floatValue()));
    title_ = number("t").isString() ? number("t").stringValue() : std::string();
    const Value& rule = number("r");
    repetition_ = rule.isString() && !rule.stringValue().empty() ? make<VCDCalRepetition>(rule.stringValue()) : nullptr;
    syncRepetitionStart();
    changeDictionary_ = dictionary;
}

int ZKCalendarEvent::compare(const ZKCalendarEvent& other) const
{
    return start_->compare(*other.start_);
}

void ZKCalendarEvent::addEventsAfterStart(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& andBeforeEnd,
                                          std::vector<Ref<ZKCalendarEvent>>& toArray)
{
    if (!start_ || !end_)
        return;
    if (!repetition_) {
        if (start_->compare(*andBeforeEnd) <= 0 && end_->compare(*start) >= 0)
            toArray.push_back(Ref<ZKCalendarEvent>(this));
        return;
    }
    VCDCalRepetitionInstance instance = repetition_->repetitionInstanceAtOrAfterDate(start->nsDate());
    if (!instance.valid)
        return;
    int64_t day = ZKDateTime(VCDCalRepetition::dateForInstance(instance)).dayNumber();
    const int64_t lastDay = andBeforeEnd->dayNumber();
    double startTime = start_->timeOfDay();
    double endTime = end_->timeOfDay();
    auto calendar = this->calendar();
    while (day < lastDay) {
        // Filled before it joins the calendar, so that making occurrences
        // for display records no undo and reports no change.
        auto occurrence = make<ZKCalendarEvent>();
        occurrence->setTitle(title_);
        occurrence->setStart(make<ZKDateTime>(day, startTime));
        occurrence->setEnd(make<ZKDateTime>(endTime == 0 ? day + 1 : day, endTime));
        occurrence->setRepetition(repetition_->copy());
        occurrence->setCalendar(calendar.get());
        toArray.push_back(occurrence);
        instance = repetition_->nextRepetitionInstance(instance);
        if (!instance.valid)
            break;
        day = ZKDateTime(VCDCalRepetition::dateForInstance(instance)).dayNumber();
    }
}

bool ZKCalendarEvent::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                      Error* error)
{
    Ref<VFXMLElement> element = cursor.currentElement();
    if (!element)
        return fail(error, eventErrorDomain, 1, "The event element is missing.");
    Ref<VCDCalRepetition> repetition;
    if (auto rule = cursor.attributeNamed("rrule")) {
        repetition = make<VCDCalRepetition>(*rule, error);
        if (!repetition->isValid())
            return false;
    }
    std::string title;
    if (!element->children().empty() && element->children().back().isText())
        title = element->children().back().text();

    if (auto sd = cursor.attributeNamed("sd")) {
        int64_t startDay = 0;
        int64_t endDay = 0;
        float startTime = 0;
        float endTime = 0;
        auto ed = cursor.attributeNamed("ed");
        auto st = cursor.attributeNamed("st");
        auto et = cursor.attributeNamed("et");
        if (!parseInteger(*sd, startDay) || !ed || !parseInteger(*ed, endDay) || !st || !parseFloat(*st, startTime)
            || !et || !parseFloat(*et, endTime) || !std::isfinite(startTime) || !std::isfinite(endTime))
            return fail(error, eventErrorDomain, 2, "The event's \"sd\", \"st\", \"ed\" and \"et\" are not all numbers.");
        if (startDay != clampedDayNumber(startDay) || endDay != clampedDayNumber(endDay))
            return fail(error, eventErrorDomain, 3, "The event's days lie outside the supported range.");
        start_ = make<ZKDateTime>(startDay, double(startTime));
        end_ = make<ZKDateTime>(endDay, double(endTime));
    } else if (!readOldStyleContentsXML(cursor, error)) {
        return false;
    }
    title_ = std::move(title);
    repetition_ = std::move(repetition);
    syncRepetitionStart();
    changeDictionary_.reset();
    return true;
}

bool ZKCalendarEvent::readOldStyleContentsXML(VFXMLCursor& cursor, Error* error)
{
    auto readDate = [&](const char* name) -> std::optional<SystemDate> {
        auto text = cursor.attributeNamed(name);
        return text ? systemDateFromXMLString(*text) : std::nullopt;
    };
    std::optional<SystemDate> start = readDate("start");
    std::optional<SystemDate> end = readDate("end");
    if (!start || !end)
        return fail(error, eventErrorDomain, 4, "The event's \"start\" and \"end\" are not date-time texts.");
    Ref<ZKDateTime> startDate = make<ZKDateTime>(*start);
    Ref<ZKDateTime> endDate = make<ZKDateTime>(*end);
    if (startDate->dayNumber() != clampedDayNumber(startDate->dayNumber())
        || endDate->dayNumber() != clampedDayNumber(endDate->dayNumber()))
        return fail(error, eventErrorDomain, 3, "The event's days lie outside the supported range.");
    double st = startDate->timeOfDay();
    double et = endDate->timeOfDay();
    if (st == et && st != 0) {
        // A whole-day event that a time-zone difference shifted. Older files
        // were written with this 720-second (twelve-minute) threshold, not
        // twelve hours; it stays as it was so that those files keep reading
        // the way they always have.
        if (st <= 720) {
            startDate = startDate->dateWithTimeOnSameDay(0);
            endDate = endDate->dateWithTimeOnSameDay(0);
        } else {
            startDate = startDate->dateWithBeginningOfNextDay();
            endDate = endDate->dateWithBeginningOfNextDay();
        }
    } else if (st > et) {
        // Move both so that the end falls on the nearer midnight.
        double shift = et < 86400 - et ? -et : 86400 - et;
        startDate = startDate->dateByAddingTimeInterval(shift);
        endDate = endDate->dateByAddingTimeInterval(shift);
    }
    start_ = startDate;
    end_ = endDate;
    return true;
}

bool ZKCalendarEvent::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                       Error* error)
{
    if (!start_ || !end_)
        return fail(error, eventErrorDomain, 5, "The event has no start or end.");
    const Ref<VFXMLElement>& element = document.topElement();
    element->setAttribute("start", xmlString(start_->nsDate()));
    element->setAttribute("end", xmlString(end_->nsDate()));
    element->setAttribute("sd", int32_t(clampedDayNumber(start_->dayNumber())));
    element->setAttribute("st", float(start_->timeOfDay()));
    element->setAttribute("ed", int32_t(clampedDayNumber(end_->dayNumber())));
    element->setAttribute("et", float(end_->timeOfDay()));
    if (repetition_)
        element->setAttribute("rrule", repetition_->rrule());
    if (!title_.empty())
        document.appendString(title_);
    return true;
}

} // namespace zk
