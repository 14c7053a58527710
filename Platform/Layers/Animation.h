#pragma once
// Explicit animations of layer properties. An animation changes what a
// layer's presentation shows over time, never the model value: a layer
// property keeps the value last set, while presentation() answers the value
// the animation gives at the main run loop's current time. Animations run
// on the main thread, stepped by timers of the main RunLoop, so a test moves
// them with RunLoop::advanceClock().

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zk {

// The values an animated property can take: opacity and positions along
// one axis (double), positions, rectangles, colours and transforms.
using AnimatableValue = std::variant<double, Point, Rect, RGBAColor, AffineTransform>;

// The value `fraction` (0...1) of the way between two values of one kind;
// `to` when the kinds differ.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double fraction);

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };
// Progress along the curve for the fraction of time gone (both 0...1).
double applyTiming(TimingFunction function, double t);

class Animation : public RefCounted {
public:
    // Seconds; 0 takes the transaction's duration (0.25 s outside one).
    double duration = 0;
    // Seconds after the animation is added before it starts.
    double delay = 0;
    TimingFunction timing = TimingFunction::EaseInEaseOut;
    // Keeps the final value shown once finished until the animation is
    // removed (only useful with removedOnCompletion false).
    bool fillsForwards = false;
    bool removedOnCompletion = true;
    // Called once on the main thread: finished is false when the animation
    // was removed before its end.
    std::function<void(bool finished)> completion;

    // The value the animation gives its key path at local time `t` seconds
    // (after the delay), or nothing for paths it does not animate.
    virtual std::optional<AnimatableValue> valueAt(const std::string& keyPath, double t, double totalDuration) const = 0;
    // Fills a missing from-value (`from` true) or to-value of `keyPath`.
    virtual void fillMissingValue(const std::string& keyPath, const AnimatableValue& value, bool from) {}
};

// From one value to another along one key path ("bounds", "position",
// "opacity", "contentsRect", "transform", "backgroundColor").
class BasicAnimation final : public Animation {
public:
    explicit BasicAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
    std::string keyPath;
    // Missing from-values start at the layer's presentation value when the
    // animation is added; missing to-values end at its model value.
    std::optional<AnimatableValue> fromValue;
    std::optional<AnimatableValue> toValue;

    std::optional<AnimatableValue> valueAt(const std::string& keyPath, double t, double totalDuration) const override;
    void fillMissingValue(const std::string& keyPath, const AnimatableValue& value, bool from) override;
};

// Several animations sharing one clock; the group's duration bounds theirs.
class AnimationGroup final : public Animation {
public:
    std::vector<Ref<BasicAnimation>> animations;

    std::optional<AnimatableValue> valueAt(const std::string& keyPath, double t, double totalDuration) const override;
    void fillMissingValue(const std::string& keyPath, const AnimatableValue& value, bool from) override;
};

} // namespace zk
