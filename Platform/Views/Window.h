#pragma once
// A window: the root of a view tree, its first responder, and the place
// where input events enter. A host (the Qt widget of the window, or a test)
// turns platform input into Events and calls sendEvent(), each in a turn
// of its own (see QtMainLoop).

#include "Platform/Views/Event.h"
#include "Platform/Views/View.h"

#include <functional>

namespace zk {

class Window : public Responder {
public:
    explicit Window(const Size& size);
    ~Window() override;

    View* contentView() const { return content_.get(); }
    void setContentView(Ref<View> view);
    Size size() const { return size_; }
    void setSize(const Size& size);
    double backingScaleFactor() const { return backingScale_; }
    void setBackingScaleFactor(double scale) { backingScale_ = scale > 0 ? scale : 1; }
    bool isKeyWindow() const { return key_; }
    void setKeyWindow(bool key) { key_ = key; }

    Responder* firstResponder() const;
    // Asks the current first responder to resign and `responder` (null for
    // the window) to accept and become; false when either refuses.
    bool makeFirstResponder(Responder* responder);

    // Keys go to the first responder; mouse-downs to the view under the
    // pointer (which then gets the drags and the up); moves update the
    // tracking areas and the cursor.
    void sendEvent(const Event& event);
    // Sends a named action to `target`, or along the chain from the first
    // responder when null; false when nobody handled it.
    bool sendAction(const std::string& action, Responder* target, Object* sender);

    Cursor currentCursor() const { return cursor_; }
    // Asked to redraw (the host repaints on its next frame).
    void setDisplayHandler(std::function<void()> handler) { displayHandler_ = std::move(handler); }
    void viewNeedsDisplay();

private:
    void updateTracking(const Event& event);

    Size size_;
    double backingScale_ = 1;
    bool key_ = true;
    Ref<View> content_;
    Weak<Responder> firstResponder_;
    Weak<View> mouseView_;  // the view that took the last mouse-down
    struct Inside {
        Weak<View> view;
        int tag;
    };
    std::vector<Inside> inside_;
    Cursor cursor_ = Cursor::Arrow;
    std::function<void()> displayHandler_;
};

} // namespace zk
