#pragma once
// A scanner over UTF-16 text, read one unit at a time: the unit at the scan
// location is peeked and skipped; at the scan end the scanner asks for more
// data, and a scanner over one string has none. Tokens are read up to the
// delimiters of a character set; hexadecimal numbers with a bounded count
// of digits.

#include "Platform/Foundation/VFCharacterSet.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class VFCharacterScanner {
public:
    // The unit answered at the end of the data.
    static constexpr char32_t endOfData = 0xFFFFFFFF;

    virtual ~VFCharacterScanner() = default;

    size_t scanLocation() const { return scanLocation_; }
    size_t scanEnd() const { return scanEnd_; }
    void setScanLocation(size_t location) { scanLocation_ = std::min(location, scanEnd_); }
    // Called at the scan end; true when more units were made available.
    virtual bool fetchMoreData() { return false; }

    char32_t peekCharacter();
    void skipPeekedCharacter();
    char32_t readCharacter();
    bool isAtEnd() { return peekCharacter() == endOfData; }

    // The units up to (not including) a unit of the set, or to the end;
    // none when there are no such units.
    std::optional<std::u16string> readFullTokenWithDelimiterCharacterSet(const VFCharacterSet& delimiters,
                                                                         bool forceLowercase = false);
    // The same up to the next delimiter within the data available now.
    std::optional<std::u16string> readTokenFragmentWithDelimiterCharacterSet(const VFCharacterSet& delimiters);
    // At most `maximumDigits` hexadecimal digits as a value; none, without
    // moving, when the next unit is no digit.
    std::optional<uint64_t> scanHexadecimalNumberMaximumDigits(unsigned maximumDigits);
    // When the data continues with the text, moves past it (unless peek)
    // and answers true.
    bool scanString(std::u16string_view text, bool peek = false);

protected:
    // The data the scanner reads; subclasses that fetch more extend it.
    std::u16string buffer_;
    size_t scanLocation_ = 0;
    size_t scanEnd_ = 0;
};

class VFStringCharacterScanner final : public VFCharacterScanner {
public:
    explicit VFStringCharacterScanner(std::u16string string)
    {
        buffer_ = std::move(string);
        scanEnd_ = buffer_.size();
    }
};

// A one-character UTF-8 text.
std::string stringWithCharacter(char32_t character);

// A date pattern of the platform's date formatter ("yyyy-MM-dd") for a
// format with percent directives ("%Y-%m-%d"); other text is quoted.
std::string VFDateFormatStringForOldFormatString(std::string_view oldFormat);

// What the diagram model asks of a file: its kind, size and modification
// time, links followed or not. None when the file cannot be read.
struct VFFileAttributes {
    enum class Type { Regular, Directory, SymbolicLink, Other } type = Type::Other;
    uint64_t size = 0;
    double modificationTime = 0; // seconds since 1970
};
std::optional<VFFileAttributes> attributesOfItemAtPath(const std::string& path, bool traverseLink, std::string* error);

} // namespace zk
