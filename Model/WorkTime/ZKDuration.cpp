#include "Model/WorkTime/ZKDuration.h"

#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// 2^63: the first magnitude that no longer fits a signed 64-bit count.
constexpr double twoToThe63 = 9223372036854775808.0;

// A count truncated toward zero, or none when it is not finite or does not
// fit 64 bits (the most negative value is refused too, so that every count
// can be negated).
std::optional<int64_t> truncatedCount(double value)
{
    if (!std::isfinite(value) || value <= -twoToThe63 || value >= twoToThe63)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

std::optional<ElapsedDuration> elapsedFromTimeSpan(const VFTimeSpan& span)
{
    const float counts[] = {span.years(), span.months(), span.weeks(), span.days(),
                            span.hours(), span.minutes(), span.seconds()};
    int64_t fields[7];
    for (int i = 0; i < 7; ++i) {
        std::optional<int64_t> c = truncatedCount(counts[i]);
        if (!c)
            return std::nullopt;
        fields[i] = *c;
    }
    return ElapsedDuration{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

enum class NumberRead { Number, NoNumber, OutOfRange };

// The power of ten of a decimal number's first significant digit ("120"
// gives 2, "0.05" gives -2, "3e-7" gives -7), the exponent saturated so that
// absurd exponents cannot overflow. Only called for numbers with a digit.
int64_t decimalMagnitude(std::string_view number)
{
    int64_t exponent = 0;
    size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        size_t j = e + 1;
        bool negative = false;
        if (j < number.size() && (number[j] == '+' || number[j] == '-'))
            negative = number[j++] == '-';
        for (; j < number.size(); ++j)
            exponent = std::min<int64_t>(exponent * 10 + (number[j] - '0'), 1000000);
        if (negative)
            exponent = -exponent;
        number = number.substr(0, e);
    }
    const size_t point = std::min(number.find('.'), number.size());
    for (size_t k = 0; k < number.size(); ++k) {
        if (number[k] == '.' || number[k] == '0')
            continue;
        const int64_t position = k < point ? int64_t(point - k - 1) : -int64_t(k - point);
        return position + exponent;
    }
    return INT64_MIN / 2;
}

// The decimal number at the start of a text, after blanks, as a reader of
// stored values takes it: "7200", " -1.5e3 kg" and "+.5" read, a text that
// does not begin with a number reads as none. Hexadecimal, "inf" and "nan"
// are not numbers here.
NumberRead leadingNumber(std::string_view text, double& result)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t begin = i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return NumberRead::NoNumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + begin, text.data() + i, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as 0; too large is refused.
        if (decimalMagnitude(text.substr(begin, i - begin)) >= 0)
            return NumberRead::OutOfRange;
        value = 0;
    } else if (ec != std::errc() || end != text.data() + i) {
        return NumberRead::NoNumber;
    }
    result = negative ? -value : value;
    return NumberRead::Number;
}

} // namespace

Ref<ZKDuration> ZKDuration::withWork(double seconds)
{
    std::optional<int64_t> s = truncatedCount(seconds);
    ZK_ASSERT(s, "working seconds must be finite and fit 64 bits");
    return make<ZKDuration>(Duration(*s));
}

Ref<ZKDuration> ZKDuration::withElapsed(const VFTimeSpan& timeSpan)
{
    std::optional<ElapsedDuration> e = elapsedFromTimeSpan(timeSpan);
    ZK_ASSERT(e, "elapsed counts must be finite and fit 64 bits");
    return make<ZKDuration>(Duration(*e));
}

VFTimeSpan ZKDuration::timeSpanObjectForFormatter(const VFTimeSpanFormatter& formatter) const
{
    if (d_.isWork())
        return formatter.timeSpanValueForNumberValue(Value(*d_.asWorkSeconds()));
    const ElapsedDuration e = d_.asElapsed();
    VFTimeSpan span(formatter);
    span.setYears(float(e.years));
    span.setMonths(float(e.months));
    span.setWeeks(float(e.weeks));
    span.setDays(float(e.days));
    span.setHours(float(e.hours));
    span.setMinutes(float(e.minutes));
    span.setSeconds(float(e.seconds));
    span.setElapsed(true);
    return span;
}

