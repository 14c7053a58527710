#include "SyncTestSupport.h"

#include "App/ZKDocument.h"
#include "App/ZKWebDAVMacDelegate.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKResource.h"
#include "Model/tests/PlanFixture.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVInUse.h"
#include "Sync/WebDAV/ZKWebDAVProjectRepository.h"
#include "Model/Plan/ZKExternalAssignmentSet.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "examples/ExamplePlan.h"

#include <filesystem>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include "Platform/Foundation/UserDefaults.h"

namespace zk::testing {
namespace {

namespace fs = std::filesystem;

// One person's copy of the plan: a document, its change-sync action, and
// the account through which it reaches the repository.
struct Client {
    Ref<ZKDocument> document;
    ZKProject* project = nullptr;
    Ref<ZKWebDAVChangeSyncAction> action;
    Ref<ZKServerAccount> account;
    std::unique_ptr<ExamplePlan> example;

    // Publish (direction 0) or refresh (1) pass of the project's queue; the
    // action's error, none on success.
    std::optional<Error> run(int32_t direction)
    {
        bool done = false;
        auto finished = [&](ZKProject&, const std::optional<Error>&) { done = true; };
        if (direction == 0)
            project->publishWithCompletionHandler(finished);
        else
            project->updateSubscriptionsWithCompletionHandler(finished);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60)) << "no report";
        RunLoop::main().runUntilIdle();
        return action->lastError();
    }
    std::optional<Error> publish() { return run(0); }
    std::optional<Error> update() { return run(1); }

    Ref<ZKResource> resource(const std::string& name) const
    {
        for (const auto& member : project->actualScenario()->rootResource()->childResources())
            if (member->name() == name)
                return member;
        return {};
    }
    void rename(const std::string& from, const std::string& to)
    {
        auto found = resource(from);
        ASSERT_TRUE(found) << from;
        UndoManager& undo = *project->undoManager();
        undo.beginUndoGrouping();
        found->setName(to);
        undo.endUndoGrouping();
        RunLoop::main().runUntilIdle();
    }
    std::string dump() const
    {
        RunLoop::main().runUntilIdle();
        return test::dumpPlan(*project);
    }
};

class ChangeSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZK_REQUIRE_APACHE(server);
        apache = server;
        ZKWebDAVMacDelegate::install();
        folder = "repo-" + std::to_string(freePort());
        fs::create_directories(apache->davFolder() + "/" + folder);
        fs::permissions(apache->davFolder() + "/" + folder, fs::perms::all);
    }
    void TearDown() override
    {
        for (Client* client : {&first, &second})
            if (client->action)
                client->action->setServerAccount({});
        RunLoop::main().runUntilIdle();
    }

    Ref<ZKServerAccount> account(bool otherUser)
    {
        auto result = webDAVAccount(*apache, "/dav/" + folder + "/", otherUser);
        result->setVerified(true);
        return result;
    }

    // The first person makes the plan and publishes it.
    void makeFirstClient()
    {
        first.document = make<ZKDocument>();
        first.project = first.document->project();
        first.example = std::make_unique<ExamplePlan>(*first.project);
        first.project->setTitle("Office move");
        first.account = account(false);
        first.action = make<ZKWebDAVChangeSyncAction>();
        first.action->setServerAccount(first.account);
        first.action->setProject(first.project);
        first.project->addAction(first.action);
        first.action->addedToProject();
        first.project->setPublishAllocations(false);
    }

    // The second person opens the published plan: the zip, then the log
    // merged into it, the action bound to the second account.
    void openSecondClient() { openClient(second, true); }

    void openClient(Client& client, bool otherUser)
    {
        Client& second = client;
        second.account = account(otherUser);
        auto manager = ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(second.account);
        std::string base = *second.account->connectURL() + first.action->publishingUUID() + ".zklr/";
        FetchResult zip = fetch(manager->session(), makeRequest(base + "wrapper.zip"));
        ASSERT_EQ(zip.status(), 200);
        FetchResult log = fetch(manager->session(), makeRequest(base + "__changelog.xml"));
        ASSERT_EQ(log.status(), 200);
        Error error;
        ZKSyncDocument opened = ZKWebDAVChangeSyncAction::syncDelegate()->documentFromZipData(zip.body, &error);
        ASSERT_TRUE(opened.project) << error.description();
        second.document = dynamicRefCast<ZKDocument>(opened.document);
        second.project = opened.project;
        ASSERT_EQ(second.project->publishingActions().size(), 1u);
        second.action = dynamicRefCast<ZKWebDAVChangeSyncAction>(second.project->publishingActions().front());
        ASSERT_TRUE(second.action);
        second.action->setServerAccount(second.account);
        second.action->setETag(zip.response->valueForHeader("ETag"));
        second.action->setLastSeenChangeDate(second.project->actualScenario()->latestChangesDate());
        second.action->applyChangelogData(log.body, &error);
        second.action->setETag(log.response->valueForHeader("ETag"));
    }

    std::string planFolder() const
    {
        return apache->davFolder() + "/" + folder + "/" + first.action->publishingUUID() + ".zklr";
    }

    ApacheServer* apache = nullptr;
    std::string folder;
    Client first, second;
};

