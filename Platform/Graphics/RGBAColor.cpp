#include "Platform/Graphics/RGBAColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

namespace zk {

namespace {
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}

RGBAColor RGBAColor::fromHSB(double hue, double saturation, double brightness, double alpha)
{
    double h = hue - std::floor(hue);
    double s = clamp01(saturation), v = clamp01(brightness);
    double sector = h * 6;
    int i = static_cast<int>(sector) % 6;
    double f = sector - std::floor(sector);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
    }
}

RGBAColor RGBAColor::fromHex(const char* hex)
{
    if (!hex || hex[0] != '#')
        return {};
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8)
        return {};
    unsigned components[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char digits[3] = {hex[1 + 2 * i], hex[2 + 2 * i], 0};
        char* end = nullptr;
        components[i] = static_cast<unsigned>(std::strtoul(digits, &end, 16));
        if (end != digits + 2)
            return {};
    }
    return {components[0] / 255.0, components[1] / 255.0, components[2] / 255.0, components[3] / 255.0};
}

std::array<double, 3> RGBAColor::hsb() const
{
    double mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    double delta = mx - mn;
    double h = 0;
    if (delta > 0) {
        if (mx == red)
            h = std::fmod((green - blue) / delta, 6.0);
        else if (mx == green)
            h = (blue - red) / delta + 2;
        else
            h = (red - green) / delta + 4;
        h /= 6;
        if (h < 0)
            h += 1;
    }
    return {h, mx > 0 ? delta / mx : 0, mx};
}

RGBAColor RGBAColor::withBrightnessScaledBy(double factor) const
{
    auto [h, s, v] = hsb();
    return fromHSB(h, s, clamp01(v * factor), alpha);
}

RGBAColor RGBAColor::blended(const RGBAColor& o, double f) const
{
    auto mix = [f](double a, double b) { return a + (b - a) * f; };
    return {mix(red, o.red), mix(green, o.green), mix(blue, o.blue), mix(alpha, o.alpha)};
}

unsigned RGBAColor::premultipliedARGB() const
{
    double a = clamp01(alpha);
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(clamp01(v) * 255)); };
    return byte(a) << 24 | byte(red * a) << 16 | byte(green * a) << 8 | byte(blue * a);
}

} // namespace zk
