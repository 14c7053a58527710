#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding) without line breaks.

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

std::string base64EncodedString(const Data& data);
std::string base64EncodedString(std::string_view bytes);

// Strict: the text must consist of whole four-character groups of the
// alphabet, padded with "=" only at the end and with zero unused bits.
// Anything else gives nullopt.
std::optional<Data> base64DecodedData(std::string_view text);

// Lenient: as strict, but skips ASCII whitespace (blank, tab, line breaks)
// anywhere and accepts a missing final padding.
std::optional<Data> base64DecodedDataIgnoringWhitespace(std::string_view text);

} // namespace zk
