#pragma once
// UTF-8 and UTF-16 conversions at the seam where formula ranges count UTF-16
// code units. Malformed UTF-8 becomes U+FFFD, one unit per bad byte, and
// unpaired surrogates become U+FFFD too, so every input converts.

#include <string>
#include <string_view>

namespace zk {

std::u16string vcUTF16FromUTF8(std::string_view text);
std::string vcUTF8FromUTF16(std::u16string_view text);

} // namespace zk
