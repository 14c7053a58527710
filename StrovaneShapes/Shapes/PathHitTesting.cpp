#include "StrovaneShapes/Shapes/PathHitTesting.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zk {

namespace {

double squaredPointDistance(VAPoint a, VAPoint b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

void appendElement(VABezierPath& path, const VAPathElement& element)
{
    switch (element.type) {
    case VAElementType::MoveTo: path.moveTo(element.points[0]); break;
    case VAElementType::LineTo: path.lineTo(element.points[0]); break;
    case VAElementType::CurveTo: path.curveTo(element.points[0], element.points[1], element.points[2]); break;
    case VAElementType::ClosePath: path.closePath(); break;
    }
}

VABezierPath mergeSubpath(const VABezierPath& path)
{
    size_t n = path.elementCount();
    VABezierPath result;
    result.setLineWidth(path.lineWidth());
    std::optional<VAPoint> pending;
    VAPoint runStart{};
    enum class Run { None, Vertical, Sloped } run = Run::None;
    int direction = 0;
    double slope = 0;
    bool closeSeen = false;
    std::optional<VAPoint> finalMove;

    auto emitPending = [&] {
        if (!pending)
            return;
        auto current = result.currentPoint();
        if (!current || squaredPointDistance(*current, *pending) > 0.01 * 0.01 || result.isEmpty())
            result.lineTo(*pending);
    };
    for (size_t i = 0; i < n; ++i) {
        const VAPathElement& element = path.elementAt(i);
        switch (element.type) {
        case VAElementType::MoveTo:
            if (i + 1 < n) {
                result.moveTo(element.points[0]);
                runStart = element.points[0];
                run = Run::None;
                pending.reset();
            } else if (!closeSeen) {
                finalMove = element.points[0];
            }
            break;
        case VAElementType::LineTo: {
            VAPoint p = element.points[0];
            VAPoint ref = pending ? *pending : runStart;
            Run kind;
            int newDirection = 0;
            double newSlope = 0;
            if (std::fabs(p.x - ref.x) <= 0.001) {
                kind = Run::Vertical;
                newDirection = p.y > ref.y ? 1 : 2;
            } else {
                kind = Run::Sloped;
                newSlope = (p.y - ref.y) / (p.x - ref.x);
            }
            bool continues = pending
                && ((kind == Run::Vertical && run == Run::Vertical && direction == newDirection)
                    || (kind == Run::Sloped && run == Run::Sloped && std::fabs(slope - newSlope) <= 0.0001));
            if (pending && !continues) {
                emitPending();
                runStart = *pending;
            }
            if (!continues) {
                run = kind;
                direction = newDirection;
                slope = newSlope;
            }
            pending = p;
            break;
        }
        case VAElementType::CurveTo:
            emitPending();
            pending.reset();
            result.curveTo(element.points[0], element.points[1], element.points[2]);
            runStart = element.points[2];
            run = Run::None;
            break;
        case VAElementType::ClosePath:
            closeSeen = true;
            break;
        }
    }
    emitPending();
    if (closeSeen)
        result.closePath();
    if (finalMove)
        result.moveTo(*finalMove);
    return result;
}

} // namespace

bool isEqualToBezierPath(const VABezierPath& path, const VABezierPath* other)
{
    if (!other || other->elementCount() != path.elementCount())
        return false;
    for (size_t i = 0; i < path.elementCount(); ++i) {
        const VAPathElement& a = path.elementAt(i);
        const VAPathElement& b = other->elementAt(i);
        if (a.type != b.type)
            return false;
        if (a.type == VAElementType::ClosePath)
            continue;
        size_t count = a.type == VAElementType::CurveTo ? 3 : 1;
        for (size_t k = 0; k < count; ++k)
            if (std::fabs(a.points[k].x - b.points[k].x) > 0.1 || std::fabs(a.points[k].y - b.points[k].y) > 0.1)
                return false;
    }
    return true;
}

bool curvedLineHit(const VABezierPath& path, VAPoint h, VAPoint start, VAPoint end, VAPoint control1, VAPoint control2,
                   double* parameter, double padding)
{
    double r = path.lineWidth() * 0.5 + padding;
    const VAPoint corners[4] = {start, end, control1, control2};
    auto all = [&](auto test) { return std::all_of(std::begin(corners), std::end(corners), test); };
    if (all([&](VAPoint p) { return p.x > h.x + r; }) || all([&](VAPoint p) { return p.x < h.x - r; })
        || all([&](VAPoint p) { return p.y > h.y + r; }) || all([&](VAPoint p) { return p.y < h.y - r; }))
        return false;
    VAPoint curve[4] = {start, control1, control2, end};
    VAPoint c[4];
    VAParameterizeCurve(curve, c);
    auto point = [&](double t) {
        return VAPoint{((c[3].x * t + c[2].x) * t + c[1].x) * t + c[0].x, ((c[3].y * t + c[2].y) * t + c[1].y) * t + c[0].y};
    };
    auto distanceSquared = [&](double t) { return squaredPointDistance(point(t), h); };
    // The nearest of 26 samples, then a golden-section search for the
    // minimum of the squared distance between its neighbours. (A Newton
    // search for a zero of the distance finds none off the curve and
    // missed clicks near a curve's start.)
    double t = 0, best = 1e300;
    for (int i = 0; i <= 25; ++i) {
        double d = distanceSquared(i / 25.0);
        if (d < best) {
            best = d;
            t = i / 25.0;
        }
    }
    const double ratio = 0.6180339887498949;
    double lo = std::max(0.0, t - 0.04), hi = std::min(1.0, t + 0.04);
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    double d1 = distanceSquared(x1), d2 = distanceSquared(x2);
    for (int k = 0; k < 40; ++k) {
        if (d1 < d2) {
            hi = x2;
            x2 = x1;
            d2 = d1;
            x1 = hi - ratio * (hi - lo);
            d1 = distanceSquared(x1);
        } else {
            lo = x1;
            x1 = x2;
            d1 = d2;
            x2 = lo + ratio * (hi - lo);
            d2 = distanceSquared(x2);
        }
    }
    double refined = 0.5 * (lo + hi);
    if (double d = distanceSquared(refined); d < best) {
        best = d;
        t = refined;
    }
    if (!(best <= r * r))
        return false;
    if (parameter)
        *parameter = double(float(t));
    return true;
}

size_t closestSegmentHitByPoint(const VABezierPath& path, VAPoint point, double* parameter, double padding)
{
    size_t n = path.elementCount();
    if (n == 0 || path.elementTypeAt(0) != VAElementType::MoveTo)
        return 0;
    if (n == 1) {
        if (parameter)
            *parameter = 0;
        return 0;
    }
    double bestDistance = 1e6, bestParameter = 0;
    size_t bestIndex = 0;
    VAPoint current = path.elementAt(0).points[0], subpathStart = current;
    bool closeSeen = false;
    for (size_t i = 1; i < n; ++i) {
        const VAPathElement& element = path.elementAt(i);
        double t = 0;
        bool hit = false;
        switch (element.type) {
        case VAElementType::MoveTo:
            current = element.points[0];
            if (closeSeen)
                subpathStart = current;
            closeSeen = false;
            continue;
        case VAElementType::LineTo:
            hit = VAStraightLineHit(current, element.points[0], point, &t, path.lineWidth() * 0.5 + padding);
            current = element.points[0];
            break;
        case VAElementType::CurveTo:
            hit = curvedLineHit(path, point, current, element.points[2], element.points[0], element.points[1], &t,
                                padding);
            current = element.points[2];
            break;
        case VAElementType::ClosePath:
            hit = VAStraightLineHit(current, subpathStart, point, &t, path.lineWidth() * 0.5 + padding);
            current = subpathStart;
            closeSeen = true;
            break;
        }
        if (!hit)
            continue;
        VAPoint onPath = path.pointAtElementPosition((double(i - 1) + t) / double(n - 1));
        double distance = std::sqrt(squaredPointDistance(onPath, point));
        if (distance < bestDistance) {
            bestDistance = distance;
            bestIndex = i;
            bestParameter = t;
            if (distance < padding)
                padding = distance;
        }
    }
    if (parameter)
        *parameter = bestParameter;
    return bestIndex;
}

bool closestPoint(const VABezierPath& path, VAPoint* result, VAPoint point, double withinDistance)
{
    double t = 0;
    size_t index = closestSegmentHitByPoint(path, point, &t, withinDistance);
    if (index == 0)
        return false;
    if (result)
        *result = path.pointAtElementPosition((double(index - 1) + t) / double(path.elementCount() - 1));
    return true;
}

bool recursiveSubpathsContainPoint(const VABezierPath& path, VAPoint point)
{
    std::vector<VABezierPath> subpaths = path.divideMultiplePaths();
    if (subpaths.size() == 1)
        return path.containsPoint(point);
    return std::any_of(subpaths.begin(), subpaths.end(),
                       [&](const VABezierPath& subpath) { return subpath.containsPoint(point); });
}

bool containsPath(const VABezierPath& path, const VABezierPath& other)
{
    for (const VAPathElement& element : other.elements()) {
        if (element.type == VAElementType::ClosePath)
            continue;
        VAPoint p = element.type == VAElementType::CurveTo ? element.points[2] : element.points[0];
        if (!path.containsPoint(p))
            return false;
    }
    return true;
}

size_t subpathCount(const VABezierPath& path)
{
    size_t count = 0;
    bool afterMove = false;
    for (const VAPathElement& element : path.elements()) {
        if (element.type == VAElementType::MoveTo) {
            afterMove = true;
        } else if (element.type == VAElementType::ClosePath) {
            afterMove = false;
        } else if (afterMove) {
            ++count;
            afterMove = false;
        }
    }
    return count;
}

VABezierPath replaceMultiSegmentStraightLinesWithSingleSegmentLines(const VABezierPath& path)
{
    if (path.elementCount() < 4)
        return path;
    std::vector<VABezierPath> subpaths = path.divideMultiplePaths();
    if (subpaths.size() <= 1)
        return mergeSubpath(path);
    VABezierPath merged;
    merged.setLineWidth(path.lineWidth());
    for (const VABezierPath& subpath : subpaths) {
        VABezierPath part = subpath.elementCount() < 4 ? subpath : mergeSubpath(subpath);
        for (const VAPathElement& element : part.elements())
            appendElement(merged, element);
    }
    return merged;
}

DTSubpathPoints pointArrayForClosedPath(const VABezierPath& path, bool closed)
{
    std::vector<VAPoint> points;
    VAPoint current{}, start{};
    bool open = false;
    for (const VAPathElement& element : path.elements()) {
        switch (element.type) {
        case VAElementType::MoveTo:
            if (!open)
                points.push_back(element.points[0]);
            current = start = element.points[0];
            open = true;
            break;
        case VAElementType::LineTo:
            points.insert(points.end(), {current, element.points[0], element.points[0]});
            current = element.points[0];
            break;
        case VAElementType::CurveTo:
            points.insert(points.end(), {element.points[0], element.points[1], element.points[2]});
            current = element.points[2];
            break;
        case VAElementType::ClosePath:
            if (!(current == start))
                points.insert(points.end(), {current, start});
            else if (!points.empty())
                points.pop_back();
            current = start;
            open = false;
            break;
        }
    }
    if (points.size() % 3 == 1 && open) {
        if (closed)
            points.pop_back();
        else
            points.push_back(current);
    }
    return DTSubpathPoints(std::move(points));
}

} // namespace zk
