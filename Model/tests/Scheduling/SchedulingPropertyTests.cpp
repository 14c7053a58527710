// Random plans under random edits, each edit applied to the live plan (one
// undo group) and to its recipe. After every edit no task ends before it
// starts, the active links are free of loops, and undo and redo give back
// the plan with its dates. At checkpoints a fresh project built from the
// recipe must schedule every task exactly as the incrementally updated
// plan does: the test of the engine's invalidation.

#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/tests/SchedulingRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>

namespace zk::test {
namespace {

using test::hour;

// The start and end nodes of every task with their "follows" edges, as the
// loop search sees them; answers whether Kahn's algorithm empties the
// graph, that is whether no active link closes a loop.
bool activeLinksAreAcyclic(ZKTask& root)
{
    std::vector<Ref<ZKTask>> tasks = root.allTasksButSelf();
    tasks.push_back(Ref<ZKTask>(&root));
    std::map<const ZKTask*, size_t> index;
    for (size_t i = 0; i < tasks.size(); ++i)
        index[tasks[i].get()] = i;
    const auto startNode = [&](const ZKTask& t) { return 2 * index.at(&t); };
    const auto endNode = [&](const ZKTask& t) { return 2 * index.at(&t) + 1; };
    std::vector<std::vector<size_t>> next(2 * tasks.size());
    std::vector<size_t> incoming(2 * tasks.size(), 0);
    const auto follows = [&](size_t node, size_t after) {
        next[after].push_back(node);
        ++incoming[node];
    };
    for (const auto& task : tasks) {
        follows(endNode(*task), startNode(*task));
        if (Ref<ZKTask> parent = task->parentTask())
            follows(startNode(*task), startNode(*parent));
        if (const auto& items = task->children()) {
            for (const auto& item : *items)
                follows(endNode(*task), endNode(static_cast<const ZKTask&>(*item)));
        }
        for (const auto& link : task->prerequisites()) {
            Ref<ZKTask> pre = link->prerequisite();
            if (!link->isActive() || !pre || !index.count(pre.get()))
                continue;
            follows(startNode(*task), link->prerequisiteAlignedToEnd() ? endNode(*pre) : startNode(*pre));
        }
    }
    std::vector<size_t> ready;
    for (size_t node = 0; node < incoming.size(); ++node) {
        if (incoming[node] == 0)
            ready.push_back(node);
    }
    size_t removed = 0;
    while (!ready.empty()) {
        const size_t node = ready.back();
        ready.pop_back();
        ++removed;
        for (size_t after : next[node]) {
            if (--incoming[after] == 0)
                ready.push_back(after);
        }
    }
    return removed == incoming.size();
}

// The first task whose end lies before its start, described; "" when none.
std::string firstBackwardTask(ZKTask& root)
{
    for (const auto& task : root.allTasksButSelf()) {
        Ref<ZKDateTime> start = task->startDate();
        Ref<ZKDateTime> end = task->endDate();
        if (!start || !end)
            return task->title() + " has no dates";
        if (std::make_pair(end->dayNumber(), end->timeOfDay()) < std::make_pair(start->dayNumber(), start->timeOfDay()))
            return task->title() + " runs " + recipeDateText(start) + " - " + recipeDateText(end);
    }
    return {};
}

// What a plan stores for the recipe's tasks (place, kind, work, links,
// assignments), read from the model: equal for the live and the rebuilt
// plan unless the recipe lost track of an edit.
std::string structureText(const Recipe& recipe, const std::map<int, Ref<ZKTask>>& tasks)
{
    std::ostringstream out;
    for (int id : recipe.outline()) {
        const auto it = tasks.find(id);
        if (it == tasks.end()) {
            out << recipeTitle(id) << " missing\n";
            continue;
        }
        const ZKTask& task = *it->second;
        Ref<ZKTask> parent = task.parentTask();
        out << task.title() << " in " << (parent ? parent->title() : "-") << " type=" << task.taskType()
            << " group=" << task.isGroup() << " schedule=" << task.scheduleType()
            << " assignType=" << task.resourceAssignmentType()
            << " kept=" << (task.durationObject() ? task.durationObject()->description() : "-")
            << " net=" << recipeDateText(task.noEarlierThanConstraintDate());
        if (!task.isGroup() && task.resourceAssignmentType() != ZKTask::FixedDuration)
            out << " effort=" << task.effort();
        for (const auto& assignment : task.assignments()) {
            Ref<ZKResource> resource = assignment->resource();
            out << " " << (resource ? resource->name() : "-") << "@" << assignment->unitsAssigned();
        }
        for (const auto& link : task.prerequisites()) {
            Ref<ZKTask> pre = link->prerequisite();
            out << " after " << (pre ? pre->title() : "-") << "k" << link->dependencyKind()
                << (link->isActive() ? "" : "off")
                << (link->leadTimeDuration() ? link->leadTimeDuration()->description() : "");
        }
        out << "\n";
    }
    return out.str();
}

class SchedulingPropertyTest : public PlanTest {
protected:
    size_t pick(size_t n) { return n == 0 ? 0 : size_t(rng() % n); }
    double hours(int most) { return double(1 + pick(size_t(most))) * hour; }

    // A random plan: groups, tasks and milestones, resources with their own
    // weeks and days off, assignments and links (built on the live plan too).
    void makeStartingPlan(bool fixedEnd)
    {
        recipe = Recipe();
        if (fixedEnd)
            recipe.fixedEndDay = 60 + int64_t(pick(3)) * 7 + 4;
        recipe.children[0];
        for (int i = 0; i < startingGroups; ++i)
            newTask(anyGroupOrRoot(), 0, true);
        for (int i = 0; i < startingTasks; ++i) {
            const int parent = anyGroupOrRoot();
            newTask(parent, pick(recipe.children[parent].size() + 1), false);
        }
        // A group left empty becomes a plain task.
        for (auto& [id, task] : recipe.tasks) {
            if (task.type == ZKTask::Group && !recipe.isGroup(id)) {
                task.type = ZKTask::StandardTask;
                task.effort = hours(16);
            }
        }
        for (int i = 0; i < 4; ++i) {
            RecipeResource resource;
            resource.id = i + 1;
            // 7:00-12:00 and 13:00-16:00, Friday 7:00-11:00 (seconds of the day).
            if (i == 1)
                resource.standardHours = "-;25200,43200,46800,57600;25200,43200,46800,57600;25200,43200,46800,57600;"
                                         "25200,43200,46800,57600;25200,39600;-";
            if (i == 2)
                resource.dayOff = int64_t(1 + pick(10));
            recipe.resources.push_back(resource);
        }
        for (int id : recipe.outline()) {
            RecipeTask& task = recipe.tasks[id];
            if (recipe.isGroup(id) || task.type != ZKTask::StandardTask || pick(3) == 0)
                continue;
            task.assignments.push_back({1 + int(pick(4)), 0.5 * double(1 + pick(3))});
        }
        edit([&] { live = buildRecipe(*actual, recipe); });
        for (int i = 0; i < startingLinks; ++i)
            edit([&] { addLink(); });
        settle();
    }

