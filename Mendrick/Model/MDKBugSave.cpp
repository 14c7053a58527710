// Editing a bug: when it counts as edited and editable, the change-log
// entries its edits give, and the save of bug, change log and notes in one
// transaction.
#include "Mendrick/Model/MDKBug.h"

#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

bool MDKBug::isEdited() const
{
    if (VSDatabaseObject::isEdited() || hasUnsavedNotes())
        return true;
    return !changeLogEntriesForCurrentEdits().empty();
}

bool MDKBug::isEditable() const
{
    if (originalStatusType() == 3)
        return false;
    auto p = project();
    return p && p->shouldBugsBeEditable();
}

// A bug being merged into another keeps its fields as the merge left them.
bool MDKBug::areBugFieldsEditable() const { return isEditable() && !mergeDestination_; }

// The value of a change-log key, from the current column values or, with
// `original`, from the values before the first edit.
Value MDKBug::changeLogValue(const std::string& key, bool original) const
{
    auto column = [&](int index) {
        return original ? originalValueForKey(recordClass().columns()[size_t(index)].key) : valueAt(index);
    };
    if (key == "remainingEstimate") {
        Value estimate = column(currentEstimateIndex), spent = column(workDoneIndex);
        if (!estimate.isNumber())
            return Value();
        double r = estimate.doubleValue() - (spent.isNumber() ? spent.doubleValue() : 0);
        return Value(r > 0 ? r : 0.0);
    }
    int index = recordClass().indexOfKey(key + "Oid");
    return index < 0 ? Value() : column(index);
}

std::string MDKBug::changeLogText(const std::string& key, const Value& value) const
{
    if (value.isNull())
        return {};
    auto* s = MDKServer::sharedServerIfAny();
    if (key == "remainingEstimate" || !s)
        return VSDescription(value);
    if (key == "project") {
        auto p = s->projectForOid(value);
        return p ? p->name() : std::string();
    }
    if (key == "area") {
        auto a = s->areaForOid(value);
        return a ? a->name() : std::string();
    }
    if (key == "bugRelease" || key == "milestone")
        return s->releaseForOid(value)->name();
    if (key == "assignedPerson" || key == "openedByPerson") {
        auto p = s->personForOid(value);
        return p ? p->name() : std::string();
    }
    if (key == "status") {
        auto st = s->statusForOid(value);
        return st ? st->name() : std::string();
    }
    if (key == "priority") {
        auto p = s->priorityForOid(value);
        return p ? p->name() : std::string();
    }
    if (key == "severity") {
        auto sv = s->severityForOid(value);
        return sv ? sv->name() : std::string();
    }
    return VSDescription(value);
}

std::vector<Ref<MDKNewChangeLogEntry>> MDKBug::changeLogEntriesForCurrentEdits() const
{
    std::vector<Ref<MDKNewChangeLogEntry>> entries;
    if (VSIsEmptyOid(oid()))
        return entries;
    SystemDate logDate = VSServerNowDate::date();
    auto* s = MDKServer::sharedServerIfAny();
    Value author = s && s->loggedInPerson() ? s->loggedInPerson()->oid() : Value();
    Ref<MDKBug> self(const_cast<MDKBug*>(this));
    std::set<std::string> logged;
    for (const auto& [column, originalValue] : editedValues()) {
        if (column == "DATE_LAST_MODIFIED")
            continue;
        int index = recordClass().indexOfColumn(column);
        const VSColumn& info = recordClass().columns()[size_t(index)];
        std::string entryKey = info.changeLogKey.empty() ? info.key : info.changeLogKey;
        if (!logged.insert(entryKey).second)
            continue;
        Value oldValue, newValue;
        std::string oldText, newText;
        if (!info.changeLogKey.empty()) {
            oldValue = changeLogValue(info.changeLogKey, true);
            newValue = changeLogValue(info.changeLogKey, false);
        } else {
            oldValue = originalValue;
            newValue = valueAt(index);
        }
        bool equal = info.type == "OID" ? VSOidsEqual(oldValue, newValue) : oldValue == newValue;
        if (equal)
            continue;
        auto entry = make<MDKNewChangeLogEntry>();
        entry->affectedBugs = {self};
        entry->setDate(logDate);
        entry->setAuthorOid(author);
        entry->setKey(entryKey);
        entry->setChangedValue(newValue.isNull() ? std::nullopt : std::optional(changeLogText(entryKey, newValue)));
        entry->setOldValue(oldValue.isNull() ? std::nullopt : std::optional(changeLogText(entryKey, oldValue)));
        entries.push_back(entry);
    }
    appendNoteFlagEntries(entries, logDate, author);
    appendMovedNoteEntries(entries, logDate, author);
    return entries;
}

