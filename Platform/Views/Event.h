#pragma once
// An input event as views read it: its kind, where it happened in the
// window (points, y downwards), the modifier keys, the characters typed
// (UTF-8) with and without modifiers, and click and scroll details. Arrow,
// function and navigation keys arrive as the private-use characters below.

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <string>

namespace zk {

enum class EventType {
    KeyDown, KeyUp, FlagsChanged,
    LeftMouseDown, LeftMouseUp, LeftMouseDragged,
    RightMouseDown, RightMouseUp,
    MouseMoved, MouseEntered, MouseExited, ScrollWheel
};

namespace ModifierFlag {
constexpr uint32_t Shift = 1u << 17;
constexpr uint32_t Control = 1u << 18;
constexpr uint32_t Option = 1u << 19;
constexpr uint32_t Command = 1u << 20;
constexpr uint32_t Function = 1u << 23;
} // namespace ModifierFlag

// Characters of keys that type nothing.
namespace FunctionKey {
constexpr char32_t UpArrow = 0xF700, DownArrow = 0xF701, LeftArrow = 0xF702, RightArrow = 0xF703;
constexpr char32_t F1 = 0xF704;
constexpr char32_t Delete = 0xF728;  // forward delete
constexpr char32_t Home = 0xF729, End = 0xF72B, PageUp = 0xF72C, PageDown = 0xF72D;
} // namespace FunctionKey

struct Event {
    EventType type = EventType::MouseMoved;
    Point locationInWindow;
    uint32_t modifierFlags = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    uint16_t keyCode = 0;
    int clickCount = 0;
    double deltaX = 0, deltaY = 0;
    double timestamp = 0;

    bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool has(uint32_t flag) const { return (modifierFlags & flag) != 0; }
    // The first character ignoring modifiers, or 0.
    char32_t key() const;
};

// The named editing command a key event stands for ("moveLeft:",
// "insertNewline:", "deleteBackward:" ...), or empty when the key types
// text (or means nothing).
std::string commandForKeyEvent(const Event& event);

} // namespace zk
