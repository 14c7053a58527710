#include "Model/Formatting/ZKTextExtensions.h"

#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <climits>

namespace zk {

namespace {

// The integer a text starts with (leading blanks, an optional sign,
// digits), saturated at the 32-bit bounds; 0 when there is none.
long long leadingLongInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return negative ? -n : n;
}

std::vector<std::string_view> dottedParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start)) {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::optional<std::string> baseNameForUniquedName(std::string_view name)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos || leadingLongInteger(name.substr(blank + 1)) <= 0)
        return std::nullopt;
    return std::string(name.substr(0, blank + 1)) + "1";
}

int comparePositionalIDStrings(std::string_view a, std::string_view b)
{
    const std::vector<std::string_view> left = dottedParts(a);
    const std::vector<std::string_view> right = dottedParts(b);
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const long long x = leadingLongInteger(left[i]);
        const long long y = leadingLongInteger(right[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

std::string currencyDisplayNameInCurrentLocale(std::string_view localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar code[8] = {};
    const std::string identifier(localeIdentifier);
    const int32_t length = ucurr_forLocale(identifier.c_str(), code, 8, &status);
    if (U_FAILURE(status) || length <= 0 || length >= 8)
        return {};
    UBool isChoiceFormat = false;
    int32_t nameLength = 0;
    status = U_ZERO_ERROR;
    const UChar* name = ucurr_getName(code, icu::Locale::getDefault().getName(), UCURR_LONG_NAME, &isChoiceFormat,
                                      &nameLength, &status);
    if (U_FAILURE(status) || !name)
        return {};
    std::string text;
    icu::UnicodeString(name, nameLength).toUTF8String(text);
    return text;
}

} // namespace zk
