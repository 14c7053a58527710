#include "Ravlet/API/Point.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/API/NumberText.h"

#include <cmath>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(PointConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Point, DirectObject, "Point", PointConstructor)
RVL_DEFINE_SCRIPT_CLASS(SizeConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Size, DirectObject, "Size", SizeConstructor)

Ref<Point> Point::make(Runtime& runtime, PointValue value)
{
    Ref<Point> p = runtime.makeInstance<Point>();
    p->value = value;
    return p;
}

std::optional<std::string> Point::scriptDescription() const
{
    return parenthesized({value.x, value.y});
}

Ref<Size> Size::make(Runtime& runtime, SizeValue value)
{
    Ref<Size> s = runtime.makeInstance<Size>();
    s->value = value;
    return s;
}

std::optional<std::string> Size::scriptDescription() const
{
    return parenthesized({value.width, value.height});
}

namespace {

const ScriptClass& pointClass() { return Point::classInfo(); }

JSValueRef newPoint(Runtime& runtime, PointValue value) { return Point::make(runtime, value)->js(); }

PointValue& pointOf(Ravlet::Object& receiver) { return self<Point>(receiver).value; }

// A function of the point and one point argument.
template <class Body>
ClassMembers::Call withPoint(const char* member, Body body)
{
    return [member, body](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) -> JSValueRef {
        ensureValidTarget(r, &self<Point>(receiver), pointClass(), member);
        PointValue q = instance<Point>(r, c, argument(a, 0, c), argumentContext(r, pointClass(), member, "point", 0)).value;
        return body(r, c, pointOf(receiver), q);
    };
}

// A read-write coordinate.
template <class W>
ClassMembers::Getter coordinateGetter(const char* name, double (*get)(const W&))
{
    return [name, get](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
        ensureValidTarget(r, &self<W>(receiver), W::classInfo(), name);
        return result(c, get(self<W>(receiver)));
    };
}

template <class W>
ClassMembers::Setter coordinateSetter(const char* name, void (*set)(W&, double))
{
    return [name, set](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef v) {
        double d = number(r, c, v, setterContext(r, W::classInfo(), name));
        set(self<W>(receiver), d);
    };
}

double length(const PointValue& p) { return std::sqrt(p.y * p.y + p.x * p.x); }

} // namespace

ClassMembers pointConstructorMembers()
{
    auto constant = [](PointValue v) {
        return [v](Runtime& r, JSContextRef, Ravlet::Object&) { return newPoint(r, v); };
    };
    return Table("PointConstructor", PointConstructor::classInfo())
        .function("constructInstance", {{"x", valueType("Number")}, {"y", valueType("Number")}}, classType(pointClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      double x = number(r, c, argument(a, 0, c), constructorContext(r, pointClass(), "x", 0));
                      double y = number(r, c, argument(a, 1, c), constructorContext(r, pointClass(), "y", 1));
                      return newPoint(r, {x, y});
                  })
        .property("zero", classType(pointClass()), constant({0, 0}))
        .property("unitX", classType(pointClass()), constant({1, 0}))
        .property("unitY", classType(pointClass()), constant({0, 1}))
        .build();
}

ClassMembers pointMembers()
{
    auto pointProperty = [](const char* name, PointValue (*compute)(const PointValue&)) {
        return [name, compute](Runtime& r, JSContextRef, Ravlet::Object& receiver) {
            ensureValidTarget(r, &self<Point>(receiver), pointClass(), name);
            return newPoint(r, compute(pointOf(receiver)));
        };
    };
    return Table("Point", pointClass())
        .property("x", valueType("Number"),
                  coordinateGetter<Point>("x", [](const Point& p) { return p.value.x; }),
                  coordinateSetter<Point>("x", [](Point& p, double d) { p.value.x = d; }))
        .property("y", valueType("Number"),
                  coordinateGetter<Point>("y", [](const Point& p) { return p.value.y; }),
                  coordinateSetter<Point>("y", [](Point& p, double d) { p.value.y = d; }))
        .function("add", {{"point", classType(pointClass())}}, classType(pointClass()),
                  withPoint("add", [](Runtime& r, JSContextRef, const PointValue& p, const PointValue& q) {
                      return newPoint(r, {p.x + q.x, p.y + q.y});
                  }))
        .function("subtract", {{"point", classType(pointClass())}}, classType(pointClass()),
                  withPoint("subtract", [](Runtime& r, JSContextRef, const PointValue& p, const PointValue& q) {
                      return newPoint(r, {p.x - q.x, p.y - q.y});
                  }))
        .function("scale", {{"factor", valueType("Number")}}, classType(pointClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ensureValidTarget(r, &self<Point>(receiver), pointClass(), "scale");
                      double f = number(r, c, argument(a, 0, c), argumentContext(r, pointClass(), "scale", "factor", 0));
                      const PointValue& p = pointOf(receiver);
                      return newPoint(r, {p.x * f, p.y * f});
                  })
        .function("distanceTo", {{"point", classType(pointClass())}}, valueType("Number"),
                  withPoint("distanceTo", [](Runtime&, JSContextRef c, const PointValue& p, const PointValue& q) {
                      double dx = q.x - p.x, dy = q.y - p.y;
                      return result(c, std::sqrt(dy * dy + dx * dx));
                  }))
        .property("negative", classType(pointClass()),
                  pointProperty("negative", [](const PointValue& p) { return PointValue{-p.x, -p.y}; }))
        .property("length", valueType("Number"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<Point>(receiver), pointClass(), "length");
                      return result(c, length(pointOf(receiver)));
                  })
        .property("normalized", classType(pointClass()),
                  pointProperty("normalized",
                                [](const PointValue& p) {
                                    double l = length(p);
                                    if (!(l > 0))
                                        return p;
                                    double f = 1 / l;
                                    return PointValue{p.x * f, p.y * f};
                                }))
        .function("dot", {{"point", classType(pointClass())}}, valueType("Number"),
                  withPoint("dot", [](Runtime&, JSContextRef c, const PointValue& p, const PointValue& q) {
                      return result(c, p.x * q.x + p.y * q.y);
                  }))
        .build();
}

ClassMembers sizeConstructorMembers()
{
    return Table("SizeConstructor", SizeConstructor::classInfo())
        .function("constructInstance", {{"width", valueType("Number")}, {"height", valueType("Number")}},
                  classType(Size::classInfo()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      double w = number(r, c, argument(a, 0, c), constructorContext(r, Size::classInfo(), "width", 0));
                      double h = number(r, c, argument(a, 1, c), constructorContext(r, Size::classInfo(), "height", 1));
                      return Size::make(r, {w, h})->js();
                  })
        .build();
}

ClassMembers sizeMembers()
{
    return Table("Size", Size::classInfo())
        .property("width", valueType("Number"),
                  coordinateGetter<Size>("width", [](const Size& s) { return s.value.width; }),
                  coordinateSetter<Size>("width", [](Size& s, double d) { s.value.width = d; }))
        .property("height", valueType("Number"),
                  coordinateGetter<Size>("height", [](const Size& s) { return s.value.height; }),
                  coordinateSetter<Size>("height", [](Size& s, double d) { s.value.height = d; }))
        .build();
}

} // namespace zk::Ravlet
