#pragma once
// Sets ICU's default locale (the user's locale as the formatters see it) for
// the life of the object and puts the previous one back.

#include <unicode/locid.h>

namespace zk::test {

class CurrentLocale {
public:
    explicit CurrentLocale(const char* identifier) : saved_(icu::Locale::getDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(identifier), status);
    }
    ~CurrentLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }
    CurrentLocale(const CurrentLocale&) = delete;
    CurrentLocale& operator=(const CurrentLocale&) = delete;

private:
    icu::Locale saved_;
};

} // namespace zk::test
