#pragma once
// A list of exception events of a schedule: overtime ("Overtime", events add
// working time), time off ("Time Off", events remove it) or another calendar
// (subscribed ones are not editable). Owned by its ZKSchedule, which it
// refers to weakly; owns its events. Only editable calendars record undo.

#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKSchedule;
class UndoManager;
class VFXMLCursor;
class VFXMLDocument;

class ZKCalendar : public VFObject, public XMLArchiving {
public:
    // Empty, not editable, not overtime.
    explicit ZKCalendar(ZKSchedule* schedule);

    Ref<ZKSchedule> schedule() const;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::vector<Ref<ZKCalendarEvent>>& events() const { return events_; }
    bool isEditable() const { return isEditable_; }
    void setIsEditable(bool editable) { isEditable_ = editable; }
    bool isOvertime() const { return isOvertime_; }
    void setIsOvertime(bool overtime) { isOvertime_ = overtime; }
    bool generatingRepetitionEvents() const { return generatingRepetitionEvents_; }

    // The schedule delegate's undo manager for an editable calendar; null
    // otherwise.
    UndoManager* undoManager() const;

    // Undoable, announced under the key "events" and reported to the
    // schedule.
    void addEvent(Ref<ZKCalendarEvent> event);
    void removeEvent(const Ref<ZKCalendarEvent>& event);
    void removeAllEvents();
    // Removes `event`'s time from every other event, so that overtime and
    // time off never overlap.
    void subtractEvent(const Ref<ZKCalendarEvent>& event);
    // Sorts the events by start.
    void applyCalendarToSchedule(ZKSchedule* schedule);
    void addEventsAfterStart(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& andBeforeEnd,
                             std::vector<Ref<ZKCalendarEvent>>& toArray);

    void calendarEventWillChange(ZKCalendarEvent* event) {}
    void calendarEventDidChange(ZKCalendarEvent* event);

    // The events' change dictionaries as a Base64 binary property list.
    const std::string& internalChangeString();
    // Rebuilds the events from a change text (undoably); a text that is not
    // Base64 of a property-list array leaves the calendar unchanged.
    void setInternalChangeString(const std::string& text);

    std::string xmlElementName() const override { return "calendar"; }
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error) override;
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;

private:
    void setEvents(std::vector<Ref<ZKCalendarEvent>> events);
    void eventsDidChange();

    Weak<ZKSchedule> schedule_;
    std::string name_;
    std::vector<Ref<ZKCalendarEvent>> events_;
    bool isEditable_ = false;
    bool isOvertime_ = false;
    std::optional<std::string> internalChangeString_;
    bool generatingRepetitionEvents_ = false;
};

} // namespace zk
