// Native proxy traps, user state of the outermost call, syntax checks and
// other services, built-in constructors, native values as script values.
#include "Ravlet/Runtime/tests/RuntimeFixture.h"

#include "Ravlet/Runtime/ArrayObject.h"
#include "Ravlet/Runtime/ErrorObject.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet::test {

namespace {

using Args = std::vector<Ref<Value>>;

std::string runtimeMessageOf(Runtime& runtime, std::string_view source)
{
    return runtime.evaluateScript("try { " + std::string(source) + "; 'no error' } catch (e) { e.message }")->toString();
}

// --- Proxy traps ---

struct TrapLog {
    std::vector<std::string> calls;
};

class ProxyTest : public RuntimeTest {
protected:
    // Publishes a proxy over a fresh plain object as the global "p" and the
    // target as "t".
    void publishProxy(Runtime::ProxySetTrap onSet, Runtime::ProxyDeletePropertyTrap onDelete)
    {
        Ref<Ravlet::Object> target = runtime->makeInstance(DirectObject::classInfo());
        runtime->set("t", *target);
        runtime->set("p", *runtime->makeProxy(*target, std::move(onSet), std::move(onDelete)));
    }

    Runtime::ProxySetTrap recordingSet(bool answer = true)
    {
        return [this, answer](Runtime&, Ravlet::Object& target, const Ref<Value>& key, const Ref<Value>& value) {
            log.calls.push_back("set " + key->toString() + "=" + value->toString());
            target.set(key->toString(), NativeValue(value->toString() + "!"));
            return answer;
        };
    }
    Runtime::ProxyDeletePropertyTrap recordingDelete()
    {
        return [this](Runtime&, Ravlet::Object& target, const Ref<Value>& key) {
            log.calls.push_back("delete " + key->toString());
            target.remove(key->toString());
            return true;
        };
    }

    TrapLog log;
};

TEST_F(ProxyTest, TrapsReachNativeClosures)
{
    publishProxy(recordingSet(), recordingDelete());
    EXPECT_EQ(eval("p.a = 1; t.a")->toString(), "1!");
    EXPECT_EQ(eval("delete p.a; 'a' in t")->toBool(), false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"set a=1", "delete a"}));

    // The handler's trap functions outlive collection for as long as the proxy.
    JSGarbageCollect(runtime->jsContext());
    EXPECT_EQ(eval("p.b = 2; t.b")->toString(), "2!");
}

TEST_F(ProxyTest, MissingTrapsLeaveTheTargetToTheEngine)
{
    publishProxy(nullptr, nullptr);
    EXPECT_EQ(eval("p.a = 1; delete p.a; p.b = 2; JSON.stringify(t)")->toString(), "{\"b\":2}");

    publishProxy(recordingSet(), nullptr);
    EXPECT_EQ(eval("t.c = 3; delete p.c; 'c' in t")->toBool(), false);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ProxyTest, FalseAndThrowingTrapsReachTheScript)
{
    publishProxy(recordingSet(false), nullptr);
    EXPECT_EQ(eval("p.a = 1; t.a")->toString(), "1!"); // sloppy mode ignores false
    EXPECT_EQ(eval("(function() { 'use strict'; try { p.b = 2; return 'no error'; } catch (e) { return e.name; } })()")
                  ->toString(),
              "TypeError");

    publishProxy(
        [](Runtime& r, Ravlet::Object& target, const Ref<Value>&, const Ref<Value>&) -> bool {
            target.set("partial", NativeValue(true));
            throw r.error(Runtime::ErrorKind::generic, "not allowed");
        },
        [](Runtime&, Ravlet::Object&, const Ref<Value>&) -> bool { throw std::runtime_error("no deleting"); });
    EXPECT_EQ(runtimeMessageOf(*runtime, "p.x = 1"), "not allowed");
    EXPECT_EQ(eval("t.partial && !('x' in t)")->toBool(), true);
    EXPECT_EQ(runtimeMessageOf(*runtime, "delete p.partial"), "no deleting");
}

TEST_F(ProxyTest, TrapActionsCheckTheirArguments)
{
    auto never = [](Runtime&, Ravlet::Object&, const Ref<Value>&, const Ref<Value>&) -> bool { return true; };
    define("setTrap", Runtime::proxySetTrap(never));
    define("deleteTrap", Runtime::proxyDeletePropertyTrap([](Runtime&, Ravlet::Object&, const Ref<Value>&) { return true; }));
    const std::pair<const char*, const char*> cases[] = {
        {"setTrap({}, 'k', 1)", "Expected four arguments, but got 3"},
        {"setTrap(1, 'k', 1, {})", "Expected object for first argument"},
        {"deleteTrap({})", "Expected two arguments, but got 1"},
        {"deleteTrap('x', 'k')", "Expected object for first argument"},
        {"setTrap({}, 'k', 1, {})", "no error"},
    };
    for (auto [source, expected] : cases)
        EXPECT_EQ(runtimeMessageOf(*runtime, source), expected) << source;
}

