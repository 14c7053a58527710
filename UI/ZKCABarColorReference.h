#pragma once
// A fill and a stroke colour as eight numbers (fill red, green, blue,
// alpha, then the stroke's), compared and hashed by value: the key of the
// process-wide caches of bar and line images. A reference is not changed
// once used as a key; drawing code makes a fresh one for each look.
//
// Also here: how stroke and completion colours are derived from a fill, the
// desaturation of comparison bars and the tint of group bars.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/RGBAColor.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace zk {

class DrawingContext;

class ZKCABarColorReference final : public RefCounted {
public:
    ZKCABarColorReference() = default;  // transparent black fill and stroke
    explicit ZKCABarColorReference(const std::array<double, 8>& values) : values_(values) {}

    const std::array<double, 8>& values() const { return values_; }
    RGBAColor fillColor() const { return {values_[0], values_[1], values_[2], values_[3]}; }
    RGBAColor strokeColor() const { return {values_[4], values_[5], values_[6], values_[7]}; }
    void setFillColor(const RGBAColor& color);
    void setStrokeColor(const RGBAColor& color);
    void setColorsOnContext(DrawingContext& context) const;

    // All eight values equal (a NaN is equal to nothing).
    bool isEqual(const ZKCABarColorReference& other) const { return values_ == other.values_; }
    // The bit pattern of the fill's red value.
    size_t hash() const;
    // A new reference with the same values.
    Ref<ZKCABarColorReference> mutableCopy() const { return make<ZKCABarColorReference>(values_); }
    // "<fill:RRGGBB nn%, stroke:RRGGBB nn%"
    std::string description() const;

private:
    std::array<double, 8> values_{};
};

// Hash and equality by value, for the image caches.
struct ZKCABarColorReferenceHash {
    size_t operator()(const Ref<ZKCABarColorReference>& r) const { return r->hash(); }
};
struct ZKCABarColorReferenceEqual {
    bool operator()(const Ref<ZKCABarColorReference>& a, const Ref<ZKCABarColorReference>& b) const
    {
        return a->isEqual(*b);
    }
};

// The outline for a fill: its brightness reduced by the appearance's factor.
RGBAColor generateStrokeOSColorForFillOSColor(const RGBAColor& fill);
// The finished part for a fill: saturation × 1.5, brightness × 0.7.
RGBAColor generateCompletionOSColorForFillOSColor(const RGBAColor& fill);
// Comparison bars: paler, half transparent, over light grey; always opaque.
RGBAColor desaturateColor(const RGBAColor& color);

struct ZKBarColors {
    RGBAColor fill;
    RGBAColor stroke;
    RGBAColor completion;
};

// The three colours of a bar from its style's values (absent ones read as
// clear), the outline setting, desaturation (comparison bars) and the group
// tint (group bars drawn in the tinted style).
ZKBarColors barColorsForStyle(const std::optional<RGBAColor>& styleFill, const std::optional<RGBAColor>& styleStroke,
                              const std::optional<RGBAColor>& styleCompletion, bool strokeBarOutlines, bool desaturated,
                              bool tintAsGroup);

} // namespace zk
