#include "Platform/Layers/Layer.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/AnimationTimer.h"
#include "Platform/Layers/Transaction.h"

#include <algorithm>

namespace zk {

namespace {
std::function<double()>& testClock()
{
    static std::function<double()>* clock = new std::function<double()>;  // main thread only
    return *clock;
}
} // namespace

void AnimationTimer::setClockForTesting(std::function<double()> clock) { testClock() = std::move(clock); }

double currentMediaTime()
{
    if (testClock())
        return testClock()();
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

// Animation timer

namespace {

struct TimerState {
    std::vector<Weak<Layer>> layers;
    std::vector<std::weak_ptr<std::function<void()>>> observers;
    RunLoop::TimerId timer = 0;
};

TimerState& timerState()
{
    static TimerState* state = new TimerState;  // main thread only
    return *state;
}

void scheduleTick();

void tick()
{
    TimerState& s = timerState();
    s.timer = 0;
    std::vector<Weak<Layer>> layers;
    layers.swap(s.layers);
    for (const Weak<Layer>& weak : layers) {
        Ref<Layer> layer = weak.lock();
        if (layer && layer->stepAnimations())
            AnimationTimer::track(*layer);
    }
    std::vector<std::shared_ptr<std::function<void()>>> observers;
    for (auto& o : s.observers)
        if (auto strong = o.lock())
            observers.push_back(strong);
    s.observers.erase(std::remove_if(s.observers.begin(), s.observers.end(), [](auto& o) { return o.expired(); }),
                      s.observers.end());
    for (auto& o : observers)
        (*o)();
    if (!s.layers.empty())
        scheduleTick();
}

void scheduleTick()
{
    TimerState& s = timerState();
    if (s.timer == 0)
        s.timer = RunLoop::main().scheduleTimer(AnimationTimer::interval, tick);
}

} // namespace

void AnimationTimer::track(Layer& layer)
{
    TimerState& s = timerState();
    for (const Weak<Layer>& w : s.layers)
        if (w.refersTo(&layer))
            return;
    s.layers.emplace_back(&layer);
    scheduleTick();
}

std::shared_ptr<void> AnimationTimer::observeFrames(std::function<void()> observer)
{
    auto strong = std::make_shared<std::function<void()>>(std::move(observer));
    timerState().observers.push_back(strong);
    return strong;
}

bool AnimationTimer::isRunning() { return timerState().timer != 0; }

// Layer

Layer::Layer() = default;

Layer::~Layer()
{
    for (auto& [key, running] : animations_)
        if (running.transactionDone)
            running.transactionDone();
    for (Ref<Layer>& sub : sublayers_)
        sub->superlayer_.reset();
}

void Layer::willChange(const std::string& key, const AnimatableValue& old)
{
    if (Transaction::disableActions())
        return;
    LayerDelegate* d = delegate();
    if (!d)
        return;
    Ref<Animation> action = d->actionForLayer(*this, key);
    if (!action)
        return;
    // The animation runs from the value shown before the change: the old
    // model value, or where a running animation of the key has got to.
    AnimatableValue from = old;
    double now = currentMediaTime();
    for (const auto& [k, running] : animations_) {
        double t = std::clamp(now - running.beginTime, 0.0, running.duration);
        if (auto v = running.animation->valueAt(key, t, running.duration))
            from = *v;
    }
    action->fillMissingValue(key, from, true);
    addAnimation(action, key);
}

#define ZK_LAYER_SETTER(Name, member, key, Type)        \
    void Layer::set##Name(Type value)                   \
    {                                                   \
        if (member == value)                            \
            return;                                     \
        AnimatableValue old = member;                   \
        member = value;                                 \
        willChange(key, old);                           \
    }

ZK_LAYER_SETTER(Position, position_, "position", Point)
ZK_LAYER_SETTER(Transform, transform_, "transform", const AffineTransform&)
ZK_LAYER_SETTER(SublayerTransform, sublayerTransform_, "sublayerTransform", const AffineTransform&)
ZK_LAYER_SETTER(BackgroundColor, backgroundColor_, "backgroundColor", const RGBAColor&)
ZK_LAYER_SETTER(ContentsRect, contentsRect_, "contentsRect", const Rect&)
ZK_LAYER_SETTER(ZPosition, zPosition_, "zPosition", double)
#undef ZK_LAYER_SETTER

void Layer::setBounds(const Rect& r)
{
    if (bounds_ == r)
        return;
    Rect old = bounds_;
    bounds_ = r;
    if (old.size != r.size) {
        setNeedsLayout();
        if (needsDisplayOnBoundsChange_)
            setNeedsDisplay();
    }
    willChange("bounds", old);
}

void Layer::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity_ == opacity)
        return;
    double old = opacity_;
    opacity_ = opacity;
    willChange("opacity", old);
}