    // Adds a task to the recipe only (the starting plan is built at once).
    int newTask(int parent, size_t index, bool group)
    {
        const int id = recipe.nextId++;
        RecipeTask task;
        if (group) {
            task.type = ZKTask::Group;
        } else if (pick(6) == 0) {
            task.type = ZKTask::Milestone;
        } else {
            task.effort = hours(24);
            task.scheduleType = pick(5) == 0 ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
        }
        recipe.tasks[id] = task;
        auto& siblings = recipe.children[parent];
        siblings.insert(siblings.begin() + std::ptrdiff_t(std::min(index, siblings.size())), id);
        return id;
    }

    int anyGroupOrRoot()
    {
        std::vector<int> groups{0};
        for (const auto& [id, task] : recipe.tasks) {
            if (task.type == ZKTask::Group)
                groups.push_back(id);
        }
        return groups[pick(groups.size())];
    }

    template <class Keep>
    int anyTask(const Keep& keep)
    {
        std::vector<int> candidates;
        for (int id : recipe.outline()) {
            if (keep(id, recipe.tasks.at(id)))
                candidates.push_back(id);
        }
        return candidates.empty() ? 0 : candidates[pick(candidates.size())];
    }

    bool isWorkLeaf(int id, const RecipeTask& t) const
    {
        return !recipe.isGroup(id) && t.type == ZKTask::StandardTask;
    }

    Ref<ZKResource> liveResource(int id)
    {
        for (const auto& resource : actual->rootResource()->allResourcesButSelf()) {
            if (resource->name() == recipeResourceName(id))
                return resource;
        }
        return nullptr;
    }

    Ref<ZKDependency> liveLink(const RecipeLink& link)
    {
        return live.at(link.dependent)->prerequisiteForTask(*live.at(link.prerequisite));
    }

    void addLink()
    {
        const int a = anyTask([](int, const RecipeTask&) { return true; });
        const int b = anyTask([](int, const RecipeTask&) { return true; });
        if (a == 0 || b == 0 || a == b || !live.at(b)->wouldBeAllowedPrerequisite(*live.at(a)) ||
            live.at(b)->prerequisiteForTask(*live.at(a)) || live.at(a)->prerequisiteForTask(*live.at(b)))
            return;
        RecipeLink link{a, b, int32_t(pick(4)), someLag()};
        Ref<ZKDependency> made = ZKDependency::dependencyWithPrerequisite(live.at(a), live.at(b), link.kind);
        if (!made)
            return;
        if (!made->isActive()) {
            // A link closing a loop stays switched off; the recipe keeps only
            // links that take part in scheduling.
            ZKDependency::removeDependencyWithPrerequisite(live.at(a), *live.at(b));
            return;
        }
        if (link.lag != 0)
            made->setLeadTimeDuration(lagDuration(link.lag));
        recipe.links.push_back(link);
    }

    // The recipe takes over the kinds the plan forced on links (onto a
    // group or a milestone), and links an edit switched off (they closed a
    // loop, or joined a task with its own group) go from both: which link
    // of a loop goes off depends on the order of the edits, which a fresh
    // plan does not know.
    void followLinks()
    {
        for (size_t i = recipe.links.size(); i-- > 0;) {
            RecipeLink& link = recipe.links[i];
            Ref<ZKDependency> made = liveLink(link);
            if (made && made->isActive()) {
                link.kind = made->dependencyKind();
                continue;
            }
            if (made)
                ZKDependency::removeDependencyWithPrerequisite(live.at(link.prerequisite), *live.at(link.dependent));
            recipe.links.erase(recipe.links.begin() + std::ptrdiff_t(i));
        }
    }

    double someLag()
    {
        static constexpr double lags[] = {0, 0, 2, 8, -4, 13};
        return lags[pick(std::size(lags))] * hour;
    }

