#include "Model/Plan/ZKObject.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDDifference.h"
#include "Platform/DifferenceEngine/VDDifferenceEngine.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zk {

const char* const ZKNotes = "Notes";
const char* const ZKNoteContents = "NoteContents";

namespace {


// The text a value stands for when it is stored as user data or as a note.
std::string textOfValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::String:
        return value.stringValue();
    case Value::Type::Bool:
        return value.boolValue() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real: {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.doubleValue());
        return std::string(buffer, result.ptr);
    }
    case Value::Type::Object:
        if (auto storage = dynamicRefCast<ZKTextStorage>(value.objectValue()))
            return storage->string();
        return {};
    default:
        return {};
    }
}

Ref<ZKTextStorage> textStorageOfValue(const Value& value)
{
    return value.isObject() ? dynamicRefCast<ZKTextStorage>(value.objectValue()) : nullptr;
}

size_t noteLengthOfValue(const Value& value)
{
    if (auto storage = textStorageOfValue(value))
        return storage->length();
    return utf16Length(textOfValue(value));
}

} // namespace

std::string formatLocalized(std::string_view format, std::initializer_list<std::string> arguments)
{
    std::string out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            size_t length = 0;
            if (format[i + 1] == '@' || format[i + 1] == 'd')
                length = 2;
            else if (format.substr(i + 1, 2) == "ld")
                length = 3;
            if (length && next != arguments.end()) {
                out += *next++;
                i += length - 1;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

bool valueIsOfClass(const Value& value, ZKValueClass valueClass)
{
    switch (valueClass) {
    case ZKValueClass::String:
        return value.isString();
    case ZKValueClass::Number:
        return value.isNumber();
    case ZKValueClass::AttributedString:
        return textStorageOfValue(value) != nullptr;
    }
    return false;
}

Value boxDateTime(const Ref<ZKDateTime>& date)
{
    return date ? Value(Ref<Object>(make<ZKBoxedDateTime>(date))) : Value();
}

Ref<ZKDateTime> dateTimeFromValue(const Value& value)
{
    if (value.isDate())
        return make<ZKDateTime>(value.dateValue());
    if (auto box = value.isObject() ? dynamicRefCast<ZKBoxedDateTime>(value.objectValue()) : nullptr)
        return box->date();
    return nullptr;
}

const PropertyTable& ZKObject::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKObject>("ZKObject", &VFObject::classPropertyTable())
            .property(
                "notes", [](const ZKObject& o) { return Value(Ref<Object>(const_cast<ZKObject&>(o).notes())); },
                [](ZKObject& o, const Value& v) { o.setNotes(v); })
            .readOnly("hasNote", &ZKObject::hasNote)
            .keyPathsForValuesAffecting("hasNote", {"notes"})
            .property(
                "userData",
                [](const ZKObject& o) -> Value {
                    if (!o.userData_)
                        return {};
                    ValueDictionary d;
                    for (const auto& [key, text] : *o.userData_)
                        d.emplace(key, Value(text));
                    return Value(std::move(d));
                },
                [](ZKObject& o, const Value& v) {
                    if (!v.isDictionary()) {
                        o.setUserData(std::optional<UserData>());
                        return;
                    }
                    UserData data;
                    for (const auto& [key, text] : v.dictionaryValue())
                        data.emplace(key, textOfValue(text));
                    o.setUserData(std::move(data));
                })
            .readOnly("attachments",
                      [](const ZKObject& o) {
                          ValueArray a;
                          for (const auto& attachment : o.attachments_)
                              a.push_back(Value(Ref<Object>(attachment)));
                          return Value(std::move(a));
                      })
            .property("attachmentDict", &ZKObject::attachmentDict,
                      [](ZKObject& o, const Value& v) { o.setAttachmentDict(v); })
            .keyPathsForValuesAffecting("attachmentDict", {"attachments"})
            .build();
    return table;
}

ZKObject::ZKObject() = default;

ZKObject::~ZKObject()
{
    if (notes_)
        notes_->setDelegate(nullptr);
}

std::string ZKObject::objectDescription() const
{
    ZK_NOT_REACHED("objectDescription of the model object base");
    return {};
}

// --- Key-value access

Value ZKObject::valueForKey(std::string_view key) const
{
    Value value = VFObject::valueForKey(key);
    if (auto date = value.isObject() ? dynamicRefCast<ZKBoxedDateTime>(value.objectValue()) : nullptr)
        return Value(date->date()->nsDate());
    return value;
}

void ZKObject::setValue(const Value& value, std::string_view forKey)
{
    if (value.isDate()) {
        VFObject::setValue(boxDateTime(make<ZKDateTime>(value.dateValue())), forKey);
        return;
    }
    VFObject::setValue(value, forKey);
}

ZKValueClass ZKObject::valueClassForIdentifier(std::string_view identifier) const
{
    if (identifier == ZKNotes)
        return ZKValueClass::Number;
    if (identifier == ZKNoteContents)
        return ZKValueClass::AttributedString;
    return ZKValueClass::String;
}

Value ZKObject::valueForUndefinedKey(std::string_view key) const
{
    if (key == ZKNotes || key == ZKNoteContents)
        return Value(noteString());
    if (!key.empty() && userDataKeySet().contains(key))
        return Value(userDataForKey(key));
    return {};
}

void ZKObject::setValueForUndefinedKey(const Value& value, std::string_view key)
{
    if (value.isNull() || !valueIsOfClass(value, valueClassForIdentifier(key)))
        return;
    if (userDataKeySet().contains(key)) {
        setUserData(textOfValue(value), key);
        return;
    }
    if (key == ZKNotes || key == ZKNoteContents || key == "hasNote") {
        if (value.isString() || textStorageOfValue(value))
            setNotes(value);
        return;
    }
    VFObject::setValueForUndefinedKey(value, key);
}

// --- Note

Ref<ZKTextStorage> ZKObject::makeNoteStorage(const Value& value) const
{
    if (noteLengthOfValue(value) == 0)
        return nullptr;
    Ref<ZKScenario> s = scenario();
    Ref<VSStyle> style = s ? s->noteStyle() : nullptr;
    if (auto storage = textStorageOfValue(value))
        return make<ZKTextStorage>(*storage, style);
    return make<ZKTextStorage>(textOfValue(value), style);
}

void ZKObject::storeNote(Ref<ZKTextStorage> storage)
{
    if (notes_ && notes_ != storage)
        notes_->setDelegate(nullptr);
    notes_ = std::move(storage);
    rawNotes_.reset();
    if (notes_)
        notes_->setDelegate(this);
}

Ref<ZKTextStorage> ZKObject::notes()
{
    if (notes_)
        return notes_;
    Ref<ZKScenario> s = scenario();
    Ref<VSStyle> style = s ? s->noteStyle() : nullptr;
    if (rawNotes_) {
        if (auto storage = textStorageOfValue(*rawNotes_))
            storeNote(make<ZKTextStorage>(*storage, style));
        else
            storeNote(make<ZKTextStorage>(textOfValue(*rawNotes_), style));
    } else {
        storeNote(make<ZKTextStorage>(std::string(), style));
    }
    return notes_;
}

void ZKObject::setNotes(const Value& value)
{
    willChangeValueForKey("notes");
    Ref<ZKScenario> s = scenario();
    if (s && s->noteStyle()) {
        Ref<ZKTextStorage> storage = makeNoteStorage(value);
        Ref<ZKObject> self(this);
        Value old = notes_ ? Value(Ref<Object>(notes_)) : Value();
        registerInverse([self, old] { self->setNotes(old); }, "Set Note");
        storeNote(std::move(storage));
    } else {
        if (notes_)
            notes_->setDelegate(nullptr);
        notes_ = nullptr;
        rawNotes_ = value;
    }
    didChangeValueForKey("notes");
}

bool ZKObject::hasNote() const
{
    if (notes_)
        return notes_->length() > 0;
    return rawNotes_ && noteLengthOfValue(*rawNotes_) > 0;
}

std::string ZKObject::noteString() const
{
    if (notes_)
        return notes_->string();
    return rawNotes_ ? textOfValue(*rawNotes_) : std::string();
}

void ZKObject::willBeginEditing(ZKTextStorage&)
{
    willChangeValueForKey("hasNote");
    willChangeValueForKey(ZKNoteContents);
}

void ZKObject::textStorage(ZKTextStorage&, unsigned, TextRange, long)
{
    didChangeValueForKey(ZKNoteContents);
    didChangeValueForKey("hasNote");
}

// --- User data

void ZKObject::setUserData(std::optional<UserData> userData)
{
    if (userData == userData_)
        return;
    Ref<ZKObject> self(this);
    registerInverse([self, old = userData_] { self->setUserData(old); }, "Set User Data");
    userData_ = std::move(userData);
}

std::string ZKObject::userDataForKey(std::string_view key) const
{
    if (!userData_)
        return {};
    auto it = userData_->find(key);
    return it == userData_->end() ? std::string() : it->second;
}

void ZKObject::setUserData(const std::optional<std::string>& value, std::string_view forKey)
{
    std::optional<std::string> old;
    if (userData_) {
        if (auto it = userData_->find(forKey); it != userData_->end())
            old = it->second;
    }
    // An empty text removes the entry, so it changes nothing where there is
    // none.
    const bool clearing = !value || value->empty();
    if (clearing && !old)
        return;
    if (value && old && *value == *old)
        return;
    Ref<ZKObject> self(this);
    registerInverse([self, old, key = std::string(forKey)] { self->setUserData(old, key); }, "Set User Data");
    willChangeValueForKey("userData");
    willChangeValueForKey(forKey);
    if (!userData_)
        userData_.emplace();
    if (clearing)
        userData_->erase(userData_->find(forKey));
    else
        userData_->insert_or_assign(std::string(forKey), *value);
    didChangeValueForKey("userData");
    didChangeValueForKey(forKey);
}

void ZKObject::userDataChangedKeyFrom(const std::string& oldKey, const std::optional<std::string>& to)
{
    if (!userData_)
        return;
    auto it = userData_->find(oldKey);
    if (it == userData_->end())
        return;
    const std::string value = it->second;
    Ref<ZKObject> self(this);
    willChangeValueForKey("userData");
    if (to) {
        registerInverse([self, newKey = *to, oldKey] { self->userDataChangedKeyFrom(newKey, oldKey); });
        userData_->insert_or_assign(*to, value);
    } else {
        registerInverse([self, value, oldKey] { self->setUserData(value, oldKey); });
    }
    if (!to || *to != oldKey)
        userData_->erase(oldKey);
    didChangeValueForKey("userData");
}

// --- Attachments

void ZKObject::addAttachment(const Ref<ZKAttachment>& attachment)
{
    if (!attachment)
        return;
    Ref<ZKObject> self(this);
    registerInverse([self, attachment] { self->removeAttachment(attachment); }, "Add Attachment");
    attachment->setAttachee(this);
    willChangeValueForKey("attachments");
    attachments_.push_back(attachment);
    didChangeValueForKey("attachments");
}

void ZKObject::removeAttachment(const Ref<ZKAttachment>& attachment)
{
    Ref<ZKObject> self(this);
    registerInverse([self, attachment] { self->addAttachment(attachment); }, "Remove Attachment");
    willChangeValueForKey("attachments");
    std::erase(attachments_, attachment);
    didChangeValueForKey("attachments");
}

Value ZKObject::attachmentDict() const
{
    if (attachments_.empty())
        return {};
    ValueArray archives;
    for (const auto& attachment : attachments_)
        archives.push_back(Value(attachment->archiveDictionary()));
    return Value(ValueDictionary{{"a", Value(std::move(archives))}});
}

void ZKObject::setAttachmentDict(const Value& dict)
{
    const std::vector<Ref<ZKAttachment>> current = attachments_;
    for (const auto& attachment : current)
        removeAttachment(attachment);
    const Value& archives = dict["a"];
    if (!archives.isArray())
        return;
    for (const Value& archive : archives.arrayValue()) {
        if (archive.isDictionary())
            addAttachment(make<ZKAttachment>(archive.dictionaryValue()));
    }
}

void ZKObject::checkForAttachmentUpdates()
{
    for (const auto& attachment : attachments_)
        attachment->checkForFileUpdates();
}

void ZKObject::updateAttachmentsToBaseURL(const std::filesystem::path& url)
{
    for (const auto& attachment : attachments_)
        attachment->updateToBaseURL(url);
}

ZKModelDocument* ZKObject::attachmentDocument() const
{
    Ref<ZKScenario> s = scenario();
    return s ? s->document() : nullptr;
}

// --- Scenario

Ref<ZKScenario> ZKObject::scenario() const
{
    return nonretainedScenario_.lock();
}

ZKScenario* ZKObject::scenarioPeek() const
{
    return nonretainedScenario_.peek();
}

void ZKObject::setScenario(ZKScenario* scenario)
{
    nonretainedScenario_ = Weak<ZKScenario>(scenario);
    if (!scenario || !rawNotes_)
        return;
    // A note given before the object joined a project becomes a text
    // storage in the project's note style, silently: it is not an edit.
    const Value raw = *rawNotes_;
    Ref<VSStyle> style = scenario->noteStyle();
    if (auto storage = textStorageOfValue(raw))
        storeNote(make<ZKTextStorage>(*storage, style));
    else
        storeNote(make<ZKTextStorage>(textOfValue(raw), style));
}

ZKProject* ZKObject::project() const
{
    ZKScenario* s = scenarioPeek();
    return s ? s->project() : nullptr;
}

// --- Change hooks

namespace {

// The tracked keys of every class met so far. Entries are made once and
// never dropped, so the sets they point to live as long as the process.
struct TrackedKeysByClass {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::unique_ptr<const ZKObject::TrackedKeys>> sets;
};

TrackedKeysByClass& trackedKeysByClass()
{
    // Never destroyed: change notices may still be sent while the process
    // exits.
    static auto* table = new TrackedKeysByClass;
    return *table;
}

} // namespace

// Every change notice asks whether its key is tracked, so the keys are
// looked up by hash rather than by comparing strings down the ordered set.
struct ZKObject::TrackedKeys {
    explicit TrackedKeys(KeySet from) : keys(std::move(from))
    {
        for (const std::string& key : keys)
            index.insert(key);
    }
    KeySet keys;
    std::unordered_set<std::string_view> index;
};

const ZKObject::KeySet& ZKObject::cachedChangeTrackedKeysSet() const
{
    return cachedTrackedKeys().keys;
}

const ZKObject::TrackedKeys& ZKObject::cachedTrackedKeys() const
{
    // typeid(*this) is the class whose changeTrackedKeysSet() a virtual call
    // reaches right now, also while a constructor or destructor runs, so the
    // cached set is the one the call would build.
    const std::type_info& type = typeid(*this);
    // Each thread keeps the few classes it has met in a list of its own:
    // the common case takes no lock and writes no memory that another
    // thread reads. The same class almost always has the same type record,
    // so addresses are compared before names.
    thread_local std::vector<std::pair<const std::type_info*, const TrackedKeys*>> seen;
    for (const auto& [seenType, keys] : seen) {
        if (seenType == &type)
            return *keys;
    }
    for (const auto& [seenType, keys] : seen) {
        if (*seenType == type)
            return *keys;
    }
    // Built outside the lock; a thread that loses a race drops its copy.
    auto built = std::make_unique<const TrackedKeys>(changeTrackedKeysSet());
    const TrackedKeys* keys = nullptr;
    {
        TrackedKeysByClass& table = trackedKeysByClass();
        std::lock_guard lock(table.mutex);
        auto& slot = table.sets[std::type_index(type)];
        if (!slot)
            slot = std::move(built);
        keys = slot.get();
    }
    seen.emplace_back(&type, keys);
    return *keys;
}

bool ZKObject::isTrackedKey(std::string_view key) const
{
    return cachedTrackedKeys().index.contains(key) || isUserDataKey(key);
}

// Every object's notices are paired: the engine decides what to record for
// objects that have no identifier yet.
void ZKObject::willChangeValueForKey(std::string_view key)
{
    if (isTrackedKey(key)) {
        baseWillChangeValueForKey("hasTrackedChanges");
        if (VDDifferenceEngine* engine = differenceEngine())
            engine->objectWillChange(*this);
    }
    // A change of the children that names none of them: any may change.
    if (key == "childrenSet")
        if (VDDifferenceEngine* engine = differenceEngine())
            engine->objectWillChangeChildren(*this, nullptr);
    baseWillChangeValueForKey(key);
}

void ZKObject::didChangeValueForKey(std::string_view key)
{
    if (isTrackedKey(key)) {
        baseDidChangeValueForKey("hasTrackedChanges");
        if (VDDifferenceEngine* engine = differenceEngine())
            engine->objectDidChange(*this);
    }
    baseDidChangeValueForKey(key);
}

void ZKObject::willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                     const ValueArray& usingObjects)
{
    if (key != "childrenSet") {
        baseWillChangeValueForKey(key, withSetMutation, usingObjects);
        return;
    }
    baseWillChangeValueForKey("hasTrackedChanges");
    if (VDDifferenceEngine* engine = differenceEngine()) {
        engine->objectWillChange(*this);
        // Children added or taken away are named, so that the engine reads
        // only them; a new set of children may change any of them.
        std::vector<VDObject*> changing;
        bool named = withSetMutation == KeyValueSetMutation::Union || withSetMutation == KeyValueSetMutation::Minus;
        for (size_t i = 0; named && i < usingObjects.size(); ++i) {
            auto* child = dynamic_cast<VDObject*>(usingObjects[i].objectValue().get());
            named = child != nullptr;
            changing.push_back(child);
        }
        engine->objectWillChangeChildren(*this, named ? &changing : nullptr);
    }
    baseWillChangeValueForKey(key);
}

