#include "StrovaneShapes/Styles/FillStyleElement.h"

#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>

namespace zk {

namespace {

double f(double v) { return double(float(v)); }

const Ref<Color>& initialFillColor()
{
    static const Ref<Color> c = Color::withRed(1, 1, 1, 1);
    return c;
}
const Ref<Color>& initialGradientColor()
{
    static const Ref<Color> c = Color::withRed(f(0.2), f(0.2), f(0.2), 1);
    return c;
}
const Ref<Color>& initialMiddleColor()
{
    static const Ref<Color> c = Color::withRed(f(59.0 / 255), f(157.0 / 255), 1, 1);
    return c;
}

double alphaOf(const Ref<DTColorStorage>& s) { return s ? s->alpha() : 0; }

bool isGradientType(uint64_t t) { return t == FillTypeLinear || t == FillTypeRadial; }

} // namespace

Ref<Color> FillStyleElement::defaultVersion6GradientColor()
{
    static const Ref<Color> c = Color::withRed(f(170.0 / 255), f(170.0 / 255), f(170.0 / 255), 1);
    return c;
}

Ref<Color> FillStyleElement::defaultVersion6MiddleColor()
{
    static const Ref<Color> c = Color::withRed(f(145.0 / 255), f(234.0 / 255), f(150.0 / 255), 1);
    return c;
}

Ref<Color> FillStyleElement::defaultOldMiddleColor()
{
    static const Ref<Color> c = Color::withRed(f(0.2), 1, f(0.8), 1);
    return c;
}

std::optional<std::string> FillStyleElement::blendModeName(int32_t mode)
{
    static const char* names[] = {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "Dodge", "Burn",
                                  "Soft Light", "Hard Light", "Difference", "Exclusion", "Hue", "Saturation",
                                  "Color", "Luminosity"};
    if (mode >= 0 && mode <= 15)
        return strovaneLocalized(names[mode]);
    switch (mode) {
    case 25: return strovaneLocalized("XOR");
    case 26: return strovaneLocalized("Plus Darker");
    case 27: return strovaneLocalized("Plus Lighter");
    default: return std::nullopt;
    }
}

std::optional<std::string> FillStyleElement::filterModeName(uint64_t mode)
{
    static const char* names[] = {"None", "Blur", "Pixelate", "Magnify"};
    if (mode <= 3)
        return strovaneLocalized(names[mode]);
    return std::nullopt;
}

FillStyleElement::FillStyleElement()
    : gradientColorStorage_(make<DTColorStorage>(initialGradientColor())),
      middleColorStorage_(make<DTColorStorage>(initialMiddleColor()))
{
    storeDraws(true);
    storeColorStorage(make<DTColorStorage>(initialFillColor()));
}

// Every field but the drawing caches, which this model does not keep.
FillStyleElement::FillStyleElement(const FillStyleElement& other) = default;

Ref<StyleElement> FillStyleElement::copy() const
{
    return make<FillStyleElement>(*this);
}

// Swatches

Ref<DTColorStorage> FillStyleElement::firstSwatchStorage() const
{
    switch (fillType_) {
    case FillTypeStipple: return gradientColorStorage_;
    case FillTypeSquiggle:
    case FillTypeMarker: return middleColorStorage_;
    default: return colorStorage();
    }
}

Ref<DTColorStorage> FillStyleElement::middleSwatchStorage() const
{
    switch (fillType_) {
    case FillTypeSquiggle:
    case FillTypeMarker: return gradientColorStorage_;
    default: return middleColorStorage_;
    }
}

Ref<DTColorStorage> FillStyleElement::lastSwatchStorage() const
{
    switch (fillType_) {
    case FillTypeStipple:
    case FillTypeSquiggle:
    case FillTypeMarker: return colorStorage();
    case FillTypePlastic: return plasticHighlightStorage();
    default: return gradientColorStorage_;
    }
}

// Opacity

bool FillStyleElement::draws() const
{
    return !isOnArtboardLayer() && ColorStyleElement::draws();
}

bool FillStyleElement::isFillColorOpaque() const { return colorStorage() && colorStorage()->colorOpaqueValue() == 2; }
bool FillStyleElement::isGradientColorOpaque() const { return gradientColorStorage_->colorOpaqueValue() == 2; }
bool FillStyleElement::isMiddleColorOpaque() const { return middleColorStorage_->colorOpaqueValue() == 2; }

bool FillStyleElement::isOpaque() const
{
    if (!draws() || !isFillColorOpaque())
        return false;
    if ((isGradientType(fillType_) || fillType_ == FillTypeStipple) && !isGradientColorOpaque())
        return false;
    if (isGradientType(fillType_) && tripleBlend_ && !isMiddleColorOpaque())
        return false;
    return true;
}

bool FillStyleElement::isUsingTripleBlend() const
{
    return draws() && isGradientType(fillType_) && tripleBlend_;
}

int64_t FillStyleElement::alphaRuleFlags() const
{
    double fill = alphaOf(colorStorage());
    bool differs = fill != alphaOf(gradientColorStorage_) || (tripleBlend_ && fill != alphaOf(middleColorStorage_));
    return GraphicChangeDrawing | (differs ? GraphicChangeShadow : 0);
}

int64_t FillStyleElement::patternFlags() const
{
    return GraphicChangeDrawing | (alphaOf(colorStorage()) == 1 ? 0 : GraphicChangeShadow);
}

// Copy with change

template <class V, class Setter>
Ref<FillStyleElement> FillStyleElement::changedCopy(V current, V value, Setter setter) const
{
    if (value == current)
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    ((*copy).*setter)(value);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithDraws(bool drawsFlag) const
{
    Ref<StyleGraphic> g = graphic();
    if (g && g->isCanvasBackgroundGraphic())
        drawsFlag = true;
    Ref<ColorStyleElement> r = ColorStyleElement::styleWithDraws(drawsFlag);
    return Ref<FillStyleElement>(static_cast<FillStyleElement*>(r.get()));
}

Ref<FillStyleElement> FillStyleElement::styleWithFillType(uint64_t type) const
{
    if (type == fillType_)
        return selfRef(this);
    Ref<DTColorStorage> first = firstSwatchStorage(), middle = middleSwatchStorage(), last = lastSwatchStorage();
    if (fillType_ == FillTypePlastic)
        last = gradientColorStorage_;
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->fillType_ = type;
    Ref<FillStyleElement> r = copy->styleWithFirstSwatchColorStorage(first);
    r->setMiddleSwatchColorStorage(middle);
    if (type == FillTypePlastic)
        r->setGradientColorStorage(last);
    else
        r = r->styleWithLastSwatchColorStorage(last);
    return r;
}

Ref<FillStyleElement> FillStyleElement::styleWithTripleBlend(bool on) const
{
    return changedCopy(tripleBlend_, on, &FillStyleElement::setTripleBlend);
}

Ref<FillStyleElement> FillStyleElement::styleWithGradientColor(const Ref<Color>& c) const
{
    if (colorsEqual(c, gradientColor()))
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setGradientColor(c);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithMiddleColor(const Ref<Color>& c) const
{
    if (colorsEqual(c, middleColor()))
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setMiddleColor(c);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithGradientColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == gradientColorStorage_)
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setGradientColorStorage(s);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithMiddleColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == middleColorStorage_)
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setMiddleColorStorage(s);
    return copy;
}

namespace {

Ref<FillStyleElement> asFill(const Ref<ColorStyleElement>& e) { return Ref<FillStyleElement>(static_cast<FillStyleElement*>(e.get())); }
Ref<FillStyleElement> asFill(const Ref<PlasticStyleElement>& e) { return Ref<FillStyleElement>(static_cast<FillStyleElement*>(e.get())); }

} // namespace

Ref<FillStyleElement> FillStyleElement::styleWithFirstSwatchColor(const Ref<Color>& c) const
{
    if (colorsEqual(c, firstSwatchColor()))
        return selfRef(this);
    switch (fillType_) {
    case FillTypeStipple: return styleWithGradientColor(c);
    case FillTypeSquiggle:
    case FillTypeMarker: return styleWithMiddleColor(c);
    default: return asFill(styleWithColor(c));
    }
}

Ref<FillStyleElement> FillStyleElement::styleWithLastSwatchColor(const Ref<Color>& c) const
{
    if (colorsEqual(c, lastSwatchColor()))
        return selfRef(this);
    switch (fillType_) {
    case FillTypeStipple:
    case FillTypeSquiggle:
    case FillTypeMarker: return asFill(styleWithColor(c));
    case FillTypePlastic: return asFill(styleWithPlasticHighlightColor(c));
    default: return styleWithGradientColor(c);
    }
}

Ref<FillStyleElement> FillStyleElement::styleWithFirstSwatchColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == firstSwatchStorage())
        return selfRef(this);
    switch (fillType_) {
    case FillTypeStipple: return styleWithGradientColorStorage(s);
    case FillTypeSquiggle:
    case FillTypeMarker: return styleWithMiddleColorStorage(s);
    default: return asFill(styleWithColorStorage(s));
    }
}

