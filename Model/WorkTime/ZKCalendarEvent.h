#pragma once
// An exception to the normal week: a daily band of time from the start's
// time of day to the end's time of day on every day from the start's day to
// the end's day, optionally repeating by an iCalendar rule. Owned by its
// ZKCalendar, which it refers to weakly.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/CalDav/VCDCalRepetition.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKCalendar;
class ZKSchedule;
class VFXMLCursor;
class VFXMLDocument;

class ZKCalendarEvent : public Object, public XMLArchiving {
public:
    explicit ZKCalendarEvent(ZKCalendar* calendar = nullptr);

    // A new event without calendar with the same start, end and title and
    // a copy of the repetition (never shared, so that moving one event's
    // start cannot move another's occurrences).
    virtual Ref<ZKCalendarEvent> copy() const;

    Ref<ZKCalendar> calendar() const { return calendar_.lock(); }
    void setCalendar(ZKCalendar* calendar) { calendar_ = Weak<ZKCalendar>(calendar); }

    const Ref<ZKDateTime>& start() const { return start_; }
    const Ref<ZKDateTime>& end() const { return end_; }
    // Empty when the event has no title.
    const std::string& title() const { return title_; }
    const Ref<VCDCalRepetition>& repetition() const { return repetition_; }

    // Undoable through the calendar's undo manager and reported to the
    // calendar when the new object differs (by identity) from the stored
    // one. Setting the start also moves the repetition's start date.
    void setStart(Ref<ZKDateTime> start);
    void setEnd(Ref<ZKDateTime> end);
    void setRepetition(Ref<VCDCalRepetition> repetition);
    void setTitle(std::string title);

    // {"sd", "st", "ed", "et", "t", "r"}: the unit of a calendar's change
    // text; built on first request after each change.
    const ValueDictionary& changeDictionary();
    // Replaces all fields from a change dictionary, without undo or notice.
    void setChangeDictionary(const ValueDictionary& dictionary);

    int compare(const ZKCalendarEvent& other) const;
    void applyEventToSchedule(ZKSchedule* schedule) {}
    // Appends this event, or its one-day occurrences, that fall between the
    // two dates.
    void addEventsAfterStart(const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& andBeforeEnd,
                             std::vector<Ref<ZKCalendarEvent>>& toArray);

    std::string xmlElementName() const override { return "event"; }
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error) override;
    // The form without "sd"/"st"/"ed"/"et": dates from "start" and "end".
    bool readOldStyleContentsXML(VFXMLCursor& cursor, Error* error);
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;

private:
    void syncRepetitionStart();
    void changed();

    Weak<ZKCalendar> calendar_;
    Ref<ZKDateTime> start_;
    Ref<ZKDateTime> end_;
    std::string title_;
    Ref<VCDCalRepetition> repetition_;
    std::optional<ValueDictionary> changeDictionary_;
};

} // namespace zk
