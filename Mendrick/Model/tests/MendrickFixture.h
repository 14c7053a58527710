#pragma once
// Each test gets its own database, copied from a template that holds the
// schema file and the generated seed data, and a session logged in as the
// seed's local user.

#include "Mendrick/Model/MDKServer.h"
#include "Platform/Foundation/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <memory>

namespace zk::testing {

class MendrickTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session on this test's database (not yet logged in); it becomes the
    // shared session when `share` is set.
    Ref<MDKServer> makeSession(const std::string& password, bool share);
    // A superuser connection to this test's database.
    VSPostgresConnection& admin();
    void makeShared(const Ref<MDKServer>& server) { MDKServer::setSharedServer(server); }

    std::string databaseName_;
    std::string folder_;
    std::vector<std::unique_ptr<UserDefaults>> defaults_;
    std::vector<std::unique_ptr<FileSecretStore>> secrets_;
    Ref<MDKServer> server_;
    std::vector<Error> errors_;
    Ref<VSPostgresConnection> admin_;
};

} // namespace zk::testing