TEST_F(RuntimeTest, ConstructingKeepsOrRestoresTheExtendedInvocation)
{
    auto body = [](Runtime::Settle, Runtime::Settle) {};
    runtime->extendedInvocation([&](ExtendedInvocation& group) {
        runtime->promise(body);
        EXPECT_EQ(runtime->currentExtendedInvocation().get(), &group);
    });
    runtime->promise(body);
    EXPECT_EQ(runtime->currentExtendedInvocation(), nullptr);
}

// --- User state ---

class Marker : public zk::Object {
public:
    static std::string userKey() { return "test.Marker"; }
};
class OtherMarker : public zk::Object {};

TEST_F(RuntimeTest, UserStateBelongsToTheOutermostCall)
{
    define("readKey", [](Runtime& r, const Args&) { return r.getWithUserKey("k"); });
    define("writeKey", [](Runtime& r, const Args&) {
        r.setWithUserKey("k", NativeValue("inner"));
        return std::optional<NativeValue>();
    });
    runtime->withScriptInvocation("test", [&](JSGlobalContextRef) {
        runtime->setWithUserKey("k", NativeValue("outer"));
        EXPECT_EQ(eval("readKey()")->toString(), "outer");
        eval("writeKey()");
        EXPECT_EQ(runtime->getWithUserKey("k"), NativeValue("inner"));
    });
    EXPECT_TRUE(eval("readKey() === undefined")->toBool());
}

TEST_F(RuntimeTest, StoredNullIsPresentUntilCleared)
{
    runtime->withScriptInvocation("test", [&](JSGlobalContextRef) {
        runtime->clearWithUserKey("absent");
        runtime->setWithUserKey("k", NativeValue());
        ASSERT_TRUE(runtime->getWithUserKey("k").has_value());
        EXPECT_TRUE(runtime->getWithUserKey("k")->isNull());
        runtime->clearWithUserKey("k");
        EXPECT_FALSE(runtime->getWithUserKey("k").has_value());
    });
}

TEST_F(RuntimeTest, RequiredUserValues)
{
    runtime->withScriptInvocation("test", [&](JSGlobalContextRef) {
        auto messageOfRequire = [&] {
            try {
                runtime->requireUserValue<Marker>();
                return std::string("no error");
            } catch (const ErrorResultValue& e) {
                return dynamicRefCast<Ravlet::Object>(e.scriptValue())->get("message")->toString();
            }
        };
        EXPECT_EQ(messageOfRequire(), "Missing required user key test.Marker");
        runtime->setWithUserKey("test.Marker", NativeValue(Ref<zk::Object>(make<OtherMarker>())));
        EXPECT_EQ(messageOfRequire(), "Required user key test.Marker has value of type zk::Ravlet::test::(anonymous "
                                      "namespace)::OtherMarker instead of zk::Ravlet::test::(anonymous "
                                      "namespace)::Marker");
        auto marker = make<Marker>();
        runtime->setWithUserKey("test.Marker", NativeValue(Ref<zk::Object>(marker)));
        EXPECT_EQ(runtime->requireUserValue<Marker>().get(), marker.get());
    });
}

TEST(RuntimeDeathTest, UserStateOutsideACallStops)
{
    Ref<Runtime> runtime = Runtime::create(Runtime::Configuration());
    EXPECT_DEATH(runtime->setWithUserKey("k", NativeValue(1)), "outside a call into script");
    runtime->invalidate();
}

// --- Services ---

TEST_F(RuntimeTest, SyntaxChecksRunNothing)
{
    EXPECT_FALSE(runtime->checkSyntaxWithSource("function f( {"));
    EXPECT_TRUE(runtime->checkSyntaxWithSource(""));
    EXPECT_TRUE(runtime->checkSyntaxWithSource("sideEffect = 1"));
    EXPECT_EQ(eval("typeof sideEffect")->toString(), "undefined");
}

TEST_F(RuntimeTest, GlobalsFreezingReportsAndExceptions)
{
    eval("var settings = { a: 1 }");
    auto settings = dynamicRefCast<Ravlet::Object>(runtime->get("settings"));
    ASSERT_TRUE(settings);
    runtime->freeze(*settings);
    EXPECT_TRUE(eval("Object.isFrozen(settings)")->toBool());
    EXPECT_TRUE(runtime->get("missing")->isUndefined());

    bool evaluated = false;
    auto lazy = [&] {
        evaluated = true;
        return std::string("message");
    };
    runtime->report(runtime->error(Runtime::ErrorKind::generic, "lost"), lazy); // no reporter: nothing
    std::vector<std::string> reported;
    runtime->setErrorReporter([&](const ErrorResultValue& e) { reported.push_back(e.description()); });
    runtime->report(runtime->error(Runtime::ErrorKind::generic, "seen"), lazy);
    EXPECT_EQ(reported, (std::vector<std::string>{"Error: seen"}));
    EXPECT_FALSE(evaluated);

    runtime->setException(nullptr, std::runtime_error("nowhere"));
    JSValueRef place = nullptr;
    runtime->setException(&place, NativeError(zk::Error("test", 1, "native failure")));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(stringFromJSValue(place, runtime->jsContext()), "Error: native failure");
}

