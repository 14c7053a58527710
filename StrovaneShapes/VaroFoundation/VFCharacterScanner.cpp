#include "StrovaneShapes/VaroFoundation/VFCharacterScanner.h"

#include "Platform/Foundation/Unicode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace zk {

char32_t VFCharacterScanner::peekCharacter()
{
    if (scanLocation_ >= scanEnd_ && !fetchMoreData())
        return endOfData;
    if (scanLocation_ >= scanEnd_)
        return endOfData;
    return buffer_[scanLocation_];
}

void VFCharacterScanner::skipPeekedCharacter()
{
    if (scanLocation_ < scanEnd_)
        ++scanLocation_;
}

char32_t VFCharacterScanner::readCharacter()
{
    char32_t c = peekCharacter();
    skipPeekedCharacter();
    return c;
}

std::optional<std::u16string> VFCharacterScanner::readFullTokenWithDelimiterCharacterSet(const VFCharacterSet& delimiters,
                                                                                         bool forceLowercase)
{
    std::u16string token;
    for (char32_t c = peekCharacter(); c != endOfData && !delimiters.characterIsMember(c); c = peekCharacter()) {
        token += char16_t(forceLowercase && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        skipPeekedCharacter();
    }
    if (token.empty())
        return std::nullopt;
    return token;
}

std::optional<std::u16string> VFCharacterScanner::readTokenFragmentWithDelimiterCharacterSet(const VFCharacterSet& delimiters)
{
    if (peekCharacter() == endOfData)
        return std::nullopt;
    size_t start = scanLocation_;
    while (scanLocation_ < scanEnd_ && !delimiters.characterIsMember(buffer_[scanLocation_]))
        ++scanLocation_;
    if (scanLocation_ == start)
        return std::nullopt;
    return buffer_.substr(start, scanLocation_ - start);
}

std::optional<uint64_t> VFCharacterScanner::scanHexadecimalNumberMaximumDigits(unsigned maximumDigits)
{
    uint64_t value = 0;
    unsigned digits = 0;
    maximumDigits = std::min(maximumDigits, 16u);
    while (digits < maximumDigits) {
        char32_t c = peekCharacter();
        int digit = c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                                                      : c >= 'A' && c <= 'F'   ? int(c - 'A' + 10)
                                                                               : -1;
        if (digit < 0)
            break;
        value = value * 16 + uint64_t(digit);
        skipPeekedCharacter();
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool VFCharacterScanner::scanString(std::u16string_view text, bool peek)
{
    // The whole text must be available to compare.
    while (scanEnd_ - scanLocation_ < text.size() && fetchMoreData()) {
    }
    if (scanEnd_ - scanLocation_ < text.size() || std::u16string_view(buffer_).substr(scanLocation_, text.size()) != text)
        return false;
    if (!peek)
        scanLocation_ += text.size();
    return true;
}

std::string stringWithCharacter(char32_t character)
{
    std::string s;
    appendUTF8(s, character);
    return s;
}

std::string VFDateFormatStringForOldFormatString(std::string_view format)
{
    std::string out, literal;
    auto flush = [&] {
        if (literal.empty())
            return;
        // Letters are pattern letters unless quoted; a quote is doubled.
        bool needsQuotes = false;
        for (char c : literal)
            needsQuotes = needsQuotes || std::isalpha(static_cast<unsigned char>(c)) || c == '\'';
        if (needsQuotes) {
            out += '\'';
            for (char c : literal)
                out += c == '\'' ? std::string("''") : std::string(1, c);
            out += '\'';
        } else {
            out += literal;
        }
        literal.clear();
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            literal += format[i];
            continue;
        }
        char d = format[++i];
        const char* pattern = nullptr;
        switch (d) {
        case 'Y': pattern = "yyyy"; break;
        case 'y': pattern = "yy"; break;
        case 'm': pattern = "MM"; break;
        case 'B': pattern = "MMMM"; break;
        case 'b': pattern = "MMM"; break;
        case 'd': pattern = "dd"; break;
        case 'e': pattern = "d"; break;
        case 'j': pattern = "DDD"; break;
        case 'A': pattern = "EEEE"; break;
        case 'a': pattern = "EEE"; break;
        case 'H': pattern = "HH"; break;
        case 'I': pattern = "hh"; break;
        case 'M': pattern = "mm"; break;
        case 'S': pattern = "ss"; break;
        case 'F': pattern = "SSS"; break;
        case 'p': pattern = "a"; break;
        case 'Z': pattern = "zzz"; break;
        case 'z': pattern = "ZZZ"; break;
        case 'c': pattern = "EEE MMM d HH:mm:ss zzz yyyy"; break;
        case 'x': pattern = "yyyy-MM-dd"; break;
        case 'X': pattern = "HH:mm:ss"; break;
        case '%': literal += '%'; break;
        default: literal += '%'; literal += d; break;
        }
        if (pattern) {
            flush();
            out += pattern;
        }
    }
    flush();
    return out;
}

std::optional<VFFileAttributes> attributesOfItemAtPath(const std::string& path, bool traverseLink, std::string* error)
{
    struct stat info {};
    if ((traverseLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    VFFileAttributes attributes;
    attributes.type = S_ISREG(info.st_mode)   ? VFFileAttributes::Type::Regular
                      : S_ISDIR(info.st_mode) ? VFFileAttributes::Type::Directory
                      : S_ISLNK(info.st_mode) ? VFFileAttributes::Type::SymbolicLink
                                              : VFFileAttributes::Type::Other;
    attributes.size = uint64_t(info.st_size);
    attributes.modificationTime = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    return attributes;
}

} // namespace zk
