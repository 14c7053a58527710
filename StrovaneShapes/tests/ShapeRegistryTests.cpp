#include "StrovaneShapes/Shapes/ShapeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zk;

namespace {

Ref<LoadableShape> box(const char* name, double corner)
{
    VABezierPath path;
    path.moveTo({-0.5, -0.5});
    path.lineTo({0.5, -0.5});
    path.lineTo({corner, 0.5});
    path.lineTo({-0.5, 0.5});
    path.closePath();
    ValueDictionary definition{{"ShapeName", name}, {"StrokePath", path.propertyListRepresentation()},
                               {"InspectorGroup", -1}};
    Ref<LoadableShape> shape = make<LoadableShape>();
    EXPECT_TRUE(shape->loadPropertyListRepresentation(Value(definition)));
    return shape;
}

} // namespace

TEST(ShapeRegistry, builtInShapes)
{
    auto names = ShapeRegistry::allShapeNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Rectangle");
    for (const char* name : {"Circle", "Think Bubble", "FlattenedRectangle", "Cylinder"})
        EXPECT_TRUE(ShapeRegistry::knownShapeName(name)) << name;
    // Inspector order.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(ShapeRegistry::shapeAtIndex(i - 1)->inspectorPosition(), ShapeRegistry::shapeAtIndex(i)->inspectorPosition());
    EXPECT_FALSE(ShapeRegistry::shapeNameAtIndex(names.size()));
    EXPECT_EQ(ShapeRegistry::indexForShapeName("Rectangle"), 0u);

    // Lookups answer copies; legacy names and unknown names.
    Ref<Shape> circle = ShapeRegistry::shapeWithShapeName("Circle");
    ASSERT_TRUE(circle);
    EXPECT_NE(circle.get(), ShapeRegistry::shapeAtIndex(*ShapeRegistry::indexForShapeName("Circle")).get());
    EXPECT_EQ(circle->hash(), ShapeRegistry::shapeAtIndex(*ShapeRegistry::indexForShapeName("Circle"))->hash());
    EXPECT_EQ(ShapeRegistry::shapeWithShapeName("Thought Bubble")->shapeName(), "Think Bubble");
    EXPECT_EQ(ShapeRegistry::shapeWithShapeName("RoundedRectangle")->shapeName(), "Rectangle");
    EXPECT_EQ(ShapeRegistry::shapeWithShapeName("No such shape")->shapeName(), "Rectangle");
    EXPECT_TRUE(ShapeRegistry::knownShapeName("RoundedRectangle"));
    EXPECT_FALSE(ShapeRegistry::knownShapeName("Star"));

    // The circle is curved: its paths are never snapped to pixels.
    circle->resetPath();
    EXPECT_FALSE(circle->canBeDefuzzed());
    Ref<Shape> rectangle = ShapeRegistry::shapeWithShapeName("Rectangle");
    rectangle->resetPath();
    EXPECT_TRUE(rectangle->canBeDefuzzed());
    auto sized = rectangle->fillPathForSize(0, 5);
    ASSERT_TRUE(sized);
    EXPECT_DOUBLE_EQ(sized->bounds().width, 1);
    EXPECT_DOUBLE_EQ(sized->bounds().height, 5);
}

TEST(ShapeRegistry, nameClashes)
{
    Ref<LoadableShape> first = box("Box", 0.5), second = box("Box", 0.4), third = box("Box", 0.3);
    EXPECT_FALSE(ShapeRegistry::registerShape(first));
    EXPECT_FALSE(ShapeRegistry::registerShape(first)); // the same shape again: nothing
    EXPECT_EQ(ShapeRegistry::registerShape(second), "Box.1");
    EXPECT_EQ(second->shapeName(), "Box.1");
    EXPECT_EQ(ShapeRegistry::registerShape(third), "Box.2");
    // A shape equal to the one under Box.1, named Box: Box.1, nothing new.
    EXPECT_EQ(ShapeRegistry::registerShape(box("Box", 0.4)), "Box.1");
    // Box.3 taken: Box first, then Box.4.
    EXPECT_FALSE(ShapeRegistry::registerShape(box("Box.3", 0.2)));
    EXPECT_EQ(ShapeRegistry::registerShape(box("Box.3", 0.1)), "Box.4");
    // Position -1: found by name, never listed.
    auto names = ShapeRegistry::allShapeNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Box"), 0);
    EXPECT_EQ(ShapeRegistry::shapeWithShapeName("Box.2")->shapeName(), "Box.2");
}

