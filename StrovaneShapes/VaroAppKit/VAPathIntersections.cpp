#include "StrovaneShapes/VaroAppKit/VAPathIntersections.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// A drawn piece of a path as a cubic (lines have their control points on
// the chord).
struct Segment {
    int64_t index;
    bool curve;
    VAPoint p[4];
    double minX, minY, maxX, maxY;
};

VAPoint lerpPoint(VAPoint a, VAPoint b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Segment makeSegment(int64_t index, bool curve, VAPoint a, VAPoint b, VAPoint c, VAPoint d)
{
    Segment s{index, curve, {a, b, c, d}, a.x, a.y, a.x, a.y};
    for (const VAPoint& p : s.p) {
        s.minX = std::min(s.minX, p.x);
        s.maxX = std::max(s.maxX, p.x);
        s.minY = std::min(s.minY, p.y);
        s.maxY = std::max(s.maxY, p.y);
    }
    return s;
}

std::vector<Segment> segmentsOf(const VABezierPath& path)
{
    std::vector<Segment> segments;
    VAPoint current{}, start{};
    for (size_t i = 0; i < path.elementCount(); ++i) {
        const VAPathElement& e = path.elementAt(i);
        auto index = int64_t(i);
        switch (e.type) {
        case VAElementType::MoveTo:
            current = start = e.points[0];
            break;
        case VAElementType::LineTo:
        case VAElementType::ClosePath: {
            VAPoint end = e.type == VAElementType::LineTo ? e.points[0] : start;
            // Zero-length pieces meet nothing.
            if (!(end == current))
                segments.push_back(makeSegment(index, false, current, lerpPoint(current, end, 1.0 / 3),
                                               lerpPoint(current, end, 2.0 / 3), end));
            current = end;
            break;
        }
        case VAElementType::CurveTo:
            if (!(current == e.points[0] && current == e.points[1] && current == e.points[2]))
                segments.push_back(makeSegment(index, true, current, e.points[0], e.points[1], e.points[2]));
            current = e.points[2];
            break;
        }
    }
    return segments;
}

VAPoint derivativeAt(const VAPoint c[4], double t)
{
    double u = 1 - t;
    return {3 * (u * u * (c[1].x - c[0].x) + 2 * u * t * (c[2].x - c[1].x) + t * t * (c[3].x - c[2].x)),
            3 * (u * u * (c[1].y - c[0].y) + 2 * u * t * (c[2].y - c[1].y) + t * t * (c[3].y - c[2].y))};
}

double cross(VAPoint a, VAPoint b)
{
    return a.x * b.y - a.y * b.x;
}

struct Hit {
    double s, t;       // parameters on the two segments
    double ds = 0, dt = 0; // extent of a stretch run together
    bool overlap = false;
};

// Refines a meeting of two cubics by Newton steps on A(s) = B(t).
void refine(const VAPoint a[4], const VAPoint b[4], double& s, double& t)
{
    for (int k = 0; k < 8; ++k) {
        VAPoint pa = VACurvePoint(a, s), pb = VACurvePoint(b, t);
        VAPoint da = derivativeAt(a, s), db = derivativeAt(b, t);
        double fx = pa.x - pb.x, fy = pa.y - pb.y;
        double det = -da.x * db.y + db.x * da.y;
        if (std::fabs(det) < 1e-300)
            return;
        double stepS = (-fx * db.y + db.x * fy) / det;
        double stepT = (da.x * fy - da.y * fx) / det;
        double ns = std::clamp(s - stepS, 0.0, 1.0), nt = std::clamp(t - stepT, 0.0, 1.0);
        if (!std::isfinite(ns) || !std::isfinite(nt))
            return;
        s = ns;
        t = nt;
        if (std::fabs(stepS) < 1e-15 && std::fabs(stepT) < 1e-15)
            return;
    }
}

bool boxesMeet(const VAPoint a[4], const VAPoint b[4], double slack)
{
    double aMinX = a[0].x, aMaxX = a[0].x, aMinY = a[0].y, aMaxY = a[0].y;
    double bMinX = b[0].x, bMaxX = b[0].x, bMinY = b[0].y, bMaxY = b[0].y;
    for (int i = 1; i < 4; ++i) {
        aMinX = std::min(aMinX, a[i].x), aMaxX = std::max(aMaxX, a[i].x);
        aMinY = std::min(aMinY, a[i].y), aMaxY = std::max(aMaxY, a[i].y);
        bMinX = std::min(bMinX, b[i].x), bMaxX = std::max(bMaxX, b[i].x);
        bMinY = std::min(bMinY, b[i].y), bMaxY = std::max(bMaxY, b[i].y);
    }
    return aMinX <= bMaxX + slack && bMinX <= aMaxX + slack && aMinY <= bMaxY + slack && bMinY <= aMaxY + slack;
}

double extent(const VAPoint c[4])
{
    double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x), maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y), maxY = std::max(maxY, c[i].y);
    }
    return std::max(maxX - minX, maxY - minY);
}

