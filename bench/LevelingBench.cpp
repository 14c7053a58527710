// Resource levelling of random plans: 500 tasks over 50 resources and 5,000
// tasks over 200 resources. Each task has 4 to 24 hours of work on one or
// two resources (50 % or 100 %), a quarter follow an earlier task, and
// priorities vary. The plan is built and scheduled first; the time reported
// is one levelling run by hand (one undo group, undo registration on), and
// apart the scheduling pass that follows it when the undo group closes.

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKEngineWork.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of this thread: on a machine shared with other jobs the
// wall time also counts the turns other processes take.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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

void run(int taskCount, int resourceCount, unsigned seed)
{
    BenchDocument document;
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    document.undo->beginUndoGrouping();
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());
    document.undo->endUndoGrouping();

    std::mt19937 random(seed);
    document.undo->beginUndoGrouping();
    std::vector<Ref<ZKResource>> resources;
    for (int r = 0; r < resourceCount; ++r) {
        Ref<ZKResource> resource = scenario->newResourceOfType(0);
        scenario->rootResource()->insertObject(resource, scenario->rootResource()->countOfChildren());
        resources.push_back(resource);
    }
    std::vector<Ref<ZKTask>> tasks;
    for (int i = 0; i < taskCount; ++i) {
        Ref<ZKTask> task = scenario->newTaskOfType(ZKTask::StandardTask);
        scenario->rootTask()->insertObject(task, scenario->rootTask()->countOfChildren());
        task->setEffort(double(4 + random() % 21) * 3600);
        task->setPriority(int32_t(random() % 3) * 100);
        const int uses = 1 + int(random() % 2);
        for (int u = 0; u < uses; ++u)
            ZKAssignment::assignmentWithTask(task, random() % 2 ? 1.0 : 0.5, resources[random() % resources.size()]);
        if (i > 0 && random() % 4 == 0)
            ZKDependency::dependencyWithPrerequisite(tasks[random() % tasks.size()], task);
        tasks.push_back(task);
    }
    document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();
    document.undo->removeAllActions();

    std::vector<int64_t> startsBefore;
    for (const auto& task : tasks)
        startsBefore.push_back(task->startDate()->dayNumber());
    document.undo->beginUndoGrouping();
    const uint64_t readsStarted = groupBoundChildReadsOnThread();
    const auto started = Clock::now();
    const double cpuStarted = threadSeconds();
    scenario->levelResourcesForTasks(nullptr);
    const double leveling = secondsSince(started);
    const double levelingCpu = threadSeconds() - cpuStarted;
    const uint64_t reads = groupBoundChildReadsOnThread() - readsStarted;
    const auto closing = Clock::now();
    document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();
    const double pass = secondsSince(closing);

    size_t moved = 0;
    for (size_t i = 0; i < tasks.size(); ++i)
        moved += tasks[i]->startDate()->dayNumber() != startsBefore[i];
    std::printf("%5d tasks, %3d resources: levelling %.3f s (processor %.3f s), pass after it %.3f s "
                "(%zu tasks moved to another day)\n",
                taskCount, resourceCount, leveling, levelingCpu, pass, moved);
    // A count of work, the same on any machine: how many children the
    // groups' bounds read during the run (a few walks of the plan).
    std::printf("%5d tasks, %3d resources: children read by group bounds %llu\n", taskCount, resourceCount,
                static_cast<unsigned long long>(reads));
    project->invalidate();
    RunLoop::main().runUntilIdle();
}

} // namespace

// `leveling_bench TASKS RESOURCES [SEED]` makes that one plan only (for a
// profiler).
int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 2) {
        run(std::max(1, std::atoi(argv[1])), std::max(1, std::atoi(argv[2])),
            argc > 3 ? unsigned(std::atoi(argv[3])) : 1u);
        return 0;
    }
    run(500, 50, 1);
    run(5000, 200, 2);
    return 0;
}
