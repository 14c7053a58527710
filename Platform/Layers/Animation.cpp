#include "Platform/Layers/Animation.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

double mix(double a, double b, double f) { return a + (b - a) * f; }

struct Interpolator {
    double f;
    AnimatableValue operator()(double a, double b) const { return mix(a, b, f); }
    AnimatableValue operator()(Point a, Point b) const { return Point{mix(a.x, b.x, f), mix(a.y, b.y, f)}; }
    AnimatableValue operator()(const Rect& a, const Rect& b) const
    {
        return Rect(mix(a.origin.x, b.origin.x, f), mix(a.origin.y, b.origin.y, f), mix(a.size.width, b.size.width, f),
                    mix(a.size.height, b.size.height, f));
    }
    AnimatableValue operator()(const RGBAColor& a, const RGBAColor& b) const { return a.blended(b, f); }
    AnimatableValue operator()(const AffineTransform& a, const AffineTransform& b) const
    {
        return AffineTransform{mix(a.a, b.a, f), mix(a.b, b.b, f), mix(a.c, b.c, f),
                               mix(a.d, b.d, f), mix(a.tx, b.tx, f), mix(a.ty, b.ty, f)};
    }
    template <class A, class B>
    AnimatableValue operator()(const A&, const B& b) const { return b; }
};

// The cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1),
// solved for x by bisection (monotone in x for these control points).
double bezierTiming(double x1, double y1, double x2, double y2, double t)
{
    auto coord = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return coord(y1, y2, s);
}

} // namespace

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double fraction)
{
    return std::visit(Interpolator{fraction}, from, to);
}

double applyTiming(TimingFunction function, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (function) {
    case TimingFunction::Linear: return t;
    case TimingFunction::EaseIn: return bezierTiming(0.42, 0, 1, 1, t);
    case TimingFunction::EaseOut: return bezierTiming(0, 0, 0.58, 1, t);
    case TimingFunction::EaseInEaseOut: return bezierTiming(0.42, 0, 0.58, 1, t);
    }
    return t;
}

std::optional<AnimatableValue> BasicAnimation::valueAt(const std::string& path, double t, double totalDuration) const
{
    if (path != keyPath || !fromValue || !toValue)
        return std::nullopt;
    double fraction = totalDuration > 0 ? t / totalDuration : 1;
    return interpolate(*fromValue, *toValue, applyTiming(timing, fraction));
}

void BasicAnimation::fillMissingValue(const std::string& path, const AnimatableValue& value, bool from)
{
    if (path != keyPath)
        return;
    std::optional<AnimatableValue>& slot = from ? fromValue : toValue;
    if (!slot)
        slot = value;
}

std::optional<AnimatableValue> AnimationGroup::valueAt(const std::string& path, double t, double totalDuration) const
{
    for (const Ref<BasicAnimation>& a : animations) {
        double own = a->duration > 0 ? std::min(a->duration, totalDuration) : totalDuration;
        double local = std::min(std::max(t - a->delay, 0.0), own);
        if (auto v = a->valueAt(path, local, own))
            return v;
    }
    return std::nullopt;
}

void AnimationGroup::fillMissingValue(const std::string& path, const AnimatableValue& value, bool from)
{
    for (const Ref<BasicAnimation>& a : animations)
        a->fillMissingValue(path, value, from);
}

} // namespace zk
