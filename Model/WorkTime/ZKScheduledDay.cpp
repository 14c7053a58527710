#include "Model/WorkTime/ZKScheduledDay.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/StringUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zk {

namespace {

// The number of a span text, read as single precision as the text form
// always has; a text that is no number reads as 0.
double spanTextNumber(const std::string& text)
{
    return double(std::strtof(text.c_str(), nullptr));
}

// A span boundary truncated to a whole number for the span text.
long long truncatedForText(double t)
{
    if (std::isnan(t))
        return 0;
    double clamped = std::clamp(std::trunc(t), double(std::numeric_limits<int32_t>::min()),
                                double(std::numeric_limits<int32_t>::max()));
    return static_cast<long long>(clamped);
}

} // namespace

ZKScheduledDay::ZKScheduledDay(const ValueDictionary& archive)
{
    loadFromArchive(archive);
}

Ref<ZKScheduledDay> ZKScheduledDay::copy() const
{
    auto day = make<ZKScheduledDay>();
    day->isNormalDay_ = isNormalDay_;
    day->dayNumber_ = dayNumber_;
    day->totalDuration_ = totalDuration_;
    day->timeSpans_.reserve(timeSpans_.size());
    for (const auto& span : timeSpans_)
        day->timeSpans_.push_back(span->copy());
    return day;
}

int ZKScheduledDay::dayOfTheWeek() const
{
    if (isNormalDay_)
        return int(dayNumber_);
    return int(ZKDateTime::weekdayForDayNumber(dayNumber_));
}

void ZKScheduledDay::setDayNumber(int64_t dayNumber)
{
    dayNumber_ = dayNumber;
    isNormalDay_ = false;
}

void ZKScheduledDay::setDate(const ZKDateTime& date)
{
    setDayNumber(date.dayNumber());
}

void ZKScheduledDay::setNormalDayForWeekday(int weekday)
{
    dayNumber_ = weekday;
    isNormalDay_ = true;
}

Ref<ZKDateTime> ZKScheduledDay::date() const
{
    return make<ZKDateTime>(dayNumber_, 0.0);
}

void ZKScheduledDay::sortSpans()
{
    std::stable_sort(timeSpans_.begin(), timeSpans_.end(),
                     [](const Ref<ZKTimeSpan>& a, const Ref<ZKTimeSpan>& b) { return a->compareByStartTime(*b) < 0; });
}

void ZKScheduledDay::addSpanFromStart(double start, double toEnd)
{
    if (!(start < toEnd))
        return;
    double newStart = start;
    double newEnd = toEnd;
    // Everything up to the mark is already counted in the total.
    double mark = start;
    size_t j = 0;
    while (j < timeSpans_.size()) {
        const Ref<ZKTimeSpan> span = timeSpans_[j];
        if (span->startTime() > newEnd)
            break;
        if (span->endTime() < newStart) {
            ++j;
            continue;
        }
        if (span->startTime() > newStart)
            totalDuration_ += span->startTime() - mark;
        double mergedStart = std::min(newStart, span->startTime());
        newEnd = std::max(newEnd, span->endTime());
        if (span->startTime() == mergedStart && span->endTime() == newEnd)
            return;
        timeSpans_.erase(timeSpans_.begin() + std::ptrdiff_t(j));
        newStart = mergedStart;
        mark = span->endTime();
    }
    if (newEnd > mark)
        totalDuration_ += newEnd - mark;
    timeSpans_.insert(timeSpans_.begin() + std::ptrdiff_t(j), make<ZKTimeSpan>(newStart, newEnd));
    sortSpans();
}

void ZKScheduledDay::removeSpanFromStart(double start, double toEnd)
{
    if (!(start < toEnd))
        return;
    size_t j = 0;
    while (j < timeSpans_.size()) {
        const Ref<ZKTimeSpan> span = timeSpans_[j];
        double s = span->startTime();
        double e = span->endTime();
        if (s >= toEnd)
            break;
        if (e <= start) {
            ++j;
            continue;
        }
        if (s >= start && e <= toEnd) {
            totalDuration_ -= e - s;
            timeSpans_.erase(timeSpans_.begin() + std::ptrdiff_t(j));
        } else if (s >= start) {
            totalDuration_ -= toEnd - s;
            span->setStartTime(toEnd);
            ++j;
        } else if (e <= toEnd) {
            totalDuration_ -= e - start;
            span->setEndTime(start);
            ++j;
        } else {
            totalDuration_ -= toEnd - start;
            span->setEndTime(start);
            timeSpans_.insert(timeSpans_.begin() + std::ptrdiff_t(j) + 1, make<ZKTimeSpan>(toEnd, e));
            j += 2;
        }
    }
    sortSpans();
}

