// The session: settings, credentials, connections, the login with its
// checks, connection errors, refreshes and transactions.
#include "Mendrick/Model/MDKServer.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zk {

const char* const MDKErrorDomain = "com.varoworks.Mendrick.MDKErrors.MDKErrorDomain";
const char* const MDKServerDidLoginNotificationName = "MDKServerDidLoginNotificationName";
const char* const MDKServerHadCommunicationErrorMessageKey = "MDKServerHadCommunicationErrorMessageKey";
const char* const MDKServerDidRefreshCollectionsNotificationName = "MDKServerDidRefreshCollectionsNotificationName";

// The service under which the secret store keeps the database password; the
// account is "role@host/database".
static constexpr std::string_view passwordService = "Mendrick Database";

static Ref<MDKServer>& sharedSlot()
{
    static Ref<MDKServer> shared;
    return shared;
}

MDKServer::MDKServer(UserDefaults& defaults, SecretStore& secrets, MDKClientInfo client)
    : defaults_(defaults), secrets_(secrets), client_(std::move(client))
{
    // The watcher on the database host is made on the main thread.
    Weak<MDKServer> weak(this);
    RunLoop::main().post([weak] {
        if (Ref<MDKServer> self = weak.lock())
            self->performBlockWhenServerIsReachable([] {});
    });
}

MDKServer::~MDKServer()
{
    if (refreshTimer_)
        RunLoop::main().cancelTimer(refreshTimer_);
    if (serverReachability_)
        serverReachability_->stop();
}

MDKServer& MDKServer::sharedServer() { return sharedServerWithAutoLogin(true); }

MDKServer& MDKServer::sharedServerWithAutoLogin(bool autoLogin)
{
    auto& shared = sharedSlot();
    if (!shared)
        shared = make<MDKServer>(UserDefaults::standardUserDefaults(), SecretStore::defaultStore());
    if (autoLogin)
        shared->autoLogin();
    return *shared;
}

void MDKServer::setSharedServer(Ref<MDKServer> server) { sharedSlot() = std::move(server); }
MDKServer* MDKServer::sharedServerIfAny() { return sharedSlot().get(); }

std::string MDKServer::hostname() const { return defaults_.stringForKey("ServerHostname"); }
std::string MDKServer::databaseName() const { return defaults_.stringForKey("ServerDatabase"); }
std::string MDKServer::username() const { return defaults_.stringForKey("ServerUser"); }
std::string MDKServer::internalMailDomain() const { return defaults_.stringForKey("MDKInternalMailDomain"); }

std::string MDKServer::password() const
{
    auto secret = secrets_.secret(passwordService, username() + "@" + hostname() + "/" + databaseName(), nullptr);
    return secret.value_or(std::string());
}

bool MDKServer::hasCredentials() const
{
    if (username().empty())
        return false;
    // An empty password counts as existing.
    return secrets_.secret(passwordService, username() + "@" + hostname() + "/" + databaseName(), nullptr).has_value();
}

