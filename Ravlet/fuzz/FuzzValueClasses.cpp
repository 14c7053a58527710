// libFuzzer target of the built-in value classes: each input is a script of
// random calls. The bytes choose, step by step, a class or a value made so
// far, one of its members (found by listing the class and its prototype) and
// the arguments from a pool of awkward values (NaN, infinities, -0, 2^63,
// 2^64, long and path-like strings, null, objects of other classes ...) and
// the results of earlier calls. A script error is an ordinary outcome; a
// sanitizer report or a stop is a finding.
//
// Members that reach outside the process (downloads, x-callback calls,
// documents, the console's output) are left out.

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/Console.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace zk;
using namespace zk::Ravlet;

namespace {

// The driver: run(bytes) plays the bytes as calls.
const char* const driver = R"JS(
var run = (function () {
    var classes = [Point, Size, Rect, Color, ColorSpace, LineCap, Decimal, Version, Data, URL,
                   Calendar, Locale, TimeZone, FileType, FileWrapper, FileWrapper.Type];
    var skipped = { fetch: 1, call: 1, tellScript: 1, constructor: 1, caller: 1, arguments: 1,
                    prototype: 1, length: 1, name: 1, __proto__: 1 };
    function names(object) {
        var out = [];
        for (var o = object; o && o !== Object.prototype && o !== Function.prototype; o = Object.getPrototypeOf(o))
            Object.getOwnPropertyNames(o).forEach(function (n) { if (!skipped[n]) out.push(n); });
        return out;
    }
    return function run(bytes) {
        var at = 0;
        function next() { return at < bytes.length ? bytes[at++] : 0; }
        function number() {
            var view = new DataView(new ArrayBuffer(8));
            for (var i = 0; i < 8; ++i) view.setUint8(i, next());
            return view.getFloat64(0);
        }
        var pool = [0, -0, 1, -1, 0.5, 1e308, -1e308, Infinity, -Infinity, NaN, Math.pow(2, 53) + 2,
                    Math.pow(2, 63), Math.pow(2, 64), -Math.pow(2, 63), 255, 256, 4294967296, 1e-320,
                    "", "a", "1.5", "-1e400", "../x", "/etc/passwd", "a/../../b", "\u0000", "x".repeat(4096),
                    "1.2.3", "public.jpeg", "http://127.0.0.1:1/", "file:///etc/passwd", "Europe/Berlin", "de_DE",
                    "ZZZ", null, undefined, true, false, {}, [], [1, 2, 3], function () { return 1; },
                    new Date(0), new Date(NaN), Symbol("s"), { valueOf: function () { throw new Error("v"); } }];
        function pick() {
            var b = next();
            if (b === 255) return number();
            return pool[b % pool.length];
        }
        function args() {
            var count = next() % 5, out = [];
            for (var i = 0; i < count; ++i) out.push(pick());
            return out;
        }
        for (var step = 0; step < 64 && at < bytes.length; ++step) {
            var kind = next() % 4;
            try {
                var result;
                if (kind === 0) {
                    var C = classes[next() % classes.length];
                    var a = args();
                    result = new C(a[0], a[1], a[2], a[3]);
                } else {
                    var target = kind === 1 ? classes[next() % classes.length] : pool[next() % pool.length];
                    if (target === null || target === undefined) continue;
                    var members = names(target);
                    if (!members.length) continue;
                    var member = members[next() % members.length];
                    var value = target[member];
                    if (typeof value === "function")
                        result = value.apply(target, args());
                    else if (next() & 1)
                        target[member] = pick();
                    else
                        result = value;
                }
                if (result !== undefined) {
                    pool.push(result);
                    String(result);
                }
            } catch (e) {
                String(e);
            }
        }
    };
})()
)JS";

// A runtime per input, so that what one input leaves behind (a property
// set on a shared case object) cannot change how the next one runs.
struct Harness {
    Harness()
    {
        Runtime::Configuration configuration = builtInConfiguration();
        configuration.setSkipConsistencyReport(true);
        runtime = Runtime::create(configuration);
        console = installBuiltInObjects(*runtime);
        runtime->evaluateScript(driver);
    }
    ~Harness()
    {
        console = nullptr;
        runtime->invalidate();
    }
    Ref<Runtime> runtime;
    Ref<Console> console;
};

} // namespace

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness harness;
    std::string bytes = "[";
    for (size_t i = 0; i < size && i < 4096; ++i) {
        if (i)
            bytes += ',';
        bytes += std::to_string(data[i]);
    }
    bytes += "]";
    try {
        harness.runtime->evaluateScript("run(" + bytes + ")");
    } catch (const std::exception& e) {
        // The driver catches every script error; one escaping is a fault of
        // the bridge, not of the input.
        std::fprintf(stderr, "uncaught: %s\n", e.what());
        std::abort();
    }
    return 0;
}
