// Prints the working time of an example resource over one month: a
// part-time Friday, a holiday taken off, and a Saturday of overtime.
//
//   worktime_example [year month]      (default: December 2026)

#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zk;

namespace {

const char* const weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int64_t dayNumberOf(int64_t year, int64_t month, int64_t day)
{
    return Calendar::daysFromCivil(year, month, day) - Calendar::daysFromCivil(2001, 1, 1);
}

std::string clock(double seconds)
{
    char text[16];
    int s = int(seconds);
    std::snprintf(text, sizeof text, "%02d:%02d", s / 3600, s % 3600 / 60);
    return text;
}

// An event on one day from `start` to `end` seconds after midnight.
Ref<ZKCalendarEvent> eventOn(int64_t dayNumber, double start, double end, const std::string& title)
{
    auto event = make<ZKCalendarEvent>();
    event->setStart(make<ZKDateTime>(dayNumber, start));
    event->setEnd(make<ZKDateTime>(dayNumber, end));
    event->setTitle(title);
    return event;
}

} // namespace

int main(int argc, char** argv)
{
    int64_t year = 2026;
    int64_t month = 12;
    if (argc == 3) {
        year = std::strtoll(argv[1], nullptr, 10);
        month = std::strtoll(argv[2], nullptr, 10);
    }
    if (year < 1 || year > 3999 || month < 1 || month > 12) {
        std::fprintf(stderr, "usage: %s [year month]  (year 1-3999, month 1-12)\n", argv[0]);
        return 2;
    }

    // The resource works the standard week (Monday to Friday 8-12 and
    // 13-17) except on Fridays, when it works the morning only.
    auto schedule = make<ZKSchedule>();
    schedule->setInheritedSchedule(ZKSchedule::standardWorkHours());
    schedule->beginScheduleChanges();
    schedule->removeHoursBetweenStart(13 * 3600, 17 * 3600, 5);

    const int64_t first = dayNumberOf(year, month, 1);
    const int64_t last = first + Calendar::daysInMonth(year, month) - 1;

    // A holiday on the month's second Wednesday, and overtime from 9 to 13
    // on its third Saturday.
    int64_t holiday = first;
    while (ZKDateTime::weekdayForDayNumber(holiday) != 3)
        ++holiday;
    holiday += 7;
    int64_t overtimeDay = first;
    while (ZKDateTime::weekdayForDayNumber(overtimeDay) != 6)
        ++overtimeDay;
    overtimeDay += 14;
    schedule->timeOffCalendar()->addEvent(eventOn(holiday, 0, 86400, "Holiday"));
    schedule->overtimeCalendar()->addEvent(eventOn(overtimeDay, 9 * 3600, 13 * 3600, "Stocktaking"));
    schedule->finishedScheduleChanges();

    std::printf("Working time of the example resource, %04lld-%02lld\n", (long long)year, (long long)month);
    std::printf("Normal week: %s\n\n", schedule->standardHoursString().c_str());

    double total = 0;
    for (int64_t day = first; day <= last; ++day) {
        std::vector<double> spans = schedule->timeSpansForDayNumber(day);
        double seconds = 0;
        std::string text;
        for (size_t i = 0; i + 1 < spans.size(); i += 2) {
            seconds += spans[i + 1] - spans[i];
            if (!text.empty())
                text += ", ";
            text += clock(spans[i]) + "-" + clock(spans[i + 1]);
        }
        total += seconds;
        const char* note = day == holiday ? "  (holiday)" : day == overtimeDay ? "  (overtime)" : "";
        std::printf("%04lld-%02lld-%02lld %s %5.1f h  %s%s\n", (long long)year, (long long)month,
                    (long long)(day - first + 1), weekdayNames[ZKDateTime::weekdayForDayNumber(day)],
                    seconds / 3600, text.empty() ? "-" : text.c_str(), note);
    }
    std::printf("\nTotal: %.1f hours\n", total / 3600);
    return 0;
}
