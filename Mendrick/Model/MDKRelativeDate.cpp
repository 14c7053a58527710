#include "Mendrick/Model/MDKRelativeDate.h"

#include <cctype>
#include <ctime>
#include <string>

namespace zk {

namespace {

// Local midnight of the day `days` away from the date's day.
SystemDate startOfDay(SystemDate date, int days)
{
    time_t t = time_t(date.unixTime());
    tm local{};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_mday += days;
    local.tm_isdst = -1;
    return SystemDate::fromUnixTime(double(mktime(&local)));
}

SystemDate addMonths(SystemDate date, int months)
{
    time_t t = time_t(date.unixTime());
    tm local{};
    localtime_r(&t, &local);
    local.tm_mon += months;
    local.tm_isdst = -1;
    return SystemDate::fromUnixTime(double(mktime(&local)));
}

int weekdayFromMonday(SystemDate date)
{
    time_t t = time_t(date.unixTime());
    tm local{};
    localtime_r(&t, &local);
    return (local.tm_wday + 6) % 7;
}

} // namespace

std::optional<SystemDate> MDKDateFromRelativeString(std::string_view input, SystemDate now, Error* error)
{
    std::string text;
    for (char c : input)
        text += char(std::tolower(static_cast<unsigned char>(c)));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    if (text == "now")
        return now;
    if (text == "today")
        return startOfDay(now, 0);
    if (text == "yesterday")
        return startOfDay(now, -1);
    if (text == "tomorrow")
        return startOfDay(now, 1);
    if (text == "this week")
        return startOfDay(now, -weekdayFromMonday(now));
    if (text == "last week")
        return startOfDay(now, -weekdayFromMonday(now) - 7);
    if (text == "this month") {
        time_t t = time_t(now.unixTime());
        tm local{};
        localtime_r(&t, &local);
        return startOfDay(now, 1 - local.tm_mday);
    }
    size_t pos = 0;
    int sign = 1;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        sign = text[pos++] == '-' ? -1 : 1;
    size_t digits = pos;
    long count = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - digits < 6)
        count = count * 10 + (text[pos++] - '0');
    if (pos == digits || pos + 1 != text.size()) {
        fail(error, "MDKRelativeDateErrorDomain", 1, std::string("\"").append(input).append("\" is not a relative date"));
        return std::nullopt;
    }
    long n = sign * count;
    switch (text[pos]) {
    case 'h':
        return now.dateByAddingTimeInterval(double(n) * 3600);
    case 'd':
        return startOfDay(now, int(n));
    case 'w':
        return startOfDay(now, int(n * 7));
    case 'm':
        return addMonths(startOfDay(now, 0), int(n));
    case 'y':
        return addMonths(startOfDay(now, 0), int(n * 12));
    default:
        fail(error, "MDKRelativeDateErrorDomain", 1, std::string("\"").append(input).append("\" has an unknown unit"));
        return std::nullopt;
    }
}

} // namespace zk
