#pragma once
// A request and a response of the HTTP layer, and the URL helpers that the
// sync code needs (resolving a path against a base, comparing origins).

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

struct URLRequest {
    std::string url;
    std::string httpMethod = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    Data body;
    // Seconds without progress (connecting, or no byte moving) after which
    // the request fails as timed out.
    double timeoutInterval = 60;

    // Replaces a header of the same name (names compare without case).
    void setValue(std::string_view value, std::string_view header);
    std::optional<std::string> valueForHeader(std::string_view header) const;
    void removeHeader(std::string_view header);
};

struct HTTPURLResponse {
    std::string url;  // the URL that answered (after redirects)
    long statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of a header; names compare without case, as HTTP defines.
    std::optional<std::string> valueForHeader(std::string_view header) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

// The platform's text for an HTTP status ("not found" for 404).
std::string localizedStringForStatusCode(long statusCode);

// `reference` resolved against `base` (RFC 3986); nullopt when either is not
// a URL.
std::optional<std::string> resolveURL(std::string_view base, std::string_view reference);

// Scheme, host and port (the scheme's default when none is written), in
// lower case: two URLs of the same origin share credentials.
struct URLOrigin {
    std::string scheme, host;
    long port = 0;
    bool operator==(const URLOrigin&) const = default;
};
std::optional<URLOrigin> originOfURL(std::string_view url);

// The URL's path, percent-decoded; nullopt when it is not a URL.
std::optional<std::string> pathOfURL(std::string_view url);

// A single path segment percent-encoded for a URL ("a b" -> "a%20b").
std::string percentEncodePathSegment(std::string_view segment);

} // namespace zk