void addHit(std::vector<Hit>& hits, double s, double t)
{
    for (const Hit& h : hits)
        if (!h.overlap && std::fabs(h.s - s) < 1e-7 && std::fabs(h.t - t) < 1e-7)
            return;
    hits.push_back({s, t});
}

// Line against line, with collinear stretches as overlaps.
void intersectLines(const Segment& a, const Segment& b, double tolerance, std::vector<Hit>& hits)
{
    VAPoint p = a.p[0], r{a.p[3].x - a.p[0].x, a.p[3].y - a.p[0].y};
    VAPoint q = b.p[0], s{b.p[3].x - b.p[0].x, b.p[3].y - b.p[0].y};
    double denominator = cross(r, s);
    VAPoint qp{q.x - p.x, q.y - p.y};
    double rLength = std::hypot(r.x, r.y), sLength = std::hypot(s.x, s.y);
    if (std::fabs(denominator) <= 1e-12 * rLength * sLength) {
        // Parallel: a stretch in common when collinear.
        if (std::fabs(cross(qp, r)) / rLength > tolerance)
            return;
        double rr = r.x * r.x + r.y * r.y;
        double t0 = (qp.x * r.x + qp.y * r.y) / rr;            // b's start on a
        double t1 = t0 + (s.x * r.x + s.y * r.y) / rr;          // b's end on a
        double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(1.0, std::max(t0, t1));
        double tolParameter = tolerance / rLength;
        if (hi - lo <= tolParameter) {
            if (hi - lo >= -tolParameter) {
                double at = std::clamp(0.5 * (lo + hi), 0.0, 1.0);
                double onB = (t1 == t0) ? 0 : (at - t0) / (t1 - t0);
                addHit(hits, at, std::clamp(onB, 0.0, 1.0));
            }
            return;
        }
        double bAtLo = (lo - t0) / (t1 - t0), bAtHi = (hi - t0) / (t1 - t0);
        Hit overlap{lo, std::clamp(bAtLo, 0.0, 1.0), hi - lo, std::clamp(bAtHi, 0.0, 1.0) - std::clamp(bAtLo, 0.0, 1.0),
                    true};
        hits.push_back(overlap);
        return;
    }
    double t = cross(qp, s) / denominator;
    double u = cross(qp, r) / denominator;
    double ta = tolerance / rLength, tb = tolerance / sLength;
    if (t < -ta || t > 1 + ta || u < -tb || u > 1 + tb)
        return;
    addHit(hits, std::clamp(t, 0.0, 1.0), std::clamp(u, 0.0, 1.0));
}