void ZKObject::didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                    const ValueArray& usingObjects)
{
    if (key != "childrenSet") {
        baseDidChangeValueForKey(key, withSetMutation, usingObjects);
        return;
    }
    baseDidChangeValueForKey("hasTrackedChanges");
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectDidChange(*this);
    baseDidChangeValueForKey(key);
}

ZKObject::KeySet ZKObject::changeTrackedKeysSet() const
{
    KeySet keys;
    for (const KeySet& identifiers : {baseAttributeIdentifiers(), nonGroupAttributeIdentifiers()}) {
        for (const std::string& key : identifiers) {
            keys.insert(key);
            const KeySet additional = additionalChangeTrackedKeysForKey(key);
            keys.insert(additional.begin(), additional.end());
        }
    }
    return keys;
}

ZKObject::KeySet ZKObject::additionalChangeTrackedKeysForKey(std::string_view key) const
{
    return propertyTable().keyPathsForValuesAffectingValueForKey(key);
}

bool ZKObject::shouldShowDifference(const VDDifference& difference, const VDChangeSet& fromChangeSet) const
{
    if (difference.objectId() == objectId()) {
        if (!difference.isAttributeDifference())
            return true;
        const std::string& key = static_cast<const VDAttributeDifference&>(difference).attributeKey();
        if (nonGroupAttributeIdentifiers().contains(key)) {
            for (const auto& other : fromChangeSet.differences()) {
                if (other->isAttributeDifference()
                    && static_cast<const VDAttributeDifference&>(*other).attributeKey() == "isGroup")
                    return false;
            }
            return true;
        }
        return baseAttributeIdentifiers().contains(key) || userDataAttributeIdentifiers().contains(key);
    }
    if (difference.isInsertDifference())
        return static_cast<const VDInsertDifference&>(difference).isDeletion();
    if (difference.isMoveDifference()) {
        const auto& move = static_cast<const VDMoveDifference&>(difference);
        return move.oldParentId() == move.newParentId();
    }
    return true;
}

