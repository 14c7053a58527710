#include "StrovaneShapes/Shapes/BezierShape.h"

#include "StrovaneShapes/Shapes/PathHitTesting.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace zk {

namespace {

bool within(VAPoint a, VAPoint b, double tolerance)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

// The inverse of an affine transform; the all-zero matrix for one that
// cannot be inverted (a shape without a graphic).
VAAffineTransform inverted(const VAAffineTransform& t)
{
    double det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det))
        return t;
    VAAffineTransform inverse;
    inverse.a = t.d / det;
    inverse.b = -t.b / det;
    inverse.c = -t.c / det;
    inverse.d = t.a / det;
    inverse.tx = -(inverse.a * t.tx + inverse.c * t.ty);
    inverse.ty = -(inverse.b * t.tx + inverse.d * t.ty);
    return inverse;
}

VAAffineTransform rotation(double degrees)
{
    double r = degrees * 2 * M_PI / 360;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

} // namespace

Ref<Shape> BezierShape::copy() const
{
    Ref<BezierShape> shape = make<BezierShape>();
    shape->shapeHash_ = shapeHash_;
    shape->openShape_ = openShape_;
    shape->subpaths_ = subpaths_;
    return shape;
}

VABezierPath BezierShape::pathFromSubpaths(const std::vector<DTSubpathPoints>& subpaths) const
{
    VABezierPath result;
    for (const DTSubpathPoints& list : subpaths) {
        std::vector<VAPoint> p = list.points();
        size_t n = p.size();
        if (n < 3)
            continue;
        VAPoint start = p[0], current = start;
        result.moveTo(start);
        for (size_t i = 1; i < n; i += 3) {
            if (openShape_ && i + 2 >= n)
                break;
            VAPoint c1 = p[i], c2 = i + 1 < n ? p[i + 1] : start, end = i + 2 < n ? p[i + 2] : start;
            bool lastSegment = i + 3 >= n;
            if (within(c1, current, 1e-7) && within(c2, end, 1e-7)) {
                // A straight last segment is drawn by the close.
                if (!lastSegment && !(end == current))
                    result.lineTo(end);
            } else {
                result.curveTo(c1, c2, end);
            }
            current = end;
        }
        if (!openShape_)
            result.closePath();
    }
    return result;
}

std::optional<VABezierPath> BezierShape::unitStrokePath() const
{
    if (!unitStrokePath_ || unitStrokePath_->isEmpty())
        const_cast<BezierShape*>(this)->unitStrokePath_ = pathFromSubpaths(subpaths_);
    return unitStrokePath_;
}

size_t BezierShape::pointCount() const
{
    size_t count = 0;
    for (const DTSubpathPoints& list : subpaths_)
        count += list.count();
    return count;
}

std::pair<size_t, size_t> BezierShape::indexPathForPointIndex(size_t index) const
{
    for (size_t section = 0; section < subpaths_.size(); ++section) {
        size_t count = subpaths_[section].count();
        if (index < count)
            return {section, index};
        index -= count;
    }
    return {subpaths_.size(), index};
}

VAPoint BezierShape::unitPointAtIndex(size_t index) const
{
    auto [section, item] = indexPathForPointIndex(index);
    if (section >= subpaths_.size())
        return {};
    return subpaths_[section].pointAtIndex(item);
}

std::vector<DTSubpathPoints> BezierShape::pointSubpathsByApplyingGraphicTransform(const VAAffineTransform& transform) const
{
    std::vector<DTSubpathPoints> mapped = subpaths_;
    for (DTSubpathPoints& list : mapped)
        list.transform(transform);
    return mapped;
}

DTSubpathPoints BezierShape::pointsWithGraphicTransform(const VAAffineTransform& transform) const
{
    DTSubpathPoints all;
    for (const DTSubpathPoints& list : subpaths_)
        for (const VAPoint& point : list.points())
            all.addPoint(transform.apply(point));
    return all;
}

