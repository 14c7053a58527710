#include "StrovaneShapes/Shapes/NonFuzzyPaths.h"
#include "StrovaneShapes/Shapes/RoundedCorners.h"
#include "StrovaneShapes/Shapes/PathHitTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zk;

TEST(PathHit, equalityWithinATenth)
{
    VABezierPath a;
    a.moveTo({0, 0});
    a.curveTo({1, 2}, {3, 4}, {5, 6});
    a.closePath();
    for (auto [delta, equal] : {std::pair{0.1, true}, std::pair{0.11, false}}) {
        VABezierPath b;
        b.moveTo({0, 0});
        b.curveTo({1, 2}, {3, 4 + delta}, {5, 6});
        b.closePath();
        EXPECT_EQ(isEqualToBezierPath(a, &b), equal);
    }
    EXPECT_FALSE(isEqualToBezierPath(a, nullptr));
    VABezierPath empty1, empty2;
    EXPECT_TRUE(isEqualToBezierPath(empty1, &empty2));
}

TEST(PathHit, curveHitOnAGrid)
{
    // A curve of line width 1 tested with padding 3: hit within 3.5 units.
    VABezierPath path;
    path.moveTo({0, 0});
    path.curveTo({0, 100}, {100, 100}, {100, 0});
    VAPoint curve[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    auto distanceToCurve = [&](VAPoint p) {
        double best = 1e9;
        for (int i = 0; i <= 20000; ++i) {
            VAPoint q = VACurvePoint(curve, i / 20000.0);
            best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
        }
        return best;
    };
    int checked = 0;
    for (double y = -10; y <= 90; y += 2.5) {
        for (double x = -10; x <= 110; x += 2.5) {
            double d = distanceToCurve({x, y});
            if (std::fabs(d - 3.5) < 0.05)
                continue; // too close to the boundary to judge
            double t = -1;
            bool hit = curvedLineHit(path, {x, y}, curve[0], curve[3], curve[1], curve[2], &t, 3);
            SCOPED_TRACE(testing::Message() << x << ", " << y << " at " << d);
            EXPECT_EQ(hit, d < 3.5);
            if (hit) {
                VAPoint q = VACurvePoint(curve, t);
                EXPECT_NEAR(std::hypot(q.x - x, q.y - y), d, 0.01);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50);
}

TEST(PathHit, closestSegmentAndContainment)
{
    VABezierPath square;
    square.moveTo({0, 0});
    square.lineTo({10, 0});
    square.lineTo({10, 10});
    square.lineTo({0, 10});
    square.closePath();
    double t = -1;
    EXPECT_EQ(closestSegmentHitByPoint(square, {-1, 5}, &t, 2), 4u); // the close
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(closestSegmentHitByPoint(square, {5, 5}, &t, 1), 0u);
    VAPoint nearest;
    ASSERT_TRUE(closestPoint(square, &nearest, {10.5, 3}, 1));
    EXPECT_DOUBLE_EQ(nearest.x, 10);
    EXPECT_DOUBLE_EQ(nearest.y, 3);

    VABezierPath inner;
    inner.moveTo({2, 2});
    inner.curveTo({50, 50}, {50, 50}, {8, 8}); // control points outside are not tested
    EXPECT_TRUE(containsPath(square, inner));
    inner.lineTo({11, 8});
    EXPECT_FALSE(containsPath(square, inner));

    // Each subpath judged alone: a hole made by another subpath still counts.
    VABezierPath both = square;
    both.appendPath(square.reversed());
    EXPECT_FALSE(both.containsPoint({5, 5}));
    EXPECT_TRUE(recursiveSubpathsContainPoint(both, {5, 5}));
    EXPECT_EQ(subpathCount(both), 2u);
}

TEST(PathHit, mergingCollinearLines)
{
    struct Case {
        std::vector<VAPoint> in, out;
    } cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}, {20, 10}}, {{0, 0}, {20, 0}, {20, 10}}},
        {{{0, 0}, {10, 0}, {5, 0}, {5, 10}}, {{0, 0}, {5, 0}, {5, 10}}},
        {{{0, 0}, {0, 5}, {0, 9}, {3, 9}, {6, 9}}, {{0, 0}, {0, 9}, {6, 9}}},
    };
    for (const Case& c : cases) {
        VABezierPath path;
        path.moveTo(c.in[0]);
        for (size_t i = 1; i < c.in.size(); ++i)
            path.lineTo(c.in[i]);
        VABezierPath merged = replaceMultiSegmentStraightLinesWithSingleSegmentLines(path);
        ASSERT_EQ(merged.elementCount(), c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(merged.elementEndPoint(i), c.out[i]);
    }
}

