#include "StrovaneShapes/Shapes/AdjustableShapes.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace zk {

namespace {

double radians(double degrees)
{
    return degrees * M_PI / 180;
}

// The point of an angle measured from the top, clockwise on the canvas.
VAPoint anglePoint(double degrees)
{
    return {0.5 * std::cos(radians(degrees + 270)), 0.5 * std::sin(radians(degrees + 270))};
}

double numberFor(const Value& data, const char* key, double fallback)
{
    if (!data.isDictionary())
        return fallback;
    const ValueDictionary& d = data.dictionaryValue();
    auto found = d.find(key);
    if (found == d.end())
        return fallback;
    if (found->second.isNumber())
        return found->second.doubleValue();
    if (found->second.isString())
        return std::strtod(found->second.stringValue().c_str(), nullptr);
    return fallback;
}

// Writes the value unless it is the default.
void setDouble(ValueDictionary& d, const char* key, double value, double fallback)
{
    if (value != fallback)
        d[key] = value;
}

} // namespace

void appendArc(VABezierPath& path, VAPoint center, double radius, double startDegrees, double endDegrees)
{
    appendArc(path, center, radius, startDegrees, endDegrees, false);
}

void appendArc(VABezierPath& path, VAPoint center, double radius, double startDegrees, double endDegrees,
               bool clockwise)
{
    if (!std::isfinite(startDegrees) || !std::isfinite(endDegrees) || !std::isfinite(radius))
        return;
    if (clockwise) {
        startDegrees = std::fmod(startDegrees, 360);
        endDegrees = std::fmod(endDegrees, 360);
        while (endDegrees > startDegrees)
            endDegrees -= 360;
    } else {
        startDegrees = std::fmod(startDegrees, 360);
        endDegrees = std::fmod(endDegrees, 360);
        while (endDegrees < startDegrees)
            endDegrees += 360;
    }
    double sweep = endDegrees - startDegrees;
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90 - 1e-9)));
    double step = radians(sweep) / pieces;
    double angle = radians(startDegrees);
    VAPoint first{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    if (path.isEmpty())
        path.moveTo(first);
    else
        path.lineTo(first);
    double k = 4.0 / 3 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double a0 = angle + step * i, a1 = a0 + step;
        VAPoint p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
        VAPoint p1{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
        path.curveTo({p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0)},
                     {p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1)}, p1);
    }
}

// AdjustableShape

VAPoint AdjustableShape::pointForKnob(const DTKnob& knob, const VAAffineTransform& transform) const
{
    DTSubpathPoints points = pointsWithGraphicTransform({});
    int64_t index = knob.knobNumber - 11;
    if (index < 0 || size_t(index) >= points.count())
        return {};
    return transform.apply(points.pointAtIndex(size_t(index)));
}

bool AdjustableShape::isEqualToShape(const Shape& other) const
{
    if (&other == this)
        return true;
    if (typeid(other) != typeid(*this))
        return false;
    auto mine = parameters();
    auto theirs = static_cast<const AdjustableShape&>(other).parameters();
    // A parameter that is not a number compares unequal.
    return mine.first == theirs.first && mine.second == theirs.second;
}

bool AdjustableShape::isSimilarToShape(const Shape& other) const
{
    return typeid(other) == typeid(*this);
}

// Arrow

Ref<Shape> DTAdjustableArrowShape::copy() const
{
    Ref<DTAdjustableArrowShape> shape = make<DTAdjustableArrowShape>();
    shape->shapeHash_ = shapeHash_;
    shape->arrowWidth_ = arrowWidth_;
    shape->shaftHeightRatio_ = shaftHeightRatio_;
    return shape;
}

void DTAdjustableArrowShape::setArrowWidth(double width, double ratio)
{
    arrowWidth_ = width;
    shaftHeightRatio_ = ratio;
    notifyPathChanged();
}

void DTAdjustableArrowShape::loadShapeData(const Value& data)
{
    arrowWidth_ = numberFor(data, "width", 40);
    shaftHeightRatio_ = numberFor(data, "ratio", 0.5);
}

std::optional<Value> DTAdjustableArrowShape::shapeData() const
{
    ValueDictionary d;
    setDouble(d, "width", arrowWidth_, 40);
    setDouble(d, "ratio", shaftHeightRatio_, 0.5);
    return Value(d);
}

