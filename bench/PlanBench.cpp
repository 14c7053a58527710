// A plan of the size of a large real one, in memory: 10,000 tasks nested five
// deep, 200 resources and 20,000 assignments, built through the same calls
// the user interface makes; then a burst of 1,000 random edits, each its own
// undo group with undo registration on, as the user makes them.
//
// Reported: the time to build the plan, the time per edit and, apart, the
// time to close the edit's undo group (which runs the scheduling pass over
// the queued tasks), and the heap bytes held per task and per assignment. Live bytes are counted by
// a replaced global operator new/delete that adds and subtracts
// malloc_usable_size, so they include the allocator's rounding.

#include "Model/Formatting/ZKTaskOutlineText.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::atomic<long long> liveBytes{0};
}

[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1)) {
        liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    if (p)
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class BenchDocument : public ZKDocumentProtocol {
public:
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool) override {}
    void resourceLoadSubscriptionFlagDidChange() override {}

    Ref<UndoManager> undo = make<UndoManager>();
};

// The plan's size and the number of edits; `plan_bench TASKS EDITS` makes a
// smaller run (for a profiler), with two assignments per task as here.
int taskCount = 10000;
constexpr int resourceCount = 200;
int assignmentCount = 20000;
int editCount = 1000;

struct Plan {
    BenchDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
    std::vector<Ref<ZKTask>> leaves;
    std::vector<Ref<ZKTask>> groups;
    std::vector<Ref<ZKResource>> resources;
};

// Groups four levels deep (4 x 5 x 5 x 5 = 500 groups at the fourth level)
// over leaves at the fifth, until the plan holds taskCount tasks.
void addTasks(Plan& plan)
{
    std::vector<Ref<ZKTask>> level{plan.scenario->rootTask()};
    int made = 0;
    const int fanOut[] = {4, 5, 5, 5};
    for (int width : fanOut) {
        std::vector<Ref<ZKTask>> next;
        for (const auto& parent : level) {
            for (int i = 0; i < width; ++i) {
                Ref<ZKTask> group = plan.scenario->newTaskOfType(ZKTask::StandardTask);
                group->setTitle("Group " + std::to_string(++made));
                parent->insertObject(group, parent->countOfChildren());
                next.push_back(group);
                plan.groups.push_back(group);
            }
        }
        level = std::move(next);
    }
    for (size_t i = 0; made < taskCount; ++i, ++made) {
        const Ref<ZKTask>& parent = level[i % level.size()];
        Ref<ZKTask> task = plan.scenario->newTaskOfType(ZKTask::StandardTask);
        task->setTitle("Task " + std::to_string(made));
        parent->insertObject(task, parent->countOfChildren());
        plan.leaves.push_back(task);
    }
}

void addResources(Plan& plan)
{
    const Ref<ZKResource>& root = plan.scenario->rootResource();
    for (int i = 0; i < resourceCount; ++i) {
        Ref<ZKResource> resource = plan.scenario->newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        root->insertObject(resource, root->countOfChildren());
        plan.resources.push_back(resource);
    }
}

void addAssignments(Plan& plan)
{
    // Round r gives leaf t the resource (13 t + 67 r) mod 200: two or three
    // different resources per leaf, spread over all of them.
    const size_t leaves = plan.leaves.size();
    for (size_t i = 0; i < size_t(assignmentCount); ++i) {
        const size_t t = i % leaves;
        const size_t round = i / leaves;
        const size_t which = (13 * t + 67 * round) % plan.resources.size();
        ZKAssignment::assignmentWithTask(plan.leaves[t], (i % 4 == 0) ? 0.5 : 1.0, plan.resources[which]);
    }
}

