#pragma once
// Change-log entries (table LOG, tied to bugs by BUG_LOG): one changed value
// of a bug, with its old and new text. New entries are written by a bug's
// save; coalesced events show a quick run of one author's changes as one.

#include "Mendrick/Model/MDKEvent.h"
#include "Mendrick/Model/VSDatabaseObject.h"

#include <vector>

namespace zk {

class MDKBug;

class MDKChangeLogEntry : public VSDatabaseObject, public MDKEvent {
public:
    static const VSRecordClass& sqlClass();
    static int dateIndex, keyIndex, changedValueIndex, authorOidIndex, oldValueIndex;
    // LOG texts are at most this long; longer ones are cut (whole characters).
    static constexpr size_t maximumTextLength = 255;

    MDKChangeLogEntry();

    std::optional<SystemDate> date() const { return dateOf(valueAt(dateIndex)); }
    void setDate(SystemDate d) { setValueAt(dateIndex, Value(d)); }
    std::string key() const { return stringOf(valueAt(keyIndex)); }
    void setKey(std::string key);
    Value changedValue() const { return valueAt(changedValueIndex); }
    void setChangedValue(std::optional<std::string> text);
    Value oldValue() const { return valueAt(oldValueIndex); }
    void setOldValue(std::optional<std::string> text);
    const Value& authorOid() const { return valueAt(authorOidIndex); }
    void setAuthorOid(Value oid) { setValueAt(authorOidIndex, std::move(oid)); }
    const Value& bugOid() const { return bugOid_; }
    void setBugOid(Value oid) { bugOid_ = std::move(oid); }
    std::string changeDescription() const;

    Value eventBugOid() const override { return bugOid_; }
    Value eventOid() const override { return oid(); }
    bool hasChanges() const override { return true; }
    bool hasNotes() const override { return false; }
    std::optional<SystemDate> effectiveDate() const override { return date(); }
    std::optional<SystemDate> editDate() const override { return date(); }
    std::string baseAuthorEmail() const override;
    std::string effectiveAuthorEmail() const override;
    bool isUnsaved() const override;
    bool isNewRemoteEvent() const override { return isNewRemoteEvent_; }
    void setIsNewRemoteEvent(bool flag) override { isNewRemoteEvent_ = flag; }
    bool isEventInConflict() const override { return isEventInConflict_; }
    void setIsEventInConflict(bool flag) override { isEventInConflict_ = flag; }

private:
    Value bugOid_;
    bool isNewRemoteEvent_ = false, isEventInConflict_ = false;
};

// An entry a bug writes during its save, tied to every affected bug.
class MDKNewChangeLogEntry : public MDKChangeLogEntry {
public:
    std::vector<Ref<MDKBug>> affectedBugs;
    // Writes the LOG row and one BUG_LOG row per affected bug.
    void addUpdateOperationsToTransaction(VSPostgresTransaction& transaction) override;
};

// A run of change-only events of one bug and author within 120 seconds of
// the run's first event, shown as one.
class MDKCoalescedEvent : public RefCounted, public MDKEvent {
public:
    explicit MDKCoalescedEvent(MDKEvent* first);
    static bool canCoalesceEventClass(const MDKEvent& event);
    bool canCoalesceEvent(const MDKEvent& event) const;
    void addEvent(MDKEvent* event) { events_.push_back(event); }
    const std::vector<MDKEvent*>& events() const { return events_; }

    // Items of a history in display order: an event alone or a group.
    struct Item {
        MDKEvent* event = nullptr;          // a single event
        Ref<MDKCoalescedEvent> group;       // or a group of two or more
        MDKEvent& get() const { return group ? static_cast<MDKEvent&>(*group) : *event; }
    };
    static std::vector<Item> coalescedEventsFromEvents(const std::vector<MDKEvent*>& events);

    Value eventBugOid() const override { return events_.front()->eventBugOid(); }
    Value eventOid() const override { return events_.front()->eventOid(); }
    bool hasChanges() const override { return true; }
    bool hasNotes() const override { return false; }
    std::optional<SystemDate> effectiveDate() const override { return events_.front()->effectiveDate(); }
    std::optional<SystemDate> editDate() const override { return events_.front()->editDate(); }
    std::string baseAuthorEmail() const override { return events_.front()->baseAuthorEmail(); }
    std::string effectiveAuthorEmail() const override { return events_.front()->effectiveAuthorEmail(); }
    bool isUnsaved() const override { return events_.front()->isUnsaved(); }
    bool isNewRemoteEvent() const override { return events_.front()->isNewRemoteEvent(); }
    void setIsNewRemoteEvent(bool flag) override;
    bool isEventInConflict() const override { return events_.front()->isEventInConflict(); }
    void setIsEventInConflict(bool flag) override;

private:
    std::vector<MDKEvent*> events_;
};

// Cuts UTF-8 text to at most `maximum` bytes without splitting a character.
std::string MDKTruncatedText(std::string text, size_t maximum);

} // namespace zk