void Layer::setAnchorPoint(Point p) { anchorPoint_ = p; }
void Layer::setHidden(bool hidden) { hidden_ = hidden; }
void Layer::setBorderWidth(double width) { borderWidth_ = std::max(0.0, width); }
void Layer::setBorderColor(const RGBAColor& color) { borderColor_ = color; }
void Layer::setCornerRadius(double radius) { cornerRadius_ = std::max(0.0, radius); }
void Layer::setMasksToBounds(bool masks) { masksToBounds_ = masks; }
void Layer::setMask(Ref<Layer> mask) { mask_ = std::move(mask); }
void Layer::setShadowOpacity(double opacity) { shadowOpacity_ = std::clamp(opacity, 0.0, 1.0); }
void Layer::setShadowRadius(double radius) { shadowRadius_ = std::max(0.0, radius); }
void Layer::setShadowOffset(Size offset) { shadowOffset_ = offset; }
void Layer::setShadowColor(const RGBAColor& color) { shadowColor_ = color; }
void Layer::setShadowPath(std::optional<Path> path) { shadowPath_ = std::move(path); }
void Layer::setContents(Ref<Image> image) { contents_ = std::move(image); }
void Layer::setContentsScale(double scale) { contentsScale_ = scale > 0 ? scale : 1; }
void Layer::setContentsGravity(ContentsGravity gravity) { contentsGravity_ = gravity; }

Rect Layer::frame() const
{
    Rect local{bounds_.origin, bounds_.size};
    AffineTransform t = transformToSuperlayer();
    // A superlayer's sublayer transform is not part of the frame.
    if (Layer* super = superlayer(); super && !super->sublayerTransform_.isIdentity()) {
        Point anchor{super->bounds_.origin.x + super->anchorPoint_.x * super->bounds_.size.width,
                     super->bounds_.origin.y + super->anchorPoint_.y * super->bounds_.size.height};
        AffineTransform sub = AffineTransform::translation(-anchor.x, -anchor.y)
                                  .concatenated(super->sublayerTransform_)
                                  .concatenated(AffineTransform::translation(anchor.x, anchor.y));
        t = t.concatenated(sub.inverted());
    }
    return t.apply(local);
}

void Layer::setFrame(const Rect& frame)
{
    Rect f = frame.standardized();
    setBounds({bounds_.origin, f.size});
    setPosition({f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
}

// Tree

void Layer::addSublayer(Ref<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(Ref<Layer> layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    Ref<Layer> keep = layer;
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    layer->superlayer_ = this;
    setNeedsLayout();
}

void Layer::replaceSublayer(Layer* old, Ref<Layer> replacement)
{
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [old](const Ref<Layer>& l) { return l.get() == old; });
    if (it == sublayers_.end())
        return;
    size_t index = static_cast<size_t>(it - sublayers_.begin());
    old->removeFromSuperlayer();
    insertSublayer(std::move(replacement), index);
}

void Layer::removeFromSuperlayer()
{
    Ref<Layer> super = superlayer_.lock();
    superlayer_.reset();
    if (!super)
        return;
    auto& subs = super->sublayers_;
    auto it = std::find_if(subs.begin(), subs.end(), [this](const Ref<Layer>& l) { return l.get() == this; });
    if (it != subs.end()) {
        Ref<Layer> self = *it;  // released when this function returns
        subs.erase(it);
    }
}

Layer* Layer::sublayerNamed(const std::string& name) const
{
    for (const Ref<Layer>& l : sublayers_)
        if (l->name_ == name)
            return l.get();
    return nullptr;
}

std::vector<Layer*> Layer::sublayersInDrawingOrder() const
{
    std::vector<Layer*> order;
    order.reserve(sublayers_.size());
    for (const Ref<Layer>& l : sublayers_)
        order.push_back(l.get());
    std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->zPosition_ < b->zPosition_; });
    return order;
}

// Display and layout

void Layer::setNeedsDisplay() { needsDisplay_ = true; }

void Layer::displayIfNeeded()
{
    if (needsDisplay_)
        display();
}

bool Layer::drawsContent() const
{
    LayerDelegate* d = delegate();
    return d && d->drawsLayer(*this);
}

void Layer::drawInContext(DrawingContext& context)
{
    if (LayerDelegate* d = delegate())
        d->drawLayer(*this, context);
}

bool Layer::drawInVectorContext(DrawingContext& context)
{
    LayerDelegate* d = delegate();
    return d && d->drawLayerInVectorContext(*this, context);
}

void Layer::display()
{
    needsDisplay_ = false;
    if (!drawsContent())
        return;
    Rect b = bounds_.standardized();
    if (b.isEmpty()) {
        contents_ = nullptr;
        return;
    }
    BitmapContext context(b.size, contentsScale_);
    context.translate(-b.origin.x, -b.origin.y);
    drawInContext(context);
    contents_ = context.makeImage();
}

