#include "StrovaneShapes/Styles/StrokeStyleElement.h"

#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>
#include <cstdio>

namespace zk {

namespace {

const Ref<DTColorStorage>& defaultStrokeColorStorage()
{
    static const Ref<DTColorStorage> storage = make<DTColorStorage>(Color::withRed(0, 0, 0, 1));
    return storage;
}

const Ref<DTColorStorage>& defaultGapColorStorage()
{
    static const Ref<DTColorStorage> storage = make<DTColorStorage>(Color::withRed(1, 1, 1, 1));
    return storage;
}

std::string formatDouble(const std::string& format, double value)
{
    // Only "%g" is expected in the translated width format; anything else is
    // shown as it stands.
    size_t at = format.find("%g");
    if (at == std::string::npos)
        return format;
    char number[64];
    std::snprintf(number, sizeof number, "%g", value);
    return format.substr(0, at) + number + format.substr(at + 2);
}

} // namespace

StrokeStyleElement::StrokeStyleElement() : gapColorStorage_(defaultGapColorStorage())
{
    storeDraws(true);
    storeColorStorage(defaultStrokeColorStorage());
}

Ref<StyleElement> StrokeStyleElement::copy() const
{
    return make<StrokeStyleElement>(*this);
}

std::vector<double> StrokeStyleElement::widthsForLinePattern(uint64_t pattern)
{
    // DTStrokeDashes: each pattern's lengths, indexed by DTStrokeDashType.
    static const std::vector<double> patterns[] = {
        {},
        {4, 4},
        {1, 4},
        {8, 4, 1, 4},
        {8, 5},
        {1, 5},
        {4, 9, 1, 5},
        {4, 9, 1, 5, 1, 5},
        {8, 5, 8, 5, 1, 5},
        {20, 5, 4, 5},
        {20, 5, 4, 5, 4, 5},
        {1, 3},
        {4, 3, 1, 3},
        {4, 3, 1, 3, 1, 3},
        {4, 3, 4, 3, 1, 3},
        {10, 3, 2, 3},
        {10, 3, 2, 3, 2, 3},
        {16, 9},
        {1, 9},
        {16, 9, 1, 9},
        {16, 9, 1, 9, 1, 9},
        {16, 9, 16, 9, 1, 9},
        {40, 9, 8, 9},
        {40, 9, 8, 9, 8, 9},
        {2, 2},
    };
    if (pattern > 24)
        return {};
    return patterns[pattern];
}

double StrokeStyleElement::lineWidth() const
{
    return isOnArtboardLayer() ? 1 : lineWidth_;
}

bool StrokeStyleElement::draws() const
{
    return isOnArtboardLayer() || ColorStyleElement::draws();
}

DTStrokeType StrokeStyleElement::strokeType() const
{
    if (!draws())
        return DTStrokeNone;
    if (isOnArtboardLayer())
        return DTStrokeSingle;
    if (freeHand_)
        return DTStrokeFreehand;
    if (plastic_)
        return DTStrokePlastic;
    if (gapWidth_ != 0)
        return DTStrokeDouble;
    if (innerStroke())
        return DTStrokeInner;
    if (outerStroke())
        return DTStrokeOuter;
    return DTStrokeSingle;
}

template <class V, class Setter>
Ref<StrokeStyleElement> StrokeStyleElement::changedCopy(V current, V value, Setter setter) const
{
    if (value == current)
        return selfRef(this);
    Ref<StrokeStyleElement> copy = copyOfElement(*this);
    ((*copy).*setter)(value);
    return copy;
}

Ref<StrokeStyleElement> StrokeStyleElement::styleWithLineWidth(double v) const
{
    return changedCopy(lineWidth(), v, &StrokeStyleElement::setLineWidth);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithGapWidth(double v) const
{
    return changedCopy(gapWidth_, v, &StrokeStyleElement::setGapWidth);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithGapColor(const Ref<Color>& c) const
{
    if (colorsEqual(gapColor(), c))
        return selfRef(this);
    Ref<StrokeStyleElement> copy = copyOfElement(*this);
    copy->setGapColor(c);
    return copy;
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithGapColorStorage(const Ref<DTColorStorage>& s) const
{
    if (s == gapColorStorage_)
        return selfRef(this);
    Ref<StrokeStyleElement> copy = copyOfElement(*this);
    copy->setGapColorStorage(s);
    return copy;
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithNeverDrawThinnerThanOnePoint(bool v) const
{
    return changedCopy(neverDrawThinnerThanOnePoint_, v, &StrokeStyleElement::setNeverDrawThinnerThanOnePoint);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithLinePattern(uint64_t v) const
{
    return changedCopy(linePattern_, v, &StrokeStyleElement::setLinePattern);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithLineJoin(uint64_t v) const
{
    return changedCopy(lineJoin_, v, &StrokeStyleElement::setLineJoin);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithLineCap(uint64_t v) const
{
    return changedCopy(lineCap_, v, &StrokeStyleElement::setLineCap);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithCornerRadius(double v) const
{
    return changedCopy(cornerRadius_, v, &StrokeStyleElement::setCornerRadius);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithFreeHand(bool v) const
{
    return changedCopy(freeHand_, v, &StrokeStyleElement::setFreeHand);
}
Ref<StrokeStyleElement> StrokeStyleElement::styleWithPlastic(bool v) const
{
    return changedCopy(plastic_, v, &StrokeStyleElement::setPlastic);
}

Ref<StrokeStyleElement> StrokeStyleElement::styleWithStrokeType(uint64_t type) const
{
    if (type == strokeType())
        return selfRef(this);
    auto asStroke = [](const Ref<ColorStyleElement>& e) {
        return Ref<StrokeStyleElement>(static_cast<StrokeStyleElement*>(e.get()));
    };
    if (type == DTStrokeNone)
        return asStroke(styleWithDraws(false));
    Ref<StrokeStyleElement> r = asStroke(styleWithDraws(true));
    if (r.get() == this)
        r = copyOfElement(*this);
    r->setGapWidth(type == DTStrokeDouble ? 0.5 : 0);
    r->setPlastic(type == DTStrokePlastic);
    r->setInnerStroke(type == DTStrokeInner);
    r->setOuterStroke(type == DTStrokeOuter);
    r->setFreeHand(type == DTStrokeFreehand);
    return r;
}

Ref<StrokeStyleElement> StrokeStyleElement::styleWithColorType(int32_t kind, const StrokeStyleElement& from) const
{
    auto asStroke = [](auto e) { return Ref<StrokeStyleElement>(static_cast<StrokeStyleElement*>(e.get())); };
    switch (kind) {
    case 0: return colorStorage() == from.colorStorage() ? selfRef(this) : asStroke(styleWithColorStorage(from.colorStorage()));
    case 1: return gapColorStorage_ == from.gapColorStorage_ ? selfRef(this) : styleWithGapColorStorage(from.gapColorStorage_);
    case 2:
        return plasticHighlightStorage() == from.plasticHighlightStorage()
                   ? selfRef(this)
                   : asStroke(styleWithPlasticHighlightStorage(from.plasticHighlightStorage()));
    default: return nullptr;
    }
}

void StrokeStyleElement::notifyIfChanged(bool changed) const
{
    if (changed)
        notifyOfChange(GraphicChangeAll);
}

void StrokeStyleElement::setLineWidth(double width)
{
    double w = std::isnan(width) ? width : std::clamp(width, 0.0, 1000.0);
    if (w == lineWidth_)
        return;
    Ref<StyleGraphic> g = graphic();
    if (g)
        g->willChange();
    lineWidth_ = w;
    if (g)
        g->lineStyleChanged();
    notifyOfChange(GraphicChangeAll);
}

void StrokeStyleElement::setGapWidth(double gap)
{
    double v = std::isnan(gap) ? 0 : std::clamp(gap, 0.0, 1.0);
    if (v == gapWidth_)
        return;
    gapWidth_ = v;
    if (v != 0) {
        setFreeHand(false);
        setPlastic(false);
    }
    notifyOfChange(GraphicChangeAll);
}

void StrokeStyleElement::setGapColorStorage(const Ref<DTColorStorage>& storage)
{
    if (!storage || colorsEqual(storage->color(), gapColor()))
        return;
    gapColorStorage_ = storage;
    if (gapWidth_ > 0)
        notifyOfChange(GraphicChangeDrawing);
}

void StrokeStyleElement::setGapColor(const Ref<Color>& c)
{
    Ref<Color> rgb = colorInRGB(c);
    if (!rgb)
        return;
    auto comps = rgb->rgbComponents();
    setGapColorStorage(make<DTColorStorage>(Color::withRed(comps[0], comps[1], comps[2], 1)));
}

void StrokeStyleElement::setNeverDrawThinnerThanOnePoint(bool v)
{
    bool changed = v != neverDrawThinnerThanOnePoint_;
    neverDrawThinnerThanOnePoint_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setLinePattern(uint64_t v)
{
    bool changed = v != linePattern_;
    linePattern_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setLineJoin(uint64_t v)
{
    bool changed = v != lineJoin_;
    lineJoin_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setLineCap(uint64_t v)
{
    bool changed = v != lineCap_;
    lineCap_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setInnerStroke(bool v)
{
    bool changed = v != innerStroke_;
    innerStroke_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setOuterStroke(bool v)
{
    bool changed = v != outerStroke_;
    outerStroke_ = v;
    notifyIfChanged(changed);
}

void StrokeStyleElement::setCornerRadius(double radius)
{
    if (radius == cornerRadius_)
        return;
    Ref<StyleGraphic> g = graphic();
    if (g)
        g->willChange();
    cornerRadius_ = radius;
    if (g) {
        g->resetPath();
        g->lineStyleChanged();
    }
    notifyOfChange(GraphicChangeAll);
}

void StrokeStyleElement::setFreeHand(bool v)
{
    if (v == freeHand_)
        return;
    freeHand_ = v;
    if (Ref<StyleGraphic> g = graphic()) {
        g->resetPath();
        g->lineStyleChanged();
    }
    if (v) {
        setGapWidth(0);
        setPlastic(false);
    }
    notifyOfChange(GraphicChangeAll);
}

void StrokeStyleElement::setPlastic(bool v)
{
    if (v == plastic_)
        return;
    plastic_ = v;
    if (v) {
        setGapWidth(0);
        setFreeHand(false);
    }
    notifyOfChange(GraphicChangeAll);
}

StrokeDash StrokeStyleElement::linePatternAndCapsAndCorners(const Rect& pathBounds, bool pathIsEmpty,
                                                           const StrokeDash& previous) const
{
    StrokeDash dash;
    dash.lineJoin = unsigned(lineJoin_);
    dash.lineCap = unsigned(lineCap_);
    if (linePattern_ == 0 || linePattern_ > 24)
        return dash;
    if (pathIsEmpty || (pathBounds.size.width == 0 && pathBounds.size.height == 0)) {
        dash.lengths = previous.lengths;
        dash.phase = previous.phase;
        return dash;
    }
    double scale = std::max(lineWidth(), 1.0);
    for (double length : widthsForLinePattern(linePattern_))
        dash.lengths.push_back(length * scale);
    return dash;
}

std::optional<std::string> StrokeStyleElement::shortHumanReadableDescription(uint64_t filter) const
{
    return shortHumanReadableDescription(filter, std::nullopt);
}

std::optional<std::string> StrokeStyleElement::shortHumanReadableDescription(uint64_t filter,
                                                                             const std::optional<std::string>& scaledWidth) const
{
    if (!(filter & StyleTypeStroke))
        return std::nullopt;
    if (!draws())
        return strovaneLocalized("No Stroke");
    std::string name = similarColorName(color().get());
    std::string t;
    if (plastic_) {
        t = strovaneLocalized("Plastic") + " " + name;
    } else if (freeHand_) {
        t = formatWithObjects(strovaneLocalized("Hand-drawn %@"), {name});
    } else {
        t = name;
        if (linePattern_ != 0)
            t = strovaneLocalized("Dashed") + " " + t;
        if (gapWidth_ != 0)
            t = strovaneLocalized("Double") + " " + t;
        if (strokeType() == DTStrokeInner)
            t = strovaneLocalized("Inner") + " " + t;
        if (strokeType() == DTStrokeOuter)
            t = strovaneLocalized("Outer") + " " + t;
    }
    Ref<Color> c = color();
    double alpha = c ? c->alpha() : 1;
    const char* key = alpha > 0.001 && alpha <= 0.999 ? "line-witdh-alpha %@ %@" : "line-witdh %@ %@";
    std::string w = strovaneLocalized(key);
    if (w == key)
        w = "%@ %@";
    std::string r;
    if (scaledWidth)
        r = formatWithObjects(w, {*scaledWidth, t});
    else if (lineWidth() == 1)
        r = t;
    else
        r = formatWithObjects(w, {formatDouble(strovaneLocalized("%gpt"), lineWidth()), t});
    return formatWithObjects(strovaneLocalized("Stroke:%@"), {r});
}

uint64_t StrokeStyleElement::hash() const
{
    uint64_t h = PlasticStyleElement::hash() ^ doubleBits(lineWidth()) ^ lineJoin_ ^ (lineCap_ << 2);
    return h != uint64_t(freeHand_ ? 1 : 0) ? 32 : 128;
}

bool StrokeStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const
{
    auto* o = dynamic_cast<const StrokeStyleElement*>(&other);
    if (!o)
        return false;
    Ref<StyleGraphic> g = graphic();
    if ((filter & StyleTypeShape) && g && g->isShapedGraphic() && cornerRadius_ != o->cornerRadius_)
        return false;
    if ((filter & StyleTypeLine) && g && g->isLineGraphic() && cornerRadius_ != o->cornerRadius_)
        return false;
    if (!(filter & StyleTypeStroke))
        return true;
    if (!PlasticStyleElement::isSimilarToStyleElement(other, filter) || draws() != o->draws() ||
        lineJoin_ != o->lineJoin_ || lineCap_ != o->lineCap_ || lineWidth() != o->lineWidth() ||
        !isSimilarToColor(color().get(), o->color().get()) || !isSimilarToColor(gapColor().get(), o->gapColor().get()) ||
        freeHand_ != o->freeHand_ || plastic_ != o->plastic_)
        return false;
    if (!freeHand_ && (linePattern_ != o->linePattern_ || gapWidth_ != o->gapWidth_))
        return false;
    auto hashOf = [](const Ref<DTColorStorage>& s) { return s ? s->colorHash() : 0; };
    if (plastic_)
        return plasticCurve() == o->plasticCurve() && plasticHighlightAngle() == o->plasticHighlightAngle() &&
               hashOf(plasticHighlightStorage()) == hashOf(o->plasticHighlightStorage());
    if (innerStroke() != o->innerStroke() || outerStroke() != o->outerStroke())
        return false;
    return gapWidth_ == 0 || hashOf(gapColorStorage_) == hashOf(o->gapColorStorage_);
}

void StrokeStyleElement::addStyle(uint64_t filter, ValueDictionary& d) const
{
    if (filter & (StyleTypeShape | StyleTypeLine | StyleTypeLineEnds))
        d["CornerRadius"] = cornerRadius_;
    if (!(filter & StyleTypeStroke))
        return;
    ColorStyleElement::addStyle(filter, d);
    d[StrokeWidthKey] = lineWidth();
    d[StrokeNeverSmallerThanOnePointKey] = neverDrawThinnerThanOnePoint_;
    d[StrokeDashKey] = Value(int64_t(linePattern_));
    d[StrokeJoinKey] = Value(int64_t(lineJoin_));
    d[StrokeCapKey] = Value(int64_t(lineCap_));
    d[StrokeGapKey] = gapWidth_;
    d[StrokeFreeHandKey] = freeHand_;
    d[StrokePlasticKey] = plastic_;
    d[InnerStrokeKey] = innerStroke();
    d[OuterStrokeKey] = outerStroke();
    if (gapColorStorage_)
        d[StrokeGapColorKey] = gapColorStorage_->representation();
}

ValueDictionary StrokeStyleElement::propertyListRepresentation(const DTStyleExportContext* context,
                                                               const StyleElement* defaultElement) const
{
    ValueDictionary p = PlasticStyleElement::propertyListRepresentation(context, defaultElement);
    auto* d = dynamic_cast<const StrokeStyleElement*>(defaultElement);
    if (!d || lineWidth() != d->lineWidth())
        p[StrokeWidthKey] = lineWidth();
    if (!d || neverDrawThinnerThanOnePoint_ != d->neverDrawThinnerThanOnePoint_)
        p[StrokeNeverSmallerThanOnePointKey] = neverDrawThinnerThanOnePoint_;
    if (!d || cornerRadius_ != d->cornerRadius_)
        p["CornerRadius"] = cornerRadius_;
    if (!d || linePattern_ != d->linePattern_)
        p[StrokeDashKey] = Value(int64_t(linePattern_));
    if (!d || lineJoin_ != d->lineJoin_)
        p[StrokeJoinKey] = Value(int64_t(lineJoin_));
    if (!d || lineCap_ != d->lineCap_)
        p[StrokeCapKey] = Value(int64_t(lineCap_));
    if (!d || gapWidth_ != d->gapWidth_)
        p[StrokeGapKey] = gapWidth_;
    if (gapWidth_ != 0 && (!d || !colorsEqual(gapColor(), d->gapColor())) && gapColorStorage_)
        p[StrokeGapColorKey] = gapColorStorage_->representation();
    if (!d || innerStroke() != d->innerStroke())
        p[InnerStrokeKey] = innerStroke();
    if (!d || outerStroke() != d->outerStroke())
        p[OuterStrokeKey] = outerStroke();
    if (!d || freeHand_ != d->freeHand_)
        p[StrokeFreeHandKey] = freeHand_;
    if (!d || plastic_ != d->plastic_)
        p[StrokePlasticKey] = plastic_;
    if (plastic_)
        writePlasticToPropertyList(p, d);
    return p;
}

void StrokeStyleElement::loadPropertyListRepresentation(const ValueDictionary& p, const DTStyleImportContext* context)
{
    PlasticStyleElement::loadPropertyListRepresentation(p, context);
    auto find = [&](const char* key) -> const Value* {
        auto it = p.find(key);
        return it == p.end() ? nullptr : &it->second;
    };
    if (auto* v = find(StrokeWidthKey))
        lineWidth_ = numberValue(*v);
    if (auto* v = find(StrokeNeverSmallerThanOnePointKey))
        neverDrawThinnerThanOnePoint_ = flagValue(*v);
    if (auto* v = find(StrokeDashKey))
        linePattern_ = uint64_t(integerNumberValue(*v));
    if (auto* v = find("CornerRadius"))
        cornerRadius_ = numberValue(*v);
    // Documents of version 2 and older drew mitred joins and butt caps.
    bool oldDocument = context && context->isPropertyListImport() && context->loadingVersion() <= 2;
    auto joinOrCap = [](const Value& v) {
        int64_t n = integerNumberValue(v);
        return n >= 0 && n <= 2 ? uint64_t(n) : uint64_t(0);
    };
    if (auto* v = find(StrokeJoinKey))
        lineJoin_ = joinOrCap(*v);
    else if (oldDocument)
        lineJoin_ = 0;
    if (auto* v = find(StrokeCapKey))
        lineCap_ = joinOrCap(*v);
    else if (oldDocument)
        setLineCap(0);
    if (auto* v = find(StrokeGapKey))
        setGapWidth(numberValue(*v));
    if (auto* v = find(StrokeGapColorKey))
        gapColorStorage_ = DTColorStorage::fromPropertyList(*v);
    if (auto* v = find(InnerStrokeKey))
        setInnerStroke(flagValue(*v));
    if (auto* v = find(OuterStrokeKey))
        setOuterStroke(flagValue(*v));
    if (auto* v = find(StrokeFreeHandKey))
        setFreeHand(flagValue(*v));
    if (auto* v = find(StrokePlasticKey))
        setPlastic(flagValue(*v));
}

} // namespace zk
