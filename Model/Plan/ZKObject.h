#pragma once
// The base of every plan object that the user edits and whose changes are
// tracked: project items (tasks, resources), scenarios and the project. It
// gives each of them a rich-text note, user data (the values of the
// project's custom data columns), file attachments, a weak back-pointer to
// its scenario, and the change hooks through which every change of a tracked
// key reaches the object's difference engine.
//
// Key-value access hands dates out as system dates although the model
// stores ZKDateTime: a property that holds a date answers it boxed
// (boxDateTime) and valueForKey() unboxes it to its SystemDate; setValue()
// boxes a SystemDate before the property's setter sees it, so date setters
// read their argument with dateTimeFromValue(). Keys the class does not
// define resolve to the note or to user data; any other unknown key is
// logged and ignored, never fatal.
//
// An object is used by one thread at a time (the main thread for the
// document's scenarios).

#include "Model/Plan/ZKAttachee.h"
#include "Model/Plan/ZKTextStorageDelegate.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/DifferenceEngine/VDObject.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyTable.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class UndoManager;
class VDChangeSet;
class VDDifference;
class VDInsertDifference;
class VFXMLCursor;
class VFXMLDocument;
class ZKAttachment;
class ZKAttachmentArchiveContext;
class ZKModelDocument;
class ZKProject;
class ZKScenario;
class ZKTextStorage;

// Attribute identifiers of the note, shared with columns, filters and
// scripts: "Notes" (the note as a number-valued column) and "NoteContents"
// (the note's text).
extern const char* const ZKNotes;
extern const char* const ZKNoteContents;

// What kind of value an attribute identifier takes through key-value access.
enum class ZKValueClass { String, Number, AttributedString };

// True when the value is of that kind: a string; a number (bool, integer or
// real); a ZKTextStorage object.
bool valueIsOfClass(const Value& value, ZKValueClass valueClass);

// A ZKDateTime carried in a Value (ZKDateTime itself is not an Object).
class ZKBoxedDateTime final : public Object {
public:
    explicit ZKBoxedDateTime(Ref<ZKDateTime> date) : date_(std::move(date)) {}
    const Ref<ZKDateTime>& date() const { return date_; }

private:
    Ref<ZKDateTime> date_;
};

// Null for no date.
Value boxDateTime(const Ref<ZKDateTime>& date);
// The date of a boxed ZKDateTime or of a SystemDate; null for anything else.
Ref<ZKDateTime> dateTimeFromValue(const Value& value);

class ZKObject : public VDObject, public ZKAttachee, public ZKTextStorageDelegate {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    using KeySet = PropertyTable::KeySet;
    using UserData = std::map<std::string, std::string, std::less<>>;

    ZKObject();
    ~ZKObject() override;

    // --- Supplied by each concrete class
    // The undo manager of the document, or none (baselines).
    virtual UndoManager* undoManager() const = 0;
    // The project's ordered custom data keys for this kind of object, and
    // the same keys as a set.
    virtual std::vector<std::string> userDataKeys() const = 0;
    virtual KeySet userDataKeySet() const = 0;
    // Whether the key is one of those custom keys. Asked on every change
    // notice, so the classes answer it without copying the set.
    virtual bool isUserDataKey(std::string_view key) const { return userDataKeySet().contains(key); }
    // The localized word for the kind of object ("Task"), used in undo
    // action names and change descriptions.
    virtual std::string subclassLocalizedTypeForUndo() const = 0;
    // Base: records a not-reached trace and answers "".
    virtual std::string objectDescription() const;
    virtual std::string attachmentSubdirectoryName() const { return "unknown"; }

    // --- Key-value access
    Value valueForKey(std::string_view key) const override;
    void setValue(const Value& value, std::string_view forKey) override;
    // "Notes" and "NoteContents" give the note's text; a custom data key its
    // text; anything else null, without an error.
    Value valueForUndefinedKey(std::string_view key) const override;
    // Values not of valueClassForIdentifier(key) are ignored. A custom data
    // key stores the value's text; "Notes", "NoteContents" and "hasNote" take
    // a string or text storage as the note; any other key is logged and
    // ignored.
    void setValueForUndefinedKey(const Value& value, std::string_view key) override;
    // "Notes" → Number, "NoteContents" → AttributedString, else String.
    virtual ZKValueClass valueClassForIdentifier(std::string_view identifier) const;

    // --- Note
    // The note, created empty (in the project's note style) on first read.
    Ref<ZKTextStorage> notes();
    // A string, a ZKTextStorage or null. In a project an empty or null value
    // clears the note (undoable: "Set Note"); outside a project the value is
    // kept as given until the object joins a scenario.
    void setNotes(const Value& value);
    // The note has a non-zero length.
    bool hasNote() const;
    // The note's plain text ("" for none).
    std::string noteString() const;

    // --- User data
    const std::optional<UserData>& userData() const { return userData_; }
    // Replaces the whole dictionary (undoable, no change notices).
    void setUserData(std::optional<UserData> userData);
    // "" when nothing is stored.
    std::string userDataForKey(std::string_view key) const;
    // Undoable ("Set User Data"); an empty or absent value removes the entry.
    void setUserData(const std::optional<std::string>& value, std::string_view forKey);
    // Moves the value under `oldKey` to `to`, or drops it when `to` is
    // absent; for renames and deletions of custom data keys.
    virtual void userDataChangedKeyFrom(const std::string& oldKey, const std::optional<std::string>& to);
    KeySet userDataAttributeIdentifiers() const { return userDataKeySet(); }

