// Exporting a plan of 10,000 tasks as an MPP file, beside writing the same
// plan as our own package (the reference).
//
// The plan: 100 groups of 99 tasks, each group a chain of finish-to-start
// links, 200 resources with one assignment per task. Each measure is
// repeated and its median reported:
// - package: the plan written as a package folder (writeToPath);
// - MPP export: that package exported as MPP the way MppFilterTool does it
//   (table of contents and scenario read, the plan mapped, the file written
//   from the template, read back and named), in this process.
// Each as wall-clock time and as processor time of the process.
//
//   mpp_export_bench [TASKS [REPETITIONS]]

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

using namespace zk;
namespace fs = std::filesystem;

namespace {

constexpr double hour = 3600;

void buildPlan(ZKScenario& scenario, int taskCount)
{
    scenario.setStartDate(make<ZKDateTime>(Calendar::daysFromCivil(2027, 1, 4), 8 * hour));
    std::vector<Ref<ZKResource>> resources;
    for (int i = 0; i < 200; ++i) {
        Ref<ZKResource> resource = scenario.newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        scenario.rootResource()->insertObject(resource, scenario.rootResource()->countOfChildren());
        resources.push_back(resource);
    }
    const int groups = std::max(1, taskCount / 100);
    const int perGroup = taskCount / groups - 1;
    for (int g = 0; g < groups; ++g) {
        Ref<ZKTask> group = scenario.newTaskOfType(ZKTask::StandardTask);
        group->setTitle("Group " + std::to_string(g));
        scenario.rootTask()->insertObject(group, scenario.rootTask()->countOfChildren());
        Ref<ZKTask> previous;
        for (int i = 0; i < perGroup; ++i) {
            Ref<ZKTask> task = scenario.newTaskOfType(ZKTask::StandardTask);
            task->setTitle("Task " + std::to_string(g) + "." + std::to_string(i));
            task->setEffort(hour * double(4 + (i * 7) % 36));
            group->insertObject(task, group->countOfChildren());
            ZKAssignment::assignmentWithTask(task, 1.0, resources[size_t(g * perGroup + i) % resources.size()]);
            if (previous)
                ZKDependency::dependencyWithPrerequisite(previous, task);
            previous = task;
        }
    }
}

// Wall-clock and processor time of a step, ms: on a shared machine the
// wall-clock time varies with the load, the processor time much less.
struct Times {
    double wall = 0;
    double processor = 0;
};

double processorMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

Times medianMilliseconds(int repetitions, const std::function<void()>& work)
{
    std::vector<double> wall, processor;
    for (int run = 0; run < repetitions; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double startProcessor = processorMilliseconds();
        work();
        processor.push_back(processorMilliseconds() - startProcessor);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return {wall[wall.size() / 2], processor[processor.size() / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    const int taskCount = argc > 1 ? std::max(200, std::atoi(argv[1])) : 10000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Calendar::setCachedCalendarTimeZone("UTC");
    char pattern[] = "/tmp/mpp-export-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mpp_export_bench: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const fs::path package = folder / "Plan.zklx";

    Ref<ZKDocument> document = make<ZKDocument>();
    document->undoManager()->disableUndoRegistration();
    buildPlan(*document->project()->actualScenario(), taskCount);
    RunLoop::main().runUntilIdle();
    document->undoManager()->enableUndoRegistration();

    Error error;
    const Times packageMs = medianMilliseconds(repetitions, [&] {
        if (!document->writeToPath(package, ZKZarvik2DocumentType, &error)) {
            std::fprintf(stderr, "mpp_export_bench: %s\n", error.localizedDescription.c_str());
            std::exit(1);
        }
    });
    const Times mppMs = medianMilliseconds(repetitions, [&] {
        const fs::path out = folder / "Plan.mpp";
        fs::remove(out);
        if (!exportZklxBundle({package, out, ZK_MPP_TEMPLATE, nullptr})) {
            std::fprintf(stderr, "mpp_export_bench: the MPP export failed\n");
            std::exit(1);
        }
    });
    std::printf("tasks: %d, repetitions: %d, MPP file: %ju bytes\n", taskCount, repetitions,
                std::uintmax_t(fs::file_size(folder / "Plan.mpp")));
    std::printf("| measure | wall ms | ratio | processor ms | ratio |\n|---|---|---|---|---|\n");
    std::printf("| package (reference) | %.1f | 1.00 | %.1f | 1.00 |\n", packageMs.wall, packageMs.processor);
    std::printf("| MPP export | %.1f | %.2f | %.1f | %.2f |\n", mppMs.wall, mppMs.wall / packageMs.wall,
                mppMs.processor, mppMs.processor / packageMs.processor);
    fs::remove_all(folder);
    return 0;
}
