#include "StrovaneShapes/Shapes/PathBooleanOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

using namespace zk;

namespace {

VABezierPath rectangle(double x, double y, double width, double height)
{
    VABezierPath path;
    path.moveTo({x, y});
    path.lineTo({x + width, y});
    path.lineTo({x + width, y + height});
    path.lineTo({x, y + height});
    path.closePath();
    return path;
}

VABezierPath circlePath(double cx, double cy, double r)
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

double area(const std::optional<VABezierPath>& path)
{
    return path ? path->signedArea() / 2 : 0;
}

size_t subpaths(const std::optional<VABezierPath>& path)
{
    return path ? path->divideMultiplePaths().size() : 0;
}

} // namespace

TEST(PathBoolean, operandCounts)
{
    EXPECT_FALSE(formPathFromComplexPaths({}, PathOperation::Union));
    VABezierPath square = rectangle(0, 0, 10, 10);
    auto single = formPathFromComplexPaths({square}, PathOperation::Subtraction);
    ASSERT_TRUE(single);
    EXPECT_EQ(*single, square);
    EXPECT_EQ(*unionPath(square, nullptr), square);
    // Loops smaller than 1e-4 both ways take no part.
    VABezierPath speck = rectangle(3, 3, 5e-5, 5e-5);
    EXPECT_NEAR(area(unionPath(square, &speck)), 100, 1e-9);
    EXPECT_FALSE(subtractPath(VABezierPath(), &square));
}

TEST(PathBoolean, squareCases)
{
    VABezierPath a = rectangle(0, 0, 10, 10);
    struct Case {
        const char* name;
        VABezierPath b;
        double unionArea, intersectionArea, subtractionArea;
        size_t unionSubpaths;
    } cases[] = {
        {"disjoint", rectangle(20, 0, 10, 10), 200, 0, 100, 2},
        {"nested", rectangle(2, 2, 4, 4), 100, 16, 84, 1},
        {"overlapping", rectangle(5, 5, 10, 10), 175, 25, 75, 1},
        {"shared edge", rectangle(10, 0, 10, 10), 200, 0, 100, 1},
        {"shared part of an edge", rectangle(10, 5, 10, 10), 200, 0, 100, 1},
        {"shared corner", rectangle(10, 10, 10, 10), 200, 0, 100, 2},
        {"identical", rectangle(0, 0, 10, 10), 100, 100, 0, 1},
        {"inner edge shared", rectangle(0, 0, 5, 10), 100, 50, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto united = unionPath(a, &c.b);
        EXPECT_NEAR(area(united), c.unionArea, 1e-9);
        EXPECT_EQ(subpaths(united), c.unionSubpaths);
        EXPECT_NEAR(area(intersectionPath(a, &c.b)), c.intersectionArea, 1e-9);
        EXPECT_NEAR(area(subtractPath(a, &c.b)), c.subtractionArea, 1e-9);
    }
    // Outer minus inner: the outer square followed by the inner one reversed.
    VABezierPath inner = rectangle(2, 2, 4, 4);
    auto holed = subtractPath(a, &inner);
    ASSERT_TRUE(holed);
    auto parts = holed->divideMultiplePaths();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].isClockwise());
    EXPECT_FALSE(parts[1].isClockwise());
    EXPECT_FALSE(holed->containsPoint({4, 4}));
    EXPECT_TRUE(holed->containsPoint({1, 1}));
    // Two squares sharing an edge: no edge left along the shared part.
    VABezierPath right = rectangle(10, 0, 10, 10);
    auto joined = unionPath(a, &right);
    ASSERT_TRUE(joined);
    for (const VAPathElement& element : joined->elements()) {
        if (element.type == VAElementType::LineTo) {
            EXPECT_FALSE(element.points[0].x == 10 && element.points[0].y > 0.5 && element.points[0].y < 9.5);
        }
    }
}

TEST(PathBoolean, selfCrossingPaths)
{
    // A figure-eight: two loops of opposite orientation, both filled.
    VABezierPath eight;
    eight.moveTo({0, 0});
    eight.lineTo({10, 10});
    eight.lineTo({10, 0});
    eight.lineTo({0, 10});
    eight.closePath();
    auto loops = simpleComponents(eight);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NE(loops[0].isClockwise(), loops[1].isClockwise());
    VABezierPath nothing = rectangle(100, 100, 1, 1);
    EXPECT_NEAR(area(unionPath(eight, &nothing)), 50 + 1, 1e-9);

    // A path that runs back over part of itself loses the collapsed sliver.
    VABezierPath spur;
    spur.moveTo({0, 0});
    spur.lineTo({10, 0});
    spur.lineTo({15, 0});
    spur.lineTo({10, 0});
    spur.lineTo({10, 10});
    spur.lineTo({0, 10});
    spur.closePath();
    EXPECT_NEAR(area(unionPath(spur, &nothing)), 101, 1e-9);
}

