#include "Sync/Http/URLSession.h"

#include "Platform/Foundation/RunLoop.h"

#include <curl/curl.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zk {

namespace {

// X509 verification results that name a date problem (OpenSSL's values).
constexpr long kX509CertificateNotYetValid = 9;
constexpr long kX509CertificateHasExpired = 10;

const char* descriptionOfURLError(long code)
{
    switch (code) {
    case ZKURLErrorCancelled: return "cancelled";
    case ZKURLErrorBadURL: return "The URL is not valid.";
    case ZKURLErrorTimedOut: return "The request timed out.";
    case ZKURLErrorUnsupportedURL: return "unsupported URL";
    case ZKURLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
    case ZKURLErrorCannotConnectToHost: return "Could not connect to the server.";
    case ZKURLErrorNetworkConnectionLost: return "The network connection was lost.";
    case ZKURLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
    case ZKURLErrorBadServerResponse: return "The server returned an answer that could not be read.";
    case ZKURLErrorDataLengthExceedsMaximum: return "The server's answer is larger than the allowed maximum.";
    case ZKURLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case ZKURLErrorServerCertificateHasBadDate: return "The certificate for this server has expired.";
    case ZKURLErrorServerCertificateUntrusted: return "The certificate for this server is invalid.";
    case ZKURLErrorServerCertificateNotYetValid: return "The certificate for this server is not yet valid.";
    default: return "An unknown error occurred.";
    }
}

bool isFollowedRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string trimmed(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

} // namespace

Error urlError(long code, std::string detail)
{
    Error error(ZKURLErrorDomain, code, descriptionOfURLError(code));
    if (!detail.empty())
        error.userInfo["NSDebugDescription"] = std::move(detail);
    return error;
}

void URLSessionTask::cancel()
{
    State expected = State::Running;
    if (state_.compare_exchange_strong(expected, State::Cancelling) && canceller_)
        canceller_(*this);
}

struct URLSession::Worker {
    struct Transfer {
        std::shared_ptr<URLSessionTask> task;
        URLSessionHandlers handlers;
        URLRequest request;
        std::optional<URLOrigin> originalOrigin;
        std::optional<URLOrigin> origin;
        int redirects = 0;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        Data body;
        std::vector<std::pair<std::string, std::string>> responseHeaders;
        long status = 0;
        bool responseDelivered = false;
        bool stoppedByHandler = false;
        bool tooLarge = false;
        bool usedCredentials = false;
        std::optional<URLCredential> credential;
        std::optional<std::string> trustedCertificate;
        Worker* worker = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};

        ~Transfer()
        {
            if (easy)
                curl_easy_cleanup(easy);
            curl_slist_free_all(headerList);
        }
    };

    URLSessionConfiguration configuration;
    URLSession* session = nullptr;
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> pendingStarts;
    std::vector<uint64_t> pendingCancels;
    bool stopping = false;
    std::map<uint64_t, std::unique_ptr<Transfer>> running;
    // Origins that answered with basic authentication: later requests send
    // the credential at once instead of waiting for the challenge.
    std::set<std::pair<std::string, long>> basicOrigins;

