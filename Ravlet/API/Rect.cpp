#include "Ravlet/API/Rect.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/API/NumberText.h"
#include "Ravlet/API/Point.h"

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(RectConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Rect, DirectObject, "Rect", RectConstructor)

Ref<Rect> Rect::make(Runtime& runtime, RectValue value)
{
    Ref<Rect> r = runtime.makeInstance<Rect>();
    r->value = value;
    return r;
}

std::optional<std::string> Rect::scriptDescription() const
{
    return parenthesized({value.origin.x, value.origin.y, value.size.width, value.size.height});
}

namespace {

const ScriptClass& rectClass() { return Rect::classInfo(); }

RectValue& rectOf(Ravlet::Object& receiver) { return self<Rect>(receiver).value; }

ClassMembers::Getter checked(const char* name, std::function<JSValueRef(Runtime&, JSContextRef, const RectValue&)> read)
{
    return [name, read = std::move(read)](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
        ensureValidTarget(r, &self<Rect>(receiver), rectClass(), name);
        return read(r, c, rectOf(receiver));
    };
}

ClassMembers::Getter number(const char* name, double (RectValue::*read)() const)
{
    return checked(name, [read](Runtime&, JSContextRef c, const RectValue& v) { return result(c, (v.*read)()); });
}

ClassMembers::Getter test(const char* name, bool (RectValue::*read)() const)
{
    return checked(name, [read](Runtime&, JSContextRef c, const RectValue& v) { return result(c, (v.*read)()); });
}

ClassMembers::Getter rect(const char* name, RectValue (RectValue::*read)() const)
{
    return checked(name, [read](Runtime& r, JSContextRef, const RectValue& v) { return Rect::make(r, (v.*read)())->js(); });
}

// A stored number: read as stored, written unchanged.
template <class Get, class Set>
void storedNumber(Table& table, const char* name, Get get, Set set)
{
    table.property(
        name, valueType("Number"),
        checked(name, [get](Runtime&, JSContextRef c, const RectValue& v) { return result(c, get(v)); }),
        [name, set](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
            double d = binding::number(r, c, value, setterContext(r, rectClass(), name));
            set(rectOf(receiver), d);
        });
}

// A function of the rectangle and one rectangle argument.
ClassMembers::Call withRect(const char* member,
                            std::function<JSValueRef(Runtime&, JSContextRef, const RectValue&, const RectValue&)> body)
{
    return [member, body = std::move(body)](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
        ensureValidTarget(r, &self<Rect>(receiver), rectClass(), member);
        RectValue other = instance<Rect>(r, c, argument(a, 0, c), argumentContext(r, rectClass(), member, "rect", 0)).value;
        return body(r, c, rectOf(receiver), other);
    };
}

// A function of the rectangle and two numbers dx, dy.
ClassMembers::Call withDeltas(const char* member, RectValue (RectValue::*op)(double, double) const)
{
    return [member, op](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
        ensureValidTarget(r, &self<Rect>(receiver), rectClass(), member);
        double dx = binding::number(r, c, argument(a, 0, c), argumentContext(r, rectClass(), member, "dx", 0));
        double dy = binding::number(r, c, argument(a, 1, c), argumentContext(r, rectClass(), member, "dy", 1));
        return Rect::make(r, (rectOf(receiver).*op)(dx, dy))->js();
    };
}

} // namespace

ClassMembers rectConstructorMembers()
{
    return Table("RectConstructor", RectConstructor::classInfo())
        .function("constructInstance",
                  {{"x", valueType("Number")},
                   {"y", valueType("Number")},
                   {"width", valueType("Number")},
                   {"height", valueType("Number")}},
                  classType(rectClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      static const char* const names[] = {"x", "y", "width", "height"};
                      double v[4];
                      for (size_t i = 0; i < 4; ++i)
                          v[i] = binding::number(r, c, argument(a, i, c), constructorContext(r, rectClass(), names[i], i));
                      return Rect::make(r, {{v[0], v[1]}, {v[2], v[3]}})->js();
                  })
        .build();
}

