#include "Platform/Views/Responder.h"

#include "Platform/Views/Event.h"

namespace zk {

namespace {
void (*unhandled)(const Event*, const std::string&) = nullptr;  // main thread only

void passOn(Responder* next, void (Responder::*handler)(const Event&), const Event& event)
{
    if (next) {
        (next->*handler)(event);
        return;
    }
    if (unhandled)
        unhandled(&event, {});
}
} // namespace

void Responder::setUnhandledHandler(void (*handler)(const Event*, const std::string&)) { unhandled = handler; }

void Responder::keyDown(const Event& e) { passOn(nextResponder(), &Responder::keyDown, e); }
void Responder::keyUp(const Event& e) { passOn(nextResponder(), &Responder::keyUp, e); }
void Responder::mouseDown(const Event& e) { passOn(nextResponder(), &Responder::mouseDown, e); }
void Responder::mouseDragged(const Event& e) { passOn(nextResponder(), &Responder::mouseDragged, e); }
void Responder::mouseUp(const Event& e) { passOn(nextResponder(), &Responder::mouseUp, e); }
void Responder::rightMouseDown(const Event& e) { passOn(nextResponder(), &Responder::rightMouseDown, e); }
void Responder::mouseMoved(const Event& e) { passOn(nextResponder(), &Responder::mouseMoved, e); }
void Responder::mouseEntered(const Event&) {}
void Responder::mouseExited(const Event&) {}
void Responder::scrollWheel(const Event& e) { passOn(nextResponder(), &Responder::scrollWheel, e); }

bool Responder::tryToPerform(const std::string& action, Object* sender)
{
    for (Responder* r = this; r; r = r->nextResponder())
        if (r->performAction(action, sender))
            return true;
    return false;
}

void Responder::interpretKeyEvent(const Event& event)
{
    std::string command = commandForKeyEvent(event);
    if (!command.empty()) {
        if (!tryToPerform(command, nullptr) && unhandled)
            unhandled(&event, command);
        return;
    }
    bool typed = !event.characters.empty() && static_cast<unsigned char>(event.characters[0]) >= 0x20 &&
                 !event.has(ModifierFlag::Command) && !event.has(ModifierFlag::Control) && event.key() < 0xF700;
    if (typed)
        for (Responder* r = this; r; r = r->nextResponder())
            if (r->insertText(event.characters))
                return;
    if (unhandled)
        unhandled(&event, {});
}

} // namespace zk