// A flat plan, as a file reader or an import from another tool makes it:
// `count` new tasks under the root task, then `count` new resources under
// the root resource, with undo registration off and change tracking on. Adding a
// child must cost the same whatever the number of its siblings; the two
// times are reported.
void buildFlatPlan(int count)
{
    BenchDocument document;
    document.undo->disableUndoRegistration();
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());

    auto start = Clock::now();
    const Ref<ZKTask>& rootTask = scenario->rootTask();
    for (int i = 0; i < count; ++i) {
        Ref<ZKTask> task = make<ZKTask>();
        task->setTitle("Task " + std::to_string(i));
        rootTask->insertObject(task, rootTask->countOfChildren());
    }
    const double taskSeconds = secondsSince(start);
    start = Clock::now();
    const Ref<ZKResource>& rootResource = scenario->rootResource();
    for (int i = 0; i < count; ++i) {
        Ref<ZKResource> resource = make<ZKResource>();
        resource->setName("Resource " + std::to_string(i));
        rootResource->insertObject(resource, rootResource->countOfChildren());
    }
    const double resourceSeconds = secondsSince(start);
    std::printf("flat plan: %d tasks under one parent %.1f ms; %d resources under one parent %.1f ms\n", count,
                taskSeconds * 1e3, count, resourceSeconds * 1e3);
    project->invalidate();
    RunLoop::main().runUntilIdle();
}

// A deep outline, as pasted outline text makes it: `count` tasks, each the
// only child of the one before, with undo registration off. Attaching a task
// must not cost in proportion to its depth.
void buildDeepPlan(int count)
{
    BenchDocument document;
    document.undo->disableUndoRegistration();
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());

    auto start = Clock::now();
    Ref<ZKTask> parent = scenario->rootTask();
    for (int i = 0; i < count; ++i) {
        Ref<ZKTask> task = make<ZKTask>();
        task->setTitle("Task " + std::to_string(i));
        parent->insertObject(task, 0);
        parent = task;
    }
    const double attachSeconds = secondsSince(start);
    auto passStart = Clock::now();
    RunLoop::main().runUntilIdle();
    double passSeconds = secondsSince(passStart);
    std::printf("deep outline: %d tasks each one level deeper: attached in %.1f ms, then %.1f ms to idle\n", count,
                attachSeconds * 1e3, passSeconds * 1e3);

    // The same shape as pasted outline text: read (the reader keeps lines
    // deeper than the outline allows at the deepest level) and placed.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(size_t(i), '\t') + "- Line " + std::to_string(i) + "\n";
    start = Clock::now();
    const std::vector<Ref<ZKTask>> pasted = scanTaskPaperTasksFromString(text, *scenario);
    const double readSeconds = secondsSince(start);
    start = Clock::now();
    const Ref<ZKTask>& root = scenario->rootTask();
    for (const Ref<ZKTask>& task : pasted)
        root->insertObject(task, root->countOfChildren());
    const double placeSeconds = secondsSince(start);
    passStart = Clock::now();
    RunLoop::main().runUntilIdle();
    passSeconds = secondsSince(passStart);
    std::printf("deep outline text: %d lines each one tab deeper: read %.1f ms, placed %.1f ms, then %.1f ms to idle\n",
                count, readSeconds * 1e3, placeSeconds * 1e3, passSeconds * 1e3);
    project->invalidate();
    RunLoop::main().runUntilIdle();
}