VARect BezierShape::computeBoundsForSubpaths(const std::vector<DTSubpathPoints>& subpaths, double degrees) const
{
    if (subpaths.empty() || subpaths.front().count() <= 3)
        return {};
    VABezierPath path = pathFromSubpaths(subpaths);
    path.applyTransform(rotation(-degrees));
    VARect b = path.bounds();
    double w = b.width > 0 ? b.width : 1, h = b.height > 0 ? b.height : 1;
    VAPoint centre = rotation(degrees).apply({b.x + w / 2, b.y + h / 2});
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

Ref<BezierShape> BezierShape::bezierShapeWithScaledSubpaths(const std::vector<DTSubpathPoints>& subpaths, bool open,
                                                           const VAAffineTransform& graphicTransform, double degrees,
                                                           VARect* resultingBounds)
{
    Ref<BezierShape> shape = make<BezierShape>();
    if (resultingBounds)
        *resultingBounds = shape->computeBoundsForSubpaths(subpaths, degrees);
    std::vector<DTSubpathPoints> unit = subpaths;
    VAAffineTransform inverse = inverted(graphicTransform);
    for (DTSubpathPoints& list : unit)
        list.transform(inverse);
    shape->subpaths_ = std::move(unit);
    shape->openShape_ = open;
    return shape;
}

Ref<BezierShape> BezierShape::bezierShapeWithScaledPoints(const DTSubpathPoints& canvasPoints,
                                                         const BezierShapeGraphic& graphic, VARect* resultingBounds)
{
    VARect bounds = make<BezierShape>()->computeBoundsForSubpaths({canvasPoints}, graphic.rotation());
    Ref<BezierShape> shape = bezierShapeWithScaledSubpaths({canvasPoints}, false, graphic.transformWithBounds(bounds),
                                                           graphic.rotation(), nullptr);
    if (resultingBounds)
        *resultingBounds = bounds;
    return shape;
}

Ref<BezierShape> BezierShape::bezierShapeWithPolygonPoints(const std::vector<VAPoint>& corners,
                                                          const BezierShapeGraphic& graphic, VARect* resultingBounds)
{
    if (corners.empty())
        return nullptr;
    return bezierShapeWithScaledPoints(polygonPointList(corners), graphic, resultingBounds);
}

Ref<BezierShape> BezierShape::bezierShapeWithBezierPath(const VABezierPath& path, bool open, const BezierShapeGraphic& graphic,
                                                       bool preserveGraphicBounds, VARect* resultingBounds)
{
    std::vector<DTSubpathPoints> lists;
    for (const VABezierPath& subpath : path.divideMultiplePaths())
        lists.push_back(pointArrayForClosedPath(subpath, !open));
    if (lists.empty())
        return nullptr;
    VARect bounds = preserveGraphicBounds ? graphic.geometricBounds() : path.bounds();
    return bezierShapeWithScaledSubpaths(lists, open, graphic.transformWithBounds(bounds), graphic.rotation(),
                                         resultingBounds);
}

Ref<BezierShape> BezierShape::bezierShapeWithUnitPointSubpaths(std::vector<DTSubpathPoints> subpaths, bool open)
{
    Ref<BezierShape> shape = make<BezierShape>();
    shape->subpaths_ = std::move(subpaths);
    shape->openShape_ = open;
    return shape;
}

DTSubpathPoints BezierShape::polygonPointList(const std::vector<VAPoint>& corners)
{
    DTSubpathPoints list;
    if (corners.empty())
        return list;
    list.addPoint(corners[0]);
    list.addPoint(corners[0]);
    for (size_t i = 1; i < corners.size(); ++i)
        for (int k = 0; k < 3; ++k)
            list.addPoint(corners[i]);
    list.addPoint(corners[0]);
    return list;
}

Ref<BezierShape> BezierShape::bezierShapeWithNewScaledSubpaths(const std::vector<DTSubpathPoints>& canvasSubpaths,
                                                               const BezierShapeGraphic& graphic,
                                                               VARect& resultingBounds) const
{
    resultingBounds = computeBoundsForSubpaths(canvasSubpaths, graphic.rotation());
    return bezierShapeWithScaledSubpaths(canvasSubpaths, openShape_, graphic.transformWithBounds(resultingBounds),
                                         graphic.rotation(), nullptr);
}

Ref<BezierShape> BezierShape::bezierShapeByMovingKnobs(const std::set<size_t>& knobs, VAPoint offset,
                                                       const BezierShapeGraphic& graphic, VARect& resultingBounds) const
{
    std::vector<DTSubpathPoints> lists = pointSubpathsByApplyingGraphicTransform(graphic.transform());
    auto shift = [&](size_t section, size_t item) {
        DTSubpathPoints& list = lists[section];
        VAPoint p = list.pointAtIndex(item);
        list.setPoint({p.x + offset.x, p.y + offset.y}, item);
    };
    for (auto it = knobs.rbegin(); it != knobs.rend(); ++it) {
        if (*it < 11)
            continue;
        auto [section, item] = indexPathForPointIndex(*it - 11);
        if (section >= lists.size())
            continue;
        size_t count = lists[section].count();
        shift(section, item);
        if (item % 3 == 0 && count > 1) {
            shift(section, item == 0 ? count - 1 : item - 1);
            if (item + 1 < count)
                shift(section, item + 1);
        }
    }
    return bezierShapeWithNewScaledSubpaths(lists, graphic, resultingBounds);
}

Ref<BezierShape> BezierShape::bezierShapeBySettingPoint(VAPoint canvasPoint, size_t pointIndex,
                                                        const BezierShapeGraphic& graphic, VARect& resultingBounds) const
{
    std::vector<DTSubpathPoints> lists = pointSubpathsByApplyingGraphicTransform(graphic.transform());
    auto [section, item] = indexPathForPointIndex(pointIndex);
    if (section < lists.size())
        lists[section].setPoint(canvasPoint, item);
    return bezierShapeWithNewScaledSubpaths(lists, graphic, resultingBounds);
}

Ref<BezierShape> BezierShape::bezierShapeByDeletingKnobs(const std::set<size_t>& indexes,
                                                         const BezierShapeGraphic& graphic, VARect& resultingBounds) const
{
    std::vector<DTSubpathPoints> lists = subpaths_;
    // Point numbers are taken from the lists as they were.
    std::vector<size_t> starts;
    size_t total = 0;
    for (const DTSubpathPoints& list : subpaths_) {
        starts.push_back(total);
        total += list.count();
    }
    std::vector<bool> removedList(lists.size(), false);
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        size_t live = 0;
        for (size_t i = 0; i < lists.size(); ++i)
            live += removedList[i] ? 0 : 1;
        if (live == 1) {
            for (size_t i = 0; i < lists.size(); ++i)
                if (!removedList[i] && lists[i].count() <= 6)
                    return nullptr;
        }
        if (*it == 0)
            continue;
        size_t number = *it - 1;
        if (number >= total)
            continue;
        size_t section = size_t(std::upper_bound(starts.begin(), starts.end(), number) - starts.begin()) - 1;
        size_t t = number - starts[section];
        if (removedList[section] || t % 3 != 0 || t >= lists[section].count())
            continue;
        DTSubpathPoints& list = lists[section];
        if (list.count() <= 6) {
            removedList[section] = true;
            continue;
        }
        if (t > 0) {
            list.removePointAtIndex(t + 1);
            list.removePointAtIndex(t);
            list.removePointAtIndex(t - 1);
        } else {
            list.removePointAtIndex(list.count() - 1);
            list.removePointAtIndex(1);
            list.removePointAtIndex(0);
            // Old knob 3 starts the list; its arriving control point goes last.
            VAPoint arriving = list.pointAtIndex(0);
            list.removePointAtIndex(0);
            list.addPoint(arriving);
        }
    }
    std::vector<DTSubpathPoints> kept;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (removedList[i])
            continue;
        lists[i].transform(graphic.transform());
        kept.push_back(lists[i]);
    }
    return bezierShapeWithNewScaledSubpaths(kept, graphic, resultingBounds);
}