ClassMembers rectMembers()
{
    Table table("Rect", rectClass());
    table.property("origin", classType(Point::classInfo()),
                   checked("origin", [](Runtime& r, JSContextRef, const RectValue& v) { return Point::make(r, v.origin)->js(); }),
                   [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
                       rectOf(receiver).origin = instance<Point>(r, c, value, setterContext(r, rectClass(), "origin")).value;
                   });
    table.property("size", classType(Size::classInfo()),
                   checked("size", [](Runtime& r, JSContextRef, const RectValue& v) { return Size::make(r, v.size)->js(); }),
                   [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
                       rectOf(receiver).size = instance<Size>(r, c, value, setterContext(r, rectClass(), "size")).value;
                   });
    storedNumber(table, "x", [](const RectValue& v) { return v.origin.x; }, [](RectValue& v, double d) { v.origin.x = d; });
    storedNumber(table, "y", [](const RectValue& v) { return v.origin.y; }, [](RectValue& v, double d) { v.origin.y = d; });
    storedNumber(table, "width", [](const RectValue& v) { return v.size.width; },
                 [](RectValue& v, double d) { v.size.width = d; });
    storedNumber(table, "height", [](const RectValue& v) { return v.size.height; },
                 [](RectValue& v, double d) { v.size.height = d; });
    table.property("minX", valueType("Number"), number("minX", &RectValue::minX))
        .property("midX", valueType("Number"), number("midX", &RectValue::midX))
        .property("maxX", valueType("Number"), number("maxX", &RectValue::maxX))
        .property("minY", valueType("Number"), number("minY", &RectValue::minY))
        .property("midY", valueType("Number"), number("midY", &RectValue::midY))
        .property("maxY", valueType("Number"), number("maxY", &RectValue::maxY))
        .property("isNull", valueType("Boolean"), test("isNull", &RectValue::isNull))
        .property("isEmpty", valueType("Boolean"), test("isEmpty", &RectValue::isEmpty))
        .property("isInfinite", valueType("Boolean"), test("isInfinite", &RectValue::isInfinite))
        .property("standardized", classType(rectClass()), rect("standardized", &RectValue::standardized))
        .property("integral", classType(rectClass()), rect("integral", &RectValue::integral))
        .function("insetBy", {{"dx", valueType("Number")}, {"dy", valueType("Number")}}, classType(rectClass()),
                  withDeltas("insetBy", &RectValue::insetBy))
        .function("offsetBy", {{"dx", valueType("Number")}, {"dy", valueType("Number")}}, classType(rectClass()),
                  withDeltas("offsetBy", &RectValue::offsetBy))
        .function("union", {{"rect", classType(rectClass())}}, classType(rectClass()),
                  withRect("union", [](Runtime& r, JSContextRef, const RectValue& a, const RectValue& b) {
                      return Rect::make(r, a.unionWith(b))->js();
                  }))
        .function("intersect", {{"rect", classType(rectClass())}}, classType(rectClass()),
                  withRect("intersect", [](Runtime& r, JSContextRef, const RectValue& a, const RectValue& b) {
                      return Rect::make(r, a.intersection(b))->js();
                  }))
        .function("containsRect", {{"rect", classType(rectClass())}}, valueType("Boolean"),
                  withRect("containsRect", [](Runtime&, JSContextRef c, const RectValue& a, const RectValue& b) {
                      return result(c, a.containsRect(b));
                  }))
        .function("containsPoint", {{"point", classType(Point::classInfo())}}, valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ensureValidTarget(r, &self<Rect>(receiver), rectClass(), "containsPoint");
                      PointValue p = instance<Point>(r, c, argument(a, 0, c),
                                                     argumentContext(r, rectClass(), "containsPoint", "point", 0))
                                         .value;
                      return result(c, rectOf(receiver).containsPoint(p));
                  })
        .function("intersects", {{"rect", classType(rectClass())}}, valueType("Boolean"),
                  withRect("intersects", [](Runtime&, JSContextRef c, const RectValue& a, const RectValue& b) {
                      return result(c, a.intersects(b));
                  }))
        .property("center", classType(Point::classInfo()),
                  checked("center", [](Runtime& r, JSContextRef, const RectValue& v) {
                      return Point::make(r, {v.midX(), v.midY()})->js();
                  }));
    return table.build();
}

} // namespace zk::Ravlet