TEST_F(ChangeSyncTest, TwoClientsPublishAndUpdateToTheSamePlan)
{
    makeFirstClient();
    auto published = first.publish();
    ASSERT_FALSE(published) << published->description();
    EXPECT_TRUE(first.action->hasBeenPublished());
    EXPECT_TRUE(fs::exists(planFolder() + "/wrapper.zip"));
    EXPECT_TRUE(fs::exists(planFolder() + "/__changelog.xml"));
    openSecondClient();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(second.dump(), first.dump());

    // Each renames a different resource; the first publishes first.
    first.rename("Ben Okafor", "Ben Okafor-Smith");
    second.rename("Carla Diaz", "Carla Diaz Ruiz");
    auto firstLogBefore = fs::file_size(planFolder() + "/__changelog.xml");
    auto firstPublish = first.publish();
    EXPECT_NE(fs::file_size(planFolder() + "/__changelog.xml"), firstLogBefore);
    ASSERT_FALSE(firstPublish) << firstPublish->description();

    // The second copy is out of date: its publish is refused, nothing is
    // overwritten.
    auto refused = second.publish();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ZKPublishActionServerVersionChangedError);
    EXPECT_TRUE(first.resource("Ben Okafor-Smith"));

    // It takes in the first's change and then publishes its own.
    auto updated = second.update();
    ASSERT_FALSE(updated) << updated->description();
    EXPECT_TRUE(second.resource("Ben Okafor-Smith"));
    EXPECT_TRUE(second.resource("Carla Diaz Ruiz"));
    auto secondPublish = second.publish();
    ASSERT_FALSE(secondPublish) << secondPublish->description();

    auto firstUpdate = first.update();
    ASSERT_FALSE(firstUpdate) << firstUpdate->description();
    EXPECT_TRUE(first.resource("Carla Diaz Ruiz"));
    EXPECT_EQ(first.dump(), second.dump());

    // Nothing new: an update answers 304, a publish sends only the HEAD.
    EXPECT_FALSE(first.update());
    EXPECT_FALSE(first.publish());
    EXPECT_EQ(first.dump(), second.dump());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// Faults: the local plan stays as it was, the error says what went wrong,
