#include "SyncTestSupport.h"

#include "Platform/Foundation/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sync/Accounts/ZKHarbaneUsernameChecker.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"
#include "Sync/WebDAV/ZKWebDAVTester.h"

#include <fstream>
#include <sstream>

namespace zk::testing {
namespace {

Ref<ZKServerAccount> accountOfType(const char* type)
{
    auto account = make<ZKServerAccount>();
    account->setAccountType(ZKServerAccountType::accountTypeNamed(type));
    account->suppressValidation();
    return account;
}

TEST(ServerAccount, AddressTextSetsSchemeHostPortAndPath)
{
    struct Case {
        const char* typed;
        bool ssl;
        const char* address;
        std::optional<long> port;
        std::optional<std::string> path;
    } cases[] = {
        {"https://files:8443/team/plans", true, "files", 8443, "/team/plans/"},
        {"http://example.org", false, "example.org", std::nullopt, std::nullopt},
        {"host:abc", true, "host:abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto account = accountOfType("WebDAV");
        account->setServerAddress(c.typed);
        EXPECT_EQ(account->serverUsesSSL(), c.ssl);
        EXPECT_EQ(account->serverAddress(), c.address);
        EXPECT_EQ(account->hasExplicitPort() ? std::optional<long>(account->serverPort()) : std::nullopt, c.port);
        EXPECT_EQ(account->serverPath(), c.path);
        EXPECT_EQ(account->propertyList().count("port"), c.port ? 1u : 0u);
    }
    // The reference URL of a WebDAV account carries the port; the connect
    // URL only an explicit one, and always a final slash.
    auto account = accountOfType("WebDAV");
    account->setServerAddress("https://files/team/plans");
    EXPECT_EQ(account->referenceURL(), "https://files:443/team/plans/");
    EXPECT_EQ(account->connectURL(), "https://files/team/plans/");
    account->setServerPort(8080);
    EXPECT_EQ(account->connectURL(), "https://files:8080/team/plans/");
    account->setServerPort(443);
    EXPECT_FALSE(account->hasExplicitPort());
    EXPECT_EQ(account->propertyList().count("port"), 0u);
}

TEST(ServerAccount, TypesAreSortedByNameAndOfferCapabilities)
{
    std::vector<std::string> names;
    for (const auto& type : ZKServerAccountType::knownAccountTypes())
        names.push_back(type->name());
    EXPECT_EQ(names, (std::vector<std::string>{"CalDAV", "Harbane", "WebDAV"}));
    EXPECT_FALSE(ZKServerAccountType::accountTypeNamed("MobileMe"));
    std::vector<std::string> webDAV;
    for (const auto& type : ZKServerAccountType::accountTypesWithCapability("WebDAV"))
        webDAV.push_back(type->name());
    EXPECT_EQ(webDAV, (std::vector<std::string>{"Harbane", "WebDAV"}));

    auto account = accountOfType("WebDAV");
    EXPECT_EQ(account->accountDescription(), "WebDAV");
    account->setUsername("  carol  ");
    EXPECT_EQ(account->username(), "carol");
    EXPECT_EQ(account->accountDescription(), "carol (WebDAV)");
}

TEST(ServerAccount, SavedListKeepsObjectsAndNeverStoresThePasswordInDefaults)
{
    auto account = accountOfType("WebDAV");
    account->setServerAddress("https://dav.example.org/plans");
    account->setUsername("dora");
    account->setPassword(std::string("s3cret-Password"));
    account->saveAccount();
    RunLoop::main().runUntilIdle();

    std::ifstream defaults(UserDefaults::defaultFilePath());
    std::stringstream text;
    text << defaults.rdbuf();
    EXPECT_NE(text.str().find(account->uuid()), std::string::npos);
    EXPECT_EQ(text.str().find("s3cret-Password"), std::string::npos);
    EXPECT_EQ(SecretStore::defaultStore().secret(ZKSecretStoreService, account->uuid(), nullptr), "s3cret-Password");

    ZKServerAccount::invalidateAccounts();
    auto reread = ZKServerAccount::accountWithUUID(account->uuid());
    EXPECT_EQ(reread.get(), account.get());
    EXPECT_TRUE(account->isValidAccount());

    // A fresh object made from the record reads its password from the store.
    ZKServerAccount fromRecord(account->propertyList());
    EXPECT_EQ(fromRecord.password(), "s3cret-Password");
    EXPECT_EQ(fromRecord.connectURL(), account->connectURL());

    account->removeAccount();
    EXPECT_FALSE(account->isValidAccount());
    EXPECT_FALSE(SecretStore::defaultStore().secret(ZKSecretStoreService, account->uuid(), nullptr));
}

// Runs the connection check of the account and waits for its end.
std::optional<Error> runTester(const Ref<ZKServerAccount>& account, bool writability)
{
    auto tester = make<ZKWebDAVTester>(account);
    tester->setShouldTestWritability(writability);
    bool done = false;
    std::optional<Error> result;
    tester->setCompletion([&](ZKWebDAVTester&, const std::optional<Error>& error) {
        result = error;
        done = true;
    });
    tester->beginTesting();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 30));
    return result;
}

TEST(WebDAVTester, VerifiesAWritableFolderWithETagsAndLeavesNothingBehind)
{
    ZK_REQUIRE_APACHE(apache);
    std::filesystem::create_directories(apache->davFolder() + "/tester");
    std::filesystem::permissions(apache->davFolder() + "/tester", std::filesystem::perms::all);
    for (const char* path : {"/dav/", "/dav/tester/"}) {
        SCOPED_TRACE(path);
        auto account = webDAVAccount(*apache, path);
        EXPECT_FALSE(runTester(account, true));
        EXPECT_TRUE(account->verified());
        EXPECT_EQ(account->connectionStatus(), "Account verified.");
        EXPECT_FALSE(account->connectionErrorEncountered());
        EXPECT_FALSE(account->connectionIsActive());
    }
    EXPECT_FALSE(std::filesystem::exists(apache->davFolder() + "/tester/ZarvikTest"));
    EXPECT_FALSE(std::filesystem::exists(apache->davFolder() + "/tester/ZarvikTestDirectory"));
}

TEST(WebDAVTester, FailuresShowTheirTextsOnTheAccount)
{
    ZK_REQUIRE_APACHE(apache);
    auto missing = webDAVAccount(*apache, "/dav/no-such-folder/");
    runTester(missing, true);
    EXPECT_FALSE(missing->verified());
    EXPECT_TRUE(missing->connectionErrorEncountered());
    EXPECT_EQ(missing->connectionStatus(),
              "Server error 404: The server path appears to be invalid and does not exist on the server.");

    auto denied = webDAVAccount(*apache, "/dav/");
    denied->setPassword(std::string("wrong"));
    runTester(denied, false);
    EXPECT_EQ(denied->connectionStatus(),
              "The server denied access. Please check that your account details are correct and up-to-date.");

    auto stopped = webDAVAccount(*apache, "/dav/");
    stopped->setServerAddress("http://127.0.0.1:" + std::to_string(freePort()) + "/dav/");
    auto error = runTester(stopped, false);
    ASSERT_TRUE(error);
    EXPECT_EQ(stopped->connectionStatus(), "Could not connect to the server.");
}

TEST(WebDAVTester, CertificateProblemsGoToTheTrustPanelAndAnExceptionIsPerAccount)
{
    ZK_REQUIRE_APACHE(apache);
    auto account = webDAVAccount(*apache, "/dav/");
    account->setServerAddress(apache->httpsURL("/dav/"));
    std::optional<long> panelCode;
    account->setTrustPanelHandler([&](const Error& error) { panelCode = error.code; });
    runTester(account, false);
    EXPECT_EQ(panelCode, ZKURLErrorServerCertificateUntrusted);
    EXPECT_FALSE(account->verified());

    // The user accepts the certificate for this account: its checks pass,
    // another account of the same server still fails.
    account->setTrustExceptions(apache->certificatePEM, 1);
    EXPECT_FALSE(runTester(account, false));
    EXPECT_TRUE(account->verified());
    auto other = webDAVAccount(*apache, "/dav/");
    other->setServerAddress(apache->httpsURL("/dav/"));
    EXPECT_TRUE(runTester(other, false));
    EXPECT_FALSE(other->verified());

    // Moving the account to another address drops the exception.
    account->setServerAddress("https://127.0.0.1:" + std::to_string(apache->expiredPort) + "/dav/");
    EXPECT_FALSE(account->trustedCertificate());
    account->setTrustExceptions(apache->expiredCertificatePEM, 1);
    panelCode.reset();
    EXPECT_TRUE(runTester(account, false));
    EXPECT_EQ(panelCode, ZKURLErrorServerCertificateHasBadDate);
    EXPECT_EQ(account->connectionStatus(), "The certificate for this server has expired.");
}

TEST(HarbaneUsernameCheck, AnEmailAnswerReplacesTheUserName)
{
    ZK_REQUIRE_APACHE(apache);
    UserDefaults::standardUserDefaults().setObject("127.0.0.1:" + std::to_string(apache->httpsPort),
                                                   "HarbaneServiceHost");
    struct Case {
        const char* answer;
        const char* expected;
    } cases[] = {
        {"email frank\n", "frank"},
        {"exact someone\n", "frank@example.org"},
        {"email frank\nemail grace\n", "frank@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::ofstream(apache->folder + "/htdocs/match.txt", std::ios::trunc) << c.answer;
        auto account = accountOfType("Harbane");
        account->setTrustExceptions(apache->certificatePEM, 1);
        account->replaceUsernameViaCheck("frank@example.org");
        auto checker = make<ZKHarbaneUsernameChecker>(account);
        bool done = false;
        checker->setCompletion([&](ZKHarbaneUsernameChecker&, const std::optional<Error>& error) {
            EXPECT_FALSE(error) << error->description();
            done = true;
        });
        checker->beginTesting();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
        EXPECT_EQ(account->username(), c.expected);
        // Without a credential no connection check follows, and the flag
        // stays set until one runs.
        EXPECT_TRUE(account->connectionErrorEncountered());
        EXPECT_FALSE(account->activeConnection());
    }
    UserDefaults::standardUserDefaults().removeObjectForKey("HarbaneServiceHost");
}

} // namespace
} // namespace zk::testing
