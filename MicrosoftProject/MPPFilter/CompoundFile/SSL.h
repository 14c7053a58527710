#pragma once
// Conversions between the UTF-8 strings of the filter and the wide names of
// the compound-file engine (UTF-32 code points in host order).

#include <string>
#include <string_view>

namespace zk {

class SSL {
public:
    // Invalid UTF-8 sequences become U+FFFD.
    static std::u32string wstringFromNSString(std::string_view string);
    // The characters up to the first NUL, as UTF-8; unpaired surrogates and
    // values beyond U+10FFFF become U+FFFD.
    static std::string stringWithWCharStr(std::u32string_view wide);
};

} // namespace zk