Ref<FillStyleElement> FillStyleElement::styleWithLastSwatchColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == lastSwatchStorage())
        return selfRef(this);
    switch (fillType_) {
    case FillTypeStipple:
    case FillTypeSquiggle:
    case FillTypeMarker: return asFill(styleWithColorStorage(s));
    case FillTypePlastic: return asFill(styleWithPlasticHighlightStorage(s));
    default: return styleWithGradientColorStorage(s);
    }
}

Ref<FillStyleElement> FillStyleElement::styleWithMiddleSwatchColor(const Ref<Color>& c) const
{
    if (colorsEqual(c, middleSwatchColor()))
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setMiddleSwatchColor(c);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithMiddleSwatchColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == middleSwatchStorage())
        return selfRef(this);
    Ref<FillStyleElement> copy = copyOfElement(*this);
    copy->setMiddleSwatchColorStorage(s);
    return copy;
}

Ref<FillStyleElement> FillStyleElement::styleWithGradientCenter(Point p) const
{
    return changedCopy(gradientCenter_, p, &FillStyleElement::setGradientCenter);
}

Ref<FillStyleElement> FillStyleElement::styleWithGradientAngle(double v) const
{
    return changedCopy(gradientAngle_, v, &FillStyleElement::setGradientAngle);
}

