#include "StrovaneShapes/RTF/RTFCodePages.h"

#include "Platform/Foundation/Unicode.h"

#include <cerrno>
#include <iconv.h>

namespace zk {

uint32_t rtfEncodingForCharacterSet(int32_t characterSet)
{
    switch (characterSet) {
    case 2: return 33;       // Mac Symbol
    case 77: return 0;       // Mac Roman
    case 128: return 0x0A01; // Shift JIS
    case 129: return 0x0422; // DOS Korean
    case 130: return 0x0510; // Windows Korean Johab
    case 134: return 0x0421; // DOS Simplified Chinese
    case 136: return 0x0423; // DOS Traditional Chinese
    case 161: return 0x0503; // Windows Greek
    case 162: return 0x0504; // Windows Latin 5
    case 163: return 0x0508; // Windows Vietnamese
    case 177: return 0x0505; // Windows Hebrew
    case 178: return 0x0506; // Windows Arabic
    case 186: return 0x0507; // Windows Baltic
    case 204: return 0x0502; // Windows Cyrillic
    case 222: return 0x041D; // DOS Thai
    case 238: return 0x0501; // Windows Latin 2
    default: return RTFEncodingWindowsLatin1;
    }
}

namespace {

const char* iconvName(uint32_t encoding)
{
    switch (encoding) {
    case 0: return "MACINTOSH";
    case 0x0500: return "CP1252";
    case 0x0501: return "CP1250";
    case 0x0502: return "CP1251";
    case 0x0503: return "CP1253";
    case 0x0504: return "CP1254";
    case 0x0505: return "CP1255";
    case 0x0506: return "CP1256";
    case 0x0507: return "CP1257";
    case 0x0508: return "CP1258";
    case 0x0A01: return "SHIFT_JIS";
    case 0x0422: return "CP949";
    case 0x0510: return "JOHAB";
    case 0x0421: return "CP936";
    case 0x0423: return "CP950";
    case 0x041D: return "CP874";
    default: return nullptr;
    }
}

// The Symbol font's characters from 0x20 to 0x7E (Greek letters and
// mathematical signs in the places of the Latin ones); the upper half is
// not decoded.
std::optional<std::string> decodeSymbol(std::string_view bytes)
{
    static const char16_t lower[95] = {
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
        0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
        0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6,
        0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3,
        0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5,
        0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
        0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6,
        0x007B, 0x007C, 0x007D, 0x223C,
    };
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x20 || b > 0x7E)
            return std::nullopt;
        appendUTF8(out, lower[b - 0x20]);
    }
    return out;
}

} // namespace

std::optional<std::string> rtfDecodeBytes(std::string_view bytes, uint32_t encoding)
{
    if (encoding == 33)
        return decodeSymbol(bytes);
    const char* name = iconvName(encoding);
    if (!name || bytes.empty())
        return std::nullopt;
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string input(bytes);
    char out[64];
    char* in = input.data();
    size_t inLeft = input.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    bool complete = result != size_t(-1) && inLeft == 0;
    if (complete) {
        // Flush any pending shift state.
        complete = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    }
    iconv_close(cd);
    if (!complete || outPtr == out)
        return std::nullopt;
    return std::string(out, outPtr);
}

} // namespace zk
