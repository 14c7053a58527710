#pragma once
// A device colour for drawing: red, green, blue and alpha from 0 to 1, not
// premultiplied. Styles keep their colours as `Color` objects in the model
// they were given; drawing code converts to this plain value once.

#include <array>

namespace zk {

struct RGBAColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static RGBAColor white(double w, double alpha = 1) { return {w, w, w, alpha}; }
    static RGBAColor clear() { return {0, 0, 0, 0}; }
    // Hue, saturation and brightness from 0 to 1 (hue 1 is hue 0 again).
    static RGBAColor fromHSB(double hue, double saturation, double brightness, double alpha = 1);
    // "#rrggbb" or "#rrggbbaa"; black for anything else.
    static RGBAColor fromHex(const char* hex);

    // {hue, saturation, brightness}; hue 0 for greys.
    std::array<double, 3> hsb() const;
    RGBAColor withAlpha(double a) const { return {red, green, blue, a}; }
    // The same hue and saturation with the brightness multiplied by `factor`
    // (clamped to 0...1).
    RGBAColor withBrightnessScaledBy(double factor) const;
    // `fraction` of the way from this colour to `other` (alpha included).
    RGBAColor blended(const RGBAColor& other, double fraction) const;
    // Luma (Rec. 601), for choosing a readable text colour over a fill.
    double luminance() const { return 0.299 * red + 0.587 * green + 0.114 * blue; }
    // 0xAARRGGBB, premultiplied, as bitmaps store a pixel.
    unsigned premultipliedARGB() const;

    friend bool operator==(const RGBAColor&, const RGBAColor&) = default;
};

} // namespace zk
