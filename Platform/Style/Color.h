#pragma once
// An immutable colour as styles carry it: components in one of three models
// (a grey level, red-green-blue, or hue-saturation-brightness) plus an
// alpha, each from 0 to 1. The model is kept as given, so a colour read from
// a file is written back in the form it came in.
//
// Colours are objects so that a Value can hold them (style attribute values
// are Values); equality is by model and components, never by identity.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <array>

namespace zk {

class Color final : public Object {
public:
    enum class Model { White, RGB, HSB };

    // `components` holds the model's values in order (white uses only the
    // first; the others are 0).
    Color(Model model, std::array<double, 3> components, double alpha);

    static Ref<Color> withWhite(double white, double alpha = 1);
    static Ref<Color> withRed(double red, double green, double blue, double alpha = 1);
    static Ref<Color> withHue(double hue, double saturation, double brightness, double alpha = 1);
    // Fully transparent black in the white model.
    static Ref<Color> clearColor();
    static Ref<Color> whiteColor();
    static Ref<Color> blackColor();

    Model model() const { return model_; }
    const std::array<double, 3>& components() const { return components_; }
    double alpha() const { return alpha_; }

    // The colour in red-green-blue, whatever its model.
    std::array<double, 3> rgbComponents() const;

    // Same model, same components, same alpha.
    bool isEqual(const Color& other) const;

    // {"white": w, "alpha": a}, {"red": r, "green": g, "blue": b, "alpha": a}
    // or {"hue": h, "saturation": s, "brightness": b, "alpha": a}.
    Value propertyListRepresentation() const;
    // Null with an error when the dictionary names no single model, or a
    // component is missing, not a number, or outside 0...1. A missing alpha
    // reads as 1.
    static Ref<Color> fromPropertyListRepresentation(const Value& plist, Error* error);

    // The colour a value holds, or null.
    static Ref<Color> fromValue(const Value& value);
    Value toValue() const { return Value(Ref<Object>(const_cast<Color*>(this))); }

private:
    Model model_;
    std::array<double, 3> components_;
    double alpha_;
};

} // namespace zk