void ZKScheduledDay::copySpansFromDay(const ZKScheduledDay& other)
{
    std::vector<Ref<ZKTimeSpan>> spans;
    spans.reserve(other.timeSpans_.size());
    for (const auto& span : other.timeSpans_)
        spans.push_back(span->copy());
    timeSpans_ = std::move(spans);
    totalDuration_ = other.totalDuration_;
}

void ZKScheduledDay::clearTimeSpans()
{
    removeSpanFromStart(0, lengthOfDay);
    // Spans outside the day (only damaged archives hold them) survive the
    // removal; the total keeps counting them so that it stays their sum.
    totalDuration_ = 0;
    for (const auto& span : timeSpans_)
        totalDuration_ += span->totalDuration();
}

double ZKScheduledDay::startTime() const
{
    return timeSpans_.empty() ? 0 : timeSpans_.front()->startTime();
}

double ZKScheduledDay::endTime() const
{
    return timeSpans_.empty() ? 0 : timeSpans_.back()->endTime();
}

std::string ZKScheduledDay::timeSpansString() const
{
    std::string text;
    for (const auto& span : timeSpans_) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%lld,%lld", truncatedForText(span->startTime()),
                      truncatedForText(span->endTime()));
        if (!text.empty())
            text += ',';
        text += buffer;
    }
    return text;
}

void ZKScheduledDay::setTimeSpansString(const std::string& text)
{
    clearTimeSpans();
    if (text.empty())
        return;
    std::vector<std::string> numbers = componentsSeparatedByCharacter(text, ',');
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        addSpanFromStart(spanTextNumber(numbers[i]), spanTextNumber(numbers[i + 1]));
}

bool ZKScheduledDay::isEqualToScheduledDay(const ZKScheduledDay& other) const
{
    if (timeSpans_.size() != other.timeSpans_.size())
        return false;
    for (size_t i = 0; i < timeSpans_.size(); ++i) {
        if (!timeSpans_[i]->isEqual(*other.timeSpans_[i]))
            return false;
    }
    return true;
}

