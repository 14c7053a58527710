#pragma once
// A server account: where, and under which name, Zarvik talks to a server.
// The class also keeps the process-wide list of saved accounts (user
// default "ZKServerAccounts"). Passwords live in the secret store (service
// "Zarvik", account = the account's UUID), never in the record.
//
// A certificate exception accepted for the account is the account's own:
// the PEM certificate the user accepted is trusted for this account's
// requests only, and changing the address, path or port drops it.
//
// Main thread only, except `password()` and `trustedCertificate()`, which
// the account's HTTP worker reads (they are guarded).

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Sync/Accounts/ZKServerAccountType.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class SecretStore;

inline constexpr const char* ZKServerAccountsDidChangeNotificationName = "ZKServerAccountsDidChangeNotificationName";
inline constexpr const char* ZKServerAccountDidChangeURLNotificationName = "ZKServerAccountDidChangeURLNotificationName";
// Posted with the account as object when `verified` changes.
inline constexpr const char* ZKServerAccountDidChangeVerifiedNotificationName =
    "ZKServerAccountDidChangeVerifiedNotificationName";
inline constexpr const char* ZKServerAccountsDefaultsKey = "ZKServerAccounts";
inline constexpr const char* ZKSecretStoreService = "Zarvik";

class ZKServerAccount : public Object {
public:
    ZKServerAccount();
    // A bare account read from a record (no new identifier).
    explicit ZKServerAccount(const ValueDictionary& record);

    // --- The saved list
    static const std::vector<Ref<ZKServerAccount>>& accounts();
    static void setAccounts(std::vector<Ref<ZKServerAccount>> accounts);
    static std::vector<Ref<ZKServerAccount>> accountsWithCapability(std::string_view capability);
    static Ref<ZKServerAccount> accountWithUUID(std::string_view uuid);
    static Ref<ZKServerAccount> accountWithURL(std::string_view url);
    // Forgets the cached list, so the next `accounts()` reads the defaults.
    static void invalidateAccounts();
    // Where passwords go (the default store unless a test sets another).
    static void setSecretStore(SecretStore* store);

    void setValuesForKeysWithDictionary(const ValueDictionary& record);
    ValueDictionary propertyList() const;

    const std::string& accountUUID() const { return accountUUID_; }
    const std::string& uuid() const { return accountUUID_; }
    const Ref<ZKServerAccountType>& accountType() const { return accountType_; }
    void setAccountType(Ref<ZKServerAccountType> type);
    std::string accountDescription() const;
    void setAccountDescription(std::optional<std::string> description);
    const std::optional<std::string>& serverAddress() const { return serverAddress_; }
    // Takes what a user types: a scheme prefix sets SSL, a path goes to the
    // path (when the type allows one), "host:port" sets the port.
    void setServerAddress(std::optional<std::string> address);
    const std::optional<std::string>& serverPath() const { return serverPath_; }
    void setServerPath(std::optional<std::string> path);
    long serverPort() const;
    bool hasExplicitPort() const { return serverPort_.has_value(); }
    void setServerPort(std::optional<long> port);
    bool serverUsesSSL() const { return serverUsesSSL_; }
    void setServerUsesSSL(bool ssl) { serverUsesSSL_ = ssl; }
    const std::string& username() const { return username_; }
    void setUsername(std::string_view username);
    void replaceUsernameViaCheck(std::string_view username);
    // The credential, loaded from the secret store once.
    std::optional<std::string> password() const;
    void setPassword(std::optional<std::string> password);

    // --- URLs
    std::optional<std::string> URLWithHost(const std::optional<std::string>& host, std::optional<std::string> path,
                                           bool alwaysIncludePort, bool alwaysIncludeTrailingSlash) const;
    std::optional<std::string> URLForCapability(const std::optional<std::string>& capability) const;
    std::optional<std::string> referenceURL() const { return URLForCapability(std::nullopt); }
    // Host and path of the reference URL, always with a trailing slash.
    std::optional<std::string> connectURL() const;
    bool hasCompleteURL() const { return referenceURL().has_value(); }
    bool isReadyToSignIn() const;

    // --- The list
    void saveAccount();
    void removeAccount();
    bool isValidAccount() const;
    void checkURL();
    void saveAccountAndCheckURL();
    void suppressValidation() { ++validationSuppressionCount_; }
    void enableValidation()
    {
        if (validationSuppressionCount_ > 0)
            --validationSuppressionCount_;
    }

    // --- Certificate exceptions: a PEM certificate; level 0 keeps nothing,
    // 2 also writes it into the record.
    void clearTrustExceptions();
    void setTrustExceptions(std::optional<std::string> certificatePEM, uint64_t persistence);
    std::optional<std::string> trustedCertificate() const;
    std::function<void(const Error&)> trustPanelHandler() const { return trustPanelHandler_; }
    void setTrustPanelHandler(std::function<void(const Error&)> handler) { trustPanelHandler_ = std::move(handler); }

    // --- Status of the last check
    bool verified() const { return verified_; }
    void setVerified(bool verified);
    const Ref<Object>& activeConnection() const { return activeConnection_; }
    void setActiveConnection(Ref<Object> connection) { activeConnection_ = std::move(connection); }
    const std::optional<std::string>& connectionStatus() const { return connectionStatus_; }
    void setConnectionStatus(std::optional<std::string> status) { connectionStatus_ = std::move(status); }
    bool connectionIsActive() const { return connectionIsActive_; }
    void setConnectionIsActive(bool active) { connectionIsActive_ = active; }
    bool connectionErrorEncountered() const { return connectionErrorEncountered_; }
    void setConnectionErrorEncountered(bool flag) { connectionErrorEncountered_ = flag; }
    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }

private:
    void storeUsername(std::string_view username, bool check);
    static void writeAccounts();

    Ref<ZKServerAccountType> accountType_;
    std::optional<std::string> accountDescription_;
    std::string accountUUID_;
    std::optional<std::string> serverAddress_;
    std::optional<std::string> serverPath_;
    std::optional<long> serverPort_;
    bool serverUsesSSL_ = true;
    std::string username_;
    mutable std::mutex secretMutex_;
    mutable std::optional<std::string> password_;
    mutable bool passwordLoaded_ = false;
    bool passwordChanged_ = false;
    bool accountDescriptionChanged_ = true;
    bool verified_ = false;
    std::optional<std::string> trustExceptions_;
    uint64_t trustPersistence_ = 0;
    std::function<void(const Error&)> trustPanelHandler_;
    Ref<Object> activeConnection_;
    std::optional<std::string> connectionStatus_;
    bool connectionIsActive_ = false;
    unsigned validationSuppressionCount_ = 0;
    bool connectionErrorEncountered_ = false;
    std::optional<std::string> identifier_;
};

} // namespace zk
