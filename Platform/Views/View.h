#pragma once
// A view: a rectangle of a window that draws and takes events, in a tree.
// Its frame is its rectangle in the superview's space; its bounds are the
// same area in its own space (a bounds origin scrolls, a bounds size other
// than the frame's scales). Views are flipped (y downwards) unless they say
// otherwise. A view may host a root layer that shows its layer tree.
//
// The superview owns its subviews; the superview and window links are weak.
// Main thread only.

#include "Platform/Graphics/Geometry.h"
#include "Platform/Views/Responder.h"

#include <functional>
#include <vector>

namespace zk {

class DrawingContext;
class Layer;
class Window;

enum TrackingOption : unsigned {
    TrackMouseEnteredAndExited = 1,
    TrackMouseMoved = 2,
    TrackCursorUpdate = 4,
};

enum class Cursor { Arrow, IBeam, PointingHand, ResizeLeftRight, ResizeUpDown, OpenHand, ClosedHand, Crosshair };

struct TrackingArea {
    Rect rect;  // in the view's bounds space
    unsigned options = TrackMouseEnteredAndExited;
    Cursor cursor = Cursor::Arrow;
    int tag = 0;
};

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    void setBoundsOrigin(Point origin);
    virtual bool isFlipped() const { return true; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    View* superview() const { return superview_.peek(); }
    const std::vector<Ref<View>>& subviews() const { return subviews_; }
    void addSubview(Ref<View> view);
    void removeFromSuperview();
    Window* window() const;
    bool isDescendantOf(const View* view) const;

    // Drawing: the area waiting to be redrawn, in bounds space.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& r);
    bool needsDisplay() const { return !dirty_.isEmpty(); }
    Rect dirtyRect() const { return dirty_; }
    // Draws the view's own content; `dirty` is in bounds space.
    virtual void draw(DrawingContext& context, const Rect& dirty) {}
    // Draws this view and its subviews (their layers included) into a
    // context set up in the view's bounds space, and clears the dirty areas.
    void displayInContext(DrawingContext& context);

    // Layer hosting: the view shows the layer tree of `layer`, sized to its bounds.
    Layer* layer() const { return layer_.get(); }
    void setLayer(Ref<Layer> layer);

    // Coordinates: `view` null means the window's.
    Point convertPointFromView(Point p, const View* view) const;
    Point convertPointToView(Point p, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    // The deepest visible view at `p` (in the superview's space), or null.
    virtual View* hitTest(Point p);
    // The part of the bounds not clipped away by enclosing views.
    Rect visibleRect() const;

    // Tracking areas and cursors
    void addTrackingArea(const TrackingArea& area) { trackingAreas_.push_back(area); }
    void removeAllTrackingAreas() { trackingAreas_.clear(); }
    const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }

    // Scrolling: asks the enclosing scroll view to show `r` (bounds space).
    bool scrollRectToVisible(const Rect& r);

    // Hooks
    virtual void viewDidMoveToWindow() {}
    virtual void frameDidChange() {}
    virtual void layout() {}

    // Transform from this view's bounds space to the window's.
    AffineTransform transformToWindow() const;

private:
    friend class Window;
    void setWindow(Window* window);

    Rect frame_;
    Rect bounds_;
    bool hidden_ = false;
    Rect dirty_;
    Weak<View> superview_;
    Weak<Window> window_;
    std::vector<Ref<View>> subviews_;
    Ref<Layer> layer_;
    std::vector<TrackingArea> trackingAreas_;
};

// A view that shows part of a larger document view and scrolls it.
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame);
    View* documentView() const { return document_.get(); }
    void setDocumentView(Ref<View> view);
    // The document's point shown at the top-left (the clip's bounds origin).
    Point contentOffset() const { return offset_; }
    // Scrolls so the document point is at the top-left, clamped to the document.
    void scrollToPoint(Point p);
    // The document's visible rectangle in its own space.
    Rect documentVisibleRect() const;
    void scrollWheel(const Event& event) override;

private:
    void applyOffset();
    Ref<View> document_;
    Point offset_;
};

} // namespace zk
