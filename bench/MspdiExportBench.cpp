// Exporting a plan of 10,000 tasks as MS Project XML beside writing the same
// plan as our own package, the reference.
//
// The plan: 500 groups over 9,500 leaves, each leaf with an effort, two
// assignments out of 200 staff resources and a finish-to-start link to the
// leaf before it in its group; scheduled once before anything is written.
//
// Measures (medians of the repetitions):
// - package: the plan written as a package folder (writeToPath);
// - export: the whole MS Project XML export as the program runs it (the
//   scratch package with the schedule flattened into it, XmlExportTool run
//   on it as a child process, the file read back and written);
// - the tool alone: XmlExportTool run as a child process on a scratch
//   package written once;
// - mapping alone: the export driver in this process on that package
//   (parsing the package, mapping, writing the file).
// Each as wall-clock time and as processor time of this process and its
// children.
//
//   mspdi_export_bench [TASKS [REPETITIONS]]

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKFilterProcess.h"
#include "App/ZKMSPExporter.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXMLExporter.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace zk;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double hour = 3600;
int taskCount = 10000;
int repetitions = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Processor time of this process and of its finished children, ms: on a
// shared machine the wall-clock time of a step varies with the load, its
// processor time much less.
double processorMs()
{
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        ms += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return ms;
}

struct Times {
    double wall = 0;
    double processor = 0;
};

Times medianOf(const std::function<void()>& step)
{
    std::vector<double> wall, processor;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        const double startProcessor = processorMs();
        step();
        processor.push_back(processorMs() - startProcessor);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return {median(wall), median(processor)};
}

[[noreturn]] void failWith(const std::string& what, const Error& error)
{
    std::fprintf(stderr, "mspdi_export_bench: %s: %s\n", what.c_str(), error.description().c_str());
    std::exit(1);
}

void buildPlan(ZKScenario& scenario)
{
    scenario.setStartDate(make<ZKDateTime>(Calendar::daysFromCivil(2027, 1, 4), 8 * hour));
    std::vector<Ref<ZKResource>> resources;
    const Ref<ZKResource>& root = scenario.rootResource();
    for (int i = 0; i < 200; ++i) {
        Ref<ZKResource> resource = scenario.newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        root->insertObject(resource, root->countOfChildren());
        resources.push_back(resource);
    }
    const int groups = std::max(1, taskCount / 20);
    const int leaves = taskCount - groups;
    for (int g = 0; g < groups; ++g) {
        Ref<ZKTask> group = scenario.newTaskOfType(ZKTask::StandardTask);
        group->setTitle("Group " + std::to_string(g));
        scenario.rootTask()->insertObject(group, scenario.rootTask()->countOfChildren());
        Ref<ZKTask> previous;
        for (int i = g * leaves / groups; i < (g + 1) * leaves / groups; ++i) {
            Ref<ZKTask> task = scenario.newTaskOfType(ZKTask::StandardTask);
            task->setTitle("Task " + std::to_string(i));
            task->setEffort(hour * double(4 + (i * 7) % 36));
            group->insertObject(task, group->countOfChildren());
            for (int round = 0; round < 2; ++round)
                ZKAssignment::assignmentWithTask(task, (i % 4 == 0) ? 0.5 : 1.0,
                                                 resources[size_t(13 * i + 67 * round) % resources.size()]);
            if (previous)
                ZKDependency::dependencyWithPrerequisite(previous, task);
            previous = task;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        taskCount = std::max(100, std::atoi(argv[1]));
    if (argc > 2)
        repetitions = std::max(1, std::atoi(argv[2]));
    Calendar::setCachedCalendarTimeZone("UTC");
    // One progress line per task would time the terminal.
    setMinimumLogLevel(LogLevel::Warning);

    char pattern[] = "/tmp/mspdi-export-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mspdi_export_bench: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    Ref<ZKDocument> document = make<ZKDocument>();
    document->undoManager()->disableUndoRegistration();
    buildPlan(*document->project()->actualScenario());
    RunLoop::main().runUntilIdle();
    document->undoManager()->enableUndoRegistration();

    Error error;
    int run = 0;
    const Times packageMs = medianOf([&] {
        if (!document->saveToURL(folder / ("Plan" + std::to_string(++run) + ".zklx"), ZKZarvik2DocumentType,
                                 ZKDocument::SaveOperation::Export, &error))
            failWith("writing the package", error);
    });
    const Times exportMs = medianOf([&] {
        if (!document->saveToURL(folder / ("Plan" + std::to_string(++run) + ".xml"), ZKMSPDIDocumentType,
                                 ZKDocument::SaveOperation::Export, &error))
            failWith("exporting", error);
    });
    // A scratch package as the export writes it, for the mapping alone.
    const fs::path extended = folder / "Extended.zklx";
    document->project()->setWriteExtendedXML(true);
    if (!document->saveToURL(extended, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Export, &error))
        failWith("writing the scratch package", error);
    document->project()->setWriteExtendedXML(false);
    const Times mappingMs = medianOf([&] {
        MSPEXMLExporter exporter({});
        if (!exporter.exportZKLXBundle(extended, folder / ("Mapped" + std::to_string(++run) + ".xml")))
            failWith("mapping", Error());
    });
    const auto xmlSize = fs::file_size(folder / "Mapped" += std::to_string(run) + ".xml");
    // The tool alone on the same scratch package, as a child process.
    const Times toolMs = medianOf([&] {
        ZKFilterProcessResult result;
        const fs::path output = folder / ("Tool" + std::to_string(++run) + ".xml");
        if (!runFilterProcess({ZKMSPExporter::toolPath("XmlExportTool").string(), extended.string(), output.string()},
                              600, result, &error))
            failWith("running XmlExportTool", error);
    });

    std::printf("MSPDI export of %d tasks, medians of %d runs (%.1f MB of XML)\n\n", taskCount, repetitions,
                double(xmlSize) / 1e6);
    std::printf("| measure | wall ms | ratio | processor ms | ratio |\n|---|---|---|---|---|\n");
    auto row = [&](const char* name, const Times& times) {
        std::printf("| %s | %.1f | %.2f | %.1f | %.2f |\n", name, times.wall, times.wall / packageMs.wall,
                    times.processor, times.processor / packageMs.processor);
    };
    row("package (reference)", packageMs);
    row("export through XmlExportTool", exportMs);
    row("XmlExportTool alone on the scratch package", toolMs);
    row("mapping alone, in process", mappingMs);
    // MSPDI_EXPORT_BENCH_KEEP keeps the files for a profiler.
    if (std::getenv("MSPDI_EXPORT_BENCH_KEEP")) {
        std::printf("\nThe files stay in %s\n", folder.c_str());
        return 0;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
