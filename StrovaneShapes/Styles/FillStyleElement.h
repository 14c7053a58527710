#pragma once
// How the inside of a graphic is painted: not at all, one colour, a linear
// or radial gradient of two or three colours, a stipple, squiggle or marker
// pattern, or a plastic surface; optionally with a blend mode and a filter
// of what lies behind the graphic. Written under "fill" of a graphic's
// "Style" dictionary.

#include "StrovaneShapes/Styles/StyleElement.h"

namespace zk {

enum FillType : uint64_t {
    FillTypeSolid = 1,
    FillTypeLinear = 2,
    FillTypeRadial = 3,
    FillTypeStipple = 4,
    FillTypeSquiggle = 5,
    FillTypePlastic = 6,
    FillTypeMarker = 7,
};

class FillStyleElement final : public PlasticStyleElement {
public:
    FillStyleElement();
    FillStyleElement(const FillStyleElement& other);
    Ref<StyleElement> copy() const override;

    static uint64_t defaultFillType() { return FillTypeSolid; }
    static Ref<Color> defaultVersion6GradientColor();
    static Ref<Color> defaultVersion6MiddleColor();
    static Ref<Color> defaultOldMiddleColor();
    static double oldDefaultGradientAngle() { return 0; }
    // Localized names; none for values outside the tables.
    static std::optional<std::string> blendModeName(int32_t mode);
    static std::optional<std::string> filterModeName(uint64_t mode);

    uint64_t fillType() const { return fillType_; }
    const Ref<DTColorStorage>& gradientColorStorage() const { return gradientColorStorage_; }
    const Ref<DTColorStorage>& middleColorStorage() const { return middleColorStorage_; }
    Ref<Color> gradientColor() const { return gradientColorStorage_->color(); }
    Ref<Color> middleColor() const { return middleColorStorage_->color(); }
    Point gradientCenter() const { return gradientCenter_; }
    double gradientAngle() const { return gradientAngle_; }
    bool tripleBlend() const { return tripleBlend_; }
    double middleFraction() const { return middleFraction_; }
    double stippleDensity() const { return stippleDensity_; }
    double stippleWidth() const { return stippleWidth_; }
    double squiggleSpacing() const { return squiggleSpacing_; }
    double squiggleWidth() const { return squiggleWidth_; }
    double markerWidth() const { return markerWidth_; }
    double markerOverlap() const { return markerOverlap_; }
    double crossHatchSize() const { return crossHatchSize_; }
    int32_t blendMode() const { return blendMode_; }
    uint64_t filterMode() const { return filterMode_; }
    int64_t blurRadius() const { return blurRadius_; }
    int64_t pixelateWidth() const { return pixelateWidth_; }
    double magnificationLevel() const { return magnificationLevel_; }

    // The stored colours that an editor's three swatches stand for.
    Ref<DTColorStorage> firstSwatchStorage() const;
    Ref<DTColorStorage> middleSwatchStorage() const;
    Ref<DTColorStorage> lastSwatchStorage() const;
    Ref<Color> firstSwatchColor() const { return firstSwatchStorage()->color(); }
    Ref<Color> middleSwatchColor() const { return middleSwatchStorage()->color(); }
    Ref<Color> lastSwatchColor() const { return lastSwatchStorage()->color(); }

    bool draws() const override;
    bool plastic() const override { return fillType_ == FillTypePlastic; }
    double plasticHighlightAngle() const override { return gradientAngle_; }
    bool isFillColorOpaque() const;
    bool isGradientColorOpaque() const;
    bool isMiddleColorOpaque() const;
    bool isOpaque() const;
    bool isUsingTripleBlend() const;

