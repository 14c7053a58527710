#pragma once
// Data requests over libcurl. One session keeps one worker thread that runs
// all of its transfers through a curl multi handle (so connections to a
// server are reused across requests); completions come back on the main
// loop.
//
// What callers rely on:
// - The completion runs on the main thread, once, with the whole body, the
//   final response (after redirects) and the error or none. HTTP failure
//   statuses are not errors here.
// - A task cancelled before its completion has run never calls back, even
//   when the transfer had already ended.
// - Redirects are followed (http and https only, at most ten). Credentials
//   and an "Authorization" header go only to the origin of the original
//   request, never to another host a redirect leads to.
// - A body larger than the session's maximum is not read into memory: the
//   request fails with ZKURLErrorDataLengthExceedsMaximum.
// - Authentication challenges (basic, digest) are answered once per request
//   with the credential the provider gives at that moment; a second 401
//   reaches the caller as a response.
// - Server certificates are checked against the system's authorities, and
//   in addition against the one certificate the session was told to trust
//   (an exception accepted for one account); host names and dates are
//   always checked.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Sync/Http/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zk {

inline constexpr const char* ZKURLErrorDomain = "NSURLErrorDomain";
enum ZKURLErrorCode : long {
    ZKURLErrorUnknown = -1,
    ZKURLErrorCancelled = -999,
    ZKURLErrorBadURL = -1000,
    ZKURLErrorTimedOut = -1001,
    ZKURLErrorUnsupportedURL = -1002,
    ZKURLErrorCannotFindHost = -1003,
    ZKURLErrorCannotConnectToHost = -1004,
    ZKURLErrorNetworkConnectionLost = -1005,
    ZKURLErrorHTTPTooManyRedirects = -1007,
    ZKURLErrorBadServerResponse = -1011,
    ZKURLErrorDataLengthExceedsMaximum = -1103,
    ZKURLErrorSecureConnectionFailed = -1200,
    ZKURLErrorServerCertificateHasBadDate = -1201,
    ZKURLErrorServerCertificateUntrusted = -1202,
    ZKURLErrorServerCertificateNotYetValid = -1204,
};

struct URLCredential {
    std::string user;
    std::string password;
};

struct URLSessionConfiguration {
    // Both asked on the calling thread when a request is made. The
    // credential answers the server's authentication challenges for that
    // request.
    std::function<std::optional<URLCredential>()> credentialProvider;
    // A PEM certificate that is trusted besides the system's authorities,
    // or none.
    std::function<std::optional<std::string>()> trustedCertificate;
    size_t maximumResponseSize = size_t(512) * 1024 * 1024;
    int maximumRedirects = 10;
};

class URLSessionTask {
public:
    enum class State { Running, Cancelling, Completed };

    uint64_t taskIdentifier() const { return identifier_; }
    State state() const { return state_.load(); }
    const URLRequest& originalRequest() const { return request_; }
    // From the main thread: the completion will not be called.
    void cancel();

    URLSessionTask(uint64_t identifier, URLRequest request, std::function<void(const URLSessionTask&)> canceller)
        : identifier_(identifier), request_(std::move(request)), canceller_(std::move(canceller))
    {
    }

private:
    friend class URLSession;
    uint64_t identifier_;
    URLRequest request_;
    std::function<void(const URLSessionTask&)> canceller_;
    std::atomic<State> state_{State::Running};
};

struct URLSessionHandlers {
    using Completion = std::function<void(const Data&, const std::optional<HTTPURLResponse>&,
                                          const std::optional<Error>&)>;
    Completion completion;
    // On the worker thread when the final response's headers have arrived;
    // false stops the transfer (the completion gets a cancellation error).
    std::function<bool(const HTTPURLResponse&)> response;
    // On the worker thread before a redirect is followed.
    std::function<void(const HTTPURLResponse&, const URLRequest&)> redirect;
};

class URLSession {
public:
    explicit URLSession(URLSessionConfiguration configuration);
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // Starts the request at once.
    std::shared_ptr<URLSessionTask> dataTask(URLRequest request, URLSessionHandlers handlers);

    // Requests sent by this session, redirects and authentication rounds
    // included (for tests and benchmarks).
    uint64_t requestsSent() const { return requestsSent_.load(); }

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
    std::atomic<uint64_t> requestsSent_{0};
    std::atomic<uint64_t> nextIdentifier_{1};
};

// A transport error of the domain, with the platform's description.
Error urlError(long code, std::string detail = {});

} // namespace zk
