#include "StrovaneShapes/Shapes/RoundedCorners.h"

#include "StrovaneShapes/Shapes/AdjustableShapes.h"
#include "StrovaneShapes/Shapes/PathHitTesting.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Ignores a trailing move.
size_t usefulCount(const VABezierPath& path)
{
    size_t n = path.elementCount();
    if (n > 1 && path.elementTypeAt(n - 1) == VAElementType::MoveTo)
        --n;
    return n;
}

VABezierPath roundSubpath(const VABezierPath& path, double radius, bool closed)
{
    VABezierPath p = replaceMultiSegmentStraightLinesWithSingleSegmentLines(path);
    size_t n = usefulCount(p);
    VABezierPath result;
    result.setLineWidth(path.lineWidth());
    if (n == 0)
        return result;
    double lineWidth = path.lineWidth();
    VAPoint first = p.elementAt(0).points[0];
    size_t lastDrawn = n - 1;
    if (p.elementTypeAt(0) == VAElementType::MoveTo) {
        VAElementType lastType = p.elementTypeAt(lastDrawn);
        bool endsAtStart = (lastType == VAElementType::LineTo || lastType == VAElementType::CurveTo)
            && p.elementEndPoint(lastDrawn) == first;
        if (!(lastType == VAElementType::ClosePath || endsAtStart))
            closed = false;
    }
    double r0 = 0;
    VAPoint prev = first;
    for (size_t i = 0; i < n; ++i) {
        const VAPathElement& element = p.elementAt(i);
        switch (element.type) {
        case VAElementType::MoveTo: {
            VAPoint start = element.points[0];
            bool rounded = false;
            if (i == 0 && closed && n > 1 && p.elementTypeAt(1) == VAElementType::LineTo) {
                VAElementType lastType = p.elementTypeAt(lastDrawn);
                if (lastType == VAElementType::LineTo || lastType == VAElementType::ClosePath) {
                    VAPoint before = lastType == VAElementType::LineTo ? p.elementAt(lastDrawn).points[0]
                                                                       : p.elementEndPoint(lastDrawn - 1);
                    // A last line that returns to the start: its leg comes from the point before.
                    if (before == start && lastDrawn >= 1)
                        before = p.elementEndPoint(lastDrawn - 1);
                    VAPoint after = p.elementAt(1).points[0];
                    r0 = cornerRadius(before, start, after, radius, true, true, lineWidth, nullptr);
                    if (r0 > 0) {
                        result.moveTo(after);
                        rounded = true;
                    }
                }
            }
            if (!rounded)
                result.moveTo(start);
            prev = start;
            break;
        }
        case VAElementType::LineTo: {
            VAPoint corner = element.points[0];
            bool lastElement = i == lastDrawn;
            VAElementType nextType = lastElement ? VAElementType::MoveTo : p.elementTypeAt(i + 1);
            double used = 0;
            if (!lastElement && (nextType == VAElementType::LineTo || nextType == VAElementType::ClosePath)) {
                VAPoint after = nextType == VAElementType::ClosePath ? p.subpathStartForElement(i)
                                                                      : p.elementAt(i + 1).points[0];
                bool halfBefore = !(i == 1 && !closed);
                bool halfAfter = !(i + 2 == n && !closed);
                used = cornerRadius(prev, corner, after, radius, halfBefore, halfAfter, lineWidth, &result);
            }
            if (used == 0)
                result.lineTo(corner);
            prev = corner;
            break;
        }
        case VAElementType::CurveTo:
            result.curveTo(element.points[0], element.points[1], element.points[2]);
            prev = element.points[2];
            break;
        case VAElementType::ClosePath:
            if (r0 > 0) {
                VAPoint start = p.subpathStartForElement(i);
                VAPoint after = p.elementAt(1).points[0];
                VAPoint current = result.currentPoint().value_or(start);
                cornerRadius(current, start, after, r0, false, false, lineWidth, &result);
            }
            result.closePath();
            break;
        }
    }
    return result;
}

} // namespace

double cornerRadius(VAPoint before, VAPoint m, VAPoint& after, double maxRadius, bool halfBefore, bool halfAfter,
                    double lineWidth, VABezierPath* arc)
{
    VAPoint u{before.x - m.x, before.y - m.y}, v{after.x - m.x, after.y - m.y};
    double l = std::hypot(u.x, u.y), len = std::hypot(v.x, v.y);
    double lu = halfBefore ? l / 2 : l, lv = halfAfter ? len / 2 : len;
    double limit = std::min(lu, lv);
    double cosine = (u.x * v.x + u.y * v.y) / (l * len);
    double w = u.y * v.x - u.x * v.y;
    if (!(limit > std::max(lineWidth / 8, 0.01)) || !(std::fabs(cosine) < 1)
        || (cosine < 0 && std::fabs(w) / (l * len) < 1e-5)) {
        after = m;
        return 0;
    }
    double sinHalf = std::sqrt((1 - cosine) / 2), cosHalf = std::sqrt((1 + cosine) / 2);
    double rho, tangent;
    if (maxRadius * cosHalf > limit * sinHalf) {
        rho = limit * sinHalf / cosHalf;
        tangent = limit;
    } else {
        rho = maxRadius;
        tangent = maxRadius * cosHalf / sinHalf;
    }
    VAPoint bisector{u.x / l + v.x / len, u.y / l + v.y / len};
    double bisectorLength = std::hypot(bisector.x, bisector.y);
    double distance = rho / sinHalf;
    VAPoint centre{m.x + bisector.x / bisectorLength * distance, m.y + bisector.y / bisectorLength * distance};
    if (arc) {
        double start = std::atan2(u.x, -u.y) * 180 / M_PI, end = std::atan2(-v.x, v.y) * 180 / M_PI;
        bool clockwise = w < 0;
        if (clockwise) {
            start += 180;
            end += 180;
        }
        appendArc(*arc, centre, rho, start, end, clockwise);
    }
    after = {m.x + v.x * (tangent / len), m.y + v.y * (tangent / len)};
    return rho;
}

VABezierPath replaceCornersWithRadius(const VABezierPath& path, double radius, bool closedShape)
{
    if (!(radius > 0) || path.isEmpty() || usefulCount(path) <= 1)
        return path;
    size_t n = usefulCount(path);
    bool several = false;
    for (size_t i = 0; i + 1 < n; ++i)
        several = several || path.elementTypeAt(i) == VAElementType::ClosePath;
    if (several) {
        VABezierPath result;
        result.setLineWidth(path.lineWidth());
        for (const VABezierPath& subpath : path.divideMultiplePaths())
            result.appendPath(roundSubpath(subpath, radius, closedShape));
        return result;
    }
    return roundSubpath(path, radius, closedShape);
}

} // namespace zk
