#include "UI/ZKDateRangeFormatter.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/Unicode.h"
#include "UI/ZKGanttScale.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cinttypes>
#include <cstdio>

namespace zk {

namespace {

icu::UnicodeString unicode(const std::string& utf8) { return icu::UnicodeString::fromUTF8(utf8); }

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string printf1(const char* format, long long value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The text for the localized format `key` (its default when the table has
// none) filled with one integer. The table's text is data: only a single
// "%d" in it is filled, anything else is shown as written.
std::string formatLocalized(const char* key, const char* fallback, long long value)
{
    std::string format = localizedString(key, "ZarvikUI");
    if (format.empty() || format == key)
        format = fallback;
    size_t at = format.find("%d");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + std::to_string(value) + format.substr(at + 2);
}

int64_t floorMod(int64_t a, int64_t b) { return ((a % b) + b) % b; }

DateComponents componentsOf(SystemDate date) { return Calendar::cachedCalendar().components(date); }

SystemDate dateFrom(const DateComponents& c, SystemDate fallback)
{
    return Calendar::cachedCalendar().dateFromComponents(c).value_or(fallback);
}

// The first day of the date's week (day of month + offset - weekday + 1,
// weekday counted from 1 = Sunday) and the last (+ 7).
SystemDate weekDay(SystemDate date, int plus)
{
    DateComponents c = componentsOf(date);
    int64_t nsWeekday = c.weekday.value_or(0) + 1;
    c.day = c.day.value_or(1) + ZKGanttScale::preferredDayOfTheWeekOffset() - nsWeekday + plus;
    c.weekday.reset();
    c.weekOfMonth.reset();
    return dateFrom(c, date);
}

SystemDate quarterMonth(SystemDate date, int plus)
{
    DateComponents c = componentsOf(date);
    int64_t m = c.month.value_or(1);
    int64_t f = ZKGanttScaleYears::fiscalYearStartingMonth();
    c.month = m - floorMod(m - f, 3) + plus;
    c.day = 1;
    c.weekday.reset();
    c.weekOfMonth.reset();
    return dateFrom(c, date);
}

SystemDate shifted(SystemDate date, int64_t years, int64_t months, int64_t day)
{
    DateComponents c = componentsOf(date);
    c.year = c.year.value_or(2001) + years;
    c.month = c.month.value_or(1) + months;
    c.day = day;
    c.weekday.reset();
    c.weekOfMonth.reset();
    return dateFrom(c, date);
}

std::string prefix(const char* pattern, size_t n) { return std::string(pattern).substr(0, std::max<size_t>(n, 0)); }

} // namespace

// The year text of a date: fiscal years are numbered by the calendar year
// in which they start or end.
std::string yearStringForDate(SystemDate date, size_t n)
{
    DateComponents c = componentsOf(date);
    int64_t y = c.year.value_or(2001), m = c.month.value_or(1);
    int64_t f = ZKGanttScaleYears::fiscalYearStartingMonth();
    bool labeledByStart = ZKGanttScaleYears::fiscalYearLabeledByStartingYear();
    if (m < f && labeledByStart)
        --y;
    else if (m >= f && f != 1 && !labeledByStart)
        ++y;
    if (n == 2)
        return printf1("%02lld", static_cast<long long>(floorMod(y, 100)));
    return printf1("%lld", static_cast<long long>(y));
}

class ZKDateRangeFormatterChunk {
public:
    enum class Operation {
        None, NextDay, EndOfWeekDay, BeginningOfWeekDayOfMonth, BeginningOfWeekMonth, EndOfWeekMonth,
        EndOfWeekDayYear, BeginningOfQuarterMonth, EndOfQuarterMonth, NextWeekOfYear, EndOfYear,
        EndOfMonthDayYear, EndOfYearDayYear, QuarterString, WeekOfQuarterString, BeginningOfWeekYearString,
        EndOfWeekYearString, NextYearString, YearString
    };

    ZKDateRangeFormatterChunk(std::string token, Operation operation) : token_(std::move(token)), operation_(operation)
    {
        if (operation_ == Operation::None)
            setPattern(token_);
    }

    static Operation operationForLetter(char letter)
    {
        switch (letter) {
        case 'D': case 'E': case 'd': return Operation::NextDay;
        case 'e': return Operation::EndOfWeekDay;
        case 'f': return Operation::BeginningOfWeekDayOfMonth;
        case 'm': return Operation::BeginningOfWeekMonth;
        case 'M': return Operation::EndOfWeekMonth;
        case 'k': return Operation::EndOfWeekDayYear;
        case 'z': return Operation::BeginningOfQuarterMonth;
        case 'Z': return Operation::EndOfQuarterMonth;
        case 'w': return Operation::NextWeekOfYear;
        case 'Y': return Operation::EndOfYear;
        case 'K': return Operation::EndOfMonthDayYear;
        case 'l': return Operation::EndOfYearDayYear;
        case 'q': return Operation::QuarterString;
        case 'W': return Operation::WeekOfQuarterString;
        case 'x': return Operation::BeginningOfWeekYearString;
        case 'X': return Operation::EndOfWeekYearString;
        case 'y': return Operation::NextYearString;
        default: return Operation::None;
        }
    }

    std::string stringForDate(SystemDate date) const
    {
        size_t n = token_.size();
        switch (operation_) {
        case Operation::None: return format(date, token_);
        case Operation::NextDay: return format(date.dateByAddingTimeInterval(86400), token_);
        case Operation::EndOfWeekDay:
            return format(weekDay(date, 7), n == 4 ? "EEEE" : n == 2 ? "dd" : n == 1 ? "d" : "EEE");
        case Operation::BeginningOfWeekDayOfMonth: return format(weekDay(date, 1), prefix("dddd", n));
        case Operation::BeginningOfWeekMonth: return format(weekDay(date, 1), prefix("MMMM", n));
        case Operation::EndOfWeekMonth: return format(weekDay(date, 7), prefix("MMMM", n));
        case Operation::EndOfWeekDayYear: return format(weekDay(date, 7), prefix("DDDD", n));
        case Operation::BeginningOfQuarterMonth: return format(quarterMonth(date, 0), prefix("MMMM", n));
        case Operation::EndOfQuarterMonth: return format(quarterMonth(date, 2), prefix("MMMM", n));
        case Operation::NextWeekOfYear: {
            SystemDate next = date.dateByAddingTimeInterval(604800);
            bool otherMonth = componentsOf(next).month != componentsOf(date).month;
            return format(next, (otherMonth ? "M/" : "") + prefix("wwww", n));
        }
        case Operation::EndOfYear:
            // Month 1, day -1 of the next year: 30 December of this one.
            return format(shifted(date, 1, 1 - componentsOf(date).month.value_or(1), -1), prefix("dddd", n));
        case Operation::EndOfMonthDayYear: return format(shifted(date, 0, 1, -1), prefix("DDDD", n));
        case Operation::EndOfYearDayYear: return format(shifted(date, 1, 0, -1), prefix("DDDD", n));
        case Operation::QuarterString: {
            int64_t month = componentsOf(date).month.value_or(1);
            long long q = floorMod(month - ZKGanttScaleYears::fiscalYearStartingMonth(), 12) / 3 + 1;
            if (n == 4)
                return formatLocalized("Quarter %d", "Quarter %d", q);
            if (n == 2)
                return formatLocalized("Double Digit Quarter", "Q%d", q);
            if (n == 1)
                return std::to_string(q);
            return formatLocalized("Abbreviated Quarter", "Qtr %d", q);
        }
        case Operation::WeekOfQuarterString: {
            const Calendar& calendar = Calendar::cachedCalendar();
            int64_t days = calendar.localDay(date) - calendar.localDay(quarterMonth(date, 0));
            return printf1(n == 2 ? "%02lld" : "%lld", static_cast<long long>(days / 7 + 1));
        }
        case Operation::BeginningOfWeekYearString: return yearStringForDate(weekDay(date, 1), n);
        case Operation::EndOfWeekYearString: return yearStringForDate(weekDay(date, 7), n);
        case Operation::NextYearString: return yearStringForDate(shifted(date, 1, 0, componentsOf(date).day.value_or(1)), n);
        case Operation::YearString: return yearStringForDate(date, n);
        }
        return {};
    }

    std::string description() const
    {
        static const char* const names[] = {
            "NULL", "nextDayForDate:", "endOfWeekDayForDate:", "beginningOfWeekDayOfMonthForDate:",
            "beginningOfWeekMonthForDate:", "endOfWeekMonthForDate:", "endOfWeekDayYearForDate:",
            "beginningOfQuarterMonthForDate:", "endOfQuarterMonthForDate:", "nextWeekOfYearForDate:",
            "endOfYearForDate:", "endOfMonthDayYearForDate:", "endOfYearDayYearForDate:", "quarterStringForDate:",
            "weekOfQuarterStringForDate:", "beginningOfWeekYearStringForDate:", "endOfWeekYearStringForDate:",
            "nextYearStringForDate:", "yearStringForDate:"};
        return std::string(names[static_cast<int>(operation_)]) + " " + token_;
    }

    const std::string& token() const { return token_; }
    Operation operation() const { return operation_; }

private:
    // The chunk's system formatter, made on first use and switched when
    // asked for another pattern (the week-of-year chunk does).
    std::string format(SystemDate date, const std::string& pattern) const
    {
        if (!formatter_ || pattern != pattern_)
            const_cast<ZKDateRangeFormatterChunk*>(this)->setPattern(pattern);
        if (!formatter_)
            return {};
        formatter_->adoptTimeZone(icu::TimeZone::createTimeZone(unicode(Calendar::cachedCalendar().timeZoneName())));
        icu::UnicodeString out;
        // ICU counts milliseconds since 1970.
        formatter_->format((date.timeIntervalSinceReferenceDate + 978307200.0) * 1000.0, out);
        return utf8(out);
    }

    void setPattern(const std::string& pattern)
    {
        pattern_ = pattern;
        UErrorCode status = U_ZERO_ERROR;
        formatter_ = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), icu::Locale::getDefault(), status);
        if (U_FAILURE(status))
            formatter_.reset();
    }

