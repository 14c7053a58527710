#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPECurrencyFormatMapper.h"

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEMapper.h"
#include "Platform/Foundation/Unicode.h"

#include <unicode/ucurr.h>
#include <unicode/uloc.h>

#include <cstring>
#include <map>
#include <regex.h>
#include <set>

namespace zk {

namespace {

// Symbol to code, from every locale ICU knows; symbols that several
// currencies share map only by the fixed choices.
std::map<std::string, std::string> buildSymbolTable()
{
    std::map<std::string, std::set<std::string>> codes;
    int32_t count = uloc_countAvailable();
    for (int32_t index = 0; index < count; ++index) {
        const char* locale = uloc_getAvailable(index);
        UErrorCode status = U_ZERO_ERROR;
        UChar code[8] = {};
        int32_t length = ucurr_forLocale(locale, code, 8, &status);
        if (U_FAILURE(status) || length != 3)
            continue;
        UBool isChoice = false;
        int32_t symbolLength = 0;
        status = U_ZERO_ERROR;
        const UChar* symbol = ucurr_getName(code, locale, UCURR_SYMBOL_NAME, &isChoice, &symbolLength, &status);
        if (U_FAILURE(status) || !symbol || symbolLength <= 0)
            continue;
        std::string codeText = utf8FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(code), 3));
        std::string symbolText =
            utf8FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(symbol), size_t(symbolLength)));
        codes[symbolText].insert(codeText);
    }
    std::map<std::string, std::string> table;
    for (const auto& [symbol, set] : codes)
        if (set.size() == 1)
            table[symbol] = *set.begin();
    table["P"] = "BWP";
    table["$"] = "USD";
    table["kr"] = "SEK";
    table["\xEF\xBF\xA5"] = "JPY";
    return table;
}

} // namespace

std::optional<std::string> MSPECurrencyFormatMapper::codeForSymbol(std::string_view symbol)
{
    static const std::map<std::string, std::string> table = buildSymbolTable();
    auto found = table.find(std::string(symbol));
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

MSPECurrencyFormatMapper::MSPECurrencyFormatMapper(MSPEMapper& mapper)
{
    read(mspeChildText(mspeChild(mapper.zklxTOC(), "project"), "currency-format"));
}

MSPECurrencyFormatMapper::MSPECurrencyFormatMapper(const std::optional<std::string>& format) { read(format); }

void MSPECurrencyFormatMapper::read(const std::optional<std::string>& format)
{
    if (!format)
        return;
    // Sample amounts formatted by ICU hold no-break spaces where the symbol
    // stands apart from the number; they count as blanks.
    std::string sample = *format;
    for (const char* space : {"\xC2\xA0", "\xE2\x80\xAF"})
        for (size_t at = sample.find(space); at != std::string::npos; at = sample.find(space, at))
            sample.replace(at, std::strlen(space), " ");
    regex_t expression;
    if (regcomp(&expression, "([[:space:]]*)([[:digit:],]+)([.][[:digit:]]+)*([[:space:]]*)", REG_EXTENDED) != 0)
        return;
    regmatch_t groups[5];
    const bool matched = regexec(&expression, sample.c_str(), 5, groups, 0) == 0;
    regfree(&expression);
    if (!matched)
        return;
    regoff_t start = -1;
    regoff_t end = -1;
    for (int group = 1; group <= 4; ++group) {
        if (groups[group].rm_so < 0 || groups[group].rm_eo <= groups[group].rm_so)
            continue;
        if (start < 0)
            start = groups[group].rm_so;
        end = groups[group].rm_eo;
    }
    if (start < 0)
        return;
    auto length = [&](int group) {
        return groups[group].rm_so < 0 ? regoff_t(0) : groups[group].rm_eo - groups[group].rm_so;
    };
    currencyDigits_ = length(3) > 0 ? int64_t(length(3) - 1) : 0;
    const bool leadingSpace = length(1) > 0;
    const bool trailingSpace = length(4) > 0;
    std::string prefix = start > 0 ? sample.substr(0, size_t(start)) : std::string();
    std::string suffix = size_t(end) < sample.size() ? sample.substr(size_t(end)) : std::string();
    if (!prefix.empty()) {
        currencySymbol_ = prefix;
        currencyCode_ = codeForSymbol(prefix);
        currencySymbolPosition_ = leadingSpace ? 2 : 0;
    } else if (!suffix.empty()) {
        currencySymbol_ = suffix;
        currencyCode_ = codeForSymbol(suffix);
        currencySymbolPosition_ = trailingSpace ? 3 : 1;
    } else {
        currencySymbol_.reset();
        currencyCode_.reset();
        currencySymbolPosition_ = 0;
    }
}

} // namespace zk