std::optional<VABezierPath> DTAdjustableArrowShape::unitStrokePath() const
{
    logError("DTAdjustableArrowShape has paths only for a size");
    return std::nullopt;
}

std::optional<VABezierPath> DTAdjustableArrowShape::strokePathForSize(double w, double h) const
{
    double a = std::min(w, headLength(w, h, 2)), s = shaftHeightRatio_ * h / 2;
    VABezierPath path;
    path.moveTo({-w / 2, s});
    path.lineTo({-w / 2, -s});
    path.lineTo({w / 2 - a, -s});
    path.lineTo({w / 2 - a, -h / 2});
    path.lineTo({w / 2, 0});
    path.lineTo({w / 2 - a, h / 2});
    path.lineTo({w / 2 - a, s});
    path.closePath();
    return path;
}

double DTAdjustableArrowShape::headLength(double w, double h, double previewDivisor) const
{
    // Without a canvas (previews, palette images) small arrows get a head of
    // a part of their width.
    Ref<AdjustableShapeGraphic> g = graphic();
    if ((!g || !g->hasModel()) && w <= 50 && h <= 50)
        return std::floor(w / previewDivisor);
    return arrowWidth_;
}

// Double arrow

Ref<Shape> DTAdjustableDoubleArrowShape::copy() const
{
    Ref<DTAdjustableDoubleArrowShape> shape = make<DTAdjustableDoubleArrowShape>();
    shape->shapeHash_ = shapeHash_;
    shape->arrowWidth_ = arrowWidth_;
    shape->shaftHeightRatio_ = shaftHeightRatio_;
    return shape;
}

std::optional<VABezierPath> DTAdjustableDoubleArrowShape::strokePathForSize(double w, double h) const
{
    double head = headLength(w, h, 3);
    double d = w < 2 * head ? w / 2 : head, s = shaftHeightRatio_ * h / 2;
    VABezierPath path;
    path.moveTo({-w / 2, 0});
    path.lineTo({-w / 2 + d, -h / 2});
    path.lineTo({-w / 2 + d, -s});
    path.lineTo({w / 2 - d, -s});
    path.lineTo({w / 2 - d, -h / 2});
    path.lineTo({w / 2, 0});
    path.lineTo({w / 2 - d, h / 2});
    path.lineTo({w / 2 - d, s});
    path.lineTo({-w / 2 + d, s});
    path.lineTo({-w / 2 + d, h / 2});
    path.closePath();
    return path;
}

// Wedge

Ref<Shape> DTAdjustableWedgeShape::copy() const
{
    Ref<DTAdjustableWedgeShape> shape = make<DTAdjustableWedgeShape>();
    shape->shapeHash_ = shapeHash_;
    shape->startAngle_ = startAngle_;
    shape->endAngle_ = endAngle_;
    return shape;
}

void DTAdjustableWedgeShape::setAngle(double degrees, bool isStartAngle)
{
    discardPaths();
    (isStartAngle ? startAngle_ : endAngle_) = degrees;
}

void DTAdjustableWedgeShape::loadShapeData(const Value& data)
{
    discardPaths();
    startAngle_ = numberFor(data, "startAngle", 330);
    endAngle_ = numberFor(data, "endAngle", 30);
}

std::optional<Value> DTAdjustableWedgeShape::shapeData() const
{
    ValueDictionary d;
    setDouble(d, "startAngle", startAngle_, 330);
    setDouble(d, "endAngle", endAngle_, 30);
    return Value(d);
}

VABezierPath DTAdjustableWedgeShape::fillPathWithSize(double width, double height) const
{
    VABezierPath path;
    path.moveTo({0, 0});
    appendArc(path, {0, 0}, 0.5, startAngle_ + 270, endAngle_ + 270);
    path.lineTo({0, 0});
    path.closePath();
    path.applyTransform({width, 0, 0, height, 0, 0});
    return path;
}

std::optional<VABezierPath> DTAdjustableWedgeShape::unitStrokePath() const
{
    if (!cachedPath_)
        cachedPath_ = fillPathWithSize(1, 1);
    return cachedPath_;
}

