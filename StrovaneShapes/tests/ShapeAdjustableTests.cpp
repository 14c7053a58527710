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

namespace {

// A 100 x 60 graphic at the origin, unrotated and unflipped.
struct KnobGraphic : AdjustableShapeGraphic {
    bool onCanvas = true, shift = false, placesText = false;
    int pathResets = 0, changes = 0, reroutes = 0;
    std::vector<VARect> textBounds;
    VARect geometricBounds() const override { return {0, 0, 100, 60}; }
    VAAffineTransform transform() const override { return {100, 0, 0, 60, 50, 30}; }
    VAAffineTransform inverseTransform() const override { return {0.01, 0, 0, 1.0 / 60, -0.5, -0.5}; }
    bool hasModel() const override { return onCanvas; }
    void didChange(int64_t) override { ++changes; }
    void resetPath() override { ++pathResets; }
    void resetConnections(UndoManager*) override { ++reroutes; }
    bool textUseDefaultScale() const override { return placesText; }
    void setTextPositionForTextBounds(VARect r, UndoManager*) override { textBounds.push_back(r); }
    bool isShiftKeyDown() const override { return shift; }
};

VAPoint onCanvas(double angleDegrees, double radius)
{
    double a = angleDegrees * M_PI / 180;
    return {50 + 100 * radius * std::cos(a), 30 + 60 * radius * std::sin(a)};
}

} // namespace

TEST(ShapeAdjustable, ArrowKnobDrags)
{
    auto g = make<KnobGraphic>();
    auto arrow = make<DTAdjustableArrowShape>();
    arrow->setGraphic(g.get());
    // The knob sits where the head meets the shaft's top edge.
    VAPoint knob = arrow->pointsWithGraphicTransform(g->transform()).pointAtIndex(0);
    EXPECT_NEAR(knob.x, 100 - 54, 1e-9);
    EXPECT_NEAR(knob.y, 30 - 0.5 * 30, 1e-9);
    EXPECT_EQ(arrow->knobUnderPoint({knob.x + 2, knob.y - 2}, 1, g->transform()), DTKnob::knobWithNumber(11, 4));
    EXPECT_FALSE(arrow->knobUnderPoint({knob.x + 5, knob.y}, 1, g->transform()));
    EXPECT_FALSE(arrow->moveAdjustableKnob(11, knob, nullptr));

    // Beyond the tail and below the axis: the whole width, no shaft.
    EXPECT_TRUE(arrow->moveAdjustableKnob(11, {-20, 40}, nullptr));
    EXPECT_EQ(arrow->arrowWidth(), 100);
    EXPECT_EQ(arrow->shaftHeightRatio(), 0);
    EXPECT_EQ(g->pathResets, 1);
    EXPECT_EQ(g->reroutes, 1);
    EXPECT_EQ(g->changes, 1);
    // Inside: head length from the tip, half shaft from the axis.
    EXPECT_TRUE(arrow->moveAdjustableKnob(11, {70, 18}, nullptr));
    EXPECT_NEAR(arrow->arrowWidth(), 30, 1e-9);
    EXPECT_NEAR(arrow->shaftHeightRatio(), 12.0 / 30, 1e-9);

    // On a canvas a small arrow keeps its head length.
    auto small = make<DTAdjustableArrowShape>();
    small->setGraphic(g.get());
    EXPECT_EQ(small->strokePathForSize(30, 30)->elementAt(2).points[0].x, 15 - 30);
    g->onCanvas = false;
    EXPECT_EQ(small->strokePathForSize(30, 30)->elementAt(2).points[0].x, 15 - 15);
}

TEST(ShapeAdjustable, WedgeAndStarKnobDrags)
{
    auto g = make<KnobGraphic>();
    auto wedge = make<DTAdjustableWedgeShape>();
    wedge->setGraphic(g.get());
    EXPECT_TRUE(wedge->moveAdjustableKnob(11, onCanvas(0, 0.4), nullptr));
    EXPECT_EQ(wedge->startAngle(), 90);
    // About 11 degrees left of the top with Shift: -12 becomes -15, then 345.
    g->shift = true;
    EXPECT_TRUE(wedge->moveAdjustableKnob(12, onCanvas(-101, 0.4), nullptr));
    EXPECT_EQ(wedge->endAngle(), 345);
    g->shift = false;
    // The path follows the new angles.
    VABezierPath path = *wedge->unitStrokePath();
    VAPoint arcStart = path.elementAt(1).points[0];
    EXPECT_NEAR(arcStart.x, 0.5, 1e-9); // start angle 90 is on the right
    EXPECT_NEAR(arcStart.y, 0, 1e-9);

    auto star = make<DTAdjustableStarShape>();
    star->setGraphic(g.get());
    g->placesText = true;
    EXPECT_TRUE(star->moveAdjustableKnob(11, onCanvas(0, 0.3), nullptr));
    EXPECT_EQ(star->starPoints(), 4);
    EXPECT_TRUE(star->moveAdjustableKnob(11, onCanvas(-90, 0.3), nullptr));
    EXPECT_EQ(star->starPoints(), 32); // the division by 0 is clamped
    EXPECT_TRUE(star->moveAdjustableKnob(11, {50, 30}, nullptr));
    EXPECT_EQ(star->starPoints(), 4);
    EXPECT_TRUE(star->moveAdjustableKnob(12, {50, 30}, nullptr));
    EXPECT_EQ(star->innerRadius(), double(0.05f));
    ASSERT_FALSE(g->textBounds.empty());
    EXPECT_NEAR(g->textBounds.back().width, 0.1, 1e-7); // the text bounds follow
    EXPECT_TRUE(star->moveAdjustableKnob(12, {500, 30}, nullptr));
    EXPECT_EQ(star->innerRadius(), 1);
    EXPECT_EQ(star->unitStrokePath()->elementCount(), 4u * 2 + 1);
}
