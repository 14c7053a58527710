#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Views/Event.h"
#include "Platform/Views/Menu.h"
#include "Platform/Views/Timer.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zk;

namespace {

Event keyDown(std::string characters, uint32_t flags = 0)
{
    Event e;
    e.type = EventType::KeyDown;
    e.characters = e.charactersIgnoringModifiers = std::move(characters);
    e.modifierFlags = flags;
    return e;
}

std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(KeyCommands, KeysMapToNamedEditingCommands)
{
    struct Case { char32_t key; uint32_t flags; const char* command; } cases[] = {
        {FunctionKey::LeftArrow, 0, "moveLeft:"},
        {FunctionKey::LeftArrow, ModifierFlag::Shift, "moveLeftAndModifySelection:"},
        {FunctionKey::RightArrow, ModifierFlag::Option, "moveWordRight:"},
        {FunctionKey::UpArrow, ModifierFlag::Command, "moveToBeginningOfDocument:"},
        {0x0D, 0, "insertNewline:"},
        {0x0D, ModifierFlag::Option, "insertNewlineIgnoringFieldEditor:"},
        {0x09, 0, "insertTab:"},
        {0x09, ModifierFlag::Shift, "insertBacktab:"},
        {0x7F, 0, "deleteBackward:"},
        {FunctionKey::Delete, 0, "deleteForward:"},
        {0x1B, 0, "cancelOperation:"},
        {'k', ModifierFlag::Control, "deleteToEndOfParagraph:"},
        {'a', 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandForKeyEvent(keyDown(utf8(c.key), c.flags)), c.command) << "key " << static_cast<unsigned>(c.key);
}

struct RecordingView : View {
    using View::View;
    std::vector<std::string> log;
    bool accepts = true;
    bool acceptsFirstResponder() const override { return accepts; }
    void keyDown(const Event& e) override { interpretKeyEvent(e); }
    bool insertText(const std::string& text) override
    {
        log.push_back("insert " + text);
        return true;
    }
    bool respondsToAction(const std::string& action) const override { return action == "moveLeft:" || action == "copy:"; }
    bool performAction(const std::string& action, Object*) override
    {
        if (!respondsToAction(action))
            return false;
        log.push_back(action);
        return true;
    }
    void mouseDown(const Event& e) override { log.push_back("down " + std::to_string(int(convertPointFromView(e.locationInWindow, nullptr).x))); }
    void mouseDragged(const Event&) override { log.push_back("drag"); }
    void mouseUp(const Event&) override { log.push_back("up"); }
    void mouseEntered(const Event&) override { log.push_back("entered"); }
    void mouseExited(const Event&) override { log.push_back("exited"); }
};

TEST(Views, CoordinatesConvertThroughFramesBoundsAndScaling)
{
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto outer = make<View>(Rect(10, 20, 200, 100));
    auto inner = make<View>(Rect(5, 5, 50, 50));
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{15, 25}));
    outer->setBoundsOrigin({0, 10});  // scrolled down by 10
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{15, 15}));
    EXPECT_EQ(inner->convertPointFromView({15, 15}, nullptr), (Point{0, 0}));
    inner->setBounds(Rect(0, 0, 25, 25));  // content drawn at twice its size
    EXPECT_EQ(inner->convertRectToView(Rect(0, 0, 10, 10), outer.get()), Rect(5, 5, 20, 20));
    EXPECT_EQ(inner->window(), &window);
    // Half of `inner` hangs below `outer`'s visible bounds (0...100 from y 10).
    auto low = make<View>(Rect(0, 90, 10, 40));
    outer->addSubview(low);
    EXPECT_EQ(low->visibleRect(), Rect(0, 0, 10, 20));
}

TEST(Views, MouseEventsGoToTheViewUnderThePointerAndStayWithItWhileDragging)
{
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto a = make<RecordingView>(Rect(0, 0, 100, 100));
    auto b = make<RecordingView>(Rect(50, 50, 100, 100));  // on top of `a`
    window.contentView()->addSubview(a);
    window.contentView()->addSubview(b);
    Event down;
    down.type = EventType::LeftMouseDown;
    down.locationInWindow = {60, 60};
    window.sendEvent(down);
    Event drag = down;
    drag.type = EventType::LeftMouseDragged;
    drag.locationInWindow = {10, 10};  // over `a` now, still `b`'s drag
    window.sendEvent(drag);
    Event up = drag;
    up.type = EventType::LeftMouseUp;
    window.sendEvent(up);
    EXPECT_EQ(b->log, (std::vector<std::string>{"down 10", "drag", "up"}));
    EXPECT_TRUE(a->log.empty());
    EXPECT_EQ(window.firstResponder(), b.get());
    b->setHidden(true);
    window.sendEvent(down);
    EXPECT_EQ(a->log, (std::vector<std::string>{"down 60"}));
}

