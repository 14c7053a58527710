#include "App/ZKSchedulePrinter.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKIssue.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace zk {

namespace {

const char* const weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "Mon 2027-01-04 08:00"; "-" for no date.
std::string text(const Ref<ZKDateTime>& date)
{
    if (!date)
        return "-";
    const Calendar::CivilDate civil = Calendar::civilFromDays(date->dayNumber());
    const int minutes = int(date->timeOfDay() / 60);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s %04lld-%02lld-%02lld %02d:%02d",
                  weekdayNames[ZKDateTime::weekdayForDayNumber(date->dayNumber())], (long long)civil.year,
                  (long long)civil.month, (long long)civil.day, minutes / 60, minutes % 60);
    return buffer;
}

// Working hours, one decimal.
std::string hours(double seconds)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f h", std::round(seconds / 360) / 10 + 0.0);
    return buffer;
}

int depthOf(const ZKTask& task)
{
    int depth = 0;
    for (Ref<ZKTask> parent = task.parentTask(); parent && parent->parentTask(); parent = parent->parentTask())
        ++depth;
    return depth;
}

std::tuple<int64_t, double, int64_t, double, int32_t> dateOrder(const ZKTask& task)
{
    const Ref<ZKDateTime> start = task.startDate();
    const Ref<ZKDateTime> end = task.endDate();
    return {start ? start->dayNumber() : 0, start ? start->timeOfDay() : 0, end ? end->dayNumber() : 0,
            end ? end->timeOfDay() : 0, task.numericalOrder()};
}

// The tasks ordered so that each comes after its prerequisites among them;
// of the tasks free to come next, the earliest (by start, end, outline) goes
// first. Two milestones at the same moment thus keep their link's order.
std::vector<Ref<ZKTask>> inLinkOrder(std::vector<Ref<ZKTask>> tasks)
{
    std::sort(tasks.begin(), tasks.end(),
              [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return dateOrder(*a) < dateOrder(*b); });
    const auto contains = [&](const std::vector<Ref<ZKTask>>& list, const Ref<ZKTask>& task) {
        return std::find(list.begin(), list.end(), task) != list.end();
    };
    std::vector<Ref<ZKTask>> ordered;
    while (ordered.size() < tasks.size()) {
        Ref<ZKTask> next;
        for (const auto& task : tasks) {
            if (contains(ordered, task))
                continue;
            const auto& links = task->prerequisites();
            const bool ready = std::none_of(links.begin(), links.end(), [&](const Ref<ZKDependency>& link) {
                Ref<ZKTask> prerequisite = link->prerequisite();
                return link->isActive() && contains(tasks, prerequisite) && !contains(ordered, prerequisite);
            });
            if (ready) {
                next = task;
                break;
            }
        }
        // Active links never form a loop; should one appear, date order
        // decides for the rest.
        if (!next) {
            for (const auto& task : tasks)
                if (!contains(ordered, task))
                    ordered.push_back(task);
            break;
        }
        ordered.push_back(next);
    }
    return ordered;
}

} // namespace

void printSchedule(const ZKProject& project, ZKScenario& scenario, std::FILE* out)
{
    const std::vector<Ref<ZKTask>> tasks = scenario.rootTask()->allTasksButSelf();
    std::vector<Ref<ZKTask>> shown;
    size_t titleWidth = 4;
    for (const auto& task : tasks) {
        // A split task's chunks are part of it; it is shown as one line.
        if (task->isSplitChunk())
            continue;
        shown.push_back(task);
        titleWidth = std::max(titleWidth, size_t(depthOf(*task)) * 2 + task->title().size());
    }

    if (scenario.hasFixedEndDate())
        std::fprintf(out, "%s: scheduled back from %s\n\n", project.title().c_str(), text(scenario.endDate()).c_str());
    else
        std::fprintf(out, "%s: scheduled forward from %s\n\n", project.title().c_str(),
                     text(scenario.startDate()).c_str());
    std::fprintf(out, "%-6s %-*s  %-20s  %-20s  %11s  %s\n", "#", int(titleWidth), "Task", "Start", "End", "Total slack",
                "Critical");
    for (const auto& task : shown) {
        const std::string indented = std::string(size_t(depthOf(*task)) * 2, ' ') + task->title();
        std::fprintf(out, "%-6s %-*s  %-20s  %-20s  %11s  %s\n", task->wbsNumber().c_str(), int(titleWidth),
                    indented.c_str(), text(task->startDate()).c_str(), text(task->endDate()).c_str(),
                    hours(task->totalSlack()).c_str(), task->isOnCriticalPath() ? "yes" : "no");
    }

    // The main path holds groups as well; the line lists the work and the
    // milestones, in the order they happen.
    std::vector<Ref<ZKTask>> path;
    if (Ref<ZKCriticalPath> mainPath = scenario.rootTask()->criticalPathRoot()) {
        for (const auto& task : mainPath->pathContents()) {
            if (task != scenario.rootTask() && !task->isGroup() && !task->isSplitChunk())
                path.push_back(task);
        }
    }
    path = inLinkOrder(path);
    std::fprintf(out, "\nCritical path:\n");
    for (const auto& task : path)
        std::fprintf(out, "  %-6s %-*s  %s - %s\n", task->wbsNumber().c_str(), int(titleWidth), task->title().c_str(),
                    text(task->startDate()).c_str(), text(task->endDate()).c_str());
    std::fprintf(out, "\nPlan ends %s.\n", text(scenario.rootTask()->endDate()).c_str());

    const auto issues = scenario.allIssues();
    if (!issues.empty()) {
        std::fprintf(out, "\nScheduling issues:\n");
        for (const auto& issue : issues) {
            Ref<ZKTask> task = issue->task();
            std::fprintf(out, "  %s %s: %s\n", issue->type() == ZKIssue::ErrorIssue ? "error" : "warning",
                        task ? task->title().c_str() : "?", issue->shortDescription().c_str());
        }
    }
}

} // namespace zk
