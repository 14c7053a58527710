#include "Ravlet/Runtime/HandlerRegistry.h"

#include <algorithm>

namespace zk::Ravlet {

void HandlerRegistry::add(const Ref<HandlerRegistration>& registration)
{
    const HandlerRegistry::Key& key = registration->objectKey();
    registrations_[key.objectIdentifier][key.event].registrations.push_back(registration);
    registration->detachFromRegistry_ = [registry = Weak<HandlerRegistry>(this)](HandlerRegistration& r) {
        if (Ref<HandlerRegistry> strong = registry.lock())
            strong->detach(r);
    };
}

void HandlerRegistry::detach(HandlerRegistration& registration)
{
    const Key& key = registration.objectKey();
    auto object = registrations_.find(key.objectIdentifier);
    if (object == registrations_.end())
        return;
    auto event = object->second.find(key.event);
    if (event == object->second.end())
        return;
    auto& list = event->second.registrations;
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const Ref<HandlerRegistration>& r) { return r.get() == &registration; });
    if (found == list.end())
        return;
    // Keeps the registration alive through the call of willDetach.
    Ref<HandlerRegistration> removed = *found;
    list.erase(found);
    if (list.empty()) {
        object->second.erase(event);
        if (object->second.empty())
            registrations_.erase(object);
    }
    if (removed->willDetach())
        removed->willDetach()(*removed);
}

std::vector<Ref<HandlerRegistration>> HandlerRegistry::registrations(const void* objectIdentifier,
                                                                    const std::string& event) const
{
    auto object = registrations_.find(objectIdentifier);
    if (object == registrations_.end())
        return {};
    auto found = object->second.find(event);
    if (found == object->second.end())
        return {};
    return found->second.registrations;
}

void HandlerRegistration::detach()
{
    if (detachFromRegistry_)
        detachFromRegistry_(*this);
}

} // namespace zk::Ravlet
