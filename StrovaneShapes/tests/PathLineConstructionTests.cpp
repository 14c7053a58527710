#include "StrovaneShapes/Shapes/LinePaths.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

std::vector<VAPoint> pathEndPoints(const VABezierPath& path)
{
    std::vector<VAPoint> points;
    for (size_t i = 0; i < path.elementCount(); ++i)
        points.push_back(path.elementEndPoint(i));
    return points;
}

} // namespace

TEST(PathLineConstruction, orthogonalRoutes)
{
    struct Case {
        uint64_t endBias;
        std::vector<VAPoint> expected;
    } cases[] = {
        {4, {{0, 0}, {10, 0}, {50, 0}, {50, 50}, {90, 50}, {100, 50}}},
        {2, {{0, 0}, {10, 0}, {55, 0}, {55, 60}, {100, 60}, {100, 50}}},
        {1, {{0, 0}, {10, 0}, {100, 0}, {100, 40}, {100, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endBias);
        VABezierPath path;
        replacePathWithOrthogonalLines(path, {{0, 0}, {100, 50}}, 3, c.endBias, 10, 10, -1);
        EXPECT_EQ(pathEndPoints(path), c.expected);
    }
    // Within half a unit no corner is made.
    VABezierPath slant;
    replacePathWithOrthogonalLines(slant, {{0, 0}, {0.4, 100}}, 0, 0, 0, 0, -1);
    EXPECT_EQ(pathEndPoints(slant), (std::vector<VAPoint>{{0, 0}, {0.4, 100}}));
    // A line width of 2 puts the bar on a half unit.
    VABezierPath wide;
    wide.setLineWidth(2);
    replacePathWithOrthogonalLines(wide, {{0, 0}, {100, 50}}, 3, 4, 10, 10, -1);
    EXPECT_EQ(wide.elementEndPoint(2).x, 49.5);
}

TEST(PathLineConstruction, automaticBarAndControlPoint)
{
    EXPECT_EQ(desiredBarPositionForPoints({{0, 0}, {100, 50}}, 0, 0, 0, 0), -1);
    EXPECT_EQ(desiredBarPositionForPoints({{0, 0}, {100, 50}}, 3, 3, 10, 10), -1);
    EXPECT_EQ(desiredBarPositionForPoints({{0, 0}, {100, 50}}, 0, 2, 0, 0), 50);
    EXPECT_EQ(desiredBarPositionForPoints({{0, 0}, {100, 50}}, 3, 4, 10, 10), 40);
    // One horizontal, one vertical end that meet at a corner.
    VAPoint corner = desiredControlPointForStartPoint({0, 0}, {100, 50}, 3, 1, 0, 0, false);
    EXPECT_EQ(corner, (VAPoint{100, 0}));
    VAPoint middle = desiredControlPointForStartPoint({0, 0}, {100, 50}, 2, 3, 0, 0, false);
    EXPECT_EQ(desiredControlPointForStartPoint({0, 0}, {100, 50}, 1, 3, 0, 0, false), (VAPoint{0, 50}));
    EXPECT_EQ(middle, (VAPoint{50, 25}));
}

TEST(PathLineConstruction, curvesAndBezierLines)
{
    VABezierPath path;
    replacePathWithContinuousCurve(path, {{0, 0}, {5, 5}, {10, 10}}, 0.5, true);
    EXPECT_EQ(path.elementTypeAt(1), VAElementType::LineTo); // collinear: straight
    replacePathWithContinuousCurve(path, {{0, 0}, {5, 5}, {5, 5}, {10, 0}}, 0.5, true);
    EXPECT_EQ(path.elementTypeAt(1), VAElementType::CurveTo);
    EXPECT_EQ(path.elementTypeAt(2), VAElementType::LineTo); // equal points
    replacePathWithContinuousClosedCurve(path, {{0, 0}, {10, 5}, {0, 10}}, 0.5, true);
    EXPECT_EQ(path.elementCount(), 4u);
    EXPECT_NE(path.elementTypeAt(3), VAElementType::ClosePath);
    replacePathWithContinuousClosedCurve(path, {{0, 0}, {5, 5}, {10, 10}}, 0.5, true);
    EXPECT_EQ(path.elementTypeAt(path.elementCount() - 1), VAElementType::ClosePath);

    // A list of the wrong length is rebuilt: thirds of straight segments.
    std::vector<VAPoint> relative{{1, 1}};
    replaceStraightPathWithBezierLine(path, {{0, 0}, {30, 0}}, relative);
    EXPECT_EQ(relative, (std::vector<VAPoint>{{10, 0}, {-10, 0}}));
    replaceStraightPathWithBezierLine(path, {{0, 0}, {30, 0}}, relative);
    EXPECT_EQ(path.elementTypeAt(1), VAElementType::CurveTo);
    EXPECT_EQ(path.elementAt(1).points[0], (VAPoint{10, 0}));
}

TEST(PathLineConstruction, farthestCrossingAlongABias)
{
    VABezierPath ring;
    ring.moveTo({0, 0});
    ring.lineTo({100, 0});
    ring.lineTo({100, 100});
    ring.lineTo({0, 100});
    ring.closePath();
    VAPoint reach = mostDistantPointOnAxis(ring, 3, {50, 50});
    EXPECT_NEAR(reach.x, 100, 1e-9);
    EXPECT_NEAR(reach.y, 50, 1e-9);
    EXPECT_EQ(mostDistantPointOnAxis(ring, 0, {50, 50}), (VAPoint{50, 50}));
}
