#include "RuntimeFixture.h"

#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Log.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <climits>

namespace zk::Ravlet::test {
namespace {

TEST_F(RuntimeTest, InitialisationMakesCachedValuesAndConstructors)
{
    EXPECT_TRUE(runtime->isValid());
    EXPECT_TRUE(runtime->finishedInitializing());
    EXPECT_TRUE(runtime->undefinedValue()->isUndefined());
    EXPECT_TRUE(runtime->nullValue()->isNull());
    EXPECT_TRUE(runtime->trueValue()->toBool());
    EXPECT_FALSE(runtime->falseValue()->toBool());
    EXPECT_TRUE(runtime->jsArrayConstructor() && runtime->jsErrorConstructor() && runtime->jsPromiseConstructor() &&
                runtime->jsProxyConstructor());
    EXPECT_EQ(runtime->globalObject()->scriptClass().name, std::string("DirectObject"));
    EXPECT_EQ(runtime->closingError()->description(), "Error: Cannot call into a scripting runtime that is closing");
    // The engine's global keeps its ordinary prototype chain.
    EXPECT_TRUE(eval("Object.getPrototypeOf(this) !== null && this instanceof Object")->toBool());
}

TEST_F(RuntimeTest, InvalidateTwiceIsHarmless)
{
    runtime->invalidate();
    EXPECT_FALSE(runtime->isValid());
    runtime->invalidate();
    runtime = nullptr;
}

TEST_F(RuntimeTest, EvaluationResults)
{
    EXPECT_EQ(eval("1 + 1")->toNumber(), 2);
    EXPECT_EQ(eval("'a' + 'b'")->toString(), "ab");
    EXPECT_TRUE(eval("undefined")->isUndefined());
    EXPECT_TRUE(eval("[1, 2]")->isArray());
    EXPECT_TRUE(eval("new Date(0)")->isDate());
    EXPECT_TRUE(eval("'h\\u00e9\\u{1F600}'")->toString() == "h\xC3\xA9\xF0\x9F\x98\x80");
    // Engine strings keep embedded NUL characters.
    EXPECT_EQ(eval("'a\\0b'.length")->toNumber(), 3);
    // A largest starting line reaches the engine unchanged.
    EXPECT_EQ(runtime->evaluateScript("new Error('x').line", nullptr, "file:///l.js", INT_MAX)->toNumber(), INT_MAX);
}

TEST_F(RuntimeTest, EvaluationErrorsCarryMessageAndLocation)
{
    EXPECT_NE(errorOf("1 +").find("SyntaxError"), std::string::npos);
    EXPECT_EQ(errorOf("\n\nthrow new Error('boom')", "file:///scripts/x.js"), "Error: boom /scripts/x.js:3");
    EXPECT_EQ(errorOf("throw new RangeError('r')", "file:///y.js"), "RangeError: r /y.js:1");

    try {
        eval("throw 'plain text'");
        FAIL();
    } catch (const ErrorResultValue& e) {
        EXPECT_EQ(e.description(), "plain text");
        EXPECT_FALSE(e.sourceLocation());
        EXPECT_FALSE(dynamic_cast<const Ravlet::Object*>(e.value().get()));
    }
    // An infinite line gives no location; a missing URL reads "undefined".
    EXPECT_EQ(errorOf("var e = new Error('i'); e.line = Infinity; throw e"), "Error: i");
    EXPECT_EQ(errorOf("var e = new Error('u'); delete e.sourceURL; e.line = 7; throw e"), "Error: u undefined:7");
}

TEST_F(RuntimeTest, RuntimeErrorsAreScriptErrors)
{
    ErrorResultValue range = runtime->error(Runtime::ErrorKind::range, "too far");
    EXPECT_EQ(range.description(), "RangeError: too far");
    auto object = dynamicRefCast<ErrorObject>(range.value());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->message(), "too far");

    zk::Error native("test", 1, "A");
    EXPECT_EQ(runtime->error(native).description(), "Error: A");
    native.userInfo["failureReason"] = "B";
    EXPECT_EQ(runtime->error(native).description(), "Error: A B");
    native.userInfo["recoverySuggestion"] = "C";
    EXPECT_EQ(runtime->error(native).description(), "Error: A B C");
}

TEST_F(RuntimeTest, ValuesCompareLooselyAndConvert)
{
    EXPECT_TRUE(value("1")->isEqual(*value("'1'")));
    Ref<Value> object = value("({})");
    Ref<Value> same = runtime->globalObject()->get("Object");
    EXPECT_FALSE(object->isEqual(*same));

    for (const char* source : {"NaN", "undefined", "'abc'"}) {
        try {
            eval(source)->toNumber();
            ADD_FAILURE() << source;
        } catch (const ErrorResultValue& e) {
            EXPECT_EQ(e.description(), "Error: Not a number.") << source;
        }
    }
    EXPECT_EQ(eval("null")->toNumber(), 0);
    EXPECT_EQ(eval("true")->toNumber(), 1);
    EXPECT_TRUE(eval("null")->toObject().isNull());
    EXPECT_EQ(eval("true")->toObject(), zk::Value(true));
    EXPECT_EQ(eval("[1, 'a', [true]]")->toObject(), zk::Value(ValueArray{1.0, "a", ValueArray{true}}));
    EXPECT_EQ(eval("new Date(1000)")->toObject(), zk::Value(SystemDate::fromUnixTime(1)));
    // A failing toString still describes the value.
    EXPECT_EQ(eval("({ toString() { throw 1 } })")->description(), "JSValue<object>");
    EXPECT_TRUE(value("'s'")->toScriptObject()->isObject());
    EXPECT_THROW(value("undefined")->toScriptObject(), ErrorResultValue);
}

TEST_F(RuntimeTest, SourceRepresentation)
{
    struct Case {
        const char* source;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"[1, 'a', null, [true]]", "[1, \"a\", {}, [true]]"},
        {"undefined", std::nullopt},
        {"null", std::nullopt},
        {"({})", "{}"},
        {"'a/b\"c'", "\"a\\/b\\\"c\""},
        {"-Infinity", "-Infinity"},
        {"[]", "[]"},
        {"[function () {}, new Date(0)]", "[{}, {}]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.source)->sourceRepresentation(), c.expected) << c.source;
}

TEST_F(RuntimeTest, PropertyNames)
{
    Ref<Value> v = value("var p = { a: 1, shared: 2 }; var o = Object.create(p); o.shared = 3; o.b = 4; o");
    auto object = dynamicRefCast<Ravlet::Object>(v);
    ASSERT_TRUE(object);
    EXPECT_EQ(runtime->getOwnPropertyNames(*object), (std::vector<std::string>{"shared", "b"}));
    std::vector<std::string> all = runtime->getAllPropertyNames(*object);
    EXPECT_EQ(std::count(all.begin(), all.end(), "shared"), 1);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3), (std::vector<std::string>{"shared", "b", "a"}));
    EXPECT_NE(std::find(all.begin(), all.end(), "hasOwnProperty"), all.end());
}