// --- Built-in class constructors ---

class Fault : public ErrorObject {
    RVL_SCRIPT_CLASS(Fault)
public:
    using ErrorObject::ErrorObject;
};
RVL_DEFINE_SCRIPT_CLASS(Fault, ErrorObject, nullptr)

class BuiltInTest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        ClassMembers arrayMembers(
            &ArrayObject::classInfo(), std::nullopt,
            {ClassMembers::Property{.name = "second", .getter = [](Runtime&, JSContextRef ctx, Ravlet::Object& self) {
                                        return self.get(1)->js() ? self.get(1)->js() : JSValueMakeUndefined(ctx);
                                    }}});
        Runtime::Configuration c({Module("Test", "", "", {arrayMembers})});
        c.setSkipConsistencyReport(true);
        c.add(Fault::classInfo(), "Fault");
        return c;
    }
};

TEST_F(BuiltInTest, ArrayMembersAppearOnEveryScriptArray)
{
    const ClassDescription& array = *runtime->classMap().classDescription(ArrayObject::classInfo());
    EXPECT_EQ(array.kind(), ClassDescription::Kind::builtIn);
    EXPECT_TRUE(value("Array.prototype")->isEqual(*array.prototypeObject()));
    EXPECT_EQ(eval("[4, 5, 6].second")->toNumber(), 5);
    EXPECT_EQ(eval("new Array(7, 8).second")->toNumber(), 8);
}

TEST_F(BuiltInTest, SubclassesOfBuiltInsAreDefinedByScript)
{
    const ClassDescription& fault = *runtime->classMap().classDescription(Fault::classInfo());
    EXPECT_EQ(fault.kind(), ClassDescription::Kind::builtInSubclass);
    EXPECT_EQ(eval("typeof Fault === 'function' && Fault.prototype.constructor === Fault && "
                   "Object.getPrototypeOf(Fault.prototype) === Error.prototype && new Fault() instanceof Error")
                  ->toBool(),
              true);
    // The parent constructor is called on the new object without arguments.
    EXPECT_EQ(eval("var calls = []; var original = Error; Error = function() { calls.push(arguments.length); };"
                   "new Fault(1, 2); Error = original; calls.join()")
                  ->toString(),
              "0");
}

// --- Native values as script values ---

TEST_F(RuntimeTest, NativeValuesBecomeTheScriptsOwnValues)
{
    ValueDictionary nested{{"inner", NativeValue(ValueDictionary{{"x", NativeValue(int64_t(1))}})},
                           {"empty", NativeValue(ValueDictionary{})}};
    const std::pair<NativeValue, const char*> cases[] = {
        {Runtime::nativeObjectWrapper(true), "boolean:true"},
        {Runtime::nativeObjectWrapper(1), "number:1"},
        {Runtime::nativeObjectWrapper(2.5f), "number:2.5"},
        {NativeValue(), "object:null"},
        {NativeValue(nested), "object:{\"empty\":{},\"inner\":{\"x\":1}}"},
        {NativeValue(ValueArray{NativeValue("s"), NativeValue(), NativeValue(SystemDate::fromUnixTime(1.5))}),
         "object:[\"s\",null,\"1970-01-01T00:00:01.500Z\"]"},
    };
    for (const auto& item : cases) {
        const NativeValue& native = item.first;
        define("value", [native](Runtime&, const Args&) { return std::optional<NativeValue>(native); });
        EXPECT_EQ(eval("var v = value(); typeof v + ':' + JSON.stringify(v)")->toString(), item.second);
    }
    define("date", [](Runtime&, const Args&) { return std::optional<NativeValue>(SystemDate::fromUnixTime(1.5)); });
    EXPECT_EQ(eval("date() instanceof Date && date().getTime()")->toNumber(), 1500);

    define("array", [](Runtime&, const Args&) { return std::optional<NativeValue>(ValueArray{NativeValue(1)}); });
    EXPECT_TRUE(eval("Array.isArray(array())")->toBool());
    runtime->withScriptInvocation("test", [&](JSGlobalContextRef ctx) {
        EXPECT_TRUE(dynamicRefCast<ArrayObject>(runtime->valueForObject(NativeValue(ValueArray{}), ctx)));
    });
}

} // namespace

} // namespace zk::Ravlet::test
