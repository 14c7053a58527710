#include "Platform/Views/View.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/LayerRenderer.h"
#include "Platform/Views/Event.h"
#include "Platform/Views/Window.h"

#include <algorithm>

namespace zk {

View::View() = default;
View::View(const Rect& frame) : frame_(frame.standardized()), bounds_(0, 0, frame_.width(), frame_.height()) {}
View::~View()
{
    for (Ref<View>& v : subviews_)
        v->superview_.reset();
}

void View::setFrame(const Rect& frame)
{
    Rect f = frame.standardized();
    if (f == frame_)
        return;
    // The bounds follow the frame's size unless the view scales its content.
    bool unscaled = bounds_.size == frame_.size;
    frame_ = f;
    if (unscaled)
        bounds_.size = f.size;
    if (layer_)
        layer_->setFrame(Rect(bounds_.origin, bounds_.size));
    frameDidChange();
    setNeedsDisplay();
}

void View::setBounds(const Rect& bounds)
{
    bounds_ = bounds.standardized();
    setNeedsDisplay();
}

void View::setBoundsOrigin(Point origin) { setBounds(Rect(origin, bounds_.size)); }

void View::setHidden(bool hidden)
{
    hidden_ = hidden;
    if (View* s = superview())
        s->setNeedsDisplayInRect(s->bounds());
}

void View::addSubview(Ref<View> view)
{
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    Ref<View> keep = view;
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = this;
    view->setNextResponder(this);
    view->setWindow(window());
    view->setNeedsDisplay();
}

void View::removeFromSuperview()
{
    Ref<View> super = superview_.lock();
    if (!super)
        return;
    superview_.reset();
    setNextResponder(nullptr);
    Ref<View> self(this);
    auto& subs = super->subviews_;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [this](const Ref<View>& v) { return v.get() == this; }), subs.end());
    setWindow(nullptr);
    super->setNeedsDisplay();
}

Window* View::window() const { return window_.peek(); }

void View::setWindow(Window* window)
{
    if (window_.refersTo(window))
        return;
    window_ = window;
    viewDidMoveToWindow();
    for (const Ref<View>& v : subviews_)
        v->setWindow(window);
}

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->superview())
        if (v == view)
            return true;
    return false;
}

void View::setNeedsDisplay() { setNeedsDisplayInRect(bounds_); }

void View::setNeedsDisplayInRect(const Rect& r)
{
    dirty_ = dirty_.unionWith(r.intersection(bounds_));
    if (Window* w = window())
        w->viewNeedsDisplay();
}

void View::displayInContext(DrawingContext& context)
{
    if (hidden_)
        return;
    context.saveGState();
    context.clipToRect(bounds_);
    draw(context, dirty_.isEmpty() ? bounds_ : dirty_);
    dirty_ = {};
    if (layer_)
        renderLayer(*layer_, context, RenderOptions{true});
    for (const Ref<View>& v : subviews_) {
        if (v->hidden_)
            continue;
        context.saveGState();
        context.translate(v->frame_.origin.x, v->frame_.origin.y);
        if (v->bounds_.size != v->frame_.size && v->bounds_.width() > 0 && v->bounds_.height() > 0)
            context.scale(v->frame_.width() / v->bounds_.width(), v->frame_.height() / v->bounds_.height());
        context.translate(-v->bounds_.origin.x, -v->bounds_.origin.y);
        v->displayInContext(context);
        context.restoreGState();
    }
    context.restoreGState();
}

void View::setLayer(Ref<Layer> layer)
{
    layer_ = std::move(layer);
    if (layer_) {
        layer_->setAnchorPoint({0, 0});
        layer_->setFrame(Rect(bounds_.origin, bounds_.size));
    }
    setNeedsDisplay();
}