// --- Descriptions

const ZKObject::KeySet* ZKObject::changeTrackingNondescriptiveAttributeKeys() const
{
    static const KeySet none;
    return &none;
}

std::string ZKObject::changeTrackingTitleForAttribute(std::string_view key) const
{
    return localizedModelText(key);
}

std::string ZKObject::changeTrackingFormattedValue(const Value&, std::string_view) const
{
    return {};
}

std::string ZKObject::changeTrackingFormattedNewValue(const Value& newValue, const Value& fromValue,
                                                      std::string_view forAttribute) const
{
    const KeySet* nondescriptive = changeTrackingNondescriptiveAttributeKeys();
    if (nondescriptive && !nondescriptive->contains(forAttribute))
        return changeTrackingFormattedValue(newValue, forAttribute);
    if (fromValue.isNull())
        return localizedModelText("added");
    return localizedModelText(newValue.isNull() ? "removed" : "changed");
}

std::string ZKObject::changeTrackingDescriptionOfOldValue(const Value& oldValue, const Value& toNewValue,
                                                          std::string_view forAttribute) const
{
    const std::string title = changeTrackingTitleForAttribute(forAttribute);
    const KeySet* nondescriptive = changeTrackingNondescriptiveAttributeKeys();
    if (!nondescriptive || nondescriptive->contains(forAttribute))
        return formatLocalized(localizedModelText("%@\n%@"),
                               {title, changeTrackingFormattedNewValue(toNewValue, oldValue, forAttribute)});
    return formatLocalized(localizedModelText("%@\nFrom %@ to %@"),
                           {title, changeTrackingFormattedValue(oldValue, forAttribute),
                            changeTrackingFormattedValue(toNewValue, forAttribute)});
}

