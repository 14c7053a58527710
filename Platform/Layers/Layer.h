#pragma once
// A layer: a rectangle of drawing in a tree, standing in for the platform's
// layers. Each layer has geometry (bounds in its own space, a position in
// its superlayer's space where its anchor point sits, a transform around
// the anchor, and a transform for its sublayers), appearance (background,
// border, corner radius, opacity, hidden, mask, shadow) and contents (a
// bitmap drawn into its bounds, or drawing done by a subclass or delegate).
//
// The model tree holds the values last set. Animations added with
// addAnimation() change only what presentation() answers. Superlayers own
// their sublayers; the back-pointer to the superlayer and the delegate are
// weak. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/RGBAColor.h"
#include "Platform/Layers/Animation.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class DrawingContext;
class Image;
class Layer;

// Optional hooks for the object that draws or arranges a layer. The layer
// holds its delegate weakly.
class LayerDelegate : public Object {
public:
    // Draws the layer's contents into a bitmap (screen).
    virtual void drawLayer(Layer& layer, DrawingContext& context) {}
    // Draws the layer as paths for print and PDF; true when done (else the
    // screen drawing is used).
    virtual bool drawLayerInVectorContext(Layer& layer, DrawingContext& context) { return false; }
    virtual void layoutSublayers(Layer& layer) {}
    // The animation for a change of `key` when actions are enabled, or null.
    virtual Ref<Animation> actionForLayer(Layer& layer, const std::string& key) { return nullptr; }
    // True when drawLayer() draws something (the layer then keeps a bitmap).
    virtual bool drawsLayer(const Layer& layer) const { return false; }
};

// Where contents sit in the bounds when their size differs. The names are
// visual in this y-down space: Top is the minimum y.
enum class ContentsGravity { Resize, Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

class Layer : public Object {
public:
    Layer();
    ~Layer() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Geometry
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& r);
    Point position() const { return position_; }
    void setPosition(Point p);
    // In unit coordinates of the bounds; (0.5, 0.5) by default.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point p);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    AffineTransform sublayerTransform() const { return sublayerTransform_; }
    void setSublayerTransform(const AffineTransform& t);
    // The bounds as the superlayer sees them (before its sublayer transform).
    Rect frame() const;
    // Sets bounds size and position; the bounds origin is kept.
    void setFrame(const Rect& frame);

    // Appearance
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    RGBAColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const RGBAColor& color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    RGBAColor borderColor() const { return borderColor_; }
    void setBorderColor(const RGBAColor& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    // Sublayers and contents show only inside the mask's shape (its frame
    // rounded by its corner radius, or a shape layer's path).
    Layer* mask() const { return mask_.get(); }
    void setMask(Ref<Layer> mask);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    RGBAColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const RGBAColor& color);
    // The shadow's shape; the rounded bounds when unset.
    const std::optional<Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<Path> path);

    // Contents
    Image* contents() const { return contents_.get(); }
    void setContents(Ref<Image> image);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);
    // The part of the contents shown, in unit coordinates; all by default.
    Rect contentsRect() const { return contentsRect_; }
    void setContentsRect(const Rect& r);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity gravity);
    bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool flag) { needsDisplayOnBoundsChange_ = flag; }

    LayerDelegate* delegate() const { return delegate_.peek(); }
    void setDelegate(LayerDelegate* delegate) { delegate_ = delegate; }

    // Tree
    Layer* superlayer() const { return superlayer_.peek(); }
    const std::vector<Ref<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(Ref<Layer> layer);
    void insertSublayer(Ref<Layer> layer, size_t index);
    void replaceSublayer(Layer* old, Ref<Layer> replacement);
    void removeFromSuperlayer();
    // The first sublayer (direct) with the name, or null.
    Layer* sublayerNamed(const std::string& name) const;

    // Display and layout
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Redraws the contents bitmap when drawing is the layer's or its
    // delegate's, at the contents scale.
    void displayIfNeeded();
    virtual void display();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this layer and its sublayers, top down, where marked.
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Subclasses that draw override these.
    virtual bool drawsContent() const;
    virtual void drawInContext(DrawingContext& context);
    // Vector output: true when the layer drew itself as paths.
    virtual bool drawInVectorContext(DrawingContext& context);
    // True for layers that draw as paths on screen too (shapes, gradients,
    // text): the renderer calls drawInVectorContext() for them everywhere
    // and they keep no bitmap.
    virtual bool drawsAsPaths() const { return false; }
    // False for layers whose vector drawing already shows their sublayers:
    // the renderer then leaves the sublayers out of vector output.
    virtual bool rendersSublayersInVectorContext() const { return true; }

    // Coordinates
    // Maps points of this layer's bounds space to its superlayer's.
    AffineTransform transformToSuperlayer() const;
    Point convertPointToLayer(Point p, const Layer* other) const;
    Point convertPointFromLayer(Point p, const Layer* other) const;
    Rect convertRectToLayer(const Rect& r, const Layer* other) const;
    Rect convertRectFromLayer(const Rect& r, const Layer* other) const;
    // The deepest visible layer at `p` (in the superlayer's space), front to
    // back; hidden and fully transparent layers and parts outside a clipping
    // superlayer are skipped.
    Layer* hitTest(Point p);
    // True when `p` in the layer's own space is inside it.
    virtual bool containsPoint(Point p) const;

    // Animations
    void addAnimation(Ref<Animation> animation, const std::string& key);
    Animation* animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    // A detached copy of the layer's own properties (no sublayers) as shown
    // now: the model values with running animations applied.
    Ref<Layer> presentation() const;
    // Removes finished animations, calling their completions; true while
    // some remain. Called by the animation timer.
    bool stepAnimations();

    // Sublayers in drawing order: by z position, then as added.
    std::vector<Layer*> sublayersInDrawingOrder() const;

protected:
    // The current value of a property for an animation's from-value.
    std::optional<AnimatableValue> valueForKeyPath(const std::string& keyPath) const;
    void applyAnimatedValue(const std::string& keyPath, const AnimatableValue& value);
    // Runs the implicit action for `key` if actions are on; `old` is the
    // value before the change.
    void willChange(const std::string& key, const AnimatableValue& old);
    virtual Ref<Layer> makePresentationCopy() const;
    void copyPropertiesTo(Layer& copy) const;

private:
    struct RunningAnimation {
        Ref<Animation> animation;
        double beginTime;  // seconds on the main run loop's clock
        double duration;
        std::function<void()> transactionDone;
        bool reported = false;  // the completion has been called
    };
    void finishAnimation(RunningAnimation& running, bool finished);

    std::string name_;
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    AffineTransform transform_;
    AffineTransform sublayerTransform_;
    bool hidden_ = false;
    double opacity_ = 1;
    RGBAColor backgroundColor_ = RGBAColor::clear();
    double borderWidth_ = 0;
    RGBAColor borderColor_{0, 0, 0, 1};
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    Ref<Layer> mask_;
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Size shadowOffset_{0, 3};
    RGBAColor shadowColor_{0, 0, 0, 1};
    std::optional<Path> shadowPath_;
    Ref<Image> contents_;
    double contentsScale_ = 1;
    Rect contentsRect_{0, 0, 1, 1};
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    bool needsDisplayOnBoundsChange_ = false;
    bool needsDisplay_ = false;
    bool needsLayout_ = false;
    Weak<LayerDelegate> delegate_;
    Weak<Layer> superlayer_;
    std::vector<Ref<Layer>> sublayers_;
    std::vector<std::pair<std::string, RunningAnimation>> animations_;
};

// Seconds on the clock animations use: the main run loop's.
double currentMediaTime();

} // namespace zk
