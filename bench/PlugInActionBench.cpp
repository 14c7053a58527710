// A plug-in action over a plan of 10,000 tasks (200 resources, two
// assignments per task): it reads every task's title, start and end dates
// and resource names and sets one custom value on each. Beside it, the same
// work written in C++ through the model, the floor the script is measured
// against. Both write the same values, with undo registration off; before
// every timed run the values are removed and the plan settles (untimed), so
// that each run changes every task. The two take turns for several rounds.
//
//   plugin_action_bench [TASKS [ROUNDS]]

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scripting/ZKScriptClasses.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Ravlet/Environment.h"
#include "Ravlet/ScriptingSwitch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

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

const char* actionScript = R"JS(new PlugIn.Action(function (project) {
    project.tasks.forEach(function (task) {
        var names = task.resources.map(function (resource) { return resource.name; }).join(", ");
        task.setCustomValue("summary", task.title + " | " + task.startDate.getTime() + " | " +
                                       task.endDate.getTime() + " | " + names);
    });
});)JS";

// The same work through the model.
void summarizeInCpp(ZKScenario& scenario)
{
    for (const Ref<ZKTask>& task : scenario.allTasks()) {
        if (task == scenario.rootTask())
            continue;
        std::string names;
        for (const Ref<ZKResource>& resource : task->assignedResources())
            names += (names.empty() ? "" : ", ") + resource->name();
        task->setUserData(task->title() + " | " + std::to_string(int64_t(task->startDate()->nsDate().unixTime() * 1000)) +
                              " | " + std::to_string(int64_t(task->endDate()->nsDate().unixTime() * 1000)) + " | " +
                              names,
                          "summary");
    }
}

// Removes the values the runs write and lets the plan settle.
void clearSummaries(ZKScenario& scenario)
{
    for (const Ref<ZKTask>& task : scenario.allTasks())
        task->setUserData(std::nullopt, "summary");
    RunLoop::main().runUntilIdle();
}

} // namespace

int main(int argc, char** argv)
{
    const int taskCount = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    BenchDocument document;
    document.undo->setGroupsByEvent(false);
    document.undo->disableUndoRegistration();
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());

    const auto buildStart = Clock::now();
    std::vector<Ref<ZKResource>> resources;
    for (int i = 0; i < 200; ++i) {
        Ref<ZKResource> resource = scenario->newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        scenario->rootResource()->insertObject(resource, scenario->rootResource()->countOfChildren());
        resources.push_back(resource);
    }
    // One group per hundred tasks, so that no parent holds them all.
    Ref<ZKTask> group;
    for (int i = 0; i < taskCount; ++i) {
        if (i % 100 == 0) {
            group = scenario->newTaskOfType(ZKTask::StandardTask);
            group->setTitle("Group " + std::to_string(i / 100));
            scenario->rootTask()->insertObject(group, scenario->rootTask()->countOfChildren());
            ++i;
        }
        Ref<ZKTask> task = scenario->newTaskOfType(ZKTask::StandardTask);
        task->setTitle("Task " + std::to_string(i));
        group->insertObject(task, group->countOfChildren());
        ZKAssignment::assignmentWithTask(task, 1.0, resources[(13 * size_t(i)) % resources.size()]);
        ZKAssignment::assignmentWithTask(task, 0.5, resources[(13 * size_t(i) + 67) % resources.size()]);
    }
    RunLoop::main().runUntilIdle();
    std::printf("Plan of %zu tasks built in %.1f s\n", scenario->allTasks().size() - 1, secondsSince(buildStart));

    // The plug-in, in a folder of its own.
    char pattern[] = "/tmp/zk-plugin-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "Bench.zkplugin" / "Resources");
    std::ofstream(folder / "Bench.zkplugin" / "manifest.json")
        << R"({"identifier": "bench", "actions": [{"identifier": "summarize"}]})";
    std::ofstream(folder / "Bench.zkplugin" / "Resources" / "summarize.js") << actionScript;

    Ravlet::setScriptingEnabled(true);
    Ref<Ravlet::PlugInQuery> query = make<Ravlet::PlugInQuery>();
    query->addSource(make<Ravlet::DirectoryPlugInSource>(folder));
    Ref<Ravlet::Context> context = make<Ravlet::Context>(
        ZKRuntimeConfiguration({}, [](const auto&) { return std::make_unique<ZKCompatibleObjectsChecker>(); }));
    Ref<Ravlet::Environment> environment = make<Ravlet::Environment>(query, context, nullptr);
    Ref<ZKScriptProject> scriptProject = make<ZKScriptProject>(project);
    Error error;
    auto runAction = [&] {
        bool ran = environment->performAction("bench", "summarize", {Value(Ref<Object>(scriptProject))}, &error);
        // The host hands the changed tasks on after every run.
        scriptProject->takeChangedTasks();
        return ran;
    };
    // The first run builds the plug-in's objects and is not measured.
    bool ran = runAction();
    double bestCpp = 1e9, bestScript = 1e9;
    for (int round = 1; ran && round <= rounds; ++round) {
        clearSummaries(*scenario);
        auto start = Clock::now();
        summarizeInCpp(*scenario);
        const double cppSeconds = secondsSince(start);
        clearSummaries(*scenario);
        start = Clock::now();
        ran = runAction();
        const double scriptSeconds = secondsSince(start);
        std::printf("Round %d: C++ %.1f ms, plug-in action %.1f ms, %.1f times\n", round, cppSeconds * 1000,
                    scriptSeconds * 1000, scriptSeconds / cppSeconds);
        bestCpp = std::min(bestCpp, cppSeconds);
        bestScript = std::min(bestScript, scriptSeconds);
    }
    environment->invalidate();
    std::filesystem::remove_all(folder);
    if (!ran) {
        std::fprintf(stderr, "The action failed: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    std::printf("C++ through the model: %.1f ms (%.2f us a task), best of %d\n", bestCpp * 1000,
                bestCpp * 1e6 / taskCount, rounds);
    std::printf("Plug-in action:        %.1f ms (%.2f us a task), best of %d\n", bestScript * 1000,
                bestScript * 1e6 / taskCount, rounds);
    std::printf("Ratio of the best: %.1f times the C++ time\n", bestScript / bestCpp);
    return 0;
}
