#pragma once
// The modifier keys that the script Application class reports as held down
// (shiftKeyDown, controlKeyDown, optionKeyDown, commandKeyDown).
//
// One observer per process follows the window library's flags-changed
// notices: until the first one the flags are those the application was
// launched with (read once, on first need), afterwards those of the last
// flags-changed event. The notice's object is the event; an object that is
// no event leaves the flags as they were.

#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zk::Ravlet {

// Posted by the window library with the flags-changed event as its object.
extern const std::string VAFlagsChangedNotification;

// The modifier bits of an event's flags (the platform's own bit positions).
namespace ModifierKey {
constexpr uint32_t shift = 1u << 17;
constexpr uint32_t control = 1u << 18;
constexpr uint32_t option = 1u << 19;
constexpr uint32_t command = 1u << 20;
} // namespace ModifierKey

// What the observer reads of a flags-changed notice's object.
class ModifierFlagsEvent {
public:
    virtual ~ModifierFlagsEvent() = default;
    virtual uint32_t modifierFlags() const = 0;
};

class ModifierFlagsObserver {
public:
    // The launch flags are asked for at most once, when the flags are read
    // before any flags-changed notice.
    ModifierFlagsObserver(NotificationCenter& center, std::function<uint32_t()> launchModifierFlags);
    ModifierFlagsObserver(const ModifierFlagsObserver&) = delete;
    ModifierFlagsObserver& operator=(const ModifierFlagsObserver&) = delete;

    // The process's observer on the default centre, made on first use (when
    // the script Application class is set up) and kept until the process
    // ends. The host sets the launch flags' source before that; without one
    // they are 0.
    static ModifierFlagsObserver& shared();
    static void setLaunchModifierFlagsSource(std::function<uint32_t()> source);

    void flagsChanged(const Notification& notification);

    uint32_t currentModifierFlags();
    bool shiftKeyDown() { return (currentModifierFlags() & ModifierKey::shift) != 0; }
    bool controlKeyDown() { return (currentModifierFlags() & ModifierKey::control) != 0; }
    bool optionKeyDown() { return (currentModifierFlags() & ModifierKey::option) != 0; }
    bool commandKeyDown() { return (currentModifierFlags() & ModifierKey::command) != 0; }

private:
    std::function<uint32_t()> launchModifierFlags_;
    std::optional<uint32_t> flags_;
    NotificationObservation observation_;
};

} // namespace zk::Ravlet
