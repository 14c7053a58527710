// Script objects, member tables, class descriptions and maps, proxies.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include "Platform/Foundation/StringTable.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

namespace zk::Ravlet::test {

namespace {

using Args = std::vector<Ref<Value>>;
using P = ClassMembers::Property;
using F = ClassMembers::Function;

// The message of the error that `source` throws, or "no error".
std::string messageOf(Runtime& runtime, std::string_view source)
{
    return runtime.evaluateScript("try { " + std::string(source) + "; 'no error' } catch (e) { e.message }")->toString();
}

// --- Native classes and their proxy ---

class Shape : public zk::Object, public NativeClassProvider {
    RVL_NATIVE_CLASS(Shape, nullptr)
public:
    explicit Shape(int s) : sides(s) {}
    int sides;
    bool broken = false;
};

class Square : public Shape {
    RVL_NATIVE_CLASS(Square, &Shape::nativeClassInfo())
public:
    Square() : Shape(4) {}
};

class Plain : public zk::Object {};

class ShapeProxy : public ProxyObject<Shape> {
    RVL_SCRIPT_CLASS(ShapeProxy)
public:
    ShapeProxy(Ref<Shape> target, Runtime& runtime, JSObjectRef object)
        : ProxyObject(std::move(target), runtime, object)
    {
    }
};
RVL_DEFINE_PROXY_CLASS(ShapeProxy, Shape, "Shape")

// --- A constructible class published under a dotted name ---

class Tools : public DirectObject {
    RVL_SCRIPT_CLASS(Tools)
public:
    using DirectObject::DirectObject;
};
RVL_DEFINE_SCRIPT_CLASS(Tools, DirectObject, nullptr)

class WidgetConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(WidgetConstructor)
public:
    WidgetConstructor(Runtime& runtime, JSObjectRef object) : ConstructorObject(runtime, object) {}
};
RVL_DEFINE_SCRIPT_CLASS(WidgetConstructor, ConstructorObject, nullptr)

class Widget : public DirectObject {
    RVL_SCRIPT_CLASS(Widget)
public:
    using DirectObject::DirectObject;
    double size = 0;
};
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(Widget, DirectObject, nullptr, WidgetConstructor)

class ObjectModelTest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        ClassMembers shape(
            &ShapeProxy::classInfo(), std::nullopt,
            {P{.name = "sides",
               .getter = [](Runtime&, JSContextRef ctx,
                            Ravlet::Object& self) { return JSValueMakeNumber(ctx, target(self).sides); }},
             F{.name = "grow", .invoke = [](Runtime&, JSContextRef ctx, Ravlet::Object& self, const std::vector<JSValueRef>&) {
                   return JSValueMakeNumber(ctx, ++target(self).sides);
               }}});
        ClassMembers widget(&Widget::classInfo(), std::nullopt,
                            {P{.name = "size", .getter = [](Runtime&, JSContextRef ctx, Ravlet::Object& self) {
                                   return JSValueMakeNumber(ctx, static_cast<Widget&>(self).size);
                               }}});
        ClassMembers widgetConstructor(
            &WidgetConstructor::classInfo(), std::nullopt,
            {F{.name = "constructInstance",
               .invoke = [](Runtime& r, JSContextRef ctx, Ravlet::Object&, const std::vector<JSValueRef>& args) {
                   Ref<Widget> w = r.makeInstance<Widget>();
                   w->size = r.convertToNumber(args.empty() ? JSValueMakeUndefined(ctx) : args[0], ctx, [] {
                       return Runtime::functionArgumentContext("Widget", "constructInstance", "size", 0, true);
                   });
                   return w->js();
               }}});
        Runtime::Configuration c({Module("Test", "", "", {shape, widget, widgetConstructor})});
        c.setSkipConsistencyReport(true);
        c.add(ShapeProxy::classInfo(), {}, [](Runtime& r, Ravlet::Object& o) {
            if (target(o).broken)
                throw r.error(Runtime::ErrorKind::generic, "the shape is broken");
        });
        c.add(Tools::classInfo());
        c.add(Widget::classInfo(), "Tools.Widget");
        return c;
    }

    static Shape& target(Ravlet::Object& proxy) { return *static_cast<ShapeProxy&>(proxy).target(); }

    void SetUp() override
    {
        RuntimeTest::SetUp();
        define("getShape", [this](Runtime&, const Args&) { return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(shape))); });
        define("getSquare", [this](Runtime&, const Args&) { return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(square))); });
        define("getPlain", [this](Runtime&, const Args&) { return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(plain))); });
        define("isPlain", [this](Runtime&, const Args& a) {
            return std::optional<NativeValue>(a.at(0)->toObject().objectValue().get() == plain.get());
        });
    }

    std::string message(std::string_view source) { return messageOf(*runtime, source); }

    Ref<Shape> shape = make<Shape>(3);
    Ref<Square> square = make<Square>();
    Ref<Plain> plain = make<Plain>();
};

} // namespace

