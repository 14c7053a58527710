// Publishing a plan of 10,000 tasks to a WebDAV repository on a local
// Apache and updating a second copy from it, beside curl moving the same
// bytes (the floor).
//
// The server is the one the sync tests start (loopback, basic
// authentication, a temporary folder). The plan: 100 groups of 99 tasks
// each in a chain, two assignments per task over 50 resources.
//
// Each measure is repeated and its median reported:
// - publish (first): the whole plan into an empty repository: folder,
//   zip, usage folder, change log, usage record, folder properties;
// - zip: making the plan's zip alone (part of the first publish);
// - publish (edit): 100 task titles changed, then published (the log);
// - update: the second copy takes in that edit (the log fetched, merged);
// - curl PUT: the zip and the log the first publish wrote, put by two curl
//   runs; curl GET: the log fetched by one curl run; each net of curl's
//   start-up (`curl --version` timed the same way).
//
//   sync_bench [TASKS [REPETITIONS]]

#include "App/ZKDocument.h"
#include "App/ZKWebDAVMacDelegate.h"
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
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/Accounts/ZKServerAccountType.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"
#include "Sync/tests/TestServers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace zk;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double hour = 3600;
int taskCount = 10000;
int repetitions = 5;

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

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "sync_bench: %s\n", what.c_str());
    std::exit(1);
}

void buildPlan(ZKScenario& scenario)
{
    scenario.setStartDate(make<ZKDateTime>(Calendar::daysFromCivil(2027, 1, 4), 8 * hour));
    std::vector<Ref<ZKResource>> resources;
    for (int i = 0; i < 50; ++i) {
        Ref<ZKResource> resource = scenario.newResourceOfType(0);
        resource->setName("Resource " + std::to_string(i));
        scenario.rootResource()->insertObject(resource, scenario.rootResource()->countOfChildren());
        resources.push_back(resource);
    }
    const int groups = std::max(1, taskCount / 100);
    const int perGroup = std::max(1, taskCount / groups - 1);
    int made = 0;
    for (int g = 0; g < groups; ++g) {
        Ref<ZKTask> group = scenario.newTaskOfType(ZKTask::StandardTask);
        group->setTitle("Group " + std::to_string(g));
        scenario.rootTask()->insertObject(group, scenario.rootTask()->countOfChildren());
        Ref<ZKTask> previous;
        for (int t = 0; t < perGroup; ++t, ++made) {
            Ref<ZKTask> task = scenario.newTaskOfType(ZKTask::StandardTask);
            task->setTitle("Task " + std::to_string(made));
            task->setEffort(hour * double(4 + (made * 7) % 36));
            group->insertObject(task, group->countOfChildren());
            for (int round = 0; round < 2; ++round)
                ZKAssignment::assignmentWithTask(task, 1.0, resources[size_t(made * 13 + round * 7) % resources.size()]);
            if (previous)
                ZKDependency::dependencyWithPrerequisite(previous, task);
            previous = task;
        }
    }
}

struct Copy {
    Ref<ZKDocument> document;
    ZKProject* project = nullptr;
    Ref<ZKWebDAVChangeSyncAction> action;
};

std::optional<Error> runPass(ZKProject& project, bool publish)
{
    bool done = false;
    auto finished = [&](ZKProject&, const std::optional<Error>&) { done = true; };
    if (publish)
        project.publishWithCompletionHandler(finished);
    else
        project.updateSubscriptionsWithCompletionHandler(finished);
    if (!RunLoop::main().runUntil([&] { return done; }, 600))
        fail("no report within ten minutes");
    RunLoop::main().runUntilIdle();
    for (const auto& action : project.publishingActions())
        if (action->lastError())
            return action->lastError();
    return std::nullopt;
}

Ref<ZKServerAccount> accountFor(const testing::ApacheServer& apache, const std::string& folder)
{
    auto account = make<ZKServerAccount>();
    account->setAccountType(ZKServerAccountType::accountTypeNamed("WebDAV"));
    account->suppressValidation();
    account->setServerAddress(apache.httpURL("/dav/" + folder + "/"));
    account->setUsername(apache.user);
    account->setPassword(apache.password);
    account->setVerified(true);
    return account;
}

