#include "StrovaneShapes/Shapes/PathMeasurement.h"

#include "Platform/Foundation/Diagnostics.h"

#include <cmath>
#include <vector>

namespace zk {

namespace {

double distance(VAPoint a, VAPoint b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double squaredDistance(VAPoint a, VAPoint b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

double curveLengthAtDepth(const VAPoint c[4], double tolerance, int depth)
{
    double poly = distance(c[0], c[1]) + distance(c[1], c[2]) + distance(c[2], c[3]);
    double chord = distance(c[0], c[3]);
    // The depth bound only matters for coordinates so large that halving
    // never brings the polygon within the tolerance.
    if (!(poly - chord > tolerance) || depth > 48)
        return poly;
    VAPoint left[4], right[4];
    VASplitBezierCurveTo(c, 0.5, left, right);
    return curveLengthAtDepth(left, tolerance, depth + 1) + curveLengthAtDepth(right, tolerance, depth + 1);
}

bool startsWithMove(const VABezierPath& path)
{
    return !path.isEmpty() && path.elementTypeAt(0) == VAElementType::MoveTo;
}

std::vector<double> segmentLengths(const VABezierPath& path)
{
    std::vector<double> lengths;
    VAPoint current = path.elementAt(0).points[0];
    for (size_t i = 1; i < path.elementCount(); ++i)
        lengths.push_back(segmentLength(path, i, current));
    return lengths;
}

double worker(const VABezierPath& path, double d, VAPoint from, double p, bool onPath, int depth, bool allowAll)
{
    if (p <= 0) {
        if (d <= 0)
            return 0;
        p = 0;
    }
    if (p >= 1) {
        if (d >= 0)
            return 1;
        p = 1;
    }
    size_t n = path.elementCount();
    if (n <= 1)
        return 0;
    double step = 1.0 / double(n - 1);
    size_t s = std::min(size_t(std::floor(p / step)) + 1, n - 1);
    double lo = double(s - 1) * step;
    double hi = lo + step;
    if (d < 0 && s >= 2 && p == lo) {
        --s;
        lo -= step;
        hi -= step;
    }
    VAPoint a = segmentEndPoint(path, s - 1);
    const VAPathElement& element = path.elementAt(s);
    double result = p;
    bool straight = element.type == VAElementType::LineTo
        || (allowAll && (element.type == VAElementType::MoveTo || element.type == VAElementType::ClosePath));
    if (straight) {
        VAPoint b = element.type == VAElementType::ClosePath ? path.subpathStartForElement(s) : element.points[0];
        if (onPath) {
            VAPoint current = a;
            double length = segmentLength(path, s, current);
            result = p + step * d / length;
        } else {
            double ax = b.x - a.x, ay = b.y - a.y;
            double qa = ax * ax + ay * ay;
            double qb = 2 * (ax * (a.x - from.x) + ay * (a.y - from.y));
            double qc = squaredDistance(a, from) - d * d;
            double disc = qb * qb - 4 * qa * qc;
            if (disc < 0)
                return p;
            double u = ((d >= 0 ? 1 : -1) * std::sqrt(disc) - qb) / (2 * qa);
            result = lo + step * u;
        }
    } else if (element.type == VAElementType::CurveTo) {
        VAPoint curve[4] = {a, element.points[0], element.points[1], element.points[2]};
        double r = d * d;
        VAPoint ref = d >= 0 ? curve[3] : a;
        double u0 = (p - lo) / step;
        double tl = d >= 0 ? u0 : 0, th = d >= 0 ? 1 : u0;
        const double advance = double(0.1f), closeEnough = double(0.001f);
        double t = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            double m = (tl + th) / 2;
            t = d >= 0 ? std::min(m, tl + advance) : std::max(m, th - advance);
            if (th - tl < 1e-5)
                break;
            double q = squaredDistance(VACurvePoint(curve, t), from);
            if (std::fabs(q - r) < closeEnough * r)
                break;
            if ((q > r) != (d < 0))
                th = t;
            else
                tl = t;
            if (!(r <= squaredDistance(ref, from) || r <= q || th - tl >= 0.001)) {
                t = d >= 0 ? 2 : -1;
                break;
            }
        }
        result = lo + step * t;
    } else {
        logError("-positionAtDistanceAlongPath:fromPosition: non line or curve segment error");
        return p;
    }
    if (result < lo) {
        if (d >= 0 || depth > 10)
            return lo;
        return worker(path, d, from, lo, false, depth + 1, allowAll);
    }
    if (result > hi) {
        if (d <= 0 || depth > 10)
            return hi;
        return worker(path, d, from, hi, false, depth + 1, allowAll);
    }
    return result;
}

} // namespace

VAPoint segmentEndPoint(const VABezierPath& path, size_t index)
{
    const VAPathElement& element = path.elementAt(index);
    switch (element.type) {
    case VAElementType::MoveTo:
    case VAElementType::LineTo:
        return element.points[0];
    case VAElementType::CurveTo:
        return element.points[2];
    case VAElementType::ClosePath:
        return path.elementAt(0).points[0];
    }
    return {};
}

double curveLength(const VAPoint curve[4], double tolerance)
{
    return curveLengthAtDepth(curve, tolerance, 0);
}

double segmentLength(const VABezierPath& path, size_t index, VAPoint& currentPoint)
{
    const VAPathElement& element = path.elementAt(index);
    switch (element.type) {
    case VAElementType::MoveTo:
    case VAElementType::LineTo: {
        double length = distance(currentPoint, element.points[0]);
        currentPoint = element.points[0];
        return length;
    }
    case VAElementType::CurveTo: {
        VAPoint curve[4] = {currentPoint, element.points[0], element.points[1], element.points[2]};
        currentPoint = element.points[2];
        return curveLength(curve, 2.0);
    }
    case VAElementType::ClosePath: {
        VAPoint first = path.elementAt(0).points[0];
        double length = distance(currentPoint, first);
        currentPoint = first;
        return length;
    }
    }
    return 0;
}

double segmentLength(const VABezierPath& path, size_t index)
{
    if (index == 0)
        return 0;
    VAPoint current = segmentEndPoint(path, index - 1);
    return segmentLength(path, index, current);
}

double bezierLength(const VABezierPath& path)
{
    if (!startsWithMove(path))
        return 0;
    double total = 0;
    for (double length : segmentLengths(path))
        total += length;
    return total;
}

double convertToNewPosition(const VABezierPath& path, double p)
{
    if (!startsWithMove(path))
        return p;
    std::vector<double> lengths = segmentLengths(path);
    double total = 0;
    for (double length : lengths)
        total += length;
    // A single move or a path of no length has nothing to interpolate in.
    if (lengths.empty() || !(total > 0))
        return 0;
    if (p > double(0.99f))
        p = double(0.99f);
    if (p < 0)
        p = 0;
    double c = double(lengths.size()) * p;
    size_t k = size_t(std::floor(c));
    double f = c - double(k);
    double sum = 0;
    for (size_t j = 0; j < k && j < lengths.size(); ++j)
        sum += lengths[j];
    if (k < lengths.size())
        sum += f * lengths[k];
    return sum / total;
}

double convertToOldPosition(const VABezierPath& path, double p)
{
    if (p <= 0)
        return 0;
    if (p >= 1)
        return 1;
    if (!startsWithMove(path) || path.elementCount() == 1)
        return p;
    std::vector<double> lengths = segmentLengths(path);
    double total = 0;
    for (double length : lengths)
        total += length;
    if (total == 0)
        return p;
    double remaining = total * p;
    double segments = double(lengths.size());
    for (size_t j = 0; j < lengths.size(); ++j) {
        if (lengths[j] >= remaining)
            return (double(j) + remaining / lengths[j]) / segments;
        remaining -= lengths[j];
    }
    return 1;
}

double positionAtDistanceAlongPath(const VABezierPath& path, double d, double p, bool allowMoveToAndCloseElements)
{
    if (path.isEmpty())
        return p;
    VAPoint from = path.pointAtElementPosition(p);
    double r = worker(path, d, from, p, true, 0, allowMoveToAndCloseElements);
    if (!std::isfinite(r) || r > 1 || r < 0)
        return p;
    return r;
}

namespace {

double positionAlongArcAtDepth(const VAPoint curve[4], double x, int depth)
{
    if (!(x >= 0.25))
        return 0;
    VAPoint left[4], right[4];
    VASplitBezierCurveTo(curve, 0.5, left, right);
    double a = curveLength(left, 0.5);
    // The depth bound stops curves with coordinates that are not numbers.
    if (a < 0.25 || std::fabs(a - x) < 0.25 || depth > 60)
        return 0.5;
    if (x > a)
        return 0.5 + 0.5 * positionAlongArcAtDepth(right, x - a, depth + 1);
    return 0.5 * positionAlongArcAtDepth(left, x, depth + 1);
}

} // namespace

double positionAlongArc(const VAPoint curve[4], double x)
{
    return positionAlongArcAtDepth(curve, x, 0);
}

} // namespace zk
