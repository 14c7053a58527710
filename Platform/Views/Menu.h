#pragma once
// Menus: items with a title, an action name, a key equivalent and a target
// (or the first responder's chain when none), validated before showing.

#include "Platform/Foundation/Object.h"

#include <string>
#include <vector>

namespace zk {

class Responder;
class Window;

class MenuItem final : public Object {
public:
    MenuItem(std::string title, std::string action, std::string keyEquivalent = {})
        : title(std::move(title)), action(std::move(action)), keyEquivalent(std::move(keyEquivalent)) {}
    std::string title;
    std::string action;
    std::string keyEquivalent;
    int tag = 0;
    bool enabled = true;
    bool checked = false;
    Weak<Responder> target;
    bool isSeparator() const { return title.empty() && action.empty(); }
};

class Menu final : public Object {
public:
    std::vector<Ref<MenuItem>> items;

    // Enables each item whose action a responder handles and allows: its
    // target, or the first responder's chain in `window`.
    void update(Window* window);
    // Runs an item's action as a choice from the menu; false when disabled
    // or no one handled it.
    bool performItem(MenuItem& item, Window* window);
};

} // namespace zk