TEST(Views, KeysReachTheFirstResponderAsCommandsOrTextAndClimbTheChain)
{
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto parent = make<RecordingView>(Rect(0, 0, 200, 200));
    auto child = make<View>(Rect(0, 0, 10, 10));
    window.contentView()->addSubview(parent);
    parent->addSubview(child);
    EXPECT_TRUE(window.makeFirstResponder(parent.get()));
    window.sendEvent(keyDown(utf8(FunctionKey::LeftArrow)));
    window.sendEvent(keyDown("é"));
    window.sendEvent(keyDown("x", ModifierFlag::Command));  // a key equivalent, not text
    EXPECT_EQ(parent->log, (std::vector<std::string>{"moveLeft:", "insert é"}));
    // An action sent without a target climbs from the first responder.
    EXPECT_TRUE(window.sendAction("copy:", nullptr, nullptr));
    EXPECT_FALSE(window.sendAction("paste:", nullptr, nullptr));
    parent->accepts = false;
    window.makeFirstResponder(nullptr);
    EXPECT_FALSE(window.makeFirstResponder(parent.get()));
    EXPECT_EQ(window.firstResponder(), &window);
}

TEST(Views, TrackingAreasReportEnteringLeavingAndTheirCursor)
{
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto view = make<RecordingView>(Rect(100, 100, 50, 50));
    view->addTrackingArea({Rect(0, 0, 50, 50), TrackMouseEnteredAndExited | TrackCursorUpdate, Cursor::PointingHand, 1});
    window.contentView()->addSubview(view);
    Event move;
    move.type = EventType::MouseMoved;
    for (Point p : {Point{10, 10}, Point{120, 120}, Point{130, 130}, Point{10, 10}}) {
        move.locationInWindow = p;
        window.sendEvent(move);
        if (p.x == 130) {
            EXPECT_EQ(window.currentCursor(), Cursor::PointingHand);
        }
    }
    EXPECT_EQ(view->log, (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(window.currentCursor(), Cursor::Arrow);
}

TEST(Views, ScrollViewsClampAndScrollRectanglesIntoView)
{
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto scroll = make<ScrollView>(Rect(0, 0, 100, 100));
    auto document = make<View>(Rect(0, 0, 100, 1000));
    auto row = make<View>(Rect(0, 500, 100, 20));
    document->addSubview(row);
    scroll->setDocumentView(document);
    window.contentView()->addSubview(scroll);
    EXPECT_TRUE(row->scrollRectToVisible(row->bounds()));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 420}));
    EXPECT_EQ(row->visibleRect(), row->bounds());
    EXPECT_FALSE(row->scrollRectToVisible(row->bounds()));  // already shown
    scroll->scrollToPoint({50, 5000});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 900}));
}

TEST(Views, MenusEnableOnlyWhatTheChainHandlesAndAllows)
{
    struct Editor : RecordingView {
        using RecordingView::RecordingView;
        bool validateMenuItem(const MenuItem& item) override { return item.action != "copy:" || canCopy; }
        bool canCopy = false;
    };
    auto windowRef = make<Window>(Size{400, 300});
    Window& window = *windowRef;
    auto editor = make<Editor>(Rect(0, 0, 10, 10));
    window.contentView()->addSubview(editor);
    window.makeFirstResponder(editor.get());
    Menu menu;
    auto copy = make<MenuItem>("Copy", "copy:", "c");
    auto left = make<MenuItem>("Left", "moveLeft:");
    auto paste = make<MenuItem>("Paste", "paste:", "v");
    menu.items = {copy, left, paste};
    menu.update(&window);
    EXPECT_FALSE(copy->enabled);
    EXPECT_TRUE(left->enabled);
    EXPECT_FALSE(paste->enabled);
    EXPECT_FALSE(menu.performItem(*copy, &window));
    editor->canCopy = true;
    EXPECT_TRUE(menu.performItem(*copy, &window));
    EXPECT_EQ(editor->log, (std::vector<std::string>{"copy:"}));
}

TEST(Views, TimersRepeatUntilTheirHandleGoes)
{
    int fired = 0;
    {
        Timer timer(0.1, true, [&] { ++fired; });
        for (int i = 0; i < 3; ++i) {
            RunLoop::main().advanceClock(0.1);
            RunLoop::main().runUntilIdle();
        }
        EXPECT_EQ(fired, 3);
    }
    RunLoop::main().advanceClock(0.5);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fired, 3);
}

TEST(Views, DisplayDrawsViewsAndHostedLayersInTheirPlace)
{
    struct Filled : View {
        using View::View;
        void draw(DrawingContext& context, const Rect&) override
        {
            context.setFillColor({1, 0, 0, 1});
            context.fillRect(bounds());
        }
    };
    auto windowRef = make<Window>(Size{40, 20});
    Window& window = *windowRef;
    window.contentView()->addSubview(make<Filled>(Rect(0, 0, 10, 10)));
    auto hosting = make<View>(Rect(20, 0, 20, 20));
    auto layer = make<Layer>();
    hosting->setLayer(layer);
    auto bar = make<Layer>();
    bar->setFrame(Rect(5, 5, 5, 5));
    bar->setBackgroundColor({0, 0, 1, 1});
    layer->addSublayer(bar);
    window.contentView()->addSubview(hosting);
    BitmapContext context({40, 20}, 2);
    window.contentView()->displayInContext(context);
    Ref<Image> image = context.makeImage();
    EXPECT_EQ(image->pixel(5, 5), 0xffff0000u);
    EXPECT_EQ(image->pixel(2 * 27, 2 * 7), 0xff0000ffu);
    EXPECT_EQ(image->pixel(2 * 22, 2 * 2), 0u);
    EXPECT_FALSE(window.contentView()->needsDisplay());
}

} // namespace