void MDKBug::appendNoteFlagEntries(std::vector<Ref<MDKNewChangeLogEntry>>& entries, SystemDate logDate,
                                   const Value& authorOid) const
{
    Ref<MDKBug> self(const_cast<MDKBug*>(this));
    for (const auto& note : unsavedNotes()) {
        if (!note->isEdited() || note->isDraft() || note->firstSave())
            continue;
        std::string a = note->person();
        std::string w = note->dateRecordAdded() ? MDKNote::dateStringForDate(*note->dateRecordAdded()) : std::string();
        struct Flag {
            const char* key;
            bool value;
            std::string text;
            const char *setNew, *setOld;
        };
        const Flag flags[] = {
            {"isSticky", note->isSticky(), std::string(note->isSticky() ? "stuck" : "unstuck") + " " + a + "'s note of " + w,
             "top", "timeline"},
            {"isObsolete", note->isObsolete(), "marked " + a + "'s note of " + w, "obsolete", "relevant"},
            {"isMarkdown", note->isMarkdown(), "updated " + a + "'s note of " + w, "Markdown", "plain text"},
        };
        for (const auto& flag : flags) {
            if (!note->hasEditedValueForKey(flag.key))
                continue;
            auto entry = make<MDKNewChangeLogEntry>();
            entry->affectedBugs = {self};
            entry->setDate(logDate);
            entry->setAuthorOid(authorOid);
            entry->setKey(flag.text);
            entry->setChangedValue(std::string(flag.value ? flag.setNew : flag.setOld));
            entry->setOldValue(std::string(flag.value ? flag.setOld : flag.setNew));
            entries.push_back(entry);
        }
    }
}

void MDKBug::appendMovedNoteEntries(std::vector<Ref<MDKNewChangeLogEntry>>& entries, SystemDate logDate,
                                    const Value& authorOid) const
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s)
        return;
    std::map<int64_t, unsigned long> counts;
    for (const auto& note : unsavedNotes()) {
        if (note->isDraft() || note->originalValueForKey("isDraft").boolValue() || !ownsNote(*note))
            continue;
        Value before = note->originalValueForKey("bugOid");
        if (VSIsEmptyOid(before) || VSOidsEqual(before, oid()) || !s->hasKnownBugForOid(before))
            continue;
        counts[s->knownBugForOid(before)->caseInteger()]++;
    }
    Ref<MDKBug> self(const_cast<MDKBug*>(this));
    for (const auto& [number, count] : counts) {
        auto source = s->bugNumber(number);
        auto entry = make<MDKNewChangeLogEntry>();
        entry->affectedBugs = {self, source};
        entry->setDate(logDate);
        entry->setAuthorOid(authorOid);
        entry->setKey(count == 1 ? "moved 1 note" : "moved " + std::to_string(count) + " notes");
        entry->setChangedValue(longCitation());
        entry->setOldValue(source->longCitation());
        entries.push_back(entry);
    }
}

bool MDKBug::save(Error* error)
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s)
        return fail(error, MDKErrorDomain, 0, "Not connected to the bug database.");
    Error failure;
    bool ok = s->synchronouslySaveObjects({Ref<VSDatabaseObject>(this)}, [&](const Error& e) { failure = e; });
    if (!ok && error)
        *error = failure;
    return ok;
}

