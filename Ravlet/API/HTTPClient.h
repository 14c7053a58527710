#pragma once
// Blocking GET of an http, https or file URL over libcurl, for the script
// URL class's fetch. The body comes back whatever the HTTP status.

#include "Platform/Foundation/Value.h"

#include <string>
#include <variant>

namespace zk::Ravlet {

struct DownloadFailure {
    std::string description;
};

// At most `maximumBodySize` bytes; at most 20 redirects, each to http or
// https. The URL's user name and password go only to its own origin.
std::variant<zk::Data, DownloadFailure> downloadURL(const std::string& url, size_t maximumBodySize);

} // namespace zk::Ravlet
