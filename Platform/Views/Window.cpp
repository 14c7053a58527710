#include "Platform/Views/Window.h"

namespace zk {

Window::Window(const Size& size) : size_(size) { setContentView(make<View>(Rect(0, 0, size.width, size.height))); }

Window::~Window() = default;

void Window::setContentView(Ref<View> view)
{
    if (content_)
        content_->setWindow(nullptr);
    content_ = std::move(view);
    if (!content_)
        return;
    content_->setFrame(Rect(0, 0, size_.width, size_.height));
    content_->setNextResponder(this);
    content_->setWindow(this);
}

void Window::setSize(const Size& size)
{
    size_ = size;
    if (content_)
        content_->setFrame(Rect(0, 0, size.width, size.height));
}

Responder* Window::firstResponder() const
{
    Responder* r = firstResponder_.peek();
    return r ? r : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    Responder* current = firstResponder();
    if (current == responder)
        return true;
    if (current != this && !current->resignFirstResponder())
        return false;
    if (responder && responder != this && (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())) {
        firstResponder_.reset();
        return false;
    }
    firstResponder_ = responder == this ? nullptr : responder;
    return true;
}

void Window::sendEvent(const Event& event)
{
    Ref<Window> keepAlive(this);
    switch (event.type) {
    case EventType::KeyDown: firstResponder()->keyDown(event); return;
    case EventType::KeyUp: firstResponder()->keyUp(event); return;
    case EventType::FlagsChanged: return;
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown: {
        Ref<View> hit(content_ ? content_->hitTest(event.locationInWindow) : nullptr);
        mouseView_ = hit.get();
        if (!hit)
            return;
        if (event.type == EventType::LeftMouseDown && hit->acceptsFirstResponder())
            makeFirstResponder(hit.get());
        if (event.type == EventType::LeftMouseDown)
            hit->mouseDown(event);
        else
            hit->rightMouseDown(event);
        return;
    }
    case EventType::LeftMouseDragged:
        if (Ref<View> v = mouseView_.lock())
            v->mouseDragged(event);
        return;
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
        if (Ref<View> v = mouseView_.lock())
            v->mouseUp(event);
        mouseView_.reset();
        return;
    case EventType::MouseMoved:
        updateTracking(event);
        return;
    case EventType::ScrollWheel:
        if (Ref<View> hit = content_ ? content_->hitTest(event.locationInWindow) : nullptr)
            hit->scrollWheel(event);
        return;
    case EventType::MouseEntered:
    case EventType::MouseExited: return;
    }
}

namespace {
void collectAreas(View* view, Point inWindow, std::vector<std::pair<View*, const TrackingArea*>>& hits)
{
    if (view->isHidden())
        return;
    Point local = view->convertPointFromView(inWindow, nullptr);
    for (const TrackingArea& area : view->trackingAreas())
        if (area.rect.contains(local))
            hits.push_back({view, &area});
    for (const Ref<View>& sub : view->subviews())
        collectAreas(sub.get(), inWindow, hits);
}
} // namespace

void Window::updateTracking(const Event& event)
{
    std::vector<std::pair<View*, const TrackingArea*>> hits;
    if (content_)
        collectAreas(content_.get(), event.locationInWindow, hits);
    std::vector<Inside> now;
    cursor_ = Cursor::Arrow;
    for (auto& [view, area] : hits) {
        now.push_back({view, area->tag});
        if (area->options & TrackCursorUpdate)
            cursor_ = area->cursor;
    }
    auto contains = [](const std::vector<Inside>& list, View* v, int tag) {
        for (const Inside& i : list)
            if (i.view.refersTo(v) && i.tag == tag)
                return true;
        return false;
    };
    Event exited = event, entered = event;
    exited.type = EventType::MouseExited;
    entered.type = EventType::MouseEntered;
    for (const Inside& before : inside_)
        if (Ref<View> v = before.view.lock(); v && !contains(now, v.get(), before.tag))
            v->mouseExited(exited);
    for (auto& [view, area] : hits) {
        if ((area->options & TrackMouseEnteredAndExited) && !contains(inside_, view, area->tag))
            view->mouseEntered(entered);
        if (area->options & TrackMouseMoved)
            view->mouseMoved(event);
    }
    inside_ = std::move(now);
}

bool Window::sendAction(const std::string& action, Responder* target, Object* sender)
{
    if (target)
        return target->performAction(action, sender);
    return firstResponder()->tryToPerform(action, sender);
}

void Window::viewNeedsDisplay()
{
    if (displayHandler_)
        displayHandler_();
}

} // namespace zk
