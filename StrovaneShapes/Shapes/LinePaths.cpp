#include "StrovaneShapes/Shapes/LinePaths.h"

#include "StrovaneShapes/VaroAppKit/VAPathIntersections.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

VAPoint add(VAPoint a, VAPoint b) { return {a.x + b.x, a.y + b.y}; }
VAPoint sub(VAPoint a, VAPoint b) { return {a.x - b.x, a.y - b.y}; }
VAPoint scaled(VAPoint a, double k) { return {a.x * k, a.y * k}; }

// The route's corners for a bar: halfway, or the given distance capped by
// the span, rounded so that thin lines fall on pixel centres.
double barOffset(double d, double barPosition, double lineWidth)
{
    double o = barPosition == -1 ? d / 2 : signOfValue(d) * std::min(barPosition, std::fabs(d));
    double r = std::nearbyint(std::fmod(lineWidth, 2));
    if (lineWidth <= 1 || r == 1)
        o = std::nearbyint(o);
    else if (r == 0)
        o = std::nearbyint(o) - 0.5;
    return o;
}

void buildLine(VABezierPath& path, const std::vector<VAPoint>& p, const std::vector<VAPoint>& t, bool closed)
{
    size_t n = p.size();
    path.moveTo(p[0]);
    if (n + (closed ? 1 : 0) < 2)
        return;
    const double k = double(0.3333f);
    size_t last = closed ? n : n - 1;
    for (size_t i = 1; i <= last; ++i) {
        size_t j = i % n;
        if (p[j] == p[i - 1])
            path.lineTo(p[j]);
        else
            path.curveTo(add(p[i - 1], scaled(t[i - 1], k)), sub(p[j], scaled(t[j], k)), p[j]);
    }
}

void cardinalSpline(VABezierPath& path, const std::vector<VAPoint>& p, double alpha, bool closed, bool ends)
{
    size_t n = p.size();
    std::vector<VAPoint> t(n);
    for (size_t i = 1; i + 1 < n; ++i)
        t[i] = scaled(sub(p[i + 1], p[i - 1]), alpha);
    if (ends && n >= 2) {
        if (closed) {
            t[0] = scaled(sub(p[1], p[n - 1]), alpha);
            t[n - 1] = scaled(sub(p[0], p[n - 2]), alpha);
        } else {
            t[0] = sub(p[1], p[0]);
            t[n - 1] = sub(p[n - 1], p[n - 2]);
        }
    }
    buildLine(path, p, t, closed);
}

void continuousCurve(VABezierPath& path, const std::vector<VAPoint>& points, double alpha, bool ends, bool closed)
{
    path.removeAllPoints();
    if (points.empty())
        return;
    if (pointDeviance(points) < 1e-5) {
        replacePathWithStraightLines(path, points);
        if (closed)
            path.closePath();
        return;
    }
    cardinalSpline(path, points, alpha, closed, ends);
}

} // namespace

VAPoint biasVector(uint64_t bias)
{
    switch (bias) {
    case 1: return {0, -1};
    case 2: return {0, 1};
    case 3: return {1, 0};
    case 4: return {-1, 0};
    default: return {0, 0};
    }
}

VAPoint oppositeBiasVector(uint64_t bias)
{
    VAPoint v = biasVector(bias);
    return {-v.x, -v.y};
}

VAPoint movePointInDirection(uint64_t bias, VAPoint point, double distance)
{
    return add(point, scaled(biasVector(bias), distance));
}

bool biasIsHorizontal(uint64_t bias)
{
    return bias == 3 || bias == 4;
}

double signOfValue(double value)
{
    return value > 0 ? 1.0 : -1.0;
}

uint64_t OrthogonalBias(VAPoint from, VAPoint to)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    if (std::fabs(dx) > std::fabs(dy))
        return dx > 0 ? 3 : 4;
    return dy > 0 ? 2 : dy < 0 ? 1 : 0;
}