// and a retry once the fault is gone publishes everything exactly once.
TEST_F(ChangeSyncTest, FaultsLeaveThePlanIntactAndARetrySucceeds)
{
    makeFirstClient();

    // The server goes away right after the plan's zip was written: the
    // folder is left without a log, which the retry repairs.
    bool stopped = false;
    std::function<void()> watch = [&] {
        if (apache->requestLog().find("wrapper.zip 201") != std::string::npos) {
            apache->stop();
            stopped = true;
            return;
        }
        RunLoop::main().scheduleTimer(0.001, watch);
    };
    RunLoop::main().scheduleTimer(0, watch);
    std::string before = first.dump();
    auto interrupted = first.publish();
    std::string reason;
    ASSERT_TRUE(apache->restart(&reason)) << reason;
    EXPECT_TRUE(stopped);
    if (stopped) {
        ASSERT_TRUE(interrupted);
        EXPECT_EQ(interrupted->domain, "org.w3.http");
        EXPECT_FALSE(interrupted->localizedDescription.empty());
        EXPECT_FALSE(first.action->hasBeenPublished());
    }
    EXPECT_EQ(first.dump(), before);
    auto retried = first.publish();
    ASSERT_FALSE(retried) << retried->description();
    ASSERT_TRUE(first.action->hasBeenPublished());

    // 500 on every write.
    first.rename("Ben Okafor", "Ben Okafor-Smith");
    before = first.dump();
    apache->setFault("fault-500-put", true);
    auto failed = first.publish();
    apache->setFault("fault-500-put", false);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->domain, "org.w3.http");
    EXPECT_EQ(failed->code, 500);
    EXPECT_EQ(first.dump(), before);

    // A wrong password: refused, named as such.
    first.account->setPassword(std::string("wrong"));
    auto refused = first.publish();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ZKPublishActionAccountRefusedError);
    first.account->setPassword(apache->password);

    // A server that never answers: the request times out.
    SilentServer silent;
    UserDefaults::standardUserDefaults().setObject(1, "ZKHTTPRequestTimeout");
    auto slowAccount = webDAVAccount(*apache, "/dav/" + folder + "/");
    slowAccount->setServerAddress("http://127.0.0.1:" + std::to_string(silent.port()) + "/dav/" + folder + "/");
    slowAccount->setVerified(true);
    first.action->setServerAccount(slowAccount);
    auto slow = first.publish();
    UserDefaults::standardUserDefaults().removeObjectForKey("ZKHTTPRequestTimeout");
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->localizedDescription, "The request timed out.");
    EXPECT_EQ(first.dump(), before);
    first.action->setServerAccount(first.account);

    // After the faults the change goes out once and the other copy gets it.
    auto published = first.publish();
    ASSERT_FALSE(published) << published->description();
    openSecondClient();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(second.resource("Ben Okafor-Smith"));
    EXPECT_EQ(second.dump(), first.dump());

    // The plan's folder disappears from the server: the next publish finds
    // the log missing and writes the whole plan again.
    fs::remove_all(planFolder());
    first.rename("Carla Diaz", "Carla Diaz Ruiz");
    auto rewritten = first.publish();
    ASSERT_FALSE(rewritten) << rewritten->description();
    EXPECT_TRUE(fs::exists(planFolder() + "/wrapper.zip"));
    auto caughtUp = second.update();
    EXPECT_FALSE(caughtUp) << caughtUp->description();
    EXPECT_TRUE(second.resource("Carla Diaz Ruiz"));
    EXPECT_EQ(second.dump(), first.dump());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// A log from the server that names an object this plan does not have, or
