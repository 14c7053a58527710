#pragma once
// Colours as style elements keep them: the colour holder DTColorStorage (a
// colour with its hash, opacity and property-list form worked out once and
// shared by every element copy that holds it), and the colour operations
// the elements use: the property-list form, conversion of greys to RGB,
// similarity and display names.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

// Equal model, components and alpha; two absent colours are equal too.
bool colorsEqual(const Color* a, const Color* b);
inline bool colorsEqual(const Ref<Color>& a, const Ref<Color>& b) { return colorsEqual(a.get(), b.get()); }

// A grey becomes the RGB colour with red, green and blue equal to its white
// level and the same alpha; other colours are answered unchanged.
Ref<Color> colorInRGB(const Ref<Color>& color);

// The property-list form: {"w": "0.5"} for a grey, {"r", "g", "b"} for an
// RGB colour and {"h", "s", "v"} for hue, saturation and brightness, each
// component the shortest text that reads back to the same number, with "a"
// only when the alpha is not 1. Opaque black in the white model is
// {"w": "0"}. The same colour always gives the same dictionary.
Value colorPropertyList(const Color& color);
// The colour of such a dictionary (texts or numbers, clamped to 0...1), or
// null when it names no model.
Ref<Color> colorFromPropertyList(const Value& plist);

// Equal colours share the hash: the model number (0 grey, 1 RGB) followed
// by one byte per component and one for the alpha, each the nearest whole
// number to the component times 255.
uint64_t colorHashFor(const Color& color);
bool isColorOpaque(const Color& color);

// Whether two colours look alike: RGB components and alpha within 0.02.
bool isSimilarToColor(const Color* a, const Color* b);
// The name of the closest colour of a small list of named colours.
std::string similarColorName(const Color* color);

class DTColorStorage final : public RefCounted {
public:
    // The storage of a colour's property-list form: a pattern colour ("png"
    // or "tiff" image data of its 8 x 8 sample) keeps its form as read, so
    // that it is written back unchanged; any other form is read as a colour.
    static Ref<DTColorStorage> fromPropertyList(const Value& plist);

    explicit DTColorStorage(Ref<Color> color);
    // The representation argument is not kept: the form is always derived
    // from the stored colour.
    DTColorStorage(Ref<Color> color, const Value& representation);

    const Ref<Color>& color() const { return color_; }
    const Value& representation() const;
    uint64_t colorHash() const;
    // 2 when the colour is opaque, 1 when not.
    uint64_t colorOpaqueValue() const;
    double alpha() const { return color_ ? color_->alpha() : patternRepresentation_ ? 1 : 0; }
    bool isPattern() const { return patternRepresentation_.has_value(); }

private:
    Ref<Color> color_;
    std::optional<Value> patternRepresentation_;
    mutable uint64_t colorHash_ = 0;
    mutable bool hashKnown_ = false;
    mutable uint64_t colorOpaqueValue_ = 0;
    mutable std::optional<Value> representation_;
};

} // namespace zk
