#include "Platform/Foundation/VFObject.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Error.h"

#include <algorithm>
#include <atomic>

namespace zk {

// The observers of one object and the announcements still waiting for their
// did-change. Exists only while the object has observers (or an announcement
// or a dispatch is under way).
struct VFObject::ObservationInfo {
    struct Observer {
        KeyValueObserverToken token;
        std::string key;
        unsigned options;
        KeyValueObserver callback;
        bool alive = true;
    };
    // One key's share of an announcement: the announced key itself or one
    // that depends on it.
    struct Change {
        std::string key;
        KeyValueChange kind = KeyValueChange::Setting;
        std::vector<size_t> indexes;
        Value oldValue;
        // Set mutations know the entering elements before the change.
        bool hasNewValue = false;
        Value newValue;
    };
    // One will-change call, waiting for its did-change.
    struct Announcement {
        std::string key;
        std::vector<Change> changes;
    };

    std::vector<std::shared_ptr<Observer>> observers;
    std::vector<Announcement> pending;
    int dispatchDepth = 0;

    bool isObserved(std::string_view key, unsigned withOption = 0) const
    {
        for (const auto& o : observers)
            if (o->key == key && (withOption == 0 || (o->options & withOption)))
                return true;
        return false;
    }

    std::vector<std::shared_ptr<Observer>> observersOf(std::string_view key) const
    {
        std::vector<std::shared_ptr<Observer>> found;
        for (const auto& o : observers)
            if (o->key == key)
                found.push_back(o);
        return found;
    }
};

namespace {

std::atomic<KeyValueObserverToken> nextObserverToken{1};

Value elementsAt(const Value& array, const std::vector<size_t>& indexes)
{
    const ValueArray& elements = array.arrayValue();
    ValueArray picked;
    picked.reserve(indexes.size());
    for (size_t i : indexes)
        if (i < elements.size())
            picked.push_back(elements[i]);
    return Value(std::move(picked));
}

bool containsValue(const ValueArray& array, const Value& v)
{
    return std::find(array.begin(), array.end(), v) != array.end();
}

// Elements of `a` that are (or are not) in `b`.
Value filter(const ValueArray& a, const ValueArray& b, bool keepMembers)
{
    ValueArray result;
    for (const Value& v : a)
        if (containsValue(b, v) == keepMembers)
            result.push_back(v);
    return Value(std::move(result));
}

// Keeps an object alive while its observers hear of a change: an observer
// may drop the last strong reference to the object it observes, and the
// dispatch still reads the object's bookkeeping afterwards. An object that
// no reference owns (one on the stack, or one being made or destroyed) is
// left alone.
class KeepAlive {
public:
    explicit KeepAlive(const Object& object) : object_(object.retainCount() > 0 ? &object : nullptr)
    {
        if (object_)
            object_->retain();
    }
    ~KeepAlive()
    {
        if (object_)
            object_->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    const Object* object_;
};

} // namespace

VFObject::VFObject() = default;

VFObject::VFObject(const VFObject& other) : Object(other) {}

VFObject& VFObject::operator=(const VFObject& other)
{
    Object::operator=(other);
    return *this;
}

VFObject::~VFObject() = default;

const PropertyTable& VFObject::classPropertyTable()
{
    static const PropertyTable table = PropertyTable::Builder<VFObject>("VFObject", nullptr).build();
    return table;
}

ValueDictionary VFObject::debugDictionary() const { return ValueDictionary{{"class", propertyTable().className()}}; }

// --- Key-value coding

Value VFObject::valueForKey(std::string_view key) const
{
    const PropertyTable::Property* property = propertyTable().find(key);
    if (!property)
        return valueForUndefinedKey(key);
    return property->getter(*this);
}

void VFObject::setValue(const Value& value, std::string_view forKey)
{
    const PropertyTable::Property* property = propertyTable().find(forKey);
    if (!property || !property->setter) {
        setValueForUndefinedKey(value, forKey);
        return;
    }
    property->setter(*this, value);
}

Value VFObject::valueForKeyPath(std::string_view keyPath) const
{
    size_t dot = keyPath.find('.');
    if (dot == std::string_view::npos && (keyPath.empty() || keyPath.front() != '@'))
        return valueForKey(keyPath);
    if (keyPath.front() == '@')
        return zk::valueForKeyPath(Value(), keyPath);
    return zk::valueForKeyPath(valueForKey(keyPath.substr(0, dot)), keyPath.substr(dot + 1));
}

Value VFObject::valueForUndefinedKey(std::string_view key) const
{
    logWarning(propertyTable().className() + ": valueForKey of undefined key \"" + std::string(key) + "\"");
    return Value();
}

void VFObject::setValueForUndefinedKey(const Value&, std::string_view key)
{
    logWarning(propertyTable().className() + ": setValue for undefined key \"" + std::string(key) + "\" ignored");
}

void VFObject::setNilValueForKey(std::string_view key)
{
    logWarning(propertyTable().className() + ": null value for scalar key \"" + std::string(key) + "\" ignored");
}

bool VFObject::validateValue(Value&, std::string_view, Error*) const { return true; }

// --- Change announcements

void VFObject::willChangeValueForKey(std::string_view key) { baseWillChangeValueForKey(key); }

void VFObject::didChangeValueForKey(std::string_view key) { baseDidChangeValueForKey(key); }

void VFObject::willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                     const ValueArray& usingObjects)
{
    baseWillChangeValueForKey(key, withSetMutation, usingObjects);
}

void VFObject::didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                    const ValueArray& usingObjects)
{
    baseDidChangeValueForKey(key, withSetMutation, usingObjects);
}

