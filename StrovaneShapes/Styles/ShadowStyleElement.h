#pragma once
// Whether and how a graphic casts a shadow: its colour, offset, blur
// (fuzziness), and whether it lies directly beneath its graphic or beneath
// the whole layer, or inside the graphic. Written under "shadow" of a
// graphic's "Style" dictionary.

#include "StrovaneShapes/Styles/StyleElement.h"

namespace zk {

enum DTShadowType : uint64_t {
    DTShadowNone = 0,
    DTShadowBelowObject = 1,
    DTShadowBelowLayer = 2,
    DTShadowInner = 3,
};

class ShadowStyleElement final : public ColorStyleElement {
public:
    ShadowStyleElement();
    ShadowStyleElement(const ShadowStyleElement&) = default;
    Ref<StyleElement> copy() const override;

    Point shadowVector() const { return shadowVector_; }
    double fuzziness() const { return fuzziness_; }
    bool innerShadow() const { return innerShadow_; }
    bool drawImmediatelyBeneath() const { return drawImmediatelyBeneath_; }
    DTShadowType shadowType() const;
    bool draws() const override;
    int64_t changeType() const override { return GraphicChangeShadow; }

    Ref<ShadowStyleElement> styleWithInnerShadow(bool inner) const;
    Ref<ShadowStyleElement> styleWithShadowVector(Point vector) const;
    Ref<ShadowStyleElement> styleWithFuzziness(double fuzziness) const;
    Ref<ShadowStyleElement> styleWithShadowType(uint64_t type) const;

    void setShadowVector(Point vector);
    void setFuzziness(double fuzziness);
    void setDrawImmediatelyBeneath(bool beneath);
    void setInnerShadow(bool inner);

    // The graphic's drawing bounds grown by the blur when the shadow draws.
    Rect shadowFrameWithoutVector() const;
    // How far the shadow reaches beyond the bounds, as a zero or negative
    // inset.
    double shadowInsetFromBounds() const;

    uint64_t hash() const override;
    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    std::optional<std::string> shortHumanReadableDescription(uint64_t filter) const override;
    void addStyle(uint64_t filter, ValueDictionary& dictionary) const override;
    ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                               const StyleElement* defaultElement) const override;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

private:
    Point shadowVector_{0, 2};
    double fuzziness_ = 3.0;
    bool innerShadow_ = false;
    bool drawImmediatelyBeneath_ = false;
};

} // namespace zk