    // Moves a task with its subtree; the recipe follows the model's order.
    void moveTask(int id, int into, size_t index)
    {
        const int from = recipe.parentOf(id);
        auto& oldSiblings = recipe.children[from];
        oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), id));
        auto& newSiblings = recipe.children[into];
        index = std::min(index, newSiblings.size());
        newSiblings.insert(newSiblings.begin() + std::ptrdiff_t(index), id);
        live.at(into)->insertObject(live.at(id), index);
    }

    bool canLeave(int id) const
    {
        const int parent = recipe.parentOf(id);
        return parent == 0 || recipe.children.at(parent).size() > 1;
    }

    void deleteTask(int id)
    {
        std::vector<int> gone = recipe.outline(id);
        gone.push_back(id);
        live.at(id)->deleteSelf();
        auto& siblings = recipe.children[recipe.parentOf(id)];
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
        for (int g : gone) {
            recipe.tasks.erase(g);
            recipe.children.erase(g);
            live.erase(g);
        }
        std::erase_if(recipe.links, [&](const RecipeLink& l) {
            return std::count(gone.begin(), gone.end(), l.prerequisite) || std::count(gone.begin(), gone.end(), l.dependent);
        });
    }

    // The stored values a type change decides for itself, taken over.
    void readBack(int id)
    {
        const ZKTask& task = *live.at(id);
        RecipeTask& to = recipe.tasks.at(id);
        to.type = task.taskType();
        to.effort = task.effort();
        to.scheduleType = task.scheduleType();
        to.assignmentType = task.resourceAssignmentType();
        to.duration = task.durationObject() ? double(task.durationObject()->workSeconds().value_or(0)) : 0;
        const Ref<ZKDateTime>& net = task.noEarlierThanConstraintDate();
        to.noEarlierThan = net ? std::optional(std::make_pair(net->dayNumber(), net->timeOfDay())) : std::nullopt;
    }

    // One random edit of the kinds allowed on both; answers its
    // description.
    std::string randomEdit()
    {
        const auto workLeaf = [&](int id, const RecipeTask& t) { return isWorkLeaf(id, t); };
        switch (kinds[pick(kinds.size())]) {
        case 0: {
            const int id = anyTask([&](int i, const RecipeTask& t) { return workLeaf(i, t) && t.assignmentType == ZKTask::FixedEffort; });
            if (!id)
                return "none";
            recipe.tasks[id].effort = hours(40);
            live[id]->setEffort(recipe.tasks[id].effort);
            return "effort of " + recipeTitle(id);
        }
        case 1: {
            const int id = anyTask(workLeaf);
            if (!id)
                return "none";
            RecipeTask& t = recipe.tasks[id];
            t.assignmentType = ZKTask::FixedDuration;
            t.duration = hours(30);
            live[id]->setResourceAssignmentType(ZKTask::FixedDuration);
            live[id]->setDuration(t.duration);
            return "duration of " + recipeTitle(id);
        }
        case 2: {
            const int id = anyTask([&](int i, const RecipeTask& t) { return workLeaf(i, t) && t.assignmentType == ZKTask::FixedDuration; });
            if (!id)
                return "none";
            live[id]->setResourceAssignmentType(ZKTask::FixedEffort);
            readBack(id);
            return "fixed effort for " + recipeTitle(id);
        }
        case 3:
        case 4:
            addLink();
            return "link";
        case 5: {
            if (recipe.links.empty())
                return "none";
            const size_t which = pick(recipe.links.size());
            const RecipeLink link = recipe.links[which];
            recipe.links.erase(recipe.links.begin() + std::ptrdiff_t(which));
            ZKDependency::removeDependencyWithPrerequisite(live.at(link.prerequisite), *live.at(link.dependent));
            return "unlink " + recipeTitle(link.prerequisite) + "->" + recipeTitle(link.dependent);
        }
        case 6: {
            if (recipe.links.empty())
                return "none";
            RecipeLink& link = recipe.links[pick(recipe.links.size())];
            if (pick(2) == 0) {
                link.kind = int32_t(pick(4));
                liveLink(link)->setDependencyKind(link.kind);
                // Kinds that cannot apply to groups and milestones are forced.
                link.kind = liveLink(link)->dependencyKind();
                return "link kind " + recipeTitle(link.prerequisite) + "->" + recipeTitle(link.dependent);
            }
            link.lag = someLag();
            liveLink(link)->setLeadTimeDuration(lagDuration(link.lag));
            return "lag " + recipeTitle(link.prerequisite) + "->" + recipeTitle(link.dependent);
        }
        case 7: {
            const int id = anyTask([&](int i, const RecipeTask&) { return !recipe.isGroup(i); });
            if (!id)
                return "none";
            RecipeTask& t = recipe.tasks[id];
            if (pick(3) == 0)
                t.noEarlierThan.reset();
            else
                t.noEarlierThan = std::make_pair(int64_t(pick(20)), double(8 + pick(9)) * hour);
            live[id]->setNoEarlierThanConstraintDate(
                t.noEarlierThan ? make<ZKDateTime>(t.noEarlierThan->first, t.noEarlierThan->second) : nullptr);
            return "constraint on " + recipeTitle(id);
        }
        case 8: {
            const int id = anyTask([&](int i, const RecipeTask&) { return !recipe.isGroup(i); });
            if (!id)
                return "none";
            RecipeTask& t = recipe.tasks[id];
            t.scheduleType = t.scheduleType == ZKTask::AsSoonAsPossible ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
            live[id]->setScheduleType(t.scheduleType);
            return "schedule type of " + recipeTitle(id);
        }
        case 9: {
            const int id = anyTask(workLeaf);
            const int resource = 1 + int(pick(recipe.resources.size()));
            if (!id)
                return "none";
            auto& assignments = recipe.tasks[id].assignments;
            const double units = 0.5 * double(1 + pick(3));
            const auto it = std::find_if(assignments.begin(), assignments.end(), [&](const auto& a) { return a.first == resource; });
            if (it != assignments.end())
                it->second = units;
            else
                assignments.push_back({resource, units});
            ZKAssignment::assignmentWithTask(live[id], units, liveResource(resource));
            return "assign " + recipeResourceName(resource) + " to " + recipeTitle(id);
        }
        case 10: {
            const int id = anyTask([](int, const RecipeTask& t) { return !t.assignments.empty(); });
            if (!id)
                return "none";
            auto& assignments = recipe.tasks[id].assignments;
            const size_t which = pick(assignments.size());
            const int resource = assignments[which].first;
            assignments.erase(assignments.begin() + std::ptrdiff_t(which));
            ZKAssignment::removeAssignmentWithTask(live[id], liveResource(resource));
            return "unassign " + recipeResourceName(resource) + " from " + recipeTitle(id);
        }
        case 11: {
            const int id = anyTask([&](int i, const RecipeTask&) { return canLeave(i); });
            const int into = anyGroupOrRoot();
            if (!id || into == id || recipe.isAncestor(id, into) || recipe.parentOf(id) == into)
                return "none";
            moveTask(id, into, pick(recipe.children[into].size() + 1));
            return "move " + recipeTitle(id) + " into " + recipeTitle(into);
        }
        case 12: {
            // Indent under the previous sibling when that is a group.
            const int id = anyTask([&](int i, const RecipeTask&) {
                const auto& siblings = recipe.children.at(recipe.parentOf(i));
                const auto at = std::find(siblings.begin(), siblings.end(), i);
                return canLeave(i) && at != siblings.begin() && recipe.isGroup(*(at - 1));
            });
            if (!id)
                return "none";
            const auto& siblings = recipe.children.at(recipe.parentOf(id));
            const int into = *(std::find(siblings.begin(), siblings.end(), id) - 1);
            moveTask(id, into, recipe.children[into].size());
            return "indent " + recipeTitle(id);
        }
        case 13: {
            const int id = anyTask([&](int i, const RecipeTask&) { return recipe.parentOf(i) != 0 && canLeave(i); });
            if (!id)
                return "none";
            const int parent = recipe.parentOf(id);
            const int into = recipe.parentOf(parent);
            const auto& siblings = recipe.children.at(into);
            moveTask(id, into, size_t(std::find(siblings.begin(), siblings.end(), parent) - siblings.begin()) + 1);
            return "outdent " + recipeTitle(id);
        }
        case 14: {
            const bool groupsToo = pick(4) == 0;
            const int id = anyTask([&](int i, const RecipeTask&) { return canLeave(i) && (groupsToo || !recipe.isGroup(i)); });
            if (!id)
                return "none";
            deleteTask(id);
            return "delete " + recipeTitle(id);
        }
        case 15: {
            const int parent = anyGroupOrRoot();
            const size_t index = pick(recipe.children[parent].size() + 1);
            const int id = newTask(parent, index, false);
            Ref<ZKTask> task = actual->newTaskOfType(recipe.tasks[id].type);
            task->setTitle(recipeTitle(id));
            live.at(parent)->insertObject(task, index);
            live[id] = task;
            applyRecipeTask(*task, recipe.tasks[id], false);
            return "insert " + recipeTitle(id);
        }
        case 16: {
            const int id = anyTask([&](int i, const RecipeTask& t) { return !recipe.isGroup(i) && t.assignments.empty(); });
            if (!id)
                return "none";
            const bool toMilestone = recipe.tasks[id].type == ZKTask::StandardTask;
            live[id]->setTaskType(toMilestone ? ZKTask::Milestone : ZKTask::StandardTask);
            readBack(id);
            return std::string(toMilestone ? "milestone " : "standard ") + recipeTitle(id);
        }
        case 17: {
            RecipeResource& r = recipe.resources[pick(recipe.resources.size())];
            // The standard week; 9:00-17:00 with Wednesday off and a short
            // Friday; early mornings and a Saturday (seconds of the day).
            static const char* const weeks[] = {
                ("-;28800,43200,46800,61200;28800,43200,46800,61200;28800,43200,46800,61200;28800,43200,46800,61200;"
                 "28800,43200,46800,61200;-"),
                "-;32400,61200;32400,61200;-;32400,61200;32400,46800;-",
                "-;21600,36000;21600,36000;21600,36000;21600,36000;21600,36000;28800,43200",
            };
            r.standardHours = weeks[pick(std::size(weeks))];
            liveResource(r.id)->setStandardHoursString(r.standardHours);
            return "week of " + recipeResourceName(r.id);
        }
        case 18: {
            RecipeResource& r = recipe.resources[pick(recipe.resources.size())];
            r.dayOff = int64_t(pick(25));
            liveResource(r.id)->setTimeOffString(dayOffChangeString(*r.dayOff));
            return "day off for " + recipeResourceName(r.id);
        }
        case 20: {
            // Every date of the plan goes at once: a new fixed end, or in a
            // plan scheduled from its start a clearing from the root.
            if (recipe.fixedEndDay) {
                recipe.fixedEndDay = 60 + int64_t(pick(4)) * 7 + int64_t(pick(2));
                actual->setEndDate(make<ZKDateTime>(*recipe.fixedEndDay, 17 * hour));
                return "plan ends on day " + std::to_string(*recipe.fixedEndDay);
            }
            actual->rootTask()->invalidateAllDates();
            return "every date cleared";
        }
        default: {
            const int id = anyTask([](int, const RecipeTask& t) { return !t.assignments.empty(); });
            if (!id)
                return "none";
            auto& [resource, units] = recipe.tasks[id].assignments[pick(recipe.tasks[id].assignments.size())];
            units = 0.25 * double(1 + pick(8));
            for (const auto& assignment : live[id]->assignments()) {
                if (assignment->resource() == liveResource(resource))
                    assignment->setUnitsAssigned(units);
            }
            return "units of " + recipeResourceName(resource) + " on " + recipeTitle(id);
        }
        }
    }

    // The plan with every task's dates and slacks, read from the plan
    // alone (the recipe does not follow undo).
    std::string datedDump()
    {
        std::ostringstream dates;
        for (const auto& task : actual->rootTask()->allTasksButSelf())
            dates << task->title() << ": " << recipeDateText(task->startDate()) << " - " << recipeDateText(task->endDate())
                  << " free=" << task->freeSlack() / 60 << " total=" << task->totalSlack() / 60 << "\n";
        return dumpPlan(*project) + dumpResourceDetails(*actual->rootResource()) + dates.str();
    }

    // Builds the recipe afresh and compares structure and schedule.
    void expectEqualToFreshPlan(const std::string& where)
    {
        ScratchPlan fresh;
        std::map<int, Ref<ZKTask>> rebuilt;
        fresh.edit([&] { rebuilt = buildRecipe(*fresh.scenario, recipe); });
        fresh.settle();
        ASSERT_EQ(structureText(recipe, rebuilt), structureText(recipe, live)) << where << ": the recipe lost track";
        EXPECT_EQ(scheduleText(recipe, rebuilt), scheduleText(recipe, live))
            << where << "\nrecent edits:\n" << recent() << "limits afresh:\n" << limitsText(rebuilt)
            << "limits here:\n" << limitsText(live);
        // The main path answers from the tasks' own limits where it can; a
        // path computing every limit of its own must find the same tasks.
        ZKTask& root = *actual->rootTask();
        ZKCriticalPath ownLimits(root);
        ownLimits.setMayAnswerWithTaskLimits(false);
        EXPECT_EQ(pathTitles(ownLimits), pathTitles(*root.criticalPathRoot())) << where;
    }

    static std::set<std::string> pathTitles(ZKCriticalPath& path)
    {
        std::set<std::string> titles;
        for (const auto& task : path.pathContents())
            titles.insert(task->title());
        return titles;
    }

    // The limits behind the dates and slacks, for the failure message.
    std::string limitsText(const std::map<int, Ref<ZKTask>>& tasks)
    {
        std::ostringstream out;
        for (int id : recipe.outline()) {
            const ZKTask& t = *tasks.at(id);
            out << "  " << t.title() << " abs " << recipeDateText(t.absoluteStartLimit()) << " / "
                << recipeDateText(t.absoluteEndLimit()) << " cur " << recipeDateText(t.currentStartLimit()) << " / "
                << recipeDateText(t.currentEndLimit()) << " epe " << recipeDateText(t.earliestPossibleEnd()) << " lps "
                << recipeDateText(t.latestPossibleStart()) << "\n";
        }
        return out.str();
    }

    // The recipe in short, for shrinking a failure by hand.
    std::string recipeText() const
    {
        std::ostringstream out;
        out << "  plan" << (recipe.fixedEndDay ? " ends on day " + std::to_string(*recipe.fixedEndDay) : std::string()) << "\n";
        for (const RecipeResource& r : recipe.resources)
            out << "  " << recipeResourceName(r.id) << " week=" << (r.standardHours.empty() ? "-" : r.standardHours)
                << " off=" << (r.dayOff ? std::to_string(*r.dayOff) : "-") << "\n";
        for (int id : recipe.outline()) {
            const RecipeTask& t = recipe.tasks.at(id);
            out << "  " << recipeTitle(id) << " in " << recipeTitle(recipe.parentOf(id)) << (recipe.isGroup(id) ? " group" : "")
                << " type=" << t.type << " effort=" << t.effort / hour << "h" << (t.scheduleType ? " late" : "")
                << (t.assignmentType == ZKTask::FixedDuration ? " duration=" + std::to_string(t.duration / hour) + "h" : "");
            if (t.noEarlierThan)
                out << " net=" << t.noEarlierThan->first << "+" << t.noEarlierThan->second / hour << "h";
            for (const auto& [resource, units] : t.assignments)
                out << " " << recipeResourceName(resource) << "@" << units;
            out << "\n";
        }
        for (const RecipeLink& l : recipe.links)
            out << "  " << recipeTitle(l.prerequisite) << "->" << recipeTitle(l.dependent) << " kind=" << l.kind
                << " lag=" << l.lag / hour << "h\n";
        return out.str();
    }

    std::string recent() const
    {
        std::string text;
        for (const auto& line : history)
            text += "  " + line + "\n";
        return text;
    }

    void run(unsigned seed, bool fixedEnd, int steps, bool checkUndo)
    {
        rng.seed(seed);
        history.clear();
        makeStartingPlan(fixedEnd);
        ASSERT_NO_FATAL_FAILURE(expectEqualToFreshPlan("starting plan"));
        const std::string start = datedDump();
        for (int step = 0; step < steps; ++step) {
            const std::string before = checkUndo ? datedDump() : std::string();
            if (traceSteps)
                std::fprintf(stderr, "before step %d:\n%s", step, recipeText().c_str());
            std::string kind;
            edit([&] {
                kind = randomEdit();
                followLinks();
            });
            history.push_back(std::to_string(step) + ": " + kind);
            if (traceSteps)
                std::fprintf(stderr, "%s\n", history.back().c_str());
            if (history.size() > 25)
                history.pop_front();
            const std::string where = "step " + std::to_string(step) + ", " + kind;
            ASSERT_EQ(firstBackwardTask(*actual->rootTask()), "") << where;
            ASSERT_TRUE(activeLinksAreAcyclic(*actual->rootTask())) << where;
            if (checkUndo) {
                const std::string after = datedDump();
                if (after != before) {
                    document.undo->undo();
                    RunLoop::main().runUntilIdle();
                    ASSERT_EQ(datedDump(), before) << "undoing " << where;
                    document.undo->redo();
                    RunLoop::main().runUntilIdle();
                    ASSERT_EQ(datedDump(), after) << "redoing " << where;
                }
            }
            if (step % checkpointEvery == checkpointEvery - 1) {
                ASSERT_NO_FATAL_FAILURE(expectEqualToFreshPlan(where));
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectEqualToFreshPlan("the end"));
        if (!checkUndo)
            return;
        const std::string end = datedDump();
        while (document.undo->canUndo()) {
            document.undo->undo();
            RunLoop::main().runUntilIdle();
        }
        EXPECT_EQ(datedDump(), start) << "undoing every edit";
        while (document.undo->canRedo()) {
            document.undo->redo();
            RunLoop::main().runUntilIdle();
        }
        EXPECT_EQ(datedDump(), end) << "redoing every edit";
        EXPECT_TRUE(document.presentedErrors.empty());
    }

    // The size of the starting plan (smaller in a sweep that looks for
    // small failing plans).
    int startingGroups = 4;
    int startingTasks = 14;
    int startingLinks = 8;
    // Prints each edit as it is made (for the sweep).
    bool traceSteps = false;
    // Edits between two comparisons with a fresh plan.
    int checkpointEvery = 20;
    // The edit kinds (cases of randomEdit) a test draws from.
    std::vector<size_t> kinds;
    std::mt19937 rng;
    Recipe recipe;
    std::map<int, Ref<ZKTask>> live;
    std::deque<std::string> history;
};

