#include "StrovaneShapes/Shapes/BezierShape.h"
#include "StrovaneShapes/Shapes/ShapeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

TEST(BezierShape, newAndFromData)
{
    Ref<Shape> fromRegistry = ShapeRegistry::shapeWithShapeName("Bezier");
    auto* shape = dynamic_cast<BezierShape*>(fromRegistry.get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->unitPointSubpaths().size(), 1u);
    EXPECT_TRUE(shape->isPathEmpty());
    EXPECT_FALSE(shape->isOpenShape());
    EXPECT_TRUE(shape->unitStrokePath()->isEmpty());

    // Data without "UnitPoints" leaves the lists alone; closed writes no "open".
    shape->loadShapeData(Value(ValueDictionary{{"open", true}}));
    EXPECT_TRUE(shape->isOpenShape());
    EXPECT_EQ(shape->unitPointSubpaths().size(), 1u);

    DTSubpathPoints triangle = BezierShape::polygonPointList({{-0.5, 0.5}, {0, -0.5}, {0.5, 0.5}});
    EXPECT_EQ(triangle.count(), 9u);
    Ref<BezierShape> closed = BezierShape::bezierShapeWithUnitPointSubpaths({triangle}, false);
    auto path = closed->unitStrokePath();
    ASSERT_TRUE(path);
    // A move, two lines and a close: the third side is the close.
    ASSERT_EQ(path->elementCount(), 4u);
    EXPECT_EQ(path->elementTypeAt(1), VAElementType::LineTo);
    EXPECT_EQ(path->elementTypeAt(3), VAElementType::ClosePath);

    ValueDictionary data = closed->shapeData()->dictionaryValue();
    EXPECT_FALSE(data.count("open"));
    EXPECT_FALSE(data.count("AdditionalUnitPoints"));
    BezierShape back;
    back.loadShapeData(Value(data));
    EXPECT_TRUE(back.isSimilarToShape(*closed));
}

TEST(BezierShape, straightOrCurvedAndSimilarity)
{
    for (auto [offset, type] : {std::pair{1e-6, VAElementType::CurveTo}, std::pair{1e-8, VAElementType::LineTo}}) {
        DTSubpathPoints list({{0, 0}, {offset, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {10, 10}, {0, 0}});
        Ref<BezierShape> shape = BezierShape::bezierShapeWithUnitPointSubpaths({list}, false);
        EXPECT_EQ(shape->unitStrokePath()->elementTypeAt(1), type);
    }
    DTSubpathPoints a({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}});
    for (auto [delta, similar] : {std::pair{0.01, true}, std::pair{0.011, false}}) {
        DTSubpathPoints b({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0 + delta}, {1, 1}});
        EXPECT_EQ(BezierShape::bezierShapeWithUnitPointSubpaths({a}, false)
                      ->isSimilarToShape(*BezierShape::bezierShapeWithUnitPointSubpaths({b}, false)),
                  similar);
    }
}

TEST(BezierShape, boundsAndPolar)
{
    BezierShape shape;
    DTSubpathPoints list({{0, 0}, {0, 0}, {20, 0}, {20, 0}, {20, 0}, {20, 10}, {20, 10}, {20, 10}, {0, 10}});
    VARect flat = shape.computeBoundsForSubpaths({list}, 0);
    VARect turned = shape.computeBoundsForSubpaths({list}, 90);
    EXPECT_NEAR(turned.width, flat.height, 1e-9);
    EXPECT_NEAR(turned.height, flat.width, 1e-9);
    DTSubpathPoints vertical({{5, 0}, {5, 0}, {5, 10}, {5, 10}, {5, 10}, {5, 20}, {5, 20}, {5, 20}, {5, 0}});
    EXPECT_EQ(shape.computeBoundsForSubpaths({vertical}, 0).width, 1);

    // Canvas points fitted into a graphic of those bounds read back as unit
    // points.
    VARect bounds;
    VAAffineTransform toCanvas{20, 0, 0, 10, 10, 5};
    Ref<BezierShape> fitted = BezierShape::bezierShapeWithScaledSubpaths({list}, false, toCanvas, 0, &bounds);
    EXPECT_EQ(bounds.width, 20);
    EXPECT_EQ(fitted->unitPointAtIndex(0), (VAPoint{-0.5, -0.5}));

    double angle = 0, length = 0;
    BezierShape::convertPointToPolar({0, -2}, {0, 0}, &angle, &length);
    EXPECT_DOUBLE_EQ(angle, 270);
    EXPECT_DOUBLE_EQ(length, 2);
    VAPoint back = BezierShape::convertPolarToPoint(angle, length, {0, 0});
    EXPECT_NEAR(back.x, 0, 1e-12);
    EXPECT_NEAR(back.y, -2, 1e-12);
}