Ref<ZKDuration> ZKDuration::reversed() const
{
    if (d_.isElapsed())
        return make<ZKDuration>(Duration(ElapsedDuration::zero() - d_.asElapsed()));
    const int64_t s = *d_.asWorkSeconds();
    ZK_ASSERT(s != INT64_MIN, "the most negative working time has no reverse");
    return make<ZKDuration>(Duration(-s));
}

const VFTimeSpanFormatter& ZKDuration::archiveFormatter()
{
    static const VFTimeSpanFormatter formatter = [] {
        VFTimeSpanFormatter f;
        f.setUseVerboseFormat(false);
        f.setShouldReturnNumber(false);
        f.setUsesArchiveUnitStrings(true);
        f.setDisplayUnmodifiedTimeSpan(true);
        f.setAllowsElapsedUnits(true);
        return f;
    }();
    return formatter;
}

Ref<ZKDuration> ZKDuration::fromArchiveString(std::string_view text)
{
    std::optional<VFTimeSpan> span = archiveFormatter().timeSpanValueForString(text);
    if (!span)
        return nullptr;
    if (span->elapsed()) {
        std::optional<ElapsedDuration> e = elapsedFromTimeSpan(*span);
        return e ? make<ZKDuration>(Duration(*e)) : nullptr;
    }
    // The seconds pass through single precision on purpose: stored texts
    // have always been read that way.
    std::optional<int64_t> seconds = truncatedCount(span->floatValueInSeconds());
    return seconds ? make<ZKDuration>(Duration(*seconds)) : nullptr;
}

std::string ZKDuration::archiveString(const VFTimeSpanFormatter* durationFormatter) const
{
    if (d_.isWork())
        return std::to_string(*d_.asWorkSeconds()) + "s";
    const VFTimeSpanFormatter& spanFormatter = durationFormatter ? *durationFormatter : archiveFormatter();
    return archiveFormatter().stringForObjectValue(timeSpanObjectForFormatter(spanFormatter));
}

Ref<ZKDuration> ZKDuration::fromXMLElement(const VFXMLElement& element, Error* error)
{
    if (std::optional<std::string> elapsed = element.attributeNamed("elapsed")) {
        if (std::optional<VFTimeSpan> span = archiveFormatter().timeSpanValueForString(*elapsed))
            if (std::optional<ElapsedDuration> e = elapsedFromTimeSpan(*span))
                return make<ZKDuration>(Duration(*e));
    }
    const std::string text = VFCharacterDataFromElement(element);
    double seconds = 0;
    switch (leadingNumber(text, seconds)) {
    case NumberRead::NoNumber:
        return make<ZKDuration>(Duration(int64_t(0)));
    case NumberRead::OutOfRange:
        break;
    case NumberRead::Number:
        if (std::optional<int64_t> s = truncatedCount(seconds))
            return make<ZKDuration>(Duration(*s));
        break;
    }
    fail(error, "Zarvik", 1, "The fixed duration \"" + text + "\" is out of range.");
    return nullptr;
}

void ZKDuration::writeToXMLDocument(VFXMLDocument& document, const ZKDateTime& start, const ZKDateTime& end,
                                    const WorkDivisionScheduling& workDivision,
                                    const VFTimeSpanFormatter* durationFormatter) const
{
    if (d_.isWork()) {
        document.appendElementContainingDouble(xmlElementName(), double(*d_.asWorkSeconds()));
        return;
    }
    Ref<VFXMLElement> element = document.appendElementContainingDouble(
        xmlElementName(), workDivision.durationBetweenStartDate(start, end));
    element->setAttribute("elapsed", archiveString(durationFormatter));
}

} // namespace zk
