#pragma once
// One bug of the bug database (table BUG). The session keeps one object per
// bug number and identifier. A bug is edited in memory and saved in one
// transaction together with its change log (LOG and BUG_LOG rows) and its
// new or edited notes; when the transaction does not commit the bug keeps
// its edits and the save reports the error. A save over a row that another
// client changed since this one read it fails with VSPostgresConflictError
// instead of overwriting the other change.

#include "Mendrick/Model/MDKEvent.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKOid.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/VSDatabaseObject.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zk {

class MDKArea;
class MDKChangeLogEntry;
class MDKMilestone;
class MDKNewChangeLogEntry;
class MDKNote;
class MDKPerson;
class MDKPriority;
class MDKProject;
class MDKSeverity;
class MDKStatus;

class MDKBug : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int dateBeganStatusIndex, dateOpenedIndex, reporterEmailIndex, isApprovedIndex, isClosedIndex,
        bugReleaseOidIndex, milestoneOidIndex, areaOidIndex, assignedPersonOidIndex, priorityOidIndex, projectOidIndex,
        openedByPersonOidIndex, severityOidIndex, statusOidIndex, caseIntegerIndex, currentEstimateIndex, titleIndex,
        votesIndex, workDoneIndex, dueDateIndex;

    // A stored bug to be loaded (number given) or a new bug (none).
    explicit MDKBug(std::optional<int64_t> caseNumber = std::nullopt);
    ~MDKBug() override;

    // Number.
    std::optional<int64_t> caseNumber() const { return caseNumber_; }
    int64_t caseInteger() const;

    // Plain columns.
    std::string title() const { return stringOf(valueAt(titleIndex)); }
    void setTitle(std::string title) { setValueAt(titleIndex, Value(std::move(title))); }
    bool isClosed() const { return valueAt(isClosedIndex).boolValue(); }
    void setIsClosed(bool closed) { setValueAt(isClosedIndex, Value(closed)); }
    bool isApproved() const { return valueAt(isApprovedIndex).boolValue(); }
    void setIsApproved(bool approved) { setValueAt(isApprovedIndex, Value(approved)); }
    int votes() const { return int(valueAt(votesIndex).integerValue()); }
    void setVotes(int votes) { setValueAt(votesIndex, Value(votes)); }
    std::optional<double> currentEstimate() const;
    void setCurrentEstimate(std::optional<double> hours);
    std::optional<double> workDone() const;
    void setWorkDone(std::optional<double> hours);
    std::optional<SystemDate> dueDate() const { return dateOf(valueAt(dueDateIndex)); }
    void setDueDate(std::optional<SystemDate> date) { setValueAt(dueDateIndex, dateValue(date)); }
    std::optional<SystemDate> dateOpened() const { return dateOf(valueAt(dateOpenedIndex)); }

    // Relations, stored as identifiers and looked up in the session.
    Ref<MDKProject> project() const;
    void setProject(const Ref<MDKProject>& project);
    Ref<MDKArea> area() const;
    void setArea(const Ref<MDKArea>& area);
    Ref<MDKMilestone> bugRelease() const;
    void setBugRelease(const Ref<MDKMilestone>& release);
    Ref<MDKMilestone> milestone() const;
    void setMilestone(const Ref<MDKMilestone>& milestone);
    Ref<MDKPerson> assignedPerson() const;
    void setAssignedPerson(const Ref<MDKPerson>& person);
    Ref<MDKPerson> openedByPerson() const;
    Ref<MDKStatus> status() const;
    void setStatus(const Ref<MDKStatus>& status);
    Ref<MDKPriority> priority() const;
    void setPriority(const Ref<MDKPriority>& priority);
    Ref<MDKSeverity> severity() const;
    void setSeverity(const Ref<MDKSeverity>& severity);

    // Derived values.
    std::string statusString() const;
    int statusType() const;
    int originalStatusType() const;
    Ref<MDKStatus> originalStatus() const { return originalStatus_; }
    std::optional<double> remainingEstimate() const;
    void setRemainingEstimate(std::optional<double> hours);
    std::optional<SystemDate> effectiveDueDate() const;
    void setEffectiveDueDate(std::optional<SystemDate> date);
    int recentVotes() const;
    std::string bugURLString() const;
    std::string shortCitation() const;
    std::string longCitation() const;
    // Crash-sorter ticket numbers cited in the bug's loaded notes.
    void addReferencedCrashIdentifiers(std::set<unsigned long long>& identifiers) const;
    static std::vector<unsigned long long> crashIdentifiersForBugs(const std::vector<Ref<MDKBug>>& bugs);
    static std::string URLForCrashesInBugs(const std::vector<Ref<MDKBug>>& bugs);

    // Reloads the bug's row; false with the reason when the query failed.
    bool refresh(Error* error = nullptr);

    // Editing and saving.
    bool isEdited() const override;
    bool isEditable() const;
    bool areBugFieldsEditable() const;
    // The change-log entries the current edits would write: field and
    // note-flag entries, then notes moved in from other bugs.
    std::vector<Ref<MDKNewChangeLogEntry>> changeLogEntriesForCurrentEdits() const;
    // Saves the bug, its change log and its unsaved notes in one
    // transaction; false (the edits kept) when it did not commit.
    [[nodiscard]] bool save(Error* error);
    void willSave() override;
    void addUpdateOperationsToTransaction(VSPostgresTransaction& transaction) override;
    void didSave() override;
    void saveFailed(const Error& error) override;
    void discardChanges() override;
    void serverFinishedLoading() override;
    void setOid(Value oid) override;

    // Notes not yet saved.
    std::vector<Ref<MDKNote>> unsavedNotes() const;
    bool hasUnsavedNotes() const { return !unsavedNotes().empty(); }
    void addNote(const Ref<MDKNote>& note);
    void addNotes(const std::vector<Ref<MDKNote>>& notes);
    Ref<MDKNote> addUnsavedNoteWithString(std::string text);
    void deleteUnsavedNote(const Ref<MDKNote>& note);

    // Merging another bug into this one: its notes and votes move here, it
    // is closed as superseded, and each bug gets a note citing the other.
    // Both are saved by the caller; until then discarding either undoes it.
    void mergeBug(const Ref<MDKBug>& other);
    bool canMerge() const;
    bool canAcceptMerge() const;
    // The bug this one is being merged into, until both are saved.
    const Ref<MDKBug>& mergeDestination() const { return mergeDestination_; }

    // History: saved notes and change-log entries, then the entries of the
    // current edits, then unsaved notes. The first call loads them.
    std::vector<MDKEvent*> events();
    bool isFetching() const { return isFetching_; }
    bool hasConflictingSavedEdits() const { return hasConflictingSavedEdits_; }
    void reloadSavedEvents();
    std::optional<SystemDate> lastSeenDate() const;
    bool isUnviewed() const;
    void markUnviewed(bool unviewed, bool includingEvents);
    void markViewed() { markUnviewed(false, false); }

