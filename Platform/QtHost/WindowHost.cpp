#include "Platform/QtHost/WindowHost.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Graphics/QtBridge.h"
#include "Platform/QtMainLoop/QtMainLoop.h"
#include "Platform/Views/Event.h"
#include "Platform/Views/Menu.h"
#include "Platform/Views/Window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWidget>

#include <string>

namespace zk {

namespace {

uint32_t modifiersFrom(Qt::KeyboardModifiers m)
{
    uint32_t flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= ModifierFlag::Shift;
    if (m & Qt::ControlModifier)
        flags |= ModifierFlag::Command;
    if (m & Qt::AltModifier)
        flags |= ModifierFlag::Option;
    if (m & Qt::MetaModifier)
        flags |= ModifierFlag::Control;
    return flags;
}

// The characters of keys that type nothing, as our events carry them.
char32_t functionKeyCharacter(int key)
{
    switch (key) {
    case Qt::Key_Up: return FunctionKey::UpArrow;
    case Qt::Key_Down: return FunctionKey::DownArrow;
    case Qt::Key_Left: return FunctionKey::LeftArrow;
    case Qt::Key_Right: return FunctionKey::RightArrow;
    case Qt::Key_Home: return FunctionKey::Home;
    case Qt::Key_End: return FunctionKey::End;
    case Qt::Key_PageUp: return FunctionKey::PageUp;
    case Qt::Key_PageDown: return FunctionKey::PageDown;
    case Qt::Key_Delete: return FunctionKey::Delete;
    case Qt::Key_Backspace: return 0x7F;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Backtab: return 0x19;
    case Qt::Key_Escape: return 0x1B;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return FunctionKey::F1 + static_cast<char32_t>(key - Qt::Key_F1);
    return 0;
}

class HostWidget final : public QWidget {
public:
    explicit HostWidget(WindowHost::Impl& host) : host_(host)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override { deliverKey(event, EventType::KeyDown); }
    void keyReleaseEvent(QKeyEvent* event) override { deliverKey(event, EventType::KeyUp); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

private:
    void deliver(const Event& e);
    void deliverKey(QKeyEvent* event, EventType type);
    Event mouseEvent(QMouseEvent* event, EventType type, int clicks);
    void updateCursor();

    WindowHost::Impl& host_;
    int clickCount_ = 1;
};

} // namespace

struct WindowHost::Impl {
    Ref<Window> window;
    std::unique_ptr<HostWidget> widget;
    bool repaintPending = false;
};

namespace {

void HostWidget::deliver(const Event& e)
{
    Ref<Window> window = host_.window;
    QtMainLoop::deliverInputEvent([window, e] { window->sendEvent(e); });
    updateCursor();
}

void HostWidget::deliverKey(QKeyEvent* event, EventType type)
{
    Event e;
    e.type = type;
    e.modifierFlags = modifiersFrom(event->modifiers());
    e.keyCode = static_cast<uint16_t>(event->nativeScanCode());
    e.timestamp = static_cast<double>(event->timestamp()) / 1000;
    if (char32_t c = functionKeyCharacter(event->key())) {
        std::string s;
        appendUTF8(s, c);
        e.characters = e.charactersIgnoringModifiers = s;
    } else {
        e.characters = event->text().toStdString();
        // The key's own character: Qt reports letters as capitals.
        QString plain = event->key() >= 0x20 && event->key() < 0x110000
                            ? QString::fromUcs4(std::u32string(1, static_cast<char32_t>(event->key())).c_str(), 1).toLower()
                            : event->text();
        e.charactersIgnoringModifiers = plain.toStdString();
    }
    deliver(e);
}

Event HostWidget::mouseEvent(QMouseEvent* event, EventType type, int clicks)
{
    Event e;
    e.type = type;
    e.locationInWindow = {event->position().x(), event->position().y()};
    e.modifierFlags = modifiersFrom(event->modifiers());
    e.clickCount = clicks;
    e.timestamp = static_cast<double>(event->timestamp()) / 1000;
    return e;
}

void HostWidget::mousePressEvent(QMouseEvent* event)
{
    bool right = event->button() == Qt::RightButton;
    deliver(mouseEvent(event, right ? EventType::RightMouseDown : EventType::LeftMouseDown, clickCount_));
    clickCount_ = 1;
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double-click, release: the double-click is
    // the second press.
    clickCount_ = 2;
    mousePressEvent(event);
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event)
{
    bool right = event->button() == Qt::RightButton;
    deliver(mouseEvent(event, right ? EventType::RightMouseUp : EventType::LeftMouseUp, 1));
}

void HostWidget::mouseMoveEvent(QMouseEvent* event)
{
    bool dragging = event->buttons() & Qt::LeftButton;
    deliver(mouseEvent(event, dragging ? EventType::LeftMouseDragged : EventType::MouseMoved, 0));
}

void HostWidget::wheelEvent(QWheelEvent* event)
{
    Event e;
    e.type = EventType::ScrollWheel;
    e.locationInWindow = {event->position().x(), event->position().y()};
    e.modifierFlags = modifiersFrom(event->modifiers());
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 8.0 : QPointF(event->pixelDelta());
    e.deltaX = delta.x();
    e.deltaY = delta.y();
    deliver(e);
}

void HostWidget::updateCursor()
{
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,    Qt::IBeamCursor,    Qt::PointingHandCursor,
                                             Qt::SplitHCursor,   Qt::SplitVCursor,   Qt::OpenHandCursor,
                                             Qt::ClosedHandCursor, Qt::CrossCursor};
    setCursor(shapes[static_cast<int>(host_.window->currentCursor())]);
}

void HostWidget::resizeEvent(QResizeEvent*)
{
    host_.window->setSize({static_cast<double>(width()), static_cast<double>(height())});
}

void HostWidget::paintEvent(QPaintEvent*)
{
    host_.repaintPending = false;
    double scale = devicePixelRatioF();
    host_.window->setBackingScaleFactor(scale);
    BitmapContext context({static_cast<double>(width()), static_cast<double>(height())}, scale);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(Rect(0, 0, width(), height()));
    if (View* content = host_.window->contentView())
        content->displayInContext(context);
    Ref<Image> image = context.makeImage();
    QImage frame = image->impl().image;
    frame.setDevicePixelRatio(scale);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frame);
}

} // namespace

void ensureWidgetApplication()
{
    if (auto* app = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(app))
            ZK_FATAL("windows need a QApplication, but a plain GUI application was made first");
        return;
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "zarvik";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

WindowHost::WindowHost(Ref<Window> window) : impl_(std::make_unique<Impl>())
{
    ensureWidgetApplication();
    impl_->window = std::move(window);
    impl_->widget = std::make_unique<HostWidget>(*impl_);
    Size size = impl_->window->size();
    impl_->widget->resize(static_cast<int>(size.width), static_cast<int>(size.height));
    Impl* impl = impl_.get();
    impl_->window->setDisplayHandler([impl] {
        // Coalesced: one repaint however many views changed in a turn.
        if (impl->repaintPending)
            return;
        impl->repaintPending = true;
        impl->widget->update();
    });
}

WindowHost::~WindowHost() { impl_->window->setDisplayHandler(nullptr); }

Window& WindowHost::window() const { return *impl_->window; }
QWidget* WindowHost::widget() const { return impl_->widget.get(); }

void WindowHost::popUpMenu(Ref<Menu> menu, Point inWindow)
{
    menu->update(impl_->window.get());
    auto* qtMenu = new QMenu(impl_->widget.get());
    qtMenu->setAttribute(Qt::WA_DeleteOnClose);
    Ref<Window> window = impl_->window;
    for (const Ref<MenuItem>& item : menu->items) {
        if (item->isSeparator()) {
            qtMenu->addSeparator();
            continue;
        }
        QAction* action = qtMenu->addAction(QString::fromStdString(item->title));
        action->setEnabled(item->enabled);
        action->setCheckable(item->checked);
        action->setChecked(item->checked);
        Ref<MenuItem> chosen = item;
        QObject::connect(action, &QAction::triggered, [menu, chosen, window] {
            QtMainLoop::deliverInputEvent([menu, chosen, window] { menu->performItem(*chosen, window.get()); });
        });
    }
    // popup() returns at once: the choice arrives later as a signal.
    qtMenu->popup(impl_->widget->mapToGlobal(QPointF(inWindow.x, inWindow.y).toPoint()));
}

} // namespace zk
