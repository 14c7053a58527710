// Path geometry of the diagram model beside Qt's flattening reference: the
// union of two closed curved paths of 1,000 cubic segments each, and the
// length of an open curved path of 10,000 segments. The reference flattens
// the same curves with QPainterPath (united() clips the flattened polygons;
// length() sums the flattened lines). Our operations stay on the curves.
//
// `shapes_bench [SEGMENTS]` changes the size of the union's paths. Times are
// the best of five runs.

#include "StrovaneShapes/Shapes/PathBooleanOperations.h"
#include "StrovaneShapes/Shapes/PathMeasurement.h"

#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// A wavy ring, r(θ) = radius + amplitude·sin(waves·θ + phase), as `segments`
// cubics through points on it (Catmull–Rom tangents).
std::vector<VAPoint> ringPoints(int segments, double cx, double cy, double radius, double amplitude, int waves,
                                double phase)
{
    std::vector<VAPoint> points;
    for (int i = 0; i < segments; ++i) {
        double theta = 2 * M_PI * i / segments;
        double r = radius + amplitude * std::sin(waves * theta + phase);
        points.push_back({cx + r * std::cos(theta), cy + r * std::sin(theta)});
    }
    return points;
}

template <class Path, class Move, class Curve>
void buildCurves(Path& path, const std::vector<VAPoint>& p, bool closed, Move move, Curve curve)
{
    size_t n = p.size();
    auto at = [&](long i) {
        if (closed)
            return p[size_t((i % long(n) + long(n)) % long(n))];
        return p[size_t(std::clamp(i, 0L, long(n) - 1))];
    };
    move(path, p[0]);
    long last = closed ? long(n) : long(n) - 1;
    for (long i = 0; i < last; ++i) {
        VAPoint a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        VAPoint c1{b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6};
        VAPoint c2{c.x - (d.x - b.x) / 6, c.y - (d.y - b.y) / 6};
        curve(path, c1, c2, c);
    }
}

VABezierPath modelPath(const std::vector<VAPoint>& points, bool closed)
{
    VABezierPath path;
    buildCurves(path, points, closed, [](VABezierPath& p, VAPoint q) { p.moveTo(q); },
                [](VABezierPath& p, VAPoint a, VAPoint b, VAPoint c) { p.curveTo(a, b, c); });
    if (closed)
        path.closePath();
    return path;
}

QPainterPath qtPath(const std::vector<VAPoint>& points, bool closed)
{
    QPainterPath path;
    buildCurves(path, points, closed, [](QPainterPath& p, VAPoint q) { p.moveTo(q.x, q.y); },
                [](QPainterPath& p, VAPoint a, VAPoint b, VAPoint c) { p.cubicTo(a.x, a.y, b.x, b.y, c.x, c.y); });
    if (closed)
        path.closeSubpath();
    return path;
}

double qtArea(const QPainterPath& path)
{
    double sum = 0;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (int i = 0; i < polygon.size(); ++i) {
            QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            sum += a.x() * b.y() - b.x() * a.y();
        }
    }
    return std::fabs(sum) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int segments = argc > 1 ? std::max(8, std::atoi(argv[1])) : 1000;

    std::vector<VAPoint> a = ringPoints(segments, 0, 0, 1000, 40, 60, 0);
    std::vector<VAPoint> b = ringPoints(segments, 300, 0, 1000, 40, 50, 1);
    VABezierPath modelA = modelPath(a, true), modelB = modelPath(b, true);
    QPainterPath qtA = qtPath(a, true), qtB = qtPath(b, true);

    std::optional<VABezierPath> united;
    double ours = bestOf(5, [&] { united = unionPath(modelA, &modelB); });
    QPainterPath qtUnited;
    double reference = bestOf(5, [&] { qtUnited = qtA.united(qtB); });
    std::printf("Union of two closed paths of %d cubic segments\n", segments);
    std::printf("  ours (exact on curves):        %10.2f ms, %zu elements, area %.3f\n", ours,
                united ? united->elementCount() : size_t(0), united ? united->signedArea() / 2 : 0.0);
    std::printf("  QPainterPath::united (flat):   %10.2f ms, %d elements, area %.3f\n", reference,
                qtUnited.elementCount(), qtArea(qtUnited));
    std::printf("  ratio:                         %10.2f\n", ours / reference);

    std::vector<VAPoint> line = ringPoints(10000, 0, 0, 20000, 300, 700, 0);
    VABezierPath modelLine = modelPath(line, false);
    QPainterPath qtLine = qtPath(line, false);
    double length = 0, qtLength = 0;
    double oursLength = bestOf(5, [&] { length = bezierLength(modelLine); });
    double referenceLength = bestOf(5, [&] { qtLength = qtLine.length(); });
    std::printf("Length of an open path of 10000 cubic segments\n");
    std::printf("  ours (bezierLength):           %10.2f ms, %.4f\n", oursLength, length);
    std::printf("  QPainterPath::length (flat):   %10.2f ms, %.4f\n", referenceLength, qtLength);
    std::printf("  ratio:                         %10.2f\n", oursLength / referenceLength);
    return 0;
}