void Layer::setNeedsLayout() { needsLayout_ = true; }

void Layer::layoutIfNeeded()
{
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSublayers();
    }
    // Copy: layout may add or remove sublayers.
    std::vector<Ref<Layer>> subs = sublayers_;
    for (const Ref<Layer>& l : subs)
        l->layoutIfNeeded();
}

void Layer::layoutSublayers()
{
    if (LayerDelegate* d = delegate())
        d->layoutSublayers(*this);
}

// Coordinates

AffineTransform Layer::transformToSuperlayer() const
{
    Point anchor{bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
                 bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
    AffineTransform t = AffineTransform::translation(-anchor.x, -anchor.y)
                            .concatenated(transform_)
                            .concatenated(AffineTransform::translation(position_.x, position_.y));
    if (Layer* super = superlayer(); super && !super->sublayerTransform_.isIdentity()) {
        // The superlayer's sublayer transform works around its anchor point.
        Point superAnchor{super->bounds_.origin.x + super->anchorPoint_.x * super->bounds_.size.width,
                          super->bounds_.origin.y + super->anchorPoint_.y * super->bounds_.size.height};
        t = t.concatenated(AffineTransform::translation(-superAnchor.x, -superAnchor.y))
                .concatenated(super->sublayerTransform_)
                .concatenated(AffineTransform::translation(superAnchor.x, superAnchor.y));
    }
    return t;
}

namespace {

// This layer's space to its root's.
AffineTransform toRoot(const Layer* layer)
{
    AffineTransform t;
    for (const Layer* l = layer; l && l->superlayer(); l = l->superlayer())
        t = t.concatenated(l->transformToSuperlayer());
    return t;
}

} // namespace

Point Layer::convertPointToLayer(Point p, const Layer* other) const
{
    Point inRoot = toRoot(this).apply(p);
    return other ? toRoot(other).inverted().apply(inRoot) : inRoot;
}

Point Layer::convertPointFromLayer(Point p, const Layer* other) const
{
    Point inRoot = other ? toRoot(other).apply(p) : p;
    return toRoot(this).inverted().apply(inRoot);
}

Rect Layer::convertRectToLayer(const Rect& r, const Layer* other) const
{
    AffineTransform t = toRoot(this);
    if (other)
        t = t.concatenated(toRoot(other).inverted());
    return t.apply(r);
}

Rect Layer::convertRectFromLayer(const Rect& r, const Layer* other) const
{
    AffineTransform t = other ? toRoot(other) : AffineTransform{};
    t = t.concatenated(toRoot(this).inverted());
    return t.apply(r);
}

bool Layer::containsPoint(Point p) const { return bounds_.standardized().contains(p); }

Layer* Layer::hitTest(Point p)
{
    if (hidden_ || opacity_ <= 0)
        return nullptr;
    Point local = transformToSuperlayer().inverted().apply(p);
    bool inside = containsPoint(local);
    if (masksToBounds_ && !inside)
        return nullptr;
    std::vector<Layer*> order = sublayersInDrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(local))
            return hit;
    return inside ? this : nullptr;
}

// Animations

std::optional<AnimatableValue> Layer::valueForKeyPath(const std::string& key) const
{
    if (key == "bounds") return bounds_;
    if (key == "position") return position_;
    if (key == "opacity") return opacity_;
    if (key == "contentsRect") return contentsRect_;
    if (key == "transform") return transform_;
    if (key == "sublayerTransform") return sublayerTransform_;
    if (key == "backgroundColor") return backgroundColor_;
    if (key == "zPosition") return zPosition_;
    return std::nullopt;
}

void Layer::applyAnimatedValue(const std::string& key, const AnimatableValue& v)
{
    if (key == "bounds" && std::holds_alternative<Rect>(v)) bounds_ = std::get<Rect>(v);
    else if (key == "position" && std::holds_alternative<Point>(v)) position_ = std::get<Point>(v);
    else if (key == "opacity" && std::holds_alternative<double>(v)) opacity_ = std::clamp(std::get<double>(v), 0.0, 1.0);
    else if (key == "contentsRect" && std::holds_alternative<Rect>(v)) contentsRect_ = std::get<Rect>(v);
    else if (key == "transform" && std::holds_alternative<AffineTransform>(v)) transform_ = std::get<AffineTransform>(v);
    else if (key == "sublayerTransform" && std::holds_alternative<AffineTransform>(v)) sublayerTransform_ = std::get<AffineTransform>(v);
    else if (key == "backgroundColor" && std::holds_alternative<RGBAColor>(v)) backgroundColor_ = std::get<RGBAColor>(v);
    else if (key == "zPosition" && std::holds_alternative<double>(v)) zPosition_ = std::get<double>(v);
}