void MDKBug::willSave()
{
    skipSave_ = false;
    if (!isEditable()) {
        // A bug that may not be edited has nothing to write.
        discardChanges();
        skipSave_ = true;
        return;
    }
    if (statusType() == 3 && !VSIsEmptyOid(valueAt(assignedPersonOidIndex)))
        setValueAt(assignedPersonOidIndex, Value());
    pruneUnsavedNotesBeforeSave();
    VSDatabaseObject::willSave();
    if (!isEdited() && !firstSave())
        return;
    auto* s = MDKServer::sharedServerIfAny();
    if (caseInteger() == 0 && s && s->updateConnection()) {
        Error error;
        if (auto number = s->updateConnection()->nextValueFromSequence("REFERENCE_ID_SEQUENCE", &error)) {
            caseNumber_ = *number;
            setValueAt(caseIntegerIndex, Value((long long)*number));
        }
    } else if (caseNumber_ && valueAt(caseIntegerIndex).integerValue() == 0) {
        setServerValueAt(caseIntegerIndex, Value((long long)*caseNumber_));
    }
    if (VSIsEmptyOid(valueAt(bugReleaseOidIndex)))
        if (auto p = project(); p && !p->assignableBugReleases().empty())
            setBugRelease(p->assignableBugReleases().front());
}

void MDKBug::addUpdateOperationsToTransaction(VSPostgresTransaction& transaction)
{
    if (skipSave_)
        return;
    ZK_ASSERT(caseInteger() != 0, "a bug is saved with its number");
    auto entries = changeLogEntriesForCurrentEdits();
    VSDatabaseObject::addUpdateOperationsToTransaction(transaction);
    std::vector<Ref<MDKBug>> touched;
    for (const auto& entry : entries) {
        if (entry->key().rfind("moved ", 0) == 0)
            entry->setChangedValue(longCitation());
        for (const auto& bug : entry->affectedBugs)
            if (bug.get() != this && !isMergePartner(*bug) && std::find(touched.begin(), touched.end(), bug) == touched.end())
                touched.push_back(bug);
        entry->saveToTransaction(transaction);
    }
    entriesInSave_ = entries;
    if (!touched.empty()) {
        SystemDate now = VSServerNowDate::date();
        for (const auto& bug : touched) {
            auto op = make<VSPostgresOperation>("UPDATE BUG SET DATE_LAST_MODIFIED=$1 WHERE OID = $2;",
                                                ValueArray{Value(now), bug->oid()});
            op->setCompletionHandler([bug] { bug->refresh(); });
            transaction.enqueueOperation(op);
        }
    }
    // The notes are written in the same transaction, so that the bug, its
    // change log and its notes are saved together or not at all.
    notesInSave_.clear();
    for (const auto& note : unsavedNotes()) {
        if (!note->isEdited())
            continue;
        if (!VSOidsEqual(note->bugOid(), oid()))
            note->setBugOid(oid());
        note->saveToTransaction(transaction);
        notesInSave_.push_back(note);
    }
}

void MDKBug::didSave()
{
    if (skipSave_)
        return;
    VSDatabaseObject::didSave();
    cacheOriginalStatus();
    if (caseNumber_ == std::nullopt)
        caseNumber_ = valueAt(caseIntegerIndex).integerValue();
    if (auto* s = MDKServer::sharedServerIfAny())
        s->registerBug(Ref<MDKBug>(this));
    if (savedEvents_) {
        auto events = *savedEvents_;
        for (const auto& entry : entriesInSave_)
            events.push_back(entry);
        for (const auto& note : notesInSave_)
            if (std::find(events.begin(), events.end(), Ref<VSDatabaseObject>(note)) == events.end())
                events.push_back(note);
        setSavedEvents(std::move(events), firstSave());
    }
    for (const auto& note : notesInSave_)
        std::erase(unsavedNotes_, note);
    // A merge is done once its bugs are saved.
    bugsToMerge_.clear();
    mergeDestination_ = nullptr;
    // Saved entries stay among the events; they no longer need their bugs.
    for (const auto& entry : entriesInSave_)
        entry->affectedBugs.clear();
    notesInSave_.clear();
    entriesInSave_.clear();
    reloadSavedEvents();
}

void MDKBug::saveFailed(const Error& error)
{
    VSDatabaseObject::saveFailed(error);
    for (const auto& entry : entriesInSave_)
        entry->affectedBugs.clear();
    notesInSave_.clear();
    entriesInSave_.clear();
}