private:
    friend class MDKServer;
    void setCaseNumber(std::optional<int64_t> number) { caseNumber_ = number; }
    void cacheOriginalStatus();
    void startLoadingSavedEvents();
    void setSavedEvents(std::vector<Ref<VSDatabaseObject>> events, bool includesAllSavedEvents);
    void checkNewRemoteEvents(bool hadLoadedBefore);
    bool ownsNote(const MDKNote& note) const;
    void removeUnsavedNote(const Ref<MDKNote>& note);
    void pruneUnsavedNotesBeforeSave();
    void pendingMergeDidDiscardChanges(MDKBug& merged);
    // A bug in a pending merge with this one is saved with it and dates
    // itself; touching its row in the same save would defeat its own
    // check against concurrent changes.
    bool isMergePartner(const MDKBug& bug) const;
    Value changeLogValue(const std::string& changeLogKey, bool original) const;
    std::string changeLogText(const std::string& changeLogKey, const Value& value) const;
    void appendNoteFlagEntries(std::vector<Ref<MDKNewChangeLogEntry>>& entries, SystemDate logDate,
                               const Value& authorOid) const;
    void appendMovedNoteEntries(std::vector<Ref<MDKNewChangeLogEntry>>& entries, SystemDate logDate,
                                const Value& authorOid) const;

    std::optional<int64_t> caseNumber_;
    Ref<MDKStatus> originalStatus_;
    bool originalStatusIsClosed_ = false;
    bool skipSave_ = false;
    std::vector<Ref<MDKNote>> unsavedNotes_;
    // Bugs being merged into this one, by identity: the bug, the note this
    // bug got for it and the votes it brought.
    struct PendingMerge {
        Weak<MDKBug> bug;
        Ref<MDKNote> note;
        int votes = 0;
    };
    std::map<MDKOidKey, PendingMerge> bugsToMerge_;
    Ref<MDKBug> mergeDestination_;
    std::vector<Ref<MDKNote>> notesInSave_;
    std::vector<Ref<MDKNewChangeLogEntry>> entriesInSave_;
    std::optional<std::vector<Ref<VSDatabaseObject>>> savedEvents_;
    std::vector<Ref<MDKNewChangeLogEntry>> entriesForEvents_; // keeps the entries events() answered alive
    bool hasLoadedSavedEvents_ = false, isFetching_ = false, hasConflictingSavedEdits_ = false;
};

} // namespace zk
