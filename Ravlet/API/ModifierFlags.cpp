#include "Ravlet/API/ModifierFlags.h"

namespace zk::Ravlet {

const std::string VAFlagsChangedNotification = "VAFlagsChangedNotification";

namespace {

std::function<uint32_t()>& launchFlagsSource()
{
    static std::function<uint32_t()> source;
    return source;
}

} // namespace

ModifierFlagsObserver::ModifierFlagsObserver(NotificationCenter& center, std::function<uint32_t()> launchModifierFlags)
    : launchModifierFlags_(std::move(launchModifierFlags)),
      observation_(center, VAFlagsChangedNotification, nullptr,
                   [this](const Notification& notification) { flagsChanged(notification); })
{
}

ModifierFlagsObserver& ModifierFlagsObserver::shared()
{
    // Never destroyed: the observation must not outlive the default centre
    // at exit, and the flags are read until the process ends.
    static ModifierFlagsObserver* observer = new ModifierFlagsObserver(NotificationCenter::defaultCenter(), [] {
        const auto& source = launchFlagsSource();
        return source ? source() : 0u;
    });
    return *observer;
}

void ModifierFlagsObserver::setLaunchModifierFlagsSource(std::function<uint32_t()> source)
{
    launchFlagsSource() = std::move(source);
}

void ModifierFlagsObserver::flagsChanged(const Notification& notification)
{
    if (const auto* event = dynamic_cast<const ModifierFlagsEvent*>(notification.object))
        flags_ = event->modifierFlags();
}

uint32_t ModifierFlagsObserver::currentModifierFlags()
{
    if (!flags_)
        flags_ = launchModifierFlags_ ? launchModifierFlags_() : 0u;
    return *flags_;
}

} // namespace zk::Ravlet
