#include "Sync/Http/URLRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace zk {

namespace {

bool sameHeaderName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> headerValue(const std::vector<std::pair<std::string, std::string>>& headers,
                                       std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (sameHeaderName(key, name))
            return value;
    return std::nullopt;
}

struct CurlURL {
    CURLU* handle = curl_url();
    CurlURL() = default;
    CurlURL(const CurlURL&) = delete;
    CurlURL& operator=(const CurlURL&) = delete;
    ~CurlURL() { curl_url_cleanup(handle); }
    bool set(std::string_view url)
    {
        return curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK;
    }
    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const
    {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        std::string out(text);
        curl_free(text);
        return out;
    }
};

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void URLRequest::setValue(std::string_view value, std::string_view header)
{
    removeHeader(header);
    headers.emplace_back(std::string(header), std::string(value));
}

std::optional<std::string> URLRequest::valueForHeader(std::string_view header) const
{
    return headerValue(headers, header);
}

void URLRequest::removeHeader(std::string_view header)
{
    std::erase_if(headers, [&](const auto& entry) { return sameHeaderName(entry.first, header); });
}

std::optional<std::string> HTTPURLResponse::valueForHeader(std::string_view header) const
{
    return headerValue(headers, header);
}

std::string localizedStringForStatusCode(long statusCode)
{
    static const std::map<long, const char*> texts{
        {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
        {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"}, {206, "partial content"},
        {207, "multi-status"}, {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"},
        {303, "see other"}, {304, "unmodified"}, {305, "needs proxy"}, {307, "temporarily redirected"},
        {308, "permanently redirected"}, {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"},
        {403, "forbidden"}, {404, "not found"}, {405, "method not allowed"}, {406, "unacceptable"},
        {407, "proxy authentication required"}, {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"},
        {411, "length required"}, {412, "precondition failed"}, {413, "request too large"},
        {414, "requested URL too long"}, {415, "unsupported media type"}, {423, "locked"},
        {424, "failed dependency"}, {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"},
        {503, "service unavailable"}, {504, "gateway timed out"}, {505, "unsupported version"},
        {507, "insufficient storage"}};
    if (auto found = texts.find(statusCode); found != texts.end())
        return found->second;
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    if (statusCode >= 500 && statusCode < 600)
        return "server error";
    return "unknown status code";
}

std::optional<std::string> resolveURL(std::string_view base, std::string_view reference)
{
    CurlURL url;
    if (!url.set(base))
        return std::nullopt;
    // curl_url_set with a base already set resolves a relative reference.
    if (curl_url_set(url.handle, CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return url.part(CURLUPART_URL);
}

std::optional<URLOrigin> originOfURL(std::string_view text)
{
    CurlURL url;
    if (!url.set(text))
        return std::nullopt;
    auto scheme = url.part(CURLUPART_SCHEME);
    auto host = url.part(CURLUPART_HOST);
    auto port = url.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port)
        return std::nullopt;
    return URLOrigin{lowercased(*scheme), lowercased(*host), std::strtol(port->c_str(), nullptr, 10)};
}

std::optional<std::string> pathOfURL(std::string_view text)
{
    CurlURL url;
    if (!url.set(text))
        return std::nullopt;
    return url.part(CURLUPART_PATH, CURLU_URLDECODE);
}

std::string percentEncodePathSegment(std::string_view segment)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace zk