namespace {
const char* const animatableKeys[] = {"bounds", "position", "opacity", "contentsRect",
                                      "transform", "sublayerTransform", "backgroundColor", "zPosition"};
}

void Layer::addAnimation(Ref<Animation> animation, const std::string& key)
{
    if (!animation)
        return;
    // Missing end values are the model's: animations show a change that has
    // already been made.
    Ref<Layer> shown = presentation();
    for (const char* k : animatableKeys) {
        if (auto v = valueForKeyPath(k))
            animation->fillMissingValue(k, *v, false);
        // and missing start values are what shows now.
        if (auto v = shown->valueForKeyPath(k))
            animation->fillMissingValue(k, *v, true);
    }
    removeAnimationForKey(key);
    double duration = animation->duration > 0 ? animation->duration : Transaction::animationDuration();
    animations_.push_back({key, RunningAnimation{animation, currentMediaTime() + animation->delay, duration,
                                                 Transaction::retainCompletion()}});
    AnimationTimer::track(*this);
}

Animation* Layer::animationForKey(const std::string& key) const
{
    for (const auto& [k, running] : animations_)
        if (k == key)
            return running.animation.get();
    return nullptr;
}

void Layer::finishAnimation(RunningAnimation& running, bool finished)
{
    if (running.reported)
        return;
    running.reported = true;
    Ref<Layer> keepAlive(this);
    if (running.animation->completion)
        running.animation->completion(finished);
    if (running.transactionDone)
        std::exchange(running.transactionDone, nullptr)();
}

void Layer::removeAnimationForKey(const std::string& key)
{
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.first == key; });
    if (it == animations_.end())
        return;
    RunningAnimation running = std::move(it->second);
    animations_.erase(it);
    bool finished = currentMediaTime() >= running.beginTime + running.duration;
    finishAnimation(running, finished);
}

void Layer::removeAllAnimations()
{
    while (!animations_.empty())
        removeAnimationForKey(animations_.front().first);
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& a : animations_)
        keys.push_back(a.first);
    return keys;
}

bool Layer::stepAnimations()
{
    double now = currentMediaTime();
    std::vector<RunningAnimation> done;
    for (auto it = animations_.begin(); it != animations_.end();) {
        RunningAnimation& running = it->second;
        if (now >= running.beginTime + running.duration && running.animation->removedOnCompletion) {
            done.push_back(std::move(running));
            it = animations_.erase(it);
            continue;
        }
        if (now >= running.beginTime + running.duration)
            finishAnimation(running, true);  // kept on screen, but finished
        ++it;
    }
    for (RunningAnimation& running : done)
        finishAnimation(running, true);
    return std::any_of(animations_.begin(), animations_.end(), [now](const auto& a) {
        return now < a.second.beginTime + a.second.duration;
    });
}

Ref<Layer> Layer::makePresentationCopy() const
{
    auto copy = make<Layer>();
    copyPropertiesTo(*copy);
    return copy;
}

void Layer::copyPropertiesTo(Layer& c) const
{
    c.name_ = name_;
    c.bounds_ = bounds_;
    c.position_ = position_;
    c.anchorPoint_ = anchorPoint_;
    c.zPosition_ = zPosition_;
    c.transform_ = transform_;
    c.sublayerTransform_ = sublayerTransform_;
    c.hidden_ = hidden_;
    c.opacity_ = opacity_;
    c.backgroundColor_ = backgroundColor_;
    c.borderWidth_ = borderWidth_;
    c.borderColor_ = borderColor_;
    c.cornerRadius_ = cornerRadius_;
    c.masksToBounds_ = masksToBounds_;
    c.mask_ = mask_;
    c.shadowOpacity_ = shadowOpacity_;
    c.shadowRadius_ = shadowRadius_;
    c.shadowOffset_ = shadowOffset_;
    c.shadowColor_ = shadowColor_;
    c.shadowPath_ = shadowPath_;
    c.contents_ = contents_;
    c.contentsScale_ = contentsScale_;
    c.contentsRect_ = contentsRect_;
    c.contentsGravity_ = contentsGravity_;
    c.delegate_ = delegate_;
}

Ref<Layer> Layer::presentation() const
{
    Ref<Layer> copy = makePresentationCopy();
    double now = currentMediaTime();
    for (const auto& [key, running] : animations_) {
        double t = now - running.beginTime;
        if (t < 0)
            continue;  // not started: the model value shows
        if (t >= running.duration && !running.animation->fillsForwards)
            continue;
        t = std::min(t, running.duration);
        for (const char* k : animatableKeys)
            if (auto v = running.animation->valueAt(k, t, running.duration))
                copy->applyAnimatedValue(k, *v);
    }
    return copy;
}

} // namespace zk
