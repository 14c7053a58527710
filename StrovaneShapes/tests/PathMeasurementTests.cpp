#include "StrovaneShapes/Shapes/PathMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

// Move (0,0), line (10,0), line (10,30).
VABezierPath elbow()
{
    VABezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.lineTo({10, 30});
    return path;
}

// Arc length of a cubic from 0 to t by Simpson's rule on the speed.
double integratedLength(const VAPoint c[4], double t, int steps = 20000)
{
    auto speed = [&](double s) {
        double u = 1 - s;
        double dx = 3 * (u * u * (c[1].x - c[0].x) + 2 * u * s * (c[2].x - c[1].x) + s * s * (c[3].x - c[2].x));
        double dy = 3 * (u * u * (c[1].y - c[0].y) + 2 * u * s * (c[2].y - c[1].y) + s * s * (c[3].y - c[2].y));
        return std::hypot(dx, dy);
    };
    double h = t / steps, sum = speed(0) + speed(t);
    for (int i = 1; i < steps; ++i)
        sum += speed(i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

} // namespace

TEST(PathMeasurement, positionsOnAPolyline)
{
    VABezierPath path = elbow();
    EXPECT_DOUBLE_EQ(bezierLength(path), 40);
    EXPECT_DOUBLE_EQ(convertToNewPosition(path, 0.5), 0.25);
    EXPECT_NEAR(convertToNewPosition(path, 1), 0.985, 1e-6);
    EXPECT_DOUBLE_EQ(convertToOldPosition(path, 0.25), 0.5);
    EXPECT_NEAR(convertToOldPosition(path, 0.6), (1 + 14.0 / 30) / 2, 1e-12);
    EXPECT_EQ(convertToOldPosition(path, 1.5), 1);

    EXPECT_NEAR(positionAtDistanceAlongPath(path, -5, 1), (1 + 25.0 / 30) / 2, 1e-9);
    double p = positionAtDistanceAlongPath(path, 15, 0);
    VAPoint found = path.pointAtElementPosition(p);
    EXPECT_NEAR(found.x, 10, 1e-9);
    EXPECT_NEAR(found.y, std::sqrt(125.0), 1e-9);
    EXPECT_EQ(positionAtDistanceAlongPath(path, -3, 0), 0);
    EXPECT_EQ(positionAtDistanceAlongPath(path, 3, 1), 1);
    // Farther than the path reaches: the search runs out at its end.
    EXPECT_EQ(positionAtDistanceAlongPath(path, 500, 0.2), 1);
}

TEST(PathMeasurement, closeMeasuresToTheFirstPoint)
{
    VABezierPath path = elbow();
    path.closePath();
    EXPECT_NEAR(segmentLength(path, 3), std::hypot(10, 30), 1e-12);
    EXPECT_NEAR(bezierLength(path), 40 + std::hypot(10, 30), 1e-12);
    // Also in a later subpath.
    path.moveTo({100, 0});
    path.lineTo({100, 10});
    path.closePath();
    EXPECT_NEAR(segmentLength(path, 6), std::hypot(100, 10), 1e-12);
}

TEST(PathMeasurement, curveLengthsAgainstIntegration)
{
    const VAPoint curves[][4] = {
        {{0, 0}, {100, 300}, {400, -200}, {500, 100}},
        {{0, 0}, {0, 200}, {200, 200}, {200, 0}},
        {{10, 10}, {600, 10}, {-400, 10}, {200, 10}}, // runs back over itself
        {{0, 0}, {1000, 1000}, {0, 1000}, {1000, 0}},  // a cusp-like loop
    };
    for (const auto& curve : curves) {
        double exact = integratedLength(curve, 1);
        // The control polygons bound the length from above and close in on
        // it as the tolerance shrinks.
        double coarse = curveLength(curve, 2.0), fine = curveLength(curve, 1e-3);
        EXPECT_GE(coarse, fine);
        EXPECT_GE(fine, exact - 1e-9);
        EXPECT_LT(coarse - exact, exact * 1e-2);
        EXPECT_LT(fine - exact, exact * 5e-5);
        // positionAlongArc finds the parameter of a given arc length within
        // its 0.25-unit steps and the 0.5 tolerance of its half lengths.
        for (double fraction : {0.1, 0.37, 0.8}) {
            double t = positionAlongArc(curve, fraction * exact);
            EXPECT_NEAR(integratedLength(curve, t), fraction * exact, std::max(1.0, fraction * exact * 3e-3));
        }
    }
    VAPoint tiny[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(positionAlongArc(tiny, 0.2), 0);
    EXPECT_EQ(positionAlongArc(tiny, std::nan("")), 0);
}

TEST(PathMeasurement, distanceAlongACurve)
{
    VABezierPath path;
    path.moveTo({0, 0});
    path.curveTo({0, 100}, {100, 100}, {100, 0});
    for (double d : {10.0, 40.0, 90.0}) {
        double p = positionAtDistanceAlongPath(path, d, 0);
        VAPoint found = path.pointAtElementPosition(p);
        EXPECT_NEAR(std::hypot(found.x, found.y), d, d * 2e-3);
    }
    double back = positionAtDistanceAlongPath(path, -30, 1);
    VAPoint found = path.pointAtElementPosition(back);
    EXPECT_NEAR(std::hypot(found.x - 100, found.y), 30, 0.1);
}