double pointDeviance(const std::vector<VAPoint>& points)
{
    if (points.size() < 3)
        return 0;
    VAPoint p0 = points.front(), d = sub(points.back(), p0);
    double l2 = d.x * d.x + d.y * d.y;
    double largest = 0;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        VAPoint v = sub(points[i], p0);
        double along = (v.x * d.x + v.y * d.y) / l2;
        VAPoint e = sub(v, scaled(d, along));
        largest = std::max(largest, e.x * e.x + e.y * e.y);
    }
    return largest / l2;
}

void replacePathWithStraightLines(VABezierPath& path, const std::vector<VAPoint>& points)
{
    path.removeAllPoints();
    if (points.empty())
        return;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
}

void replacePathWithOrthogonalLines(VABezierPath& path, const std::vector<VAPoint>& P, uint64_t sb, uint64_t eb,
                                    double ss, double es, double bp)
{
    path.removeAllPoints();
    size_t n = P.size();
    if (n == 0)
        return;
    path.moveTo(P[0]);
    VAPoint pen = P[0];
    uint64_t heading = 1;
    if (sb != 0) {
        pen = movePointInDirection(sb, P[0], ss);
        path.lineTo(pen);
        heading = sb;
    } else if (n == 2 && eb != 0) {
        if (eb == 3 || eb == 4) {
            if (eb == 3 && P[1].x > P[0].x)
                heading = 3;
            else if (eb == 4 && P[0].x > P[1].x)
                heading = 4;
            else
                heading = P[1].y > P[0].y ? 2 : 1;
        } else if (eb == 1 && P[0].y > P[1].y) {
            heading = 1;
        } else if (eb == 2 && P[1].y > P[0].y) {
            heading = 2;
        } else {
            heading = P[1].x > P[0].x ? 3 : 4;
        }
    }
    uint64_t lastSegment = heading;
    for (size_t i = 1; i < n; ++i) {
        VAPoint q = P[i];
        bool last = i == n - 1;
        uint64_t target;
        if (last && eb != 0) {
            q = movePointInDirection(eb, P[n - 1], es);
            target = eb;
        } else {
            if (n != 3 && i < n - 1 && std::fabs(q.x - pen.x) > 0.5 && std::fabs(q.y - pen.y) > 0.5) {
                VAPoint next = P[i + 1];
                if (std::fabs(next.x - q.x) <= 0.5)
                    heading = q.y > pen.y ? 2 : 1;
                else if (std::fabs(next.y - q.y) <= 0.5)
                    heading = q.x > pen.x ? 3 : 4;
            }
            target = heading;
        }
        double dx = q.x - pen.x, dy = q.y - pen.y;
        if (std::fabs(dx) <= 0.5 || std::fabs(dy) <= 0.5) {
            heading = OrthogonalBias(pen, q);
        } else {
            uint64_t f = heading;
            bool hF = biasIsHorizontal(f);
            VAPoint fv = biasVector(f), gv = biasVector(target);
            bool toward = hF ? fv.x == signOfValue(dx) : fv.y == signOfValue(dy);
            enum class Turn { Horizontal, Vertical, Bar } turn;
            bool decided = false;
            turn = Turn::Bar;
            if (n == 3) {
                VAPoint s0 = movePointInDirection(sb, P[0], ss), m = P[1], e0 = movePointInDirection(eb, P[2], es);
                if (signOfValue(m.x - s0.x) != signOfValue(e0.x - m.x) && signOfValue(m.y - s0.y) != signOfValue(e0.y - m.y)) {
                    double k = (m.y - s0.y) / (m.x - s0.x);
                    double yL = s0.y + k * (e0.x - s0.x);
                    bool horizontal = ((e0.y > yL) != (k <= 0)) != (m.x <= s0.x);
                    turn = horizontal ? Turn::Horizontal : Turn::Vertical;
                    decided = true;
                }
            }
            if (!decided) {
                if (f == target) {
                    turn = hF == toward ? Turn::Horizontal : Turn::Vertical;
                } else if (hF != biasIsHorizontal(target)) {
                    bool cl = signOfValue(dx) == (hF ? fv.x : -gv.x);
                    bool al = signOfValue(dy) == (hF ? -gv.y : fv.y);
                    turn = cl == al ? (hF == cl ? Turn::Horizontal : Turn::Vertical) : Turn::Bar;
                } else {
                    turn = Turn::Bar;
                }
                // Three points allow no bar.
                if (turn == Turn::Bar && n == 3)
                    turn = biasIsHorizontal(lastSegment) ? Turn::Vertical : Turn::Horizontal;
            }
            if (turn == Turn::Horizontal) {
                pen = {q.x, pen.y};
                path.lineTo(pen);
                heading = dy > 0 ? 2 : 1;
            } else if (turn == Turn::Vertical) {
                pen = {pen.x, q.y};
                path.lineTo(pen);
                heading = dx > 0 ? 3 : 4;
            } else if (toward != hF) {
                // A horizontal bar across the vertical run.
                double y = pen.y + barOffset(dy, bp, path.lineWidth());
                path.lineTo({pen.x, y});
                pen = {q.x, y};
                path.lineTo(pen);
                heading = dy > 0 ? 2 : 1;
            } else {
                double x = pen.x + barOffset(dx, bp, path.lineWidth());
                path.lineTo({x, pen.y});
                pen = {x, q.y};
                path.lineTo(pen);
                heading = dx > 0 ? 3 : 4;
            }
        }
        if (!(pen == q) || (path.elementCount() == 1 && last)) {
            path.lineTo(q);
            lastSegment = OrthogonalBias(q, pen);
        }
        pen = q;
    }
    if (eb != 0)
        path.lineTo(P[n - 1]);
}