TEST_F(RuntimeTest, InvokeMethodRefusals)
{
    auto o = dynamicRefCast<Ravlet::Object>(eval("({ n: null, u: undefined, s: 'x', f: function () { return 7; } })"));
    ASSERT_TRUE(o);
    auto messageOfCall = [&](const char* name) {
        try {
            o->invokeMethod(name, {});
        } catch (const ErrorResultValue& e) {
            return e.description();
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(messageOfCall("n"), "Error: Attempt to call the method \"n\" failed since the property resolves to \"null\", not an object.");
    EXPECT_EQ(messageOfCall("missing"), "Error: Attempt to call the method \"missing\" failed since the property is undefined.");
    EXPECT_EQ(messageOfCall("s"), "Error: Attempt to call the method \"s\" failed since the property resolves to \"x\", not an object.");
    EXPECT_EQ(o->invokeMethod("missing", {}, runtime->trueValue()).get(), runtime->trueValue().get());
    EXPECT_EQ(o->invokeMethod("f", {})->toNumber(), 7);
    EXPECT_TRUE(o->invokeMethod("f", {}, nullptr, true)->isUndefined());
}

TEST_F(RuntimeTest, PropertyAccessFailuresAndConversions)
{
    auto o = dynamicRefCast<Ravlet::Object>(
        eval("var o = { get bad() { throw new TypeError('no') } }; Object.defineProperty(o, 'fixed', { value: 1 }); o"));
    ASSERT_TRUE(o);
    EXPECT_THROW(o->get("bad"), ErrorResultValue);
    EXPECT_TRUE(o->get("absent")->isUndefined());

    // A property the engine refuses to delete fails without an exception.
    try {
        o->remove("fixed");
        ADD_FAILURE() << "no error";
    } catch (const ErrorResultValue& e) {
        EXPECT_TRUE(e.scriptValue()->isNull());
    }
    o->remove("bad");
    EXPECT_TRUE(o->get("bad")->isUndefined());

    // An element whose read throws becomes undefined.
    auto array = dynamicRefCast<Ravlet::Object>(
        eval("var a = [1, undefined, 'x']; Object.defineProperty(a, 1, { get() { throw 1 } }); a"));
    std::vector<Ref<Value>> elements = array->asValueArray();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_TRUE(elements[1]->isUndefined());
    array->set(1u, nullptr);
    EXPECT_EQ(array->toObject(), NativeValue(ValueArray{NativeValue(1.0), NativeValue(), NativeValue("x")}));

    Ref<Value> stale = value("'stale'");
    stale->invalidate();
    o->set("s", *stale);
    EXPECT_TRUE(o->get("s")->isUndefined());

    Ref<Value> date = value("new Date(1500)");
    EXPECT_EQ(date->toObject(), NativeValue(SystemDate::fromUnixTime(1.5)));
}

TEST_F(RuntimeTest, PropertyListsSkipFunctionsEmptiesAndCycles)
{
    auto o = dynamicRefCast<Ravlet::Object>(eval(
        "var o = { a: 1, b: undefined, c: null, f: function () {}, d: new Date(0), arr: [1, undefined], n: { x: 'y' } };"
        "o.self = o; o.n.back = o; o"));
    ValueDictionary expected{{"a", NativeValue(1.0)},
                             {"d", NativeValue(ValueDictionary{})},
                             {"arr", NativeValue(ValueArray{NativeValue(1.0), NativeValue()})},
                             {"n", NativeValue(ValueDictionary{{"x", NativeValue("y")}})}};
    EXPECT_EQ(NativeValue(o->toObjectPropertyList()), NativeValue(expected));
    EXPECT_TRUE(eval("(function () {})")->toPropertyList().isNull());
    // An array that holds itself is cut like any other cycle.
    EXPECT_EQ(eval("var r = [1]; r.push(r); ({ r: r })")->toPropertyList(),
              NativeValue(ValueDictionary{{"r", NativeValue(ValueArray{NativeValue(1.0), NativeValue()})}}));
}

TEST(ClassMembersTest, AccessorFunctionsBecomeDerivedProperties)
{
    auto f = [](const char* name, bool deprecated = false) {
        return F{.name = name, .deprecated = deprecated, .arguments = {{"v", nullptr}}};
    };
    ClassMembers table(&DirectObject::classInfo(), std::nullopt,
                       {f("get_preferredFilename", true), f("set_preferredFilename"), f("get_writableTypes"),
                        f("set_orphan"), f("get_twice"), f("get_twice"), f("get_"), f("Get_upper"), f("plain"),
                        f("get_plain"), P{.name = "get_prop"}, P{.name = "p"}, P{.name = "p"},
                        ClassMembers::Event{.name = "set_event"}});

    std::vector<std::string> functions;
    for (const auto& fn : table.functions.all())
        functions.push_back(fn.name);
    EXPECT_EQ(functions, (std::vector<std::string>{"Get_upper", "plain"}));
    std::vector<std::string> derived;
    for (const auto& d : table.derivedProperties.all())
        derived.push_back(d.name);
    EXPECT_EQ(derived, (std::vector<std::string>{"", "plain", "preferredFilename", "twice", "writableTypes"}));

    const auto* filename = table.derivedProperties.find("preferredFilename");
    ASSERT_TRUE(filename && filename->setter);
    EXPECT_TRUE(filename->deprecated);
    EXPECT_EQ(filename->setter->name, "set_preferredFilename");
    EXPECT_TRUE(PropertyType(*table.derivedProperties.find("writableTypes")).isReadOnly());
    EXPECT_EQ(table.derivedProperties.find("orphan"), nullptr);
    EXPECT_EQ(table.properties.all().size(), 3u);
    EXPECT_EQ(table.properties.find("p"), &table.properties.all()[2]);
    EXPECT_TRUE(table.events.find("set_event"));
}

TEST(ClassMembersTest, ModulesMergeTablesOfOneClass)
{
    StringTable::registerTable("Merge-Interfaces", {{"Documented", "A documented class."}, {"Empty", ""}});
    ClassMembers::Documentation::Container docs{"bundle", "Merge-Interfaces"};
    EXPECT_EQ(docs["Documented"].text(), "A documented class.");
    EXPECT_EQ(docs["Missing"].text(), "No documentation available.");
    EXPECT_FALSE(docs["Empty"].localizedText());

    const ScriptClass& c = DirectObject::classInfo();
    ClassMembers first(&c, docs["Missing"], {P{.name = "a"}, F{.name = "get_x"}});
    ClassMembers second(&c, docs["Documented"], {P{.name = "a"}, P{.name = "b"}, F{.name = "set_x"}});
    Module module("M", "bundle", "Merge-Interfaces", {first, second});
    ASSERT_EQ(module.membersByClass.size(), 1u);
    const ClassMembers& merged = module.membersByClass.at(&c);
    EXPECT_EQ(merged.documentation->memberIdentifier, "Documented");
    ASSERT_EQ(merged.properties.all().size(), 3u);
    EXPECT_EQ(merged.properties.find("a"), &merged.properties.all()[1]);
    // The setter of the later table was dropped when that table was built.
    EXPECT_FALSE(merged.derivedProperties.find("x")->setter);
    EXPECT_TRUE(Module("E", "", "", {}).membersByClass.empty());
    StringTable::removeAllTables();
}

TEST_F(ObjectModelTest, ProxiesKeepIdentityWithinOneOutermostCall)
{
    EXPECT_TRUE(eval("getShape() === getShape() && getShape().sides === 3")->toBool());
    EXPECT_EQ(eval("var kept = getShape(); kept.grow()")->toNumber(), 4);
    EXPECT_EQ(shape->sides, 4);
    // The next outermost call made a new proxy; the kept one was invalidated.
    EXPECT_TRUE(eval("getShape() !== kept")->toBool());
    EXPECT_EQ(message("kept.sides"), "This instance of \"Shape\" has been invalidated.");
    EXPECT_EQ(message("kept.grow()"), "This instance of \"Shape\" has been invalidated.");
    // A subclass without a proxy class of its own uses its ancestor's.
    EXPECT_TRUE(eval("var q = getSquare(); q.sides === 4 && q instanceof Shape && !(q instanceof Tools.Widget)")->toBool());
}

TEST_F(ObjectModelTest, KeptProxiesSurviveUntilReleased)
{
    runtime->setKeepProxies(true);
    eval("var s = getShape()");
    EXPECT_TRUE(eval("s === getShape()")->toBool());
    EXPECT_EQ(runtime->keptProxyCount(), 1u);
    runtime->setKeepProxies(false);
    EXPECT_EQ(runtime->keptProxyCount(), 0u);
    EXPECT_EQ(message("s.sides"), "This instance of \"Shape\" has been invalidated.");
}

TEST_F(ObjectModelTest, UnregisteredNativeObjectsRoundTrip)
{
    EXPECT_TRUE(eval("var p = getPlain(); isPlain(p) && p === getPlain() && Object.getPrototypeOf(p) === Object.prototype")
                    ->toBool());
    EXPECT_TRUE(eval("String(getShape()) === '[object Shape]'")->toBool());
    // An object that is no constructor on the right of instanceof answers
    // false; arithmetic works on the text form, which is no number.
    EXPECT_EQ(eval("[getSquare() instanceof getShape(), 1 instanceof Shape, isNaN(getShape() * 2)].join()")->toString(),
              "false,false,true");
}

TEST_F(ObjectModelTest, ValidatorRejectionsNameTheAccess)
{
    shape->broken = true;
    EXPECT_EQ(message("getShape().grow()"),
              "Attempted to invoke function \"grow\" with invalid instance of Shape: the shape is broken");
    EXPECT_EQ(message("getShape().sides"),
              "Attempted to access property \"sides\" with invalid instance of Shape: the shape is broken");
    // The text form says so instead of failing.
    EXPECT_EQ(eval("String(getShape())")->toString(), "[object Shape: INVALID the shape is broken]");
}

TEST_F(ObjectModelTest, ConstructorsArePublishedAndConstructible)
{
    EXPECT_TRUE(eval("typeof Tools === 'object' || typeof Tools === 'function'")->toBool());
    EXPECT_TRUE(eval("typeof Widget === 'undefined' && Tools.Widget.name === 'Tools.Widget'")->toBool());
    EXPECT_TRUE(eval("var w = new Tools.Widget(5); w.size === 5 && w instanceof Tools.Widget && "
                     "Tools.Widget.prototype.constructor === Tools.Widget")
                    ->toBool());
    EXPECT_EQ(message("new Tools.Widget('x')"),
              "Widget constructor argument \"size\" at index 0 requires a Number, but was passed value of type String");
    EXPECT_NE(message("new Shape()").find("is not a constructor"), std::string::npos);
    EXPECT_EQ(eval("String(Tools.Widget) + ' ' + String(Tools.Widget.prototype)")->toString(),
              "[object WidgetConstructor] [object Tools.WidgetPrototype]");
    EXPECT_EQ(eval("var d = Object.getOwnPropertyDescriptor(Tools.Widget, 'prototype');"
                   "[d.writable, d.enumerable, d.configurable].join()")
                  ->toString(),
              "false,false,true");
    EXPECT_EQ(message("Tools.Widget.prototype.size"),
              "Attempted to get native property \"size\" directly on prototype for Tools.Widget.");
}

TEST_F(ObjectModelTest, ClassMapDescribesTheRegistrations)
{
    ClassMap& map = runtime->classMap();
    Ref<ClassDescription> widget = map.classDescription("Tools.Widget");
    Ref<ClassDescription> shapeDescription = map.classDescription(ShapeProxy::classInfo());
    ASSERT_TRUE(widget && shapeDescription);
    const ClassDescription& root = *map.rootObjectClassDescription();
    EXPECT_EQ(widget->parentClassDescription().get(), &root);
    EXPECT_TRUE(widget->inheritsFromClassDescription(root));
    EXPECT_TRUE(widget->inheritsFromClassDescription(*widget));
    EXPECT_FALSE(root.inheritsFromClassDescription(*widget));
    EXPECT_FALSE(widget->inheritsFromClassDescription(*shapeDescription));
    EXPECT_EQ(map.findRegisteredAncestor(&Square::nativeClassInfo()), &ShapeProxy::classInfo());
    EXPECT_EQ(map.findRegisteredAncestor(nullptr), nullptr);
    EXPECT_EQ(&map.objectClass(Shape::nativeClassInfo()), &ShapeProxy::classInfo());
    EXPECT_EQ(ClassDescription::exportClassName(Widget::classInfo()), "Widget");

    std::string text = widget->description();
    EXPECT_EQ(text.substr(0, 20), "<ClassDescription 0x");
    EXPECT_EQ(text.substr(36), " Tools.Widget>");

    std::vector<std::string> children;
    auto byParent = map.childClassDescriptionsByParent();
    for (const auto& d : byParent.at(&root))
        children.push_back(d->constructorName());
    EXPECT_EQ(children, (std::vector<std::string>{"Array", "Error", "Function", "Promise", "Shape", "Tools", "Tools.Widget"}));

    // Every runtime shares the engine class of a name and parent class.
    EXPECT_EQ(widget->jsClass(), makeJSClass("Tools.Widget", nullptr));
    EXPECT_EQ(map.classDescription(Function::classInfo())->kind(), ClassDescription::Kind::builtIn);
    EXPECT_EQ(map.classDescription(Function::classInfo())->jsClass(), nullptr);
}

TEST_F(ObjectModelTest, OutermostResultsOutliveTheirProxies)
{
    // The outermost evaluation hands back the native object, which stays
    // usable after the call has invalidated the proxy.
    Ref<ResultValue> result = eval("getShape()");
    auto* held = dynamic_cast<ResultObject*>(result.get());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->target().get(), shape.get());
    EXPECT_EQ(result->toObject(), NativeValue(Ref<zk::Object>(shape)));
    // An object of no other kind, false and NaN, described by its target.
    EXPECT_TRUE(result->isObject());
    EXPECT_FALSE(result->isBool() || result->isNumber() || result->isString() || result->isArray() ||
                 result->isDate() || result->isNull() || result->isUndefined());
    EXPECT_FALSE(result->toBool());
    EXPECT_TRUE(std::isnan(result->toNumber()));
    EXPECT_NE(result->toString().find("Shape"), std::string::npos) << result->toString();
    EXPECT_TRUE(result->toPropertyList().isNull());
    EXPECT_TRUE(dynamicRefCast<Value>(eval("1")));

    // A target that is itself a result value gives its property list and
    // its description.
    Ref<ResultValue> inner = eval("({a: 1})");
    ResultObject wrapping(inner);
    EXPECT_EQ(wrapping.toPropertyList(), inner->toPropertyList());
    EXPECT_EQ(wrapping.toString(), inner->description());

    // A nested evaluation gives the proxy itself, as does an outermost one
    // while proxies are kept.
    runtime->withScriptInvocation("test", [&](JSGlobalContextRef) {
        EXPECT_TRUE(dynamicRefCast<ShapeProxy>(runtime->evaluateScript("getShape()")));
    });
    runtime->setKeepProxies(true);
    Ref<ShapeProxy> kept = dynamicRefCast<ShapeProxy>(eval("getShape()"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->valid());
    runtime->setKeepProxies(false);
    EXPECT_FALSE(kept->valid());
}

} // namespace zk::Ravlet::test