void MDKBug::discardChanges()
{
    // Bugs being merged into this one go back first; each undoes its part
    // here as it discards.
    std::vector<Ref<MDKBug>> merging;
    for (const auto& [key, merge] : bugsToMerge_)
        if (Ref<MDKBug> bug = merge.bug.lock())
            merging.push_back(bug);
    for (const auto& bug : merging)
        bug->discardChanges();
    auto notes = unsavedNotes_;
    for (const auto& note : notes)
        removeUnsavedNote(note);
    VSDatabaseObject::discardChanges();
    cacheOriginalStatus();
    if (Ref<MDKBug> destination = std::move(mergeDestination_)) {
        mergeDestination_ = nullptr;
        destination->pendingMergeDidDiscardChanges(*this);
    }
    refresh();
}

void MDKBug::setOid(Value newOid)
{
    if (VSOidsEqual(newOid, oid()))
        return;
    auto notes = unsavedNotes();
    VSDatabaseObject::setOid(newOid);
    for (const auto& note : notes)
        note->setBugOid(newOid);
}

// Unsaved notes.

bool MDKBug::ownsNote(const MDKNote& note) const
{
    if (VSIsEmptyOid(oid()))
        return std::any_of(unsavedNotes_.begin(), unsavedNotes_.end(), [&](const Ref<MDKNote>& n) { return n.get() == &note; });
    return VSOidsEqual(note.bugOid(), oid());
}

std::vector<Ref<MDKNote>> MDKBug::unsavedNotes() const
{
    std::vector<Ref<MDKNote>> out;
    for (const auto& note : unsavedNotes_)
        if (ownsNote(*note) && (note->firstSave() || note->isEdited()))
            out.push_back(note);
    return out;
}

void MDKBug::addNote(const Ref<MDKNote>& note)
{
    if (!note || (ownsNote(*note) && std::find(unsavedNotes_.begin(), unsavedNotes_.end(), note) != unsavedNotes_.end()))
        return;
    Ref<MDKBug> previous = VSIsEmptyOid(note->bugOid()) ? nullptr : note->bug();
    if (previous.get() == this)
        previous = nullptr;
    if (std::find(unsavedNotes_.begin(), unsavedNotes_.end(), note) == unsavedNotes_.end())
        unsavedNotes_.push_back(note);
    note->setBug(Ref<MDKBug>(this));
    // A saved e-mailed report carries its vote with it.
    if (note->isEmail() && !note->firstSave()) {
        setVotes(votes() + 1);
        if (previous)
            previous->setVotes(previous->votes() - 1);
    }
}

Ref<MDKNote> MDKBug::addUnsavedNoteWithString(std::string text)
{
    auto note = MDKNote::emptyNote();
    note->setText(std::move(text));
    addNote(note);
    return note;
}

void MDKBug::deleteUnsavedNote(const Ref<MDKNote>& note) { removeUnsavedNote(note); }

void MDKBug::removeUnsavedNote(const Ref<MDKNote>& note)
{
    auto found = std::find(unsavedNotes_.begin(), unsavedNotes_.end(), note);
    if (found == unsavedNotes_.end()) {
        ZK_NOT_REACHED("removing a note that is not listed");
        return;
    }
    if (ownsNote(*note)) {
        Value formerOid = note->originalValueForKey("bugOid");
        bool moved = !note->firstSave() && !VSIsEmptyOid(formerOid) && !VSOidsEqual(formerOid, oid());
        note->discardChanges();
        if (moved && note->isEmail()) {
            setVotes(votes() - 1);
            if (MDKServer::sharedServerIfAny() && MDKServer::sharedServerIfAny()->hasKnownBugForOid(formerOid)) {
                auto former = MDKServer::sharedServerIfAny()->knownBugForOid(formerOid);
                former->setVotes(former->votes() + 1);
            }
        }
    }
    unsavedNotes_.erase(std::find(unsavedNotes_.begin(), unsavedNotes_.end(), note));
}

void MDKBug::pruneUnsavedNotesBeforeSave()
{
    auto listed = unsavedNotes_;
    for (const auto& note : listed)
        if (!note->isEdited() || !ownsNote(*note))
            std::erase(unsavedNotes_, note);
    for (const auto& note : unsavedNotes_) {
        if (note->isEdited() && note->isEmail() && note->firstSave() && !note->hasCountedVote()) {
            note->setHasCountedVote(true);
            setVotes(votes() + 1);
        }
    }
}

} // namespace zk
