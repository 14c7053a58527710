#include "StrovaneShapes/Shapes/DTSubpathPoints.h"

#include "StrovaneShapes/Shapes/LinePaths.h"
#include "StrovaneShapes/Shapes/Shape.h"

#include <cmath>
#include <cstring>

namespace zk {

size_t DTSubpathPoints::PointHash::operator()(const VAPoint& p) const
{
    uint64_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return size_t(x ^ y);
}

DTSubpathPoints::DTSubpathPoints(const DTSubpathPoints& other) : points_(other.points())
{
}

DTSubpathPoints& DTSubpathPoints::operator=(const DTSubpathPoints& other)
{
    if (this != &other) {
        std::vector<VAPoint> copied = other.points();
        std::lock_guard guard(lock_);
        points_ = std::move(copied);
        lookup_.reset();
    }
    return *this;
}

size_t DTSubpathPoints::count() const
{
    std::lock_guard guard(lock_);
    return points_.size();
}

VAPoint DTSubpathPoints::pointAtIndex(size_t index) const
{
    std::lock_guard guard(lock_);
    return index < points_.size() ? points_[index] : VAPoint{};
}

std::vector<VAPoint> DTSubpathPoints::points() const
{
    std::lock_guard guard(lock_);
    return points_;
}

void DTSubpathPoints::setPoint(VAPoint point, size_t index)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    if (index < points_.size())
        points_[index] = point;
}

void DTSubpathPoints::addPoint(VAPoint point)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    points_.push_back(point);
}

void DTSubpathPoints::insertPoint(VAPoint point, size_t index)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    points_.insert(points_.begin() + std::ptrdiff_t(std::min(index, points_.size())), point);
}

void DTSubpathPoints::removePointAtIndex(size_t index)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    if (index < points_.size())
        points_.erase(points_.begin() + std::ptrdiff_t(index));
}

void DTSubpathPoints::removeAllPoints()
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    points_.clear();
}

std::set<size_t> DTSubpathPoints::removeAdjacentDuplicatePoints()
{
    std::lock_guard guard(lock_);
    std::set<size_t> removed;
    if (points_.size() < 2)
        return removed;
    lookup_.reset();
    size_t k = 0;
    while (k + 1 < points_.size()) {
        if (points_[k] == points_[k + 1]) {
            removed.insert(k + removed.size());
            points_.erase(points_.begin() + std::ptrdiff_t(k));
        } else {
            ++k;
        }
    }
    return removed;
}

void DTSubpathPoints::transform(const VAAffineTransform& transform)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    for (VAPoint& point : points_)
        point = transform.apply(point);
}

bool DTSubpathPoints::containsPoint(VAPoint point) const
{
    std::lock_guard guard(lock_);
    if (!lookup_)
        lookup_.emplace(points_.begin(), points_.end());
    return lookup_->count(point) > 0;
}

VAPoint DTSubpathPoints::constrainPoint(VAPoint p, VAPoint r)
{
    double dx = p.x - r.x, dy = p.y - r.y;
    if (std::fabs(dy) > 1.5 * std::fabs(dx))
        return {r.x, p.y};
    if (std::fabs(dy) > 0.5 * std::fabs(dx))
        return {dx > 0 ? r.x + std::fabs(dy) : r.x - std::fabs(dy), p.y};
    return {p.x, r.y};
}

VAPoint DTSubpathPoints::constrainedPoint(VAPoint point, size_t index) const
{
    std::lock_guard guard(lock_);
    if (points_.empty())
        return point;
    size_t reference = index == 0 ? points_.size() - 1 : index - 1;
    return constrainPoint(point, pointAtIndex(reference));
}

VAPoint DTSubpathPoints::reverseConstrainedPoint(VAPoint point, size_t index) const
{
    std::lock_guard guard(lock_);
    if (points_.empty())
        return point;
    size_t reference = index + 1 >= points_.size() ? 0 : index + 1;
    return constrainPoint(point, pointAtIndex(reference));
}

bool DTSubpathPoints::equalToSubpathPoints(const DTSubpathPoints& other) const
{
    std::vector<VAPoint> theirs = other.points();
    std::lock_guard guard(lock_);
    if (theirs.size() != points_.size())
        return false;
    for (size_t i = 0; i < theirs.size(); ++i) {
        double dx = theirs[i].x - points_[i].x, dy = theirs[i].y - points_[i].y;
        if (!(dx * dx + dy * dy < 1e-5))
            return false;
    }
    return true;
}

VARect DTSubpathPoints::boundsLocked(std::optional<size_t> excluded) const
{
    VARect rect{};
    bool started = false;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (excluded && *excluded == i)
            continue;
        VAPoint p = points_[i];
        if (!started) {
            rect = {p.x, p.y, 0, 0};
            started = true;
            continue;
        }
        if (p.x < rect.x) {
            rect.width += rect.x - p.x;
            rect.x = p.x;
        } else if (p.x > rect.x + rect.width) {
            rect.width = p.x - rect.x;
        }
        if (p.y < rect.y) {
            rect.height += rect.y - p.y;
            rect.y = p.y;
        } else if (p.y > rect.y + rect.height) {
            rect.height = p.y - rect.y;
        }
    }
    return rect;
}

VARect DTSubpathPoints::bounds() const
{
    std::lock_guard guard(lock_);
    return boundsLocked(std::nullopt);
}

VARect DTSubpathPoints::boundsExcludingPoint(size_t index) const
{
    std::lock_guard guard(lock_);
    return boundsLocked(index);
}

DTSubpathPoints::RotatedBounds DTSubpathPoints::boundsAtAngle(double degrees) const
{
    std::lock_guard guard(lock_);
    if (points_.empty())
        return {{0, 0}, 0, 0};
    if (degrees == 0) {
        VARect b = boundsLocked(std::nullopt);
        return {{b.x + b.width / 2, b.y + b.height / 2}, b.width, b.height};
    }
    double radians = -degrees * M_PI / 180;
    double c = std::cos(radians), s = std::sin(radians);
    auto rotate = [&](VAPoint p) { return VAPoint{c * p.x - s * p.y, s * p.x + c * p.y}; };
    VAPoint first = rotate(points_[0]);
    double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (const VAPoint& point : points_) {
        VAPoint r = rotate(point);
        minX = std::min(minX, r.x), maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
    }
    double mx = (minX + maxX) / 2, my = (minY + maxY) / 2;
    return {{c * mx + s * my, c * my - s * mx}, maxX - minX, maxY - minY};
}

double DTSubpathPoints::deviance() const
{
    std::lock_guard guard(lock_);
    return pointDeviance(points_);
}

Value DTSubpathPoints::listRepresentation() const
{
    std::lock_guard guard(lock_);
    ValueArray list;
    for (const VAPoint& point : points_)
        list.emplace_back(pointString(point));
    return list;
}

void DTSubpathPoints::loadListRepresentation(const Value* list)
{
    std::lock_guard guard(lock_);
    lookup_.reset();
    points_.clear();
    if (!list || !list->isArray()) {
        points_ = {{0, 0}, {0, 0}};
        return;
    }
    for (const Value& text : list->arrayValue())
        points_.push_back(text.isString() ? pointFromString(text.stringValue()).value_or(VAPoint{}) : VAPoint{});
}

} // namespace zk
