// Writing and reading a plan file of 10,000 tasks, beside the parse floor:
// xmllint --stream parsing the same scenario file in the same run.
//
// The plan: 624 groups four levels deep over leaves at the fifth (10,000
// tasks), 200 resources, two assignments per leaf, finish-to-start links
// (a chain inside each lowest group, and for three leaves in four a second
// link from the sibling group before), and a start-no-earlier-than or
// end-no-later-than constraint on some leaves. It is built through the calls
// the user interface makes, with undo registration off as when a plan is
// read, and scheduled once before it is written.
//
// Each measure is repeated and its median reported:
// - write: the package as a folder (writeToPath);
// - open: openDocument of that folder (reading the scenario ends with its
//   scheduling pass);
// - open and schedule: openDocument, the main queue run until idle, then
//   every task's start and end asked;
// - parse: the scenario file's bytes read into an element tree
//   (VFXMLDocument), the XML layer alone;
// - xmllint: `xmllint --stream --noout` of the package's scenario file, a
//   spawned process, timed from spawn to exit; `xmllint --version` is timed
//   the same way and the difference is the parse net of start-up;
// - the zip form: zipDataForDocument written as one file, and opened.
//
//   plan_file_bench [TASKS [REPETITIONS]]
//
// TASKS (default 10,000; at least 700) makes a smaller plan for a profiler.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKZarvik2Exporter.h"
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
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

using namespace zk;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double hour = 3600;

int taskCount = 10000;
int repetitions = 7;
constexpr int resourceCount = 200;
constexpr int assignmentsPerLeaf = 2;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

[[noreturn]] void failWith(const std::string& what, const Error& error)
{
    std::fprintf(stderr, "plan_file_bench: %s: %s\n", what.c_str(), error.description().c_str());
    std::exit(1);
}

struct PlanFigures {
    size_t tasks = 0;
    size_t links = 0;
    size_t assignments = 0;
    size_t constrained = 0;
};

void countTasks(const Ref<ZKTask>& task, PlanFigures& figures)
{
    for (const Ref<ZKTask>& child : task->childTasks()) {
        ++figures.tasks;
        figures.links += child->prerequisites().size();
        figures.assignments += child->assignments().size();
        figures.constrained += (child->noEarlierThanConstraintDate() || child->noLaterThanConstraintDate()) ? 1 : 0;
        countTasks(child, figures);
    }
}

PlanFigures figuresOf(ZKDocument& document)
{
    PlanFigures figures;
    countTasks(document.project()->actualScenario()->rootTask(), figures);
    return figures;
}

// Asks every task below the root for its start and end: with a settled
// schedule these are cached answers, otherwise they are computed here.
size_t askEveryDate(const Ref<ZKTask>& task)
{
    size_t dated = 0;
    for (const Ref<ZKTask>& child : task->childTasks()) {
        dated += (child->startDate() && child->endDate()) ? 1 : 0;
        dated += askEveryDate(child);
    }
    return dated;
}

