#include "Platform/Secrets/SystemSecretStore.h"

#include "Platform/Foundation/Diagnostics.h"

#include <libsecret/secret.h>

#include <memory>

namespace zk {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema schema = {"com.varoworks.Zarvik.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, GErrorFree>;

bool failWith(Error* error, const std::string& what, const GError* cause)
{
    return fail(error, SecretStoreErrorDomain, 2,
                what + ": " + (cause && cause->message ? cause->message : "the secret service did not answer"));
}

// The service's secret: nullopt when it has none; false when it could not
// be asked.
bool lookUp(const std::string& service, const std::string& account, std::optional<std::string>& found, Error* error)
{
    GError* raw = nullptr;
    gchar* password = secret_password_lookup_sync(schema(), nullptr, &raw, "service", service.c_str(), "account",
                                                  account.c_str(), nullptr);
    ErrorHolder cause(raw);
    if (cause)
        return failWith(error, "The secret of " + account + " at " + service + " cannot be read", cause.get());
    found.reset();
    if (password) {
        found = std::string(password);
        secret_password_free(password);
    }
    return true;
}

bool store(const std::string& service, const std::string& account, const std::string& secret, Error* error)
{
    GError* raw = nullptr;
    const std::string label = "Zarvik: " + account + " at " + service;
    gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                 nullptr, &raw, "service", service.c_str(), "account",
                                                 account.c_str(), nullptr);
    ErrorHolder cause(raw);
    if (!stored || cause)
        return failWith(error, "The secret of " + account + " at " + service + " cannot be stored", cause.get());
    return true;
}

bool clear(const std::string& service, const std::string& account, Error* error)
{
    GError* raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    ErrorHolder cause(raw);
    if (cause)
        return failWith(error, "The secret of " + account + " at " + service + " cannot be removed", cause.get());
    return true;
}

} // namespace

SystemSecretStore::SystemSecretStore(FileSecretStore& earlier) : earlier_(earlier) {}

bool SystemSecretStore::serviceAnswers(Error* error)
{
    std::optional<std::string> none;
    return lookUp("Zarvik service check", "", none, error);
}

std::optional<std::string> SystemSecretStore::secret(std::string_view service, std::string_view account,
                                                     Error* error) const
{
    const std::string serviceName(service), accountName(account);
    std::optional<std::string> found;
    Error serviceError;
    const bool asked = lookUp(serviceName, accountName, found, &serviceError);
    if (found)
        return found;
    Error fileError;
    std::optional<std::string> earlier = earlier_.secret(service, account, &fileError);
    if (!earlier) {
        if (error)
            *error = asked ? fileError : serviceError;
        return std::nullopt;
    }
    // Moved into the service, and out of the file once the service has it.
    if (asked && store(serviceName, accountName, *earlier, nullptr))
        (void)earlier_.removeSecret(service, account, nullptr);
    return earlier;
}

bool SystemSecretStore::setSecret(std::string_view service, std::string_view account, std::string_view secret,
                                  Error* error)
{
    const std::string serviceName(service), accountName(account);
    Error serviceError;
    if (store(serviceName, accountName, std::string(secret), &serviceError)) {
        // An older copy in the file would be found again after a removal.
        (void)earlier_.removeSecret(service, account, nullptr);
        return true;
    }
    logWarning(serviceError.localizedDescription + "; it is kept in the secrets file instead.");
    return earlier_.setSecret(service, account, secret, error);
}

bool SystemSecretStore::removeSecret(std::string_view service, std::string_view account, Error* error)
{
    Error serviceError;
    const bool cleared = clear(std::string(service), std::string(account), &serviceError);
    Error fileError;
    const bool removed = earlier_.removeSecret(service, account, &fileError);
    if (!cleared) {
        if (error)
            *error = serviceError;
        return false;
    }
    if (!removed && error)
        *error = fileError;
    return removed;
}

SecretStore* systemSecretStoreIfAnswering()
{
    Error reason;
    if (!SystemSecretStore::serviceAnswers(&reason)) {
        logInfo("No secret service answers (" + reason.localizedDescription + "); secrets stay in the secrets file.");
        return nullptr;
    }
    static FileSecretStore earlier(FileSecretStore::defaultFilePath());
    static SystemSecretStore store(earlier);
    return &store;
}

void useSystemSecretStoreWhenAnswering()
{
    SecretStore::setDefaultStoreProvider(systemSecretStoreIfAnswering);
}

} // namespace zk
