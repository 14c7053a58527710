#pragma once
// Date texts of fixed patterns, in the POSIX locale with ASCII digits and the
// Gregorian calendar, so archived texts read the same for every user.
//
// Pattern letters: "yyyy" (four-digit year), "MM" (month 01-12), "dd" (day
// of the month), "HH" (hour 00-23), "h" (hour 1-12, no padding), "hh" (hour
// 01-12), "mm" (minute), "ss" (second); any other character that is not a
// letter stands for itself. Patterns with other letters are not valid
// (isValid() false): they format to "" and parse to nullopt. The patterns in
// use: "yyyyMMdd", "yyyyMMddHHmmss", "yyyyMMddHHmm", "h:mm".
//
// Parsing is strict: the text must have exactly the pattern's length and
// shape, digits where the pattern has fields, and every field in range
// (30 February fails). Fields the pattern lacks default to 1 January 2001,
// 00:00:00; a 12-hour field without a day period reads as before noon. A
// parsed wall time that a clock change skips moves forward by the gap; a
// repeated one takes its earlier occurrence (Calendar's default policy).

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class DateFormatter {
public:
    // Without a calendar the formatter uses Calendar::cachedCalendar() at
    // each call, so it follows changes of the shared zone.
    explicit DateFormatter(std::string_view pattern, std::optional<Calendar> calendar = std::nullopt);

    bool isValid() const { return valid_; }
    const std::string& pattern() const { return pattern_; }

    std::string stringFromDate(SystemDate date) const;
    std::optional<SystemDate> dateFromString(std::string_view text) const;

private:
    enum class Field { Literal, Year4, Month2, Day2, Hour24, Hour12, Hour12Padded, Minute2, Second2 };
    struct Token {
        Field field;
        char literal;
    };

    const Calendar& calendar() const;

    std::string pattern_;
    std::optional<Calendar> calendar_;
    std::vector<Token> tokens_;
    bool valid_ = true;
};

// The description text of an instant, in UTC: "2001-01-01 00:00:00 +0000".
std::string systemDateDescription(SystemDate date);

} // namespace zk