void replacePathWithContinuousCurve(VABezierPath& path, const std::vector<VAPoint>& points, double alpha,
                                    bool addControlPointsAtEnds)
{
    continuousCurve(path, points, alpha, addControlPointsAtEnds, false);
}

void replacePathWithContinuousClosedCurve(VABezierPath& path, const std::vector<VAPoint>& points, double alpha,
                                          bool addControlPointsAtEnds)
{
    continuousCurve(path, points, alpha, addControlPointsAtEnds, true);
}

void populateWithRelativeControlPoints(const VABezierPath& path, std::vector<VAPoint>& relative)
{
    relative.clear();
    VAPoint current{};
    for (size_t i = 0; i < path.elementCount(); ++i) {
        const VAPathElement& element = path.elementAt(i);
        switch (element.type) {
        case VAElementType::MoveTo:
            current = element.points[0];
            break;
        case VAElementType::LineTo: {
            VAPoint third = scaled(sub(element.points[0], current), 1.0 / 3);
            relative.push_back(third);
            relative.push_back(scaled(third, -1));
            current = element.points[0];
            break;
        }
        case VAElementType::CurveTo:
            relative.push_back(sub(element.points[0], current));
            relative.push_back(sub(element.points[1], element.points[2]));
            current = element.points[2];
            break;
        case VAElementType::ClosePath:
            current = path.elementEndPoint(i);
            break;
        }
    }
}

static void bezierLine(VABezierPath& path, const std::vector<VAPoint>& p, std::vector<VAPoint>& relative, bool fromStraight)
{
    path.removeAllPoints();
    if (p.empty())
        return;
    if (relative.size() == 2 * (p.size() - 1)) {
        path.moveTo(p[0]);
        for (size_t i = 1; i < p.size(); ++i)
            path.curveTo(add(p[i - 1], relative[2 * i - 2]), add(p[i], relative[2 * i - 1]), p[i]);
        return;
    }
    if (fromStraight)
        replacePathWithStraightLines(path, p);
    else
        replacePathWithContinuousCurve(path, p, 0.5, true);
    populateWithRelativeControlPoints(path, relative);
}

void replacePathWithBezierLine(VABezierPath& path, const std::vector<VAPoint>& points, std::vector<VAPoint>& relative)
{
    bezierLine(path, points, relative, false);
}

void replaceStraightPathWithBezierLine(VABezierPath& path, const std::vector<VAPoint>& points,
                                      std::vector<VAPoint>& relative)
{
    bezierLine(path, points, relative, true);
}

