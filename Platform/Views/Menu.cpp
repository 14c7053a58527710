#include "Platform/Views/Menu.h"

#include "Platform/Views/Window.h"

namespace zk {

namespace {
// The responder that would run the item: the first in the chain that
// claims its action through validation.
Responder* handlerFor(const MenuItem& item, Window* window, bool* valid)
{
    *valid = false;
    Ref<Responder> target = item.target.lock();
    Responder* start = target ? target.get() : window ? window->firstResponder() : nullptr;
    for (Responder* r = start; r; r = target ? nullptr : r->nextResponder()) {
        if (r->respondsToAction(item.action)) {
            *valid = r->validateMenuItem(item);
            return r;
        }
    }
    return nullptr;
}
} // namespace

void Menu::update(Window* window)
{
    for (const Ref<MenuItem>& item : items) {
        if (item->isSeparator())
            continue;
        bool valid = false;
        item->enabled = handlerFor(*item, window, &valid) && valid;
    }
}

bool Menu::performItem(MenuItem& item, Window* window)
{
    bool valid = false;
    Responder* handler = handlerFor(item, window, &valid);
    if (!handler || !valid)
        return false;
    return handler->performAction(item.action, &item);
}

} // namespace zk
