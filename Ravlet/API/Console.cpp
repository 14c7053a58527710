#include "Ravlet/API/Console.h"

#include "Ravlet/API/Binding.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(Console, DirectObject, "Console")

namespace {

// Hands the runtime's own warnings to its console; holds it weakly, since
// the console holds the runtime.
class ConsoleSink : public RuntimeConsole {
public:
    explicit ConsoleSink(Weak<Console> console) : console_(std::move(console)) {}
    void appendEntry(Runtime&, const std::string& message, const std::vector<NativeValue>& values,
                     Marker marker) override
    {
        Ref<Console> console = console_.lock();
        if (!console) {
            logWarning(std::string("RVL: [") + Console::rawText(marker) + "] " + message);
            return;
        }
        std::vector<std::optional<NativeValue>> additional(values.begin(), values.end());
        console->appendEntry(marker, NativeValue(message), additional);
    }

private:
    Weak<Console> console_;
};

constexpr std::pair<RuntimeConsole::Marker, const char*> rawTexts[] = {
    {RuntimeConsole::Marker::currentInput, "CurrentInput"}, {RuntimeConsole::Marker::evaluatedInput, "EvaluatedInput"},
    {RuntimeConsole::Marker::output, "Output"},             {RuntimeConsole::Marker::log, "Log"},
    {RuntimeConsole::Marker::info, "Info"},                 {RuntimeConsole::Marker::warn, "Warning"},
    {RuntimeConsole::Marker::error, "Error"},
};

} // namespace

Ref<Console> Console::install(Runtime& runtime)
{
    Ref<Console> console = runtime.makeInstance<Console>();
    runtime.set("console", *console);
    runtime.setConsole(std::make_shared<ConsoleSink>(Weak<Console>(console)));
    return console;
}

const char* Console::rawText(Marker marker)
{
    for (const auto& [m, text] : rawTexts)
        if (m == marker)
            return text;
    return "";
}

std::optional<Console::Marker> Console::markerFromRawText(std::string_view text)
{
    for (const auto& [m, raw] : rawTexts)
        if (text == raw)
            return m;
    return std::nullopt;
}

void Console::noteUnseen(Marker marker)
{
    if (unseenMarker_ == Marker::error)
        return;
    if (marker == Marker::error)
        unseenMarker_ = Marker::error;
    else if (marker == Marker::warn)
        unseenMarker_ = Marker::warn;
    else if (marker == Marker::info && !unseenMarker_)
        unseenMarker_ = Marker::info;
}

void Console::log(Marker marker, const std::string& text)
{
    entries_.push_back({marker, text});
    noteUnseen(marker);
    if (std::shared_ptr<ConsoleObserver> observer = observer_.lock()) {
        if (observer->didAppend(marker, text))
            unseenMarker_.reset();
        return;
    }
    logInfo(std::string("RVL: [") + rawText(marker) + "] " + text);
}

void Console::clear()
{
    entries_.clear();
    unseenMarker_.reset();
    if (std::shared_ptr<ConsoleObserver> observer = observer_.lock())
        observer->didClear();
}

std::string Console::text(Runtime& runtime, JSContextRef context, JSValueRef value)
{
    if (JSValueIsBoolean(context, value))
        return JSValueToBoolean(context, value) ? "true" : "false";
    if (JSValueIsObject(context, value)) {
        JSObjectRef object = JSValueToObject(context, value, nullptr);
        if (object && JSObjectIsFunction(context, object)) {
            JSString nameKey("name");
            JSValueRef exception = nullptr;
            JSValueRef name = JSObjectGetProperty(context, object, nameKey.get(), &exception);
            std::string n;
            if (!exception && name && !JSValueIsUndefined(context, name) && !JSValueIsNull(context, name))
                n = stringFromJSValue(name, context);
            return n.empty() ? "function () {...}" : "function " + n + "() {...}";
        }
    }
    JSValueRef exception = nullptr;
    JSStringRef s = JSValueToStringCopy(context, value, &exception);
    if (!s || exception) {
        if (s)
            JSStringRelease(s);
        return "JSValue<" + std::to_string(int(JSValueGetType(context, value))) + ">";
    }
    JSString held = JSString::adopt(s);
    (void)runtime;
    return held.utf8();
}

void Console::appendEntry(Marker marker, const NativeValue& message,
                          const std::vector<std::optional<NativeValue>>& additional)
{
    Runtime& r = runtime();
    r.withScriptInvocation("Console/appendEntry", [&](JSGlobalContextRef context) {
        std::string line = text(r, context, r.valueForObject(message, context)->js());
        for (const std::optional<NativeValue>& value : additional) {
            line += ' ';
            line += value ? text(r, context, r.valueForObject(*value, context)->js()) : std::string("null");
        }
        log(marker, line);
    });
}

namespace {

// log, error, info and warn: the message, then every further argument.
ClassMembers::Call writer(const char* member, Console::Marker marker)
{
    return [member, marker](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
        JSValueRef message = argument(a, 0, c);
        r.requireNonNull(message, c, argumentContext(r, Console::classInfo(), member, "message", 0));
        // The text is made from the script values themselves, which is what
        // converting them to native objects and back would give.
        std::string line = Console::text(r, c, message);
        for (size_t i = 1; i < a.size(); ++i) {
            line += ' ';
            line += isAbsent(c, a[i]) ? std::string("null") : Console::text(r, c, a[i]);
        }
        self<Console>(receiver).log(marker, line);
        return JSValueMakeUndefined(c);
    };
}

} // namespace

ClassMembers consoleMembers()
{
    std::vector<ClassMembers::Function::Argument> arguments{{"message", valueType("Object")},
                                                            {"additional", valueType("Array of Object", true)}};
    return Table("Console", Console::classInfo())
        .function("log", arguments, Runtime::getVoidTypeInfo(), writer("log", Console::Marker::log), true)
        .function("error", arguments, Runtime::getVoidTypeInfo(), writer("error", Console::Marker::error), true)
        .function("info", arguments, Runtime::getVoidTypeInfo(), writer("info", Console::Marker::info), true)
        .function("warn", arguments, Runtime::getVoidTypeInfo(), writer("warn", Console::Marker::warn), true)
        .function("clear", {}, Runtime::getVoidTypeInfo(),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      self<Console>(receiver).clear();
                      return JSValueMakeUndefined(c);
                  })
        .build();
}

} // namespace zk::Ravlet
