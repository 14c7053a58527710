#include "Model/Formatting/ZKDateFormatter.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>

namespace zk {

namespace {

icu::UnicodeString dateIcuText(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string dateUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

UDate udate(SystemDate date)
{
    return date.unixTime() * 1000.0;
}

SystemDate systemDate(UDate date)
{
    return SystemDate::fromUnixTime(date / 1000.0);
}

icu::DateFormat::EStyle icuStyle(int32_t style)
{
    switch (style) {
    case ZKDateFormatter::ShortStyle: return icu::DateFormat::kShort;
    case ZKDateFormatter::MediumStyle: return icu::DateFormat::kMedium;
    default: return icu::DateFormat::kNone;
    }
}

std::string trimmedDateText(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// An ICU format of the user's locale in the shared calendar's zone.
std::unique_ptr<icu::DateFormat> makeFormat(icu::DateFormat* format, bool lenient)
{
    std::unique_ptr<icu::DateFormat> result(format);
    if (!result)
        return nullptr;
    result->adoptTimeZone(icu::TimeZone::createTimeZone(dateIcuText(Calendar::cachedCalendar().timeZoneName())));
    result->setLenient(lenient);
    return result;
}

// A 24-hour pattern that still carries a day-period marker loses it.
void dropDayPeriodFrom24HourClock(icu::DateFormat& format)
{
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(&format);
    if (!simple)
        return;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    if (pattern.indexOf(u'a') < 0 || (pattern.indexOf(u'H') < 0 && pattern.indexOf(u'k') < 0))
        return;
    pattern.findAndReplace(u" a", u"");
    pattern.findAndReplace(u"a", u"");
    simple->applyPattern(pattern);
}

std::unique_ptr<icu::DateFormat> styledFormat(int32_t dateStyle, int32_t timeStyle)
{
    if (dateStyle == ZKDateFormatter::NoStyle && timeStyle == ZKDateFormatter::NoStyle)
        dateStyle = ZKDateFormatter::ShortStyle;
    std::unique_ptr<icu::DateFormat> format = makeFormat(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icu::Locale::getDefault()),
        false);
    if (format)
        dropDayPeriodFrom24HourClock(*format);
    return format;
}

// Reads a text with a format: the whole text but trailing blanks.
std::optional<SystemDate> parseWhole(const icu::DateFormat& format, std::string_view text)
{
    const icu::UnicodeString string = dateIcuText(text);
    icu::ParsePosition position(0);
    const UDate date = format.parse(string, position);
    if (position.getIndex() == 0 || position.getErrorIndex() >= 0)
        return std::nullopt;
    for (int32_t i = position.getIndex(); i < string.length(); ++i) {
        if (string[i] != u' ' && string[i] != u'\t')
            return std::nullopt;
    }
    return systemDate(date);
}

// The day-and-month pattern of the locale's short date ("MM/dd", "dd.MM"),
// none when its short date has no separator between day and month.
std::optional<icu::UnicodeString> dayMonthPattern(const icu::DateFormat& dateOnly)
{
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(&dateOnly);
    if (!simple)
        return std::nullopt;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    const int32_t day = pattern.indexOf(u'd');
    const int32_t month = pattern.indexOf(u'M');
    if (day < 0 || month < 0)
        return std::nullopt;
    const icu::UnicodeString letters(u"GMdhHmsSEDFwWakKZy'\"");
    for (int32_t i = std::min(day, month); i < std::max(day, month); ++i) {
        if (letters.indexOf(pattern[i]) >= 0)
            continue;
        int32_t dayEnd = day, monthEnd = month;
        while (dayEnd + 1 < pattern.length() && pattern[dayEnd + 1] == u'd')
            ++dayEnd;
        while (monthEnd + 1 < pattern.length() && pattern[monthEnd + 1] == u'M')
            ++monthEnd;
        const icu::UnicodeString separator(pattern[i]);
        return dayEnd < monthEnd ? icu::UnicodeString(u"dd") + separator + u"MM"
                                 : icu::UnicodeString(u"MM") + separator + u"dd";
    }
    return std::nullopt;
}

struct SharedFormats {
    std::unique_ptr<icu::DateFormat> timeOnly;
    std::unique_ptr<icu::DateFormat> dateOnly;
    std::unique_ptr<icu::DateFormat> dayMonth;
    std::vector<std::unique_ptr<icu::DateFormat>> freeForm;
};

// Made per locale and zone, as the tests and the user may change either.
const SharedFormats& sharedFormats()
{
    static std::map<std::string, SharedFormats> cache;
    const std::string key = std::string(icu::Locale::getDefault().getName()) + "|" +
                            Calendar::cachedCalendar().timeZoneName();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    SharedFormats formats;
    const icu::Locale& locale = icu::Locale::getDefault();
    formats.timeOnly = makeFormat(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale), true);
    formats.dateOnly = makeFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale), true);
    if (formats.dateOnly) {
        if (std::optional<icu::UnicodeString> pattern = dayMonthPattern(*formats.dateOnly)) {
            UErrorCode status = U_ZERO_ERROR;
            auto dayMonth = std::make_unique<icu::SimpleDateFormat>(*pattern, locale, status);
            if (U_SUCCESS(status))
                formats.dayMonth = makeFormat(dayMonth.release(), true);
        }
    }
    for (const char16_t* pattern : {u"yyyy-MM-dd HH:mm:ss", u"yyyy-MM-dd HH:mm", u"yyyy-MM-dd"}) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale::getRoot(), status);
        if (U_SUCCESS(status))
            formats.freeForm.push_back(makeFormat(format.release(), true));
    }
    for (icu::DateFormat::EStyle style : {icu::DateFormat::kMedium, icu::DateFormat::kLong}) {
        formats.freeForm.push_back(makeFormat(icu::DateFormat::createDateTimeInstance(style, style, locale), true));
        formats.freeForm.push_back(makeFormat(icu::DateFormat::createDateInstance(style, locale), true));
    }
    return cache.emplace(key, std::move(formats)).first->second;
}