// Every edit kind runs forward and under undo and redo: sweeps of 600
// seeds forward and 700 with undo (see DISABLED_Sweep below) found no
// mismatch once the faults tested further down were mended.
const std::vector<size_t> forwardKinds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const std::vector<size_t> undoableKinds = forwardKinds;

TEST_F(SchedulingPropertyTest, IncrementalScheduleOfAForwardPlanEqualsAFreshOne)
{
    kinds = forwardKinds;
    run(11, false, 120, false);
}

TEST_F(SchedulingPropertyTest, IncrementalScheduleOfALongerForwardRunEqualsAFreshOne)
{
    kinds = forwardKinds;
    run(11, false, 250, false);
}

// A run rich in fixed-duration edits: placing such a task's end rewrites
// its effort, which can move the start the end was placed from (small
// plans that show it are in FixedDurationTests.cpp).
TEST_F(SchedulingPropertyTest, FixedDurationEditsKeepEveryEndAfterItsStart)
{
    kinds = forwardKinds;
    run(51, false, 120, false);
}

TEST_F(SchedulingPropertyTest, IncrementalScheduleOfAFixedEndPlanEqualsAFreshOne)
{
    kinds = forwardKinds;
    run(21, true, 80, false);
}

TEST_F(SchedulingPropertyTest, UndoAndRedoOfEveryEditRestoreTheDates)
{
    kinds = undoableKinds;
    for (const auto& [seed, fixedEnd] : {std::pair{31u, false}, std::pair{32u, true}}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        run(seed, fixedEnd, 40, true);
        if (HasFatalFailure())
            return;
    }
}

