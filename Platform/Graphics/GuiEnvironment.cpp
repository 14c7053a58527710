#include "Platform/Graphics/GuiEnvironment.h"

#include <QGuiApplication>

#include <cstdlib>

namespace zk {

void ensureGuiEnvironment()
{
    if (QCoreApplication::instance())
        return;
    // No display: draw without one rather than fail to start.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv for its lifetime.
    static int argc = 1;
    static char name[] = "zarvik";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

} // namespace zk