std::string formatted(const icu::DateFormat& format, SystemDate date)
{
    icu::UnicodeString text;
    format.format(udate(date), text);
    return dateUtf8(text);
}

// Hours per unit of plain calendar time, for offsets in a generic plan.
const VFTimeSpanFormatter& calendarTimeSpanFormatter()
{
    static const VFTimeSpanFormatter formatter = [] {
        VFTimeSpanFormatter f;
        f.setShouldReturnNumber(false);
        f.setHoursPerDay(24);
        f.setHoursPerWeek(168);
        f.setHoursPerMonth(720);
        f.setHoursPerYear(8760);
        return f;
    }();
    return formatter;
}

} // namespace

ZKDateFormatter::ZKDateFormatter() = default;

ZKScenario* ZKDateFormatter::scenario() const
{
    return scenario_.peek();
}

void ZKDateFormatter::setScenario(ZKScenario* scenario)
{
    scenario_ = Weak<ZKScenario>(scenario);
}

void ZKDateFormatter::checkProjectDateFormat() const
{
    const ZKScenario* scenario = scenario_.peek();
    if (!scenario || !trackProjectDateFormat_ || !scenario->project())
        return;
    const ZKProject& project = *scenario->project();
    dateStyle_ = project.displayDates() ? ShortStyle : NoStyle;
    timeStyle_ = !project.displayTimes() ? NoStyle : project.displaySeconds() ? MediumStyle : ShortStyle;
}

std::string ZKDateFormatter::stringForObjectValue(const Value& value) const
{
    return value.isDate() ? stringForDate(value.dateValue()) : std::string();
}

std::string ZKDateFormatter::stringForDate(SystemDate date) const
{
    checkProjectDateFormat();
    const ZKScenario* scenario = scenario_.peek();
    if (scenario && scenario->hasGenericDates()) {
        const int64_t index = scenario->dayIndexOfDate(ZKDateTime(date));
        std::string text = index == 0 ? localizedModelText("T day ")
                                      : formatLocalized(localizedModelText("T%@d "),
                                                        {(index > 0 ? "+" : "") + std::to_string(index)});
        if (timeStyle_ != NoStyle && sharedFormats().timeOnly)
            text += formatted(*sharedFormats().timeOnly, date);
        return text;
    }
    std::unique_ptr<icu::DateFormat> format = styledFormat(dateStyle_, timeStyle_);
    return format ? formatted(*format, date) : std::string();
}