AffineTransform View::transformToWindow() const
{
    AffineTransform t;
    for (const View* v = this; v; v = v->superview()) {
        double sx = v->bounds_.width() > 0 ? v->frame_.width() / v->bounds_.width() : 1;
        double sy = v->bounds_.height() > 0 ? v->frame_.height() / v->bounds_.height() : 1;
        t = t.concatenated(AffineTransform::translation(-v->bounds_.origin.x, -v->bounds_.origin.y))
                .concatenated(AffineTransform::scaling(sx, sy))
                .concatenated(AffineTransform::translation(v->frame_.origin.x, v->frame_.origin.y));
    }
    return t;
}

Point View::convertPointFromView(Point p, const View* view) const
{
    Point inWindow = view ? view->transformToWindow().apply(p) : p;
    return transformToWindow().inverted().apply(inWindow);
}

Point View::convertPointToView(Point p, const View* view) const
{
    Point inWindow = transformToWindow().apply(p);
    return view ? view->transformToWindow().inverted().apply(inWindow) : inWindow;
}

Rect View::convertRectFromView(const Rect& r, const View* view) const
{
    AffineTransform t = view ? view->transformToWindow() : AffineTransform{};
    return t.concatenated(transformToWindow().inverted()).apply(r);
}

Rect View::convertRectToView(const Rect& r, const View* view) const
{
    AffineTransform t = transformToWindow();
    if (view)
        t = t.concatenated(view->transformToWindow().inverted());
    return t.apply(r);
}

View* View::hitTest(Point p)
{
    if (hidden_ || !frame_.contains(p))
        return nullptr;
    Point local = convertPointFromView(p, superview());
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local))
            return hit;
    return this;
}

Rect View::visibleRect() const
{
    // Clipped by every enclosing view, compared in window space.
    Rect inWindow = convertRectToView(bounds_, nullptr);
    for (const View* v = superview(); v; v = v->superview())
        inWindow = inWindow.intersection(v->convertRectToView(v->bounds(), nullptr));
    return convertRectFromView(inWindow, nullptr);
}

bool View::scrollRectToVisible(const Rect& r)
{
    for (View* v = superview(); v; v = v->superview()) {
        auto* scroll = dynamic_cast<ScrollView*>(v);
        if (!scroll || !scroll->documentView())
            continue;
        Rect inDocument = scroll->documentView()->convertRectFromView(r, this);
        Rect shown = scroll->documentVisibleRect();
        Point offset = scroll->contentOffset();
        if (inDocument.maxX() > shown.maxX())
            offset.x += inDocument.maxX() - shown.maxX();
        if (inDocument.minX() < offset.x)
            offset.x = inDocument.minX();
        if (inDocument.maxY() > shown.maxY())
            offset.y += inDocument.maxY() - shown.maxY();
        if (inDocument.minY() < offset.y)
            offset.y = inDocument.minY();
        if (offset == scroll->contentOffset())
            return false;
        scroll->scrollToPoint(offset);
        return true;
    }
    return false;
}

// Scroll views

ScrollView::ScrollView(const Rect& frame) : View(frame) {}

void ScrollView::setDocumentView(Ref<View> view)
{
    if (document_)
        document_->removeFromSuperview();
    document_ = std::move(view);
    if (document_)
        addSubview(document_);
    offset_ = {};
    applyOffset();
}

void ScrollView::scrollToPoint(Point p)
{
    if (!document_)
        return;
    Rect doc = document_->frame();
    double maxX = std::max(0.0, doc.width() - bounds().width());
    double maxY = std::max(0.0, doc.height() - bounds().height());
    offset_ = {std::clamp(p.x, 0.0, maxX), std::clamp(p.y, 0.0, maxY)};
    applyOffset();
}

void ScrollView::applyOffset()
{
    if (!document_)
        return;
    Rect doc = document_->frame();
    document_->setFrame(Rect(-offset_.x, -offset_.y, doc.width(), doc.height()));
    setNeedsDisplay();
}

Rect ScrollView::documentVisibleRect() const
{
    return Rect(offset_, bounds().size);
}

void ScrollView::scrollWheel(const Event& event) { scrollToPoint({offset_.x - event.deltaX, offset_.y - event.deltaY}); }

} // namespace zk
