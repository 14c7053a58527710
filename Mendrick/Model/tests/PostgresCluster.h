#pragma once
// A throw-away PostgreSQL cluster for the tests: a fresh data folder in a
// temporary folder, a private socket folder (no TCP port, so nothing can
// collide with another server), started by the test program and removed
// when it ends. Under root the server runs as the unprivileged "postgres"
// user (or "nobody"), which owns the folder; PostgreSQL refuses root.
//
// A watchdog process stops the server and removes the folder when the test
// program ends for any reason, a crash included.

#include <string>
#include <vector>

namespace zk::testing {

class PostgresCluster {
public:
    // Starts the one cluster of the process, on first call. False with the
    // reason (the server's log included) when it cannot start.
    static bool start(std::string* reason);
    static void stop();

    static const std::string& socketFolder();
    static const std::string& adminUser();
    static const std::string& adminPassword();
    static const std::string& appUser();
    static const std::string& appPassword();
    // The folder of the server's programs (initdb, pg_ctl, psql).
    static const std::string& binFolder();
    static const std::string& folder();
};

// Runs a program with an argument vector (no shell); its output goes to the
// file. Answers the exit status, -1 when it could not run.
int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile);

} // namespace zk::testing