std::optional<SystemDate> ZKDateFormatter::parseGeneric(std::string_view text, const ZKScenario& scenario) const
{
    const Ref<ZKDateTime> start = scenario.startDate();
    const SystemDate startDate = start ? start->nsDate() : SystemDate();
    size_t sign = text.find('+');
    bool negative = false;
    if (sign == std::string_view::npos) {
        sign = text.find('-');
        negative = sign != std::string_view::npos;
    }
    const std::string dayPrefix = localizedModelText("T day ");
    std::string_view rest = text;
    std::optional<SystemDate> date;
    if (sign != std::string_view::npos) {
        rest = text.substr(sign + 1);
    } else if (text.starts_with(dayPrefix)) {
        rest = text.substr(dayPrefix.size() - 1);
        date = startDate;
    }
    if (!date) {
        const VFTimeSpanFormatter& spans = calendarTimeSpanFormatter();
        const std::string offset = trimmedDateText(rest.substr(0, rest.find_first_of(" \t", rest.find_first_not_of(" \t"))));
        std::optional<VFTimeSpan> span = spans.timeSpanValueForString(offset);
        if (!span) {
            date = startDate;
        } else {
            const float perDay = spans.hoursPerDay();
            const float days = span->years() * spans.hoursPerYear() / perDay +
                               span->months() * spans.hoursPerMonth() / perDay +
                               span->weeks() * spans.hoursPerWeek() / perDay + span->days();
            if (!std::isfinite(days) || std::fabs(days) > 1e7f)
                return startDate;
            const int64_t index = int64_t(std::trunc(days)) * (negative ? -1 : 1);
            const double timeOfDay = std::fabs(double(span->hours()) * 3600.0);
            Ref<ZKDateTime> found = scenario.dateWithDayIndex(index, timeOfDay);
            date = found ? found->nsDate() : startDate;
        }
    }
    // A time of day after the last blank (or the blank before a day period).
    size_t blank = rest.rfind(' ');
    if (blank != std::string_view::npos && sharedFormats().timeOnly) {
        const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(sharedFormats().timeOnly.get());
        const std::string word(rest.substr(blank + 1));
        if (simple) {
            int32_t count = 0;
            const icu::UnicodeString* periods = simple->getDateFormatSymbols()->getAmPmStrings(count);
            for (int32_t i = 0; i < count; ++i) {
                if (dateIcuText(word).caseCompare(periods[i], U_FOLD_CASE_DEFAULT) == 0 && blank > 0) {
                    blank = rest.rfind(' ', blank - 1);
                    break;
                }
            }
        }
        if (blank != std::string_view::npos && blank + 1 < rest.size()) {
            const std::string timeText = trimmedDateText(rest.substr(blank + 1));
            std::optional<SystemDate> time = parseWhole(*sharedFormats().timeOnly, timeText);
            if (time) {
                const Calendar& calendar = Calendar::cachedCalendar();
                DateComponents day = calendar.components(*date);
                const DateComponents clock = calendar.components(*time);
                day.hour = clock.hour;
                day.minute = clock.minute;
                day.second = clock.second;
                day.nanosecond = 0;
                if (std::optional<SystemDate> combined = calendar.dateFromComponents(day))
                    date = combined;
            }
        }
    }
    return constrained(*date);
}

std::optional<SystemDate> ZKDateFormatter::parseReal(std::string_view text, std::string* errorDescription) const
{
    const SharedFormats& shared = sharedFormats();
    if (std::unique_ptr<icu::DateFormat> format = styledFormat(dateStyle_, timeStyle_)) {
        if (std::optional<SystemDate> date = parseWhole(*format, std::string(text) + " "))
            return constrained(timeStyle_ == NoStyle ? adjustDateAppropriately(*date) : *date);
    }
    if (shared.dateOnly) {
        if (std::optional<SystemDate> date = parseWhole(*shared.dateOnly, text))
            return constrained(adjustDateAppropriately(*date));
    }
    if (shared.dayMonth) {
        if (std::optional<SystemDate> date = parseWhole(*shared.dayMonth, text)) {
            // Only the month and day count: the year is the current one.
            const Calendar& calendar = Calendar::cachedCalendar();
            const DateComponents read = calendar.components(*date);
            DateComponents day;
            day.year = calendar.components(SystemDate::now()).year;
            day.month = read.month;
            day.day = read.day;
            if (std::optional<SystemDate> built = calendar.dateFromComponents(day))
                return constrained(adjustDateAppropriately(*built));
        }
    }
    for (const auto& format : shared.freeForm) {
        if (!format)
            continue;
        if (std::optional<SystemDate> date = parseWhole(*format, text))
            return constrained(adjustDateAppropriately(*date));
    }
    if (errorDescription)
        *errorDescription = formatLocalized(localizedModelText("\"%@\" is not a date"), {std::string(text)});
    return std::nullopt;
}

bool ZKDateFormatter::getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const
{
    const std::string text = trimmedDateText(forString);
    if (text.empty()) {
        if (obj)
            *obj = Value();
        return true;
    }
    checkProjectDateFormat();
    const ZKScenario* scenario = scenario_.peek();
    std::optional<SystemDate> date = scenario && scenario->hasGenericDates() ? parseGeneric(text, *scenario)
                                                                            : parseReal(text, errorDescription);
    if (!date)
        return false;
    if (obj)
        *obj = Value(*date);
    return true;
}

SystemDate ZKDateFormatter::constrained(SystemDate date) const
{
    const ZKScenario* scenario = scenario_.peek();
    if (!constrainRange_ || !scenario)
        return date;
    Ref<ZKDateTime> start = scenario->startDate();
    Ref<ZKDateTime> end = scenario->endDate();
    if (!start || !end)
        return date;
    const Calendar& calendar = Calendar::cachedCalendar();
    DateComponents century;
    century.year = -100;
    const SystemDate earliest = calendar.dateByAddingComponents(century, start->nsDate());
    century.year = 100;
    const SystemDate latest = calendar.dateByAddingComponents(century, end->nsDate());
    if (date < earliest)
        return earliest;
    if (date > latest)
        return latest;
    return date;
}