Ref<PlasticStyleElement> FillStyleElement::styleWithPlasticHighlightAngle(double angle) const
{
    return styleWithGradientAngle(angle);
}

Ref<FillStyleElement> FillStyleElement::styleWithMiddleFraction(double v) const
{
    return changedCopy(middleFraction_, v, &FillStyleElement::setMiddleFraction);
}
Ref<FillStyleElement> FillStyleElement::styleWithStippleWidth(double v) const
{
    return changedCopy(stippleWidth_, v, &FillStyleElement::setStippleWidth);
}
Ref<FillStyleElement> FillStyleElement::styleWithStippleDensity(double v) const
{
    return changedCopy(stippleDensity_, v, &FillStyleElement::setStippleDensity);
}
Ref<FillStyleElement> FillStyleElement::styleWithMarkerOverlap(double v) const
{
    return changedCopy(markerOverlap_, v, &FillStyleElement::setMarkerOverlap);
}
Ref<FillStyleElement> FillStyleElement::styleWithMarkerWidth(double v) const
{
    return changedCopy(markerWidth_, v, &FillStyleElement::setMarkerWidth);
}
Ref<FillStyleElement> FillStyleElement::styleWithSquiggleWidth(double v) const
{
    return changedCopy(squiggleWidth_, v, &FillStyleElement::setSquiggleWidth);
}
Ref<FillStyleElement> FillStyleElement::styleWithSquiggleSpacing(double v) const
{
    return changedCopy(squiggleSpacing_, v, &FillStyleElement::setSquiggleSpacing);
}
Ref<FillStyleElement> FillStyleElement::styleWithCrossHatchSize(double v) const
{
    return changedCopy(crossHatchSize_, v, &FillStyleElement::setCrossHatchSize);
}
Ref<FillStyleElement> FillStyleElement::styleWithMagnificationLevel(double v) const
{
    return changedCopy(magnificationLevel_, v, &FillStyleElement::setMagnificationLevel);
}
Ref<FillStyleElement> FillStyleElement::styleWithBlurRadius(int64_t v) const
{
    return changedCopy(blurRadius_, v, &FillStyleElement::setBlurRadius);
}
Ref<FillStyleElement> FillStyleElement::styleWithPixelateWidth(int64_t v) const
{
    return changedCopy(pixelateWidth_, v, &FillStyleElement::setPixelateWidth);
}
Ref<FillStyleElement> FillStyleElement::styleWithFilterMode(uint64_t v) const
{
    return changedCopy(filterMode_, v, &FillStyleElement::setFilterMode);
}
Ref<FillStyleElement> FillStyleElement::styleWithBlendMode(int32_t v) const
{
    return changedCopy(blendMode_, v, &FillStyleElement::setBlendMode);
}

