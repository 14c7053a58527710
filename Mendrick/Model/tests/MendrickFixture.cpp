#include "MendrickFixture.h"

#include "PostgresCluster.h"
#include "SeedData.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace zk::testing {

namespace {

constexpr const char* templateDatabase = "mendrick_template";

Ref<VSPostgresConnection> connectAs(const std::string& database, const std::string& user, const std::string& password,
                                    Error* error)
{
    auto c = make<VSPostgresConnection>(PostgresCluster::socketFolder(), database, "tests", user, password, false);
    if (!c->connect(error))
        return nullptr;
    return c;
}

// The template: the app's role, the schema file loaded by psql as that role,
// and the seed data.
bool makeTemplate(std::string* reason)
{
    static bool done = false, failed = false;
    static std::string failure;
    if (done || failed) {
        if (failed && reason)
            *reason = failure;
        return done;
    }
    auto fail = [&](std::string text) {
        failed = true;
        failure = std::move(text);
        if (reason)
            *reason = failure;
        return false;
    };
    if (!PostgresCluster::start(reason))
        return fail(reason ? *reason : "cluster");
    Error error;
    auto admin = connectAs("postgres", PostgresCluster::adminUser(), PostgresCluster::adminPassword(), &error);
    if (!admin)
        return fail("Cannot connect to the test cluster: " + error.localizedDescription);
    // A role's password cannot be bound; it is our own generated text of letters and digits.
    if (!admin->execute("CREATE ROLE " + PostgresCluster::appUser() + " LOGIN PASSWORD '" +
                            PostgresCluster::appPassword() + "'",
                        {}, &error) ||
        !admin->execute(std::string("CREATE DATABASE ") + templateDatabase + " OWNER " + PostgresCluster::appUser(), {},
                        &error))
        return fail("Cannot make the template database: " + error.localizedDescription);
    std::string log = PostgresCluster::folder() + "/psql.log";
    std::string passFile = PostgresCluster::folder() + "/pgpass";
    setenv("PGPASSWORD", PostgresCluster::appPassword().c_str(), 1);
    int status = runProgram({PostgresCluster::binFolder() + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                             PostgresCluster::socketFolder(), "-U", PostgresCluster::appUser(), "-d", templateDatabase,
                             "-f", MENDRICK_SCHEMA_FILE},
                            log);
    unsetenv("PGPASSWORD");
    if (status != 0)
        return fail("Loading the schema file failed (status " + std::to_string(status) + ")");
    auto app = connectAs(templateDatabase, PostgresCluster::appUser(), PostgresCluster::appPassword(), &error);
    if (!app || !seedBugDatabase(*app, SeedOptions{}, &error))
        return fail("Seeding the template failed: " + error.localizedDescription);
    done = true;
    return true;
}

} // namespace

void MendrickTest::SetUp()
{
    std::string reason;
    ASSERT_TRUE(makeTemplate(&reason)) << reason;
    static std::atomic<int> counter{0};
    databaseName_ = "mdk_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Error error;
    auto postgres = connectAs("postgres", PostgresCluster::adminUser(), PostgresCluster::adminPassword(), &error);
    ASSERT_TRUE(postgres) << error.localizedDescription;
    ASSERT_TRUE(postgres->execute("CREATE DATABASE " + databaseName_ + " TEMPLATE " + templateDatabase + " OWNER " +
                                      PostgresCluster::appUser(),
                                  {}, &error))
        << error.localizedDescription;
    folder_ = PostgresCluster::folder() + "/" + databaseName_;
    std::filesystem::create_directories(folder_);
    server_ = makeSession(PostgresCluster::appPassword(), true);
    server_->autoLogin();
    ASSERT_TRUE(server_->isLoggedIn()) << server_->lastError().localizedDescription;
}

Ref<MDKServer> MendrickTest::makeSession(const std::string& password, bool share)
{
    auto index = std::to_string(defaults_.size());
    defaults_.push_back(std::make_unique<UserDefaults>(std::filesystem::path()));
    auto& defaults = *defaults_.back();
    defaults.setObject(Value(PostgresCluster::socketFolder()), "ServerHostname");
    defaults.setObject(Value(databaseName_), "ServerDatabase");
    defaults.setObject(Value(PostgresCluster::appUser()), "ServerUser");
    defaults.setObject(Value(seedLogin), "ServerLogin");
    defaults.setObject(Value("example.com"), "MDKInternalMailDomain");
    secrets_.push_back(std::make_unique<FileSecretStore>(folder_ + "/secrets-" + index + ".plist"));
    Error error;
    EXPECT_TRUE(secrets_.back()->setSecret("Mendrick Database",
                                           PostgresCluster::appUser() + "@" + PostgresCluster::socketFolder() + "/" +
                                               databaseName_,
                                           password, &error))
        << error.localizedDescription;
    auto server = make<MDKServer>(defaults, *secrets_.back());
    server->setConnectionErrorBlock([this](MDKServer&, const Error& e, std::function<void()>) { errors_.push_back(e); });
    if (share)
        MDKServer::setSharedServer(server);
    return server;
}

VSPostgresConnection& MendrickTest::admin()
{
    if (!admin_) {
        Error error;
        admin_ = connectAs(databaseName_, PostgresCluster::adminUser(), PostgresCluster::adminPassword(), &error);
        EXPECT_TRUE(admin_) << error.localizedDescription;
    }
    return *admin_;
}

void MendrickTest::TearDown()
{
    MDKServer::setSharedServer(nullptr);
    server_ = nullptr;
    admin_ = nullptr;
    if (databaseName_.empty())
        return;
    Error error;
    if (auto postgres = connectAs("postgres", PostgresCluster::adminUser(), PostgresCluster::adminPassword(), &error))
        (void)postgres->execute("DROP DATABASE IF EXISTS " + databaseName_ + " WITH (FORCE)", {}, &error);
}

} // namespace zk::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    zk::testing::PostgresCluster::stop();
    return status;
}
