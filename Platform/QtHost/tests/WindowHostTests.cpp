#include "Platform/Foundation/RunLoop.h"
#include "Platform/Layers/Layer.h"
#include "Platform/QtHost/WindowHost.h"
#include "Platform/QtMainLoop/QtMainLoop.h"
#include "Platform/Views/Event.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zk;

namespace {

struct Recorder : View {
    using View::View;
    std::vector<std::string> log;
    int turnOfLastEvent = -1;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& e) override { interpretKeyEvent(e); }
    bool insertText(const std::string& text) override
    {
        log.push_back("insert " + text);
        return true;
    }
    bool respondsToAction(const std::string& action) const override { return action.back() == ':'; }
    bool performAction(const std::string& action, Object*) override
    {
        log.push_back(action);
        return true;
    }
    void mouseDown(const Event& e) override
    {
        Point p = convertPointFromView(e.locationInWindow, nullptr);
        log.push_back("down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " x" +
                      std::to_string(e.clickCount));
    }
};

class WindowHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        window = make<Window>(Size{200, 100});
        recorder = make<Recorder>(Rect(50, 20, 100, 60));
        window->contentView()->addSubview(recorder);
        window->makeFirstResponder(recorder.get());
        host = std::make_unique<WindowHost>(window);
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(host->widget(), &event);
    }
    Ref<Window> window;
    Ref<Recorder> recorder;
    std::unique_ptr<WindowHost> host;
};

TEST_F(WindowHostTest, QtKeysBecomeCommandsAndText)
{
    QtMainLoop loop;
    key(Qt::Key_Left);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    key(Qt::Key_E, {}, QStringLiteral("é"));
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));  // a shortcut, not text
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"moveLeft:", "moveLeftAndModifySelection:", "insertNewline:",
                                                       "insertTab:", "insert é"}));
}

TEST_F(WindowHostTest, MouseInputReachesTheViewUnderThePointerInItsOwnSpace)
{
    QtMainLoop loop;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 30), QPointF(60, 30), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(host->widget(), &press);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(60, 30), QPointF(60, 30), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(host->widget(), &twice);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"down 10,10 x1", "down 10,10 x2"}));
}

TEST_F(WindowHostTest, EachQtInputEventIsATurnOfItsOwn)
{
    QtMainLoop loop;
    int turns = 0;
    auto token = RunLoop::main().addEndOfTurnObserver([&] { ++turns; });
    key(Qt::Key_A, {}, QStringLiteral("a"));
    key(Qt::Key_B, {}, QStringLiteral("b"));
    RunLoop::main().removeEndOfTurnObserver(token);
    EXPECT_EQ(turns, 2);
}

TEST_F(WindowHostTest, PaintsTheViewsAndLayersAtTheDevicePixelRatio)
{
    auto layer = make<Layer>();
    recorder->setLayer(layer);
    layer->setBackgroundColor({0, 0, 1, 1});
    QPixmap shot = host->widget()->grab();
    QImage image = shot.toImage();
    double ratio = shot.devicePixelRatio();
    // The tests run once at ratio 1 and once at ratio 2 (QT_SCALE_FACTOR).
    if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_EQ(ratio, std::atof(factor));
    }
    EXPECT_EQ(image.pixel(static_cast<int>(100 * ratio), static_cast<int>(50 * ratio)), 0xff0000ffu);
    EXPECT_EQ(image.pixel(static_cast<int>(10 * ratio), static_cast<int>(10 * ratio)), 0xffffffffu);
}

} // namespace