// One user edit of a random kind on a random task.
void randomEdit(Plan& plan, std::mt19937& random)
{
    const Ref<ZKTask>& task = plan.leaves[random() % plan.leaves.size()];
    switch (random() % 6) {
    case 0:
        task->setEffort(double(3600 * (1 + random() % 80)));
        break;
    case 1:
        task->setTitle("Edited " + std::to_string(random()));
        break;
    case 2:
        task->setEffortDone(task->effort() / 2);
        break;
    case 3:
        task->setStaticCost(double(random() % 10000));
        break;
    case 4:
        ZKAssignment::assignmentWithTask(task, 0.25 * double(1 + random() % 8),
                                         plan.resources[random() % plan.resources.size()]);
        break;
    default:
        task->setPriority(int32_t(random() % 1000));
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        taskCount = std::max(700, std::atoi(argv[1]));
    assignmentCount = 2 * taskCount;
    if (argc > 2)
        editCount = std::max(1, std::atoi(argv[2]));
    // `plan_bench flat N` builds only the flat plan of N tasks and resources.
    if (argc > 2 && std::string_view(argv[1]) == "flat") {
        buildFlatPlan(std::max(1, std::atoi(argv[2])));
        return 0;
    }
    // `plan_bench deep N` builds only the deep outline of N tasks.
    if (argc > 2 && std::string_view(argv[1]) == "deep") {
        buildDeepPlan(std::max(1, std::atoi(argv[2])));
        return 0;
    }
    std::mt19937 random(20261216);
    auto plan = std::make_unique<Plan>();
    plan->document.undo->setGroupsByEvent(false);

    const long long before = liveBytes.load();
    const auto buildStart = Clock::now();
    // Building is loading: no undo steps, as when a plan is read.
    plan->document.undo->disableUndoRegistration();
    plan->project = make<ZKProject>(&plan->document);
    plan->scenario = make<ZKScenario>();
    plan->scenario->setIsActualScenario(true);
    plan->project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(plan->scenario), 0);
    plan->scenario->setProject(plan->project.get());
    const long long emptyPlan = liveBytes.load();
    auto phaseStart = Clock::now();
    addTasks(*plan);
    const double taskSeconds = secondsSince(phaseStart);
    const long long withTasks = liveBytes.load();
    addResources(*plan);
    const long long withResources = liveBytes.load();
    phaseStart = Clock::now();
    addAssignments(*plan);
    const double assignmentSeconds = secondsSince(phaseStart);
    const long long withAssignments = liveBytes.load();
    RunLoop::main().runUntilIdle();
    plan->document.undo->enableUndoRegistration();
    const double buildSeconds = secondsSince(buildStart);

    size_t assignments = 0;
    for (const auto& task : plan->leaves)
        assignments += task->assignments().size();
    const size_t tasks = plan->leaves.size() + plan->groups.size();

    // The edit itself (the model's change, its notices and undo steps) is
    // timed apart from closing its group, which runs the scheduling pass.
    double editSeconds = 0;
    double passSeconds = 0;
    for (int i = 0; i < editCount; ++i) {
        plan->document.undo->beginUndoGrouping();
        const auto editStart = Clock::now();
        randomEdit(*plan, random);
        editSeconds += secondsSince(editStart);
        const auto passStart = Clock::now();
        plan->document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        passSeconds += secondsSince(passStart);
    }

    std::printf("tasks %zu (%zu groups), resources %zu, assignments %zu\n", tasks, plan->groups.size(),
                plan->resources.size(), assignments);
    std::printf("build: %.3f s; tasks %.1f us each, assignments %.1f us each\n", buildSeconds,
                taskSeconds * 1e6 / double(tasks), assignmentSeconds * 1e6 / double(assignments));
    std::printf("edits: %d: %.1f us per edit; closing the group with its scheduling pass %.1f us per edit\n",
                editCount, editSeconds * 1e6 / editCount, passSeconds * 1e6 / editCount);
    std::printf("bytes: empty plan %lld; per task %.0f; per resource %.0f; per assignment %.0f\n",
                emptyPlan - before, double(withTasks - emptyPlan) / double(tasks),
                double(withResources - withTasks) / double(plan->resources.size()),
                double(withAssignments - withResources) / double(assignments));
    std::printf("heap growth over the burst (undo steps, edited values): %lld bytes per edit\n",
                (liveBytes.load() - withAssignments) / editCount);

    plan->project->invalidate();
    RunLoop::main().runUntilIdle();
    plan.reset();

    buildFlatPlan(10000);
    buildDeepPlan(5000);
    return 0;
}