// Setters

void FillStyleElement::setGradientColorStorage(const Ref<DTColorStorage>& s)
{
    if (!s || colorsEqual(s->color(), gradientColor()))
        return;
    bool alphaChanged = s->alpha() != gradientColorStorage_->alpha();
    gradientColorStorage_ = s;
    if (isGradientType(fillType_) || fillType_ == FillTypeStipple)
        notifyOfChange(GraphicChangeDrawing | (alphaChanged ? GraphicChangeShadow : 0));
}

void FillStyleElement::setMiddleColorStorage(const Ref<DTColorStorage>& s)
{
    if (!s || colorsEqual(s->color(), middleColor()))
        return;
    bool alphaChanged = s->alpha() != middleColorStorage_->alpha();
    middleColorStorage_ = s;
    if ((isGradientType(fillType_) && tripleBlend_) || fillType_ == FillTypeSquiggle || fillType_ == FillTypeMarker)
        notifyOfChange(GraphicChangeDrawing | (alphaChanged ? GraphicChangeShadow : 0));
}

void FillStyleElement::setGradientColor(const Ref<Color>& c)
{
    setGradientColorStorage(make<DTColorStorage>(colorInRGB(c)));
}

void FillStyleElement::setMiddleColor(const Ref<Color>& c)
{
    setMiddleColorStorage(make<DTColorStorage>(colorInRGB(c)));
}

void FillStyleElement::setMiddleSwatchColor(const Ref<Color>& c)
{
    if (fillType_ == FillTypeSquiggle || fillType_ == FillTypeMarker)
        setGradientColor(c);
    else
        setMiddleColor(c);
}

void FillStyleElement::setMiddleSwatchColorStorage(const Ref<DTColorStorage>& s)
{
    if (fillType_ == FillTypeSquiggle || fillType_ == FillTypeMarker)
        setGradientColorStorage(s);
    else
        setMiddleColorStorage(s);
}

void FillStyleElement::setTripleBlend(bool on)
{
    if (on == tripleBlend_)
        return;
    tripleBlend_ = on;
    if (isGradientType(fillType_)) {
        double fill = alphaOf(colorStorage());
        bool differs = fill != alphaOf(middleColorStorage_) || fill != alphaOf(gradientColorStorage_);
        notifyOfChange(GraphicChangeDrawing | (differs ? GraphicChangeShadow : 0));
    }
}

