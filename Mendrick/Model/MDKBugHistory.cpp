// A bug's history: its saved notes and change-log entries, loaded on
// demand; which of them are new to the user; and the bug's viewed state.
#include "Mendrick/Model/MDKBug.h"

#include "Mendrick/Model/MDKAttachment.h"
#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"

#include <algorithm>

namespace zk {

std::vector<MDKEvent*> MDKBug::events()
{
    if (!savedEvents_) {
        savedEvents_.emplace();
        hasLoadedSavedEvents_ = false;
        startLoadingSavedEvents();
    }
    std::vector<MDKEvent*> out;
    for (const auto& object : *savedEvents_) {
        if (auto* note = dynamic_cast<MDKNote*>(object.get()); note && !ownsNote(*note))
            continue; // moved to another bug by an unsaved edit
        if (auto* event = dynamic_cast<MDKEvent*>(object.get()))
            out.push_back(event);
    }
    entriesForEvents_ = changeLogEntriesForCurrentEdits();
    for (const auto& entry : entriesForEvents_) {
        entry->affectedBugs.clear(); // shown, not saved: no reference back to the bug
        out.push_back(entry.get());
    }
    for (const auto& note : unsavedNotes())
        out.push_back(note.get());
    return out;
}

void MDKBug::reloadSavedEvents()
{
    if (savedEvents_)
        startLoadingSavedEvents();
}

void MDKBug::startLoadingSavedEvents()
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s || VSIsEmptyOid(oid()) || isFetching_)
        return;
    isFetching_ = true;
    Ref<MDKBug> self(this);
    bool hadLoaded = hasLoadedSavedEvents_;
    std::set<MDKOidKey> known;
    for (const auto& event : *savedEvents_)
        known.insert(MDKKeyForOid(event->oid()));
    SystemDate lastSeen = lastSeenDate().value_or(SystemDate(-1e12));
    Value me = s->loggedInPerson() ? s->loggedInPerson()->oid() : Value();
    auto notesByOid = std::make_shared<std::map<MDKOidKey, Ref<MDKNote>>>();
    auto newEvents = std::make_shared<std::vector<Ref<VSDatabaseObject>>>();
    auto isNew = [hadLoaded, known, lastSeen](const VSDatabaseObject& object, std::optional<SystemDate> edited) {
        if (hadLoaded)
            return known.count(MDKKeyForOid(object.oid())) == 0;
        return edited && lastSeen < *edited;
    };
    s->fetchNotesForBug(
        *this,
        [=](MDKNote& note) {
            if (note.isDraft() && !VSOidsEqual(note.personOid(), me))
                return; // other people's drafts are never shown
            (*notesByOid)[MDKKeyForOid(note.oid())] = Ref<MDKNote>(&note);
            newEvents->push_back(Ref<VSDatabaseObject>(&note));
            note.setIsNewRemoteEvent(isNew(note, note.editDate()));
        },
        [] {});
    s->fetchChangesForBug(
        *this,
        [=](MDKChangeLogEntry& entry) {
            newEvents->push_back(Ref<VSDatabaseObject>(&entry));
            entry.setIsNewRemoteEvent(isNew(entry, entry.editDate()));
        },
        [] {});
    setSavedEvents(*newEvents, true);
    checkNewRemoteEvents(hadLoaded);
    auto attachmentsByNote = std::make_shared<std::map<MDKOidKey, std::vector<Ref<MDKAttachment>>>>();
    s->fetchAttachmentsForBug(
        *this, *notesByOid,
        [=](MDKAttachment& attachment) {
            (*attachmentsByNote)[MDKKeyForOid(attachment.noteOid())].push_back(Ref<MDKAttachment>(&attachment));
        },
        [] {});
    for (auto& entry : *attachmentsByNote) {
        auto found = notesByOid->find(entry.first);
        if (found == notesByOid->end())
            continue;
        auto note = found->second;
        const auto& attachments = entry.second;
        note->loadServerStateUsingBlock([&] { note->setAttachments(attachments); });
    }
    isFetching_ = false;
}

void MDKBug::setSavedEvents(std::vector<Ref<VSDatabaseObject>> events, bool includesAllSavedEvents)
{
    if (includesAllSavedEvents)
        hasLoadedSavedEvents_ = true;
    else if (!hasLoadedSavedEvents_)
        return; // the first complete load brings them
    for (const auto& object : events) {
        auto* note = dynamic_cast<MDKNote*>(object.get());
        if (note && !note->isEdited())
            std::erase_if(unsavedNotes_, [&](const Ref<MDKNote>& n) { return n.get() == note; });
    }
    savedEvents_ = std::move(events);
}

void MDKBug::checkNewRemoteEvents(bool hadLoadedBefore)
{
    std::vector<MDKEvent*> events;
    for (const auto& object : *savedEvents_)
        if (auto* event = dynamic_cast<MDKEvent*>(object.get()))
            events.push_back(event);
    std::stable_sort(events.begin(), events.end(), [](MDKEvent* a, MDKEvent* b) {
        auto da = a->editDate().value_or(SystemDate()), db = b->editDate().value_or(SystemDate());
        if (da != db)
            return db < da;
        return VSDescription(b->eventOid()) < VSDescription(a->eventOid());
    });
    bool seenOld = false, anyNew = false, anyConflict = false;
    for (auto* event : events) {
        if (!event->isNewRemoteEvent()) {
            seenOld = true;
            continue;
        }
        anyNew = true;
        if (seenOld) {
            event->setIsEventInConflict(true);
            anyConflict = true;
        }
    }
    hasConflictingSavedEdits_ = anyConflict;
    if (hadLoadedBefore && !anyConflict && seenOld && !anyNew && isUnviewed())
        markUnviewed(false, false);
}

std::optional<SystemDate> MDKBug::lastSeenDate() const
{
    auto* s = MDKServer::sharedServerIfAny();
    return s ? s->lastSeenDateForBug(*this) : std::nullopt;
}

bool MDKBug::isUnviewed() const
{
    double seen = lastSeenDate() ? lastSeenDate()->timeIntervalSinceReferenceDate : 0;
    double updated = dateUpdated() ? dateUpdated()->timeIntervalSinceReferenceDate : 0;
    return seen < updated;
}

void MDKBug::markUnviewed(bool unviewed, bool includingEvents)
{
    if (isUnviewed() != unviewed)
        if (auto* s = MDKServer::sharedServerIfAny())
            s->setLastSeenDate(unviewed ? std::nullopt : dateUpdated(), *this);
    if (!includingEvents || !savedEvents_)
        return;
    for (const auto& object : *savedEvents_) {
        auto* event = dynamic_cast<MDKEvent*>(object.get());
        if (!event)
            continue;
        if (event->isNewRemoteEvent() != unviewed)
            event->setIsNewRemoteEvent(unviewed);
        if (event->isEventInConflict())
            event->setIsEventInConflict(false);
    }
}

} // namespace zk
