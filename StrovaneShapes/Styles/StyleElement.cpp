#include "StrovaneShapes/Styles/StyleElement.h"

#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zk {

double normalizedAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360;
    if (a >= 360)
        a -= 360;
    return a;
}

uint64_t doubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// StyleElement

UndoManager* StyleElement::undoManager() const
{
    Ref<StyleGraphic> g = graphic();
    return g ? g->undoManager() : nullptr;
}

void StyleElement::notifyOfChange(int64_t flags) const
{
    if (Ref<StyleGraphic> g = graphic())
        g->didChange(flags);
}

bool StyleElement::isOnArtboardLayer() const
{
    Ref<StyleGraphic> g = graphic();
    return g && g->isOnArtboardLayer();
}

bool StyleElement::isSimilarToStyleElement(const StyleElement&, uint64_t) const
{
    std::fprintf(stderr, "StyleElement::isSimilarToStyleElement must be answered by every concrete element\n");
    std::abort();
}

void StyleElement::addStyle(uint64_t, ValueDictionary&) const {}

ValueDictionary StyleElement::propertyListRepresentation(const DTStyleExportContext*, const StyleElement*) const
{
    return {};
}

void StyleElement::loadPropertyListRepresentation(const ValueDictionary&, const DTStyleImportContext*) {}

std::optional<std::string> StyleElement::shortHumanReadableDescription(uint64_t) const
{
    return std::nullopt;
}

unsigned StyleElement::maximumNumberOfProcesses()
{
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

double StyleElement::backingScaleForViewSettings(const ValueDictionary& viewSettings)
{
    if (viewSettings.count("DRAWING-TO-A-MAC-CACHE"))
        return 1.0;
    auto it = viewSettings.find("UIScale");
    if (it != viewSettings.end())
        return double(it->second.floatValue());
    return 1.0;
}

// ColorStyleElement

Ref<ColorStyleElement> ColorStyleElement::styleWithDraws(bool draws) const
{
    if (draws == draws_)
        return selfRef(this);
    Ref<ColorStyleElement> copy = copyOfElement(*this);
    copy->setDraws(draws);
    return copy;
}

Ref<ColorStyleElement> ColorStyleElement::styleWithColor(const Ref<Color>& newColor) const
{
    if (newColor.get() == color().get())
        return selfRef(this);
    Ref<ColorStyleElement> copy = copyOfElement(*this);
    copy->setColor(newColor);
    return copy;
}

Ref<ColorStyleElement> ColorStyleElement::styleWithColorStorage(const Ref<DTColorStorage>& storage) const
{
    if (storage == colorStorage_)
        return selfRef(this);
    Ref<ColorStyleElement> copy = copyOfElement(*this);
    copy->setColorStorage(storage);
    return copy;
}

bool ColorStyleElement::setOptimizedDraws(bool draws)
{
    if (draws == draws_)
        return false;
    draws_ = draws;
    notifyOfChange(changeType() | GraphicChangeShadow);
    return true;
}

void ColorStyleElement::setColor(const Ref<Color>& newColor)
{
    setColorStorage(make<DTColorStorage>(colorInRGB(newColor)));
}

void ColorStyleElement::setColorStorage(const Ref<DTColorStorage>& storage)
{
    Ref<Color> newColor = storage ? storage->color() : nullptr;
    Ref<Color> oldColor = color();
    if (colorsEqual(newColor, oldColor))
        return;
    double oldAlpha = oldColor ? oldColor->alpha() : 0, newAlpha = newColor ? newColor->alpha() : 0;
    colorStorage_ = storage;
    notifyOfChange(changeType() | (oldAlpha != newAlpha ? GraphicChangeShadow : 0));
}

bool ColorStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t) const
{
    auto* o = dynamic_cast<const ColorStyleElement*>(&other);
    if (!o || o->draws_ != draws_)
        return false;
    return (colorStorage_ ? colorStorage_->colorHash() : 0) == (o->colorStorage_ ? o->colorStorage_->colorHash() : 0);
}

void ColorStyleElement::addStyle(uint64_t, ValueDictionary& dictionary) const
{
    dictionary[ColorStyleElementDrawsKey] = flagText(draws_);
    if (colorStorage_)
        dictionary["Color"] = colorStorage_->representation();
}

ValueDictionary ColorStyleElement::propertyListRepresentation(const DTStyleExportContext* context,
                                                              const StyleElement* defaultElement) const
{
    ValueDictionary plist = StyleElement::propertyListRepresentation(context, defaultElement);
    auto* d = dynamic_cast<const ColorStyleElement*>(defaultElement);
    if (!d || d->draws_ != draws_)
        plist[ColorStyleElementDrawsKey] = flagText(draws_);
    bool differs = !d || !colorsEqual(color(), d->color()) ||
                   (colorStorage_ && d->colorStorage_ && colorStorage_->colorHash() != d->colorStorage_->colorHash());
    if (differs && colorStorage_ && (colorStorage_->color() || colorStorage_->isPattern()))
        plist["Color"] = colorStorage_->representation();
    return plist;
}

void ColorStyleElement::loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context)
{
    StyleElement::loadPropertyListRepresentation(plist, context);
    if (auto it = plist.find("Color"); it != plist.end())
        colorStorage_ = DTColorStorage::fromPropertyList(it->second);
    if (auto it = plist.find(ColorStyleElementDrawsKey); it != plist.end())
        draws_ = isYesText(it->second);
}

Ref<Color> ColorStyleElement::colorFromPropertyListRepresentation(const Value& plist, const DTStyleImportContext*)
{
    return colorFromPropertyList(plist);
}

