// Merging one bug into another, and undoing a pending merge.
#include "Mendrick/Model/MDKBug.h"

#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

namespace zk {

namespace {

std::string citing(const char* format, const std::string& citation)
{
    std::string text = localizedString(format, "Mendrick");
    const size_t place = text.find("%@");
    if (place != std::string::npos)
        text.replace(place, 2, citation);
    return text;
}

} // namespace

void MDKBug::addNotes(const std::vector<Ref<MDKNote>>& notes)
{
    if (notes.empty()) {
        logWarning("Adding an empty list of notes to a bug");
        return;
    }
    for (const auto& note : notes)
        addNote(note);
}

bool MDKBug::canAcceptMerge() const { return areBugFieldsEditable(); }

bool MDKBug::canMerge() const { return areBugFieldsEditable() && !isEdited() && bugsToMerge_.empty(); }

void MDKBug::mergeBug(const Ref<MDKBug>& other)
{
    if (!other || other.get() == this || !canAcceptMerge() || !other->canMerge())
        return;
    std::vector<Ref<MDKNote>> notes;
    for (MDKEvent* event : other->events())
        if (auto* note = dynamic_cast<MDKNote*>(event))
            notes.push_back(Ref<MDKNote>(note));
    for (const auto& note : notes)
        addNote(note);
    // Votes of moved e-mailed reports have left the other bug already.
    const int broughtVotes = other->votes();
    setVotes(votes() + broughtVotes);
    MDKServer* s = MDKServer::sharedServerIfAny();
    other->setStatus(s ? s->statusNamed("Superseded") : nullptr);
    other->setIsClosed(true);
    const Value me = s && s->loggedInPerson() ? s->loggedInPerson()->oid() : Value();
    Ref<MDKNote> theirs = other->addUnsavedNoteWithString(citing("This bug has been superseded by %@.", longCitation()));
    theirs->setPersonOid(me);
    Ref<MDKNote> ours = addUnsavedNoteWithString(citing("This bug has superseded %@.", other->longCitation()));
    ours->setPersonOid(me);
    bugsToMerge_[MDKKeyForOid(other->oid())] = PendingMerge{Weak<MDKBug>(other), ours, broughtVotes};
    other->mergeDestination_ = Ref<MDKBug>(this);
}

bool MDKBug::isMergePartner(const MDKBug& bug) const
{
    return mergeDestination_.get() == &bug || bugsToMerge_.count(MDKKeyForOid(bug.oid())) > 0;
}

void MDKBug::pendingMergeDidDiscardChanges(MDKBug& merged)
{
    const Value mergedOid = merged.oid();
    for (const auto& note : std::vector<Ref<MDKNote>>(unsavedNotes_))
        if (VSOidsEqual(note->originalValueForKey("bugOid"), mergedOid) && !note->firstSave())
            removeUnsavedNote(note);
    auto found = bugsToMerge_.find(MDKKeyForOid(mergedOid));
    if (found == bugsToMerge_.end())
        return;
    PendingMerge merge = std::move(found->second);
    bugsToMerge_.erase(found);
    if (std::find(unsavedNotes_.begin(), unsavedNotes_.end(), merge.note) != unsavedNotes_.end())
        removeUnsavedNote(merge.note);
    // The votes the merged bug brought leave with it.
    setVotes(votes() - merge.votes);
}

} // namespace zk