// Runs the program with its output thrown away; wall time in ms from spawn
// to exit, negative when it failed.
double timeProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = millisecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        taskCount = std::max(200, std::atoi(argv[1]));
    if (argc > 2)
        repetitions = std::max(1, std::atoi(argv[2]));
    std::string reason;
    testing::ApacheServer* apache = testing::ApacheServer::shared(&reason);
    if (!apache)
        fail(reason);
    ZKWebDAVMacDelegate::install();

    Copy first;
    first.document = make<ZKDocument>();
    first.project = first.document->project();
    first.document->undoManager()->disableUndoRegistration();
    buildPlan(*first.project->actualScenario());
    first.document->undoManager()->enableUndoRegistration();
    first.project->setTitle("Benchmark plan");
    first.project->setPublishAllocations(false);
    first.project->setSubscribeToAllocations(false);
    RunLoop::main().runUntilIdle();

    std::vector<double> firstPublish, zip, editPublish, update, curlPut, curlGet, curlStartup;
    double zipBytes = 0, logBytes = 0;
    const std::string credentials = apache->user + ":" + apache->password;
    for (int round = 0; round < repetitions; ++round) {
        const std::string folder = "bench-" + std::to_string(testing::freePort());
        fs::create_directories(apache->davFolder() + "/" + folder);
        fs::permissions(apache->davFolder() + "/" + folder, fs::perms::all);
        for (const auto& old : first.project->publishingActions())
            first.project->removeAction(old);
        first.action = make<ZKWebDAVChangeSyncAction>();
        first.action->setServerAccount(accountFor(*apache, folder));
        first.action->setProject(first.project);
        first.project->addAction(first.action);
        first.action->addedToProject();

        auto start = Clock::now();
        Error error;
        if (!ZKWebDAVChangeSyncAction::syncDelegate()->zipDataForProject(*first.project, &error))
            fail("zip: " + error.description());
        zip.push_back(millisecondsSince(start));

        start = Clock::now();
        if (auto failed = runPass(*first.project, true))
            fail("first publish: " + failed->description());
        firstPublish.push_back(millisecondsSince(start));

        // The second copy opens what was published.
        const std::string planFolder = apache->davFolder() + "/" + folder + "/" + first.action->publishingUUID() + ".zklr";
        zipBytes = double(fs::file_size(planFolder + "/wrapper.zip"));
        const std::string base = apache->httpURL("/dav/" + folder + "/" + first.action->publishingUUID() + ".zklr/");
        Copy second;
        {
            std::ifstream in(planFolder + "/wrapper.zip", std::ios::binary);
            Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ZKSyncDocument opened = ZKWebDAVChangeSyncAction::syncDelegate()->documentFromZipData(bytes, &error);
            if (!opened.project)
                fail("open: " + error.description());
            second.document = dynamicRefCast<ZKDocument>(opened.document);
            second.project = opened.project;
            second.action = dynamicRefCast<ZKWebDAVChangeSyncAction>(second.project->publishingActions().front());
            second.action->setServerAccount(accountFor(*apache, folder));
        }
        if (auto failed = runPass(*second.project, false))
            fail("first update: " + failed->description());

        // 100 titles change; the first copy publishes them, the second
        // takes them in.
        UndoManager& undo = *first.project->undoManager();
        undo.beginUndoGrouping();
        auto groups = first.project->actualScenario()->rootTask()->childTasks();
        for (int i = 0; i < 100; ++i) {
            auto tasks = groups[size_t(i) % groups.size()]->childTasks();
            tasks[size_t(i) % tasks.size()]->setTitle("Edited " + std::to_string(round) + "/" + std::to_string(i));
        }
        undo.endUndoGrouping();
        RunLoop::main().runUntilIdle();
        start = Clock::now();
        if (auto failed = runPass(*first.project, true))
            fail("edit publish: " + failed->description());
        editPublish.push_back(millisecondsSince(start));
        start = Clock::now();
        if (auto failed = runPass(*second.project, false))
            fail("update: " + failed->description());
        update.push_back(millisecondsSince(start));
        logBytes = double(fs::file_size(planFolder + "/__changelog.xml"));

        // The floor: the same bytes moved by curl.
        const std::string copyFolder = apache->davFolder() + "/" + folder + "/curl/";
        fs::create_directories(copyFolder);
        fs::permissions(copyFolder, fs::perms::all);
        const double startup = timeProgram({"curl", "--version"});
        const double put = timeProgram({"curl", "-sf", "-u", credentials, "-T", planFolder + "/wrapper.zip",
                                        apache->httpURL("/dav/" + folder + "/curl/wrapper.zip")})
            + timeProgram({"curl", "-sf", "-u", credentials, "-T", planFolder + "/__changelog.xml",
                           apache->httpURL("/dav/" + folder + "/curl/__changelog.xml")});
        const double get = timeProgram({"curl", "-sf", "-u", credentials, "-o", "/dev/null", base + "__changelog.xml"});
        if (put < 0 || get < 0 || startup < 0)
            fail("curl failed");
        curlPut.push_back(put - 2 * startup);
        curlGet.push_back(get - startup);
        curlStartup.push_back(startup);
        std::fprintf(stderr, "round %d: first publish %.0f ms, edit publish %.0f ms, update %.0f ms\n", round + 1,
                     firstPublish.back(), editPublish.back(), update.back());
        second.action->setServerAccount({});
    }

    std::printf("sync_bench: %d tasks, zip %.1f MB, change log %.1f MB, medians of %d\n", taskCount, zipBytes / 1e6,
                logBytes / 1e6, repetitions);
    std::printf("  publish (first)   %8.1f ms   (zip alone %.1f ms)\n", median(firstPublish), median(zip));
    std::printf("  curl PUT zip+log  %8.1f ms   ratio %.2f\n", median(curlPut), median(firstPublish) / median(curlPut));
    std::printf("  publish (edit)    %8.1f ms\n", median(editPublish));
    std::printf("  update            %8.1f ms\n", median(update));
    std::printf("  curl GET log      %8.1f ms   (net of curl's start-up, %.1f ms)\n", median(curlGet),
                median(curlStartup));
    return 0;
}