// A wider sweep, run by hand: --gtest_also_run_disabled_tests with
// ZK_SWEEP_SEEDS="first-last", and optionally ZK_SWEEP_KINDS="0,5,11",
// ZK_SWEEP_STEPS, ZK_SWEEP_UNDO=1 (the undo check) and ZK_SWEEP_FIXED_END
// (0 or 1; by default odd seeds have a fixed end). Prints one line per
// failing seed.
TEST_F(SchedulingPropertyTest, DISABLED_Sweep)
{
    const auto env = [](const char* name, const std::string& otherwise) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : otherwise;
    };
    const std::string seeds = env("ZK_SWEEP_SEEDS", "1-20");
    const size_t dash = seeds.find('-');
    const unsigned first = unsigned(std::stoul(seeds.substr(0, dash)));
    const unsigned last = dash == std::string::npos ? first : unsigned(std::stoul(seeds.substr(dash + 1)));
    kinds.clear();
    std::istringstream kindList(env("ZK_SWEEP_KINDS", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    for (std::string kind; std::getline(kindList, kind, ',');)
        kinds.push_back(size_t(std::stoul(kind)));
    const int steps = std::stoi(env("ZK_SWEEP_STEPS", "100"));
    const bool undo = env("ZK_SWEEP_UNDO", "0") == "1";
    const std::string fixedEnd = env("ZK_SWEEP_FIXED_END", "");
    traceSteps = env("ZK_SWEEP_TRACE", "0") == "1";
    checkpointEvery = std::stoi(env("ZK_SWEEP_CHECK_EVERY", "20"));
    startingGroups = std::stoi(env("ZK_SWEEP_GROUPS", "4"));
    startingTasks = std::stoi(env("ZK_SWEEP_TASKS", "14"));
    startingLinks = std::stoi(env("ZK_SWEEP_LINKS", "8"));
    const std::vector<size_t> allKinds = kinds;
    for (unsigned seed = first; seed <= last; ++seed) {
        TearDown();
        SetUp();
        kinds = allKinds;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        SCOPED_TRACE("seed " + std::to_string(seed));
        run(seed, fixedEnd.empty() ? seed % 2 == 1 : fixedEnd == "1", steps, undo);
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
            std::fprintf(stderr, "SWEEP seed %u failed\n", seed);
    }
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// Faults the random edits found, each on the smallest plan that shows it.
class SchedulingFaultTest : public PlanTest {
protected:
    std::string endOf(const Ref<ZKTask>& task) { return recipeDateText(task->endDate()); }

    // A task of 16 working hours on a staff resource of its own (inside an
    // edit).
    Ref<ZKTask> taskOnOwnResource(Ref<ZKResource>& resource)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(16 * hour);
        resource = addResource(ZKResourceType::StaffRank);
        ZKAssignment::assignmentWithTask(task, 1, resource);
        return task;
    }
};

// Changing an assignment's units changes the task's length, so its end
// must move as it does when the effort changes: an 8 h task from Monday
// 8:00 at 50 % ends Tuesday 17:00.
TEST_F(SchedulingFaultTest, UnitsAndAssignmentChangesMoveTheEnd)
{
    Ref<ZKTask> task;
    Ref<ZKResource> resource;
    Ref<ZKAssignment> assignment;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * hour);
        resource = addResource(ZKResourceType::StaffRank);
    });
    EXPECT_EQ(endOf(task), "0+17:00");
    edit([&] { assignment = ZKAssignment::assignmentWithTask(task, 0.5, resource); });
    EXPECT_EQ(endOf(task), "1+17:00") << "assigned at 50 %";
    edit([&] { assignment->setUnitsAssigned(2); });
    EXPECT_EQ(endOf(task), "0+12:00") << "units raised to 200 %";
    edit([&] { ZKAssignment::removeAssignmentWithTask(task, resource); });
    EXPECT_EQ(endOf(task), "0+17:00") << "unassigned";
}

