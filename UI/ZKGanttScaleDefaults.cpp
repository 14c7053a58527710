// The default header formats of the time scales, built from the locale's
// short date and time patterns so that new installations show dates in the
// user's order and with the user's separators.

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"
#include "UI/ZKDateRangeFormatter.h"
#include "UI/ZKGanttScale.h"

#include <string_view>

namespace zk {

namespace {

constexpr std::string_view fieldLetters = "GyMdhHmsSEDFwWakKZ";
constexpr std::string_view supportedLetters = "yMdEDFwWhHkKazZm";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isFieldLetter(char c) { return fieldLetters.find(c) != std::string_view::npos; }
bool isSupported(char c) { return supportedLetters.find(c) != std::string_view::npos; }

// Reads quoted text from the opening quote at `i` into `literal`; false
// when the quote is never closed.
bool readQuoted(const std::string& pattern, size_t& i, std::string& literal)
{
    ++i;  // the opening quote
    while (true) {
        size_t close = pattern.find('\'', i);
        if (close == std::string::npos)
            return false;
        literal += pattern.substr(i, close - i);
        i = close + 1;
        if (i < pattern.size() && pattern[i] == '\'') {
            literal += '\'';
            ++i;
            continue;
        }
        return true;
    }
}

// Groups of equal consecutive letters of a run.
std::vector<std::string> groups(std::string_view run)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < run.size();) {
        size_t j = i;
        while (j < run.size() && run[j] == run[i])
            ++j;
        result.emplace_back(run.substr(i, j - i));
        i = j;
    }
    return result;
}

struct DateParse {
    std::vector<std::string> date, weekBegin, weekEnd;
    bool unsupported = false, differing = false;
};

DateParse parseDatePattern(const std::string& pattern)
{
    DateParse p;
    std::string literal;
    std::optional<std::string> lastSeparator;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '\'') {
            if (!readQuoted(pattern, i, literal)) {
                p.unsupported = true;
                break;
            }
            continue;
        }
        if (isFieldLetter(c)) {
            if (!literal.empty()) {
                std::string separator = "'" + literal + "'";
                if (lastSeparator && *lastSeparator != separator) {
                    separator = "' '";
                    p.differing = true;
                }
                for (auto* tokens : {&p.date, &p.weekBegin, &p.weekEnd})
                    tokens->push_back(separator);
                lastSeparator = separator;
                literal.clear();
            }
            size_t j = i;
            while (j < pattern.size() && isFieldLetter(pattern[j]))
                ++j;
            for (const std::string& group : groups(std::string_view(pattern).substr(i, j - i))) {
                if (!isSupported(group[0]))
                    p.unsupported = true;
                p.date.push_back(group);
                if (group[0] == 'd') {
                    p.weekBegin.push_back("%[zkf]");
                    p.weekEnd.push_back("%[zke]");
                } else if (group[0] == 'M') {
                    p.weekBegin.push_back("%[zkmmm]");
                    p.weekEnd.push_back("%[zkMMM]");
                } else {
                    p.weekBegin.push_back(group);
                    p.weekEnd.push_back(group);
                }
            }
            i = j;
            continue;
        }
        if (!isLetter(c)) {
            size_t j = i;
            while (j < pattern.size() && !isLetter(pattern[j]) && pattern[j] != '\'')
                ++j;
            literal += pattern.substr(i, j - i);
            i = j;
            continue;
        }
        p.unsupported = true;  // a letter that is no field
        break;
    }
    return p;
}