    std::string token_;
    Operation operation_;
    std::string pattern_;
    std::unique_ptr<icu::SimpleDateFormat> formatter_;
};

ZKDateRangeFormatter::ZKDateRangeFormatter() : formatString_(localeShortDatePattern()) {}

ZKDateRangeFormatter::ZKDateRangeFormatter(const std::string& format) { setFormatString(format); }

ZKDateRangeFormatter::~ZKDateRangeFormatter() = default;

ZKDateRangeFormatter::ZKDateRangeFormatter(const ZKDateRangeFormatter& other) { setFormatString(other.formatString_); }

ZKDateRangeFormatter& ZKDateRangeFormatter::operator=(const ZKDateRangeFormatter& other)
{
    if (this != &other)
        setFormatString(other.formatString_);
    return *this;
}

bool ZKDateRangeFormatter::setFormatString(const std::string& format, Error* error)
{
    using Chunk = ZKDateRangeFormatterChunk;
    formatString_ = format;
    formatterChunks_.clear();
    const std::string& f = formatString_;
    size_t b = 0;
    while (b < f.size()) {
        size_t extended = f.find("%[zk", b);
        size_t year = f.find("yy", b);
        bool yearFirst = year != std::string::npos && (extended == std::string::npos || year < extended);
        size_t start = yearFirst ? year : (extended == std::string::npos ? f.size() : extended);
        if (start > b)
            formatterChunks_.push_back(std::make_unique<Chunk>(f.substr(b, start - b), Chunk::Operation::None));
        if (yearFirst) {
            bool four = f.compare(year + 2, 2, "yy") == 0;
            formatterChunks_.push_back(std::make_unique<Chunk>(four ? "yyyy" : "yy", Chunk::Operation::YearString));
            b = year + (four ? 4 : 2);
            continue;
        }
        if (extended == std::string::npos)
            break;
        size_t close = f.find(']', extended + 4);
        std::string token = close == std::string::npos ? f.substr(extended + 4) : f.substr(extended + 4, close - extended - 4);
        Chunk::Operation operation = token.empty() ? Chunk::Operation::None : Chunk::operationForLetter(token[0]);
        if (close == std::string::npos || operation == Chunk::Operation::None) {
            if (error)
                *error = Error("Date Format Parsing", 0, "Unable to parse found format: " + token);
            return false;
        }
        formatterChunks_.push_back(std::make_unique<Chunk>(token, operation));
        b = close + 1;
    }
    return true;
}

std::string ZKDateRangeFormatter::stringForObjectValue(SystemDate date) const
{
    std::string text;
    for (const auto& chunk : formatterChunks_)
        text += chunk->stringForDate(date);
    return text;
}

std::vector<std::string> ZKDateRangeFormatter::chunkDescriptions() const
{
    std::vector<std::string> result;
    for (const auto& chunk : formatterChunks_)
        result.push_back(chunk->description());
    return result;
}

namespace {
std::string localePattern(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return utf8(pattern);
}
} // namespace

std::string localeShortDatePattern() { return localePattern(icu::DateFormat::kShort, icu::DateFormat::kNone); }
std::string localeShortTimePattern() { return localePattern(icu::DateFormat::kNone, icu::DateFormat::kShort); }
std::string localeLanguageCode() { return icu::Locale::getDefault().getLanguage(); }

} // namespace zk
