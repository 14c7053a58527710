#pragma once
// The kinds of server an account can point at: what each offers to actions
// (capabilities), whether the user picks host and path, the default host
// and port, how the server URL is formed, and how a connection or a user
// name is checked. One process-wide registry, sorted by name.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKServerAccount;

inline constexpr const char* ZKCapabilityWebDAV = "WebDAV";
inline constexpr const char* ZKCapabilityCalDAVEvents = "CalDAV Events";
inline constexpr const char* ZKCapabilityCalDAVTodos = "CalDAV Todos";
inline constexpr const char* ZKCapabilityCalDAVCreateCalendars = "CalDAV Create Calendars";
inline constexpr const char* ZKCapabilityCalDAVFreebusy = "CalDAV Freebusy";

class ZKServerAccountType : public Object {
public:
    ZKServerAccountType(std::string name, std::vector<std::string> capabilities);

    // --- Registry
    static const std::vector<Ref<ZKServerAccountType>>& accountTypes();
    static std::vector<Ref<ZKServerAccountType>> knownAccountTypes() { return accountTypes(); }
    static void registerAccountType(Ref<ZKServerAccountType> type);
    static std::vector<Ref<ZKServerAccountType>> accountTypesWithCapability(std::string_view capability);
    static Ref<ZKServerAccountType> accountTypeNamed(std::string_view name);

    const std::string& name() const { return name_; }
    virtual std::string localizedName() const;
    virtual std::string localizedDescription() const { return {}; }
    const std::vector<std::string>& capabilities() const { return capabilities_; }
    bool hasCapability(std::string_view capability) const;
    virtual std::optional<std::string> defaultHost() const { return std::nullopt; }
    long defaultPortForSSL(bool ssl) const { return ssl ? 443 : 80; }
    virtual bool allowsCustomHost() const { return true; }
    virtual bool allowsCustomPath() const { return true; }
    virtual bool usesAuthorizationRatherThanPassword() const { return false; }

    // The server URL of the account, or none.
    virtual std::optional<std::string> urlForServerAccount(const ZKServerAccount& account,
                                                           const std::optional<std::string>& capability) const;
    // Starts a check that reports through the account's status fields; the
    // handler is asked when a certificate problem should go to the user.
    virtual void checkConnectionForServerAccount(ZKServerAccount& account,
                                                 std::function<void(const Error&)> showTrustPanel);
    virtual void checkUsernameForServerAccount(ZKServerAccount&) {}

private:
    std::string name_;
    std::vector<std::string> capabilities_;
};

class ZKWebDAVAccountType : public ZKServerAccountType {
public:
    ZKWebDAVAccountType();
    std::string localizedDescription() const override;

protected:
    explicit ZKWebDAVAccountType(std::string name) : ZKServerAccountType(std::move(name), {ZKCapabilityWebDAV}) {}
};

class ZKCalDAVAccountType : public ZKServerAccountType {
public:
    ZKCalDAVAccountType();
    std::string localizedDescription() const override;
    // The CalDAV principal sign-in is run by the calendar services; here the
    // check is the WebDAV property request without the write test.
    void checkConnectionForServerAccount(ZKServerAccount& account,
                                         std::function<void(const Error&)> showTrustPanel) override;
};

// The sync service: files under a folder named by the service's own user
// name, on the service's host (the "HarbaneServiceHost" default).
class ZKHarbaneAccountType : public ZKWebDAVAccountType {
public:
    ZKHarbaneAccountType();
    std::string localizedName() const override;
    std::optional<std::string> defaultHost() const override;
    bool allowsCustomHost() const override { return false; }
    std::optional<std::string> urlForServerAccount(const ZKServerAccount& account,
                                                   const std::optional<std::string>& capability) const override;
    void checkUsernameForServerAccount(ZKServerAccount& account) override;
};

} // namespace zk
