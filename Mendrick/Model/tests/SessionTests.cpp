// The session against a real server: login and reference data, the
// failures a user can meet (password, login name, schema, lost connection),
// and where the password lives.
#include "MendrickFixture.h"
#include "PostgresCluster.h"
#include "SeedData.h"

#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/RunLoop.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zk::testing {
namespace {

using MendrickSession = MendrickTest;

TEST_F(MendrickSession, LoginFindsThePersonAndLoadsReferenceData)
{
    ASSERT_TRUE(server_->loggedInPerson());
    EXPECT_EQ(server_->loggedInPerson()->login(), seedLogin);
    EXPECT_EQ(server_->allPeople().size(), 5u); // four people and the unassigned one
    EXPECT_EQ(server_->activePeople().size(), 4u);
    auto project = server_->projectNamed("zarvik");
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->shouldBugsBeEditable());
    EXPECT_FALSE(server_->projectNamed("Archive")->shouldBugsBeEditable());
    ASSERT_TRUE(project->milestoneNamed("2.0"));
    EXPECT_FALSE(project->milestoneNamed("1.0")); // a release, not a milestone
    EXPECT_EQ(project->assignableMilestones().size(), 3u);
    EXPECT_EQ(project->defaultBugRelease()->name(), "1.0");
    EXPECT_TRUE(project->areaNamed("General"));
    EXPECT_EQ(server_->statusNamed("new"), server_->triageStatus());
    EXPECT_FALSE(server_->priorityNamed("2 high"));
    EXPECT_EQ(server_->defaultPriority()->name(), "4 Low");
    EXPECT_EQ(server_->personWithEmail("alice")->login(), "alice");
    EXPECT_TRUE(server_->updateConnection());
}

TEST_F(MendrickSession, WrongPasswordGivesAClearErrorWithoutThePassword)
{
    auto session = makeSession("not-the-password", false);
    errors_.clear();
    session->autoLogin();
    EXPECT_FALSE(session->isLoggedIn());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].code, VSPostgresConnectError);
    EXPECT_NE(errors_[0].localizedDescription.find("password authentication failed"), std::string::npos)
        << errors_[0].localizedDescription;
    EXPECT_EQ(errors_[0].localizedDescription.find("not-the-password"), std::string::npos);
}

TEST_F(MendrickSession, UnknownLoginNameAndWrongSchemaStopTheLogin)
{
    auto session = makeSession(PostgresCluster::appPassword(), false);
    session->defaults().setObject(Value("nobody-here"), "ServerLogin");
    errors_.clear();
    session->autoLogin();
    EXPECT_FALSE(session->isLoggedIn());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].code, MDKLoginError);
    EXPECT_NE(errors_[0].localizedDescription.find("\"nobody-here\""), std::string::npos);

    struct Case { const char* sql; const char* expected; };
    const Case cases[] = {{"UPDATE VERSION SET SCHEMA_VERSION = 4", "schema version 4"},
                          {"UPDATE VERSION SET MAX_APP_VERSION = '0.5'", "requires 0 - 0.5"},
                          {"DELETE FROM VERSION", "requires  - "}};
    for (const auto& c : cases) {
        Error error;
        ASSERT_TRUE(admin().execute(c.sql, {}, &error)) << error.localizedDescription;
        auto other = makeSession(PostgresCluster::appPassword(), false);
        errors_.clear();
        other->autoLogin();
        EXPECT_FALSE(other->isLoggedIn()) << c.sql;
        ASSERT_EQ(errors_.size(), 1u) << c.sql;
        EXPECT_EQ(errors_[0].code, MDKSchemaError);
        EXPECT_NE(errors_[0].localizedDescription.find(c.expected), std::string::npos) << errors_[0].localizedDescription;
        EXPECT_TRUE(other->isTestDatabase());
    }
}

TEST_F(MendrickSession, ADroppedConnectionIsReportedAndTheNextQueryReconnects)
{
    int notices = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VSDatabaseServerHadCommunicationErrorNotificationName, nullptr, [&](const Notification&) { ++notices; });
    Error error;
    ASSERT_TRUE(admin().execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
                                "pg_backend_pid()",
                                {Value(databaseName_)}, &error))
        << error.localizedDescription;
    auto result = server_->readOnlyServer()->execute("SELECT 1", {}, &error);
    EXPECT_FALSE(result);
    EXPECT_EQ(error.code, VSPostgresConnectionLostError);
    EXPECT_EQ(notices, 1);
    result = server_->readOnlyServer()->execute("SELECT 1", {}, &error);
    ASSERT_TRUE(result) << error.localizedDescription;
    EXPECT_EQ(result->value(0, 0).integerValue(), 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(MendrickSession, ThePasswordLivesInAnOwnerOnlyFileAndAnOpenFileIsRefused)
{
    std::string path = folder_ + "/secrets-0.plist";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(server_->defaults().objectForKey("ServerPassword").isNull());
    chmod(path.c_str(), 0644);
    Error error;
    EXPECT_FALSE(secrets_[0]->secret("Mendrick Database", "x", &error));
    EXPECT_NE(error.localizedDescription.find("readable by its owner only"), std::string::npos);
    auto session = makeSession(PostgresCluster::appPassword(), false);
    chmod((folder_ + "/secrets-1.plist").c_str(), 0640);
    EXPECT_FALSE(session->hasCredentials());
}

} // namespace
} // namespace zk::testing

namespace zk::testing {
namespace {

struct ReachabilityRecorder : VFNetReachabilityDelegate {
    std::vector<bool> reports;
    void reachabilityDidUpdate(VFNetReachability&, bool reachable, bool) override { reports.push_back(reachable); }
};

TEST(MendrickReachability, TheWatcherReportsItsFirstLookAndEachChange)
{
    const auto folder = std::filesystem::temp_directory_path() / ("mendrick-reach-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ReachabilityRecorder recorder;
    auto watcher = make<VFNetReachability>(folder.string(), &recorder, 0.05);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.reports.size() == 1; }, 5.0));
    EXPECT_FALSE(recorder.reports[0]);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.reports.size() == 2; }, 5.0));
    EXPECT_TRUE(recorder.reports[1]);
    watcher->stop();
    std::filesystem::remove_all(folder);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.reports.size(), 2u) << "nothing after stop";
    EXPECT_TRUE(VFNetReachability::hostIsReachable("localhost"));
    EXPECT_FALSE(VFNetReachability::hostIsReachable("no-such-host.invalid"));
}

TEST_F(MendrickSession, LoginArmsTheRefreshAndBlocksWaitForTheHost)
{
    EXPECT_TRUE(server_->isLoggedIn());
    EXPECT_TRUE(server_->hasRefreshTimer());
    bool ran = false;
    server_->performBlockWhenServerIsReachable([&] { ran = true; });
    EXPECT_TRUE(ran) << "the cluster's socket folder is there";

    std::vector<ValueDictionary> progress;
    NotificationObservation observation(NotificationCenter::defaultCenter(), MDKServerSetupProgressNotificationName,
                                        nullptr, [&](const Notification& n) { progress.push_back(n.userInfo); });
    server_->postSetupProgress(20, "Waiting");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0][MDKServerSetupProgressKey].integerValue(), 13);
    EXPECT_EQ(progress[0][MDKServerSetupProgressMessageKey].stringValue(), "Waiting");

    // The timer refreshes and arms itself again.
    server_->defaults().setObject(Value(0.01), "MDKServerReferenceDataRefreshTimeInterval");
    server_->scheduleRefreshTimer();
    RunLoop::main().advanceClock(1);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(server_->hasRefreshTimer());
}

} // namespace
} // namespace zk::testing