bool ColorStyleElement::skipFuzzy(double contextScale, const ValueDictionary& viewSettings)
{
    double p = contextScale;
    if (auto it = viewSettings.find(pixelsPerPointKey); it != viewSettings.end())
        p = double(it->second.floatValue());
    double u = 1;
    if (auto it = viewSettings.find("UIScale"); it != viewSettings.end())
        u = it->second.doubleValue();
    return p * u < 0.25;
}

// PlasticStyleElement

namespace {

const Ref<Color>& sharedWhite()
{
    static const Ref<Color> white = Color::withRed(1, 1, 1, 1);
    return white;
}

} // namespace

PlasticStyleElement::PlasticStyleElement()
    : plasticCurve_(double(0.8f)), plasticColorStorage_(make<DTColorStorage>(sharedWhite()))
{
}

Ref<PlasticStyleElement> PlasticStyleElement::styleWithPlasticCurve(double curve) const
{
    double clamped = double(std::clamp(float(curve), 0.0f, 1.0f));
    if (clamped == plasticCurve_)
        return selfRef(this);
    Ref<PlasticStyleElement> copy = copyOfElement(*this);
    copy->setOptimizedPlasticCurve(curve);
    return copy;
}

Ref<PlasticStyleElement> PlasticStyleElement::styleWithPlasticHighlightAngle(double angle) const
{
    if (angle == plasticHighlightAngle())
        return selfRef(this);
    Ref<PlasticStyleElement> copy = copyOfElement(*this);
    copy->setPlasticHighlightAngle(angle);
    return copy;
}

Ref<PlasticStyleElement> PlasticStyleElement::styleWithPlasticHighlightColor(const Ref<Color>& newColor) const
{
    if (newColor.get() == plasticHighlightColor().get())
        return selfRef(this);
    Ref<PlasticStyleElement> copy = copyOfElement(*this);
    copy->setPlasticHighlightColor(newColor);
    return copy;
}

Ref<PlasticStyleElement> PlasticStyleElement::styleWithPlasticHighlightStorage(const Ref<DTColorStorage>& storage) const
{
    if (storage == plasticColorStorage_)
        return selfRef(this);
    Ref<PlasticStyleElement> copy = copyOfElement(*this);
    copy->setPlasticHighlightStorage(storage);
    return copy;
}

bool PlasticStyleElement::setOptimizedPlasticCurve(double curve)
{
    double clamped = double(std::clamp(float(curve), 0.0f, 1.0f));
    if (std::isnan(curve) || clamped == plasticCurve_)
        return false;
    plasticCurve_ = clamped;
    if (plastic()) {
        Ref<Color> c = color();
        notifyOfChange(GraphicChangeDrawing | (c && c->alpha() != 1 ? GraphicChangeShadow : 0));
    }
    return true;
}

void PlasticStyleElement::setPlasticHighlightStorage(const Ref<DTColorStorage>& storage)
{
    plasticColorStorage_ = storage;
    if (plastic())
        notifyOfChange(GraphicChangeDrawing);
}

void PlasticStyleElement::setPlasticHighlightColor(const Ref<Color>& newColor)
{
    if (!newColor)
        return;
    Ref<Color> rgb = colorInRGB(newColor);
    if (colorsEqual(rgb, plasticHighlightColor()))
        return;
    setPlasticHighlightStorage(make<DTColorStorage>(rgb));
}

void PlasticStyleElement::setPlasticHighlightAngle(double angle)
{
    double a = normalizedAngle(angle);
    if (a == plasticHighlightAngle_)
        return;
    plasticHighlightAngle_ = a;
    if (plastic())
        notifyOfChange(GraphicChangeAll);
}

uint64_t PlasticStyleElement::hash() const
{
    return ColorStyleElement::hash() ^ doubleBits(plasticCurve_) ^ doubleBits(plasticHighlightAngle_) ^
           (plasticColorStorage_ ? plasticColorStorage_->colorHash() : 0);
}

bool PlasticStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t) const
{
    auto* o = dynamic_cast<const PlasticStyleElement*>(&other);
    if (!o || o->draws() != draws())
        return false;
    if (!plastic())
        return true;
    auto hashOf = [](const Ref<DTColorStorage>& s) { return s ? s->colorHash() : 0; };
    return o->plasticCurve() == plasticCurve_ && o->plasticHighlightAngle() == plasticHighlightAngle_ &&
           hashOf(o->plasticColorStorage_) == hashOf(plasticColorStorage_);
}

void PlasticStyleElement::writePlasticToPropertyList(ValueDictionary& plist, const PlasticStyleElement* d) const
{
    plist[PlasticAngleKey] = plasticHighlightAngle();
    if (!d || d->plasticCurve_ != plasticCurve_)
        plist[PlasticCurveKey] = plasticCurve_;
    if ((!d || !colorsEqual(plasticHighlightColor(), d->plasticHighlightColor())) && plasticColorStorage_)
        plist[PlasticHighlightColorKey] = plasticColorStorage_->representation();
}

void PlasticStyleElement::loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context)
{
    ColorStyleElement::loadPropertyListRepresentation(plist, context);
    if (auto it = plist.find(PlasticCurveKey); it != plist.end())
        plasticCurve_ = double(float(numberValue(it->second)));
    if (auto it = plist.find(PlasticHighlightColorKey); it != plist.end())
        setPlasticHighlightStorage(DTColorStorage::fromPropertyList(it->second));
    if (auto it = plist.find(PlasticAngleKey); it != plist.end())
        setPlasticHighlightAngle(numberValue(it->second));
}

} // namespace zk
