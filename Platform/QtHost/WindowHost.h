#pragma once
// The Qt widget that hosts one of our windows: it paints the window's view
// tree (layers included) at the screen's device pixel ratio, turns Qt's key,
// mouse and wheel input into Events delivered one turn each, shows the
// cursor of the tracking area under the pointer, and pops up menus without
// a nested event loop.
//
// Keys: Qt's Control is the shortcut modifier on Linux and arrives as
// ModifierFlag::Command; Alt is Option; the Meta key is Control.

#include "Platform/Foundation/Object.h"

#include <memory>

class QWidget;

namespace zk {

class Menu;
class Window;
struct Point;

// Makes the widget application object when there is none yet (call it
// before anything draws); the "offscreen" platform when no display is set.
void ensureWidgetApplication();

class WindowHost {
public:
    explicit WindowHost(Ref<Window> window);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    Window& window() const;
    // The widget to show or place in a layout; owned by the host.
    QWidget* widget() const;
    // Shows `menu` at a point of the window; a choice runs its item's action
    // in a turn of its own.
    void popUpMenu(Ref<Menu> menu, Point inWindow);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
