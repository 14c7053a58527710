#include "Model/WorkTime/ZKTimeSpan.h"

#include "Platform/Foundation/DateFormatter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace zk {

namespace {

// Whole minutes of a time of day, truncated toward zero; times beyond the
// 32-bit range (possible only in damaged archives) are clamped.
int32_t minutesOf(double t)
{
    double m = std::trunc(t / 60);
    if (std::isnan(m))
        return 0;
    if (m > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (m < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(m);
}

// Minutes on a 12-hour dial: 0:00-0:59 read as 12:00-12:59, 13:00 and
// later lose 12 hours. The 64-bit arithmetic keeps clamped inputs in range.
int64_t displayedMinutes(int32_t m)
{
    if (m <= 59)
        return int64_t(m) + 720;
    if (m <= 779)
        return m;
    return int64_t(m) - 720;
}

std::string twelveHourText(double t, bool isEnd)
{
    int32_t m = minutesOf(t);
    int64_t shown = displayedMinutes(m);
    bool am = m < 720 || (isEnd && m == 1440);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld%s", static_cast<long long>(shown / 60),
                  static_cast<long long>(shown % 60), am ? "am" : "pm");
    return buffer;
}

std::string shortText(double t)
{
    int64_t shown = displayedMinutes(minutesOf(t));
    if (shown % 60 == 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%2lld", static_cast<long long>(shown / 60));
        return buffer;
    }
    // Formatted in UTC from the reference date, so a clock change on the
    // current day cannot shift the shown time.
    static const DateFormatter formatter("h:mm", Calendar("UTC"));
    return formatter.stringFromDate(SystemDate(t));
}

} // namespace

Ref<ZKTimeSpan> ZKTimeSpan::copy() const
{
    return make<ZKTimeSpan>(startTime_, endTime_);
}

int ZKTimeSpan::compareByStartTime(const ZKTimeSpan& other) const
{
    if (startTime_ < other.startTime_)
        return -1;
    if (startTime_ > other.startTime_)
        return 1;
    return 0;
}

std::string ZKTimeSpan::description() const
{
    return twelveHourText(startTime_, false) + "-" + twelveHourText(endTime_, true);
}

std::string ZKTimeSpan::localizedShortDescription() const
{
    return shortText(startTime_) + "\u2013" + shortText(endTime_);
}

ValueDictionary ZKTimeSpan::archiveDictionary() const
{
    return ValueDictionary{{"startTime", Value(startTime_)}, {"endTime", Value(endTime_)}};
}

void ZKTimeSpan::loadFromArchive(const ValueDictionary& archive)
{
    auto read = [&](const char* key) {
        auto it = archive.find(key);
        return it == archive.end() ? 0.0 : double(it->second.floatValue());
    };
    startTime_ = read("startTime");
    endTime_ = read("endTime");
}

ValueArray ZKTimeSpan::archiveForTimeSpans(const std::vector<Ref<ZKTimeSpan>>& spans)
{
    ValueArray result;
    result.reserve(spans.size());
    for (const auto& span : spans)
        result.emplace_back(span->archiveDictionary());
    return result;
}

std::vector<Ref<ZKTimeSpan>> ZKTimeSpan::loadTimeSpansFromArchive(const ValueArray& archive)
{
    std::vector<Ref<ZKTimeSpan>> result;
    for (const auto& element : archive) {
        if (!element.isDictionary())
            continue;
        auto span = make<ZKTimeSpan>();
        span->loadFromArchive(element.dictionaryValue());
        result.push_back(span);
    }
    return result;
}

} // namespace zk