Ref<BezierShape> BezierShape::bezierShapeByInsertingKnob(int64_t* knob, VAPoint canvasPoint,
                                                         const BezierShapeGraphic& graphic, VARect& resultingBounds) const
{
    std::vector<DTSubpathPoints> lists = pointSubpathsByApplyingGraphicTransform(graphic.transform());
    VABezierPath path = pathFromSubpaths(lists);
    size_t segment = 0;
    for (double padding = 0; padding <= 20 && segment == 0; padding += 2) {
        double parameter = 0;
        segment = closestSegmentHitByPoint(path, canvasPoint, &parameter, padding);
    }
    if (segment == 0)
        return nullptr;
    long g = 3 * long(segment) - 3;
    size_t before = 0;
    bool inserted = false;
    for (DTSubpathPoints& list : lists) {
        if (g < long(list.count())) {
            for (int k = 0; k < 3; ++k)
                list.insertPoint(canvasPoint, size_t(g + 2));
            if (knob)
                *knob = int64_t(before) + g + 3 + 11;
            inserted = true;
            break;
        }
        g -= long(list.count()) + 3;
        before += list.count();
    }
    if (!inserted && knob)
        *knob = int64_t(pointCount()) + 12;
    return bezierShapeWithNewScaledSubpaths(lists, graphic, resultingBounds);
}

