// Fetching a milestone of 10,000 bugs with their notes into the bug model,
// beside psql copying the same rows out of the server (the floor: what the
// server and the wire cost without any model).
//
// Starts its own throw-away PostgreSQL cluster (as the model's tests do),
// loads the schema and generated data, then times each side a few times and
// prints the best run of each.
#include "Mendrick/Model/tests/PostgresCluster.h"
#include "Mendrick/Model/tests/SeedData.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace zk;
using namespace zk::testing;

namespace {

constexpr int bugCount = 10000;
constexpr const char* database = "mendrick_bench";

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    setMinimumLogLevel(LogLevel::Warning);
    std::string reason;
    if (!PostgresCluster::start(&reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    Error error;
    auto admin = make<VSPostgresConnection>(PostgresCluster::socketFolder(), "postgres", "bench", PostgresCluster::adminUser(),
                                            PostgresCluster::adminPassword(), false);
    if (!admin->connect(&error) ||
        !admin->execute("CREATE ROLE " + PostgresCluster::appUser() + " LOGIN PASSWORD '" + PostgresCluster::appPassword() + "'", {}, &error) ||
        !admin->execute(std::string("CREATE DATABASE ") + database + " OWNER " + PostgresCluster::appUser(), {}, &error)) {
        std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
        return 1;
    }
    setenv("PGPASSWORD", PostgresCluster::appPassword().c_str(), 1);
    std::string psql = PostgresCluster::binFolder() + "/psql";
    std::string log = PostgresCluster::folder() + "/bench.log";
    if (runProgram({psql, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", PostgresCluster::socketFolder(), "-U",
                    PostgresCluster::appUser(), "-d", database, "-f", MENDRICK_SCHEMA_FILE},
                   log) != 0) {
        std::fprintf(stderr, "loading the schema failed\n");
        return 1;
    }
    auto app = make<VSPostgresConnection>(PostgresCluster::socketFolder(), database, "bench", PostgresCluster::appUser(),
                                          PostgresCluster::appPassword(), false);
    SeedOptions options;
    options.bugs = bugCount;
    options.milestoneBugs = bugCount;
    options.notesPerBug = 2;
    options.historyEvery = 0;
    options.attachmentEvery = 0;
    if (!app->connect(&error) || !seedBugDatabase(*app, options, &error) || !app->execute("ANALYZE BUG", {}, &error) || !app->execute("ANALYZE REPORT", {}, &error)) {
        std::fprintf(stderr, "seeding failed: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    auto milestone = app->execute("SELECT OID FROM RELEASE WHERE NAME = 'TARGET: 2.0'", {}, &error);
    std::string hex = "\\x" + VSHexString(milestone->value(0, 0).dataValue());

    UserDefaults defaults{std::filesystem::path()};
    defaults.setObject(Value(PostgresCluster::socketFolder()), "ServerHostname");
    defaults.setObject(Value(database), "ServerDatabase");
    defaults.setObject(Value(PostgresCluster::appUser()), "ServerUser");
    defaults.setObject(Value(seedLogin), "ServerLogin");
    FileSecretStore secrets(PostgresCluster::folder() + "/bench-secrets.plist");
    (void)secrets.setSecret("Mendrick Database",
                            PostgresCluster::appUser() + "@" + PostgresCluster::socketFolder() + "/" + database,
                            PostgresCluster::appPassword(), &error);

    const int runs = 5;
    double bestModel = 1e9, bestFloor = 1e9;
    size_t bugs = 0, notes = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh session each run, so that every row is loaded anew.
        auto server = make<MDKServer>(defaults, secrets);
        MDKServer::setSharedServer(server);
        server->autoLogin();
        if (!server->isLoggedIn()) {
            std::fprintf(stderr, "login failed: %s\n", server->lastError().localizedDescription.c_str());
            return 1;
        }
        auto oid = server->projectNamed("Zarvik")->milestoneNamed("2.0")->searchForValue();
        auto start = std::chrono::steady_clock::now();
        auto found = MDKCollection::fetchBugsMatchingSearchTerms({{MDKMilestoneKey, Value(ValueArray{oid})}});
        size_t noteCount = 0;
        server->performBatchedFetches([&] {
            for (const auto& bug : found)
                server->fetchNotesForBug(*bug, [&](MDKNote&) { ++noteCount; }, nullptr);
        });
        bestModel = std::min(bestModel, seconds(start));
        bugs = found.size();
        notes = noteCount;
        MDKServer::setSharedServer(nullptr);
    }
    std::string bugCopy = "COPY (SELECT * FROM BUG t0 WHERE t0.OID_FIX_RELEASE = '" + hex + "') TO STDOUT";
    std::string noteCopy = "COPY (SELECT r.OID, r.DATE_RECORD_ADDED, r.DATE_LAST_MODIFIED, r.REPORTER, r.CONTENT, "
                           "r.OID_AUTHOR, r.OID_BUG, r.IS_STICKY, r.IS_DRAFT, r.IS_OBSOLETE, r.IS_MARKDOWN FROM REPORT r, "
                           "BUG t0 WHERE r.OID_BUG = t0.OID AND t0.OID_FIX_RELEASE = '" + hex + "') TO STDOUT";
    // One psql run copies both; a run that only connects gives what
    // starting psql and logging in cost, which the model's timing leaves out.
    double bestConnect = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        runProgram({psql, "-X", "-q", "-h", PostgresCluster::socketFolder(), "-U", PostgresCluster::appUser(), "-d",
                    database, "-c", bugCopy, "-c", noteCopy},
                   "/dev/null");
        bestFloor = std::min(bestFloor, seconds(start));
        start = std::chrono::steady_clock::now();
        runProgram({psql, "-X", "-q", "-h", PostgresCluster::socketFolder(), "-U", PostgresCluster::appUser(), "-d",
                    database, "-c", "SELECT 1"},
                   "/dev/null");
        bestConnect = std::min(bestConnect, seconds(start));
    }
    std::printf("milestone of %zu bugs with %zu notes into the model: %.1f ms\n", bugs, notes, bestModel * 1000);
    std::printf("psql COPY of the same rows (one psql run):         %.1f ms\n", bestFloor * 1000);
    std::printf("psql starting and logging in alone:                %.1f ms\n", bestConnect * 1000);
    double floor = std::max(1e-6, bestFloor - bestConnect);
    std::printf("ratio model / COPY: %.2f; model / COPY without psql's start: %.2f\n", bestModel / bestFloor,
                bestModel / floor);
    PostgresCluster::stop();
    return 0;
}
