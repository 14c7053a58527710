#include "StrovaneShapes/Shapes/AdjustableShapes.h"
#include "StrovaneShapes/Shapes/ShapeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

TEST(ShapeAdjustable, registeredInInspectorOrder)
{
    auto arc = ShapeRegistry::indexForShapeName("AdjustableArc");
    auto wedge = ShapeRegistry::indexForShapeName("AdjustableWedge");
    auto arrow = ShapeRegistry::indexForShapeName("AdjustableArrow");
    ASSERT_TRUE(arc && wedge && arrow);
    EXPECT_LT(*arc, *wedge); // same position, registered first
    EXPECT_LT(*arrow, *arc);
    EXPECT_EQ(ShapeRegistry::shapeWithShapeName("Star")->shapeName(), "AdjustableStar");
    EXPECT_EQ(ShapeRegistry::shapeAtIndex(*arrow)->inspectorPosition(), 10.050000190734863);
}

TEST(ShapeAdjustable, shapeData)
{
    DTAdjustableArrowShape arrow;
    EXPECT_EQ(arrow.shapeData()->dictionaryValue().at("width").doubleValue(), 54);
    arrow.loadShapeData(Value(ValueDictionary{}));
    EXPECT_EQ(arrow.arrowWidth(), 40);
    arrow.loadShapeData(Value(ValueDictionary{{"width", 25}, {"ratio", 0.2}}));
    EXPECT_EQ(arrow.arrowWidth(), 25);
    EXPECT_EQ(arrow.shaftHeightRatio(), 0.2);

    DTAdjustableStarShape star;
    star.setStarPoints(2);
    EXPECT_EQ(star.starPoints(), 3);
    star.setStarPoints(40);
    EXPECT_EQ(star.starPoints(), 32);
    star.setInnerRadius(-1);
    EXPECT_EQ(star.innerRadius(), 0);
    star.setInnerRadius(2);
    EXPECT_EQ(star.innerRadius(), 1);
    star.setInnerRadius(0.05);
    VARect text = star.scaleRect();
    EXPECT_NEAR(text.width, 0.1, 1e-7);
    EXPECT_NEAR(text.x, 0.45, 1e-7);

    Ref<Shape> copy = star.copy();
    EXPECT_TRUE(copy->isEqualToShape(star));
    star.setStarPoints(7);
    EXPECT_FALSE(copy->isEqualToShape(star));
    EXPECT_EQ((DTKnob{11, 4}), (DTKnob{11, DTKnob::adjustableType}));
    EXPECT_NE((DTKnob{11, 4}), (DTKnob{11, 1}));
}

TEST(ShapeAdjustable, outlines)
{
    DTAdjustableArrowShape arrow;
    auto small = arrow.strokePathForSize(30, 30);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->elementAt(2).points[0].x, 0); // head of 15 from the tip at 15

    DTAdjustableDoubleArrowShape both;
    both.setArrowWidth(40, 0.5);
    auto wide = both.strokePathForSize(60, 60);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->elementAt(1).points[0].x, 0); // heads of 30 meet in the middle

    // The default wedge is the 60-degree slice round the top; its area is
    // a sixth of the circle's.
    DTAdjustableWedgeShape wedge;
    auto slice = wedge.unitStrokePath();
    ASSERT_TRUE(slice);
    EXPECT_NEAR(slice->signedArea() / 2, M_PI * 0.25 / 6, 1e-4);
    auto points = wedge.pointsWithGraphicTransform({});
    EXPECT_NEAR(points.pointAtIndex(0).x, -0.25, 1e-12);
    EXPECT_NEAR(points.pointAtIndex(1).x, 0.25, 1e-12);
    wedge.setAngle(90, false);
    EXPECT_NEAR(wedge.unitStrokePath()->signedArea() / 2, M_PI * 0.25 / 3, 1e-4);

    DTAdjustableArcShape arc;
    EXPECT_TRUE(arc.isOpenShape());
    EXPECT_NE(arc.unitStrokePath()->elementTypeAt(arc.unitStrokePath()->elementCount() - 1), VAElementType::ClosePath);
    EXPECT_EQ(arc.unitFillPath()->elementTypeAt(arc.unitFillPath()->elementCount() - 1), VAElementType::ClosePath);

    DTAdjustableStarShape star;
    auto outline = star.unitStrokePath();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->elementCount(), 11u); // move, 9 lines, close
    EXPECT_NEAR(outline->elementAt(0).points[0].y, -0.5, 1e-12);
    star.setStarPoints(6);
    EXPECT_EQ(star.unitStrokePath()->elementCount(), 13u);
}
