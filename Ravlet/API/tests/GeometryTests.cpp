// Point, Size and Rect from script; expected values worked out by hand.
#include "Ravlet/API/tests/BuiltInFixture.h"

namespace zk::Ravlet::test {

TEST_F(ScriptAPITest, PointArithmetic)
{
    expectTexts({
        {"new Point(1, 2.5)", "[object Point: (1.0, 2.5)]"},
        {"new Point(3, 4).length", "5"},
        {"new Point(3, 4).distanceTo(Point.zero)", "5"},
        {"new Point(1, 2).add(new Point(5, 5))", "[object Point: (6.0, 7.0)]"},
        {"new Point(1, 2).subtract(new Point(5, 5))", "[object Point: (-4.0, -3.0)]"},
        {"new Point(2, -3).scale(Infinity)", "[object Point: (inf, -inf)]"},
        {"new Point(2, 3).dot(new Point(4, -1))", "5"},
        // Both coordinates are multiplied by the double nearest 1/5.
        {"[new Point(3, 4).normalized.x, new Point(3, 4).normalized.y]", "0.6000000000000001,0.8"},
        {"Point.zero.normalized", "[object Point: (0.0, 0.0)]"},
        // The square overflows: no rescaling.
        {"new Point(1e200, 0).length", "Infinity"},
        {"new Point(1e200, 0).normalized", "[object Point: (0.0, 0.0)]"},
        {"1 / new Point(0, 5).negative.x", "-Infinity"},
        {"new Point(0, 5).negative.y", "-5"},
        {"[Point.unitX, Point.unitY]", "[object Point: (1.0, 0.0)],[object Point: (0.0, 1.0)]"},
    });
}

TEST_F(ScriptAPITest, PointValuesAreCopies)
{
    expectTexts({
        {"var p = new Point(1, 2); p.add(new Point(5, 5)); p", "[object Point: (1.0, 2.0)]"},
        {"Point.zero === Point.zero", "false"},
        {"Point.unitX.x = 7; Point.unitX", "[object Point: (1.0, 0.0)]"},
        {"var q = new Point(1, 2); q.x = 9; q.y = -1; q", "[object Point: (9.0, -1.0)]"},
        {"var n = new Point(1, 2); var m = n.normalized; n === m", "false"},
    });
}

TEST_F(ScriptAPITest, SizeKeepsItsSigns)
{
    expectTexts({
        {"new Size(-2, 3)", "[object Size: (-2.0, 3.0)]"},
        {"new Size(0.5, 3)", "[object Size: (0.5, 3.0)]"},
        {"var s = new Size(1, 1); s.width = 4; s.height = -0.25; s", "[object Size: (4.0, -0.25)]"},
    });
}

TEST_F(ScriptAPITest, GeometryArgumentErrors)
{
    expectMessages({
        {"new Point(1)", "Point constructor argument \"y\" at index 1 requires a non-null value"},
        {"new Point('1', 2)", "Point constructor argument \"x\" at index 0 requires a Number, but was passed value of type String"},
        {"new Point(1, 2).add(null)", "Function Point.add argument \"point\" at index 0 requires a non-null value"},
        {"new Point(1, 2).add({x: 1, y: 2})",
         "Function Point.add argument \"point\" at index 0 requires a value of type Point, but was given a value of type Object"},
        {"new Point(1, 2).dot(new Size(1, 2))",
         "Function Point.dot argument \"point\" at index 0 requires a value of type Point, but was given a value of type Size"},
        {"new Point(1, 2).scale(NaN)", "Not a number"},
        {"var p = new Point(1, 2); p.x = 'a'", "Property Point.x requires a Number, but was passed value of type String"},
        {"var p = new Point(1, 2); p.x = null", "The property \"x\" must be set to a non-null value."},
        {"Point.zero.length = 3", "The property \"length\" is read-only."},
        {"new Size(1)", "Size constructor argument \"height\" at index 1 requires a non-null value"},
        {"new Rect(0, 0, 1)", "Rect constructor argument \"height\" at index 3 requires a non-null value"},
        {"new Rect(0, 0, 1, 1).origin = new Size(1, 1)",
         "Property Rect.origin requires a value of type Point, but was given a value of type Size"},
        {"new Rect(0, 0, 1, 1).containsPoint(new Rect(0, 0, 1, 1))",
         "Function Rect.containsPoint argument \"point\" at index 0 requires a value of type Point, but was given a value of type Rect"},
        {"new Rect(0, 0, 1, 1).insetBy(1)", "Function Rect.insetBy argument \"dy\" at index 1 requires a non-null value"},
    });
    // A failing setter leaves the value as it was.
    EXPECT_EQ(text("var k = new Point(1, 2); try { k.x = 'a' } catch (e) {} k"), "[object Point: (1.0, 2.0)]");
}

TEST_F(ScriptAPITest, RectParts)
{
    expectTexts({
        {"new Rect(0, 0, 10, 5)", "[object Rect: (0.0, 0.0, 10.0, 5.0)]"},
        {"var r = new Rect(0, 0, 10, 20); [r.maxX, r.midY, r.isEmpty]", "10,10,false"},
        {"new Rect(0, 0, 10, 20).center", "[object Point: (5.0, 10.0)]"},
        {"var r = new Rect(10, 10, -4, -6); [r.x, r.width, r.height, r.minX, r.maxX, r.minY]", "10,-4,-6,6,10,4"},
        {"new Rect(10, 10, -4, -6).standardized", "[object Rect: (6.0, 4.0, 4.0, 6.0)]"},
        {"var r = new Rect(0, 0, 10, 20); r.x = 5; r", "[object Rect: (5.0, 0.0, 10.0, 20.0)]"},
        {"var r = new Rect(0, 0, 10, 20); r.width = -3; r.width", "-3"},
        {"var r = new Rect(1, 2, 3, 4); r.origin = new Point(7, 8); r.size = new Size(9, 10); r",
         "[object Rect: (7.0, 8.0, 9.0, 10.0)]"},
        {"var r = new Rect(1, 2, 3, 4); var o = r.origin; o.x = 100; r.origin", "[object Point: (1.0, 2.0)]"},
        {"new Rect(1, 2, 3, 4).size", "[object Size: (3.0, 4.0)]"},
    });
}

TEST_F(ScriptAPITest, RectOperations)
{
    expectTexts({
        {"var r = new Rect(0, 0, 10, 10); [r.containsPoint(Point.zero), r.containsPoint(new Point(10, 10)), "
         "r.containsPoint(new Point(5, 10)), r.containsPoint(new Point(9.5, 0))]",
         "true,false,false,true"},
        {"var n = new Rect(0, 0, 10, 10).intersect(new Rect(20, 20, 5, 5)); [n.isNull, n.isEmpty, n.x]",
         "true,true,Infinity"},
        {"new Rect(0, 0, 10, 10).intersects(new Rect(20, 20, 5, 5))", "false"},
        {"new Rect(0, 0, 10, 10).intersect(new Rect(5, -5, 10, 10))", "[object Rect: (5.0, 0.0, 5.0, 5.0)]"},
        {"var n = new Rect(0, 0, 1, 1).intersect(new Rect(5, 5, 1, 1)); new Rect(0, 0, 10, 10).union(n)",
         "[object Rect: (0.0, 0.0, 10.0, 10.0)]"},
        {"new Rect(0, 0, 2, 2).union(new Rect(5, -1, 1, 1))", "[object Rect: (0.0, -1.0, 6.0, 3.0)]"},
        {"new Rect(0.5, 0.5, 1, 1).integral", "[object Rect: (0.0, 0.0, 2.0, 2.0)]"},
        {"new Rect(0, 0, 10, 10).insetBy(2, 3)", "[object Rect: (2.0, 3.0, 6.0, 4.0)]"},
        {"new Rect(0, 0, 10, 10).insetBy(6, 0).isNull", "true"},
        {"new Rect(0, 0, 10, 10).insetBy(-1, -1)", "[object Rect: (-1.0, -1.0, 12.0, 12.0)]"},
        {"new Rect(0, 0, 10, 10).offsetBy(-1, 1)", "[object Rect: (-1.0, 1.0, 10.0, 10.0)]"},
        {"var r = new Rect(0, 0, 10, 10), s = new Rect(2, 2, 3, 3); [r.containsRect(s), s.containsRect(r)]", "true,false"},
        {"var e = new Rect(0, 0, 0, 5); [e.isEmpty, e.isNull, e.isInfinite]", "true,false,false"},
    });
}

} // namespace zk::Ravlet::test