    explicit Worker(URLSessionConfiguration config, URLSession* owner)
        : configuration(std::move(config)), session(owner)
    {
        static std::once_flag globalInit;
        std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [id, transfer] : running)
            curl_multi_remove_handle(multi, transfer->easy);
        running.clear();
        curl_multi_cleanup(multi);
    }

    void enqueue(std::unique_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(mutex);
            pendingStarts.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    void cancel(uint64_t identifier)
    {
        {
            std::lock_guard lock(mutex);
            pendingCancels.push_back(identifier);
        }
        curl_multi_wakeup(multi);
    }

    void run()
    {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> starts;
            std::vector<uint64_t> cancels;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                starts.swap(pendingStarts);
                cancels.swap(pendingCancels);
            }
            for (auto& transfer : starts) {
                uint64_t id = transfer->task->taskIdentifier();
                if (transfer->task->state() == URLSessionTask::State::Cancelling)
                    continue;
                if (!configure(*transfer)) {
                    finish(std::move(transfer), CURLE_URL_MALFORMAT);
                    continue;
                }
                curl_multi_add_handle(multi, transfer->easy);
                running.emplace(id, std::move(transfer));
            }
            for (uint64_t id : cancels) {
                if (auto found = running.find(id); found != running.end()) {
                    curl_multi_remove_handle(multi, found->second->easy);
                    running.erase(found);
                }
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
                CURLcode result = message->data.result;
                curl_multi_remove_handle(multi, message->easy_handle);
                auto found = running.find(raw->task->taskIdentifier());
                std::unique_ptr<Transfer> transfer = std::move(found->second);
                running.erase(found);
                completed(std::move(transfer), result);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        size_t length = size * count;
        std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            transfer->responseHeaders.clear();
            size_t space = line.find(' ');
            transfer->status = space == std::string_view::npos ? 0 : std::strtol(data + space + 1, nullptr, 10);
            return length;
        }
        size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            transfer->responseHeaders.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        return length;
    }

    HTTPURLResponse responseOf(const Transfer& transfer) const
    {
        HTTPURLResponse response;
        char* effective = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective ? effective : transfer.request.url;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
        response.headers = transfer.responseHeaders;
        return response;
    }

    bool willFollow(const Transfer& transfer) const
    {
        if (!isFollowedRedirect(transfer.status))
            return false;
        char* location = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
        return location != nullptr;
    }

    // The response handler sees the final response once, before its body.
    bool deliverResponse(Transfer& transfer)
    {
        if (transfer.responseDelivered)
            return true;
        transfer.responseDelivered = true;
        if (transfer.handlers.response && !transfer.handlers.response(responseOf(transfer))) {
            transfer.stoppedByHandler = true;
            return false;
        }
        return true;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        size_t length = size * count;
        Worker& worker = *transfer->worker;
        if (worker.willFollow(*transfer))
            return length;  // the body of a redirect is not kept
        if (!worker.deliverResponse(*transfer))
            return 0;
        if (length > worker.configuration.maximumResponseSize - transfer->body.size()) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->body.insert(transfer->body.end(), data, data + length);
        return length;
    }

    bool configure(Transfer& transfer)
    {
        if (!transfer.easy)
            transfer.easy = curl_easy_init();
        else
            curl_easy_reset(transfer.easy);
        CURL* easy = transfer.easy;
        transfer.origin = originOfURL(transfer.request.url);
        if (!transfer.origin || (transfer.origin->scheme != "http" && transfer.origin->scheme != "https"))
            return false;
        transfer.responseHeaders.clear();
        transfer.status = 0;
        transfer.responseDelivered = false;
        transfer.body.clear();
        curl_easy_setopt(easy, CURLOPT_URL, transfer.request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Worker::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);

        const std::string& method = transfer.request.httpMethod;
        bool sendsBody = !transfer.request.body.empty() || method == "PUT" || method == "POST" ||
                         method == "PROPFIND" || method == "PROPPATCH" || method == "REPORT";
        if (method == "HEAD")
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else if (sendsBody) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             transfer.request.body.empty() ? "" : reinterpret_cast<const char*>(transfer.request.body.data()));
            if (method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());

        bool sameOrigin = transfer.originalOrigin && transfer.origin == transfer.originalOrigin;
        curl_slist_free_all(transfer.headerList);
        transfer.headerList = nullptr;
        bool hasContentType = false;
        for (const auto& [name, value] : transfer.request.headers) {
            if (!sameOrigin && strcasecmp(name.c_str(), "Authorization") == 0)
                continue;
            if (strcasecmp(name.c_str(), "Content-Type") == 0)
                hasContentType = true;
            transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
        }
        if (sendsBody && !hasContentType)
            transfer.headerList = curl_slist_append(transfer.headerList, "Content-Type:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

        transfer.usedCredentials = false;
        if (sameOrigin) {
            if (const auto& credential = transfer.credential) {
                curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user.c_str());
                curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password.c_str());
                bool basicKnown = basicOrigins.contains({transfer.origin->host, transfer.origin->port});
                curl_easy_setopt(easy, CURLOPT_HTTPAUTH, basicKnown ? CURLAUTH_BASIC : (CURLAUTH_BASIC | CURLAUTH_DIGEST));
                transfer.usedCredentials = true;
            }
        }

        double timeout = transfer.request.timeoutInterval > 0 ? transfer.request.timeoutInterval : 60;
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(timeout)));

        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (const auto& pem = transfer.trustedCertificate; pem && !pem->empty()) {
            curl_blob blob{const_cast<char*>(pem->data()), pem->size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
        session->requestsSent_.fetch_add(1);
        return true;
    }

    Error errorFor(const Transfer& transfer, CURLcode result) const
    {
        std::string detail = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
        if (transfer.tooLarge)
            return urlError(ZKURLErrorDataLengthExceedsMaximum,
                            "more than " + std::to_string(configuration.maximumResponseSize) + " bytes");
        if (transfer.stoppedByHandler)
            return urlError(ZKURLErrorCancelled);
        switch (result) {
        case CURLE_OPERATION_TIMEDOUT: return urlError(ZKURLErrorTimedOut, detail);
        case CURLE_COULDNT_RESOLVE_HOST: return urlError(ZKURLErrorCannotFindHost, detail);
        case CURLE_COULDNT_CONNECT: return urlError(ZKURLErrorCannotConnectToHost, detail);
        case CURLE_UNSUPPORTED_PROTOCOL: return urlError(ZKURLErrorUnsupportedURL, detail);
        case CURLE_URL_MALFORMAT: return urlError(ZKURLErrorBadURL, detail);
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return urlError(ZKURLErrorNetworkConnectionLost, detail);
        case CURLE_WEIRD_SERVER_REPLY: return urlError(ZKURLErrorBadServerResponse, detail);
        case CURLE_PEER_FAILED_VERIFICATION: {
            long verify = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_SSL_VERIFYRESULT, &verify);
            if (verify == kX509CertificateHasExpired)
                return urlError(ZKURLErrorServerCertificateHasBadDate, detail);
            if (verify == kX509CertificateNotYetValid)
                return urlError(ZKURLErrorServerCertificateNotYetValid, detail);
            return urlError(ZKURLErrorServerCertificateUntrusted, detail);
        }
        case CURLE_SSL_CONNECT_ERROR: return urlError(ZKURLErrorSecureConnectionFailed, detail);
        default: return urlError(ZKURLErrorUnknown, detail);
        }
    }

    void completed(std::unique_ptr<Transfer> transfer, CURLcode result)
    {
        if (transfer->task->state() == URLSessionTask::State::Cancelling)
            return;
        if (result == CURLE_OK && transfer->usedCredentials && transfer->status != 401) {
            long offered = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_HTTPAUTH_AVAIL, &offered);
            if ((offered & CURLAUTH_BASIC) && !(offered & CURLAUTH_DIGEST))
                basicOrigins.insert({transfer->origin->host, transfer->origin->port});
        }
        if (result == CURLE_OK && willFollow(*transfer)) {
            if (++transfer->redirects > configuration.maximumRedirects) {
                finish(std::move(transfer), CURLE_TOO_MANY_REDIRECTS);
                return;
            }
            char* location = nullptr;
            curl_easy_getinfo(transfer->easy, CURLINFO_REDIRECT_URL, &location);
            HTTPURLResponse redirectResponse = responseOf(*transfer);
            URLRequest next = transfer->request;
            next.url = location;
            bool toGet = (transfer->status == 303 && next.httpMethod != "HEAD") ||
                         ((transfer->status == 301 || transfer->status == 302) && next.httpMethod == "POST");
            if (toGet) {
                next.httpMethod = "GET";
                next.body.clear();
                next.removeHeader("Content-Type");
            }
            if (transfer->handlers.redirect)
                transfer->handlers.redirect(redirectResponse, next);
            transfer->request = std::move(next);
            if (!configure(*transfer)) {
                finish(std::move(transfer), CURLE_UNSUPPORTED_PROTOCOL);
                return;
            }
            curl_multi_add_handle(multi, transfer->easy);
            uint64_t id = transfer->task->taskIdentifier();
            running.emplace(id, std::move(transfer));
            return;
        }
        if (result == CURLE_OK && !deliverResponse(*transfer))
            result = CURLE_ABORTED_BY_CALLBACK;
        finish(std::move(transfer), result);
    }

    void finish(std::unique_ptr<Transfer> transfer, CURLcode result)
    {
        std::optional<HTTPURLResponse> response;
        if (transfer->easy && transfer->status > 0)
            response = responseOf(*transfer);
        std::optional<Error> error;
        if (result == CURLE_TOO_MANY_REDIRECTS)
            error = urlError(ZKURLErrorHTTPTooManyRedirects);
        else if (result != CURLE_OK)
            error = errorFor(*transfer, result);
        if (error && error->code != ZKURLErrorCancelled && result != CURLE_TOO_MANY_REDIRECTS &&
            !transfer->tooLarge)
            response.reset();  // a transport failure has no usable response
        auto task = transfer->task;
        auto completion = std::move(transfer->handlers.completion);
        auto body = std::make_shared<Data>(std::move(transfer->body));
        transfer.reset();
        RunLoop::performOnMainThread([task, completion, body, response, error] {
            URLSessionTask::State expected = URLSessionTask::State::Running;
            if (!task->state_.compare_exchange_strong(expected, URLSessionTask::State::Completed))
                return;
            if (completion)
                completion(*body, response, error);
        });
    }
};

URLSession::URLSession(URLSessionConfiguration configuration)
    : worker_(std::make_shared<Worker>(std::move(configuration), this))
{
}

URLSession::~URLSession() = default;

std::shared_ptr<URLSessionTask> URLSession::dataTask(URLRequest request, URLSessionHandlers handlers)
{
    Worker* worker = worker_.get();
    uint64_t identifier = nextIdentifier_.fetch_add(1);
    std::weak_ptr<Worker> weakWorker = worker_;
    auto task = std::make_shared<URLSessionTask>(identifier, request, [weakWorker](const URLSessionTask& t) {
        if (auto alive = weakWorker.lock())
            alive->cancel(t.taskIdentifier());
    });
    auto transfer = std::make_unique<Worker::Transfer>();
    transfer->task = task;
    transfer->handlers = std::move(handlers);
    transfer->originalOrigin = originOfURL(request.url);
    transfer->request = std::move(request);
    transfer->worker = worker;
    if (worker->configuration.credentialProvider)
        transfer->credential = worker->configuration.credentialProvider();
    if (worker->configuration.trustedCertificate)
        transfer->trustedCertificate = worker->configuration.trustedCertificate();
    worker->enqueue(std::move(transfer));
    return task;
}

} // namespace zk
