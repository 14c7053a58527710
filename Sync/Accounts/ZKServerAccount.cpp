#include "Sync/Accounts/ZKServerAccount.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKObject.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/XMLIdentifier.h"

#include <algorithm>
#include <map>
#include <regex>

namespace zk {

namespace {

struct AccountList {
    std::vector<Ref<ZKServerAccount>> accounts;
    bool valid = false;
    SecretStore* store = nullptr;
};

AccountList& accountList()
{
    static AccountList list;
    return list;
}

SecretStore& secretStore()
{
    return accountList().store ? *accountList().store : SecretStore::defaultStore();
}

std::string trimmedAccountText(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

std::optional<std::string> stringOf(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.stringValue();
}

} // namespace

ZKServerAccount::ZKServerAccount() : accountUUID_(VFXMLCreateID()) {}

ZKServerAccount::ZKServerAccount(const ValueDictionary& record)
{
    serverUsesSSL_ = false;
    if (auto uuid = record.find("uuid"); uuid != record.end())
        accountUUID_ = uuid->second.stringValue();
    setValuesForKeysWithDictionary(record);
    passwordLoaded_ = false;
    password_.reset();
}

void ZKServerAccount::setSecretStore(SecretStore* store)
{
    accountList().store = store;
}

const std::vector<Ref<ZKServerAccount>>& ZKServerAccount::accounts()
{
    AccountList& list = accountList();
    if (list.valid)
        return list.accounts;
    std::map<std::string, Ref<ZKServerAccount>> known;
    for (auto& account : list.accounts)
        known[account->accountUUID()] = account;
    list.accounts.clear();
    Value records = UserDefaults::standardUserDefaults().objectForKey(ZKServerAccountsDefaultsKey);
    if (records.isArray()) {
        for (const Value& record : records.arrayValue()) {
            if (!record.isDictionary())
                continue;
            const ValueDictionary& fields = record.dictionaryValue();
            std::string uuid = record["uuid"].stringValue();
            if (auto found = known.find(uuid); found != known.end() && !uuid.empty()) {
                found->second->setValuesForKeysWithDictionary(fields);
                list.accounts.push_back(found->second);
            } else
                list.accounts.push_back(make<ZKServerAccount>(fields));
        }
    }
    list.valid = true;
    return list.accounts;
}

void ZKServerAccount::invalidateAccounts()
{
    accountList().valid = false;
}

void ZKServerAccount::setAccounts(std::vector<Ref<ZKServerAccount>> accounts)
{
    accountList().accounts = std::move(accounts);
    accountList().valid = true;
    writeAccounts();
}

void ZKServerAccount::writeAccounts()
{
    AccountList& list = accountList();
    if (list.accounts.empty())
        UserDefaults::standardUserDefaults().removeObjectForKey(ZKServerAccountsDefaultsKey);
    else {
        ValueArray records;
        for (const auto& account : list.accounts)
            records.emplace_back(account->propertyList());
        UserDefaults::standardUserDefaults().setObject(Value(std::move(records)), ZKServerAccountsDefaultsKey);
    }
    NotificationCenter::defaultCenter().post(ZKServerAccountsDidChangeNotificationName);
}

std::vector<Ref<ZKServerAccount>> ZKServerAccount::accountsWithCapability(std::string_view capability)
{
    std::vector<Ref<ZKServerAccount>> out;
    for (const auto& account : accounts())
        if (account->accountType() && account->accountType()->hasCapability(capability))
            out.push_back(account);
    return out;
}

Ref<ZKServerAccount> ZKServerAccount::accountWithUUID(std::string_view uuid)
{
    for (const auto& account : accounts())
        if (account->uuid() == uuid)
            return account;
    return {};
}

Ref<ZKServerAccount> ZKServerAccount::accountWithURL(std::string_view url)
{
    for (const auto& account : accounts())
        if (account->referenceURL() == url || account->connectURL() == url)
            return account;
    return {};
}

void ZKServerAccount::setValuesForKeysWithDictionary(const ValueDictionary& record)
{
    auto get = [&](const char* key) -> const Value* {
        auto found = record.find(key);
        return found == record.end() ? nullptr : &found->second;
    };
    if (const Value* type = get("type"))
        accountType_ = ZKServerAccountType::accountTypeNamed(type->stringValue());
    else
        accountType_ = {};
    accountDescription_ = get("description") ? stringOf(*get("description")) : std::nullopt;
    identifier_ = get("identifier") ? stringOf(*get("identifier")) : std::nullopt;
    serverAddress_ = get("address") ? stringOf(*get("address")) : std::nullopt;
    serverPath_ = get("path") ? stringOf(*get("path")) : std::nullopt;
    serverPort_ = get("port") && get("port")->isNumber() ? std::optional<long>(get("port")->integerValue()) : std::nullopt;
    serverUsesSSL_ = get("ssl") && (get("ssl")->stringValue() == "YES" || get("ssl")->boolValue());
    username_ = get("username") ? get("username")->stringValue() : std::string();
    if (const Value* password = get("password"); password && password->isString()) {
        std::lock_guard lock(secretMutex_);
        password_ = password->stringValue();
        passwordLoaded_ = true;
    }
    if (const Value* trust = get("trustExceptions"); trust && trust->isData())
        trustExceptions_ = std::string(trust->dataValue().begin(), trust->dataValue().end());
    verified_ = get("verified") ? get("verified")->boolValue() : true;
}

ValueDictionary ZKServerAccount::propertyList() const
{
    ValueDictionary record;
    record["uuid"] = accountUUID_;
    if (accountType_)
        record["type"] = accountType_->name();
    if (accountDescription_)
        record["description"] = *accountDescription_;
    if (identifier_)
        record["identifier"] = *identifier_;
    if (serverAddress_)
        record["address"] = *serverAddress_;
    if (serverPath_)
        record["path"] = *serverPath_;
    if (serverPort_)
        record["port"] = *serverPort_;
    record["ssl"] = serverUsesSSL_ ? "YES" : "NO";
    if (!username_.empty())
        record["username"] = username_;
    if (trustExceptions_ && trustPersistence_ == 2)
        record["trustExceptions"] = Data(trustExceptions_->begin(), trustExceptions_->end());
    record["verified"] = verified_;
    return record;
}

void ZKServerAccount::setAccountType(Ref<ZKServerAccountType> type)
{
    accountType_ = std::move(type);
    connectionStatus_.reset();
    username_.clear();
    setPassword(std::nullopt);
    serverPath_.reset();
    serverAddress_ = accountType_ ? accountType_->defaultHost() : std::nullopt;
    if (!accountDescription_)
        accountDescriptionChanged_ = true;
}

std::string ZKServerAccount::accountDescription() const
{
    if (accountDescription_)
        return *accountDescription_;
    std::string typeName = accountType_ ? accountType_->localizedName() : std::string();
    if (username_.empty())
        return typeName;
    return formatLocalized(localizedModelText("%@ (%@)"), {username_, typeName});
}

void ZKServerAccount::setAccountDescription(std::optional<std::string> description)
{
    if (description == accountDescription_)
        return;
    accountDescription_ = std::move(description);
    accountDescriptionChanged_ = true;
}

void ZKServerAccount::setServerAddress(std::optional<std::string> address)
{
    if (address) {
        std::string text = *address;
        if (text.starts_with("http://")) {
            text.erase(0, 7);
            serverUsesSSL_ = false;
        } else if (text.starts_with("https://")) {
            text.erase(0, 8);
            serverUsesSSL_ = true;
        }
        if (size_t slash = text.find('/'); slash != std::string::npos) {
            if (!accountType_ || accountType_->allowsCustomPath())
                setServerPath(text.substr(slash));
            text.erase(slash);
        }
        serverPort_.reset();
        static const std::regex hostAndPort("^(.+):([0-9]+)$");
        std::smatch match;
        if (!text.empty() && std::regex_match(text, match, hostAndPort)) {
            serverPort_ = std::strtol(match[2].str().c_str(), nullptr, 10);
            text = match[1].str();
        }
        address = text;
    }
    serverAddress_ = std::move(address);
    clearTrustExceptions();
}

void ZKServerAccount::setServerPath(std::optional<std::string> path)
{
    if (path) {
        if (!path->starts_with("/"))
            path->insert(0, "/");
        if (!path->ends_with("/"))
            path->push_back('/');
    }
    serverPath_ = std::move(path);
    clearTrustExceptions();
}

long ZKServerAccount::serverPort() const
{
    if (serverPort_)
        return *serverPort_;
    return serverUsesSSL_ ? 443 : 80;
}

void ZKServerAccount::setVerified(bool verified)
{
    if (verified == verified_)
        return;
    verified_ = verified;
    NotificationCenter::defaultCenter().post(ZKServerAccountDidChangeVerifiedNotificationName, this);
}

void ZKServerAccount::setServerPort(std::optional<long> port)
{
    long defaultPort = serverUsesSSL_ ? 443 : 80;
    serverPort_ = port && *port != defaultPort ? port : std::nullopt;
    clearTrustExceptions();
}

void ZKServerAccount::setUsername(std::string_view username)
{
    storeUsername(username, true);
}

void ZKServerAccount::replaceUsernameViaCheck(std::string_view username)
{
    storeUsername(username, false);
}

void ZKServerAccount::storeUsername(std::string_view username, bool check)
{
    if (username == username_)
        return;
    std::string value(username);
    if (accountType_ && accountType_->name() == "MobileMe") {
        if (size_t at = value.find('@'); at != std::string::npos)
            value.erase(at);
    }
    username_ = trimmedAccountText(value);
    if (!accountDescription_)
        accountDescriptionChanged_ = true;
    passwordChanged_ = true;
    if (check && validationSuppressionCount_ == 0 && accountType_)
        accountType_->checkUsernameForServerAccount(*this);
}

std::optional<std::string> ZKServerAccount::password() const
{
    if (accountType_ && accountType_->usesAuthorizationRatherThanPassword())
        return std::nullopt;
    std::lock_guard lock(secretMutex_);
    if (passwordLoaded_)
        return password_;
    Error error;
    password_ = secretStore().secret(ZKSecretStoreService, accountUUID_, &error);
    if (!password_ && error.isSet())
        logWarning(error.localizedDescription);
    passwordLoaded_ = true;
    return password_;
}

void ZKServerAccount::setPassword(std::optional<std::string> password)
{
    std::lock_guard lock(secretMutex_);
    if (passwordLoaded_ && password == password_)
        return;
    password_ = std::move(password);
    passwordLoaded_ = true;
    passwordChanged_ = true;
}

std::optional<std::string> ZKServerAccount::URLWithHost(const std::optional<std::string>& host,
                                                        std::optional<std::string> path, bool alwaysIncludePort,
                                                        bool alwaysIncludeTrailingSlash) const
{
    if (!host)
        return std::nullopt;
    if (!path || path->empty())
        path = "/";
    if (alwaysIncludeTrailingSlash && !path->ends_with("/"))
        path->push_back('/');
    std::string url = serverUsesSSL_ ? "https://" : "http://";
    url += *host;
    if (alwaysIncludePort || serverPort_)
        url += ":" + std::to_string(serverPort());
    url += *path;
    return url;
}

std::optional<std::string> ZKServerAccount::URLForCapability(const std::optional<std::string>& capability) const
{
    if (!serverAddress_ || serverAddress_->empty() || !accountType_)
        return std::nullopt;
    return accountType_->urlForServerAccount(*this, capability);
}

std::optional<std::string> ZKServerAccount::connectURL() const
{
    auto reference = referenceURL();
    if (!reference)
        return std::nullopt;
    // The reference URL is built by URLWithHost: scheme, host, port, path.
    size_t hostStart = reference->find("://") + 3;
    size_t pathStart = reference->find('/', hostStart);
    std::string host = reference->substr(hostStart, pathStart - hostStart);
    std::string path = pathStart == std::string::npos ? "/" : reference->substr(pathStart);
    if (size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos)
        host.erase(colon);
    return URLWithHost(host, path, false, true);
}

bool ZKServerAccount::isReadyToSignIn() const
{
    auto credential = password();
    return !activeConnection_ && hasCompleteURL() && !username_.empty() && credential && !credential->empty();
}

void ZKServerAccount::saveAccount()
{
    AccountList& list = accountList();
    accounts();
    bool listed = std::any_of(list.accounts.begin(), list.accounts.end(),
                              [&](const Ref<ZKServerAccount>& a) { return a.get() == this; });
    if (!listed) {
        list.accounts.push_back(Ref<ZKServerAccount>(this));
        passwordChanged_ = true;
    }
    if (passwordChanged_ || accountDescriptionChanged_) {
        std::optional<std::string> credential;
        {
            std::lock_guard lock(secretMutex_);
            credential = passwordLoaded_ ? password_ : std::nullopt;
        }
        if (!credential)
            credential = password();
        if (credential) {
            Error error;
            if (!secretStore().setSecret(ZKSecretStoreService, accountUUID_, *credential, &error))
                logWarning(error.localizedDescription);
        }
        passwordChanged_ = false;
        accountDescriptionChanged_ = false;
    }
    RunLoop::main().post([] { writeAccounts(); });
}

void ZKServerAccount::removeAccount()
{
    Error error;
    if (!secretStore().removeSecret(ZKSecretStoreService, accountUUID_, &error) && error.isSet())
        logWarning(error.localizedDescription);
    clearTrustExceptions();
    auto& list = accountList().accounts;
    std::erase_if(list, [&](const Ref<ZKServerAccount>& a) { return a.get() == this; });
    writeAccounts();
}

bool ZKServerAccount::isValidAccount() const
{
    const auto& list = accounts();
    return std::any_of(list.begin(), list.end(), [&](const Ref<ZKServerAccount>& a) { return a.get() == this; });
}

void ZKServerAccount::checkURL()
{
    if (!activeConnection_ && accountType_)
        accountType_->checkConnectionForServerAccount(*this, nullptr);
}

void ZKServerAccount::saveAccountAndCheckURL()
{
    saveAccount();
    NotificationCenter::defaultCenter().post(ZKServerAccountDidChangeURLNotificationName, this);
    auto credential = password();
    if (validationSuppressionCount_ == 0 && credential && !credential->empty())
        checkURL();
}

void ZKServerAccount::clearTrustExceptions()
{
    std::lock_guard lock(secretMutex_);
    trustExceptions_.reset();
}

void ZKServerAccount::setTrustExceptions(std::optional<std::string> certificatePEM, uint64_t persistence)
{
    std::lock_guard lock(secretMutex_);
    trustExceptions_.reset();
    if (certificatePEM) {
        trustPersistence_ = persistence;
        if (persistence != 0)
            trustExceptions_ = std::move(certificatePEM);
    }
}

std::optional<std::string> ZKServerAccount::trustedCertificate() const
{
    std::lock_guard lock(secretMutex_);
    return trustExceptions_;
}

} // namespace zk
