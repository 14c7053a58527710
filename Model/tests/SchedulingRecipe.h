#pragma once
// A plan kept as plain data (a recipe), the means to build a fresh project
// from it, and the comparisons of scheduled dates that the scheduling
// property tests and the TaskJuggler comparison share.
//
// Tasks and resources are named after their recipe identifiers ("T7",
// "R2"), so that a plan built from the recipe can be matched task by task
// with the plan the recipe mirrors.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/tests/PlanFixture.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zk::test {

constexpr double recipeHour = 3600;

struct RecipeTask {
    uint64_t type = ZKTask::StandardTask;
    // Seconds of work; for a fixed-duration task the effort its duration
    // last left, which the engine rewrites anyway.
    double effort = 0;
    int32_t scheduleType = ZKTask::AsSoonAsPossible;
    int32_t assignmentType = ZKTask::FixedEffort;
    // Working seconds kept by a fixed-duration task.
    double duration = 0;
    // No-earlier-than date on the start: day number and seconds of the day.
    std::optional<std::pair<int64_t, double>> noEarlierThan;
    // Resource identifier and units, in assignment order.
    std::vector<std::pair<int, double>> assignments;
};

struct RecipeLink {
    int prerequisite = 0;
    int dependent = 0;
    int32_t kind = ZKDependency::FinishToStart;
    // Working seconds on the plan's calendar; 0 for none.
    double lag = 0;
};

struct RecipeResource {
    int id = 0;
    // The standard hours text; empty keeps the inherited week.
    std::string standardHours;
    // A whole day off (day number).
    std::optional<int64_t> dayOff;
};

struct Recipe {
    // Identifier 0 is the root task.
    std::map<int, RecipeTask> tasks;
    std::map<int, std::vector<int>> children;
    std::vector<RecipeLink> links;
    std::vector<RecipeResource> resources;
    // A plan with a fixed end ends at 17:00 of this day; otherwise it starts
    // at 0:00 of startDay.
    std::optional<int64_t> fixedEndDay;
    int64_t startDay = 0;
    int nextId = 1;

    int parentOf(int id) const
    {
        for (const auto& [parent, ids] : children) {
            for (int child : ids) {
                if (child == id)
                    return parent;
            }
        }
        return -1;
    }

    bool isGroup(int id) const
    {
        const auto it = children.find(id);
        return it != children.end() && !it->second.empty();
    }

    bool isAncestor(int ancestor, int of) const
    {
        for (int p = parentOf(of); p >= 0; p = parentOf(p)) {
            if (p == ancestor)
                return true;
        }
        return false;
    }

    // Every task below the root in outline order.
    std::vector<int> outline(int from = 0) const
    {
        std::vector<int> result;
        const auto it = children.find(from);
        if (it == children.end())
            return result;
        for (int child : it->second) {
            result.push_back(child);
            for (int below : outline(child))
                result.push_back(below);
        }
        return result;
    }
};

inline std::string recipeTitle(int id)
{
    return "T" + std::to_string(id);
}

inline std::string recipeResourceName(int id)
{
    return "R" + std::to_string(id);
}

// A change text of a time-off calendar holding the whole day.
inline std::string dayOffChangeString(int64_t day)
{
    auto calendar = make<ZKCalendar>(nullptr);
    auto event = make<ZKCalendarEvent>();
    event->setStart(make<ZKDateTime>(day, 0.0));
    event->setEnd(make<ZKDateTime>(day + 1, 0.0));
    event->setTitle("Day off");
    calendar->addEvent(event);
    return calendar->internalChangeString();
}

inline Ref<ZKDuration> lagDuration(double seconds)
{
    return seconds == 0 ? nullptr : ZKDuration::withWork(seconds);
}

// Applies the recipe's stored values of one task (not its place, links or
// assignments) to a task made of the right type.
inline void applyRecipeTask(ZKTask& task, const RecipeTask& from, bool isGroup)
{
    if (isGroup)
        return;
    task.setScheduleType(from.scheduleType);
    if (from.noEarlierThan)
        task.setNoEarlierThanConstraintDate(make<ZKDateTime>(from.noEarlierThan->first, from.noEarlierThan->second));
    if (task.isMilestone())
        return;
    if (from.assignmentType == ZKTask::FixedDuration) {
        task.setResourceAssignmentType(ZKTask::FixedDuration);
        task.setDuration(from.duration);
    } else {
        task.setEffort(from.effort);
    }
}

