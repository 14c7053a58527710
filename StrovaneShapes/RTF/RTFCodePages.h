#pragma once
// The string encodings that RTF font character sets select, as the
// encoding numbers the reader keeps (Windows code pages 0x05xx, DOS code
// pages 0x04xx, Shift JIS 0x0A01, Mac Roman 0 and Mac Symbol 33), and the
// conversion of the bytes of hexadecimal escapes to text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

inline constexpr uint32_t RTFEncodingWindowsLatin1 = 0x0500;

// The encoding of an RTF character set number (\fcharset).
uint32_t rtfEncodingForCharacterSet(int32_t characterSet);

// The UTF-8 text of the bytes in that encoding, or nothing when they do
// not convert (an unknown encoding, an incomplete or invalid sequence).
std::optional<std::string> rtfDecodeBytes(std::string_view bytes, uint32_t encoding);

} // namespace zk
