#pragma once
// The currency settings of an MS Project file from the plan's currency
// format, a sample amount such as "$1,234.56" or "1 234 kr": decimal digits,
// symbol, ISO 4217 code and where the symbol stands (0 before, 1 after,
// 2 before with a blank, 3 after with a blank). The code comes from a table
// of the symbols ICU's locales use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class MSPEMapper;

class MSPECurrencyFormatMapper {
public:
    explicit MSPECurrencyFormatMapper(MSPEMapper& mapper);
    // The same for a format text; none gives the defaults 2, "$", "USD", 0.
    explicit MSPECurrencyFormatMapper(const std::optional<std::string>& format);

    int64_t currencyDigits() const { return currencyDigits_; }
    const std::optional<std::string>& currencySymbol() const { return currencySymbol_; }
    const std::optional<std::string>& currencyCode() const { return currencyCode_; }
    int64_t currencySymbolPosition() const { return currencySymbolPosition_; }

    // The ISO code of a symbol that names one currency (or one of the few
    // shared symbols with a fixed choice); none otherwise.
    static std::optional<std::string> codeForSymbol(std::string_view symbol);

private:
    void read(const std::optional<std::string>& format);

    int64_t currencyDigits_ = 2;
    std::optional<std::string> currencySymbol_ = std::string("$");
    std::optional<std::string> currencyCode_ = std::string("USD");
    int64_t currencySymbolPosition_ = 0;
};

} // namespace zk
