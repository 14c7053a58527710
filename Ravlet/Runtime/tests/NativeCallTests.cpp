#include "RuntimeFixture.h"

#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Log.h"

#include "Platform/Foundation/UserDefaults.h"

#include <JavaScriptCore/JavaScript.h>

#include <stdexcept>

namespace zk::Ravlet::test {
namespace {

using Args = std::vector<Ref<Value>>;

TEST_F(RuntimeTest, NativeFunctionsReceiveArgumentsAndReturnResults)
{
    std::vector<std::string> seen;
    define("f", [&](Runtime&, const Args& args) -> std::optional<NativeValue> {
        for (const Ref<Value>& a : args)
            seen.push_back(dynamic_cast<Ravlet::Object*>(a.get()) ? "object" : a->toString());
        if (args.empty())
            return std::nullopt;
        return NativeValue(ValueDictionary{{"n", double(args.size())}, {"s", "text"}});
    });
    EXPECT_EQ(eval("JSON.stringify(f(1, {}, 'x'))")->toString(), "{\"n\":3,\"s\":\"text\"}");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "object", "x"}));
    EXPECT_EQ(eval("typeof f()")->toString(), "undefined");
}

TEST_F(RuntimeTest, NativeFailuresBecomeScriptErrors)
{
    define("fail", [&](Runtime& r, const Args& args) -> std::optional<NativeValue> {
        std::string kind = args.at(0)->toString();
        if (kind == "script")
            throw r.error(Runtime::ErrorKind::range, "M");
        if (kind == "native")
            throw NativeError(zk::Error("test", 2, "A"));
        throw std::runtime_error("plain");
    });
    struct Case {
        const char* kind;
        const char* caught;
    };
    for (const Case& c : {Case{"script", "RangeError M"}, Case{"native", "Error A"}, Case{"other", "Error plain"}}) {
        std::string source = std::string("try { fail('") + c.kind + "'); 'none' } catch (e) { e.name + ' ' + e.message }";
        EXPECT_EQ(eval(source)->toString(), c.caught) << c.kind;
    }

    UserDefaults::standardUserDefaults().registerDefaults({{"RVLRuntimeDebug", 1}});
    NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification);
    ::testing::internal::CaptureStdout();
    eval("try { fail('native') } catch (e) {}");
    std::string out = ::testing::internal::GetCapturedStdout();
    UserDefaults::standardUserDefaults().registerDefaults({{"RVLRuntimeDebug", 0}});
    NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification);
    EXPECT_NE(out.find("Storing native error to return to JavaScript: Error: A"), std::string::npos) << out;
}

TEST_F(RuntimeTest, ScriptFunctionsInvokedFromNative)
{
    auto function = dynamicRefCast<Function>(eval("(a, b) => [this === globalThis, a + b]"));
    ASSERT_TRUE(function);
    EXPECT_EQ(function->invoke(*runtime, nullptr, {2, 3})->toObject(), zk::Value(ValueArray{true, 5.0}));

    auto method = dynamicRefCast<Function>(eval("(function () { return this.tag })"));
    auto receiver = dynamicRefCast<Ravlet::Object>(eval("({ tag: 'me' })"));
    EXPECT_EQ(method->invoke(*runtime, receiver.get(), {})->toString(), "me");

    auto thrower = dynamicRefCast<Function>(eval("(function () { throw 42 })"));
    try {
        thrower->invoke(*runtime, nullptr, {});
        FAIL();
    } catch (const ErrorResultValue& e) {
        EXPECT_EQ(e.description(), "42");
    }
    EXPECT_TRUE(dynamicRefCast<ConstructorObject>(eval("(class A {})")));
}

TEST_F(RuntimeTest, FreedNativeFunctionLosesItsAction)
{
    runtime->set("g", *runtime->makeFunction([](Runtime&, const Args&) { return std::optional<NativeValue>(1); }));
    EXPECT_EQ(eval("try { g() } catch (e) { e.message }")->toString(), "Expected function to have native action");
}

class Recorder : public RuntimeInvocationDelegate {
public:
    void runtimeWillPerformNativeInvocation(Runtime&) override { events.push_back("will"); }
    void runtimeDidPerformNativeInvocation(Runtime&, const std::exception* error) override
    {
        events.push_back(error ? std::string("did ") + error->what() : "did");
    }
    std::vector<std::string> events;
};

TEST_F(RuntimeTest, InvocationDelegateHearsEveryNativeCall)
{
    auto recorder = std::make_shared<Recorder>();
    runtime->setInvocationDelegate(recorder);
    define("ok", [](Runtime&, const Args&) { return std::optional<NativeValue>(); });
    eval("ok()");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "did"}));
    runtime->setInvocationDelegate(nullptr);
}

// A class with one property of each kind and one function.
class Counter : public DirectObject {
    RVL_SCRIPT_CLASS(Counter)
public:
    Counter(Runtime& runtime, JSObjectRef object) : DirectObject(runtime, object) {}
    double count = 0;
};
RVL_DEFINE_SCRIPT_CLASS(Counter, DirectObject, nullptr)

