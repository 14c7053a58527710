#include "Mendrick/Model/MDKChangeLogEntry.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cmath>

namespace zk {

int MDKChangeLogEntry::dateIndex, MDKChangeLogEntry::keyIndex, MDKChangeLogEntry::changedValueIndex,
    MDKChangeLogEntry::authorOidIndex, MDKChangeLogEntry::oldValueIndex;

std::string MDKTruncatedText(std::string text, size_t maximum)
{
    if (text.size() <= maximum)
        return text;
    size_t end = maximum;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end; // back to the first byte of the character that would be split
    text.resize(end);
    return text;
}

const VSRecordClass& MDKChangeLogEntry::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("LOG", VSRecordClass::Kind::Plain);
        dateIndex = c.registerKey("date", "LOG_DATE", "TIMESTAMP");
        keyIndex = c.registerKey("key", "KEY", "CHARACTER(255)");
        changedValueIndex = c.registerKey("changedValue", "NEW_VALUE", "CHARACTER(255)");
        authorOidIndex = c.registerKey("authorOid", "OID_AUTHOR", "OID");
        oldValueIndex = c.registerKey("oldValue", "OLD_VALUE", "CHARACTER(255)");
        return c;
    }();
    return recordClass;
}

MDKChangeLogEntry::MDKChangeLogEntry() : VSDatabaseObject(sqlClass()) {}

void MDKChangeLogEntry::setKey(std::string key) { setValueAt(keyIndex, Value(MDKTruncatedText(std::move(key), maximumTextLength))); }

void MDKChangeLogEntry::setChangedValue(std::optional<std::string> text)
{
    setValueAt(changedValueIndex, text ? Value(MDKTruncatedText(std::move(*text), maximumTextLength)) : Value());
}

void MDKChangeLogEntry::setOldValue(std::optional<std::string> text)
{
    setValueAt(oldValueIndex, text ? Value(MDKTruncatedText(std::move(*text), maximumTextLength)) : Value());
}

std::string MDKChangeLogEntry::changeDescription() const
{
    return key() + " from '" + VSDescription(oldValue()) + "' to '" + VSDescription(changedValue()) + "'";
}

static Ref<MDKPerson> authorOf(const Value& oid)
{
    auto* server = MDKServer::sharedServerIfAny();
    return server ? server->personForOid(oid) : nullptr;
}

std::string MDKChangeLogEntry::baseAuthorEmail() const
{
    auto author = authorOf(authorOid());
    return author ? author->email() : std::string();
}

std::string MDKChangeLogEntry::effectiveAuthorEmail() const
{
    auto author = authorOf(authorOid());
    return author ? author->name() + " <" + author->email() + ">" : std::string(" <>");
}

bool MDKChangeLogEntry::isUnsaved() const { return VSIsEmptyOid(oid()); }

void MDKNewChangeLogEntry::addUpdateOperationsToTransaction(VSPostgresTransaction& transaction)
{
    ZK_ASSERT(!affectedBugs.empty(), "a change-log entry concerns at least one bug");
    VSDatabaseObject::addUpdateOperationsToTransaction(transaction);
    for (const auto& bug : affectedBugs)
        transaction.enqueueOperation(make<VSPostgresOperation>(
            "INSERT INTO BUG_LOG (OID_BUG, OID_LOG) VALUES ($1, $2);", ValueArray{bug->oid(), oid()}));
}

MDKCoalescedEvent::MDKCoalescedEvent(MDKEvent* first) : events_{first} {}

bool MDKCoalescedEvent::canCoalesceEventClass(const MDKEvent& event)
{
    return event.hasChanges() && !event.hasNotes() && !event.isEmail();
}

bool MDKCoalescedEvent::canCoalesceEvent(const MDKEvent& event) const
{
    if (VSIsEmptyOid(event.eventBugOid()))
        return false;
    if (events_.empty())
        return true;
    const MDKEvent& first = *events_.front();
    if (VSIsEmptyOid(first.eventBugOid()) || !VSOidsEqual(first.eventBugOid(), event.eventBugOid()))
        return false;
    auto a = event.effectiveDate(), b = first.effectiveDate();
    if (!a || !b || std::fabs(a->timeIntervalSinceDate(*b)) >= 120)
        return false;
    return event.effectiveAuthorEmail() == first.effectiveAuthorEmail() && event.isUnsaved() == first.isUnsaved() &&
           event.isNewRemoteEvent() == first.isNewRemoteEvent() && event.isEventInConflict() == first.isEventInConflict();
}

void MDKCoalescedEvent::setIsNewRemoteEvent(bool flag)
{
    for (auto* e : events_)
        e->setIsNewRemoteEvent(flag);
}

void MDKCoalescedEvent::setIsEventInConflict(bool flag)
{
    for (auto* e : events_)
        e->setIsEventInConflict(flag);
}

std::vector<MDKCoalescedEvent::Item> MDKCoalescedEvent::coalescedEventsFromEvents(const std::vector<MDKEvent*>& events)
{
    std::vector<Item> out;
    Ref<MDKCoalescedEvent> open;
    auto close = [&] {
        if (!open)
            return;
        if (open->events_.size() == 1)
            out.push_back({open->events_.front(), nullptr});
        else
            out.push_back({nullptr, open});
        open = nullptr;
    };
    for (auto* event : events) {
        bool mergeable = canCoalesceEventClass(*event);
        if (open && mergeable && open->canCoalesceEvent(*event)) {
            open->addEvent(event);
            continue;
        }
        close();
        if (mergeable)
            open = make<MDKCoalescedEvent>(event);
        else
            out.push_back({event, nullptr});
    }
    close();
    return out;
}

} // namespace zk