namespace {

// A graphic of bounds {{0, 0}, {100, 100}} without rotation or flips.
struct SquareGraphic : BezierShapeGraphic {
    VAAffineTransform transform() const override { return transformWithBounds({0, 0, 100, 100}); }
    VAAffineTransform transformWithBounds(VARect b) const override
    {
        return {b.width, 0, 0, b.height, b.x + b.width / 2, b.y + b.height / 2};
    }
    double rotation() const override { return 0; }
    VARect geometricBounds() const override { return {0, 0, 100, 100}; }
};

Ref<BezierShape> unitSquare()
{
    DTSubpathPoints list = BezierShape::polygonPointList({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}});
    return BezierShape::bezierShapeWithUnitPointSubpaths({list}, false);
}

} // namespace

TEST(BezierShape, pointEdits)
{
    SquareGraphic graphic;
    VARect bounds;
    // Moving the start knob of a closed list moves the last point and point 1.
    Ref<BezierShape> triangle = unitSquare();
    Ref<BezierShape> moved = triangle->bezierShapeByMovingKnobs({11}, {-50, 0}, graphic, bounds);
    ASSERT_TRUE(moved);
    EXPECT_EQ(bounds.width, 150);
    std::vector<VAPoint> canvas = moved->pointSubpathsByApplyingGraphicTransform(graphic.transformWithBounds(bounds))[0].points();
    EXPECT_NEAR(canvas[0].x, -50, 1e-9);
    EXPECT_NEAR(canvas[1].x, -50, 1e-9);
    EXPECT_NEAR(canvas[8].x, -50, 1e-9);
    EXPECT_NEAR(canvas[3].x, 100, 1e-9);

    // Deleting one knob of a 9-point list leaves 6; deleting another answers none.
    Ref<BezierShape> smaller = triangle->bezierShapeByDeletingKnobs({4}, graphic, bounds);
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->pointCount(), 6u);
    EXPECT_FALSE(smaller->bezierShapeByDeletingKnobs({1}, graphic, bounds));

    // Inserting on a straight side: three equal points, both halves straight.
    int64_t knob = 0;
    Ref<BezierShape> more = triangle->bezierShapeByInsertingKnob(&knob, {50, 0}, graphic, bounds);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->pointCount(), 12u);
    EXPECT_EQ(knob, 3 + 11);
    std::vector<VAPoint> points = more->pointSubpathsByApplyingGraphicTransform(graphic.transformWithBounds(bounds))[0].points();
    EXPECT_EQ(points[2], points[3]);
    EXPECT_EQ(points[3], points[4]);
    auto path = more->unitStrokePath();
    EXPECT_EQ(path->elementTypeAt(1), VAElementType::LineTo);
    EXPECT_EQ(path->elementTypeAt(2), VAElementType::LineTo);
    EXPECT_FALSE(triangle->bezierShapeByInsertingKnob(&knob, {500, 500}, graphic, bounds));
}

TEST(BezierShape, madeForAGraphic)
{
    SquareGraphic graphic;
    VARect bounds;
    // A triangle's corners: bounds that cover them, unit points inside them.
    Ref<BezierShape> triangle = BezierShape::bezierShapeWithPolygonPoints({{10, 10}, {50, 10}, {10, 40}}, graphic, &bounds);
    ASSERT_TRUE(triangle);
    EXPECT_EQ(bounds.x, 10);
    EXPECT_EQ(bounds.y, 10);
    EXPECT_EQ(bounds.width, 40);
    EXPECT_EQ(bounds.height, 30);
    EXPECT_EQ(triangle->pointCount(), 9u);
    EXPECT_EQ(triangle->unitPointAtIndex(0), (VAPoint{-0.5, -0.5}));
    EXPECT_EQ(triangle->unitPointAtIndex(3), (VAPoint{0.5, -0.5}));
    EXPECT_FALSE(BezierShape::bezierShapeWithPolygonPoints({}, graphic, &bounds));

    // From a path of two squares; kept graphic bounds map it onto them.
    VABezierPath path;
    for (double x : {0.0, 60.0}) {
        path.moveTo({x, 0});
        path.lineTo({x + 40, 0});
        path.lineTo({x + 40, 40});
        path.lineTo({x, 40});
        path.closePath();
    }
    Ref<BezierShape> two = BezierShape::bezierShapeWithBezierPath(path, false, graphic, true, &bounds);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->unitPointSubpaths().size(), 2u);
    EXPECT_EQ(bounds.width, 100);
    EXPECT_EQ(bounds.height, 40);
    EXPECT_NEAR(two->unitPointAtIndex(0).x, -0.5, 1e-12); // (0, 0) in bounds {0, 0, 100, 100}
    EXPECT_NEAR(two->firstSegmentUnitPoints()->pointAtIndex(0).y, -0.5, 1e-12);
    EXPECT_FALSE(BezierShape::bezierShapeWithBezierPath(VABezierPath(), false, graphic, true, &bounds));
}