class MemberTest : public RuntimeTest {
protected:
    Runtime::Configuration configuration() override
    {
        using P = ClassMembers::Property;
        using F = ClassMembers::Function;
        ClassMembers members(
            &Counter::classInfo(), std::nullopt,
            {P{.name = "count",
               .getter = [](Runtime&, JSContextRef ctx,
                            Ravlet::Object& self) { return JSValueMakeNumber(ctx, static_cast<Counter&>(self).count); },
               .setter =
                   [](Runtime& r, JSContextRef ctx, Ravlet::Object& self, JSValueRef v) {
                       static_cast<Counter&>(self).count =
                           r.convertToNumber(v, ctx, [] { return Runtime::propertyContext("Counter", "count"); });
                   }},
             P{.name = "kind",
               .getter = [](Runtime& r, JSContextRef ctx,
                            Ravlet::Object&) { return r.convertNativeToJSValue(NativeValue("counter"), ctx); }},
             F{.name = "add",
               .invoke = [](Runtime& r, JSContextRef ctx, Ravlet::Object& self, const std::vector<JSValueRef>& args) {
                   auto& counter = static_cast<Counter&>(self);
                   counter.count += r.convertToNumber(args.empty() ? JSValueMakeUndefined(ctx) : args[0], ctx, [] {
                       return Runtime::functionArgumentContext("Counter", "add", "n", 0);
                   });
                   return JSValueMakeNumber(ctx, counter.count);
               }}});
        Runtime::Configuration c({Module("Test", "", "", {members})});
        c.add(Counter::classInfo());
        return c;
    }
};

TEST_F(MemberTest, AccessorsAndFunctionsDispatchByName)
{
    Ref<Counter> counter = runtime->makeInstance<Counter>();
    ASSERT_TRUE(counter);
    runtime->set("c", *counter);
    EXPECT_EQ(eval("c.count = 4; c.add(3); c.add(1)")->toNumber(), 8);
    EXPECT_EQ(counter->count, 8);
    EXPECT_EQ(eval("c.kind")->toString(), "counter");
    // One function per member: two reads give the same function.
    EXPECT_TRUE(eval("c.add === c.add && Object.keys(c).length === 0")->toBool());
    EXPECT_EQ(eval("c.add.call(c, 2)")->toNumber(), 10);
}

TEST_F(MemberTest, MemberFailureMessages)
{
    Ref<Counter> counter = runtime->makeInstance<Counter>();
    runtime->set("c", *counter);
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"c.kind = 'x'", "The property \"kind\" is read-only."},
        {"c.add = 1", "The property \"add\" is read-only."},
        {"c.count = null", "The property \"count\" must be set to a non-null value."},
        {"c.count = 'x'", "Property Counter.count requires a Number, but was passed value of type String"},
        {"c.add('1')",
         "Function Counter.add argument \"n\" at index 0 requires a Number, but was passed value of type String"},
        {"c.add()", "Function Counter.add argument \"n\" at index 0 requires a non-null value"},
        {"Object.getOwnPropertyDescriptor(Object.getPrototypeOf(c), 'count').get.call(c, 1)",
         "Unexpected argument count 1 in accessor with mode get."},
        {"Object.getOwnPropertyDescriptor(Object.getPrototypeOf(c), 'count').set.call(c)",
         "Unexpected argument count 0 in accessor with mode set."},
        {"c.add.call({}, 1)",
         "Attempted to call native function \"add\" on an instance that doesn't have that function."},
        {"Object.getPrototypeOf(c).add(1)",
         "Attempted to call native function \"add\" directly on prototype for Counter."},
    };
    for (const Case& c : cases) {
        std::string source = std::string("try { ") + c.source + "; 'no error' } catch (e) { e.message }";
        EXPECT_EQ(eval(source)->toString(), c.message) << c.source;
    }
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(Object.getPrototypeOf(c), 'add').set.name")->toString(), "set add");
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(Object.getPrototypeOf(c), 'kind').set.name")->toString(), "kind");
}

