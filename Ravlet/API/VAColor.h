#pragma once
// Colours: immutable values in one colour space (RGB, white or HSB here),
// with every component readable in any space. Components are fractions
// 0...1, hue included.

#include "Ravlet/Runtime/ScriptClass.h"
#include "Ravlet/Runtime/Validatable.h"

#include <string>

namespace zk::Ravlet {

// Raw values as scripts see them through the ColorSpace enumeration.
enum class VAColorSpace : int64_t { RGB = 0, White = 1, CMYK = 2, HSB = 3, Pattern = 4, Named = 5 };

class VAColor : public zk::Object, public NativeClassProvider, public AlwaysValid {
    RVL_NATIVE_CLASS(VAColor, nullptr)
public:
    static Ref<VAColor> colorWithRed(double red, double green, double blue, double alpha);
    static Ref<VAColor> colorWithHue(double hue, double saturation, double brightness, double alpha);
    static Ref<VAColor> colorWithWhite(double white, double alpha);
    static Ref<VAColor> blackColor() { return colorWithWhite(0, 1); }
    static Ref<VAColor> darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
    static Ref<VAColor> lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
    static Ref<VAColor> whiteColor() { return colorWithWhite(1, 1); }
    static Ref<VAColor> grayColor() { return colorWithWhite(0.5, 1); }
    static Ref<VAColor> redColor() { return colorWithRed(1, 0, 0, 1); }
    static Ref<VAColor> greenColor() { return colorWithRed(0, 1, 0, 1); }
    static Ref<VAColor> blueColor() { return colorWithRed(0, 0, 1, 1); }
    static Ref<VAColor> cyanColor() { return colorWithRed(0, 1, 1, 1); }
    static Ref<VAColor> yellowColor() { return colorWithRed(1, 1, 0, 1); }
    static Ref<VAColor> magentaColor() { return colorWithRed(1, 0, 1, 1); }
    static Ref<VAColor> orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
    static Ref<VAColor> purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
    static Ref<VAColor> brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
    static Ref<VAColor> clearColor() { return colorWithWhite(0, 0); }

    VAColorSpace colorSpace() const { return space_; }
    double whiteComponent() const;
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;
    double alphaComponent() const { return alpha_; }
    // The RGB colour fraction of the way from this colour to the other
    // (the fraction clamped to 0...1); null when either colour has no RGB
    // form.
    Ref<VAColor> blendedColorWithFraction(double fraction, const VAColor& ofColor) const;

    // Script source that makes the colour again ("Color.RGB(1.0, 0.0, 0.0, 0.5)").
    std::string generateSource() const;

    VAColor(VAColorSpace space, double a, double b, double c, double alpha)
        : space_(space), c0_(a), c1_(b), c2_(c), alpha_(alpha)
    {
    }

private:
    struct RGB {
        double r, g, b;
    };
    RGB rgb() const;

    VAColorSpace space_;
    double c0_, c1_, c2_; // r g b, h s b, or white
    double alpha_;
};

} // namespace zk::Ravlet