// Cubic against cubic (or line) by subdividing both until they are flat,
// then meeting the chords and refining on the curves themselves.
void intersectCurves(const VAPoint a[4], double a0, double a1, const VAPoint b[4], double b0, double b1,
                     const Segment& wholeA, const Segment& wholeB, double tolerance, int depth, int& budget,
                     std::vector<Hit>& hits)
{
    // Two cubics meet at most nine times; more means they run along each
    // other, which this search does not follow (it would split for ever).
    if (--budget < 0 || hits.size() > 9 || !boxesMeet(a, b, tolerance))
        return;
    double ea = extent(a), eb = extent(b);
    if (depth > 40 || (ea < tolerance * 4 && eb < tolerance * 4) || (ea <= 1e-3 && eb <= 1e-3)) {
        Segment la = makeSegment(0, false, a[0], a[1], a[2], a[3]);
        Segment lb = makeSegment(0, false, b[0], b[1], b[2], b[3]);
        std::vector<Hit> local;
        intersectLines(la, lb, std::max(tolerance, std::max(ea, eb) * 0.5), local);
        for (const Hit& h : local) {
            double s = a0 + (a1 - a0) * h.s, t = b0 + (b1 - b0) * h.t;
            refine(wholeA.p, wholeB.p, s, t);
            VAPoint pa = VACurvePoint(wholeA.p, s), pb = VACurvePoint(wholeB.p, t);
            if (std::hypot(pa.x - pb.x, pa.y - pb.y) <= tolerance)
                addHit(hits, s, t);
        }
        return;
    }
    VAPoint al[4], ar[4], bl[4], br[4];
    double am = 0.5 * (a0 + a1), bm = 0.5 * (b0 + b1);
    if (ea >= eb) {
        VASplitBezierCurveTo(a, 0.5, al, ar);
        intersectCurves(al, a0, am, b, b0, b1, wholeA, wholeB, tolerance, depth + 1, budget, hits);
        intersectCurves(ar, am, a1, b, b0, b1, wholeA, wholeB, tolerance, depth + 1, budget, hits);
    } else {
        VASplitBezierCurveTo(b, 0.5, bl, br);
        intersectCurves(a, a0, a1, bl, b0, bm, wholeA, wholeB, tolerance, depth + 1, budget, hits);
        intersectCurves(a, a0, a1, br, bm, b1, wholeA, wholeB, tolerance, depth + 1, budget, hits);
    }
}

bool sameCurve(const Segment& a, const Segment& b, bool& reversed)
{
    auto close = [](VAPoint p, VAPoint q) { return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9; };
    if (close(a.p[0], b.p[0]) && close(a.p[1], b.p[1]) && close(a.p[2], b.p[2]) && close(a.p[3], b.p[3])) {
        reversed = false;
        return true;
    }
    if (close(a.p[0], b.p[3]) && close(a.p[1], b.p[2]) && close(a.p[2], b.p[1]) && close(a.p[3], b.p[0])) {
        reversed = true;
        return true;
    }
    return false;
}

int aspectAt(const Segment& a, double s, const Segment& b, double t)
{
    // At a segment's end the crossing is at a corner: undecided.
    if (s < 1e-9 || s > 1 - 1e-9 || t < 1e-9 || t > 1 - 1e-9)
        return 0;
    VAPoint ta = derivativeAt(a.p, s), tb = derivativeAt(b.p, t);
    double c = cross(tb, ta);
    double scale = std::hypot(ta.x, ta.y) * std::hypot(tb.x, tb.y);
    if (!(std::fabs(c) > 1e-6 * scale))
        return 0;
    // The inside of a clockwise outline (y downward) is to the right of its
    // direction of travel.
    return c > 0 ? 1 : -1;
}

bool drawsNothing(const VABezierPath& path, int64_t index)
{
    const VAPathElement& element = path.elementAt(size_t(index));
    VAPoint start = path.currentPointForSegment(size_t(index));
    switch (element.type) {
    case VAElementType::MoveTo:
        return true;
    case VAElementType::LineTo:
        return element.points[0] == start;
    case VAElementType::ClosePath:
        return path.subpathStartForElement(size_t(index)) == start;
    case VAElementType::CurveTo:
        return element.points[0] == start && element.points[1] == start && element.points[2] == start;
    }
    return true;
}