std::vector<std::string> parseTimePattern(const std::string& pattern)
{
    static const std::vector<std::string> fallback = {"kk", "':'", "mm"};
    std::vector<std::string> tokens;
    std::string literal;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '\'') {
            if (!readQuoted(pattern, i, literal))
                return fallback;
            continue;
        }
        if (isFieldLetter(c)) {
            if (!literal.empty()) {
                tokens.push_back("'" + literal + "'");
                literal.clear();
            }
            size_t j = i;
            while (j < pattern.size() && isFieldLetter(pattern[j]))
                ++j;
            for (const std::string& group : groups(std::string_view(pattern).substr(i, j - i))) {
                if (!isSupported(group[0]))
                    return fallback;
                tokens.push_back(group);
            }
            i = j;
            continue;
        }
        if (!isLetter(c)) {
            size_t j = i;
            while (j < pattern.size() && !isLetter(pattern[j]) && pattern[j] != '\'')
                ++j;
            literal += pattern.substr(i, j - i);
            i = j;
            continue;
        }
        return fallback;
    }
    return tokens;
}

} // namespace

std::map<std::string, std::vector<std::string>> defaultHeaderFormatTokens(const std::string& datePattern,
                                                                          const std::string& timePattern,
                                                                          const std::string& languageCode)
{
    DateParse p = parseDatePattern(datePattern);
    std::vector<std::string> week = p.weekBegin;
    week.push_back(" - ");
    week.insert(week.end(), p.weekEnd.begin(), p.weekEnd.end());
    // A letter that does not occur comes after every position.
    auto position = [&](char letter) {
        size_t at = datePattern.find(letter);
        return at == std::string::npos ? datePattern.size() + 1 : at;
    };
    size_t dPos = position('d'), mPos = position('M'), yPos = position('y');

    std::vector<std::string> time = parseTimePattern(timePattern);
    std::vector<std::string> day;
    if (languageCode == "zh" || languageCode == "ja")
        day = {"MMMM", "' '", "d\u65E5"};
    else if (p.unsupported)
        day = {"MMM", "' '", "d"};
    else if (p.differing)
        day = p.date;
    else if (dPos < mPos)
        day = {"d", "' '", "MMM"};
    else
        day = {"MMM", "' '", "d"};

    std::vector<std::string> weekTokens;
    if (p.unsupported)
        weekTokens = {"%[zkmmm]", "' '", "%[zkf]", "' - '", "%[zkMMM]", "' '", "%[zke]"};
    else if (p.differing)
        weekTokens = week;
    else if (dPos < mPos)
        weekTokens = {"%[zkf]", "' '", "%[zkmmm]", "' - '", "%[zke]", "' '", "%[zkMMM]"};
    else
        weekTokens = {"%[zkmmm]", "' '", "%[zkf]", "' - '", "%[zkMMM]", "' '", "%[zke]"};

    bool monthFirst = mPos < yPos;
    return {
        {"MinuteHeaderFormats", time},
        {"HourHeaderFormats", time},
        {"DayHeaderFormats", day},
        {"WeekHeaderFormats", weekTokens},
        {"MonthHeaderFormats", monthFirst ? std::vector<std::string>{"MMM", "' '", "yyyy"}
                                          : std::vector<std::string>{"yyyy", "' '", "MMM"}},
        {"QuarterHeaderFormats", monthFirst ? std::vector<std::string>{"%[zkqqq]", "' '", "yyyy"}
                                            : std::vector<std::string>{"yyyy", "' '", "%[zkqqq]"}},
        {"YearHeaderFormats", {"yyyy"}},
    };
}

void setupDefaultHeaderFormats()
{
    ValueDictionary defaults;
    for (auto& [key, tokens] : defaultHeaderFormatTokens(localeShortDatePattern(), localeShortTimePattern(), localeLanguageCode())) {
        ValueArray tokenValues;
        for (const std::string& token : tokens)
            tokenValues.emplace_back(token);
        std::string scaleName = key.substr(0, key.size() - std::string_view("HeaderFormats").size());
        defaults[key] = Value(ValueArray{Value(ValueArray{Value(scaleName), Value(std::move(tokenValues))})});
    }
    UserDefaults::standardUserDefaults().registerDefaults(defaults);
}

} // namespace zk
