#include "Model/WorkTime/ZKCalendar.h"

#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>

namespace zk {

ZKCalendar::ZKCalendar(ZKSchedule* schedule)
    : schedule_(schedule)
{
}

Ref<ZKSchedule> ZKCalendar::schedule() const
{
    return schedule_.lock();
}

UndoManager* ZKCalendar::undoManager() const
{
    if (!isEditable_)
        return nullptr;
    auto schedule = this->schedule();
    if (!schedule)
        return nullptr;
    ZKScheduleDelegate* delegate = schedule->delegate();
    return delegate ? delegate->undoManagerForSchedule(schedule.get()) : nullptr;
}

void ZKCalendar::eventsDidChange()
{
    internalChangeString_.reset();
    if (auto schedule = this->schedule())
        schedule->calendarDidChange(this);
}

void ZKCalendar::addEvent(Ref<ZKCalendarEvent> event)
{
    Ref<ZKCalendar> self(this);
    registerUndo(undoManager(), self, [self, event] { self->removeEvent(event); });
    willChangeValueForKey("events");
    event->setCalendar(this);
    events_.push_back(event);
    didChangeValueForKey("events");
    eventsDidChange();
}

void ZKCalendar::removeEvent(const Ref<ZKCalendarEvent>& event)
{
    auto it = std::find(events_.begin(), events_.end(), event);
    if (it == events_.end())
        return;
    // Undo puts the event back at its place, so that the change text and
    // the XML form come back unchanged.
    size_t index = size_t(it - events_.begin());
    Ref<ZKCalendar> self(this);
    registerUndo(undoManager(), self, [self, event, index] {
        std::vector<Ref<ZKCalendarEvent>> events = self->events_;
        events.insert(events.begin() + std::ptrdiff_t(std::min(index, events.size())), event);
        self->setEvents(std::move(events));
    });
    willChangeValueForKey("events");
    events_.erase(it);
    didChangeValueForKey("events");
    eventsDidChange();
}

void ZKCalendar::setEvents(std::vector<Ref<ZKCalendarEvent>> events)
{
    Ref<ZKCalendar> self(this);
    registerUndo(undoManager(), self, [self, old = events_] { self->setEvents(old); });
    willChangeValueForKey("events");
    for (const auto& event : events)
        event->setCalendar(this);
    events_ = std::move(events);
    didChangeValueForKey("events");
    eventsDidChange();
}

void ZKCalendar::removeAllEvents()
{
    setEvents({});
}

void ZKCalendar::subtractEvent(const Ref<ZKCalendarEvent>& event)
{
    const ZKDateTime& S = *event->start();
    const ZKDateTime& E = *event->end();
    const std::vector<Ref<ZKCalendarEvent>> others = events_;
    for (const auto& other : others) {
        if (other == event)
            continue;
        Ref<ZKDateTime> start = other->start();
        Ref<ZKDateTime> end = other->end();
        // Disjoint days, or daily bands that do not overlap.
        if (start->compare(E) > 0 || end->compare(S) < 0 || start->timeOfDay() >= E.timeOfDay()
            || S.timeOfDay() >= end->timeOfDay())
            continue;
        if (start->dayNumber() < S.dayNumber()) {
            auto before = other->copy();
            before->setEnd(make<ZKDateTime>(S.dayNumber() - 1, end->timeOfDay()));
            addEvent(before);
            other->setStart(make<ZKDateTime>(S.dayNumber(), start->timeOfDay()));
            start = other->start();
        }
        if (end->dayNumber() > E.dayNumber()) {
            auto after = other->copy();
            after->setStart(make<ZKDateTime>(E.dayNumber() + 1, start->timeOfDay()));
            addEvent(after);
            other->setEnd(make<ZKDateTime>(E.dayNumber(), end->timeOfDay()));
            end = other->end();
        }
        if (S.timeOfDay() > start->timeOfDay() && E.timeOfDay() < end->timeOfDay()) {
            auto afterBand = other->copy();
            afterBand->setStart(make<ZKDateTime>(start->dayNumber(), E.timeOfDay()));
            addEvent(afterBand);
            other->setEnd(make<ZKDateTime>(end->dayNumber(), S.timeOfDay()));
        } else if (S.timeOfDay() > start->timeOfDay()) {
            other->setEnd(make<ZKDateTime>(end->dayNumber(), S.timeOfDay()));
        } else if (end->timeOfDay() > E.timeOfDay()) {
            other->setStart(make<ZKDateTime>(start->dayNumber(), E.timeOfDay()));
        } else {
            removeEvent(other);
        }
    }
}

void ZKCalendar::applyCalendarToSchedule(ZKSchedule* schedule)
{
    std::stable_sort(events_.begin(), events_.end(), [](const Ref<ZKCalendarEvent>& a, const Ref<ZKCalendarEvent>& b) {
        return a->compare(*b) < 0;
    });
    for (const auto& event : events_)
        event->applyEventToSchedule(schedule);
}

void ZKCalendar::addEventsAfterStart(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& andBeforeEnd,
                                     std::vector<Ref<ZKCalendarEvent>>& toArray)
{
    generatingRepetitionEvents_ = true;
    const std::vector<Ref<ZKCalendarEvent>> events = events_;
    for (const auto& event : events)
        event->addEventsAfterStart(start, andBeforeEnd, toArray);
    generatingRepetitionEvents_ = false;
}

void ZKCalendar::calendarEventDidChange(ZKCalendarEvent* event)
{
    if (generatingRepetitionEvents_)
        return;
    eventsDidChange();
}

const std::string& ZKCalendar::internalChangeString()
{
    if (internalChangeString_)
        return *internalChangeString_;
    ValueArray dictionaries;
    dictionaries.reserve(events_.size());
    for (const auto& event : events_)
        dictionaries.emplace_back(event->changeDictionary());
    internalChangeString_ = base64EncodedString(propertyListData(Value(std::move(dictionaries)), PropertyListFormat::Binary));
    return *internalChangeString_;
}

void ZKCalendar::setInternalChangeString(const std::string& text)
{
    if (text == internalChangeString())
        return;
    std::optional<Data> data = base64DecodedDataIgnoringWhitespace(text);
    if (!data)
        return;
    std::optional<Value> list = propertyListFromData(*data, nullptr);
    if (!list || !list->isArray())
        return;
    std::vector<Ref<ZKCalendarEvent>> events;
    for (const auto& element : list->arrayValue()) {
        if (!element.isDictionary())
            continue;
        auto event = make<ZKCalendarEvent>(this);
        event->setChangeDictionary(element.dictionaryValue());
        events.push_back(event);
    }
    setEvents(std::move(events));
    internalChangeString_ = text;
}

bool ZKCalendar::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error* error)
{
    if (auto name = cursor.attributeNamed("name"))
        name_ = *name;
    isEditable_ = cursor.attributeNamed("editable") == std::optional<std::string>("yes");
    isOvertime_ = cursor.attributeNamed("overtime") == std::optional<std::string>("yes");
    removeAllEvents();
    while (Ref<VFXMLElement> next = cursor.peekNextChildElement()) {
        cursor.openNextChildElement();
        if (next->name() == "event") {
            // An event that does not read (a bad rule, days out of range) is
            // left out rather than added half-read.
            auto event = make<ZKCalendarEvent>(this);
            if (event->readContentsXML(cursor, attachmentArchiveContext, nullptr))
                addEvent(event);
        }
        cursor.closeElement();
    }
    return true;
}

bool ZKCalendar::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error)
{
    const Ref<VFXMLElement>& element = document.topElement();
    element->setAttribute("name", name_);
    element->setAttribute("editable", isEditable_ ? "yes" : "no");
    element->setAttribute("overtime", isOvertime_ ? "yes" : "no");
    for (const auto& event : events_) {
        document.pushElement("event");
        bool written = event->writeContentsXML(document, attachmentArchiveContext, error);
        document.popElement();
        if (!written)
            return false;
    }
    return true;
}

} // namespace zk
