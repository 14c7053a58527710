// Monte Carlo simulation of a 1,000-task plan (groups of ten tasks in
// chains with links between the groups, 50 resources, one assignment a task,
// estimates spread to 150 % of the effort) with 100 and 1,000 simulations,
// the computation queue limited to 1, 2, 4 and 8 threads. One seed serves
// every run, so each run does the same work.
//
// Reported: seconds per run, simulations per second, and the speed-up over
// one thread with its share of linear scaling.

#include "Model/Analysis/ZKMonteCarlo.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

class BenchDocument : public ZKDocumentProtocol {
public:
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool) override {}
    void resourceLoadSubscriptionFlagDidChange() override {}

    Ref<UndoManager> undo = make<UndoManager>();
};

constexpr int taskCount = 1000;
constexpr int chainLength = 10;
constexpr int resourceCount = 50;

void buildPlan(ZKScenario& scenario)
{
    std::vector<Ref<ZKResource>> resources;
    const Ref<ZKResource>& rootResource = scenario.rootResource();
    for (int i = 0; i < resourceCount; ++i) {
        Ref<ZKResource> resource = scenario.newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        resource->setCostPerHour(20 + i);
        rootResource->insertObject(resource, rootResource->countOfChildren());
        resources.push_back(resource);
    }
    const Ref<ZKTask>& root = scenario.rootTask();
    Ref<ZKTask> previousGroup;
    int made = 0;
    for (int g = 0; made < taskCount; ++g) {
        Ref<ZKTask> group = scenario.newTaskOfType(ZKTask::StandardTask);
        root->insertObject(group, root->countOfChildren());
        Ref<ZKTask> previous;
        for (int i = 0; i < chainLength && made < taskCount; ++i, ++made) {
            Ref<ZKTask> task = scenario.newTaskOfType(ZKTask::StandardTask);
            group->insertObject(task, group->countOfChildren());
            task->setEffort(double(4 + made % 13) * 3600);
            ZKAssignment::assignmentWithTask(task, 1.0, resources[size_t(made) % resources.size()]);
            if (previous)
                ZKDependency::dependencyWithPrerequisite(previous, task);
            previous = task;
        }
        // Every third group waits for the one before it.
        if (previousGroup && g % 3 == 0)
            ZKDependency::dependencyWithPrerequisite(previousGroup, group);
        previousGroup = group;
        if (g % 10 == 9) {
            Ref<ZKTask> milestone = scenario.newTaskOfType(ZKTask::Milestone);
            root->insertObject(milestone, root->countOfChildren());
            ZKDependency::dependencyWithPrerequisite(group, milestone);
        }
    }
    scenario.resetWithMaxEstimatePercentage(1.5, false);
}

// Processor time of the whole process (every worker), in seconds.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Timing {
    double seconds;
    double processor;
};

Timing timeRun(ZKScenario& scenario, unsigned simulations)
{
    Data seed(size_t(simulations) * 16);
    for (size_t i = 0; i < seed.size(); ++i)
        seed[i] = uint8_t(i * 131 + 7);
    bool done = false;
    const auto start = Clock::now();
    const double processorStart = processSeconds();
    scenario.runMonteCarloSimulations(simulations, seed, [&](const Ref<ZKMonteCarloResults>&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 3600);
    return {std::chrono::duration<double>(Clock::now() - start).count(), processSeconds() - processorStart};
}

} // namespace

// `montecarlo_bench SIMULATIONS THREADS` makes that one run only (for a
// profiler).
int main(int argc, char** argv)
{
    // One line at a time, so that a long run shows its progress.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchDocument document;
    document.undo->setGroupsByEvent(false);
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    document.undo->beginUndoGrouping();
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());
    buildPlan(*scenario);
    document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();
    document.undo->removeAllActions();

    std::printf("Monte Carlo, %d tasks, %u hardware threads\n", taskCount, std::thread::hardware_concurrency());
    if (argc > 2) {
        const unsigned simulations = unsigned(std::max(1, std::atoi(argv[1])));
        const int threads = std::max(1, std::atoi(argv[2]));
        ZKScenario::computationQueue().setMaxConcurrentOperationCount(threads);
        const Timing timing = timeRun(*scenario, simulations);
        std::printf("%u simulations, %d threads: %.3f s (processor %.3f s)\n", simulations, threads, timing.seconds,
                    timing.processor);
        project->invalidate();
        RunLoop::main().runUntilIdle();
        return 0;
    }
    // The processor column is the time of all workers together: when it
    // stays near the one-thread figure, the work itself scales and a
    // speed-up below linear comes from cores taken by other processes.
    std::printf("%12s %8s %10s %12s %9s %9s %10s\n", "simulations", "threads", "seconds", "per second", "speed-up",
                "of linear", "processor");
    for (unsigned simulations : {100u, 1000u}) {
        double single = 0;
        for (int threads : {1, 2, 4, 8}) {
            ZKScenario::computationQueue().setMaxConcurrentOperationCount(threads);
            const Timing timing = timeRun(*scenario, simulations);
            if (threads == 1)
                single = timing.seconds;
            const double speedUp = single / timing.seconds;
            std::printf("%12u %8d %10.3f %12.1f %9.2f %8.0f%% %10.3f\n", simulations, threads, timing.seconds,
                        simulations / timing.seconds, speedUp, 100 * speedUp / threads, timing.processor);
        }
    }
    project->invalidate();
    RunLoop::main().runUntilIdle();
    return 0;
}
