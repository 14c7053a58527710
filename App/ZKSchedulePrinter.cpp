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
#include <functional>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>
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
// Each task and each link is visited a bounded number of times.
std::vector<Ref<ZKTask>> inLinkOrder(std::vector<Ref<ZKTask>> tasks)
{
    std::vector<std::tuple<int64_t, double, int64_t, double, int32_t>> keys;
    std::vector<size_t> byDate(tasks.size());
    keys.reserve(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        keys.push_back(dateOrder(*tasks[i]));
        byDate[i] = i;
    }
    std::stable_sort(byDate.begin(), byDate.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<Ref<ZKTask>> sorted;
    sorted.reserve(tasks.size());
    for (size_t i : byDate)
        sorted.push_back(tasks[i]);

    // Each task's place in date order; a task listed twice counts once.
    std::unordered_map<const ZKTask*, size_t> place;
    for (size_t i = 0; i < sorted.size(); ++i)
        place.emplace(sorted[i].get(), i);
    std::vector<size_t> waitingFor(sorted.size(), 0);
    std::vector<std::vector<size_t>> dependents(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (place.at(sorted[i].get()) != i)
            continue;
        for (const Ref<ZKDependency>& link : sorted[i]->prerequisites()) {
            if (!link->isActive())
                continue;
            Ref<ZKTask> prerequisite = link->prerequisite();
            auto found = prerequisite ? place.find(prerequisite.get()) : place.end();
            if (found == place.end() || found->second == i)
                continue;
            ++waitingFor[i];
            dependents[found->second].push_back(i);
        }
    }

    // The ready tasks, earliest in date order first.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    for (size_t i = 0; i < sorted.size(); ++i)
        if (place.at(sorted[i].get()) == i && waitingFor[i] == 0)
            ready.push(i);
    std::vector<bool> placed(sorted.size(), false);
    std::vector<Ref<ZKTask>> ordered;
    ordered.reserve(sorted.size());
    while (!ready.empty()) {
        const size_t next = ready.top();
        ready.pop();
        placed[next] = true;
        ordered.push_back(sorted[next]);
        for (size_t dependent : dependents[next])
            if (--waitingFor[dependent] == 0)
                ready.push(dependent);
    }
    // Active links never form a loop; should one appear, date order decides
    // for the rest (a task listed twice comes once).
    for (size_t i = 0; i < sorted.size(); ++i)
        if (!placed[i] && place.at(sorted[i].get()) == i)
            ordered.push_back(sorted[i]);
    return ordered;
}

// The widest title column printed: longer titles are cut, so that one huge
// title does not pad every row of the listing to its width.
constexpr size_t maximumTitleWidth = 60;

// The text cut to at most `width` bytes, ending in "..." when cut; a cut
// never splits a UTF-8 character.
std::string fitted(const std::string& text, size_t width)
{
    if (text.size() <= width)
        return text;
    size_t end = width > 3 ? width - 3 : 0;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

} // namespace

void printSchedule(const ZKProject& project, ZKScenario& scenario, std::FILE* out)
{
    const std::vector<Ref<ZKTask>> tasks = scenario.rootTask()->allTasksButSelf();
    // Each task's depth below the top level, from its parent's (parents come
    // before their children in the list).
    std::unordered_map<const ZKTask*, size_t> depths;
    const auto depthOf = [&](const ZKTask& task) -> size_t {
        Ref<ZKTask> parent = task.parentTask();
        if (!parent || !parent->parentTask())
            return 0;
        auto found = depths.find(parent.get());
        return found == depths.end() ? 0 : found->second + 1;
    };
    std::vector<std::pair<Ref<ZKTask>, std::string>> shown;
    size_t titleWidth = 4;
    for (const auto& task : tasks) {
        const size_t depth = depthOf(*task);
        depths[task.get()] = depth;
        // A split task's chunks are part of it; it is shown as one line.
        if (task->isSplitChunk())
            continue;
        std::string indented = fitted(std::string(std::min(depth, maximumTitleWidth) * 2, ' ') + task->title(),
                                      maximumTitleWidth);
        titleWidth = std::max(titleWidth, indented.size());
        shown.emplace_back(task, std::move(indented));
    }

    const std::string projectTitle = fitted(project.title(), 4 * maximumTitleWidth);
    if (scenario.hasFixedEndDate())
        std::fprintf(out, "%s: scheduled back from %s\n\n", projectTitle.c_str(), text(scenario.endDate()).c_str());
    else
        std::fprintf(out, "%s: scheduled forward from %s\n\n", projectTitle.c_str(),
                     text(scenario.startDate()).c_str());
    std::fprintf(out, "%-6s %-*s  %-20s  %-20s  %11s  %s\n", "#", int(titleWidth), "Task", "Start", "End", "Total slack",
                "Critical");
    for (const auto& [task, indented] : shown) {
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
        std::fprintf(out, "  %-6s %-*s  %s - %s\n", task->wbsNumber().c_str(), int(titleWidth),
                    fitted(task->title(), maximumTitleWidth).c_str(),
                    text(task->startDate()).c_str(), text(task->endDate()).c_str());
    std::fprintf(out, "\nPlan ends %s.\n", text(scenario.rootTask()->endDate()).c_str());

    const auto issues = scenario.allIssues();
    if (!issues.empty()) {
        std::fprintf(out, "\nScheduling issues:\n");
        for (const auto& issue : issues) {
            Ref<ZKTask> task = issue->task();
            std::fprintf(out, "  %s %s: %s\n", issue->type() == ZKIssue::ErrorIssue ? "error" : "warning",
                        task ? fitted(task->title(), maximumTitleWidth).c_str() : "?",
                        issue->shortDescription().c_str());
        }
    }
}

} // namespace zk
