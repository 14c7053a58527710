#include "Platform/Foundation/VFStringScanner.h"

#include <charconv>
#include <cmath>

namespace zk {

void VFStringScanner::setScanLocation(size_t location) { location_ = std::min(location, string_.size()); }

void VFStringScanner::setRewindMark() { marks_.push_back(location_); }

void VFStringScanner::rewindToMark()
{
    if (marks_.empty())
        return;
    location_ = marks_.back();
    marks_.pop_back();
}

void VFStringScanner::discardRewindMark()
{
    if (!marks_.empty())
        marks_.pop_back();
}

char32_t VFStringScanner::peekCharacter() const
{
    if (isAtEnd())
        return endOfData;
    size_t i = location_;
    return decodeUTF8(string_, i);
}

char32_t VFStringScanner::scanCharacter()
{
    if (isAtEnd())
        return endOfData;
    return decodeUTF8(string_, location_);
}

bool VFStringScanner::scanString(std::string_view text, bool peek)
{
    if (std::string_view(string_).substr(location_).substr(0, text.size()) != text)
        return false;
    if (!peek)
        location_ += text.size();
    return true;
}

std::string VFStringScanner::scanUpToString(std::string_view text)
{
    size_t found = text.empty() ? location_ : string_.find(text, location_);
    size_t end = found == std::string::npos ? string_.size() : found;
    std::string result = string_.substr(location_, end - location_);
    location_ = end;
    return result;
}

std::string VFStringScanner::scanUpToCharacter(char32_t c)
{
    size_t start = location_;
    while (!isAtEnd()) {
        size_t i = location_;
        if (decodeUTF8(string_, i) == c)
            break;
        location_ = i;
    }
    return string_.substr(start, location_ - start);
}

std::string VFStringScanner::scanUpToCharacterFromSet(const VFCharacterSet& set)
{
    size_t start = location_;
    while (!isAtEnd()) {
        size_t i = location_;
        if (set.characterIsMember(decodeUTF8(string_, i)))
            break;
        location_ = i;
    }
    return string_.substr(start, location_ - start);
}

size_t VFStringScanner::skipCharactersFromSet(const VFCharacterSet& set)
{
    size_t start = location_;
    while (!isAtEnd()) {
        size_t i = location_;
        if (!set.characterIsMember(decodeUTF8(string_, i)))
            break;
        location_ = i;
    }
    return location_ - start;
}

std::optional<std::string> VFStringScanner::scanCharactersFromSet(const VFCharacterSet& set)
{
    size_t start = location_;
    if (skipCharactersFromSet(set) == 0)
        return std::nullopt;
    return string_.substr(start, location_ - start);
}

void VFStringScanner::skipWhitespace()
{
    static const VFCharacterSet whitespace = VFCharacterSet::whitespaceAndNewlineCharacterSet();
    skipCharactersFromSet(whitespace);
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<int64_t> VFStringScanner::scanInteger()
{
    std::string_view s = std::string_view(string_).substr(location_);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    size_t digitsStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i == digitsStart)
        return std::nullopt;
    // Parse with the sign so that the most negative value fits.
    std::string text = (negative ? "-" : "") + std::string(s.substr(digitsStart, i - digitsStart));
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    location_ += i;
    return value;
}

std::optional<double> VFStringScanner::scanDouble()
{
    std::string_view s = std::string_view(string_).substr(location_);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t mantissaStart = i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it ("2e" is 2 and "e").
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = j;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        if (j > expDigits)
            i = j;
    }
    std::string_view number = s.substr(mantissaStart, i - mantissaStart);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        size_t e = number.find_first_of("eE");
        bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = underflow ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (mantissaStart > 0 && s[0] == '-')
        value = -value;
    location_ += i;
    return value;
}

} // namespace zk
