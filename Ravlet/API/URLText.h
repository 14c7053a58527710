#pragma once
// URL texts: the check that a text is a URL reference (absolute or
// relative), percent-encoding for query components, and compact JSON text
// of native values for URLs that carry arguments.

#include "Ravlet/Runtime/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::Ravlet {

// Whether the text is a URI reference: only characters URLs allow, every
// "%" followed by two hexadecimal digits, at most one "#", and a scheme (the
// part before the first ":" ahead of any "/", "?" or "#") made of a letter
// followed by letters, digits, "+", "-" or ".". The empty text is none.
bool isURLReference(std::string_view text);

// The scheme in lower case, or empty for a relative reference.
std::string urlScheme(std::string_view text);

// Every byte outside the characters a query component allows (unreserved
// marks, sub-delimiters, ":", "@", "/", "?") written as %XX.
std::string percentEncodedForQuery(std::string_view text);

// Compact JSON of a value: null, booleans, finite numbers, strings, arrays
// and dictionaries; none when the value holds anything else (bytes, dates,
// objects, infinities). Pretty JSON puts each element on its own line,
// indented by two blanks a level, with ": " after keys.
std::optional<std::string> jsonText(const NativeValue& value, bool pretty = false);

} // namespace zk::Ravlet
