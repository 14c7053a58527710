// The scheduling engine's speed, in one run:
//
// - random plans of 500, 5,000 and 20,000 tasks (leaves in groups of 20,
//   about 1.5 links per leaf, 200 resources, a tenth of the leaves with a
//   no-earlier-than constraint) and a serial chain of 10,000 tasks: a full
//   schedule (every cached date and limit cleared from the root, then the
//   recomputation pass) and one edit (a leaf's effort changed in an undo
//   group, timed until the group has closed and its pass has run);
// - plans of 500 and 2,000 tasks within what TaskJuggler expresses alike
//   (the standard week, one resource of its own per task at 100 %, links
//   with working-time lags; a fixed start with every task as soon as
//   possible, and a fixed end with every task as late as possible),
//   scheduled by this engine and by tj3. tj3's time is the wall time of its
//   process; a one-task project's run is reported as its start-up and taken
//   off.
//
// Every figure is the median of several repetitions. Plans are built as a
// reader builds them (tasks loading, undo registration off) and are not
// timed.
//
// `scheduling_bench [--reps=N] [--edits=N] [--sizes=500,5000] [--chain=N]
// [--tj=500,2000]` changes the repetitions and sizes; a size list of "0" leaves that part out
// (for a profiler: `--sizes=5000 --chain=0 --tj=0`).

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKEngineWork.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/tests/TaskJugglerProject.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr double hour = 3600;
// Monday 1 September 2025 (day 0 is 1 January 2001).
constexpr int64_t planStartDay = 9009;

// --- Plans as plain data

struct TaskRecipe {
    // Index of the parent group in the plan's tasks, or -1 for the root.
    int parent = -1;
    bool group = false;
    double effortHours = 8;
    bool asLateAsPossible = false;
    // Days after the plan's start of a no-earlier-than constraint.
    std::optional<int64_t> noEarlierThanDay;
    // Resource index and units.
    std::vector<std::pair<int, double>> assignments;
};

struct LinkRecipe {
    int prerequisite = 0;
    int dependent = 0;
    int32_t kind = ZKDependency::FinishToStart;
    double lagHours = 0;
};

struct PlanRecipe {
    std::vector<TaskRecipe> tasks;
    std::vector<LinkRecipe> links;
    int resourceCount = 0;
    // Days after planStartDay of a fixed end at 17:00; none for a plan
    // scheduled from its start.
    std::optional<int64_t> fixedEndDay;
};

// Links of a leaf to earlier leaves within a window, 0 to 3 of them and 1.5
// on average, so that the network is deep but never closes a loop.
template <typename Kind, typename Lag>
void addRandomLinks(PlanRecipe& recipe, const std::vector<int>& leaves, std::mt19937& rng, Kind kind, Lag lag)
{
    constexpr size_t window = 100;
    static const int linkCounts[] = {0, 1, 1, 2, 2, 3};
    for (size_t i = 1; i < leaves.size(); ++i) {
        const int count = linkCounts[rng() % 6];
        std::set<int> used;
        for (int k = 0; k < count; ++k) {
            const size_t reach = std::min(i, window);
            const int prerequisite = leaves[i - 1 - rng() % reach];
            if (!used.insert(prerequisite).second)
                continue;
            recipe.links.push_back({prerequisite, leaves[i], kind(), lag()});
        }
    }
}

// Leaves in groups of 20 under the root, 200 resources shared among them.
PlanRecipe randomPlan(int taskCount, unsigned seed)
{
    std::mt19937 rng(seed);
    PlanRecipe recipe;
    recipe.resourceCount = 200;
    std::vector<int> leaves;
    int group = -1;
    for (int i = 0; i < taskCount; ++i) {
        TaskRecipe task;
        if (i % 21 == 0) {
            task.group = true;
            group = i;
            recipe.tasks.push_back(task);
            continue;
        }
        task.parent = group;
        task.effortHours = double(1 + rng() % 40);
        if (rng() % 10 == 0)
            task.noEarlierThanDay = int64_t(rng() % 60);
        task.assignments.push_back({int(rng() % 200), 1.0});
        if (rng() % 5 == 0)
            task.assignments.push_back({int(rng() % 200), 0.5});
        leaves.push_back(i);
        recipe.tasks.push_back(task);
    }
    const auto kind = [&] {
        const unsigned draw = rng() % 10;
        return draw < 8 ? ZKDependency::FinishToStart
                        : (draw == 8 ? ZKDependency::StartToStart : ZKDependency::FinishToFinish);
    };
    const auto lag = [&] { return rng() % 4 == 0 ? double(1 + rng() % 16) : 0.0; };
    addRandomLinks(recipe, leaves, rng, kind, lag);
    return recipe;
}