// The next (direction +1) or previous (-1) element from `segment` that draws
// something, going round a closed subpath; -1 when there is none.
int64_t drawnNeighbour(const VABezierPath& path, int64_t segment, int direction)
{
    auto n = int64_t(path.elementCount());
    int64_t move = segment;
    while (move > 0 && path.elementTypeAt(size_t(move)) != VAElementType::MoveTo)
        --move;
    int64_t end = move + 1;
    while (end < n && path.elementTypeAt(size_t(end)) != VAElementType::MoveTo)
        ++end;
    bool closed = path.elementTypeAt(size_t(end - 1)) == VAElementType::ClosePath;
    int64_t span = end - move - 1; // drawn elements of the subpath
    for (int64_t step = 1; step <= span; ++step) {
        int64_t i = segment + direction * step;
        if (i >= end || i <= move) {
            if (!closed)
                return -1;
            i = i >= end ? i - span : i + span;
        }
        if (!drawsNothing(path, i))
            return i;
    }
    return -1;
}

double segmentChord(const VABezierPath& path, int64_t segment)
{
    VAPoint a = path.pointAtPosition({segment, 0}), b = path.pointAtPosition({segment, 1});
    VAPoint m = path.pointAtPosition({segment, 0.5});
    return std::hypot(m.x - a.x, m.y - a.y) + std::hypot(b.x - m.x, b.y - m.y);
}

// Where `path` lies just after (direction +1) or just before (-1) `at`,
// relative to `other`: +1 inside, -1 outside, 0 along its outline (points
// on either side of the path there differ) or unknown.
int sideNear(const VABezierPath& path, VABezierPathPosition at, int direction, const VABezierPath& other, double scale)
{
    auto parameterStep = [&](int64_t segment) {
        double length = segmentChord(path, segment);
        return length > 0 ? std::clamp(1e-5 * scale / length, 1e-9, 1e-3) : 1e-3;
    };
    VABezierPathPosition probe = at;
    double step = parameterStep(at.segment);
    if (direction > 0 ? at.parameter + step <= 1 : at.parameter - step >= 0) {
        probe.parameter += direction * step;
    } else {
        int64_t neighbour = drawnNeighbour(path, at.segment, direction);
        if (neighbour < 0)
            return 0;
        double neighbourStep = parameterStep(neighbour);
        probe = {neighbour, direction > 0 ? neighbourStep : 1 - neighbourStep};
    }
    VAPoint point = path.pointAtPosition(probe);
    VABezierPathPosition ahead = probe, behind = probe;
    ahead.parameter = std::min(1.0, probe.parameter + 1e-6);
    behind.parameter = std::max(0.0, probe.parameter - 1e-6);
    VAPoint a = path.pointAtPosition(ahead), b = path.pointAtPosition(behind);
    double dx = a.x - b.x, dy = a.y - b.y, length = std::hypot(dx, dy);
    if (!(length > 0))
        return 0;
    double offset = scale * 1e-7;
    VAPoint left{point.x + dy / length * offset, point.y - dx / length * offset};
    VAPoint right{point.x - dy / length * offset, point.y + dx / length * offset};
    bool inLeft = other.containsPoint(left), inRight = other.containsPoint(right);
    if (inLeft != inRight)
        return 0;
    return inLeft ? 1 : -1;
}

int sideAfter(const VABezierPath& path, VABezierPathPosition end, const VABezierPath& other, double scale)
{
    return sideNear(path, end, 1, other, scale);
}

// The aspect of a meeting at a point: the side taken after it when that
// differs from the side before it (a crossing), else 0 (a touch).
int pointAspect(const VABezierPath& path, VABezierPathPosition at, const VABezierPath& other, double scale)
{
    int after = sideNear(path, at, 1, other, scale);
    int before = sideNear(path, at, -1, other, scale);
    return after != before && after != 0 && before != 0 ? after : 0;
}

} // namespace

