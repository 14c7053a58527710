// The built-in value classes' members called from script, beside the same
// operations as hand-written JavaScriptCore callbacks (the floor): a class
// with a static value "x" and a static function "union" whose objects carry
// their geometry as private data, with no runtime in between.
//
// Each script loop makes 1,000 calls per iteration; items per second are
// calls per second, and a million calls take 10^6 / that rate seconds.

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/Geometry.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

namespace {

using namespace zk;
using namespace zk::Ravlet;

constexpr int kCallsPerLoop = 1000;

const char* const loops = R"(
    function xReads(p, n) { let s = 0; for (let i = 0; i < n; i++) s += p.x; return s; }
    function unions(r, q, n) { let u = r; for (let i = 0; i < n; i++) u = r.union(q); return u; }
)";

// --- Through the built-in bindings ---

void runBuiltIn(benchmark::State& state, const char* call)
{
    RuntimeConfiguration configuration = builtInConfiguration();
    configuration.setSkipConsistencyReport(true);
    Ref<Runtime> runtime = Runtime::create(configuration);
    runtime->evaluateScript(loops);
    runtime->evaluateScript("var p = new Point(1, 2), r = new Rect(0, 0, 2, 2), q = new Rect(1, 1, 4, 4);");
    Ref<Function> f = dynamicRefCast<Function>(runtime->get(call));
    Ref<Ravlet::Value> p = runtime->get("p"), r = runtime->get("r"), q = runtime->get("q");
    for (auto _ : state) {
        std::vector<NativeValue> arguments;
        if (std::string(call) == "xReads")
            arguments = {NativeValue(Ref<zk::Object>(p)), NativeValue(int64_t(kCallsPerLoop))};
        else
            arguments = {NativeValue(Ref<zk::Object>(r)), NativeValue(Ref<zk::Object>(q)), NativeValue(int64_t(kCallsPerLoop))};
        benchmark::DoNotOptimize(f->invoke(*runtime, nullptr, arguments));
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    f = nullptr;
    p = r = q = nullptr;
    runtime->invalidate();
}

void BM_PointXGenerated(benchmark::State& state) { runBuiltIn(state, "xReads"); }
void BM_RectUnionGenerated(benchmark::State& state) { runBuiltIn(state, "unions"); }

// --- Hand-written engine callbacks ---

JSClassRef floorClass();

JSValueRef getX(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*)
{
    auto* rect = static_cast<RectValue*>(JSObjectGetPrivate(object));
    return JSValueMakeNumber(ctx, rect ? rect->origin.x : 0);
}

JSValueRef callUnion(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                     JSValueRef* exception)
{
    auto* self = static_cast<RectValue*>(JSObjectGetPrivate(thisObject));
    JSObjectRef other = count ? JSValueToObject(ctx, arguments[0], exception) : nullptr;
    auto* rect = other ? static_cast<RectValue*>(JSObjectGetPrivate(other)) : nullptr;
    if (!self || !rect)
        return JSValueMakeUndefined(ctx);
    return JSObjectMake(ctx, floorClass(), new RectValue(self->unionWith(*rect)));
}

void finalize(JSObjectRef object) { delete static_cast<RectValue*>(JSObjectGetPrivate(object)); }

JSClassRef floorClass()
{
    static JSClassRef cls = [] {
        static JSStaticValue values[] = {{"x", getX, nullptr, kJSPropertyAttributeReadOnly}, {nullptr, nullptr, nullptr, 0}};
        static JSStaticFunction functions[] = {{"union", callUnion, kJSPropertyAttributeReadOnly}, {nullptr, nullptr, 0}};
        JSClassDefinition d = kJSClassDefinitionEmpty;
        d.className = "FloorRect";
        d.staticValues = values;
        d.staticFunctions = functions;
        d.finalize = finalize;
        return JSClassCreate(&d);
    }();
    return cls;
}

void runFloor(benchmark::State& state, const char* call)
{
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString(loops);
    JSEvaluateScript(ctx, source, nullptr, nullptr, 1, nullptr);
    JSStringRelease(source);
    JSObjectRef p = JSObjectMake(ctx, floorClass(), new RectValue{{1, 2}, {0, 0}});
    JSObjectRef r = JSObjectMake(ctx, floorClass(), new RectValue{{0, 0}, {2, 2}});
    JSObjectRef q = JSObjectMake(ctx, floorClass(), new RectValue{{1, 1}, {4, 4}});
    JSStringRef name = JSStringCreateWithUTF8CString(call);
    JSObjectRef f = JSValueToObject(ctx, JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), name, nullptr), nullptr);
    JSStringRelease(name);
    JSValueRef n = JSValueMakeNumber(ctx, kCallsPerLoop);
    for (auto _ : state) {
        if (std::string(call) == "xReads") {
            JSValueRef arguments[] = {p, n};
            benchmark::DoNotOptimize(JSObjectCallAsFunction(ctx, f, nullptr, 2, arguments, nullptr));
        } else {
            JSValueRef arguments[] = {r, q, n};
            benchmark::DoNotOptimize(JSObjectCallAsFunction(ctx, f, nullptr, 3, arguments, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    JSGlobalContextRelease(ctx);
}

void BM_PointXHandWritten(benchmark::State& state) { runFloor(state, "xReads"); }
void BM_RectUnionHandWritten(benchmark::State& state) { runFloor(state, "unions"); }

BENCHMARK(BM_PointXGenerated);
BENCHMARK(BM_PointXHandWritten);
BENCHMARK(BM_RectUnionGenerated);
BENCHMARK(BM_RectUnionHandWritten);

} // namespace

BENCHMARK_MAIN();