// repeats a change it already has, changes nothing it should not.
TEST_F(ChangeSyncTest, ServerLogWithUnknownObjectsOrRepeatedSetsLeavesThePlanSound)
{
    makeFirstClient();
    ASSERT_FALSE(first.publish());
    openSecondClient();
    ASSERT_FALSE(HasFatalFailure());
    first.rename("Ben Okafor", "Ben Okafor-Smith");
    ASSERT_FALSE(first.publish());

    std::string logPath = planFolder() + "/__changelog.xml";
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    size_t setStart = log.rfind("<resource-change-set");
    ASSERT_NE(setStart, std::string::npos);
    size_t setEnd = log.find("</resource-change-set>", setStart) + std::string("</resource-change-set>").size();
    std::string repeated = log.substr(setStart, setEnd - setStart);
    std::string unknown = repeated;
    for (size_t at = unknown.find("idref=\""); at != std::string::npos; at = unknown.find("idref=\"", at + 1)) {
        size_t close = unknown.find('"', at + 7);
        unknown.replace(at + 7, close - at - 7, "r987654");
    }
    size_t end = log.rfind("</changelog>");
    log.insert(end, repeated + unknown);
    std::ofstream(logPath, std::ios::trunc) << log;

    // The known change is taken in; the rest is skipped.
    auto merged = second.update();
    EXPECT_FALSE(merged) << merged->description();
    EXPECT_TRUE(second.resource("Ben Okafor-Smith"));
    EXPECT_EQ(second.dump(), first.dump());
    EXPECT_FALSE(second.resource("r987654"));
    // The plan still writes and reads back.
    Error error;
    auto zip = ZKWebDAVChangeSyncAction::syncDelegate()->zipDataForProject(*second.project, &error);
    ASSERT_TRUE(zip) << error.description();
    auto reread = ZKWebDAVChangeSyncAction::syncDelegate()->documentFromZipData(*zip, &error);
    ASSERT_TRUE(reread.project) << error.description();
    EXPECT_EQ(test::dumpPlan(*reread.project), second.dump());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// Four copies edit the plan at random, each its own resource, publishing
// and updating in between; no change is lost and all end equal.
TEST_F(ChangeSyncTest, FourClientsWithManyEditsEndEqual)
{
    constexpr int kEdits = 200;
    constexpr int kEditsPerRound = 20;
    makeFirstClient();
    ASSERT_FALSE(first.publish());
    std::vector<Client> others(3);
    for (Client& client : others) {
        openClient(client, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::vector<Client*> clients{&first, &others[0], &others[1], &others[2]};
    const std::vector<std::string> resources{"Anna Berg", "Ben Okafor", "Carla Diaz", "Movers crew"};
    std::vector<std::string> current = resources;
    std::mt19937 random(20261217);
    auto started = std::chrono::steady_clock::now();
    int publishes = 0, refusals = 0;
    for (int round = 0; round < kEdits / kEditsPerRound; ++round) {
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& client = *clients[i];
            for (int edit = 0; edit < kEditsPerRound; ++edit) {
                std::string name = resources[i] + " " + std::to_string(random() % 100000);
                client.rename(current[i], name);
                current[i] = name;
            }
            // Publish; an out-of-date copy updates first and tries again.
            for (int attempt = 0; attempt < 5; ++attempt) {
                auto error = client.publish();
                ++publishes;
                if (!error)
                    break;
                ASSERT_EQ(error->code, ZKPublishActionServerVersionChangedError) << error->description();
                ++refusals;
                auto updated = client.update();
                ASSERT_FALSE(updated) << updated->description();
            }
        }
    }
    for (Client* client : clients) {
        auto updated = client->update();
        ASSERT_FALSE(updated) << updated->description();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (Client* client : clients) {
        for (size_t i = 0; i < current.size(); ++i)
            EXPECT_TRUE(client->resource(current[i])) << current[i];
        EXPECT_EQ(client->dump(), first.dump());
    }
    std::cout << "[ load     ] 4 clients x " << kEdits << " edits: " << publishes << " publishes (" << refusals
              << " out of date, then updated) in " << seconds << " s\n";
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// Stands in for open plan documents in the registry of outside load: it
// offers the plans' resources to the other sources.
class OpenPlansSource : public ZKExternalAssignmentSource {
public:
    explicit OpenPlansSource(std::vector<Ref<ZKResource>> resources) : resources_(std::move(resources)) {}
    std::vector<Ref<ZKResource>> resourcesForPossibleExternalAssignments() override { return resources_; }
    void findExternalAssignmentSetsForResource(const Ref<ZKResource>&) override {}
    std::optional<std::string> externalAssignmentsLiveDocumentUUID() override { return std::nullopt; }
    void didUnregisterExternalAssignmentsForLiveDocumentUUID(const std::string&) override {}

private:
    std::vector<Ref<ZKResource>> resources_;
};

size_t externalTaskCount(const ZKResource& resource)
{
    size_t count = 0;
    for (const auto& set : resource.externalAssignmentSets())
        count += set->tasks().size();
    return count;
}

// One plan publishes its bookings of a person; another plan in the same
// repository with a resource of the same e-mail address shows them as
// outside load, and loses them when the first stops publishing them.
TEST_F(ChangeSyncTest, UsageRecordsCarryBookingsBetweenPlansAndGoWithThem)
{
    makeFirstClient();
    const std::string email = "anna.berg@example.com";
    auto anna = first.resource("Anna Berg");
    ASSERT_TRUE(anna);
    first.example->edit([&] { anna->setEmailAddress(email); });
    first.project->setPublishAllocations(true);
    first.project->setSubscribeToAllocations(true);
    auto published = first.publish();
    ASSERT_FALSE(published) << published->description();

    const std::string record = apache->davFolder() + "/" + folder + "/usage/" + first.action->publishingUUID() + ".xml";
    ASSERT_TRUE(fs::exists(record));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    Error error;
    auto document = VFXMLDocument::withString(text.str(), &error);
    ASSERT_TRUE(document) << error.description();
    EXPECT_EQ(document->rootElement()->attributeNamed("title"), "Office move");
    // Only the resource with an address is written; its uses are in date
    // order and never overlap.
    std::vector<Ref<VFXMLElement>> written;
    for (const auto& child : document->rootElement()->children())
        if (child.isElement())
            written.push_back(child.element());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]->attributeNamed("email"), email);
    std::string previousEnd;
    size_t uses = 0;
    for (const auto& child : written[0]->children()) {
        if (!child.isElement())
            continue;
        const auto& use = child.element();
        std::string s = *use->attributeNamed("s"), e = *use->attributeNamed("e");
        EXPECT_LT(s, e);
        EXPECT_LE(previousEnd, s);
        EXPECT_NE(use->attributeNamed("u"), "1");
        previousEnd = e;
        ++uses;
    }
    EXPECT_GT(uses, 0u);

    // A second plan, kept in the same repository, books the same person.
    Client other;
    other.document = make<ZKDocument>();
    other.project = other.document->project();
    other.example = std::make_unique<ExamplePlan>(*other.project);
    other.project->setTitle("Warehouse");
    other.account = account(true);
    other.action = make<ZKWebDAVChangeSyncAction>();
    other.action->setServerAccount(other.account);
    other.action->setProject(other.project);
    other.project->addAction(other.action);
    other.action->addedToProject();
    other.project->setSubscribeToAllocations(true);
    other.project->setPublishAllocations(false);
    auto otherAnna = other.resource("Anna Berg");
    other.example->edit([&] { otherAnna->setEmailAddress(email); });
    auto open = make<OpenPlansSource>(std::vector<Ref<ZKResource>>{anna, otherAnna});
    ZKExternalAssignmentSet::registerExternalAssignmentSource(open);

    auto otherPublished = other.publish();
    ASSERT_FALSE(otherPublished) << otherPublished->description();
    EXPECT_EQ(externalTaskCount(*otherAnna), uses);
    // Where the first plan books her, the second sees the same load.
    size_t compared = 0;
    auto mine = anna->assignedDates()->enumeratorWithBeginningDate(*ZKDateTime::distantPast());
    for (; !mine.isAtEnd(); mine.nextDateRange()) {
        if (mine.locallyAssignedUnits() == 0)
            continue;
        auto theirs = otherAnna->assignedDates()->enumeratorWithBeginningDate(*mine.currentStartDate());
        EXPECT_NEAR(theirs.externallyAssignedUnits(), mine.locallyAssignedUnits(), 1e-6);
        ++compared;
    }
    EXPECT_GT(compared, 0u);
    // A plan never shows its own record.
    auto firstUpdated = first.update();
    ASSERT_FALSE(firstUpdated) << firstUpdated->description();
    EXPECT_EQ(externalTaskCount(*anna), 0u);

    // The first plan stops publishing its bookings: its record goes, and
    // with it the load in the second plan.
    first.project->setPublishAllocations(false);
    first.rename("Ben Okafor", "Ben Okafor-Smith");
    auto withdrawn = first.publish();
    ASSERT_FALSE(withdrawn) << withdrawn->description();
    EXPECT_FALSE(fs::exists(record));
    auto otherUpdated = other.update();
    ASSERT_FALSE(otherUpdated) << otherUpdated->description();
    EXPECT_EQ(externalTaskCount(*otherAnna), 0u);
    EXPECT_EQ(otherAnna->assignedDates()->allExternalAssignments().size(), 0u);

    ZKExternalAssignmentSet::unregisterExternalAssignmentSource(open);
    other.action->setServerAccount({});
}

// A listing that cannot be read leaves the known bookings alone and says
// why; a repository without a usage folder is no error.
TEST_F(ChangeSyncTest, UsageCheckFaults)
{
    auto account = this->account(false);
    auto repository = ZKWebDAVInUseRepository::repositoryForServerAccount(account);
    auto check = [&] {
        std::optional<std::optional<Error>> answer;
        bool changed = true;
        repository->checkForChangesWithResultBlock([&](bool didChange, const std::optional<Error>& error) {
            changed = didChange;
            answer = error;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return answer.has_value(); }, 30));
        return std::make_pair(changed, answer.value_or(std::nullopt));
    };
    auto [changed, error] = check();
    EXPECT_FALSE(changed);
    EXPECT_FALSE(error) << error->description();

    fs::create_directories(apache->davFolder() + "/" + folder + "/usage");
    std::ofstream(apache->davFolder() + "/" + folder + "/usage/abc.xml")
        << "<usage title=\"T\"><resource email=\"x@example.com\"><use s=\"2027-01-04T08:00:00Z\" "
           "e=\"2027-01-05T17:00:00Z\" u=\"0.5\"/><use s=\"bad\" e=\"2027-01-05T17:00:00Z\"/></resource>"
           "<resource><use s=\"2027-01-04T08:00:00Z\" e=\"2027-01-05T17:00:00Z\"/></resource></usage>";
    std::tie(changed, error) = check();
    EXPECT_TRUE(changed);
    ASSERT_FALSE(error) << error->description();
    ASSERT_EQ(repository->projects().size(), 1u);
    auto project = repository->projects().begin()->second;
    EXPECT_EQ(project->planUUID(), "abc");
    EXPECT_EQ(project->title(), "T");
    ASSERT_EQ(project->resources().size(), 1u);
    const auto& entry = project->resources().begin()->second;
    ASSERT_EQ(entry->externalTasks().size(), 1u);
    EXPECT_EQ(entry->externalUnits()[0], 0.5);
    // Unchanged: no read.
    std::tie(changed, error) = check();
    EXPECT_FALSE(changed);

    apache->setFault("fault-500", true);
    std::tie(changed, error) = check();
    apache->setFault("fault-500", false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 500);
    EXPECT_EQ(repository->projects().size(), 1u);

    fs::remove(apache->davFolder() + "/" + folder + "/usage/abc.xml");
    std::tie(changed, error) = check();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(repository->projects().empty());
    EXPECT_FALSE(project->isRegistered());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

// A task renamed and published through the action alone (the menu's
// "publish this one") reaches the other copy.
TEST_F(ChangeSyncTest, ATaskTitlePublishedByTheActionAloneReachesTheOtherCopy)
{
    makeFirstClient();
    ASSERT_FALSE(first.publish());
    openSecondClient();
    ASSERT_FALSE(HasFatalFailure());

    auto task = first.example->taskNamed("Pack archives");
    ASSERT_TRUE(task);
    first.example->edit([&] { task->setTitle("Pack the archive boxes"); });
    bool done = false;
    first.project->performSingleAction(first.action, ZKPublishDirection,
                                       [&](ZKProject&, const std::optional<Error>&) { done = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
    RunLoop::main().runUntilIdle();
    ASSERT_FALSE(first.action->lastError()) << first.action->lastError()->description();

    auto updated = second.update();
    ASSERT_FALSE(updated) << updated->description();
    bool found = false;
    std::function<void(const Ref<ZKTask>&)> look = [&](const Ref<ZKTask>& parent) {
        if (parent->title() == "Pack the archive boxes")
            found = true;
        if (const auto& children = parent->children())
            for (const auto& child : *children)
                look(dynamicRefCast<ZKTask>(child));
    };
    look(second.project->actualScenario()->rootTask());
    EXPECT_TRUE(found);
    EXPECT_EQ(second.dump(), first.dump());
}

// The repository lists the published plan with its name, dates, sizes and
// usage record, finds a record whose plan is gone, opens the plan as the
// second person, and deletes it: folder, then usage record.
TEST_F(ChangeSyncTest, RepositoryListsOpensAndDeletesPublishedPlans)
{
    makeFirstClient();
    auto anna = first.resource("Anna Berg");
    ASSERT_TRUE(anna);
    first.example->edit([&] { anna->setEmailAddress("anna.berg@example.com"); });
    first.project->setPublishAllocations(true);
    ASSERT_FALSE(first.publish());
    const std::string usage = apache->davFolder() + "/" + folder + "/usage/";
    std::ofstream(usage + "gone-plan.xml") << "<usage title=\"Gone\"/>";

    auto repository = make<ZKWebDAVProjectRepository>(account(true));
    repository->setFetchExtendedInfo(true);
    int staleCalls = 0;
    repository->setFoundStaleUsageHandler([&](ZKWebDAVProjectRepository&) { ++staleCalls; });
    repository->refetch();
    // Opening while the listing runs is ignored and never answers.
    bool openedEarly = false;
    repository->openReference(make<ZKWebDAVProjectReference>(), [&](const ZKSyncDocument&) { openedEarly = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !repository->inProgress(); }, 30));
    ASSERT_FALSE(repository->errorReason()) << *repository->errorReason();
    ASSERT_EQ(repository->projectReferences().size(), 1u);
    auto reference = repository->projectReferences().front();
    EXPECT_EQ(reference->uuid(), first.action->publishingUUID());
    EXPECT_EQ(reference->name(), "Office move");
    EXPECT_TRUE(reference->start() && reference->end());
    EXPECT_EQ(reference->completed(), "0%");
    EXPECT_TRUE(reference->lastModification());
    EXPECT_TRUE(reference->usageIsPublished());
    ASSERT_EQ(repository->staleUsageFiles().size(), 1u);
    EXPECT_TRUE(repository->staleUsageFiles().front().ends_with("/usage/gone-plan.xml"));
    EXPECT_EQ(staleCalls, 1);
    EXPECT_FALSE(openedEarly);

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reference->dataSize().has_value(); }, 30));
    const std::string planFolderPath = planFolder();
    int64_t onDisk = 0;
    for (const auto& entry : fs::directory_iterator(planFolderPath))
        if (entry.is_regular_file())
            onDisk += int64_t(entry.file_size());
    EXPECT_EQ(*reference->dataSize(), onDisk);
    EXPECT_EQ(reference->changelogSize(), int64_t(fs::file_size(planFolderPath + "/__changelog.xml")));

    repository->removeStaleUsageFiles();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !repository->inProgress(); }, 30));
    EXPECT_FALSE(fs::exists(usage + "gone-plan.xml"));
    EXPECT_TRUE(repository->staleUsageFiles().empty());

    // Opening gives the plan with the log merged and its action bound to
    // the second account; an update right after finds nothing new and a
    // publish is accepted (the action holds the log's tag).
    ZKSyncDocument opened;
    bool answered = false;
    repository->openReference(reference, [&](const ZKSyncDocument& document) {
        opened = document;
        answered = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answered; }, 30));
    ASSERT_TRUE(opened.project) << repository->errorReason().value_or("");
    second.document = dynamicRefCast<ZKDocument>(opened.document);
    second.project = opened.project;
    second.action = dynamicRefCast<ZKWebDAVChangeSyncAction>(second.project->publishingActions().front());
    ASSERT_TRUE(second.action);
    EXPECT_EQ(second.action->account(), repository->account());
    EXPECT_EQ(second.dump(), first.dump());
    second.rename("Anna Berg", "Anna Lind");
    ASSERT_FALSE(second.update());
    auto published = second.publish();
    ASSERT_FALSE(published) << published->description();
    ASSERT_FALSE(first.update());
    EXPECT_EQ(first.dump(), second.dump());

    int changes = 0;
    NotificationObservation observation(NotificationCenter::defaultCenter(),
                                        ZKWebDAVProjectReferencesDidChangeNotification, repository->account().get(),
                                        [&](const Notification&) { ++changes; });
    repository->deleteReference(reference);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return changes > 0 && !repository->inProgress(); }, 30));
    EXPECT_FALSE(repository->errorReason());
    EXPECT_FALSE(fs::exists(planFolderPath));
    EXPECT_FALSE(fs::exists(usage + first.action->publishingUUID() + ".xml"));
    EXPECT_TRUE(repository->projectReferences().empty());
    for (Client* client : {&first, &second})
        client->action->setServerAccount({});
}