TEST(PathBoolean, degenerateInputEnds)
{
    // Zero-length segments, repeated points, coincident edges and a path
    // that is all one point: every operation answers, none loops.
    VABezierPath zeroLengths;
    zeroLengths.moveTo({0, 0});
    zeroLengths.lineTo({0, 0});
    zeroLengths.lineTo({10, 0});
    zeroLengths.lineTo({10, 0});
    zeroLengths.lineTo({10, 10});
    zeroLengths.curveTo({10, 10}, {10, 10}, {10, 10});
    zeroLengths.lineTo({0, 10});
    zeroLengths.closePath();
    VABezierPath point;
    point.moveTo({5, 5});
    point.lineTo({5, 5});
    point.closePath();
    VABezierPath doubled = rectangle(0, 0, 10, 10);
    doubled.appendPath(rectangle(0, 0, 10, 10));
    VABezierPath square = rectangle(5, 0, 10, 10);
    for (const VABezierPath* path : {&zeroLengths, &point, &doubled}) {
        for (PathOperation operation : {PathOperation::Union, PathOperation::Subtraction, PathOperation::Intersection}) {
            auto result = formPathFromComplexPaths({*path, square}, operation);
            if (result) {
                EXPECT_TRUE(std::isfinite(result->signedArea()));
            }
        }
    }
    EXPECT_NEAR(area(unionPath(zeroLengths, &square)), 150, 1e-9);
    EXPECT_NEAR(area(intersectionPath(zeroLengths, &square)), 50, 1e-9);
}

TEST(PathBoolean, curvedOutlinesStayCurved)
{
    // Two circles of radius 10 whose centres are 10 apart: the lens and the
    // union are bounded by arcs of the original cubics, so their areas come
    // from the cubics themselves, not from a flattening.
    VABezierPath a = circlePath(0, 0, 10), b = circlePath(10, 0, 10);
    auto lens = intersectionPath(a, &b);
    auto both = unionPath(a, &b);
    ASSERT_TRUE(lens);
    ASSERT_TRUE(both);
    double single = a.signedArea() / 2;
    EXPECT_NEAR(area(both) + area(lens), 2 * single, 1e-6);
    // The true circles' lens is 2r²(π/3 − √3/4) = 122.837; the cubic circles
    // stray from true circles by 0.03% of the radius.
    EXPECT_NEAR(area(lens), 2 * 100 * (M_PI / 3 - std::sqrt(3.0) / 4), 0.1);
    for (const VAPathElement& element : lens->elements())
        EXPECT_NE(element.type, VAElementType::LineTo);
    EXPECT_NEAR(area(subtractPath(a, &b)), single - area(lens), 1e-6);
}

TEST(PathBoolean, combinePath)
{
    VABezierPath outer = rectangle(0, 0, 10, 10);
    VABezierPath inner = rectangle(2, 2, 4, 4);
    VABezierPath combined = combinePath(inner, outer);
    EXPECT_EQ(combined.divideMultiplePaths().size(), 2u);
    EXPECT_FALSE(combined.containsPoint({4, 4}));
    EXPECT_TRUE(combined.containsPoint({1, 1}));
}

// Random polygons against a polygon clipper: the data files hold pairs of
// polygons with the areas of their union, intersection and difference as
// shapely computes them (PathBooleanRandomPolygons.py). On the grid, edges
// coincide and corners touch.
class PathBooleanAgainstAClipper : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(PathBoolean, PathBooleanAgainstAClipper,
                         testing::Values("PathBooleanRandomPolygons.txt", "PathBooleanGridPolygons.txt"));

TEST_P(PathBooleanAgainstAClipper, areasAgree)
{
    std::ifstream file(std::string(ZK_TEST_DATA_DIR "/") + GetParam());
    ASSERT_TRUE(file) << "missing data file";
    std::string line;
    int cases = 0;
    auto readPolygon = [](std::istringstream& in) {
        size_t count = 0;
        in >> count;
        VABezierPath path;
        for (size_t i = 0; i < count; ++i) {
            double x, y;
            in >> x >> y;
            if (i == 0)
                path.moveTo({x, y});
            else
                path.lineTo({x, y});
        }
        path.closePath();
        return path;
    };
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        VABezierPath a = readPolygon(in), b = readPolygon(in);
        double unionArea, intersectionArea, differenceArea;
        in >> unionArea >> intersectionArea >> differenceArea;
        SCOPED_TRACE(line);
        double scale = std::max(1.0, unionArea) * 1e-9;
        EXPECT_NEAR(std::fabs(area(unionPath(a, &b))), unionArea, scale);
        EXPECT_NEAR(std::fabs(area(intersectionPath(a, &b))), intersectionArea, scale);
        EXPECT_NEAR(std::fabs(area(subtractPath(a, &b))), differenceArea, scale);
        ++cases;
    }
    EXPECT_GT(cases, 50);
}

// Self-crossing polygons and curves on a coarse grid (repeated points,
// coincident and collinear edges, crossings at corners): every operation
// answers in bounded time with a finite outline.
TEST(PathBoolean, degenerateRandomPathsAnswer)
{
    std::mt19937 random(1217);
    std::uniform_int_distribution<int> coordinate(0, 6), count(2, 7), kind(0, 3);
    auto randomPath = [&] {
        VABezierPath path;
        auto point = [&] { return VAPoint{double(coordinate(random)), double(coordinate(random))}; };
        path.moveTo(point());
        int segments = count(random);
        for (int i = 0; i < segments; ++i) {
            if (kind(random) == 0)
                path.curveTo(point(), point(), point());
            else
                path.lineTo(point());
        }
        path.closePath();
        return path;
    };
    for (int round = 0; round < 150; ++round) {
        VABezierPath a = randomPath(), b = randomPath();
        for (PathOperation operation : {PathOperation::Union, PathOperation::Subtraction, PathOperation::Intersection}) {
            auto result = formPathFromComplexPaths({a, b}, operation);
            if (result) {
                EXPECT_TRUE(std::isfinite(result->signedArea()));
            }
        }
    }
}