void VFObject::willChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey)
{
    baseWillChange(kind, valuesAtIndexes, forKey);
}

void VFObject::didChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey)
{
    baseDidChange(kind, valuesAtIndexes, forKey);
}

void VFObject::baseWillChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                         const ValueArray& usingObjects)
{
    if (observationInfo_)
        announceWillChange(key, KeyValueChange::Setting, {}, &usingObjects, &withSetMutation);
}

void VFObject::baseDidChangeValueForKey(std::string_view key, KeyValueSetMutation, const ValueArray&)
{
    if (observationInfo_)
        announceDidChange(key);
}

void VFObject::baseWillChange(KeyValueChange kind, const std::vector<size_t>& valuesAtIndexes, std::string_view forKey)
{
    if (observationInfo_)
        announceWillChange(forKey, kind, valuesAtIndexes, nullptr, nullptr);
}

void VFObject::baseDidChange(KeyValueChange, const std::vector<size_t>&, std::string_view forKey)
{
    if (observationInfo_)
        announceDidChange(forKey);
}

void VFObject::announceWillChange(std::string_view key, KeyValueChange kind, const std::vector<size_t>& indexes,
                                  const ValueArray* setObjects, const KeyValueSetMutation* mutation)
{
    KeepAlive keepAlive(*this);
    ObservationInfo& info = *observationInfo_;
    ObservationInfo::Announcement announcement;
    announcement.key = std::string(key);

    // The announced key first, then its dependents with plain settings.
    ObservationInfo::Change primary;
    primary.key = announcement.key;
    primary.kind = kind;
    primary.indexes = indexes;
    bool wantsValues = info.isObserved(key, KeyValueObservingOptionOld | KeyValueObservingOptionNew);
    if (wantsValues) {
        Value current = valueForKey(key);
        if (mutation) {
            const ValueArray& members = current.arrayValue();
            switch (*mutation) {
            case KeyValueSetMutation::Union:
                primary.kind = KeyValueChange::Insertion;
                primary.newValue = filter(*setObjects, members, false);
                primary.hasNewValue = true;
                break;
            case KeyValueSetMutation::Minus:
                primary.kind = KeyValueChange::Removal;
                primary.oldValue = filter(*setObjects, members, true);
                break;
            case KeyValueSetMutation::Intersect:
                primary.kind = KeyValueChange::Removal;
                primary.oldValue = filter(members, *setObjects, false);
                break;
            case KeyValueSetMutation::Set:
                primary.kind = KeyValueChange::Replacement;
                primary.oldValue = filter(members, *setObjects, false);
                primary.newValue = filter(*setObjects, members, false);
                primary.hasNewValue = true;
                break;
            }
        } else if (kind == KeyValueChange::Setting) {
            primary.oldValue = std::move(current);
        } else if (kind != KeyValueChange::Insertion) {
            primary.oldValue = elementsAt(current, indexes);
        }
    } else if (mutation) {
        static constexpr KeyValueChange kinds[] = {KeyValueChange::Insertion, KeyValueChange::Removal,
                                                   KeyValueChange::Removal, KeyValueChange::Replacement};
        primary.kind = kinds[int(*mutation) - 1];
    }
    announcement.changes.push_back(std::move(primary));
    for (const std::string& dependent : propertyTable().keysAffectedByKey(key)) {
        ObservationInfo::Change change;
        change.key = dependent;
        if (info.isObserved(dependent, KeyValueObservingOptionOld))
            change.oldValue = valueForKey(dependent);
        announcement.changes.push_back(std::move(change));
    }
    info.pending.push_back(announcement);

    // Observers that asked to hear of the change before it happens.
    ++info.dispatchDepth;
    for (const ObservationInfo::Change& change : announcement.changes) {
        if (!info.isObserved(change.key, KeyValueObservingOptionPrior))
            continue;
        for (const auto& observer : info.observersOf(change.key)) {
            if (!observer->alive || !(observer->options & KeyValueObservingOptionPrior))
                continue;
            KeyValueChangeInfo notice{this, change.key, change.kind, {}, {}, change.indexes, true};
            if (observer->options & KeyValueObservingOptionOld)
                notice.oldValue = change.oldValue;
            observer->callback(notice);
        }
    }
    --info.dispatchDepth;
    releaseObservationInfoIfUnused();
}

