#pragma once
// What URL.fetch and URL.call share with the host application.
//
// fetch downloads a URL on a worker thread (libcurl) and calls the script's
// success function with the body as Data, or its failure function with an
// Error, on the main run loop. Redirects are followed by hand so that the
// credentials of the URL go only to the origin (scheme, host and port) they
// were given for, and only to http and https.
//
// call opens a URL with x-callback parameters that lead back to this
// application under the host's urlScheme. Nothing happens until the host sets
// urlScheme. Callback ids are random, and each call's callbacks answer once:
// the first callback URL that names one of them consumes both, so a page that
// replays or guesses a callback URL cannot run the script's functions again.

#include "Ravlet/Runtime/Runtime.h"

#include <functional>
#include <optional>
#include <string>

namespace zk::Ravlet {

class URLDownloader {
public:
    static constexpr const char* urlRunPathPrefix = "/ravlet-run";
    static constexpr const char* urlPathPrefix = "/ravlet-callback";
    // Bodies beyond this size fail the download rather than fill memory.
    static constexpr size_t maximumBodySize = size_t(256) << 20;

    static const std::optional<std::string>& urlScheme();
    static void setUrlScheme(std::optional<std::string> scheme);
    // Opens a URL in another application; by default the desktop's opener
    // (xdg-open, started with an argument vector).
    static void setURLOpener(std::function<void(const std::string&)> opener);

    struct Callbacks {
        Ref<Function> success;
        Ref<Function> failure; // may be null
    };
    // Reads the success (required) and failure (optional) arguments of member.
    static Callbacks callbacks(Runtime& runtime, JSContextRef context, const std::vector<JSValueRef>& arguments,
                               const char* member);

    static void fetch(Runtime& runtime, const std::string& url, Callbacks callbacks);
    static void call(Runtime& runtime, const std::string& url, Callbacks callbacks);
    // An incoming callback URL from the host.
    static void receivedCallback(const std::string& url);
    // Drops the pending callbacks of a runtime that is closing (they could
    // never run), so that the registry holds none of its script values.
    static void forgetCallbacks(const Runtime& runtime);

    // The value of a query parameter, percent-decoded; none when absent or
    // when its escapes are no UTF-8.
    static std::optional<std::string> queryValue(const std::string& url, const std::string& name);
};

} // namespace zk::Ravlet
