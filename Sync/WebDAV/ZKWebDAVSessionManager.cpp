#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sync/Accounts/ZKServerAccount.h"

#include <map>

namespace zk {

namespace {

std::map<std::string, Ref<ZKWebDAVSessionManager>>& managers()
{
    static std::map<std::string, Ref<ZKWebDAVSessionManager>> table;
    return table;
}

int logLevel()
{
    static int level = int(UserDefaults::standardUserDefaults().objectForKey("ZKWebDAVSessionManagerLogger").integerValue());
    return level;
}

} // namespace

Ref<ZKWebDAVSessionManager> ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(
    const Ref<ZKServerAccount>& account)
{
    auto& table = managers();
    auto found = table.find(account->accountUUID());
    if (found != table.end())
        return found->second;
    auto manager = make<ZKWebDAVSessionManager>(account);
    table.emplace(account->accountUUID(), manager);
    return manager;
}

void ZKWebDAVSessionManager::removeAllSessionManagers()
{
    managers().clear();
}

ZKWebDAVSessionManager::ZKWebDAVSessionManager(Ref<ZKServerAccount> account) : account_(std::move(account))
{
    URLSessionConfiguration configuration;
    // The session lives as long as the manager, which holds the account.
    ZKServerAccount* held = account_.get();
    configuration.credentialProvider = [held]() -> std::optional<URLCredential> {
        auto password = held->password();
        if (held->username().empty() && !password)
            return std::nullopt;
        return URLCredential{held->username(), password.value_or("")};
    };
    configuration.trustedCertificate = [held] { return held->trustedCertificate(); };
    session_ = std::make_unique<URLSession>(std::move(configuration));
}

std::shared_ptr<URLSessionTask> ZKWebDAVSessionManager::fetchData(
    URLRequest request, URLSessionHandlers::Completion completion,
    std::function<bool(const HTTPURLResponse&)> responseHandler,
    std::function<void(const HTTPURLResponse&, const URLRequest&)> redirectHandler)
{
    if (logLevel() > 0)
        logDebug("fetch data request: " + request.httpMethod + " " + request.url);
    URLSessionHandlers handlers{std::move(completion), std::move(responseHandler), std::move(redirectHandler)};
    return session_->dataTask(std::move(request), std::move(handlers));
}

} // namespace zk