TEST(ShapeRegistry, displayNames)
{
    std::string forty(40, 'x'), fortyOne(41, 'x');
    EXPECT_EQ(ShapeRegistry::shortHumanReadableDescriptionForShapeName(forty), forty);
    EXPECT_EQ(ShapeRegistry::shortHumanReadableDescriptionForShapeName(fortyOne), "Custom");
}

TEST(ShapeRegistry, flattenedRectangle)
{
    FlattenedRectangle shape;
    struct Case {
        double w, h, cut;
    } cases[] = {{100, 30, double(0.2f) * 30}, {40, 40, 8}, {39, 100, double(0.2f) * 39}};
    for (const Case& c : cases) {
        auto path = shape.strokePathForSize(c.w, c.h);
        ASSERT_TRUE(path);
        EXPECT_DOUBLE_EQ(path->elementAt(1).points[0].x, -c.w / 2 + c.cut);
        EXPECT_EQ(path->elementCount(), 9u);
    }
}

TEST(ShapeRegistry, definitionForm)
{
    ValueDictionary definition{{"ShapeName", "Probe"},
                               {"StrokePath", ShapeRegistry::shapeWithShapeName("Diamond")->unitStrokePath()->propertyListRepresentation()},
                               {"InspectorGroup", 10.05},
                               {"ShapeImageRect", "{{1, 3}, {20, 20}}"},
                               {"CenterPoint", "{0, 0.25}"},
                               {"ShouldExport", "yes"}};
    LoadableShape shape;
    ASSERT_TRUE(shape.loadPropertyListRepresentation(Value(definition)));
    EXPECT_EQ(shape.inspectorPosition(), 10.050000190734863);
    EXPECT_FALSE(shape.shouldExport());
    ValueDictionary written = shape.propertyListRepresentation().dictionaryValue();
    EXPECT_FALSE(written.count("FillPath"));
    EXPECT_FALSE(written.count("ShapeImageRect")); // x is 1
    EXPECT_TRUE(written.count("CenterPoint"));
    LoadableShape back;
    ASSERT_TRUE(back.loadPropertyListRepresentation(Value(written)));
    EXPECT_TRUE(back.isEqualToShape(shape) == false); // image rectangle now the default
    EXPECT_EQ(back.imageShapeRect().x, 2);

    // A copy takes the stroke path as its fill path: not equal, same hash.
    Ref<Shape> copy = back.copy();
    EXPECT_FALSE(copy->isEqualToShape(back));
    EXPECT_EQ(copy->hash(), back.hash());

    ValueDictionary bad = definition;
    bad["StrokePath"] = "not a path";
    LoadableShape refused;
    EXPECT_FALSE(refused.loadPropertyListRepresentation(Value(bad)));
}

TEST(ShapeRegistry, shapesFromPaths)
{
    // Nothing to make a shape of.
    VABezierPath empty;
    VARect bounds{7, 7, 7, 7};
    EXPECT_FALSE(ShapeRegistry::nameForPath(nullptr, &empty, &bounds));
    EXPECT_EQ(bounds.x, 7);

    VABezierPath stroke;
    stroke.moveTo({100, 100});
    stroke.lineTo({300, 100});
    stroke.lineTo({200, 150});
    stroke.closePath();
    VABezierPath fill = stroke;
    Ref<Shape> made = LoadableShape::shapeForPath(&fill, &stroke, &bounds, std::nullopt, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(bounds.width, 200);
    EXPECT_EQ(bounds.height, 50);
    EXPECT_GT(made->shapeName().size(), 40u);
    EXPECT_EQ(ShapeRegistry::shortHumanReadableDescriptionForShapeName(made->shapeName()), "Custom");
    EXPECT_TRUE(made->shouldExport());
    EXPECT_EQ(made->inspectorPosition(), 255);
    // A stroke path equal to the fill path is a stroke path only, and a
    // shape is matched only on both: each time a new custom shape.
    VABezierPath fillAgain = made->unitStrokePath().value(), strokeAgain = fillAgain;
    auto again = LoadableShape::nameForPath(&fillAgain, &strokeAgain, nullptr);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, made->shapeName());
    auto unit = made->unitStrokePath();
    ASSERT_TRUE(unit);
    EXPECT_DOUBLE_EQ(unit->bounds().x, -0.5);
    EXPECT_DOUBLE_EQ(unit->bounds().height, 1);
}
