#pragma once
// iCalendar items as content lines (RFC 5545).
//
// VCDCalObject reads an item (or a whole calendar) line by line: folded
// lines are joined, and each line is split into its key, its parameters
// and its value; text values have their escapes resolved. VCDMutableCalObject
// writes one item from keys and typed values, folding long lines, and wraps
// it in a calendar declaration when asked.
//
// Dates: a date-time ending in "Z" is UTC; one with a TZID parameter is
// read in that time zone (libical's zone data); one without either is
// floating and read in the local time zone, as is a plain date (its
// midnight). Written date-times are UTC, written dates the local date.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

// An iCalendar duration ("P1W", "PT2H30M", "-P1D") as calendar components:
// weeks and days count in calendar days, the rest in seconds.
struct VCDDateComponents {
    int64_t weeks = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
    bool negative = false;
};

// The date plus the components: days in the local calendar (so a day is
// 23 or 25 hours across a clock change), then hours, minutes and seconds.
SystemDate dateByAddingComponents(SystemDate date, const VCDDateComponents& components);

class VCDCalObject : public Object {
public:
    explicit VCDCalObject(std::string_view text);

    // Steps to the next content line; false at the end.
    bool nextLine();
    // Back before the first line.
    void rewind() { index_ = -1; }

    const std::string& key() const;
    const std::string& value() const;
    // A parameter of the current line ("TZID", "PARTSTAT"), or none.
    std::optional<std::string> valueForModifier(std::string_view parameter) const;
    // The current value as a date; `isFullDay` tells a date without a time.
    std::optional<SystemDate> valueAsDateIsFullDay(bool* isFullDay) const;
    size_t lineCount() const { return lines_.size(); }

    // "20260105T093000Z" and back.
    static std::optional<SystemDate> zuluStringAsDate(std::string_view text);
    static std::string datetimeAsZuluString(SystemDate date);
    static std::optional<VCDDateComponents> icalDurationAsDateComponents(std::string_view text);
    // A date-time or date text with an optional time zone name, as above.
    static std::optional<SystemDate> dateFromICSString(std::string_view text, const std::optional<std::string>& tzid,
                                                       bool* isFullDay);

    struct Line {
        std::string key;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string value;
    };

private:
    std::vector<Line> lines_;
    ptrdiff_t index_ = -1;
};

class VCDMutableCalObject {
public:
    // An item of the type ("VEVENT", "VTODO"); with the declaration it is
    // wrapped in a VCALENDAR.
    VCDMutableCalObject(std::string objectType, bool includeCalendarDeclaration);

    // The key of the next line; it may carry parameters
    // ("ATTENDEE;PARTSTAT=COMPLETED"). One of the value calls writes it.
    void appendKey(std::string key);
    void stringValue(std::string_view text);  // escaped as text
    void rawValue(std::string_view text);     // as given (BEGIN, END, URIs)
    void dateValue(SystemDate date);          // ";VALUE=DATE:20260105", local date
    void datetimeValue(SystemDate date);      // UTC
    void integerValue(int64_t value);

    std::string icsString() const;
    Data icsData() const;

private:
    void writeLine(std::string line);

    std::string objectType_;
    bool declaration_;
    std::string key_;
    std::string body_;
};

} // namespace zk