TEST(PathHit, pointArrays)
{
    VABezierPath closed;
    closed.moveTo({0, 0});     // A
    closed.lineTo({10, 0});    // B
    closed.lineTo({10, 10});   // C
    closed.closePath();
    std::vector<VAPoint> expected{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {10, 10}, {0, 0}};
    EXPECT_EQ(pointArrayForClosedPath(closed, true).points(), expected);

    VABezierPath open;
    open.moveTo({0, 0});
    open.curveTo({1, 1}, {2, 2}, {3, 0});
    EXPECT_EQ(pointArrayForClosedPath(open, true).count(), 3u);
    EXPECT_EQ(pointArrayForClosedPath(open, false).count(), 5u);
}

TEST(PathHit, nonFuzzyLinesAndFills)
{
    VABezierPath line;
    line.moveTo({10.3, 0});
    line.lineTo({10.3, 20});
    VABezierPath sharp = pathWithNonFuzzyLines(line, 1);
    EXPECT_EQ(sharp.elementAt(0).points[0].x, 10.5);
    EXPECT_EQ(sharp.elementAt(1).points[0].x, 10.5);
    EXPECT_EQ(line.elementAt(1).points[0].x, 10.3); // the path itself stays
    // Less than a pixel across: no fill to sharpen.
    EXPECT_EQ(pathWithNonFuzzyFill(line, 1), line);

    // A closed rectangle: the close's side moves the start with it.
    VABezierPath box;
    box.moveTo({0.3, 0.3});
    box.lineTo({20.3, 0.3});
    box.lineTo({20.3, 10.3});
    box.lineTo({0.3, 10.3});
    box.closePath();
    VABezierPath snappedBox = pathWithNonFuzzyFill(box, 1);
    EXPECT_EQ(snappedBox.elementAt(1).points[0].x, 20);
    for (size_t i = 0; i + 1 < snappedBox.elementCount(); ++i) {
        VAPoint p = snappedBox.elementAt(i).points[0];
        EXPECT_EQ(p.x, std::nearbyint(p.x));
        EXPECT_EQ(p.y, std::nearbyint(p.y));
    }
    // Slanted lines keep their points.
    VABezierPath slant;
    slant.moveTo({0.3, 0.3});
    slant.lineTo({10.7, 5.2});
    EXPECT_EQ(pathWithNonFuzzyLines(slant, 1), slant);
}

TEST(PathHit, roundedCorners)
{
    // An orthogonal route: the first leg is used whole, the middle one half
    // each; both corners get the full radius.
    VABezierPath route;
    route.moveTo({0, 0});
    route.lineTo({100, 0});
    route.lineTo({100, 100});
    route.lineTo({200, 100});
    VABezierPath rounded = replaceCornersWithRadius(route, 20, false);
    std::vector<VAPoint> ends;
    for (size_t i = 0; i < rounded.elementCount(); ++i)
        ends.push_back(rounded.elementEndPoint(i));
    auto has = [&](VAPoint p) {
        return std::any_of(ends.begin(), ends.end(),
                           [&](VAPoint q) { return std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9; });
    };
    EXPECT_TRUE(has({80, 0}));
    EXPECT_TRUE(has({100, 20}));
    EXPECT_TRUE(has({100, 80}));
    EXPECT_TRUE(has({120, 100}));
    EXPECT_EQ(rounded.elementEndPoint(rounded.elementCount() - 1), (VAPoint{200, 100}));
    // The arcs keep to their circles.
    for (size_t i = 0; i < rounded.elementCount(); ++i) {
        if (rounded.elementTypeAt(i) != VAElementType::CurveTo)
            continue;
        VAPoint curve[4] = {rounded.currentPointForSegment(i), rounded.elementAt(i).points[0],
                            rounded.elementAt(i).points[1], rounded.elementAt(i).points[2]};
        VAPoint mid = VACurvePoint(curve, 0.5);
        VAPoint centre = mid.y < 50 ? VAPoint{80, 20} : VAPoint{120, 80};
        EXPECT_NEAR(std::hypot(mid.x - centre.x, mid.y - centre.y), 20, 1e-3);
    }

    // A square of side 4 asked for radius 20: both legs halved, radius 2.
    VAPoint after{4, 4};
    EXPECT_NEAR(cornerRadius({0, 0}, {4, 0}, after, 20, true, true, 1, nullptr), 2, 1e-12);
    EXPECT_NEAR(after.y, 2, 1e-12);
    // A closed square keeps its area less the four corners.
    VABezierPath square;
    square.moveTo({0, 0});
    square.lineTo({100, 0});
    square.lineTo({100, 100});
    square.lineTo({0, 100});
    square.closePath();
    VABezierPath soft = replaceCornersWithRadius(square, 10, true);
    EXPECT_NEAR(soft.signedArea() / 2, 10000 - 4 * (100 - M_PI * 25), 0.1);
}
