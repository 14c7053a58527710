#include "Ravlet/API/HTTPClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zk::Ravlet {

namespace {

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

struct CurlURL {
    CURLU* u = curl_url();
    ~CurlURL() { curl_url_cleanup(u); }
    std::string part(CURLUPart which, unsigned flags = 0) const
    {
        char* text = nullptr;
        if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text)
            return {};
        std::string s(text);
        curl_free(text);
        return s;
    }
};

std::optional<Origin> originOf(const std::string& url)
{
    CurlURL u;
    if (curl_url_set(u.u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return Origin{u.part(CURLUPART_SCHEME), u.part(CURLUPART_HOST), u.part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

// The URL without its user name and password.
std::string withoutCredentials(const std::string& url)
{
    CurlURL u;
    if (curl_url_set(u.u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return url;
    curl_url_set(u.u, CURLUPART_USER, nullptr, 0);
    curl_url_set(u.u, CURLUPART_PASSWORD, nullptr, 0);
    return u.part(CURLUPART_URL);
}

struct Body {
    zk::Data bytes;
    size_t limit;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    size_t n = size * count;
    if (n > body->limit - body->bytes.size()) {
        body->tooLarge = true;
        return 0;
    }
    body->bytes.insert(body->bytes.end(), data, data + n);
    return n;
}

void initializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::variant<zk::Data, DownloadFailure> downloadURL(const std::string& url, size_t maximumBodySize)
{
    initializeOnce();
    std::optional<Origin> origin = originOf(url);
    if (!origin)
        return DownloadFailure{"The URL \"" + url + "\" is not supported."};
    if (origin->scheme != "http" && origin->scheme != "https" && origin->scheme != "file")
        return DownloadFailure{"The URL scheme \"" + origin->scheme + "\" is not supported."};

    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return DownloadFailure{"The download could not be started."};
    std::string current = url;
    for (int hop = 0; hop <= 20; ++hop) {
        Body body{{}, maximumBodySize};
        char errorText[CURL_ERROR_SIZE] = "";
        curl_easy_reset(curl.get());
        curl_easy_setopt(curl.get(), CURLOPT_URL, current.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, hop == 0 ? "http,https,file" : "http,https");
        // Redirects are followed below, where their credentials are decided.
        curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maximumBodySize));
        CURLcode code = curl_easy_perform(curl.get());
        if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return DownloadFailure{"The download is larger than " + std::to_string(maximumBodySize) + " bytes."};
        if (code != CURLE_OK)
            return DownloadFailure{*errorText ? std::string(errorText) : std::string(curl_easy_strerror(code))};
        long status = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status >= 400 || !location)
            return std::move(body.bytes);
        std::string next = location;
        std::optional<Origin> nextOrigin = originOf(next);
        if (!nextOrigin || (nextOrigin->scheme != "http" && nextOrigin->scheme != "https"))
            return DownloadFailure{"The server redirected to an unsupported URL."};
        // Credentials stay with the origin they were given for.
        if (!(*nextOrigin == *origin))
            next = withoutCredentials(next);
        current = next;
    }
    return DownloadFailure{"The server redirected too many times."};
}

} // namespace zk::Ravlet