TEST_F(SchedulingFaultTest, ResourceCalendarChangesMoveTheirTasks)
{
    Ref<ZKTask> task;
    Ref<ZKResource> resource;
    edit([&] { task = taskOnOwnResource(resource); });
    EXPECT_EQ(endOf(task), "1+17:00");
    edit([&] { resource->setTimeOffString(dayOffChangeString(1)); });
    EXPECT_EQ(endOf(task), "2+17:00") << "Tuesday off";
    // Mornings 8:00-12:00 only.
    edit([&] { resource->setStandardHoursString("-;28800,43200;28800,43200;28800,43200;28800,43200;28800,43200;-"); });
    EXPECT_EQ(endOf(task), "4+12:00") << "mornings only, Tuesday off";
}

// A resource's new week changes the length of its tasks, and with it the
// plan's end and every slack measured against that end.
TEST_F(SchedulingFaultTest, ResourceCalendarChangesMoveThePlanEndAndTheSlacks)
{
    Ref<ZKTask> task, other;
    Ref<ZKResource> resource;
    edit([&] {
        task = taskOnOwnResource(resource);
        other = addTask(ZKTask::StandardTask);
        other->setEffort(8 * hour);
    });
    EXPECT_DOUBLE_EQ(other->totalSlack(), 8 * hour);
    edit([&] { resource->setStandardHoursString("-;28800,43200;28800,43200;28800,43200;28800,43200;28800,43200;-"); });
    EXPECT_EQ(endOf(actual->rootTask()), "3+12:00") << "mornings only";
    EXPECT_DOUBLE_EQ(actual->rootTask()->totalSlack(), 0);
    EXPECT_DOUBLE_EQ(other->totalSlack(), 20 * hour) << "Monday 17:00 to Thursday 12:00";
}