    // --- Attachments
    const std::vector<Ref<ZKAttachment>>& attachments() const { return attachments_; }
    void addAttachment(const Ref<ZKAttachment>& attachment);     // undoable: "Add Attachment"
    void removeAttachment(const Ref<ZKAttachment>& attachment);  // undoable: "Remove Attachment"
    // Null without attachments; else {"a": [archive dictionary, ...]}.
    Value attachmentDict() const;
    void setAttachmentDict(const Value& dict);
    virtual void checkForAttachmentUpdates();
    virtual void updateAttachmentsToBaseURL(const std::filesystem::path& url);

    // ZKAttachee
    UndoManager* attachmentUndoManager() const override { return undoManager(); }
    ZKModelDocument* attachmentDocument() const override;

    // --- XML content shared by every plan object (ZKObjectContentXML.cpp)
    // The prefix of identifiers in XML. The bases name none: "BAD-" and the
    // class name, after a not-reached trace.
    static std::string idPrefix();
    // The prefix followed by the decimal identifier ("t12", "t-2").
    virtual std::string idRefString() const;
    // Writes the attribute "id" on the open element, then "note" and each
    // "attachment" (both left out for a freeze-dried copy), then
    // "user-data". Always true.
    virtual bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error);
    // Reads "note", "attachment"s and "user-data", each only when it is the
    // next child element. True.
    virtual bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error* error);
    // "user-data": pairs of "key" and "string", by key order; nothing
    // without user data. True.
    bool writeUserDataXML(VFXMLDocument& document, Error* error);
    bool readUserDataXML(VFXMLCursor& cursor, Error* error);

    // --- Scenario
    Ref<ZKScenario> scenario() const;
    // The scenario without taking a count: for a test or a field read
    // while the caller holds the object. Null outside a scenario.
    ZKScenario* scenarioPeek() const;
    bool hasScenario() const { return scenarioPeek() != nullptr; }
    virtual void setScenario(ZKScenario* scenario);
    ZKProject* project() const;

    // --- Change hooks: a change of a tracked key tells the difference
    // engine and announces "hasTrackedChanges" around the key's own notice.
    void willChangeValueForKey(std::string_view key) override;
    void didChangeValueForKey(std::string_view key) override;
    void willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                               const ValueArray& usingObjects) override;
    void didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                              const ValueArray& usingObjects) override;
    // A custom data key or one of changeTrackedKeysSet().
    bool isTrackedKey(std::string_view key) const;

    // --- Change tracking
    virtual KeySet baseAttributeIdentifiers() const { return {}; }
    virtual KeySet nonGroupAttributeIdentifiers() const { return {}; }
    // The base and non-group identifiers with every key they depend on.
    // Every object of a class must answer the same set: change notices read
    // it through cachedChangeTrackedKeysSet(), built once per class.
    virtual KeySet changeTrackedKeysSet() const;
    // changeTrackedKeysSet() of this object's class, made on first use and
    // kept for the process's life; safe to call from any thread.
    const KeySet& cachedChangeTrackedKeysSet() const;
    // The same keys with a hashed index beside them.
    struct TrackedKeys;
    const TrackedKeys& cachedTrackedKeys() const;
    // The keys the class declares as affecting `key`.
    KeySet additionalChangeTrackedKeysForKey(std::string_view key) const;
    virtual bool shouldShowDifference(const VDDifference& difference, const VDChangeSet& fromChangeSet) const;

    // --- Descriptions of tracked changes (string table "ZarvikModel")
    // Null means every key is described by its formatted values.
    virtual const KeySet* changeTrackingNondescriptiveAttributeKeys() const;
    virtual std::string changeTrackingTitleForAttribute(std::string_view key) const;
    virtual std::string changeTrackingFormattedValue(const Value& value, std::string_view forAttribute) const;
    std::string changeTrackingFormattedNewValue(const Value& newValue, const Value& fromValue,
                                                std::string_view forAttribute) const;
    std::string changeTrackingDescriptionOfOldValue(const Value& oldValue, const Value& toNewValue,
                                                    std::string_view forAttribute) const;
    virtual std::string changeTrackingDescriptionOfDeletion(const VDInsertDifference& difference) const;
    std::string insertionChangeShortDescription(const VDInsertDifference& difference) const;

    // --- Note editing (ZKTextStorageDelegate)
    void willBeginEditing(ZKTextStorage& textStorage) override;
    void textStorage(ZKTextStorage& textStorage, unsigned didProcessEditing, TextRange range,
                     long changeInLength) override;

    // --- Anonymising
    // Characters that gibberish replaces by "x": everything but whitespace,
    // newlines, punctuation and uppercase letters.
    static bool nonPunctuationOrWhitespaceOrUppercaseSet(char32_t c);
    // Same length and shape: those characters become "x", then uppercase
    // letters "X"; whitespace and punctuation stay.
    static std::string gibberish(std::string_view text);
    // Scrambles every user-data value and drops the attachments.
    virtual void gibberize();

protected:
    // Stores a new note storage made from a string or text storage (none
    // for an empty or null value) in the project's note style.
    Ref<ZKTextStorage> makeNoteStorage(const Value& value) const;
    // Registers the inverse call with undoManager() (nothing without one)
    // and, when given, the localized action name.
    void registerInverse(std::function<void()> action, std::string_view actionName = {});

private:
    void storeNote(Ref<ZKTextStorage> storage);

    Ref<ZKTextStorage> notes_;
    // A note given before the object belonged to a project, kept as given.
    std::optional<Value> rawNotes_;
    std::optional<UserData> userData_;
    std::vector<Ref<ZKAttachment>> attachments_;
    Weak<ZKScenario> nonretainedScenario_;
};

// Fills each "%@" (and "%d") of a localized format with the next argument.
std::string formatLocalized(std::string_view format, std::initializer_list<std::string> arguments);

} // namespace zk