std::vector<VAPathIntersection> allIntersections(const VABezierPath& path, const VABezierPath& other)
{
    bool self = &path == &other;
    std::vector<Segment> as = segmentsOf(path);
    std::vector<Segment> bs = self ? as : segmentsOf(other);
    VARect bounds = path.bounds();
    double scale = std::max({1.0, std::fabs(bounds.x), std::fabs(bounds.y), bounds.width, bounds.height});
    double tolerance = scale * 1e-9;
    std::vector<VAPathIntersection> result;
    for (size_t i = 0; i < as.size(); ++i) {
        for (size_t j = self ? i + 1 : 0; j < bs.size(); ++j) {
            const Segment& a = as[i];
            const Segment& b = bs[j];
            if (a.minX > b.maxX + tolerance || b.minX > a.maxX + tolerance || a.minY > b.maxY + tolerance
                || b.minY > a.maxY + tolerance)
                continue;
            std::vector<Hit> hits;
            bool reversed = false;
            if (!a.curve && !b.curve) {
                intersectLines(a, b, tolerance, hits);
            } else if (a.curve && b.curve && sameCurve(a, b, reversed)) {
                hits.push_back({0, reversed ? 1.0 : 0.0, 1, reversed ? -1.0 : 1.0, true});
            } else {
                int budget = 4000;
                intersectCurves(a.p, 0, 1, b.p, 0, 1, a, b, tolerance, 0, budget, hits);
            }
            for (const Hit& h : hits) {
                if (self) {
                    // Neighbouring pieces of one path meet at their joint;
                    // that is no crossing.
                    bool joint = (h.s > 1 - 1e-9 && h.t < 1e-9 && b.p[0] == a.p[3])
                        || (h.s < 1e-9 && h.t > 1 - 1e-9 && a.p[0] == b.p[3]);
                    if (joint && !h.overlap)
                        continue;
                }
                VAPathIntersection intersection;
                intersection.location = VACurvePoint(a.p, h.s);
                intersection.left.position = {a.index, h.s};
                intersection.right.position = {b.index, h.t};
                if (h.overlap) {
                    intersection.left.distance = h.ds;
                    intersection.right.distance = h.dt;
                    // The later end of the stretch on each path carries the
                    // side that path takes after it (in the left path's
                    // sense for a right path running the other way).
                    VABezierPathPosition leftEnd{a.index, h.s + h.ds};
                    intersection.left.secondAspect = sideAfter(path, leftEnd, other, scale);
                    if (h.dt >= 0) {
                        VABezierPathPosition rightEnd{b.index, h.t + h.dt};
                        intersection.right.secondAspect = sideAfter(other, rightEnd, path, scale);
                    } else {
                        intersection.right.firstAspect = -sideAfter(other, {b.index, h.t}, path, scale);
                    }
                } else {
                    // Against itself a path lies on its own outline
                    // everywhere: the tangents tell how the passes cross.
                    int aspect = self ? aspectAt(a, h.s, b, h.t)
                                      : pointAspect(path, intersection.left.position, other, scale);
                    intersection.left.firstAspect = intersection.left.secondAspect = aspect;
                    int otherAspect = self ? aspectAt(b, h.t, a, h.s)
                                           : pointAspect(other, intersection.right.position, path, scale);
                    intersection.right.firstAspect = intersection.right.secondAspect = otherAspect;
                }
                result.push_back(intersection);
            }
        }
    }
    // A point meeting at a corner is found on both pieces that share the
    // corner, and at the end of a stretch run together: keep it once.
    std::stable_partition(result.begin(), result.end(), [](const VAPathIntersection& candidate) {
        return candidate.left.distance != 0 || candidate.right.distance != 0;
    });
    std::vector<VAPathIntersection> unique;
    for (const VAPathIntersection& candidate : result) {
        bool isPoint = candidate.left.distance == 0 && candidate.right.distance == 0;
        bool duplicate = false;
        for (const VAPathIntersection& kept : unique) {
            auto near = [&](VAPoint p) {
                return std::fabs(p.x - candidate.location.x) <= tolerance * 10
                    && std::fabs(p.y - candidate.location.y) <= tolerance * 10;
            };
            bool keptIsPoint = kept.left.distance == 0 && kept.right.distance == 0;
            if (isPoint && keptIsPoint && near(kept.location)) {
                duplicate = true;
                break;
            }
            if (isPoint && !keptIsPoint) {
                VAPoint end = path.pointAtPosition({kept.left.position.segment,
                                                    kept.left.position.parameter + kept.left.distance});
                if (near(kept.location) || near(end)) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (!duplicate)
            unique.push_back(candidate);
    }
    return unique;
}

} // namespace zk