// A fixed-duration task placed its end by the plan's calendar; back on
// fixed effort, the end follows the effort on the resource's calendar (here
// with Tuesday off), and undo places it by the duration again.
TEST_F(SchedulingFaultTest, LeavingAFixedDurationPlacesTheEndByTheEffort)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        Ref<ZKResource> resource = addResource(ZKResourceType::StaffRank);
        resource->setTimeOffString(dayOffChangeString(1));
        ZKAssignment::assignmentWithTask(task, 1, resource);
        task->setResourceAssignmentType(ZKTask::FixedDuration);
        task->setDuration(16 * hour);
    });
    EXPECT_EQ(endOf(task), "1+17:00");
    EXPECT_DOUBLE_EQ(task->effort(), 8 * hour) << "Monday's work only";
    edit([&] { task->setResourceAssignmentType(ZKTask::FixedEffort); });
    EXPECT_EQ(endOf(task), "0+17:00");
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(endOf(task), "1+17:00");
    ASSERT_TRUE(task->durationObject());
    EXPECT_EQ(task->durationObject()->workSeconds(), std::optional<int64_t>(16 * 3600));
}

// A task with work starts at the first working moment of its limit, a
// milestone at the limit itself: the plan's start, midnight. A type change
// either way moves the start there.
TEST_F(SchedulingFaultTest, AMilestoneStartsAtItsLimitNotAtWorkingTime)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * hour);
    });
    EXPECT_EQ(recipeDateText(task->startDate()), "0+08:00");
    edit([&] { task->setTaskType(ZKTask::Milestone); });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "0+00:00 - 0+00:00");
    edit([&] { task->setTaskType(ZKTask::StandardTask); });
    EXPECT_EQ(recipeDateText(task->startDate()), "0+08:00");
}

// The limits of a task with work lie on its working time, which its
// resources' calendars decide: in a plan with a fixed end, a task whose
// resource stops at 16:00 ends then, and once the resource is taken off it
// ends when the plan does.
TEST_F(SchedulingFaultTest, AssigningAndUnassigningMoveTheLimitsOntoTheNewWorkingTime)
{
    Ref<ZKTask> task;
    Ref<ZKResource> early;
    edit([&] {
        actual->setEndDate(make<ZKDateTime>(1, 17 * hour));
        task = addTask(ZKTask::StandardTask);
        task->setEffort(1 * hour);
        early = addResource(ZKResourceType::StaffRank);
        // 7:00-12:00 and 13:00-16:00 on weekdays.
        early->setStandardHoursString("-;25200,43200,46800,57600;25200,43200,46800,57600;25200,43200,46800,57600;"
                                      "25200,43200,46800,57600;25200,43200,46800,57600;-");
        ZKAssignment::assignmentWithTask(task, 1, early);
    });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "1+15:00 - 1+16:00");
    edit([&] { ZKAssignment::removeAssignmentWithTask(task, early); });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "1+16:00 - 1+17:00") << "unassigned";
    edit([&] { ZKAssignment::assignmentWithTask(task, 1, early); });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "1+15:00 - 1+16:00") << "assigned again";
}

// A fixed-duration task keeps its length where its new resource does not
// work: it moves onto the resource's hours (afternoons here) and spans its
// hour there, rather than shrinking to nothing where it stood.
TEST_F(SchedulingFaultTest, AFixedDurationOutsideItsResourcesHoursKeepsItsLength)
{
    Ref<ZKTask> task;
    Ref<ZKResource> afternoons;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setResourceAssignmentType(ZKTask::FixedDuration);
        task->setDuration(1 * hour);
        afternoons = addResource(ZKResourceType::StaffRank);
        afternoons->setStandardHoursString("-;46800,61200;46800,61200;46800,61200;46800,61200;46800,61200;-");
    });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "0+08:00 - 0+09:00");
    edit([&] { ZKAssignment::assignmentWithTask(task, 1, afternoons); });
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), "0+13:00 - 0+14:00");
    EXPECT_DOUBLE_EQ(task->effort(), 1 * hour);
}

// A group spans its children: moving a task in or out, and undoing either,
// moves the group's end.
TEST_F(SchedulingFaultTest, MovingATaskOutOfAGroupShrinksTheGroup)
{
    Ref<ZKTask> group, inside, outside;
    edit([&] {
        group = addTask(ZKTask::Group);
        inside = addTask(ZKTask::StandardTask, group);
        inside->setEffort(8 * hour);
        outside = addTask(ZKTask::StandardTask);
        outside->setEffort(16 * hour);
    });
    EXPECT_EQ(endOf(group), "0+17:00");
    edit([&] { group->insertObject(outside, 1); });
    EXPECT_EQ(endOf(group), "1+17:00") << "moved in";
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(endOf(group), "0+17:00") << "move undone";
    edit([&] { group->insertObject(outside, 1); });
    edit([&] { actual->rootTask()->insertObject(outside, 1); });
    EXPECT_EQ(endOf(group), "0+17:00") << "moved out";
    edit([&] { group->insertObject(outside, 1); });
    edit([&] { outside->deleteSelf(); });
    EXPECT_EQ(endOf(group), "0+17:00") << "deleted";
}

// A task may not be linked with its own group. Moved into a group it was
// linked with, the task's link goes off (as when such a link is made), and
// comes back when the task leaves; left on, the task's limits and the
// group's would read each other without end.
TEST_F(SchedulingFaultTest, MovingATaskIntoAGroupItIsLinkedWithSwitchesTheLinkOff)
{
    Ref<ZKTask> group, inside, task;
    Ref<ZKDependency> link;
    edit([&] {
        group = addTask(ZKTask::Group);
        inside = addTask(ZKTask::StandardTask, group);
        inside->setEffort(8 * hour);
        task = addTask(ZKTask::StandardTask);
        task->setEffort(16 * hour);
        link = ZKDependency::dependencyWithPrerequisite(task, group, ZKDependency::FinishToStart);
    });
    EXPECT_TRUE(link->isActive());
    EXPECT_EQ(endOf(group), "2+17:00");
    edit([&] { group->insertObject(task, 1); });
    EXPECT_FALSE(link->isActive());
    EXPECT_EQ(endOf(group), "1+17:00") << "both children from Monday";
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(link->isActive()) << "move undone";
    EXPECT_EQ(recipeDateText(inside->startDate()), "2+08:00") << "after the task again";
}