VARect DTAdjustableWedgeShape::scaleRect() const
{
    double m = (startAngle_ + endAngle_) / 2 + 90;
    if (startAngle_ < endAngle_)
        m += 180;
    const double distance = double(0.3f), half = double(0.2f), side = double(0.4f);
    return {0.5 - half + distance * std::cos(radians(m)), 0.5 - half + distance * std::sin(radians(m)), side, side};
}

DTSubpathPoints DTAdjustableWedgeShape::pointsWithGraphicTransform(const VAAffineTransform& transform) const
{
    return DTSubpathPoints({transform.apply(anglePoint(startAngle_)), transform.apply(anglePoint(endAngle_))});
}

// Arc

Ref<Shape> DTAdjustableArcShape::copy() const
{
    Ref<DTAdjustableArcShape> shape = make<DTAdjustableArcShape>();
    shape->shapeHash_ = shapeHash_;
    shape->startAngle_ = startAngle_;
    shape->endAngle_ = endAngle_;
    return shape;
}

std::optional<VABezierPath> DTAdjustableArcShape::unitStrokePath() const
{
    if (!cachedPath_) {
        VABezierPath path;
        appendArc(path, {0, 0}, 0.5, startAngle_ + 270, endAngle_ + 270);
        cachedPath_ = std::move(path);
    }
    return cachedPath_;
}

// Star

Ref<Shape> DTAdjustableStarShape::copy() const
{
    Ref<DTAdjustableStarShape> shape = make<DTAdjustableStarShape>();
    shape->shapeHash_ = shapeHash_;
    shape->innerRadius_ = innerRadius_;
    shape->starPoints_ = starPoints_;
    return shape;
}

void DTAdjustableStarShape::setStarPoints(int64_t points)
{
    discardPaths();
    starPoints_ = std::clamp<int64_t>(points, 3, 32);
    notifyPathChanged();
}

void DTAdjustableStarShape::setInnerRadius(double radius)
{
    discardPaths();
    innerRadius_ = std::clamp(radius, 0.0, 1.0);
    updateTextPosition(nullptr);
    notifyPathChanged();
}

void DTAdjustableStarShape::loadShapeData(const Value& data)
{
    discardPaths();
    innerRadius_ = numberFor(data, "innerRadius", double(0.381966f));
    double points = numberFor(data, "starPoints", 5);
    starPoints_ = std::isfinite(points) ? int64_t(std::clamp(points, -1e9, 1e9)) : 5;
}

std::optional<Value> DTAdjustableStarShape::shapeData() const
{
    ValueDictionary d;
    setDouble(d, "innerRadius", innerRadius_, double(0.381966f));
    setDouble(d, "starPoints", double(starPoints_), 5);
    return Value(d);
}

VAPoint DTAdjustableStarShape::outerPointAtIndex(int64_t index) const
{
    double t = double(index) * 360 / double(starPoints_) + 270;
    return {0.5 * std::cos(radians(t)), 0.5 * std::sin(radians(t))};
}

VAPoint DTAdjustableStarShape::innerPointAtIndex(int64_t index) const
{
    double t = (double(index) + 0.5) * 360 / double(starPoints_) + 270;
    return {0.5 * innerRadius_ * std::cos(radians(t)), 0.5 * innerRadius_ * std::sin(radians(t))};
}

std::optional<VABezierPath> DTAdjustableStarShape::unitStrokePath() const
{
    // Star data with fewer than one point (the setters never make it) has
    // no outline.
    if (starPoints_ < 1)
        return std::nullopt;
    if (!cachedPath_) {
        VABezierPath path;
        path.moveTo(outerPointAtIndex(0));
        for (int64_t i = 0; i < starPoints_ && i < 4096; ++i) {
            path.lineTo(innerPointAtIndex(i));
            if (i + 1 < starPoints_)
                path.lineTo(outerPointAtIndex(i + 1));
        }
        path.closePath();
        cachedPath_ = std::move(path);
    }
    return cachedPath_;
}

VARect DTAdjustableStarShape::scaleRect() const
{
    double side = std::max(double(0.1f), double(0.9f) * innerRadius_);
    return {(1 - side) / 2, (1 - side) / 2, side, side};
}

DTSubpathPoints DTAdjustableStarShape::pointsWithGraphicTransform(const VAAffineTransform& transform) const
{
    return DTSubpathPoints({transform.apply(outerPointAtIndex(1)), transform.apply(innerPointAtIndex(0))});
}

} // namespace zk
