#include "SyncTestSupport.h"

#include "App/ZKDocument.h"
#include "App/ZKWebDAVMacDelegate.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKResource.h"
#include "Model/tests/PlanFixture.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "examples/ExamplePlan.h"

#include <filesystem>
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
    void openSecondClient()
    {
        second.account = account(true);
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