// Each task finish-to-start after the one before it.
PlanRecipe chainPlan(int taskCount, unsigned seed)
{
    std::mt19937 rng(seed);
    PlanRecipe recipe;
    recipe.resourceCount = 200;
    for (int i = 0; i < taskCount; ++i) {
        TaskRecipe task;
        task.effortHours = double(1 + rng() % 16);
        task.assignments.push_back({i % 200, 1.0});
        recipe.tasks.push_back(task);
        if (i > 0)
            recipe.links.push_back({i - 1, i, ZKDependency::FinishToStart, 0});
    }
    return recipe;
}

// A flat plan TaskJuggler schedules as this engine does: one resource per
// task, no resource shared. From a fixed start every task goes as soon as
// possible, with finish-to-start and start-to-start links; towards a fixed
// end every task goes as late as possible, with finish-to-start and
// finish-to-finish links (TaskJuggler takes start-to-start links only onto
// tasks as soon as possible, and places a late task of a plan with a fixed
// start against the project's end).
PlanRecipe taskJugglerLikePlan(int taskCount, bool backward, unsigned seed)
{
    std::mt19937 rng(seed);
    PlanRecipe recipe;
    recipe.resourceCount = taskCount;
    if (backward)
        recipe.fixedEndDay = 360;
    std::vector<int> leaves;
    for (int i = 0; i < taskCount; ++i) {
        TaskRecipe task;
        task.effortHours = double(1 + rng() % 40);
        task.asLateAsPossible = backward;
        task.assignments.push_back({i, 1.0});
        leaves.push_back(i);
        recipe.tasks.push_back(task);
    }
    const int32_t other = backward ? ZKDependency::FinishToFinish : ZKDependency::StartToStart;
    const auto kind = [&] { return rng() % 3 == 0 ? other : ZKDependency::FinishToStart; };
    const auto lag = [&] { return rng() % 2 == 0 ? 0.0 : double(rng() % 13); };
    addRandomLinks(recipe, leaves, rng, kind, lag);
    return recipe;
}

taskjuggler::Plan taskJugglerPlanOf(const PlanRecipe& recipe)
{
    taskjuggler::Plan plan;
    plan.startDay = planStartDay;
    if (recipe.fixedEndDay)
        plan.fixedEndDay = planStartDay + *recipe.fixedEndDay;
    for (int r = 0; r < recipe.resourceCount; ++r)
        plan.resources.push_back(r + 1);
    for (size_t i = 0; i < recipe.tasks.size(); ++i) {
        const TaskRecipe& task = recipe.tasks[i];
        plan.tasks.push_back({int(i) + 1, task.effortHours, task.assignments.front().first + 1, task.asLateAsPossible});
    }
    for (const LinkRecipe& link : recipe.links)
        plan.links.push_back({link.prerequisite + 1, link.dependent + 1, link.kind, link.lagHours});
    return plan;
}

// --- Plans in memory

class BenchDocument : public ZKDocumentProtocol {
public:
    BenchDocument() { undo->setGroupsByEvent(false); }
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool) override {}
    void resourceLoadSubscriptionFlagDidChange() override {}

    Ref<UndoManager> undo = make<UndoManager>();
};

