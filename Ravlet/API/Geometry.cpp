#include "Ravlet/API/Geometry.h"

#include <cmath>
#include <limits>

namespace zk::Ravlet {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
// The infinite rectangle: as large as doubles allow while its maximum edges
// stay finite.
constexpr double infiniteOrigin = -std::numeric_limits<double>::max() / 2;
constexpr double infiniteExtent = std::numeric_limits<double>::max();
} // namespace

RectValue RectValue::null() { return {{infinity, infinity}, {0, 0}}; }

RectValue RectValue::infinite() { return {{infiniteOrigin, infiniteOrigin}, {infiniteExtent, infiniteExtent}}; }

bool operator==(const RectValue& a, const RectValue& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

RectValue RectValue::standardized() const
{
    RectValue r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double RectValue::minX() const { return standardized().origin.x; }
double RectValue::minY() const { return standardized().origin.y; }
double RectValue::midX() const
{
    RectValue s = standardized();
    return s.origin.x + s.size.width / 2;
}
double RectValue::midY() const
{
    RectValue s = standardized();
    return s.origin.y + s.size.height / 2;
}
double RectValue::maxX() const
{
    RectValue s = standardized();
    return s.origin.x + s.size.width;
}
double RectValue::maxY() const
{
    RectValue s = standardized();
    return s.origin.y + s.size.height;
}

bool RectValue::isNull() const { return origin.x == infinity || origin.y == infinity; }

bool RectValue::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

bool RectValue::isInfinite() const { return *this == infinite(); }

RectValue RectValue::integral() const
{
    if (isNull() || isInfinite())
        return *this;
    RectValue s = standardized();
    double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

RectValue RectValue::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    RectValue s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    if (s.size.width < 0 || s.size.height < 0)
        return null();
    return s;
}

RectValue RectValue::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    RectValue s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

RectValue RectValue::unionWith(const RectValue& other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

RectValue RectValue::intersection(const RectValue& other) const
{
    if (isNull() || other.isNull())
        return null();
    double x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
    // Rectangles that only touch along an edge or at a corner meet in a
    // rectangle of no area; those that are apart do not meet.
    if (x1 < x0 || y1 < y0)
        return null();
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool RectValue::containsRect(const RectValue& other) const { return unionWith(other) == standardized(); }

bool RectValue::containsPoint(const PointValue& point) const
{
    if (isNull())
        return false;
    return minX() <= point.x && point.x < maxX() && minY() <= point.y && point.y < maxY();
}

bool RectValue::intersects(const RectValue& other) const { return !intersection(other).isNull(); }

} // namespace zk::Ravlet