// A fresh project holding one actual scenario, as PlanTest makes it.
class ScratchPlan {
public:
    ScratchPlan()
    {
        project = make<ZKProject>(&document);
        scenario = make<ZKScenario>();
        scenario->setIsActualScenario(true);
        edit([&] {
            project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
            scenario->setProject(project.get());
        });
        settle();
    }
    ScratchPlan(const ScratchPlan&) = delete;
    ScratchPlan& operator=(const ScratchPlan&) = delete;
    ~ScratchPlan()
    {
        project->invalidate();
        settle();
    }

    void edit(const std::function<void()>& change)
    {
        document.undo->beginUndoGrouping();
        change();
        document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
    }

    void settle()
    {
        RunLoop::main().runUntilIdle();
        document.undo->removeAllActions();
    }

    FakeDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
};

// Builds the recipe into an empty scenario: anchor, resources, the task
// tree, assignments, then links. Answers the tasks by recipe identifier.
inline std::map<int, Ref<ZKTask>> buildRecipe(ZKScenario& scenario, const Recipe& recipe)
{
    if (recipe.fixedEndDay)
        scenario.setEndDate(make<ZKDateTime>(*recipe.fixedEndDay, 17 * recipeHour));
    else if (recipe.startDay != 0)
        scenario.setStartDate(make<ZKDateTime>(recipe.startDay, 0.0));

    std::map<int, Ref<ZKResource>> resources;
    for (const RecipeResource& r : recipe.resources) {
        Ref<ZKResource> resource = scenario.newResourceOfType(ZKResourceType::StaffRank);
        scenario.rootResource()->insertObject(resource, scenario.rootResource()->countOfChildren());
        resource->setName(recipeResourceName(r.id));
        if (!r.standardHours.empty())
            resource->setStandardHoursString(r.standardHours);
        if (r.dayOff)
            resource->setTimeOffString(dayOffChangeString(*r.dayOff));
        resources[r.id] = resource;
    }

    std::map<int, Ref<ZKTask>> tasks;
    tasks[0] = scenario.rootTask();
    for (int id : recipe.outline()) {
        const RecipeTask& from = recipe.tasks.at(id);
        const bool group = recipe.isGroup(id);
        Ref<ZKTask> task = scenario.newTaskOfType(group ? uint64_t(ZKTask::Group) : from.type);
        task->setTitle(recipeTitle(id));
        const Ref<ZKTask>& parent = tasks.at(recipe.parentOf(id));
        parent->insertObject(task, parent->countOfChildren());
        tasks[id] = task;
    }
    // Values after the tree stands, so that no leaf value is handed over
    // when a task becomes a group.
    for (int id : recipe.outline()) {
        const RecipeTask& from = recipe.tasks.at(id);
        applyRecipeTask(*tasks[id], from, recipe.isGroup(id));
        for (const auto& [resource, units] : from.assignments)
            ZKAssignment::assignmentWithTask(tasks[id], units, resources.at(resource));
    }
    for (const RecipeLink& link : recipe.links) {
        Ref<ZKDependency> made = ZKDependency::dependencyWithPrerequisite(tasks.at(link.prerequisite),
                                                                          tasks.at(link.dependent), link.kind);
        if (made && link.lag != 0)
            made->setLeadTimeDuration(lagDuration(link.lag));
    }
    return tasks;
}

// "day+hh:mm" of a date, or "-".
inline std::string recipeDateText(const Ref<ZKDateTime>& date)
{
    if (!date)
        return "-";
    const auto minutes = int64_t(date->timeOfDay() / 60);
    char text[64];
    std::snprintf(text, sizeof text, "%lld+%02lld:%02lld", static_cast<long long>(date->dayNumber()),
                  static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
    return text;
}

// Start, end and both slacks (in minutes) of every task of the recipe, one
// line each in outline order: the schedule a plan gives the recipe's tasks.
inline std::string scheduleText(const Recipe& recipe, const std::map<int, Ref<ZKTask>>& tasks)
{
    std::ostringstream out;
    std::vector<int> ids = recipe.outline();
    ids.insert(ids.begin(), 0);
    for (int id : ids) {
        const auto it = tasks.find(id);
        out << recipeTitle(id) << ": ";
        if (it == tasks.end() || !it->second) {
            out << "missing\n";
            continue;
        }
        const ZKTask& task = *it->second;
        out << recipeDateText(task.startDate()) << " - " << recipeDateText(task.endDate())
            << " free=" << task.freeSlack() / 60 << " total=" << task.totalSlack() / 60
            << (task.isOnCriticalPath() ? " critical" : "") << "\n";
    }
    return out.str();
}

} // namespace zk::test
