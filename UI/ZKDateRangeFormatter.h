#pragma once
// The text of a header cell of a time-scaled chart from the cell's start
// date. The format mixes Unicode date-pattern text ("MMM", "' '", "d"), the
// year tokens "yy" and "yyyy" (computed here so that fiscal years count),
// and extended tokens "%[zk...]" whose first letter picks a date derived
// from the cell's (the ends of its week, its fiscal quarter, the next day
// ...) and whose length picks the width of the text.
//
// A format is parsed once into chunks; formatting runs every chunk on the
// same date and joins the texts. Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <memory>
#include <string>
#include <vector>

namespace zk {

class ZKDateRangeFormatterChunk;

class ZKDateRangeFormatter {
public:
    // The locale's short date pattern, but no chunks until a format is set:
    // such a formatter formats every date as "".
    ZKDateRangeFormatter();
    explicit ZKDateRangeFormatter(const std::string& format);
    ~ZKDateRangeFormatter();
    ZKDateRangeFormatter(const ZKDateRangeFormatter& other);
    ZKDateRangeFormatter& operator=(const ZKDateRangeFormatter& other);

    // Stores the format and rebuilds the chunks. An extended token with an
    // unknown first letter, no letters or no closing "]" stops the parse:
    // false with the error "Date Format Parsing" ("Unable to parse found
    // format: <token>"); the chunks before it stay.
    bool setFormatString(const std::string& format, Error* error = nullptr);
    const std::string& formatString() const { return formatString_; }

    std::string stringForObjectValue(SystemDate date) const;

    // The chunks in text order, as "<operation> <token>" (for tests and logs).
    std::vector<std::string> chunkDescriptions() const;

private:
    std::vector<std::unique_ptr<ZKDateRangeFormatterChunk>> formatterChunks_;
    std::string formatString_;
};

// The locale's short date and time patterns in Unicode pattern syntax, and
// its language code ("en", "zh").
std::string localeShortDatePattern();
std::string localeShortTimePattern();
std::string localeLanguageCode();

} // namespace zk
