// Calls across the script bridge per second: script to a native accessor
// and a native method, native code into a script function, and a plain
// script-to-script call in the same engine for comparison.
//
// The script loops run 1,000 calls per iteration so that the fixed cost of
// entering the engine from native code is spread out; items per second are
// calls per second.

#include "Ravlet/Runtime/Runtime.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

namespace {

using namespace zk;
using namespace zk::Ravlet;

constexpr int kCallsPerLoop = 1000;

class Meter : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Meter)
public:
    using DirectObject::DirectObject;
    double reading = 1;
};
RVL_DEFINE_SCRIPT_CLASS(Meter, DirectObject, nullptr)

// One runtime with a Meter published as the global "meter" and the loop
// functions defined; invalidated when the benchmark ends.
class Bench {
public:
    Bench()
    {
        ClassMembers members(
            &Meter::classInfo(), std::nullopt,
            {ClassMembers::Property{.name = "reading",
                                    .getter = [](Runtime&, JSContextRef ctx, Ravlet::Object& self) {
                                        return JSValueMakeNumber(ctx, static_cast<Meter&>(self).reading);
                                    }},
             ClassMembers::Function{.name = "add",
                                    .invoke = [](Runtime& r, JSContextRef ctx, Ravlet::Object& self,
                                                 const std::vector<JSValueRef>& args) {
                                        auto& meter = static_cast<Meter&>(self);
                                        meter.reading += r.convertToNumber(args.at(0), ctx, [] { return "add"; });
                                        return JSValueMakeNumber(ctx, meter.reading);
                                    }}});
        Runtime::Configuration configuration({Module("Bench", "", "", {members})});
        configuration.add(Meter::classInfo());
        runtime = Runtime::create(configuration);
        meter = runtime->makeInstance<Meter>();
        runtime->set("meter", *meter);
        runtime->evaluateScript(R"(
            function plus(x) { return x + 1; }
            function scriptCalls(n) { let s = 0; for (let i = 0; i < n; i++) s = plus(s); return s; }
            function accessorCalls(n) { let s = 0; for (let i = 0; i < n; i++) s += meter.reading; return s; }
            function methodCalls(n) { let s = 0; for (let i = 0; i < n; i++) s = meter.add(0); return s; }
        )");
    }
    ~Bench() { runtime->invalidate(); }

    Ref<Function> function(const char* name) { return dynamicRefCast<Function>(runtime->get(name)); }

    Ref<Runtime> runtime;
    Ref<Meter> meter;
};

void runLoop(benchmark::State& state, const char* loop)
{
    Bench bench;
    Ref<Function> f = bench.function(loop);
    for (auto _ : state)
        benchmark::DoNotOptimize(f->invoke(*bench.runtime, nullptr, {NativeValue(int64_t(kCallsPerLoop))}));
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_ScriptToScriptCall(benchmark::State& state) { runLoop(state, "scriptCalls"); }
void BM_ScriptToNativeAccessor(benchmark::State& state) { runLoop(state, "accessorCalls"); }
void BM_ScriptToNativeMethod(benchmark::State& state) { runLoop(state, "methodCalls"); }

// Each call is an outermost call into script: notifications, the
// invocation record and the conversion of argument and result included.
void BM_NativeToScriptCall(benchmark::State& state)
{
    Bench bench;
    Ref<Function> plus = bench.function("plus");
    for (auto _ : state)
        benchmark::DoNotOptimize(plus->invoke(*bench.runtime, nullptr, {NativeValue(int64_t(1))}));
    state.SetItemsProcessed(state.iterations());
}

// The same calls nested inside one open call, as native code that a script
// called makes them.
void BM_NativeToScriptCallNested(benchmark::State& state)
{
    Bench bench;
    Ref<Function> plus = bench.function("plus");
    bench.runtime->withScriptInvocation("bench", [&](JSGlobalContextRef) {
        for (auto _ : state)
            benchmark::DoNotOptimize(plus->invoke(*bench.runtime, nullptr, {NativeValue(int64_t(1))}));
    });
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScriptToScriptCall);
BENCHMARK(BM_ScriptToNativeAccessor);
BENCHMARK(BM_ScriptToNativeMethod);
BENCHMARK(BM_NativeToScriptCall);
BENCHMARK(BM_NativeToScriptCallNested);

} // namespace

BENCHMARK_MAIN();
