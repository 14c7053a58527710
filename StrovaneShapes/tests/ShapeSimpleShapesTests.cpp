#include "StrovaneShapes/Shapes/SimpleShapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

VABezierPath ellipsePath(double cx, double cy, double rx, double ry, double degrees = 0)
{
    const double k = 0.5522847498307936;
    VAPoint pts[13] = {{rx, 0}, {rx, k * ry}, {k * rx, ry}, {0, ry}, {-k * rx, ry}, {-rx, k * ry}, {-rx, 0},
                       {-rx, -k * ry}, {-k * rx, -ry}, {0, -ry}, {k * rx, -ry}, {rx, -k * ry}, {rx, 0}};
    for (VAPoint& p : pts)
        p = DTRotatePointByDegreesAboutCenter(cx + p.x, cy + p.y, degrees, cx, cy);
    VABezierPath path;
    path.moveTo(pts[0]);
    for (int i = 0; i < 4; ++i)
        path.curveTo(pts[3 * i + 1], pts[3 * i + 2], pts[3 * i + 3]);
    path.closePath();
    return path;
}

} // namespace

TEST(ShapeSimpleShapes, circlesAndEllipses)
{
    DTSimpleShapeInfo info{};
    ASSERT_TRUE(isSimpleShape(ellipsePath(10, 20, 5, 5), &info));
    EXPECT_EQ(info.kind, DTSimpleShapeKind::Circle);
    EXPECT_NEAR(info.points[0].x, 10, 1e-9);
    EXPECT_NEAR(info.radii[0], 5, 1e-9);

    ASSERT_TRUE(isSimpleShape(ellipsePath(0, 0, 30, 10), &info));
    EXPECT_EQ(info.kind, DTSimpleShapeKind::Ellipse);
    EXPECT_NEAR(info.radii[0], 30, 1e-9);
    EXPECT_NEAR(info.radii[1], 10, 1e-9);

    EXPECT_FALSE(isSimpleShape(ellipsePath(0, 0, 30, 10, 30), &info));
    // A circle drawn from another start angle is still a circle.
    ASSERT_TRUE(isSimpleShape(ellipsePath(0, 0, 8, 8, 30), &info));
    EXPECT_EQ(info.kind, DTSimpleShapeKind::Circle);
    ASSERT_TRUE(isSimpleShape(ellipsePath(0, 0, 100, 100.001), &info));
    EXPECT_EQ(info.kind, DTSimpleShapeKind::Circle);
    EXPECT_NEAR(info.radii[0], 100.0005, 1e-9);
}

TEST(ShapeSimpleShapes, rectanglesAndLines)
{
    struct Case {
        std::vector<VAPoint> corners;
        bool close, trailingMove, expected;
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true, false, true},
        {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true, true, true},
        {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, false, false, false},
        {{{0, 0}, {100, 0.0005}, {100, 50}, {0, 50}}, true, false, true},
        {{{0, 0}, {100, 5}, {95, 55}, {-5, 50}}, true, false, false},
    };
    for (const Case& c : cases) {
        VABezierPath path;
        path.moveTo(c.corners[0]);
        for (size_t i = 1; i < c.corners.size(); ++i)
            path.lineTo(c.corners[i]);
        if (c.close)
            path.closePath();
        if (c.trailingMove)
            path.moveTo({0, 0});
        DTSimpleShapeInfo info{};
        EXPECT_EQ(isSimpleShape(path, &info), c.expected);
        if (c.expected) {
            EXPECT_EQ(info.kind, DTSimpleShapeKind::Rectangle);
            EXPECT_EQ(info.points[1].x, 100);
        }
    }
    VABezierPath line;
    line.moveTo({1, 2});
    line.lineTo({3, 4});
    DTSimpleShapeInfo info{};
    ASSERT_TRUE(isSimpleShape(line, &info));
    EXPECT_EQ(info.kind, DTSimpleShapeKind::Line);
    VABezierPath notLine;
    notLine.moveTo({1, 2});
    notLine.curveTo({2, 2}, {3, 3}, {3, 4});
    EXPECT_FALSE(isSimpleShape(notLine, &info));
}

TEST(ShapeSimpleShapes, knobsRotationAndCircles)
{
    for (uint64_t knob = 1; knob <= 8; ++knob) {
        int64_t x = 9, y = 9;
        ASSERT_TRUE(DTKnobToXY(knob, &x, &y));
        EXPECT_EQ(DTKnobFromXY(x, y), knob);
    }
    int64_t x = 7, y = 7;
    EXPECT_FALSE(DTKnobToXY(0, &x, &y));
    EXPECT_FALSE(DTKnobToXY(9, &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(DTKnobFromXY(0, 0), 0u);

    VAPoint turned = DTRotatePointByDegreesAboutCenter(1, 0, 90, 0, 0);
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);

    VAPoint centre = DTCenterOfCircleFromThreePoints(1, 0, 0, 1, -1, 0);
    EXPECT_NEAR(centre.x, 0, 1e-7);
    EXPECT_NEAR(centre.y, 0, 1e-7);
    VAPoint none = DTCenterOfCircleFromThreePoints(0, 0, 1, 1, 2, 2);
    EXPECT_FALSE(std::isfinite(none.x) && std::isfinite(none.y));
}
