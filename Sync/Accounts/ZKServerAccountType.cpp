#include "Sync/Accounts/ZKServerAccountType.h"

#include "Model/Plan/ModelStrings.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sync/Accounts/ZKHarbaneUsernameChecker.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/WebDAV/ZKWebDAVTester.h"

#include <algorithm>

namespace zk {

namespace {

std::vector<Ref<ZKServerAccountType>>& registry()
{
    static std::vector<Ref<ZKServerAccountType>> types = [] {
        std::vector<Ref<ZKServerAccountType>> builtIn{make<ZKWebDAVAccountType>(), make<ZKCalDAVAccountType>(),
                                                       make<ZKHarbaneAccountType>()};
        std::sort(builtIn.begin(), builtIn.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
        return builtIn;
    }();
    return types;
}

// The WebDAV check: a tester with the write test, kept as the account's
// running check.
void startWebDAVCheck(ZKServerAccount& account, std::function<void(const Error&)> showTrustPanel,
                      bool testWritability)
{
    if (auto running = dynamicRefCast<ZKWebDAVTester>(account.activeConnection()))
        running->cancel();
    account.setActiveConnection({});
    account.setTrustPanelHandler(std::move(showTrustPanel));
    auto tester = make<ZKWebDAVTester>(Ref<ZKServerAccount>(&account));
    tester->setShouldTestWritability(testWritability);
    account.setActiveConnection(tester);
    tester->beginTesting();
}

} // namespace

ZKServerAccountType::ZKServerAccountType(std::string name, std::vector<std::string> capabilities)
    : name_(std::move(name)), capabilities_(std::move(capabilities))
{
}

const std::vector<Ref<ZKServerAccountType>>& ZKServerAccountType::accountTypes()
{
    return registry();
}

void ZKServerAccountType::registerAccountType(Ref<ZKServerAccountType> type)
{
    auto& types = registry();
    types.push_back(std::move(type));
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
}

std::vector<Ref<ZKServerAccountType>> ZKServerAccountType::accountTypesWithCapability(std::string_view capability)
{
    std::vector<Ref<ZKServerAccountType>> out;
    for (const auto& type : registry())
        if (type->hasCapability(capability))
            out.push_back(type);
    return out;
}

Ref<ZKServerAccountType> ZKServerAccountType::accountTypeNamed(std::string_view name)
{
    for (const auto& type : registry())
        if (type->name() == name)
            return type;
    return {};
}

std::string ZKServerAccountType::localizedName() const
{
    return localizedModelText(name_);
}

bool ZKServerAccountType::hasCapability(std::string_view capability) const
{
    return std::find(capabilities_.begin(), capabilities_.end(), capability) != capabilities_.end();
}

std::optional<std::string> ZKServerAccountType::urlForServerAccount(const ZKServerAccount& account,
                                                                    const std::optional<std::string>&) const
{
    return account.URLWithHost(account.serverAddress(), account.serverPath(), true, false);
}

void ZKServerAccountType::checkConnectionForServerAccount(ZKServerAccount& account,
                                                          std::function<void(const Error&)> showTrustPanel)
{
    startWebDAVCheck(account, std::move(showTrustPanel), true);
}

ZKWebDAVAccountType::ZKWebDAVAccountType() : ZKServerAccountType("WebDAV", {ZKCapabilityWebDAV}) {}

std::string ZKWebDAVAccountType::localizedDescription() const
{
    return localizedModelText("Project Repository");
}

ZKCalDAVAccountType::ZKCalDAVAccountType()
    : ZKServerAccountType("CalDAV", {ZKCapabilityCalDAVEvents, ZKCapabilityCalDAVTodos,
                                     ZKCapabilityCalDAVCreateCalendars, ZKCapabilityCalDAVFreebusy})
{
}

std::string ZKCalDAVAccountType::localizedDescription() const
{
    return localizedModelText("Calendar Server");
}

void ZKCalDAVAccountType::checkConnectionForServerAccount(ZKServerAccount& account,
                                                          std::function<void(const Error&)> showTrustPanel)
{
    startWebDAVCheck(account, std::move(showTrustPanel), false);
}

ZKHarbaneAccountType::ZKHarbaneAccountType() : ZKWebDAVAccountType("Harbane") {}

std::string ZKHarbaneAccountType::localizedName() const
{
    return localizedModelText("Harbane");
}

std::optional<std::string> ZKHarbaneAccountType::defaultHost() const
{
    std::string host = UserDefaults::standardUserDefaults().stringForKey("HarbaneServiceHost");
    if (host.empty())
        return std::nullopt;
    return host;
}

std::optional<std::string> ZKHarbaneAccountType::urlForServerAccount(const ZKServerAccount& account,
                                                                     const std::optional<std::string>&) const
{
    if (account.username().empty())
        return std::nullopt;
    std::string prefix = "/" + account.username();
    std::string path;
    if (const auto& serverPath = account.serverPath())
        path = serverPath->starts_with(prefix) ? *serverPath : prefix + *serverPath;
    else
        path = prefix + "/";
    return account.URLWithHost(defaultHost(), path, true, false);
}

void ZKHarbaneAccountType::checkUsernameForServerAccount(ZKServerAccount& account)
{
    if (account.username().empty())
        return;
    if (auto running = dynamicRefCast<ZKHarbaneUsernameChecker>(account.activeConnection()))
        running->cancel();
    else if (auto tester = dynamicRefCast<ZKWebDAVTester>(account.activeConnection()))
        tester->cancel();
    account.setActiveConnection({});
    auto checker = make<ZKHarbaneUsernameChecker>(Ref<ZKServerAccount>(&account));
    account.setActiveConnection(checker);
    checker->beginTesting();
}

} // namespace zk