void VFObject::announceDidChange(std::string_view key)
{
    KeepAlive keepAlive(*this);
    ObservationInfo& info = *observationInfo_;
    ObservationInfo::Announcement announcement;
    auto match = std::find_if(info.pending.rbegin(), info.pending.rend(),
                              [key](const ObservationInfo::Announcement& a) { return a.key == key; });
    if (match != info.pending.rend()) {
        announcement = std::move(*match);
        info.pending.erase(std::next(match).base());
    } else {
        // A did-change without its will-change (or one announced before the
        // first observer came): notify without old values.
        announcement.key = std::string(key);
        announcement.changes.push_back({announcement.key, KeyValueChange::Setting, {}, {}, false, {}});
        for (const std::string& dependent : propertyTable().keysAffectedByKey(key))
            announcement.changes.push_back({dependent, KeyValueChange::Setting, {}, {}, false, {}});
    }

    // Dependents first, the announced key last: the reverse of will.
    ++info.dispatchDepth;
    for (auto change = announcement.changes.rbegin(); change != announcement.changes.rend(); ++change) {
        auto observers = info.observersOf(change->key);
        if (observers.empty())
            continue;
        if (!change->hasNewValue && change->kind != KeyValueChange::Removal &&
            info.isObserved(change->key, KeyValueObservingOptionNew)) {
            Value current = valueForKey(change->key);
            change->newValue = change->kind == KeyValueChange::Setting ? std::move(current)
                                                                       : elementsAt(current, change->indexes);
        }
        for (const auto& observer : observers) {
            if (!observer->alive)
                continue;
            KeyValueChangeInfo notice{this, change->key, change->kind, {}, {}, change->indexes, false};
            if (observer->options & KeyValueObservingOptionOld)
                notice.oldValue = change->oldValue;
            if (observer->options & KeyValueObservingOptionNew)
                notice.newValue = change->newValue;
            observer->callback(notice);
        }
    }
    --info.dispatchDepth;
    releaseObservationInfoIfUnused();
}

// --- Observers

KeyValueObserverToken VFObject::addObserver(KeyValueObserver observer, std::string_view forKeyPath, unsigned options)
{
    if (!observer || forKeyPath.empty())
        return 0;
    if (forKeyPath.find('.') != std::string_view::npos) {
        logError(propertyTable().className() + ": observing the key path \"" + std::string(forKeyPath) +
                 "\" is not supported; observe a key of the object");
        return 0;
    }
    if (!observationInfo_)
        observationInfo_ = std::make_unique<ObservationInfo>();
    auto entry = std::make_shared<ObservationInfo::Observer>();
    entry->token = nextObserverToken.fetch_add(1, std::memory_order_relaxed);
    entry->key = std::string(forKeyPath);
    entry->options = options;
    entry->callback = std::move(observer);
    observationInfo_->observers.push_back(entry);
    if (options & KeyValueObservingOptionInitial) {
        KeyValueChangeInfo notice{this, entry->key, KeyValueChange::Setting, {}, {}, {}, false};
        if (options & KeyValueObservingOptionNew)
            notice.newValue = valueForKey(entry->key);
        KeepAlive keepAlive(*this);
        ++observationInfo_->dispatchDepth;
        entry->callback(notice);
        --observationInfo_->dispatchDepth;
        releaseObservationInfoIfUnused();
    }
    return entry->token;
}

void VFObject::removeObserver(KeyValueObserverToken token)
{
    if (!observationInfo_)
        return;
    auto& observers = observationInfo_->observers;
    auto it = std::find_if(observers.begin(), observers.end(), [token](const auto& o) { return o->token == token; });
    if (it == observers.end())
        return;
    (*it)->alive = false;
    observers.erase(it);
    releaseObservationInfoIfUnused();
}

// Dropping the bookkeeping returns the object to the cost of a null test per
// announcement. Kept while a dispatch runs (its loop still reads it) and
// while announcements wait for their did-change.
void VFObject::releaseObservationInfoIfUnused()
{
    ObservationInfo* info = observationInfo_.get();
    if (info && info->observers.empty() && info->pending.empty() && info->dispatchDepth == 0)
        observationInfo_.reset();
}

} // namespace zk