std::string MDKServer::localUsername() const
{
    std::string login = defaults_.stringForKey("ServerLogin");
    if (!login.empty())
        return login;
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

Ref<VSPostgresConnection> MDKServer::makeConnection(const char* role, bool readOnly)
{
    std::string session = localUsername() + "@" + client_.bundleName + " " + role + " (" + client_.shortVersion + " " +
                          client_.bundleVersion + "; " + client_.bundleIdentifier + ")";
    return make<VSPostgresConnection>(hostname(), databaseName(), session, username(), password(), readOnly);
}

void MDKServer::autoLogin()
{
    if (isLoggedIn_ || loginInProgress_ || !hasCredentials())
        return;
    loginInProgress_ = true;
    startLogin();
}

void MDKServer::startLogin()
{
    readOnlyServer_ = makeConnection("Reads", true);
    if (establishConnection())
        continueLogin();
}

bool MDKServer::establishConnection()
{
    Error error;
    if (readOnlyServer_->connect(&error))
        return true;
    Ref<MDKServer> self(this);
    postConnectionError(error, [self] {
        if (self->establishConnection())
            self->continueLogin();
    });
    return false;
}

void MDKServer::postConnectionError(const Error& error, std::function<void()> callback)
{
    logWarning("MDKServer: Connection failure: " + error.description());
    lastError_ = error;
    NotificationCenter::defaultCenter().post(VSDatabaseServerHadCommunicationErrorNotificationName, this,
                                             {{MDKServerHadCommunicationErrorMessageKey, Value(error.localizedDescription)}});
    if (connectionErrorBlock_)
        connectionErrorBlock_(*this, error, std::move(callback));
}

void MDKServer::continueLogin()
{
    if (!checkTime() || !checkSchema())
        return;
    fetchUsers();
    refreshBugAttributeValues();
    finishLogin();
}

bool MDKServer::checkTime()
{
    Error error;
    // The server's clock as a timestamp; the old "abstime" type is gone from
    // the server since PostgreSQL 12.
    auto result = readOnlyServer_->execute("SELECT NOW()", {}, &error);
    if (!result || !result->value(0, 0).isDate()) {
        postConnectionError(error.isSet() ? error : Error(MDKErrorDomain, MDKLoginError, "The database gave no time."), nullptr);
        return false;
    }
    double offset = result->value(0, 0).dateValue().timeIntervalSinceDate(SystemDate::now());
    char text[96];
    std::snprintf(text, sizeof text, "Database time offset %+.0f seconds", offset);
    logInfo(text);
    if (std::fabs(offset) < 30) {
        VSServerNowDate::setOffset(offset);
        return true;
    }
    std::snprintf(text, sizeof text, "Excessive database clock offset (%+f sec)", offset);
    postConnectionError(Error(MDKErrorDomain, MDKLoginError, text), nullptr);
    return false;
}

// Dotted version numbers ("1.2.10"); nullopt when the text is not one.
static std::optional<std::vector<long>> parseVersion(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::vector<long> parts;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('.', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(pos, end - pos);
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        parts.push_back(std::stol(part));
        pos = end + 1;
    }
    while (parts.size() > 1 && parts.back() == 0)
        parts.pop_back();
    return parts;
}

bool MDKServer::checkSchema()
{
    static constexpr unsigned expectedSchemaVersion = 5;
    Error error;
    // The client's identifier is bound like every other value.
    auto result = readOnlyServer_->execute(
        "SELECT SCHEMA_VERSION::int4, IS_TEST_DATA::bool, MIN_APP_VERSION, MAX_APP_VERSION FROM VERSION "
        "WHERE BUNDLE_IDENTIFIER = $1 ORDER BY MIN_APP_VERSION",
        {Value(client_.bundleIdentifier)}, &error);
    if (!result) {
        isTestDatabase_ = true;
        postConnectionError(Error(MDKErrorDomain, MDKSchemaError,
                                  "The database has no readable schema version: " + error.localizedDescription),
                            nullptr);
        return false;
    }
    auto version = parseVersion(client_.bundleVersion);
    std::string lastMin, lastMax;
    for (int row = 0; row < result->rowCount(); ++row) {
        lastMin = stringOf(result->value(row, 2));
        lastMax = stringOf(result->value(row, 3));
        auto min = parseVersion(lastMin), max = parseVersion(lastMax);
        if (!min || !max || !version || *version < *min || *max < *version)
            continue;
        isTestDatabase_ = result->value(row, 1).boolValue();
        auto schema = unsigned(result->value(row, 0).integerValue());
        if (schema == expectedSchemaVersion)
            return true;
        isTestDatabase_ = true;
        char text[200];
        std::snprintf(text, sizeof text,
                      "Please update Mendrick: the database is using schema version %u, but this version of the app "
                      "expects schema version %u.",
                      schema, expectedSchemaVersion);
        // The login stops here; the application decides what to tell the user.
        postConnectionError(Error(MDKErrorDomain, MDKSchemaError, text), nullptr);
        return false;
    }
    isTestDatabase_ = true;
    postConnectionError(Error(MDKErrorDomain, MDKSchemaError,
                              "Please update Mendrick: you're running " + client_.bundleIdentifier + " version " +
                                  client_.bundleVersion + ", but the database requires " + lastMin + " - " + lastMax + "."),
                        nullptr);
    return false;
}

void MDKServer::finishLogin()
{
    loginInProgress_ = false;
    if (!loggedInPerson_) {
        isLoggedIn_ = false;
        readOnlyServer_ = nullptr;
        postConnectionError(Error(MDKErrorDomain, MDKLoginError,
                                  "Could not log in as \"" + localUsername() +
                                      "\". You can override this username by specifying a value for the ServerLogin hidden default."),
                            nullptr);
        return;
    }
    isLoggedIn_ = true;
    readOnlyServer_->enqueueOperation(loggedInPerson_->fetchLastSeenDates());
    updateHistoricalReferenceDate();
    refreshCollectionsWithCompletionBlock(nullptr);
    updateConnection();
    scheduleRefreshTimer();
    logInfo("Logged in");
    NotificationCenter::defaultCenter().post(MDKServerDidLoginNotificationName, this);
    auto blocks = std::move(loginCompleteBlocks_);
    loginCompleteBlocks_.clear();
    for (auto& block : blocks)
        block();
}

void MDKServer::performBlockAfterLoggingIn(std::function<void()> block)
{
    if (!block)
        return;
    if (isLoggedIn_) {
        block();
        return;
    }
    loginCompleteBlocks_.push_back(std::move(block));
}

VSPostgresConnection* MDKServer::updateConnection()
{
    if (updateConnection_)
        return updateConnection_.get();
    if (!hasCredentials())
        return nullptr;
    auto connection = makeConnection("Updates", false);
    Error error;
    if (!connection->connect(&error)) {
        postConnectionError(error, nullptr);
        return nullptr;
    }
    updateConnection_ = connection;
    return updateConnection_.get();
}

VSPostgresConnection* MDKServer::backgroundUpdateServer()
{
    if (backgroundUpdateServer_)
        return backgroundUpdateServer_.get();
    auto connection = makeConnection("Background Updates", false);
    Error error;
    if (!connection->connect(&error)) {
        postConnectionError(error, nullptr);
        return nullptr;
    }
    backgroundUpdateServer_ = connection;
    return backgroundUpdateServer_.get();
}

void MDKServer::refreshWithCompletionBlock(std::function<void()> completion)
{
    if (!loggedInPerson_ || !readOnlyServer_)
        return;
    if (!checkSchema())
        return;
    refreshCollectionsWithCompletionBlock(nullptr);
    refreshProjects(true, true, nullptr);
    readOnlyServer_->enqueueOperation(loggedInPerson_->fetchLastSeenDates());
    if (completion)
        completion();
}

void MDKServer::refreshProjects(bool projects, bool users, std::function<void()> completedBlock)
{
    if (!readOnlyServer_)
        return;
    if (projects)
        refreshBugAttributeValues();
    if (users)
        fetchUsers();
    if (completedBlock)
        completedBlock();
}

void MDKServer::performTransactionBlock(const std::function<void(VSPostgresTransaction&)>& block,
                                        const std::function<void(const Error*)>& completionBlock)
{
    auto transaction = make<VSPostgresTransaction>();
    block(*transaction);
    if (completionBlock)
        transaction->addCompletionHandler(completionBlock);
    auto* connection = updateConnection();
    if (!connection) {
        transaction->finish(lastError_.isSet() ? lastError_ : Error(MDKErrorDomain, 0, "No connection for updates."));
        return;
    }
    connection->enqueueTransaction(transaction);
}

bool MDKServer::synchronouslyPerformTransactionBlock(const std::function<void(VSPostgresTransaction&)>& block,
                                                     const std::function<void(const Error&)>& errorBlock)
{
    bool ok = false;
    performTransactionBlock(block, [&](const Error* error) {
        ok = !error;
        if (!error)
            return;
        if (errorBlock)
            errorBlock(*error);
        else
            logWarning("Transaction error: " + error->localizedDescription);
    });
    return ok;
}

bool MDKServer::synchronouslySaveObjects(const std::vector<Ref<VSDatabaseObject>>& objects,
                                         const std::function<void(const Error&)>& errorHandler)
{
    return synchronouslyPerformTransactionBlock(
        [&](VSPostgresTransaction& transaction) {
            for (const auto& object : objects)
                object->saveToTransaction(transaction);
        },
        [&](const Error& error) {
            if (errorHandler)
                errorHandler(error);
            else
                logWarning("Save failed with no error handler: " + error.localizedDescription);
        });
}

} // namespace zk