VAPoint mostDistantPointOnAxis(const VABezierPath& path, uint64_t bias, VAPoint p)
{
    if (path.isEmpty() || bias == 0)
        return p;
    VARect b = path.bounds();
    VAPoint target;
    switch (bias) {
    case 1: target = {p.x, b.y}; break;
    case 2: target = {p.x, b.y + b.height}; break;
    case 3: target = {b.x + b.width, p.y}; break;
    case 4: target = {b.x, p.y}; break;
    default: return p;
    }
    VABezierPath probe;
    probe.moveTo(p);
    probe.lineTo(movePointInDirection(bias, target, 1));
    VAPoint best = p;
    double bestDistance = 0;
    for (const VAPathIntersection& hit : allIntersections(path, probe)) {
        double distance = std::hypot(hit.location.x - p.x, hit.location.y - p.y);
        if (distance > bestDistance || best == p) {
            bestDistance = distance;
            best = hit.location;
        }
    }
    return best;
}

double desiredBarPositionForPoints(const std::vector<VAPoint>& points, uint64_t sb, uint64_t eb, double ss, double es)
{
    if (points.size() < 2)
        return -1;
    VAPoint s = movePointInDirection(sb, points[0], ss), e = movePointInDirection(eb, points[1], es);
    double dx = e.x - s.x, dy = e.y - s.y;
    if (std::fabs(dx) <= 0.5 || std::fabs(dy) <= 0.5 || sb == eb)
        return -1;
    bool hS = biasIsHorizontal(sb);
    VAPoint fv = biasVector(sb), gv = biasVector(eb);
    if (hS != biasIsHorizontal(eb)) {
        bool cl = signOfValue(dx) == (hS ? fv.x : -gv.x);
        bool al = signOfValue(dy) == (hS ? -gv.y : fv.y);
        if (cl == al)
            return -1;
    }
    bool toward = hS ? fv.x == signOfValue(dx) : fv.y == signOfValue(dy);
    return toward != hS ? std::fabs(dy) / 2 : std::fabs(dx) / 2;
}

VAPoint desiredControlPointForStartPoint(VAPoint s0, VAPoint e0, uint64_t sb, uint64_t eb, double ss, double es,
                                         bool ignoreSmallStandoffs)
{
    if (ignoreSmallStandoffs && biasIsHorizontal(sb) == biasIsHorizontal(eb)) {
        double g = biasIsHorizontal(sb) ? std::fabs(e0.x - s0.x) : std::fabs(e0.y - s0.y);
        if (g > ss && g > es)
            ss = es = 0;
    }
    VAPoint s = movePointInDirection(sb, s0, ss), e = movePointInDirection(eb, e0, es);
    VAPoint mid = add(s, scaled(sub(e, s), 0.5));
    double minY = std::min(s.y, e.y), maxY = std::max(s.y, e.y);
    if (sb == eb) {
        switch (sb) {
        case 1: return {mid.x, minY};
        case 2: return {mid.x, maxY};
        case 3: return {std::max(s.x, e.x), mid.y};
        case 4: return {std::min(s.x, e.x), mid.y};
        case 0: {
            VAPoint corner{e.x, minY};
            VAPoint toCorner = sub(s, corner);
            if ((e.y - minY) * (e.y - minY) < 0.001 || toCorner.x * toCorner.x + toCorner.y * toCorner.y < 0.001)
                return {s.x, minY};
            return corner;
        }
        default: return mid;
        }
    }
    bool hS = biasIsHorizontal(sb);
    if (hS != biasIsHorizontal(eb)) {
        VAPoint fv = biasVector(sb), gv = biasVector(eb);
        bool cl = signOfValue(s.x - e.x) == (hS ? fv.x : -gv.x);
        bool dl = signOfValue(s.y - e.y) == (hS ? -gv.y : fv.y);
        if (cl == dl)
            return hS ? VAPoint{e.x, s.y} : VAPoint{s.x, e.y};
    }
    return mid;
}

} // namespace zk