// Groups four levels deep (4 x 5 x 5 x 5 = 500 groups at the fourth level);
// the leaves fill those 500 groups in consecutive blocks, so that links
// from earlier leaves to later ones never run backwards between groups.
void buildPlan(ZKScenario& scenario)
{
    scenario.setStartDate(make<ZKDateTime>(Calendar::daysFromCivil(2027, 1, 4), 8 * hour));

    std::vector<Ref<ZKResource>> resources;
    const Ref<ZKResource>& rootResource = scenario.rootResource();
    for (int i = 0; i < resourceCount; ++i) {
        Ref<ZKResource> resource = scenario.newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        rootResource->insertObject(resource, rootResource->countOfChildren());
        resources.push_back(resource);
    }

    std::vector<Ref<ZKTask>> level{scenario.rootTask()};
    int made = 0;
    for (int width : {4, 5, 5, 5}) {
        std::vector<Ref<ZKTask>> next;
        for (const Ref<ZKTask>& parent : level) {
            for (int i = 0; i < width; ++i) {
                Ref<ZKTask> group = scenario.newTaskOfType(ZKTask::StandardTask);
                group->setTitle("Group " + std::to_string(++made));
                parent->insertObject(group, parent->countOfChildren());
                next.push_back(group);
            }
        }
        level = std::move(next);
    }

    const size_t leafCount = size_t(taskCount - made);
    std::vector<std::vector<Ref<ZKTask>>> blocks(level.size());
    for (size_t i = 0; i < leafCount; ++i) {
        const size_t which = i * level.size() / leafCount;
        const Ref<ZKTask>& parent = level[which];
        Ref<ZKTask> task = scenario.newTaskOfType(ZKTask::StandardTask);
        task->setTitle("Task " + std::to_string(i));
        task->setEffort(hour * double(4 + (i * 7) % 36));
        parent->insertObject(task, parent->countOfChildren());
        for (int round = 0; round < assignmentsPerLeaf; ++round) {
            const size_t resource = (13 * i + 67 * size_t(round)) % resources.size();
            ZKAssignment::assignmentWithTask(task, (i % 4 == 0) ? 0.5 : 1.0, resources[resource]);
        }
        if (i % 50 == 7)
            task->setStartAfter(make<ZKDateTime>(Calendar::daysFromCivil(2027, 2, 1) + int64_t(i / 50), 8 * hour));
        else if (i % 97 == 11)
            task->setEndBefore(make<ZKDateTime>(Calendar::daysFromCivil(2028, 6, 1) + int64_t(i / 97), 17 * hour));
        blocks[which].push_back(task);
    }

    // A chain inside each block; three leaves in four also follow the leaf
    // at the same place in the previous sibling block (the previous block
    // under the same third-level group).
    constexpr size_t siblings = 5;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<Ref<ZKTask>>& block = blocks[b];
        for (size_t k = 0; k < block.size(); ++k) {
            if (k > 0)
                ZKDependency::dependencyWithPrerequisite(block[k - 1], block[k]);
            if (b % siblings == 0 || k % 4 == 3)
                continue;
            const std::vector<Ref<ZKTask>>& before = blocks[b - 1];
            if (!before.empty())
                ZKDependency::dependencyWithPrerequisite(before[std::min(k, before.size() - 1)], block[k]);
        }
    }
}

// Runs the program with its output thrown away; the wall time in ms from
// spawn to exit, or a negative figure when it could not run or failed.
double timeProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    const double elapsed = millisecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// The median over the repetitions of one timed step; `after` runs untimed
// after each step (dropping what it made, draining the main queue).
double medianOf(const std::function<void()>& step, const std::function<void()>& after = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        step();
        times.push_back(millisecondsSince(start));
        after();
    }
    return median(times);
}

// Process runs are cheap and their start-up varies, so they are repeated
// three times as often as the steps.
double medianOfProgram(const std::vector<std::string>& arguments)
{
    std::vector<double> times;
    for (int i = 0; i < 3 * repetitions; ++i) {
        const double ms = timeProgram(arguments);
        if (ms < 0) {
            std::fprintf(stderr, "plan_file_bench: %s failed\n", arguments[0].c_str());
            std::exit(1);
        }
        times.push_back(ms);
    }
    return median(times);
}

// The package's scenario file: its ".xml" member other than the table of
// contents and the change log (whose names start with "__").
fs::path scenarioFileOf(const fs::path& package)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(package)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name.rfind("__", 0) != 0)
            return entry.path();
    }
    std::fprintf(stderr, "plan_file_bench: the package holds no scenario file\n");
    std::exit(1);
}

Ref<ZKDocument> open(const fs::path& path)
{
    Error error;
    Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
    if (!document)
        failWith("opening " + path.string(), error);
    return document;
}