SystemDate ZKDateFormatter::adjustDateAppropriately(SystemDate date) const
{
    if (defaultTimeSetting_ != StartOfWork && defaultTimeSetting_ != EndOfWork)
        return date;
    const ZKScenario* scenario = scenario_.peek();
    Ref<ZKSchedule> schedule = scenario ? scenario->schedule() : nullptr;
    if (!schedule)
        schedule = ZKSchedule::standardWorkHours();
    Ref<WorkDivisionScheduling> division = schedule ? schedule->simpleWorkDivision() : nullptr;
    if (!division)
        return date;
    const ZKDateTime day(date);
    Ref<ZKDateTime> adjusted = defaultTimeSetting_ == StartOfWork
                                   ? division->adjustDateForUseAsStartDate(day)
                                   : division->adjustDateForUseAsEndDate(*day.dateWithTimeOnSameDay(90000));
    return adjusted ? adjusted->nsDate() : date;
}

SystemDate ZKDateFormatter::todayWithDefaultTime() const
{
    return adjustDateAppropriately(ZKDateTime::today()->nsDate());
}

Value ZKDateFormatter::stepped(const Value& value, int64_t days, bool small) const
{
    checkProjectDateFormat();
    const ZKScenario* scenario = scenario_.peek();
    std::optional<SystemDate> from = value.isDate() ? std::optional<SystemDate>(value.dateValue()) : std::nullopt;
    if (!from && scenario) {
        Ref<ZKDateTime> reference = scenario->hasFixedEndDate() ? scenario->endDate() : scenario->startDate();
        if (reference)
            from = reference->nsDate();
    }
    if (!from)
        from = SystemDate::now();
    DateComponents step;
    // With times shown the small step is an hour, else a day.
    if (small && timeStyle_ != NoStyle && !(scenario && scenario->hasGenericDates()))
        step.hour = days;
    else
        step.day = days;
    SystemDate result = Calendar::cachedCalendar().dateByAddingComponents(step, *from);
    if (scenario) {
        if (scenario->hasFixedEndDate()) {
            if (Ref<ZKDateTime> end = scenario->endDate(); end && result > end->nsDate())
                result = end->nsDate();
        } else if (Ref<ZKDateTime> start = scenario->startDate(); start && result < start->nsDate()) {
            result = start->nsDate();
        }
    }
    return Value(result);
}

Value ZKDateFormatter::stepUpValue(const Value& value) const
{
    return stepped(value, 1, true);
}

Value ZKDateFormatter::stepDownValue(const Value& value) const
{
    return stepped(value, -1, true);
}

Value ZKDateFormatter::largeStepUpValue(const Value& value) const
{
    return stepped(value, 7, false);
}

Value ZKDateFormatter::largeStepDownValue(const Value& value) const
{
    return stepped(value, -7, false);
}

Ref<ZKDateFormatter> ZKDateFormatter::copy() const
{
    Ref<ZKDateFormatter> formatter = make<ZKDateFormatter>();
    formatter->scenario_ = scenario_;
    formatter->defaultTimeSetting_ = defaultTimeSetting_;
    formatter->constrainRange_ = constrainRange_;
    formatter->trackProjectDateFormat_ = trackProjectDateFormat_;
    formatter->dateStyle_ = dateStyle_;
    formatter->timeStyle_ = timeStyle_;
    return formatter;
}

std::string formatStringForTokenArray(const ValueArray& items)
{
    std::string format;
    for (const Value& item : items) {
        if (item.isString())
            format += item.stringValue();
    }
    return format;
}

ZKDateFormatter& sharedDateFormatterForScenario(ZKScenario& scenario)
{
    struct Entry {
        Weak<ZKScenario> scenario;
        Ref<ZKDateFormatter> formatter;
    };
    static std::map<const ZKScenario*, Entry> formatters;
    auto it = formatters.find(&scenario);
    if (it != formatters.end() && it->second.scenario.lock().get() == &scenario)
        return *it->second.formatter;
    // Formatters of scenarios that are gone are dropped as new ones come.
    for (auto entry = formatters.begin(); entry != formatters.end();)
        entry = entry->second.scenario.lock() ? std::next(entry) : formatters.erase(entry);
    Ref<ZKDateFormatter> formatter = make<ZKDateFormatter>();
    formatter->setScenario(&scenario);
    formatters[&scenario] = Entry{Weak<ZKScenario>(&scenario), formatter};
    return *formatter;
}

} // namespace zk
