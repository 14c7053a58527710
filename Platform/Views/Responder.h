#pragma once
// A link in the chain that events and actions travel: a view, a window, a
// controller. Unhandled events and actions pass to the next responder.
// Actions and editing commands are named ("copy:", "moveLeft:"); a
// responder says which it handles by answering performAction().

#include "Platform/Foundation/Object.h"

#include <string>

namespace zk {

struct Event;
class MenuItem;

class Responder : public Object {
public:
    Responder* nextResponder() const { return next_.peek(); }
    void setNextResponder(Responder* next) { next_ = next; }

    // Event handlers: the defaults pass the event along the chain.
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void scrollWheel(const Event& event);

    // Runs the named action or command here; false when this responder
    // does not handle it.
    virtual bool performAction(const std::string& action, Object* sender) { return false; }
    // Whether performAction() handles the action, without running it (for
    // menu validation).
    virtual bool respondsToAction(const std::string& action) const { return false; }
    // Typed text that is no command; false when not taken here.
    virtual bool insertText(const std::string& text) { return false; }
    // Whether the action can run now, for menus; asked only of responders
    // that handle it.
    virtual bool validateMenuItem(const MenuItem& item) { return true; }
    // Performs the action here or further down the chain; false when no one did.
    bool tryToPerform(const std::string& action, Object* sender);
    // The named command of a key event: performed along the chain, else
    // passed to keyDown's default (which beeps at the end of the chain).
    void interpretKeyEvent(const Event& event);

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Called when an event or action reaches the end of the chain unhandled.
    static void setUnhandledHandler(void (*handler)(const Event* event, const std::string& action));

private:
    Weak<Responder> next_;
};

} // namespace zk
