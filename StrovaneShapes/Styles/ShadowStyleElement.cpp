#include "StrovaneShapes/Styles/ShadowStyleElement.h"

#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>

namespace zk {

namespace {

const Ref<DTColorStorage>& defaultShadowColorStorage()
{
    static const Ref<DTColorStorage> storage = make<DTColorStorage>(Color::withRed(0, 0, 0, 0.5));
    return storage;
}

} // namespace

ShadowStyleElement::ShadowStyleElement()
{
    storeDraws(true);
    storeColorStorage(defaultShadowColorStorage());
}

Ref<StyleElement> ShadowStyleElement::copy() const
{
    return make<ShadowStyleElement>(*this);
}

bool ShadowStyleElement::draws() const
{
    return !isOnArtboardLayer() && ColorStyleElement::draws();
}

DTShadowType ShadowStyleElement::shadowType() const
{
    if (!draws())
        return DTShadowNone;
    if (drawImmediatelyBeneath_)
        return DTShadowBelowObject;
    return innerShadow_ ? DTShadowInner : DTShadowBelowLayer;
}

Ref<ShadowStyleElement> ShadowStyleElement::styleWithInnerShadow(bool inner) const
{
    if (inner == innerShadow_)
        return selfRef(this);
    Ref<ShadowStyleElement> copy = copyOfElement(*this);
    copy->setInnerShadow(inner);
    return copy;
}

Ref<ShadowStyleElement> ShadowStyleElement::styleWithShadowVector(Point vector) const
{
    if (vector.x == shadowVector_.x && vector.y == shadowVector_.y)
        return selfRef(this);
    Ref<ShadowStyleElement> copy = copyOfElement(*this);
    copy->setShadowVector(vector);
    return copy;
}

Ref<ShadowStyleElement> ShadowStyleElement::styleWithFuzziness(double fuzziness) const
{
    if (fuzziness == fuzziness_)
        return selfRef(this);
    Ref<ShadowStyleElement> copy = copyOfElement(*this);
    copy->setFuzziness(fuzziness);
    return copy;
}

Ref<ShadowStyleElement> ShadowStyleElement::styleWithShadowType(uint64_t type) const
{
    if (type == shadowType())
        return selfRef(this);
    Ref<StyleGraphic> g = graphic();
    if (type == DTShadowInner && g && g->isLineGraphic())
        return selfRef(this);
    Ref<ColorStyleElement> drawn = styleWithDraws(type != DTShadowNone);
    Ref<ShadowStyleElement> r = drawn.get() == this ? copyOfElement(*this)
                                                     : Ref<ShadowStyleElement>(static_cast<ShadowStyleElement*>(drawn.get()));
    if (type == DTShadowBelowObject) {
        r->setInnerShadow(false);
        r->setDrawImmediatelyBeneath(true);
    } else if (type == DTShadowInner) {
        r->setInnerShadow(true);
        r->setDrawImmediatelyBeneath(false);
    } else if (type <= DTShadowBelowLayer) {
        r->setInnerShadow(false);
        r->setDrawImmediatelyBeneath(false);
    }
    return r;
}

void ShadowStyleElement::setShadowVector(Point vector)
{
    Point v{std::clamp(vector.x, -10000.0, 10000.0), std::clamp(vector.y, -10000.0, 10000.0)};
    if (v == shadowVector_)
        return;
    shadowVector_ = v;
    notifyOfChange(innerShadow_ ? GraphicChangeShadow : GraphicChangeShadowOffset);
}

void ShadowStyleElement::setFuzziness(double fuzziness)
{
    double f = fuzziness < 0 ? 0 : fuzziness;
    if (f == fuzziness_)
        return;
    fuzziness_ = f;
    notifyOfChange(GraphicChangeShadow);
}

void ShadowStyleElement::setDrawImmediatelyBeneath(bool beneath)
{
    if (beneath == drawImmediatelyBeneath_)
        return;
    drawImmediatelyBeneath_ = beneath;
    notifyOfChange(GraphicChangeShadow);
}

void ShadowStyleElement::setInnerShadow(bool inner)
{
    if (inner == innerShadow_)
        return;
    innerShadow_ = inner;
    notifyOfChange(GraphicChangeShadow);
}

Rect ShadowStyleElement::shadowFrameWithoutVector() const
{
    Ref<StyleGraphic> g = graphic();
    Rect r = g ? g->drawingBoundsWithoutShadow() : Rect();
    if (draws()) {
        double grow = std::ceil(fuzziness_);
        r = r.insetBy(-grow, -grow);
    }
    return r;
}

double ShadowStyleElement::shadowInsetFromBounds() const
{
    double f = fuzziness_;
    double d;
    if (f < 20)
        d = 1;
    else if (f < 40)
        d = 2;
    else
        d = std::log(f) + (f < 150 ? 0 : f < 1000 ? 1 : 2);
    return std::ceil(-f / d) + 0.0;
}

uint64_t ShadowStyleElement::hash() const
{
    uint64_t h = ColorStyleElement::hash() ^ doubleBits(shadowVector_.x) ^ doubleBits(shadowVector_.y) ^ doubleBits(fuzziness_);
    if (h != uint64_t(drawImmediatelyBeneath_ ? 1 : 0))
        return 1;
    return innerShadow_ ? 2 : 4;
}

bool ShadowStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const
{
    auto* o = dynamic_cast<const ShadowStyleElement*>(&other);
    if (!o)
        return false;
    if (!(filter & StyleTypeShadow))
        return true;
    return ColorStyleElement::isSimilarToStyleElement(other, filter) && draws() == o->draws() &&
           innerShadow_ == o->innerShadow_ && fuzziness_ == o->fuzziness_ && shadowVector_ == o->shadowVector_ &&
           drawImmediatelyBeneath_ == o->drawImmediatelyBeneath_;
}

std::optional<std::string> ShadowStyleElement::shortHumanReadableDescription(uint64_t filter) const
{
    if (!(filter & StyleTypeShadow))
        return std::nullopt;
    if (!draws())
        return strovaneLocalized("None");
    if (innerShadow_)
        return strovaneLocalized("Inner");
    return strovaneLocalized(drawImmediatelyBeneath_ ? "Below Object" : "Below Layer");
}

void ShadowStyleElement::addStyle(uint64_t filter, ValueDictionary& d) const
{
    if (!(filter & StyleTypeShadow))
        return;
    ColorStyleElement::addStyle(filter, d);
    d["ShadowVector"] = pointText(shadowVector_);
    d["Fuzziness"] = fuzziness_;
    d["Beneath"] = flagText(drawImmediatelyBeneath_);
    d["Inner"] = flagText(innerShadow_);
}

ValueDictionary ShadowStyleElement::propertyListRepresentation(const DTStyleExportContext* context,
                                                               const StyleElement* defaultElement) const
{
    ValueDictionary p = ColorStyleElement::propertyListRepresentation(context, defaultElement);
    auto* d = dynamic_cast<const ShadowStyleElement*>(defaultElement);
    // A reader that does not know inner shadows then shows none.
    if (innerShadow_ && ColorStyleElement::draws() && (!d || d->ColorStyleElement::draws()))
        p[ColorStyleElementDrawsKey] = flagText(false);
    if (!d || innerShadow_ != d->innerShadow_)
        p["Inner"] = flagText(innerShadow_);
    if (!d || shadowVector_ != d->shadowVector_)
        p["ShadowVector"] = pointText(shadowVector_);
    if (!d || fuzziness_ != d->fuzziness_)
        p["Fuzziness"] = fuzziness_;
    if (drawImmediatelyBeneath_)
        p["Beneath"] = "YES";
    return p;
}

void ShadowStyleElement::loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context)
{
    auto inner = plist.find("Inner");
    if (inner != plist.end() && isYesText(inner->second)) {
        ValueDictionary drawn = plist;
        drawn[ColorStyleElementDrawsKey] = "YES";
        ColorStyleElement::loadPropertyListRepresentation(drawn, context);
    } else {
        ColorStyleElement::loadPropertyListRepresentation(plist, context);
    }
    if (auto it = plist.find("Beneath"); it != plist.end())
        drawImmediatelyBeneath_ = isYesText(it->second);
    if (auto it = plist.find("ShadowVector"); it != plist.end() && it->second.isString())
        shadowVector_ = pointFromText(it->second.stringValue());
    if (auto it = plist.find("Fuzziness"); it != plist.end())
        fuzziness_ = numberValue(it->second);
    if (inner != plist.end())
        setInnerShadow(flagValue(inner->second));
}

} // namespace zk