std::string ZKObject::changeTrackingDescriptionOfDeletion(const VDInsertDifference&) const
{
    return subclassLocalizedTypeForUndo();
}

std::string ZKObject::insertionChangeShortDescription(const VDInsertDifference& difference) const
{
    if (difference.isDeletion())
        return formatLocalized(localizedModelText("Deleted %@"), {changeTrackingDescriptionOfDeletion(difference)});
    if (difference.isResurrection())
        return formatLocalized(localizedModelText("Readded %@"), {subclassLocalizedTypeForUndo()});
    return formatLocalized(localizedModelText("Created %@"), {subclassLocalizedTypeForUndo()});
}

// --- Anonymising

namespace {

bool isUppercaseLetter(char32_t c)
{
    const int8_t type = u_charType(UChar32(c));
    return type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
}

} // namespace

bool ZKObject::nonPunctuationOrWhitespaceOrUppercaseSet(char32_t c)
{
    static const VFCharacterSet whitespace = VFCharacterSet::whitespaceAndNewlineCharacterSet();
    return !(whitespace.characterIsMember(c) || u_ispunct(UChar32(c)) || isUppercaseLetter(c));
}

std::string ZKObject::gibberish(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = decodeUTF8(text, i);
        if (nonPunctuationOrWhitespaceOrUppercaseSet(c))
            out += 'x';
        else if (isUppercaseLetter(c))
            out += 'X';
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

void ZKObject::gibberize()
{
    const std::vector<std::string> keys = userDataKeys();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const std::string value = userDataForKey(*it);
        if (!value.empty())
            setUserData(gibberish(value), *it);
    }
    attachments_.clear();
}

void ZKObject::registerInverse(std::function<void()> action, std::string_view actionName)
{
    UndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->registerUndo(Ref<Object>(this), std::move(action));
    if (!actionName.empty())
        manager->setActionName(localizedModelText(actionName));
}

} // namespace zk
