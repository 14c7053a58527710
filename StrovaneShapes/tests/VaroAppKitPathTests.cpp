#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

// A circle of four cubic quarters, clockwise on a y-down canvas.
VABezierPath circle(double cx, double cy, double r)
{
    const double k = 0.5522847498307936 * r;
    VABezierPath path;
    path.moveTo({cx + r, cy});
    path.curveTo({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    path.curveTo({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    path.curveTo({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    path.curveTo({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    path.closePath();
    return path;
}

VABezierPath square(double x, double y, double size)
{
    VABezierPath path;
    path.moveTo({x, y});
    path.lineTo({x + size, y});
    path.lineTo({x + size, y + size});
    path.lineTo({x, y + size});
    path.closePath();
    return path;
}

} // namespace

TEST(VaroAppKitPath, elementsAndSubpaths)
{
    VABezierPath path = square(0, 0, 10);
    // A line after a close continues from the closed subpath's start.
    path.lineTo({5, -5});
    ASSERT_EQ(path.elementCount(), 7u);
    EXPECT_EQ(path.elementTypeAt(5), VAElementType::MoveTo);
    EXPECT_EQ(path.elementAt(5).points[0], (VAPoint{0, 0}));
    EXPECT_EQ(path.elementEndPoint(4), (VAPoint{0, 0}));
    EXPECT_EQ(path.currentPointForSegment(4), (VAPoint{0, 10}));

    auto parts = path.divideMultiplePaths();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].elementCount(), 5u);
    EXPECT_EQ(parts[1].elementTypeAt(0), VAElementType::MoveTo);
}

TEST(VaroAppKitPath, orientationAreaAndReversal)
{
    VABezierPath box = square(0, 0, 10);
    EXPECT_TRUE(box.isClockwise());
    EXPECT_DOUBLE_EQ(box.signedArea(), 200);
    VABezierPath back = box.reversed();
    EXPECT_FALSE(back.isClockwise());
    EXPECT_EQ(back.elementAt(0).points[0], (VAPoint{0, 10}));
    EXPECT_EQ(back.elementTypeAt(back.elementCount() - 1), VAElementType::ClosePath);
    EXPECT_EQ(back.reversed(), box);

    // The area of a curved outline is exact, not that of a flattening.
    VABezierPath round = circle(0, 0, 100);
    // Reference: the enclosed area integrated numerically (2,000,000 steps).
    EXPECT_NEAR(round.signedArea() / 2, 31424.72332, 1e-3);
    EXPECT_NEAR(round.reversed().signedArea(), -round.signedArea(), 1e-9);
}

TEST(VaroAppKitPath, containsPointOnAGrid)
{
    // Non-zero winding: a square with a same-direction inner square stays
    // filled, one with a reversed inner square has a hole.
    VABezierPath round = circle(50, 50, 40);
    VABezierPath holed = square(0, 0, 100);
    holed.appendPath(square(25, 25, 50).reversed());
    for (double y = -2.5; y <= 102.5; y += 5) {
        for (double x = -2.5; x <= 102.5; x += 5) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            double r = std::hypot(x - 50, y - 50);
            // The cubic circle strays from the true one by less than 0.03%.
            if (r < 40 * 0.9997) {
                EXPECT_TRUE(round.containsPoint({x, y}));
            } else if (r > 40 * 1.0003) {
                EXPECT_FALSE(round.containsPoint({x, y}));
            }
            bool inOuter = x > 0 && x < 100 && y > 0 && y < 100;
            bool inInner = x > 25 && x < 75 && y > 25 && y < 75;
            EXPECT_EQ(holed.containsPoint({x, y}), inOuter && !inInner);
        }
    }
}

TEST(VaroAppKitPath, boundsFollowTheCurve)
{
    VABezierPath path;
    path.moveTo({0, 0});
    path.curveTo({0, 100}, {100, 100}, {100, 0});
    VARect bounds = path.bounds();
    EXPECT_DOUBLE_EQ(bounds.x, 0);
    EXPECT_DOUBLE_EQ(bounds.width, 100);
    EXPECT_NEAR(bounds.height, 75, 1e-12);
}

TEST(VaroAppKitPath, splitAndParameterize)
{
    VAPoint curve[4] = {{0, 0}, {10, 30}, {40, 30}, {50, 0}};
    VAPoint left[4], right[4];
    VASplitBezierCurveTo(curve, 0.3, left, right);
    VAPoint k[4];
    VAParameterizeCurve(curve, k);
    for (double t : {0.0, 0.25, 0.6, 1.0}) {
        VAPoint a = VACurvePoint(curve, t);
        VAPoint b = t <= 0.3 ? VACurvePoint(left, t / 0.3) : VACurvePoint(right, (t - 0.3) / 0.7);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        EXPECT_NEAR(((k[3].x * t + k[2].x) * t + k[1].x) * t + k[0].x, a.x, 1e-12);
    }
}

TEST(VaroAppKitPath, propertyListRoundTrip)
{
    VABezierPath path = circle(1.0 / 3, 2.5, 7);
    path.appendPath(square(0.1, 0.2, 3));
    path.setLineWidth(2.5);
    auto back = VABezierPath::fromPropertyList(path.propertyListRepresentation());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, path);

    // Damaged lists are refused, not half read.
    ValueDictionary bad;
    bad["elements"] = ValueArray{Value(ValueDictionary{{"op", 1}, {"points", ValueArray{"{1, 2}"}}})};
    EXPECT_FALSE(VABezierPath::fromPropertyList(Value(bad)));
    EXPECT_FALSE(VABezierPath::fromPropertyList(Value("path")));
    bad["elements"] = ValueArray{Value(ValueDictionary{{"op", 0}, {"points", ValueArray{"{1}"}}})};
    EXPECT_FALSE(VABezierPath::fromPropertyList(Value(bad)));
}