TEST_F(RuntimeTest, NestedCallsPostOneBeginAndOneEnd)
{
    std::vector<std::string> events;
    ScopedObserver begin(RVLRuntimeWillBeginTopLevelInvocationNotification, runtime.get(),
                         [&] { events.push_back("begin"); });
    ScopedObserver end(RVLRuntimeDidEndTopLevelInvocationNotification, runtime.get(), [&] { events.push_back("end"); });
    EXPECT_EQ(Runtime::currentRuntime(), nullptr);
    Runtime* seenInside = nullptr;
    define("nativeCall", [&](Runtime& r, const std::vector<Ref<Value>>&) -> std::optional<NativeValue> {
        seenInside = Runtime::currentRuntime();
        return r.evaluateScript("21 * 2")->toObject();
    });
    events.clear();
    Ref<Value> result = value("nativeCall()");
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(result->toNumber(), 42);
    EXPECT_EQ(seenInside, runtime.get());
    EXPECT_EQ(Runtime::currentRuntime(), nullptr);
}

TEST_F(RuntimeTest, ClosingWaitsForTheOutermostCallAndRefusesCalls)
{
    std::vector<std::string> events;
    ScopedObserver end(RVLRuntimeDidEndTopLevelInvocationNotification, runtime.get(), [&] { events.push_back("end"); });
    define("close", [&](Runtime& r, const std::vector<Ref<Value>>&) -> std::optional<NativeValue> {
        r.whenReadyToClose([&](Runtime&) { events.push_back("first action"); });
        r.whenReadyToClose([&](Runtime&) { events.push_back("action"); });
        return std::nullopt;
    });
    define("other", [&](Runtime&, const std::vector<Ref<Value>>&) -> std::optional<NativeValue> {
        events.push_back("other ran");
        return std::nullopt;
    });
    events.clear();
    Ref<Value> message = value("var message; close(); try { other() } catch (e) { message = e.message }; message");
    EXPECT_EQ(events, (std::vector<std::string>{"end", "action"}));
    EXPECT_EQ(message->toString(), "Cannot call into a scripting runtime that is closing");
    EXPECT_FALSE(runtime->waitingToBeReadyToClose());
    EXPECT_EQ(runtime->nativeInvocationDepth(), 0u);
}

TEST_F(RuntimeTest, ClosingWhileIdleRunsAfterTheNextCall)
{
    int runs = 0;
    runtime->whenReadyToClose([&](Runtime& r) {
        ++runs;
        // The flag is cleared first, so the action may call into script.
        EXPECT_EQ(r.evaluateScript("1")->toNumber(), 1);
    });
    EXPECT_EQ(runs, 0);
    runtime->setWaitingToBeReadyToClose(false);
    eval("0");
    EXPECT_EQ(runs, 0) << "a cleared flag runs nothing";
    runtime->whenReadyToClose([&](Runtime&) { ++runs; });
    EXPECT_DEATH(eval("0"), "closing runtime");
}

TEST(RuntimeDeathTest, InvalidateDuringACallStops)
{
    Ref<Runtime> runtime = Runtime::create(Runtime::Configuration());
    EXPECT_DEATH(runtime->withScriptInvocation("test", [&](JSGlobalContextRef) { runtime->invalidate(); }),
                 "call was in progress");
    runtime->invalidate();
}

TEST_F(RuntimeTest, LogChannelsFollowTheDefaults)
{
    auto& defaults = UserDefaults::standardUserDefaults();
    auto setLevel = [&](int level) {
        defaults.registerDefaults({{"RVLRuntimeDebug", level}});
        NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification);
    };
    setLevel(1);
    ::testing::internal::CaptureStdout();
    runtime->evaluateScript("'r'");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("RUNTIME Runtime.cpp:"), std::string::npos) << out;
    EXPECT_NE(out.find(" -- Evaluating script with sourceURL nil\n'r'\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" -- Result is r\n"), std::string::npos) << out;

    setLevel(0);
    ::testing::internal::CaptureStdout();
    runtime->evaluateScript("'r'");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace zk::Ravlet::test