class Plan {
public:
    explicit Plan(const PlanRecipe& recipe)
    {
        UndoManager& undo = *document.undo;
        undo.disableUndoRegistration();
        project = make<ZKProject>(&document);
        scenario = make<ZKScenario>();
        scenario->setIsActualScenario(true);
        project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
        scenario->setProject(project.get());
        if (recipe.fixedEndDay)
            scenario->setEndDate(make<ZKDateTime>(planStartDay + *recipe.fixedEndDay, 17 * hour));
        else
            scenario->setStartDate(make<ZKDateTime>(planStartDay, 0.0));
        RunLoop::main().runUntilIdle();

        scenario->setIsLoading(true);
        std::vector<Ref<ZKResource>> resources;
        const Ref<ZKResource>& rootResource = scenario->rootResource();
        for (int r = 0; r < recipe.resourceCount; ++r) {
            Ref<ZKResource> resource = scenario->newResourceOfType(ZKResourceType::StaffRank);
            resource->setName("R" + std::to_string(r + 1));
            rootResource->insertObject(resource, rootResource->countOfChildren());
            resources.push_back(resource);
        }
        const Ref<ZKTask>& root = scenario->rootTask();
        root->setIsLoading(true);
        for (size_t i = 0; i < recipe.tasks.size(); ++i) {
            const TaskRecipe& from = recipe.tasks[i];
            Ref<ZKTask> task = make<ZKTask>();
            task->setIsLoading(true);
            task->setTitle("T" + std::to_string(i + 1));
            if (from.group) {
                task->setIsGroup(true);
            } else {
                task->setEffort(from.effortHours * hour);
                task->setScheduleType(from.asLateAsPossible ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible);
                if (from.noEarlierThanDay)
                    task->setNoEarlierThanConstraintDate(
                        make<ZKDateTime>(planStartDay + *from.noEarlierThanDay, 8 * hour));
                leaves.push_back(task);
            }
            const Ref<ZKTask>& parent = from.parent < 0 ? root : tasks[size_t(from.parent)];
            parent->insertObject(task, parent->countOfChildren());
            tasks.push_back(task);
        }
        // Links and assignments while the tasks load, as a reader adds them
        // (the plans' links close no loop, so none is searched for).
        for (const LinkRecipe& from : recipe.links) {
            auto link = make<ZKDependency>(tasks[size_t(from.prerequisite)], tasks[size_t(from.dependent)], from.kind);
            if (from.lagHours != 0)
                link->setLeadTimeDuration(ZKDuration::withWork(from.lagHours * hour));
            link->instantiate();
        }
        for (size_t i = 0; i < recipe.tasks.size(); ++i) {
            for (const auto& [resource, units] : recipe.tasks[i].assignments)
                make<ZKAssignment>(tasks[i], units, resources[size_t(resource)])->instantiate();
        }
        // Children come after their parent, so going backwards every group
        // sums children that are complete.
        for (size_t i = tasks.size(); i-- > 0;)
            tasks[i]->setIsLoading(false);
        root->setIsLoading(false);
        scenario->setIsLoading(false);
        fullSchedule();
        undo.enableUndoRegistration();
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan()
    {
        project->invalidate();
        RunLoop::main().runUntilIdle();
    }

    // Every cached date and limit cleared, then the pass that computes them
    // all, as after reading the plan.
    void fullSchedule()
    {
        scenario->rootTask()->invalidateAllDates();
        scenario->recomputeSchedulingForTasks();
        RunLoop::main().runUntilIdle();
    }

    // One user edit: a leaf's effort, in its own undo group.
    void editEffort(ZKTask& task)
    {
        UndoManager& undo = *document.undo;
        undo.beginUndoGrouping();
        task.setEffort(task.effort() + (task.effort() > 20 * hour ? -hour : hour));
        undo.endUndoGrouping();
        RunLoop::main().runUntilIdle();
    }

    // "day+hh:mm - day+hh:mm" of a task, as the TaskJuggler report is read.
    static std::string datesText(const ZKTask& task)
    {
        const auto text = [](const Ref<ZKDateTime>& date) {
            if (!date)
                return std::string("-");
            const auto minutes = int64_t(date->timeOfDay() / 60);
            char out[64];
            std::snprintf(out, sizeof out, "%lld+%02lld:%02lld", static_cast<long long>(date->dayNumber()),
                          static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
            return std::string(out);
        };
        return text(task.startDate()) + " - " + text(task.endDate());
    }

    BenchDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
    std::vector<Ref<ZKTask>> tasks;
    std::vector<Ref<ZKTask>> leaves;
};

struct Options {
    int repetitions = 5;
    int editRepetitions = 21;
    std::vector<int> sizes{500, 5000, 20000};
    int chain = 10000;
    std::vector<int> taskJugglerSizes{500, 2000};
};

std::vector<int> sizeList(const std::string& text)
{
    std::vector<int> sizes;
    size_t from = 0;
    while (from < text.size()) {
        const size_t to = std::min(text.find(',', from), text.size());
        const int size = std::atoi(text.substr(from, to - from).c_str());
        if (size > 0)
            sizes.push_back(std::min(size, 200000));
        from = to + 1;
    }
    return sizes;
}

struct EngineFigures {
    double fullMs = 0;
    double editMs = 0;
    double editMaxMs = 0;
    // Children read by the groups' bounds (a count of work, the same on any
    // machine): in one full schedule, and the most in one edit.
    uint64_t fullReads = 0;
    uint64_t editReadsMax = 0;
};

// One line per plan, printed after the tables.
std::vector<std::string>& workLines()
{
    static std::vector<std::string> lines;
    return lines;
}

[[gnu::noinline]] double measureFullSchedule(Plan& plan, const Options& options)
{
    std::vector<double> times;
    for (int i = 0; i < options.repetitions; ++i) {
        const auto start = Clock::now();
        plan.fullSchedule();
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

uint64_t fullScheduleReads(Plan& plan)
{
    const uint64_t before = groupBoundChildReadsOnThread();
    plan.fullSchedule();
    return groupBoundChildReadsOnThread() - before;
}

[[gnu::noinline]] EngineFigures measureEngine(Plan& plan, const Options& options, std::mt19937& rng)
{
    EngineFigures figures;
    figures.fullMs = measureFullSchedule(plan, options);
    figures.fullReads = fullScheduleReads(plan);
    std::vector<double> times;
    for (int i = 0; i < options.editRepetitions && !plan.leaves.empty(); ++i) {
        ZKTask& task = *plan.leaves[rng() % plan.leaves.size()];
        const uint64_t readsBefore = groupBoundChildReadsOnThread();
        const auto start = Clock::now();
        plan.editEffort(task);
        times.push_back(millisecondsSince(start));
        figures.editReadsMax = std::max(figures.editReadsMax, groupBoundChildReadsOnThread() - readsBefore);
    }
    figures.editMs = median(times);
    figures.editMaxMs = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    return figures;
}

void measurePlan(const char* name, const PlanRecipe& recipe, const Options& options, std::mt19937& rng)
{
    const auto buildStart = Clock::now();
    Plan plan(recipe);
    const double buildMs = millisecondsSince(buildStart);
    const EngineFigures figures = measureEngine(plan, options, rng);
    std::printf("| %s | %zu | %zu | %.1f | %.3f | %.3f | %.0f |\n", name, recipe.tasks.size(), recipe.links.size(),
                figures.fullMs, figures.editMs, figures.editMaxMs, buildMs);
    std::fflush(stdout);
    char line[160];
    std::snprintf(line, sizeof line, "%s %zu: children read by group bounds: full schedule %llu, most in one edit %llu",
                  name, recipe.tasks.size(), static_cast<unsigned long long>(figures.fullReads),
                  static_cast<unsigned long long>(figures.editReadsMax));
    workLines().push_back(line);
}

// Median wall time of tj3 on the plan in milliseconds, or a negative
// number when it failed; the dates of its last run go to `dates`.
double timeTaskJuggler(const std::filesystem::path& program, const taskjuggler::Plan& plan, int repetitions,
                       std::map<std::string, std::string>* dates)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        taskjuggler::TemporaryDirectory directory;
        if (directory.path().empty())
            return -1;
        const auto start = Clock::now();
        auto scheduled = taskjuggler::schedule(program, plan, directory.path());
        times.push_back(millisecondsSince(start));
        if (!scheduled) {
            std::fprintf(stderr, "tj3 failed:\n%s\n", taskjuggler::readFile(directory.path() / "tj3.log").c_str());
            return -1;
        }
        if (dates)
            *dates = std::move(*scheduled);
    }
    return median(times);
}

void compareWithTaskJuggler(const Options& options)
{
    if (options.taskJugglerSizes.empty())
        return;
    const std::optional<std::filesystem::path> program = taskjuggler::findProgram();
    if (!program) {
        std::printf("\ntj3 is not installed: no comparison.\n");
        return;
    }
    const int tjRepetitions = std::max(3, options.repetitions / 2 + 1);
    PlanRecipe trivial;
    trivial.resourceCount = 1;
    trivial.tasks.push_back(TaskRecipe{-1, false, 8, false, std::nullopt, {{0, 1.0}}});
    const double startupMs = timeTaskJuggler(*program, taskJugglerPlanOf(trivial), tjRepetitions, nullptr);
    std::printf("\nTaskJuggler-like plans (tj3 start-up, a one-task project: %.0f ms; medians of %d runs)\n\n",
                startupMs, tjRepetitions);
    std::printf("| Plan | Tasks | Links | Engine full schedule (ms) | tj3 wall (ms) | tj3 less start-up (ms) | "
                "Engine / tj3 | Engine / tj3 less start-up | Same dates |\n|---|---|---|---|---|---|---|---|---|\n");
    for (int size : options.taskJugglerSizes) {
        for (const bool backward : {false, true}) {
            const PlanRecipe recipe = taskJugglerLikePlan(size, backward, 7000u + unsigned(size));
            Plan plan(recipe);
            const double engineMs = measureFullSchedule(plan, options);
            std::map<std::string, std::string> theirs;
            const double wallMs = timeTaskJuggler(*program, taskJugglerPlanOf(recipe), tjRepetitions, &theirs);
            if (wallMs < 0)
                continue;
            size_t same = 0;
            for (size_t i = 0; i < plan.tasks.size(); ++i) {
                const auto it = theirs.find("T" + std::to_string(i + 1));
                if (it != theirs.end() && it->second == Plan::datesText(*plan.tasks[i]))
                    ++same;
            }
            const double netMs = wallMs - startupMs;
            std::printf("| %s | %d | %zu | %.2f | %.0f | %.0f | 1/%.0f | 1/%.0f | %zu of %zu |\n",
                        backward ? "fixed end, as late as possible" : "fixed start, as soon as possible", size,
                        recipe.links.size(), engineMs, wallMs, netMs, wallMs / engineMs, netMs / engineMs, same,
                        plan.tasks.size());
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const char* prefix) -> std::optional<std::string> {
            const std::string p = prefix;
            if (argument.compare(0, p.size(), p) != 0)
                return std::nullopt;
            return argument.substr(p.size());
        };
        if (auto v = value("--reps=")) {
            options.repetitions = std::clamp(std::atoi(v->c_str()), 1, 1000);
        } else if (auto v = value("--edits=")) {
            options.editRepetitions = std::clamp(std::atoi(v->c_str()), 1, 10000);
        } else if (auto v = value("--sizes=")) {
            options.sizes = sizeList(*v);
        } else if (auto v = value("--chain=")) {
            options.chain = std::clamp(std::atoi(v->c_str()), 0, 200000);
        } else if (auto v = value("--tj=")) {
            options.taskJugglerSizes = sizeList(*v);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--reps=N] [--edits=N] [--sizes=500,5000] [--chain=N] [--tj=500,2000]\n",
                         argv[0]);
            return 2;
        }
    }

    std::mt19937 rng(20260301);
    std::printf("Engine (full schedule: median of %d; one edit: median and maximum of %d)\n\n",
                options.repetitions, options.editRepetitions);
    std::printf("| Plan | Tasks | Links | Full schedule (ms) | One edit (ms) | Slowest edit (ms) | Building, "
                "not timed (ms) |\n|---|---|---|---|---|---|---|\n");
    for (int size : options.sizes)
        measurePlan("random", randomPlan(size, unsigned(size)), options, rng);
    if (options.chain > 0)
        measurePlan("chain", chainPlan(options.chain, 99), options, rng);
    std::printf("\nWork, the same on any machine:\n\n");
    for (const std::string& line : workLines())
        std::printf("%s\n", line.c_str());
    compareWithTaskJuggler(options);
    return 0;
}
