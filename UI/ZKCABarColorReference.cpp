#include "UI/ZKCABarColorReference.h"

#include "Platform/Graphics/DrawingContext.h"
#include "UI/ZKUIAppearance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk {

namespace {

std::string hexForValue(double value)
{
    static const char digits[] = "0123456789ABCDEF";
    long v = std::lround(std::clamp(value, 0.0, 1.0) * 255);
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

std::string hexForColor(const double* rgb) { return hexForValue(rgb[0]) + hexForValue(rgb[1]) + hexForValue(rgb[2]); }

// The hue-saturation-brightness constructor takes components above 1 as 1.
RGBAColor fromHSB(double h, double s, double b, double a)
{
    return RGBAColor::fromHSB(h, std::min(s, 1.0), std::min(b, 1.0), std::min(a, 1.0));
}

// Source over an opaque destination.
RGBAColor compositeOver(const RGBAColor& source, const RGBAColor& destination)
{
    double a = source.alpha;
    auto mix = [a](double s, double d) { return s * a + d * (1 - a); };
    double alpha = a + destination.alpha * (1 - a);
    return {mix(source.red, destination.red), mix(source.green, destination.green), mix(source.blue, destination.blue), alpha};
}

constexpr double desaturationFactor = static_cast<double>(0.8f);
constexpr double desaturationGrey = static_cast<double>(0.7f);
constexpr double groupFillAlpha = static_cast<double>(0.35f);

} // namespace

void ZKCABarColorReference::setFillColor(const RGBAColor& c) { values_ = {c.red, c.green, c.blue, c.alpha, values_[4], values_[5], values_[6], values_[7]}; }

void ZKCABarColorReference::setStrokeColor(const RGBAColor& c)
{
    values_[4] = c.red, values_[5] = c.green, values_[6] = c.blue, values_[7] = c.alpha;
}

void ZKCABarColorReference::setColorsOnContext(DrawingContext& context) const
{
    context.setFillColor(fillColor());
    context.setStrokeColor(strokeColor());
}

size_t ZKCABarColorReference::hash() const
{
    uint64_t bits = 0;
    std::memcpy(&bits, &values_[0], sizeof bits);
    return static_cast<size_t>(bits);
}

std::string ZKCABarColorReference::description() const
{
    return "<fill:" + hexForColor(&values_[0]) + " " + std::to_string(static_cast<int>(values_[3] * 100)) + "%, stroke:" +
           hexForColor(&values_[4]) + " " + std::to_string(static_cast<int>(values_[7] * 100)) + "%";
}

RGBAColor generateStrokeOSColorForFillOSColor(const RGBAColor& fill)
{
    auto [h, s, v] = fill.hsb();
    return fromHSB(h, s, v * ZKUIAppearance::appearance().outlineReducedBrightnessPercentage, fill.alpha);
}

RGBAColor generateCompletionOSColorForFillOSColor(const RGBAColor& fill)
{
    auto [h, s, v] = fill.hsb();
    return fromHSB(h, s * 1.5, v * 0.7, fill.alpha);
}

RGBAColor desaturateColor(const RGBAColor& color)
{
    auto [h, s, v] = color.hsb();
    RGBAColor paler = fromHSB(h, s * desaturationFactor, v * desaturationFactor, color.alpha * 0.5);
    return compositeOver(paler, {desaturationGrey, desaturationGrey, desaturationGrey, 1});
}

ZKBarColors barColorsForStyle(const std::optional<RGBAColor>& styleFill, const std::optional<RGBAColor>& styleStroke,
                              const std::optional<RGBAColor>& styleCompletion, bool strokeBarOutlines, bool desaturated,
                              bool tintAsGroup)
{
    RGBAColor fill = styleFill.value_or(RGBAColor::clear());
    RGBAColor stroke = fill;
    if (strokeBarOutlines) {
        stroke = styleStroke.value_or(RGBAColor::clear());
        if (stroke.alpha == 0)
            stroke = generateStrokeOSColorForFillOSColor(fill);
    }
    RGBAColor completion = styleCompletion.value_or(RGBAColor::clear());
    if (completion.alpha == 0)
        completion = generateCompletionOSColorForFillOSColor(fill);
    if (desaturated) {
        fill = desaturateColor(fill);
        stroke = desaturateColor(stroke);
        completion = desaturateColor(completion);
    }
    if (tintAsGroup) {
        auto [h, s, v] = fill.hsb();
        double tinted = s + (1 - s) * 0.5;
        fill = fromHSB(h, tinted, v, groupFillAlpha);
        stroke = strokeBarOutlines ? fromHSB(h, tinted, v * 0.5, 0.5) : fill;
    }
    return {fill, stroke, completion};
}

} // namespace zk
