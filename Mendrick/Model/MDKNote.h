#pragma once
// A note of a bug (table REPORT): a report, a comment or a forwarded mail,
// with its attachments. One object per identifier, kept by the session.

#include "Mendrick/Model/MDKEvent.h"
#include "Mendrick/Model/VSDatabaseObject.h"

#include <vector>

namespace zk {

class MDKAttachment;
class MDKBug;

class MDKNote : public VSDatabaseObject, public MDKEvent {
public:
    static const VSRecordClass& sqlClass();
    static int reporterEmailIndex, textIndex, personOidIndex, bugOidIndex, isStickyIndex, isDraftIndex,
        isObsoleteIndex, isMarkdownIndex;

    MDKNote();
    static Ref<MDKNote> emptyNote() { return make<MDKNote>(); }

    std::string text() const { return stringOf(valueAt(textIndex)); }
    // Trims line breaks at both ends and derives the reporter address.
    void setText(std::string text);
    std::string reporterEmail() const { return stringOf(valueAt(reporterEmailIndex)); }
    void setReporterEmail(std::string email) { setValueAt(reporterEmailIndex, email.empty() ? Value() : Value(email)); }
    // For a note never saved: the logged-in person.
    Value personOid() const;
    void setPersonOid(Value oid) { setValueAt(personOidIndex, std::move(oid)); }
    std::string person() const;
    Value bugOid() const;
    void setBugOid(Value oid);
    Ref<MDKBug> bug() const;
    void setBug(const Ref<MDKBug>& bug);
    void setIsSticky(bool v) { setValueAt(isStickyIndex, Value(v)); }
    void setIsDraft(bool v) { setValueAt(isDraftIndex, Value(v)); }
    void setIsObsolete(bool v) { setValueAt(isObsoleteIndex, Value(v)); }
    void setIsMarkdown(bool v) { setValueAt(isMarkdownIndex, Value(v)); }
    bool hasCountedVote() const { return hasCountedVote_; }
    void setHasCountedVote(bool v) { hasCountedVote_ = v; }

    const std::vector<Ref<MDKAttachment>>& attachments() const { return attachments_; }
    void setAttachments(std::vector<Ref<MDKAttachment>> attachments);
    Ref<MDKAttachment> cachedAttachmentWithOid(const Value& oid) const;

    // The reporter address found in a text: a "From:" line, else the
    // reporter of a crash-sorter line ("Crash: name"); empty when none.
    static std::string reporterAddressInText(std::string_view text);
    static std::string dateStringForDate(SystemDate date);
    // "unsaved", "draft", else the event's date (marked when obsolete).
    static std::string dateStringForEvent(const MDKEvent& event);

    // Texts of the bug history written as text, and its marks.
    static std::string interEventSeparator() { return "\n\n" + std::string(40, '-') + "\n"; }
    static std::string separatorString() { return "\n"; }
    static std::string unsavedEventString() { return "\u270E"; }
    static std::string unreadEventString() { return "\u2022"; }
    static std::string conflictingEventString() { return "\u26A0"; }
    // Letters or digits, "@", letters or digits, ".", letters or digits.
    static bool isEmailAddress(std::string_view text);
    // The support ticket's address: the setting "MDKTicketServerBaseURL"
    // followed by the ticket's display path.
    static std::string rtLinkStringForRTNumberString(std::string_view number);
    // The number of a "Ticket:" line of the text, trimmed; "" when none.
    std::string rtTicketString() const;

    // A saved note stays editable through the edit action this long.
    static constexpr double editableNoteTimeout = 300;
    std::optional<SystemDate> originalDate() const { return dateRecordAdded(); }
    // The edit action's title; empty when the note can no longer be edited.
    std::string editNoteActionTitle(std::optional<SystemDate> now = std::nullopt) const;
    bool canToggleSticky() const { return !isDraft(); }
    bool canToggleDraft(std::optional<SystemDate> now = std::nullopt) const;
    bool canToggleObsolete() const { return true; }
    bool canToggleMarkdown() const { return true; }
    // The user unlocked a saved note for editing (cleared by the save).
    bool enableOverrideEdit() const { return enableOverrideEdit_; }
    void setEnableOverrideEdit(bool on) { enableOverrideEdit_ = on; }
    bool isFetchingAttachments() const { return isFetchingAttachments_; }
    void setIsFetchingAttachments(bool on) { isFetchingAttachments_ = on; }

    // Record life cycle.
    bool isEdited() const override;
    void willSave() override;
    void addUpdateOperationsToTransaction(VSPostgresTransaction& transaction) override;
    void didSave() override;
    void saveFailed(const Error& error) override;
    void discardChanges() override;

    // Events.
    Value eventBugOid() const override { return bugOid(); }
    Value eventOid() const override { return oid(); }
    bool shouldTextBeEditable() const override;
    bool hasChanges() const override { return false; }
    bool hasNotes() const override { return true; }
    bool isEmail() const override;
    std::optional<SystemDate> effectiveDate() const override { return dateRecordAdded(); }
    std::optional<SystemDate> editDate() const override { return dateUpdated(); }
    std::string baseAuthorEmail() const override;
    std::string effectiveAuthorEmail() const override;
    bool isUnsaved() const override { return VSIsEmptyOidValue(oid()); }
    bool isNewRemoteEvent() const override { return isNewRemoteEvent_; }
    void setIsNewRemoteEvent(bool flag) override { isNewRemoteEvent_ = flag; }
    bool isEventInConflict() const override { return isEventInConflict_; }
    void setIsEventInConflict(bool flag) override { isEventInConflict_ = flag; }
    bool isSticky() const override { return valueAt(isStickyIndex).boolValue(); }
    bool isDraft() const override { return valueAt(isDraftIndex).boolValue(); }
    bool isObsolete() const override { return valueAt(isObsoleteIndex).boolValue(); }
    bool isMarkdown() const override { return valueAt(isMarkdownIndex).boolValue(); }

private:
    static bool VSIsEmptyOidValue(const Value& v);

    std::vector<Ref<MDKAttachment>> attachments_, savedAttachments_;
    Weak<MDKBug> unsavedBug_;
    bool hasCountedVote_ = false, isNewRemoteEvent_ = false, isEventInConflict_ = false;
    bool attachmentsEdited_ = false;
    bool enableOverrideEdit_ = false, isFetchingAttachments_ = false;
};

// Splits "Name <address>": the part before "<" (when not empty) and the part
// between the brackets (when not empty); without both brackets nothing.
void parseFullEmailStringIntoNameAndEmail(std::string_view text, std::string* name, std::string* email);

} // namespace zk