// A plan without a usage record: its deletion removes the folder, then the
// record's DELETE answers 404, which is reported and posts no notice; a
// repository without "usage/" lists with no error; a wrong path is shown
// on the account.
TEST_F(ChangeSyncTest, RepositoryFailuresAreReported)
{
    makeFirstClient();
    ASSERT_FALSE(first.publish());
    fs::remove_all(apache->davFolder() + "/" + folder + "/usage");
    auto repository = make<ZKWebDAVProjectRepository>(account(false));
    repository->refetch();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !repository->inProgress(); }, 30));
    EXPECT_FALSE(repository->errorReason());
    ASSERT_EQ(repository->projectReferences().size(), 1u);
    EXPECT_FALSE(repository->projectReferences().front()->usageIsPublished());

    int changes = 0;
    NotificationObservation observation(NotificationCenter::defaultCenter(),
                                        ZKWebDAVProjectReferencesDidChangeNotification, repository->account().get(),
                                        [&](const Notification&) { ++changes; });
    repository->deleteReference(repository->projectReferences().front());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !repository->inProgress(); }, 30));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(fs::exists(planFolder()));
    ASSERT_TRUE(repository->errorReason());
    EXPECT_TRUE(repository->projectReferences().empty());
    EXPECT_EQ(changes, 0);

    auto wrong = webDAVAccount(*apache, "/dav/" + folder + "-missing/");
    auto missing = make<ZKWebDAVProjectRepository>(wrong);
    missing->refetch();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !missing->inProgress(); }, 30));
    EXPECT_TRUE(missing->errorReason());
    EXPECT_TRUE(wrong->connectionErrorEncountered());
    EXPECT_NE(wrong->connectionStatus().value_or("").find("404"), std::string::npos);

    // Verifying the account lists again.
    auto later = make<ZKWebDAVProjectRepository>(webDAVAccount(*apache, "/dav/" + folder + "/"));
    later->account()->setVerified(true);
    EXPECT_TRUE(later->inProgress());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !later->inProgress(); }, 30));
    EXPECT_TRUE(later->projectReferences().empty());
    first.action->setServerAccount({});
}

} // namespace
} // namespace zk::testing