int ZKScheduledDay::compareByDate(const ZKScheduledDay& other) const
{
    int64_t mine = dayNumber_;
    int64_t theirs = other.dayNumber();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

bool ZKScheduledDay::hasHoursBetweenStart(double start, double andEnd) const
{
    for (const auto& span : timeSpans_) {
        if (span->endTime() > start)
            return span->startTime() < andEnd;
    }
    return false;
}

double ZKScheduledDay::remainingHoursAfterDate(const ZKDateTime& date) const
{
    double t = date.timeOfDay();
    double remaining = totalDuration_;
    for (const auto& span : timeSpans_) {
        if (span->startTime() >= t)
            break;
        if (span->endTime() >= t) {
            remaining -= t - span->startTime();
            break;
        }
        remaining -= span->totalDuration();
    }
    return remaining;
}

double ZKScheduledDay::remainingHoursBeforeDate(const ZKDateTime& date) const
{
    double t = date.timeOfDay();
    double remaining = totalDuration_;
    for (auto it = timeSpans_.rbegin(); it != timeSpans_.rend(); ++it) {
        const auto& span = *it;
        if (span->endTime() <= t)
            break;
        if (span->startTime() <= t) {
            remaining -= span->endTime() - t;
            break;
        }
        remaining -= span->totalDuration();
    }
    return remaining;
}

Ref<ZKDateTime> ZKScheduledDay::dateForDurationAfterStart(double duration, const Ref<ZKDateTime>& onDate) const
{
    // An amount beyond the day's work answers 0:00 of the day, as stored
    // callers expect; it is not an error signal of its own.
    double time = 0;
    for (const auto& span : timeSpans_) {
        if (span->totalDuration() >= duration) {
            time = span->startTime() + duration;
            break;
        }
        duration -= span->totalDuration();
    }
    return onDate->dateWithTimeOnSameDay(time);
}

Ref<ZKDateTime> ZKScheduledDay::dateForDurationBeforeEnd(double duration, const Ref<ZKDateTime>& onDate) const
{
    double time = 0;
    for (auto it = timeSpans_.rbegin(); it != timeSpans_.rend(); ++it) {
        if ((*it)->totalDuration() >= duration) {
            time = (*it)->endTime() - duration;
            break;
        }
        duration -= (*it)->totalDuration();
    }
    return onDate->dateWithTimeOnSameDay(time);
}

Ref<ZKDateTime> ZKScheduledDay::adjustDateForUseAsStartDate(const Ref<ZKDateTime>& date, unsigned withGranularity) const
{
    if (timeSpans_.empty())
        return nullptr;
    double t = date->timeOfDay();
    if (withGranularity == 2) {
        double first = timeSpans_.front()->startTime();
        if (t == first)
            return date;
        if (t < first)
            return date->dateWithTimeOnSameDay(first);
        return nullptr;
    }
    double x = withGranularity == 1 ? std::ceil(t / 3600) * 3600 : t;
    if (x >= timeSpans_.back()->endTime())
        return nullptr;
    for (size_t i = timeSpans_.size(); i-- > 0;) {
        const auto& span = timeSpans_[i];
        if (x >= span->startTime())
            break;
        if (i == 0 || x >= timeSpans_[i - 1]->endTime()) {
            x = span->startTime();
            break;
        }
    }
    if (x == t)
        return date;
    return date->dateWithTimeOnSameDay(x);
}

Ref<ZKDateTime> ZKScheduledDay::adjustDateForUseAsEndDate(const Ref<ZKDateTime>& date, unsigned withGranularity) const
{
    double t = date->timeOfDay();
    if (timeSpans_.empty() || timeSpans_.front()->startTime() >= t)
        return nullptr;
    int64_t day = date->dayNumber();
    if (withGranularity == 2)
        return make<ZKDateTime>(day, timeSpans_.back()->endTime());
    double x = withGranularity == 1 ? std::ceil(t / 3600) * 3600 : t;
    for (size_t i = 0; i < timeSpans_.size(); ++i) {
        const auto& span = timeSpans_[i];
        if (span->startTime() >= x) {
            if (i == 0)
                return nullptr;
            x = timeSpans_[i - 1]->endTime();
            break;
        }
        if (span->endTime() >= x)
            break;
        if (i + 1 == timeSpans_.size())
            x = span->endTime();
    }
    return make<ZKDateTime>(day, x);
}

Ref<ZKDateTime> ZKScheduledDay::adjustDateToEndOfSchedule(const Ref<ZKDateTime>& date) const
{
    if (timeSpans_.empty())
        return date;
    return date->dateWithTimeOnSameDay(std::max(timeSpans_.back()->endTime(), date->timeOfDay()));
}

Ref<ZKDateTime> ZKScheduledDay::startOfNextTimeSpanAfterDate(const Ref<ZKDateTime>& date) const
{
    double t = date->timeOfDay();
    for (const auto& span : timeSpans_) {
        if (span->startTime() >= t)
            return date->dateWithTimeOnSameDay(span->startTime());
    }
    return nullptr;
}

Ref<ZKDateTime> ZKScheduledDay::endOfTimeSpanDuringDate(const Ref<ZKDateTime>& date) const
{
    double t = date->timeOfDay();
    for (auto it = timeSpans_.rbegin(); it != timeSpans_.rend(); ++it) {
        if ((*it)->startTime() <= t)
            return date->dateWithTimeOnSameDay((*it)->endTime());
    }
    return nullptr;
}

std::string ZKScheduledDay::description() const
{
    std::string text;
    for (size_t i = 0; i < timeSpans_.size(); ++i) {
        if (i)
            text += ',';
        text += timeSpans_[i]->description();
    }
    return text;
}

std::string ZKScheduledDay::localizedShortDescription() const
{
    std::string text;
    for (size_t i = 0; i < timeSpans_.size(); ++i) {
        if (i)
            text += ';';
        text += timeSpans_[i]->localizedShortDescription();
    }
    return text;
}

ValueDictionary ZKScheduledDay::archiveDictionary() const
{
    ValueDictionary archive;
    if (!timeSpans_.empty())
        archive["spans"] = Value(ZKTimeSpan::archiveForTimeSpans(timeSpans_));
    if (dayNumber_ != 0)
        archive["date"] = Value(archivalDateFormatter().stringFromDate(date()->nsDate()));
    return archive;
}

void ZKScheduledDay::loadFromArchive(const ValueDictionary& archive)
{
    timeSpans_.clear();
    totalDuration_ = 0;
    if (auto it = archive.find("spans"); it != archive.end() && it->second.isArray())
        timeSpans_ = ZKTimeSpan::loadTimeSpansFromArchive(it->second.arrayValue());
    sortSpans();
    for (const auto& span : timeSpans_)
        totalDuration_ += span->totalDuration();
    if (auto it = archive.find("date"); it != archive.end()) {
        std::optional<SystemDate> date = dateFromPlistValue(it->second);
        setDayNumber(date ? ZKDateTime(*date).dayNumber() : 0);
    }
}

ValueArray ZKScheduledDay::archiveForScheduledDays(const std::vector<Ref<ZKScheduledDay>>& days)
{
    ValueArray result;
    result.reserve(days.size());
    for (const auto& day : days)
        result.emplace_back(day->archiveDictionary());
    return result;
}

std::vector<Ref<ZKScheduledDay>> ZKScheduledDay::loadScheduledDaysFromArchive(const ValueArray& archive)
{
    std::vector<Ref<ZKScheduledDay>> days;
    days.reserve(archive.size());
    for (const auto& element : archive) {
        auto day = make<ZKScheduledDay>();
        if (element.isDictionary())
            day->loadFromArchive(element.dictionaryValue());
        days.push_back(day);
    }
    return days;
}

Ref<ZKScheduledDay> ZKScheduledDay::sharedNonWorkingDay()
{
    static const Ref<ZKScheduledDay> day = make<ZKScheduledDay>();
    return day;
}

std::optional<SystemDate> ZKScheduledDay::dateFromPlistValue(const Value& value)
{
    if (value.isDate())
        return value.dateValue();
    if (value.isString())
        return archivalDateFormatter().dateFromString(value.stringValue());
    return std::nullopt;
}

double ZKScheduledDay::nextTransitionTimeAfterTime(double time, const std::vector<Ref<ZKScheduledDay>>& inDays)
{
    double result = lengthOfDay;
    for (const auto& day : inDays) {
        double candidate = lengthOfDay;
        for (const auto& span : day->timeSpans_) {
            if (span->startTime() > time) {
                candidate = span->startTime();
                break;
            }
            if (span->endTime() > time) {
                candidate = span->endTime();
                break;
            }
        }
        result = std::min(result, candidate);
    }
    return result;
}

double ZKScheduledDay::previousTransitionTimeBeforeTime(double time, const std::vector<Ref<ZKScheduledDay>>& inDays)
{
    double result = 0;
    for (const auto& day : inDays) {
        double candidate = 0;
        for (const auto& span : day->timeSpans_) {
            if (span->endTime() < time) {
                candidate = span->endTime();
                continue;
            }
            if (time > span->startTime()) {
                candidate = span->startTime();
                break;
            }
        }
        result = std::max(result, candidate);
    }
    return result;
}

Ref<ZKScheduledDay> ZKScheduledDay::intersectionOfDays(const std::vector<Ref<ZKScheduledDay>>& days)
{
    for (const auto& day : days) {
        if (day->timeSpans_.empty())
            return sharedNonWorkingDay();
    }
    auto result = make<ZKScheduledDay>();
    result->setDayNumber(0);
    // Each step moves t to a later boundary (or to the end of the day), so
    // the walk ends.
    for (double t = 0; t < lengthOfDay;) {
        double next = nextTransitionTimeAfterTime(t, days);
        bool everyDayWorks = std::all_of(days.begin(), days.end(),
                                         [&](const Ref<ZKScheduledDay>& day) { return day->hasHoursBetweenStart(t, next); });
        if (everyDayWorks)
            result->addSpanFromStart(t, next);
        t = next;
    }
    if (result->timeSpans_.empty())
        return sharedNonWorkingDay();
    return result;
}

const DateFormatter& ZKScheduledDay::archivalDateFormatter()
{
    static const DateFormatter formatter("yyyyMMdd");
    return formatter;
}

} // namespace zk
