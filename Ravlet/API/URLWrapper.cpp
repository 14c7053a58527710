#include "Ravlet/API/URLWrapper.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/API/URLDownloader.h"
#include "Ravlet/API/URLText.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

using namespace binding;

RVL_DEFINE_SCRIPT_CLASS(URLConstructor, ConstructorObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(URLWrapper, DirectObject, "URL", URLConstructor)

const char* const loopbackHostName = "localhost";

Ref<URLWrapper> URLWrapper::make(Runtime& runtime, std::string url)
{
    Ref<URLWrapper> u = runtime.makeInstance<URLWrapper>();
    u->value = std::move(url);
    return u;
}

Ref<Ravlet::Object> NativeURL::makeWrapper(Runtime& runtime) const { return URLWrapper::make(runtime, text_); }

std::optional<std::string> tellScriptURL(const std::string& app, const std::string& js, const NativeValue* arg)
{
    std::string text = app + "://" + loopbackHostName + URLDownloader::urlRunPathPrefix + "?script=" +
                       percentEncodedForQuery(js);
    if (arg) {
        // A value with no JSON form sends an empty argument.
        std::optional<std::string> json = jsonText(*arg);
        text += "&arg=" + percentEncodedForQuery(json.value_or(""));
    }
    if (!isURLReference(text) || urlScheme(text).empty())
        return std::nullopt;
    return text;
}

namespace {

const ScriptClass& urlClass() { return URLWrapper::classInfo(); }

JSValueRef optionalURL(Runtime& r, JSContextRef c, const std::optional<std::string>& url)
{
    return url ? URLWrapper::make(r, *url)->js() : JSValueMakeNull(c);
}

} // namespace

ClassMembers urlConstructorMembers()
{
    auto stringType = valueType("String");
    return Table("URLConstructor", URLConstructor::classInfo())
        .function("fromString", {{"string", stringType}}, classType(urlClass(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      std::string text = string(r, c, argument(a, 0, c), argumentContext(r, urlClass(), "fromString", "string", 0));
                      return optionalURL(r, c, isURLReference(text) ? std::optional(text) : std::nullopt);
                  })
        .function("tellScript", {{"app", stringType}, {"js", stringType}, {"arg", valueType("Object", true)}},
                  classType(urlClass(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object&, const Arguments& a) {
                      std::string app = string(r, c, argument(a, 0, c), argumentContext(r, urlClass(), "tellScript", "app", 0));
                      std::string js = string(r, c, argument(a, 1, c), argumentContext(r, urlClass(), "tellScript", "js", 1));
                      JSValueRef argValue = argument(a, 2, c);
                      std::optional<NativeValue> arg;
                      if (!isAbsent(c, argValue))
                          arg = object(r, c, argValue, argumentContext(r, urlClass(), "tellScript", "arg", 2));
                      // A plain script object is written as the dictionary of its properties.
                      if (arg && arg->isObject())
                          if (auto* plain = dynamic_cast<Ravlet::Object*>(arg->objectValue().get());
                              plain && typeid(*plain) == typeid(DirectObject))
                              arg = plain->toPropertyList();
                      return optionalURL(r, c, tellScriptURL(app, js, arg ? &*arg : nullptr));
                  })
        .build();
}

ClassMembers urlMembers()
{
    return Table("URLWrapper", urlClass())
        .function("fetch", {{"success", valueType("Function")}, {"failure", valueType("Function", true)}},
                  Runtime::getVoidTypeInfo(),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      URLDownloader::Callbacks callbacks = URLDownloader::callbacks(r, c, a, "fetch");
                      URLDownloader::fetch(r, self<URLWrapper>(receiver).value, std::move(callbacks));
                      return JSValueMakeUndefined(c);
                  })
        .function("call", {{"success", valueType("Function")}, {"failure", valueType("Function", true)}},
                  Runtime::getVoidTypeInfo(),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      URLDownloader::Callbacks callbacks = URLDownloader::callbacks(r, c, a, "call");
                      URLDownloader::call(r, self<URLWrapper>(receiver).value, std::move(callbacks));
                      return JSValueMakeUndefined(c);
                  })
        .property("string", valueType("String"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<URLWrapper>(receiver), urlClass(), "string");
                      return result(c, self<URLWrapper>(receiver).value);
                  })
        .function("toString", {}, valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver, const Arguments&) {
                      return result(c, self<URLWrapper>(receiver).value);
                  })
        .property("toObject", valueType("Object", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ensureValidTarget(r, &self<URLWrapper>(receiver), urlClass(), "toObject");
                      return result(r, c, self<URLWrapper>(receiver).toObject());
                  })
        .build();
}

} // namespace zk::Ravlet