TEST_F(RuntimeTest, ConversionMessages)
{
    define("check", [](Runtime& r, const Args& args) -> std::optional<NativeValue> {
        JSContextRef ctx = r.jsContext();
        std::string kind = args.at(0)->toString();
        JSValueRef v = args.at(1)->js();
        auto context = [] { return std::string("Function T.f argument \"a\" at index 0"); };
        if (kind == "string")
            return NativeValue(r.convertToString(v, ctx, context));
        if (kind == "optional")
            return NativeValue(r.convertToOptionalString(v, ctx, context).value_or("nil"));
        if (kind == "strings") {
            auto list = r.convertToArray<std::string>(v, ctx, context, [&](JSValueRef e, JSContextRef c, const ErrorContext& ec) {
                return r.convertToString(e, c, ec);
            });
            return NativeValue(double(list.size()));
        }
        return NativeValue(r.convertToBool(v, ctx, context));
    });
    eval("class Thing {}; globalThis.Thing = Thing");
    const std::string prefix = "Function T.f argument \"a\" at index 0";
    struct Case {
        const char* call;
        std::string result;
    };
    const Case cases[] = {
        {"check('string', 'x')", "x"},
        {"check('string', null)", prefix + " requires a non-null value"},
        {"check('optional', undefined)", "nil"},
        {"check('optional', 5)", prefix + " requires a String, but was passed value of type Number"},
        {"check('strings', {})", "Value is not an array"},
        {"check('strings', null)", prefix + " requires a non-null value"},
        {"check('strings', ['a', 'b', 3])", prefix + " requires a String, but was passed value of type Number"},
        {"check('strings', [])", "0"},
        {"check('bool', new Thing)", prefix + " requires a Boolean, but was passed value of type Thing"},
        // Booleans have no truthiness: only true and false pass.
        {"check('bool', true)", "true"},
        {"check('bool', false)", "false"},
        {"check('bool', 1)", prefix + " requires a Boolean, but was passed value of type Number"},
        {"check('bool', 'false')", prefix + " requires a Boolean, but was passed value of type String"},
        {"check('bool', undefined)", prefix + " requires a non-null value"},
    };
    for (const Case& c : cases) {
        std::string source = std::string("try { String(") + c.call + ") } catch (e) { e.message }";
        EXPECT_EQ(eval(source)->toString(), c.result) << c.call;
    }
}

TEST_F(RuntimeTest, PromisesSettledFromNativeCode)
{
    std::vector<Runtime::Settle> settlers;
    define("later", [&](Runtime& r, const Args&) -> std::optional<NativeValue> {
        Ref<Promise> p = r.promise([&](Runtime::Settle resolve, Runtime::Settle reject) {
            settlers.push_back(resolve);
            settlers.push_back(reject);
        });
        return NativeValue(Ref<zk::Object>(p));
    });
    eval("var log = []; later().then(v => log.push('ok ' + v), e => log.push('no ' + e));"
         "later().then(v => log.push('ok ' + v), e => log.push('no ' + e))");
    ASSERT_EQ(settlers.size(), 4u);
    settlers[0](NativeValue("first"));
    settlers[1](NativeValue("ignored"));  // after resolve, nothing changes
    settlers[3](NativeValue("second"));
    EXPECT_EQ(eval("log.join('|')")->toString(), "ok first|no second");

    // A body that throws rejects the promise; resolving with nothing gives undefined.
    Ref<Promise> thrown = runtime->promise([](Runtime::Settle, Runtime::Settle) { throw std::runtime_error("bad"); });
    Ref<Promise> empty = runtime->promise([](Runtime::Settle resolve, Runtime::Settle) { resolve(std::nullopt); });
    std::vector<std::string> seen;
    auto record = [&](const char* label) {
        return [&seen, label](Runtime&, const Args& args) -> std::optional<NativeValue> {
            seen.push_back(label + (" " + args.at(0)->toString()));
            return std::nullopt;
        };
    };
    thrown->observeSettlement(record("fulfilled"), record("rejected"));
    empty->observeSettlement(record("fulfilled"), record("rejected"));
    EXPECT_EQ(seen, (std::vector<std::string>{"rejected Error: bad", "fulfilled undefined"}));
    settlers.clear();
}

TEST_F(RuntimeTest, ExtendedInvocationsCompleteWhenTheirGroupIsDone)
{
    int done = 0;
    Ref<AsyncInvocation> first, second;
    runtime->extendedInvocation([&](ExtendedInvocation& group) {
        group.whenDone([&] { ++done; });
        first = runtime->beginAsyncInvocation();
        second = runtime->beginAsyncInvocation();
        runtime->extendedInvocation([&](ExtendedInvocation& inner) { EXPECT_EQ(&inner, &group); });
    });
    EXPECT_EQ(done, 0);
    EXPECT_EQ(runtime->pendingAsyncInvocationCount(), 2u);
    first->complete(nullptr, [] { return std::vector<NativeValue>{}; });
    EXPECT_EQ(done, 0);
    auto callback = dynamicRefCast<Function>(eval("(v => { globalThis.got = v })"));
    second->complete(callback, [] { return std::vector<NativeValue>{"value"}; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(second->completed());
    EXPECT_EQ(eval("got")->toString(), "value");
    EXPECT_EQ(runtime->pendingAsyncInvocationCount(), 0u);

    int alone = 0;
    runtime->extendedInvocation([&](ExtendedInvocation& group) { group.whenDone([&] { ++alone; }); });
    EXPECT_EQ(alone, 1);
}

TEST_F(RuntimeTest, CompletionAfterInvalidationOnlyMarks)
{
    Ref<AsyncInvocation> pending = runtime->beginAsyncInvocation();
    auto callback = dynamicRefCast<Function>(eval("(() => 1)"));
    callback = nullptr;
    runtime->invalidate();
    bool produced = false;
    pending->complete(nullptr, [&] {
        produced = true;
        return std::vector<NativeValue>{};
    });
    EXPECT_TRUE(pending->completed());
    EXPECT_FALSE(produced);
    runtime = nullptr;
}

} // namespace
} // namespace zk::Ravlet::test
