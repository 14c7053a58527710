#include "Platform/CalDav/VCDCalRepetition.h"

#include "Platform/Foundation/Calendar.h"

#include <libical/ical.h>

#include <cctype>
#include <string_view>

namespace zk {

namespace {

// A rule text without a leading "RRULE:" and surrounding blanks.
std::string_view ruleBody(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    constexpr std::string_view prefix = "RRULE:";
    if (text.size() >= prefix.size()) {
        bool matches = true;
        for (size_t i = 0; i < prefix.size(); ++i)
            matches = matches && std::toupper(static_cast<unsigned char>(text[i])) == prefix[i];
        if (matches)
            text.remove_prefix(prefix.size());
    }
    return text;
}

bool parseRule(const std::string& text, icalrecurrencetype& rule)
{
    std::string body(ruleBody(text));
    if (body.empty())
        return false;
    icalerror_clear_errno();
    rule = icalrecurrencetype_from_string(body.c_str());
    bool ok = rule.freq != ICAL_NO_RECURRENCE && icalerrno == ICAL_NO_ERROR;
    icalerror_clear_errno();
    return ok;
}

// The wall-clock time of a system date in the user's zone, as floating time.
icaltimetype floatingTime(SystemDate date)
{
    DateComponents c = Calendar::cachedCalendar().components(date);
    icaltimetype t = icaltime_null_time();
    t.year = int(c.year.value_or(2001));
    t.month = int(c.month.value_or(1));
    t.day = int(c.day.value_or(1));
    t.hour = int(c.hour.value_or(0));
    t.minute = int(c.minute.value_or(0));
    t.second = int(c.second.value_or(0));
    t.is_date = 0;
    t.zone = nullptr;
    return t;
}

SystemDate systemDate(const icaltimetype& t)
{
    DateComponents c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    c.hour = t.is_date ? 0 : t.hour;
    c.minute = t.is_date ? 0 : t.minute;
    c.second = t.is_date ? 0 : t.second;
    // Only years beyond the supported range fail; the horizon keeps walks
    // far inside it.
    return Calendar::cachedCalendar().dateFromComponents(c).value_or(SystemDate());
}

VCDCalRepetitionInstance instanceFor(const icaltimetype& t, int64_t limit)
{
    VCDCalRepetitionInstance instance;
    instance.valid = true;
    instance.date = systemDate(t);
    instance.limit = limit;
    instance.year = t.year;
    instance.month = t.month;
    instance.day = t.day;
    instance.hour = t.hour;
    instance.minute = t.minute;
    instance.second = t.second;
    return instance;
}

icaltimetype wallTime(const VCDCalRepetitionInstance& instance)
{
    icaltimetype t = icaltime_null_time();
    t.year = instance.year;
    t.month = instance.month;
    t.day = instance.day;
    t.hour = instance.hour;
    t.minute = instance.minute;
    t.second = instance.second;
    return t;
}

} // namespace

// A libical iterator positioned after `last`, the instance it returned most
// recently, which the walk handed out with the count `limit`.
struct VCDCalRepetition::Walker {
    icalrecur_iterator* iterator = nullptr;
    int horizonYear = 0;
    bool hasLast = false;
    icaltimetype last = icaltime_null_time();
    int64_t limit = 0;

    Walker(const icalrecurrencetype& rule, const icaltimetype& start)
        : iterator(icalrecur_iterator_new(rule, start)), horizonYear(start.year + horizonYears)
    {
    }
    ~Walker()
    {
        if (iterator)
            icalrecur_iterator_free(iterator);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // The next time of the rule; null time after the last one or past the
    // horizon.
    icaltimetype next()
    {
        if (!iterator)
            return icaltime_null_time();
        icaltimetype t = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(t) || t.year > horizonYear) {
            icalrecur_iterator_free(iterator);
            iterator = nullptr;
            return icaltime_null_time();
        }
        return t;
    }
};

VCDCalRepetition::VCDCalRepetition(const std::string& rrule, Error* error)
    : rrule_(rrule)
{
    icalrecurrencetype rule;
    valid_ = parseRule(rrule, rule);
    if (!valid_)
        fail(error, "VCDCalRepetitionErrorDomain", 1, "\"" + rrule + "\" is not a valid repetition rule.");
}

VCDCalRepetition::~VCDCalRepetition() = default;

void VCDCalRepetition::setStartDate(SystemDate date)
{
    std::lock_guard lock(walkerMutex_);
    startDate_ = date;
    walker_.reset();
}

Ref<VCDCalRepetition> VCDCalRepetition::copy() const
{
    auto result = make<VCDCalRepetition>(rrule_);
    result->setStartDate(startDate());
    return result;
}

VCDCalRepetitionInstance VCDCalRepetition::repetitionInstanceAtOrAfterDate(SystemDate date) const
{
    if (!valid_)
        return {};
    std::lock_guard lock(walkerMutex_);
    // Continue the last walk when it has not passed the date yet; otherwise
    // start again from the rule's start.
    if (!walker_ || !walker_->hasLast || systemDate(walker_->last) >= date) {
        icalrecurrencetype rule;
        parseRule(rrule_, rule);
        walker_ = std::make_unique<Walker>(rule, floatingTime(startDate_));
    }
    for (int64_t skipped = 0; skipped <= maximumSkippedInstances; ++skipped) {
        icaltimetype t = walker_->next();
        if (icaltime_is_null_time(t)) {
            walker_.reset();
            return {};
        }
        walker_->hasLast = true;
        walker_->last = t;
        VCDCalRepetitionInstance instance = instanceFor(t, 0);
        if (instance.date >= date) {
            walker_->limit = 0;
            return instance;
        }
    }
    walker_.reset();
    return {};
}

VCDCalRepetitionInstance VCDCalRepetition::nextRepetitionInstance(const VCDCalRepetitionInstance& instance) const
{
    if (!valid_ || !instance.valid || instance.limit + 1 >= instanceLimit)
        return {};
    std::lock_guard lock(walkerMutex_);
    icaltimetype after = wallTime(instance);
    bool resumes = walker_ && walker_->hasLast && walker_->limit == instance.limit
        && icaltime_compare(walker_->last, after) == 0;
    if (!resumes) {
        icalrecurrencetype rule;
        parseRule(rrule_, rule);
        walker_ = std::make_unique<Walker>(rule, floatingTime(startDate_));
        for (int64_t skipped = 0;; ++skipped) {
            icaltimetype t = walker_->next();
            if (icaltime_is_null_time(t) || skipped > maximumSkippedInstances) {
                walker_.reset();
                return {};
            }
            if (icaltime_compare(t, after) > 0) {
                walker_->hasLast = true;
                walker_->last = t;
                walker_->limit = instance.limit + 1;
                return instanceFor(t, walker_->limit);
            }
        }
    }
    icaltimetype t = walker_->next();
    if (icaltime_is_null_time(t)) {
        walker_.reset();
        return {};
    }
    walker_->last = t;
    walker_->limit = instance.limit + 1;
    return instanceFor(t, walker_->limit);
}

} // namespace zk
