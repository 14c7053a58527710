#include "Ravlet/API/URLDownloader.h"

#include "Ravlet/API/Binding.h"
#include "Ravlet/API/HTTPClient.h"
#include "Ravlet/API/URLText.h"
#include "Ravlet/API/URLWrapper.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"

#include <JavaScriptCore/JavaScript.h>

#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zk::Ravlet {

using namespace binding;

namespace {

std::optional<std::string>& scheme()
{
    static std::optional<std::string> s;
    return s;
}

void openWithDesktop(const std::string& url)
{
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
}

std::function<void(const std::string&)>& opener()
{
    static std::function<void(const std::string&)> o = openWithDesktop;
    return o;
}

// One pending x-callback function; both callbacks of one call share a group
// and leave the registry together.
struct XCallbackFunction {
    Weak<Runtime> runtime;
    Ref<Function> function;
    bool isError = false;
    std::string siblingId;
};

// Main thread only.
std::map<std::string, XCallbackFunction>& pendingCallbacks()
{
    static std::map<std::string, XCallbackFunction> callbacks;
    return callbacks;
}

// A version 4 UUID from the system's random source: ids that a web page
// cannot guess.
std::string randomUUID()
{
    std::random_device device;
    uint8_t bytes[16];
    for (size_t i = 0; i < 16; i += 4) {
        uint32_t r = device();
        for (size_t k = 0; k < 4; ++k)
            bytes[i + k] = uint8_t(r >> (8 * k));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += '-';
        s += hex[bytes[i] >> 4];
        s += hex[bytes[i] & 15];
    }
    return s;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const std::optional<std::string>& URLDownloader::urlScheme() { return scheme(); }

void URLDownloader::setUrlScheme(std::optional<std::string> s) { scheme() = std::move(s); }

void URLDownloader::setURLOpener(std::function<void(const std::string&)> o) { opener() = std::move(o); }

URLDownloader::Callbacks URLDownloader::callbacks(Runtime& r, JSContextRef c, const std::vector<JSValueRef>& a,
                                                  const char* member)
{
    const ScriptClass& url = URLWrapper::classInfo();
    Callbacks callbacks;
    callbacks.success = functionValue(r, c, argument(a, 0, c), false, argumentContext(r, url, member, "success", 0));
    callbacks.failure = functionValue(r, c, argument(a, 1, c), true, argumentContext(r, url, member, "failure", 1));
    return callbacks;
}

void URLDownloader::fetch(Runtime& runtime, const std::string& url, Callbacks callbacks)
{
    Ref<AsyncInvocation> invocation = runtime.beginAsyncInvocation();
    // The worker touches only the URL and its result; it hands the script
    // objects on to the main loop unused, so that they are released there,
    // where the runtime lives.
    std::thread([invocation = std::move(invocation), url, callbacks = std::move(callbacks)]() mutable {
        std::variant<zk::Data, DownloadFailure> outcome = downloadURL(url, maximumBodySize);
        RunLoop::main().post([invocation = std::move(invocation), callbacks = std::move(callbacks),
                              outcome = std::move(outcome)] {
            if (auto* failure = std::get_if<DownloadFailure>(&outcome)) {
                invocation->complete(callbacks.failure, [&]() -> std::optional<std::vector<NativeValue>> {
                    Ref<Runtime> runtime = invocation->runtime();
                    if (!runtime)
                        return std::nullopt;
                    // Without a failure function the invocation still ends.
                    if (!callbacks.failure)
                        return std::vector<NativeValue>{};
                    ErrorResultValue error = runtime->error(Runtime::ErrorKind::generic, failure->description);
                    return std::vector<NativeValue>{NativeValue(Ref<zk::Object>(error.scriptValue()))};
                });
                return;
            }
            invocation->complete(callbacks.success, [&]() -> std::optional<std::vector<NativeValue>> {
                return std::vector<NativeValue>{NativeValue(std::get<zk::Data>(outcome))};
            });
        });
    }).detach();
}

void URLDownloader::call(Runtime& runtime, const std::string& url, Callbacks callbacks)
{
    if (!scheme())
        return;
    std::string text = url + (url.find('?') == std::string::npos ? "?" : "&");
    auto callbackURL = [](const std::string& id) {
        return *scheme() + "://" + loopbackHostName + urlPathPrefix + "?id=" + id;
    };
    std::string successId = randomUUID();
    std::string failureId = callbacks.failure ? randomUUID() : std::string();
    pendingCallbacks()[successId] = {Weak<Runtime>(&runtime), callbacks.success, false, failureId};
    text += "x-success=" + percentEncodedForQuery(callbackURL(successId));
    if (callbacks.failure) {
        pendingCallbacks()[failureId] = {Weak<Runtime>(&runtime), callbacks.failure, true, successId};
        text += "&x-error=" + percentEncodedForQuery(callbackURL(failureId));
    }
    if (isURLReference(text) && opener())
        opener()(text);
}

std::optional<std::string> URLDownloader::queryValue(const std::string& url, const std::string& name)
{
    size_t q = url.find('?');
    if (q == std::string::npos)
        return std::nullopt;
    std::string query = url.substr(q + 1, url.find('#', q) == std::string::npos ? std::string::npos : url.find('#', q) - q - 1);
    size_t start;
    if (size_t p = query.find("&" + name + "="); p != std::string::npos)
        start = p + name.size() + 2;
    else if (query.compare(0, name.size() + 1, name + "=") == 0)
        start = name.size() + 1;
    else
        return std::nullopt;
    size_t end = query.find('&', start);
    std::string raw = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            value += raw[i];
            continue;
        }
        if (i + 2 >= raw.size() || hexValue(raw[i + 1]) < 0 || hexValue(raw[i + 2]) < 0)
            return std::nullopt;
        value += char(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
        i += 2;
    }
    if (!isValidUTF8(value))
        return std::nullopt;
    return value;
}

void URLDownloader::forgetCallbacks(const Runtime& runtime)
{
    std::erase_if(pendingCallbacks(), [&](const auto& entry) {
        Ref<Runtime> owner = entry.second.runtime.lock();
        return !owner || owner.get() == &runtime;
    });
}

void URLDownloader::receivedCallback(const std::string& url)
{
    std::optional<std::string> id = queryValue(url, "id");
    if (!id)
        return;
    auto it = pendingCallbacks().find(*id);
    if (it == pendingCallbacks().end())
        return;
    XCallbackFunction entry = it->second;
    pendingCallbacks().erase(it);
    if (!entry.siblingId.empty())
        pendingCallbacks().erase(entry.siblingId);
    Ref<Runtime> runtime = entry.runtime.lock();
    if (!runtime || !runtime->isValid() || !entry.function)
        return;
    try {
        runtime->withScriptInvocation("URLDownloader/receivedCallback", [&](JSGlobalContextRef context) {
            std::vector<NativeValue> arguments;
            if (entry.isError) {
                if (std::optional<std::string> message = queryValue(url, "errorMessage"))
                    arguments.emplace_back(*message);
            } else if (std::optional<std::string> result = queryValue(url, "result")) {
                JSString json(*result);
                JSValueRef parsed = JSValueMakeFromJSONString(context, json.get());
                if (parsed)
                    arguments.emplace_back(Ref<zk::Object>(make<Value>(*runtime, parsed)));
                else
                    arguments.emplace_back(*result);
            }
            entry.function->invoke(*runtime, nullptr, arguments);
        });
    } catch (const ErrorResultValue&) {
        // The callback's own errors go nowhere: nobody waits for its answer.
    }
}

} // namespace zk::Ravlet