bool BezierShape::isSimilarToShape(const Shape& other) const
{
    if (typeid(other) != typeid(*this))
        return false;
    const auto& shape = static_cast<const BezierShape&>(other);
    if (shape.openShape_ != openShape_ || shape.subpaths_.size() != subpaths_.size())
        return false;
    for (size_t i = 0; i < subpaths_.size(); ++i) {
        std::vector<VAPoint> a = subpaths_[i].points(), b = shape.subpaths_[i].points();
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::fabs(a[k].x - b[k].x) > 0.01 || std::fabs(a[k].y - b[k].y) > 0.01)
                return false;
    }
    return true;
}

void BezierShape::loadShapeData(const Value& data)
{
    if (!data.isDictionary())
        return;
    const ValueDictionary& d = data.dictionaryValue();
    auto open = d.find("open");
    openShape_ = open != d.end() && open->second.boolValue();
    auto first = d.find("UnitPoints");
    if (first != d.end()) {
        std::vector<DTSubpathPoints> lists(1);
        lists[0].loadListRepresentation(&first->second);
        auto more = d.find("AdditionalUnitPoints");
        if (more != d.end() && more->second.isArray()) {
            for (const Value& list : more->second.arrayValue()) {
                lists.emplace_back();
                lists.back().loadListRepresentation(&list);
            }
        }
        subpaths_ = std::move(lists);
    }
    unitStrokePath_.reset();
    resetPath();
}

std::optional<Value> BezierShape::shapeData() const
{
    ValueDictionary d;
    if (openShape_)
        d["open"] = true;
    if (!subpaths_.empty())
        d["UnitPoints"] = subpaths_[0].listRepresentation();
    if (subpaths_.size() >= 2) {
        ValueArray more;
        for (size_t i = 1; i < subpaths_.size(); ++i)
            more.push_back(subpaths_[i].listRepresentation());
        d["AdditionalUnitPoints"] = std::move(more);
    }
    return Value(d);
}

void BezierShape::convertPointToPolar(VAPoint point, VAPoint center, double* angle, double* length)
{
    double dx = point.x - center.x, dy = point.y - center.y;
    double l = std::hypot(dx, dy);
    double a = 0;
    if (l != 0) {
        a = std::atan2(dy, dx) * 360 / (2 * M_PI);
        a = std::fmod(std::fmod(a, 360) + 360, 360);
    }
    if (angle)
        *angle = a;
    if (length)
        *length = l;
}

VAPoint BezierShape::convertPolarToPoint(double angle, double length, VAPoint center)
{
    double r = angle * 2 * M_PI / 360;
    return {center.x + length * std::cos(r), center.y + length * std::sin(r)};
}

} // namespace zk