// A row with its ratios to the raw floor and, when start-up left a
// measurable parse, to the floor net of start-up.
void printRow(const char* what, double ms, double floor, double netFloor)
{
    std::printf("| %-40s | %9.1f |", what, ms);
    if (floor > 0)
        std::printf(" %6.2f |", ms / floor);
    else
        std::printf("        |");
    if (netFloor > 0)
        std::printf(" %6.2f |\n", ms / netFloor);
    else
        std::printf("        |\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        taskCount = std::max(700, std::atoi(argv[1]));
    if (argc > 2)
        repetitions = std::max(1, std::atoi(argv[2]));
    Calendar::setCachedCalendarTimeZone("UTC");

    char pattern[] = "/tmp/plan-file-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("plan_file_bench: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const fs::path packagePath = folder / "Plan.zklx";
    const fs::path zipPath = folder / "Zipped.zklx";

    Ref<ZKDocument> document = make<ZKDocument>();
    auto phase = Clock::now();
    document->undoManager()->disableUndoRegistration();
    buildPlan(*document->project()->actualScenario());
    RunLoop::main().runUntilIdle();
    document->undoManager()->enableUndoRegistration();
    const double buildMs = millisecondsSince(phase);
    const size_t dated = askEveryDate(document->project()->actualScenario()->rootTask());
    const PlanFigures built = figuresOf(*document);

    Error error;
    const double writeMs = medianOf([&] {
        if (!document->writeToPath(packagePath, ZKZarvik2DocumentType, &error))
            failWith("writing the package", error);
    });
    const fs::path scenarioFile = scenarioFileOf(packagePath);
    Ref<VFFileWrapper> scenarioBytes = VFFileWrapper::readFromPath(scenarioFile, &error);
    if (!scenarioBytes)
        failWith("reading the scenario file", error);
    const double parseMs = medianOf([&] {
        if (!VFXMLDocument::withData(scenarioBytes->regularFileContents(), &error))
            failWith("parsing the scenario file", error);
    });

    Ref<ZKDocument> read;
    const auto drop = [&] {
        read = nullptr;
        RunLoop::main().runUntilIdle();
    };
    const double openMs = medianOf([&] { read = open(packagePath); }, drop);
    size_t readDated = 0;
    PlanFigures readBack;
    const double scheduleMs = medianOf(
        [&] {
            read = open(packagePath);
            RunLoop::main().runUntilIdle();
            readDated = askEveryDate(read->project()->actualScenario()->rootTask());
        },
        [&] {
            readBack = figuresOf(*read);
            drop();
        });

    ZKZarvik2Exporter exporter;
    const double zipWriteMs = medianOf([&] {
        std::optional<Data> zip = exporter.zipDataForDocument(*document, &error);
        if (!zip || !VFFileWrapper::regularFile(std::move(*zip))->writeToPath(zipPath, &error))
            failWith("writing the zip form", error);
    });
    const double zipOpenMs = medianOf([&] { read = open(zipPath); }, drop);

    const double startupMs = medianOfProgram({"xmllint", "--version"});
    const double xmllintMs = medianOfProgram({"xmllint", "--stream", "--noout", scenarioFile.string()});
    // Under load the start-up can vary by as much as the parse; a net time
    // that is not positive is shown as such and gives no ratio.
    const double netMs = xmllintMs - startupMs;

    std::printf("plan: %zu tasks, %d resources, %zu links (%.2f per task), %zu assignments, %zu constrained; "
                "built and scheduled in %.0f ms, %zu tasks dated\n",
                built.tasks, resourceCount, built.links, double(built.links) / double(built.tasks),
                built.assignments, built.constrained, buildMs, dated);
    std::printf("read back: %zu tasks, %zu links, %zu assignments, %zu constrained, %zu tasks dated%s\n",
                readBack.tasks, readBack.links, readBack.assignments, readBack.constrained, readDated,
                (readBack.tasks == built.tasks && readBack.links == built.links &&
                 readBack.assignments == built.assignments && readBack.constrained == built.constrained &&
                 readDated == dated)
                    ? ""
                    : " (DIFFERS from the plan written)");
    std::printf("scenario file %s: %ju bytes; zip form %ju bytes\n", scenarioFile.filename().c_str(),
                std::uintmax_t(fs::file_size(scenarioFile)), std::uintmax_t(fs::file_size(zipPath)));
    std::printf("medians of %d repetitions (xmllint: %d), ms; ratios to xmllint raw and net of its start-up\n\n",
                repetitions, 3 * repetitions);
    if (netMs <= 0)
        std::printf("xmllint's start-up varied by more than its parse in this run: no net ratios\n\n");
    std::printf("| %-40s | %9s | %6s | %6s |\n", "measure", "ms", "x raw", "x net");
    std::printf("|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(11, '-').c_str(),
                std::string(8, '-').c_str(), std::string(8, '-').c_str());
    printRow("xmllint --version (process start-up)", startupMs, 0, 0);
    printRow("xmllint --stream --noout (raw)", xmllintMs, xmllintMs, netMs);
    printRow("xmllint net of start-up (the floor)", netMs, 0, netMs);
    printRow("parse scenario file (element tree)", parseMs, xmllintMs, netMs);
    printRow("write package (folder)", writeMs, xmllintMs, netMs);
    printRow("open package (folder)", openMs, xmllintMs, netMs);
    printRow("open and schedule (folder)", scheduleMs, xmllintMs, netMs);
    printRow("write zip form", zipWriteMs, xmllintMs, netMs);
    printRow("open zip form", zipOpenMs, xmllintMs, netMs);

    read = nullptr;
    document = nullptr;
    RunLoop::main().runUntilIdle();
    fs::remove_all(folder);
    return 0;
}