    Ref<FillStyleElement> styleWithDraws(bool draws) const;
    Ref<FillStyleElement> styleWithFillType(uint64_t type) const;
    Ref<FillStyleElement> styleWithTripleBlend(bool on) const;
    Ref<FillStyleElement> styleWithGradientColor(const Ref<Color>& color) const;
    Ref<FillStyleElement> styleWithMiddleColor(const Ref<Color>& color) const;
    Ref<FillStyleElement> styleWithGradientColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<FillStyleElement> styleWithMiddleColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<FillStyleElement> styleWithFirstSwatchColor(const Ref<Color>& color) const;
    Ref<FillStyleElement> styleWithLastSwatchColor(const Ref<Color>& color) const;
    Ref<FillStyleElement> styleWithFirstSwatchColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<FillStyleElement> styleWithLastSwatchColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<FillStyleElement> styleWithMiddleSwatchColor(const Ref<Color>& color) const;
    Ref<FillStyleElement> styleWithMiddleSwatchColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<FillStyleElement> styleWithGradientCenter(Point center) const;
    Ref<FillStyleElement> styleWithGradientAngle(double angle) const;
    Ref<PlasticStyleElement> styleWithPlasticHighlightAngle(double angle) const override;
    Ref<FillStyleElement> styleWithMiddleFraction(double value) const;
    Ref<FillStyleElement> styleWithStippleWidth(double value) const;
    Ref<FillStyleElement> styleWithStippleDensity(double value) const;
    Ref<FillStyleElement> styleWithMarkerOverlap(double value) const;
    Ref<FillStyleElement> styleWithMarkerWidth(double value) const;
    Ref<FillStyleElement> styleWithSquiggleWidth(double value) const;
    Ref<FillStyleElement> styleWithSquiggleSpacing(double value) const;
    Ref<FillStyleElement> styleWithCrossHatchSize(double value) const;
    Ref<FillStyleElement> styleWithMagnificationLevel(double value) const;
    Ref<FillStyleElement> styleWithBlurRadius(int64_t value) const;
    Ref<FillStyleElement> styleWithPixelateWidth(int64_t value) const;
    Ref<FillStyleElement> styleWithFilterMode(uint64_t value) const;
    Ref<FillStyleElement> styleWithBlendMode(int32_t value) const;

    void setFillType(uint64_t type) { fillType_ = type; }
    void setGradientColorStorage(const Ref<DTColorStorage>& storage);
    void setMiddleColorStorage(const Ref<DTColorStorage>& storage);
    void setGradientColor(const Ref<Color>& color);
    void setMiddleColor(const Ref<Color>& color);
    void setMiddleSwatchColor(const Ref<Color>& color);
    void setMiddleSwatchColorStorage(const Ref<DTColorStorage>& storage);
    void setTripleBlend(bool on);
    void setMiddleFraction(double value);
    void setGradientCenter(Point center);
    void setGradientAngle(double angle);
    void setStippleDensity(double value);
    void setStippleWidth(double value);
    void setSquiggleWidth(double value);
    void setSquiggleSpacing(double value);
    void setMarkerWidth(double value);
    void setMarkerOverlap(double value);
    void setCrossHatchSize(double value);
    void setBlurRadius(int64_t value);
    void setPixelateWidth(int64_t value);
    void setMagnificationLevel(double value);
    void setBlendMode(int32_t value);
    void setFilterMode(uint64_t value);

    uint64_t hash() const override;
    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    std::optional<std::string> shortHumanReadableDescription(uint64_t filter) const override;
    void addStyle(uint64_t filter, ValueDictionary& dictionary) const override;
    ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                               const StyleElement* defaultElement) const override;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

private:
    // 0x20, or 0x24 when the colours the gradient passes through differ in alpha.
    int64_t alphaRuleFlags() const;
    // 0x20 when the fill colour is fully opaque, else 0x24.
    int64_t patternFlags() const;
    template <class V, class Setter>
    Ref<FillStyleElement> changedCopy(V current, V value, Setter setter) const;

    uint64_t fillType_ = FillTypeSolid;
    Ref<DTColorStorage> gradientColorStorage_;
    Ref<DTColorStorage> middleColorStorage_;
    Point gradientCenter_;
    double gradientAngle_ = 90;
    bool tripleBlend_ = false;
    double middleFraction_ = 0.5;
    double stippleDensity_ = 0.5;
    double stippleWidth_ = 0.25;
    double squiggleSpacing_ = 8;
    double squiggleWidth_ = 5;
    double markerWidth_ = 14;
    double markerOverlap_ = double(0.8f);
    double crossHatchSize_ = 1;
    int32_t blendMode_ = 0;
    uint64_t filterMode_ = 0;
    int64_t blurRadius_ = 50;
    int64_t pixelateWidth_ = 8;
    double magnificationLevel_ = 1.25;
};

} // namespace zk
