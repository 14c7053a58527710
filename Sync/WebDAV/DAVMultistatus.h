#pragma once
// Reading the multi-status answer of a PROPFIND. The XML reader neither
// loads external entities nor reaches the network, and element names are
// compared by their local names ("response", not "D:response").

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

struct DAVPropstat {
    std::string status;      // "HTTP/1.1 200 OK"
    Ref<VFXMLElement> prop;  // may be null
    bool isSuccess() const { return status == "HTTP/1.1 200 OK"; }
};

struct DAVResponse {
    std::string href;
    std::vector<DAVPropstat> propstats;

    // The first child of the first propstat's "prop" with the name.
    Ref<VFXMLElement> firstProperty(std::string_view name) const;
};

// The "response" children of the root, in document order; nullopt (with the
// reason) for data that is not XML.
std::optional<std::vector<DAVResponse>> parseMultistatus(const Data& data, Error* error);

// The status text of the first property the server did not store, from a
// PROPPATCH answer (a 207 whose propstats are not all "200 OK"); none when
// every property was stored.
std::optional<std::string> firstRefusedPropertyStatus(const Data& proppatchAnswer);

// The last path component of a URL or href, without a trailing slash, a
// query or a fragment ("/dav/a.zklr/" gives "a.zklr"); still encoded.
std::string lastPathComponent(std::string_view path);
// Whether a file name ends in "." and the extension, with something before.
bool hasPathExtension(std::string_view name, std::string_view extension);
// The name without its last extension ("a.zklr" gives "a").
std::string deletingPathExtension(std::string_view name);

// The text of the first child element with the name, or none.
std::optional<std::string> textOfChild(const Ref<VFXMLElement>& element, std::string_view name);

} // namespace zk
