#pragma once
// The one place where text moves between UTF-8 (the model's strings) and
// UTF-16 (script strings, text storage, file formats that count in 16-bit
// units). Malformed input never stops a conversion: a bad sequence becomes
// U+FFFD, so a conversion always gives well-formed output.

#include <string>
#include <string_view>

namespace zk {

// Decodes one UTF-8 character at s[i], advancing i; U+FFFD for a malformed
// sequence (one byte consumed).
char32_t decodeUTF8(std::string_view s, size_t& i);
// Appends a code point as UTF-8; surrogates and values past U+10FFFF
// become U+FFFD.
void appendUTF8(std::string& out, char32_t c);
// Whether the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing past U+10FFFF.
bool isValidUTF8(std::string_view s);

// Appends a code point as one or two UTF-16 units; surrogates and values
// past U+10FFFF become U+FFFD.
void appendUTF16(std::u16string& out, char32_t c);
// UTF-8 to UTF-16 and back; malformed sequences and unpaired surrogates
// become U+FFFD.
std::u16string utf16FromUTF8(std::string_view text);
std::string utf8FromUTF16(std::u16string_view text);

} // namespace zk
