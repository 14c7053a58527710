#include "Ravlet/API/VAColor.h"

#include "Ravlet/API/NumberText.h"

#include <algorithm>
#include <cmath>

namespace zk::Ravlet {

Ref<VAColor> VAColor::colorWithRed(double red, double green, double blue, double alpha)
{
    return make<VAColor>(VAColorSpace::RGB, red, green, blue, alpha);
}

Ref<VAColor> VAColor::colorWithHue(double hue, double saturation, double brightness, double alpha)
{
    return make<VAColor>(VAColorSpace::HSB, hue, saturation, brightness, alpha);
}

Ref<VAColor> VAColor::colorWithWhite(double white, double alpha)
{
    return make<VAColor>(VAColorSpace::White, white, 0, 0, alpha);
}

VAColor::RGB VAColor::rgb() const
{
    switch (space_) {
    case VAColorSpace::RGB:
        return {c0_, c1_, c2_};
    case VAColorSpace::White:
        return {c0_, c0_, c0_};
    case VAColorSpace::HSB: {
        // The hexcone model, hue as a fraction of a turn.
        double h = c0_ - std::floor(c0_);
        double s = c1_, v = c2_;
        double sector = h * 6;
        int i = int(std::floor(sector)) % 6;
        double f = sector - std::floor(sector);
        double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
        }
    }
    default:
        return {0, 0, 0};
    }
}

double VAColor::redComponent() const { return rgb().r; }
double VAColor::greenComponent() const { return rgb().g; }
double VAColor::blueComponent() const { return rgb().b; }

double VAColor::whiteComponent() const
{
    if (space_ == VAColorSpace::White)
        return c0_;
    RGB c = rgb();
    return (c.r + c.g + c.b) / 3;
}

double VAColor::brightnessComponent() const
{
    if (space_ == VAColorSpace::HSB)
        return c2_;
    RGB c = rgb();
    return std::max({c.r, c.g, c.b});
}

double VAColor::saturationComponent() const
{
    if (space_ == VAColorSpace::HSB)
        return c1_;
    RGB c = rgb();
    double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return mx > 0 ? (mx - mn) / mx : 0;
}

double VAColor::hueComponent() const
{
    if (space_ == VAColorSpace::HSB)
        return c0_;
    RGB c = rgb();
    double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    double d = mx - mn;
    if (!(d > 0))
        return 0;
    double h;
    if (mx == c.r)
        h = (c.g - c.b) / d;
    else if (mx == c.g)
        h = 2 + (c.b - c.r) / d;
    else
        h = 4 + (c.r - c.g) / d;
    h /= 6;
    return h < 0 ? h + 1 : h;
}

Ref<VAColor> VAColor::blendedColorWithFraction(double fraction, const VAColor& ofColor) const
{
    auto hasRGB = [](VAColorSpace s) {
        return s == VAColorSpace::RGB || s == VAColorSpace::White || s == VAColorSpace::HSB;
    };
    if (!hasRGB(space_) || !hasRGB(ofColor.space_))
        return nullptr;
    double f = std::clamp(fraction, 0.0, 1.0);
    RGB a = rgb(), b = ofColor.rgb();
    auto mix = [f](double x, double y) { return x * (1 - f) + y * f; };
    return colorWithRed(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(alpha_, ofColor.alpha_));
}

std::string VAColor::generateSource() const
{
    double alpha = alpha_;
    std::string suffix = alpha == 1.0 ? "" : ", " + shortestDoubleText(alpha);
    auto t = [](double d) { return shortestDoubleText(d); };
    switch (space_) {
    case VAColorSpace::HSB:
        return "Color.HSB(" + t(c0_) + ", " + t(c1_) + ", " + t(c2_) + suffix + ")";
    case VAColorSpace::White:
        if (c0_ == 0.0 && alpha == 1.0)
            return "Color.black";
        if (c0_ == 1.0 && alpha == 1.0)
            return "Color.white";
        return "Color.White(" + t(c0_) + suffix + ")";
    case VAColorSpace::RGB:
        return "Color.RGB(" + t(c0_) + ", " + t(c1_) + ", " + t(c2_) + suffix + ")";
    default:
        return "Color.clear /* no support for creating named or pattern colors */";
    }
}

} // namespace zk::Ravlet
