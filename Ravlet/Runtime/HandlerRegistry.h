#pragma once
// The plug-in handlers attached to model objects of one document's
// scripting environment, filed by object identity and event name.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zk::Ravlet {

class HandlerRegistration;

// Names one item of one plug-in.
struct PlugInItemReference {
    std::string plugInIdentifier;
    std::string itemIdentifier;
    bool operator==(const PlugInItemReference&) const = default;
};

class HandlerRegistry : public zk::Object {
public:
    // The key of one registration: the model object's identity and the event.
    struct Key {
        const void* objectIdentifier = nullptr;
        std::string event;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept
        {
            return std::hash<const void*>()(key.objectIdentifier) ^ std::hash<std::string>()(key.event);
        }
    };
    struct RegistrationsForEvent {
        std::vector<Ref<HandlerRegistration>> registrations;
    };
    // By object identity, then by event; no table is ever left empty.
    using Registrations = std::unordered_map<const void*, std::unordered_map<std::string, RegistrationsForEvent>>;

    // Files a registration after the others of its object and event, and
    // gives it a detach path that holds this registry weakly.
    void add(const Ref<HandlerRegistration>& registration);
    // Takes the very registration (by identity) out of its list, drops
    // tables that become empty, then tells the registration. A registration
    // that is not filed is left alone and not told.
    void detach(HandlerRegistration& registration);

    const Registrations& registrations() const { return registrations_; }
    // The registrations of one object and event, in the order they were
    // added (a copy, so callers may detach while they walk it).
    std::vector<Ref<HandlerRegistration>> registrations(const void* objectIdentifier, const std::string& event) const;

private:
    Registrations registrations_;
};

// One handler attached to one model object for one event.
class HandlerRegistration : public zk::Object {
public:
    using WillDetach = std::function<void(HandlerRegistration&)>;

    HandlerRegistration(HandlerRegistry::Key objectKey, PlugInItemReference handlerReference, WillDetach willDetach = {})
        : objectKey_(std::move(objectKey)), handlerReference_(std::move(handlerReference)),
          willDetach_(std::move(willDetach))
    {
    }

    const HandlerRegistry::Key& objectKey() const { return objectKey_; }
    const PlugInItemReference& handlerReference() const { return handlerReference_; }
    const WillDetach& willDetach() const { return willDetach_; }
    // What the handler keeps between events; replaced as a whole.
    const ValueDictionary& state() const { return state_; }
    void setState(ValueDictionary state) { state_ = std::move(state); }
    // Leaves the registry it was filed in; nothing when that registry is gone.
    void detach();

private:
    friend class HandlerRegistry;
    HandlerRegistry::Key objectKey_;
    PlugInItemReference handlerReference_;
    WillDetach willDetach_;
    ValueDictionary state_;
    std::function<void(HandlerRegistration&)> detachFromRegistry_;
};

} // namespace zk::Ravlet