// A milestone that becomes a task again takes its effort back; undoing
// that makes it a milestone of no length again.
TEST_F(SchedulingFaultTest, TypeChangesAndTheirUndoMoveTheEnd)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * hour);
    });
    EXPECT_EQ(endOf(task), "0+17:00");
    edit([&] { task->setTaskType(ZKTask::Milestone); });
    const std::string asMilestone = recipeDateText(task->startDate()) + " - " + endOf(task);
    edit([&] { task->setTaskType(ZKTask::StandardTask); });
    const std::string asTask = recipeDateText(task->startDate()) + " - " + endOf(task);
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), asMilestone) << "back to a milestone";
    document.undo->redo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recipeDateText(task->startDate()) + " - " + endOf(task), asTask) << "a task again";
}

// A link onto a milestone's end is turned onto its start, as for a group:
// made so when the task becomes a milestone, and undone with it.
TEST_F(SchedulingFaultTest, AMilestoneTakesNoLinkOntoItsEnd)
{
    Ref<ZKTask> first, task;
    Ref<ZKDependency> link;
    edit([&] {
        first = addTask(ZKTask::StandardTask);
        task = addTask(ZKTask::StandardTask);
        link = ZKDependency::dependencyWithPrerequisite(first, task, ZKDependency::FinishToFinish);
    });
    edit([&] { task->setTaskType(ZKTask::Milestone); });
    EXPECT_EQ(link->dependencyKind(), ZKDependency::FinishToStart);
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(link->dependencyKind(), ZKDependency::FinishToFinish);
}

// A late task ends with the plan, so when the plan gets shorter or longer,
// by an edit or its undo, the late task follows.
TEST_F(SchedulingFaultTest, UndoOfAnEffortChangeMovesTheDates)
{
    Ref<ZKTask> group, work, late;
    edit([&] {
        group = addTask(ZKTask::Group);
        work = addTask(ZKTask::StandardTask, group);
        work->setEffort(8 * hour);
        late = addTask(ZKTask::StandardTask);
        late->setEffort(4 * hour);
        late->setScheduleType(ZKTask::AsLateAsPossible);
    });
    EXPECT_EQ(endOf(late), "0+17:00");
    edit([&] { work->setEffort(16 * hour); });
    EXPECT_EQ(endOf(late), "1+17:00") << "longer";
    edit([&] { work->setEffort(8 * hour); });
    EXPECT_EQ(endOf(late), "0+17:00") << "shorter again";
    EXPECT_EQ(endOf(actual->rootTask()), "0+17:00");
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(endOf(late), "1+17:00") << "shortening undone";
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(endOf(late), "0+17:00") << "lengthening undone";
    EXPECT_EQ(endOf(actual->rootTask()), "0+17:00");
}

// A link onto a task's end (finish to finish) places its start by its own
// length, and a link from its start (start to start) bounds its end by its
// own length: a change of that length must reach those limits.
TEST_F(SchedulingFaultTest, ALengthChangeReachesLimitsThatLinksGiveThroughIt)
{
    Ref<ZKTask> first, finishing, leading, following, longest;
    edit([&] {
        first = addTask(ZKTask::StandardTask);
        first->setEffort(16 * hour);
        finishing = addTask(ZKTask::StandardTask);
        finishing->setEffort(8 * hour);
        ZKDependency::dependencyWithPrerequisite(first, finishing, ZKDependency::FinishToFinish);
        leading = addTask(ZKTask::StandardTask);
        leading->setEffort(8 * hour);
        following = addTask(ZKTask::StandardTask);
        following->setEffort(16 * hour);
        ZKDependency::dependencyWithPrerequisite(leading, following, ZKDependency::StartToStart);
        longest = addTask(ZKTask::StandardTask);
        longest->setEffort(24 * hour);
    });
    EXPECT_EQ(recipeDateText(finishing->startDate()), "1+08:00");
    EXPECT_DOUBLE_EQ(leading->totalSlack(), 8 * hour);
    edit([&] {
        finishing->setEffort(4 * hour);
        leading->setEffort(16 * hour);
    });
    // 4 h that end with the first task on Tuesday 17:00.
    EXPECT_EQ(recipeDateText(finishing->startDate()), "1+13:00");
    EXPECT_EQ(endOf(finishing), "1+17:00");
    // 16 h from Monday end Tuesday 17:00; starting by Tuesday 8:00 at the
    // latest (for the follower to end with the plan on Wednesday), the
    // leader may end Wednesday 17:00.
    EXPECT_EQ(endOf(leading), "1+17:00");
    EXPECT_DOUBLE_EQ(leading->totalSlack(), 8 * hour);
}

// Undoing the removal of a link puts it back where it stood among the
// task's prerequisites.
TEST_F(SchedulingFaultTest, UndoOfAnUnlinkRestoresTheLinkOrder)
{
    Ref<ZKTask> a, b, c;
    edit([&] {
        a = addTask(ZKTask::StandardTask);
        b = addTask(ZKTask::StandardTask);
        c = addTask(ZKTask::StandardTask);
        ZKDependency::dependencyWithPrerequisite(a, c);
        ZKDependency::dependencyWithPrerequisite(b, c);
    });
    const auto order = [&] {
        std::string text;
        for (const auto& link : c->prerequisites())
            text += link->prerequisite() == a ? "a" : "b";
        return text;
    };
    EXPECT_EQ(order(), "ab");
    edit([&] { ZKDependency::removeDependencyWithPrerequisite(a, *c); });
    EXPECT_EQ(order(), "b");
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order(), "ab");
}

}  // namespace
}  // namespace zk::test