void FillStyleElement::setMiddleFraction(double v)
{
    if (v == middleFraction_)
        return;
    middleFraction_ = v;
    if (isGradientType(fillType_))
        notifyOfChange(alphaRuleFlags());
}

void FillStyleElement::setGradientCenter(Point p)
{
    if (p == gradientCenter_)
        return;
    gradientCenter_ = p;
    if (fillType_ == FillTypeRadial)
        notifyOfChange(alphaRuleFlags());
}

void FillStyleElement::setGradientAngle(double angle)
{
    double a = normalizedAngle(angle);
    if (a == gradientAngle_)
        return;
    gradientAngle_ = a;
    if (fillType_ == FillTypeLinear || fillType_ == FillTypeSquiggle || fillType_ == FillTypePlastic ||
        fillType_ == FillTypeMarker)
        notifyOfChange(alphaRuleFlags());
}

namespace {

// Stores a pattern parameter and tells the graphic when the fill type uses it.
template <class V>
bool storeChanged(V& field, V value)
{
    if (value == field)
        return false;
    field = value;
    return true;
}

} // namespace

void FillStyleElement::setStippleDensity(double v)
{
    if (storeChanged(stippleDensity_, v) && fillType_ == FillTypeStipple)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setStippleWidth(double v)
{
    if (storeChanged(stippleWidth_, v) && fillType_ == FillTypeStipple)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setSquiggleWidth(double v)
{
    if (storeChanged(squiggleWidth_, std::max(v, 0.25)) && fillType_ == FillTypeSquiggle)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setSquiggleSpacing(double v)
{
    if (storeChanged(squiggleSpacing_, std::max(v, 1.0)) && fillType_ == FillTypeSquiggle)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setMarkerWidth(double v)
{
    if (storeChanged(markerWidth_, std::max(v, 1.0)) && fillType_ == FillTypeMarker)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setMarkerOverlap(double v)
{
    if (storeChanged(markerOverlap_, std::max(std::min(v, 1.5), 0.6)) && fillType_ == FillTypeMarker)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setCrossHatchSize(double v)
{
    if (storeChanged(crossHatchSize_, v) && fillType_ == FillTypeMarker)
        notifyOfChange(patternFlags());
}

void FillStyleElement::setBlurRadius(int64_t v)
{
    if (storeChanged(blurRadius_, std::min<int64_t>(v, 500)))
        notifyOfChange(GraphicChangeDrawing);
}

void FillStyleElement::setPixelateWidth(int64_t v)
{
    if (storeChanged(pixelateWidth_, std::max<int64_t>(v, 2)))
        notifyOfChange(GraphicChangeDrawing);
}

void FillStyleElement::setMagnificationLevel(double v)
{
    if (storeChanged(magnificationLevel_, std::max(v, 1.0)))
        notifyOfChange(GraphicChangeDrawing);
}

void FillStyleElement::setBlendMode(int32_t v)
{
    if (storeChanged(blendMode_, v))
        notifyOfChange(GraphicChangeDrawing);
}

void FillStyleElement::setFilterMode(uint64_t v)
{
    if (storeChanged(filterMode_, v))
        notifyOfChange(GraphicChangeDrawing);
}

// Comparison

uint64_t FillStyleElement::hash() const
{
    return (PlasticStyleElement::hash() ^ fillType_) == uint64_t(isOpaque() ? 1 : 0) ? 64 : 32;
}

bool FillStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const
{
    auto* o = dynamic_cast<const FillStyleElement*>(&other);
    if (!o)
        return false;
    if (!(filter & StyleTypeFill))
        return true;
    if (!PlasticStyleElement::isSimilarToStyleElement(other, filter) || o->draws() != draws() || o->fillType_ != fillType_)
        return false;
    if (!isOpaque()) {
        if (o->blendMode_ != blendMode_ || o->filterMode_ != filterMode_)
            return false;
        if ((filterMode_ == 1 && o->blurRadius_ != blurRadius_) || (filterMode_ == 2 && o->pixelateWidth_ != pixelateWidth_) ||
            (filterMode_ == 3 && o->magnificationLevel_ != magnificationLevel_))
            return false;
    }
    auto hashOf = [](const Ref<DTColorStorage>& s) { return s ? s->colorHash() : 0; };
    switch (fillType_) {
    case FillTypeSolid:
        return isSimilarToColor(firstSwatchColor().get(), o->firstSwatchColor().get());
    case FillTypePlastic:
        return plasticCurve() == o->plasticCurve() && plasticHighlightAngle() == o->plasticHighlightAngle() &&
               hashOf(plasticHighlightStorage()) == hashOf(o->plasticHighlightStorage());
    case FillTypeSquiggle:
        return isSimilarToColor(middleColor().get(), o->middleColor().get()) && gradientAngle_ == o->gradientAngle_ &&
               squiggleWidth_ == o->squiggleWidth_ && squiggleSpacing_ == o->squiggleSpacing_;
    case FillTypeMarker:
        return isSimilarToColor(middleColor().get(), o->middleColor().get()) && gradientAngle_ == o->gradientAngle_ &&
               markerWidth_ == o->markerWidth_ && crossHatchSize_ == o->crossHatchSize_ && markerOverlap_ == o->markerOverlap_;
    default:
        break;
    }
    if (!isSimilarToColor(gradientColor().get(), o->gradientColor().get()))
        return false;
    if (fillType_ == FillTypeStipple)
        return stippleWidth_ == o->stippleWidth_ && stippleDensity_ == o->stippleDensity_;
    if (tripleBlend_ != o->tripleBlend_ || middleFraction_ != o->middleFraction_)
        return false;
    if (tripleBlend_ && !isSimilarToColor(middleColor().get(), o->middleColor().get()))
        return false;
    if (fillType_ == FillTypeLinear)
        return gradientAngle_ == o->gradientAngle_;
    return std::hypot(gradientCenter_.x - o->gradientCenter_.x, gradientCenter_.y - o->gradientCenter_.y) < 0.02;
}

std::optional<std::string> FillStyleElement::shortHumanReadableDescription(uint64_t filter) const
{
    if (!(filter & StyleTypeFill))
        return std::nullopt;
    if (!draws())
        return strovaneLocalized("No Fill");
    auto name = [](const Ref<Color>& c) { return similarColorName(c.get()); };
    switch (fillType_) {
    case FillTypeSolid: return formatWithObjects(strovaneLocalized("Fill:%@"), {name(color())});
    case FillTypePlastic: return formatWithObjects(strovaneLocalized("Plastic:%@"), {name(color())});
    case FillTypeLinear:
    case FillTypeRadial: {
        const char* kind = fillType_ == FillTypeLinear ? "Linear" : "Radial";
        if (tripleBlend_)
            return formatWithObjects(strovaneLocalized(std::string(kind) + ":%@ to %@ to %@"),
                                     {name(color()), name(middleColor()), name(gradientColor())});
        return formatWithObjects(strovaneLocalized(std::string(kind) + ":%@ to %@"), {name(color()), name(gradientColor())});
    }
    case FillTypeStipple:
        return formatWithObjects(strovaneLocalized("Stipple:%@ on %@"), {name(gradientColor()), name(color())});
    case FillTypeSquiggle:
        return formatWithObjects(strovaneLocalized("Squiggle:%@ on %@"), {name(middleColor()), name(color())});
    case FillTypeMarker:
        return formatWithObjects(strovaneLocalized("Marker:%@ on %@"), {name(middleColor()), name(color())});
    default: return std::string();
    }
}

// Property lists

void FillStyleElement::addStyle(uint64_t filter, ValueDictionary& d) const
{
    if (!(filter & StyleTypeFill))
        return;
    ColorStyleElement::addStyle(filter, d);
    d["TrippleBlend"] = flagText(tripleBlend_);
    d["MiddleColor"] = middleColorStorage_->representation();
    d["MiddleFraction"] = middleFraction_;
    d["FillType"] = Value(int64_t(fillType_));
    d["GradientColor"] = gradientColorStorage_->representation();
    d["GradientCenter"] = pointText(gradientCenter_);
    d["GradientAngle"] = gradientAngle_;
    d["StippleDensity"] = stippleDensity_;
    d["StippleWidth"] = stippleWidth_;
    d["SquiggleWidth"] = squiggleWidth_;
    d["MarkerWidth"] = markerWidth_;
    d["SquiggleSpacing"] = squiggleSpacing_;
    d["MarkerOverlap"] = markerOverlap_;
    d["CrossHatch"] = crossHatchSize_;
    d["Blur"] = Value(int64_t(blurRadius_));
    d["Pixelate"] = Value(int64_t(pixelateWidth_));
    d["Magnify"] = float(magnificationLevel_);
    d["Blend"] = Value(int64_t(blendMode_));
    d["Filter"] = Value(int64_t(filterMode_));
    if (fillType_ == FillTypePlastic)
        writePlasticToPropertyList(d, nullptr);
}

ValueDictionary FillStyleElement::propertyListRepresentation(const DTStyleExportContext* context,
                                                             const StyleElement* defaultElement) const
{
    ValueDictionary p = ColorStyleElement::propertyListRepresentation(context, defaultElement);
    auto* d = dynamic_cast<const FillStyleElement*>(defaultElement);
    if (!d || isUsingTripleBlend() != d->isUsingTripleBlend())
        p["TrippleBlend"] = flagText(tripleBlend_);
    if (!d || isUsingTripleBlend() || fillType_ == FillTypeSquiggle || fillType_ == FillTypeMarker)
        p["MiddleColor"] = middleColorStorage_->representation();
    if (!d || middleFraction_ != d->middleFraction_)
        p["MiddleFraction"] = middleFraction_;
    if (!d || fillType_ != d->fillType_)
        p["FillType"] = Value(int64_t(fillType_));
    if (!d || fillType_ >= 2)
        p["GradientColor"] = gradientColorStorage_->representation();
    if (!d || gradientCenter_ != d->gradientCenter_)
        p["GradientCenter"] = pointText(gradientCenter_);
    if (!d || fillType_ == FillTypeLinear || fillType_ == FillTypeSquiggle || fillType_ == FillTypePlastic ||
        fillType_ == FillTypeMarker)
        p["GradientAngle"] = gradientAngle_;
    auto number = [&](const char* key, double mine, double theirs) {
        if (!d || mine != theirs)
            p[key] = mine;
    };
    if (fillType_ == FillTypeMarker) {
        number("MarkerWidth", markerWidth_, d ? d->markerWidth_ : 0);
        number("MarkerOverlap", markerOverlap_, d ? d->markerOverlap_ : 0);
        number("CrossHatch", crossHatchSize_, d ? d->crossHatchSize_ : 0);
    } else if (fillType_ == FillTypeStipple) {
        number("StippleDensity", stippleDensity_, d ? d->stippleDensity_ : 0);
        number("StippleWidth", stippleWidth_, d ? d->stippleWidth_ : 0);
    } else if (fillType_ == FillTypeSquiggle) {
        number("SquiggleWidth", squiggleWidth_, d ? d->squiggleWidth_ : 0);
        number("SquiggleSpacing", squiggleSpacing_, d ? d->squiggleSpacing_ : 0);
    } else if (fillType_ == FillTypePlastic) {
        writePlasticToPropertyList(p, d);
    }
    if (!d || blendMode_ != d->blendMode_)
        p["Blend"] = Value(int64_t(blendMode_));
    if (!d || filterMode_ != d->filterMode_)
        p["Filter"] = Value(int64_t(filterMode_));
    if (filterMode_ == 1 && (!d || blurRadius_ != d->blurRadius_))
        p["Blur"] = Value(int64_t(blurRadius_));
    if (filterMode_ == 2 && (!d || pixelateWidth_ != d->pixelateWidth_))
        p["Pixelate"] = Value(int64_t(pixelateWidth_));
    if (filterMode_ == 3 && (!d || magnificationLevel_ != d->magnificationLevel_))
        p["Magnify"] = float(magnificationLevel_);
    return p;
}

void FillStyleElement::loadPropertyListRepresentation(const ValueDictionary& p, const DTStyleImportContext* context)
{
    PlasticStyleElement::loadPropertyListRepresentation(p, context);
    auto find = [&](const char* key) -> const Value* {
        auto it = p.find(key);
        return it == p.end() ? nullptr : &it->second;
    };
    bool oldDocument = context && context->isPropertyListImport();
    int64_t version = oldDocument ? context->loadingVersion() : 16;
    if (auto* v = find("FillType"))
        fillType_ = uint64_t(integerNumberValue(*v));
    if (auto* v = find("TrippleBlend"))
        setTripleBlend(flagValue(*v));
    else if (auto* v2 = find("TripleBlend"))
        setTripleBlend(flagValue(*v2));
    if (auto* v = find("MiddleColor")) {
        middleColorStorage_ = DTColorStorage::fromPropertyList(*v);
    } else if (tripleBlend_ && oldDocument) {
        if (version <= 5)
            setMiddleColor(defaultOldMiddleColor());
        else if (version == 6)
            setMiddleColor(defaultVersion6MiddleColor());
    }
    if (auto* v = find("MiddleFraction"))
        setMiddleFraction(numberValue(*v));
    if (auto* v = find("GradientColor"))
        gradientColorStorage_ = DTColorStorage::fromPropertyList(*v);
    else if (fillType_ >= 2 && oldDocument && version <= 6)
        setGradientColor(defaultVersion6GradientColor());
    if (auto* v = find("GradientAngle"))
        setGradientAngle(numberValue(*v));
    else if (fillType_ == FillTypeLinear && oldDocument && version <= 5)
        setGradientAngle(oldDefaultGradientAngle());
    if (auto* v = find("GradientCenter"))
        setGradientCenter(pointFromText(v->isString() ? v->stringValue() : std::string()));
    struct Single {
        const char* key;
        void (FillStyleElement::*setter)(double);
    };
    static const Single singles[] = {
        {"StippleWidth", &FillStyleElement::setStippleWidth},     {"StippleDensity", &FillStyleElement::setStippleDensity},
        {"SquiggleWidth", &FillStyleElement::setSquiggleWidth},   {"MarkerWidth", &FillStyleElement::setMarkerWidth},
        {"SquiggleSpacing", &FillStyleElement::setSquiggleSpacing}, {"MarkerOverlap", &FillStyleElement::setMarkerOverlap},
        {"CrossHatch", &FillStyleElement::setCrossHatchSize},
    };
    for (const auto& s : singles)
        if (auto* v = find(s.key))
            (this->*s.setter)(double(float(numberValue(*v))));
    if (auto* v = find("Blur"))
        setBlurRadius(integerNumberValue(*v));
    if (auto* v = find("Pixelate"))
        setPixelateWidth(integerNumberValue(*v));
    if (auto* v = find("Magnify"))
        setMagnificationLevel(double(float(numberValue(*v))));
    if (auto* v = find("Blend"))
        setBlendMode(int32_t(uint32_t(uint64_t(integerNumberValue(*v)))));
    if (auto* v = find("Filter"))
        setFilterMode(uint64_t(integerNumberValue(*v)));
}

} // namespace zk
