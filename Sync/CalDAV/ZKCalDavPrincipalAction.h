#pragma once
// The base of calendar actions that need to know which person on a CalDAV
// server each resource of the plan is. The action logs in to its account's
// CalDAV server as a principal and asks, resource by resource and one at a
// time, which principal owns the resource's e-mail address; the answers
// form the pairing table (resource identifier to the principal's URN). The
// resource list shows a row per leaf resource with its status; the user
// switches single resources off.
//
// ZKCalDavPairingResourceInfo is one row of that list.
//
// Main thread only: the principal answers there.

#include "Platform/Foundation/VFObject.h"
#include "Sync/Accounts/ZKGenericServerAccountAction.h"
#include "Sync/CalDAV/VCDDavPrincipal.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class ZKResource;

class ZKCalDavPairingResourceInfo : public VFObject {
public:
    explicit ZKCalDavPairingResourceInfo(Ref<ZKResource> resource) : resource_(std::move(resource)) {}

    const Ref<ZKResource>& resource() const { return resource_; }
    bool foundMatch() const { return foundMatch_; }
    void setFoundMatch(bool found);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    bool active() const { return active_; }
    void setActive(bool active);
    bool didQuery() const { return didQuery_; }
    void setDidQuery(bool didQuery);

    std::string status() const;
    std::string eventMappingDescription() const;

private:
    std::optional<std::string> email() const;

    Ref<ZKResource> resource_;
    bool foundMatch_ = false;
    bool checked_ = false;
    bool active_ = false;
    bool didQuery_ = false;
};

class ZKCalDavPrincipalAction : public ZKGenericServerAccountAction, public VCDDavPrincipalDelegate {
public:
    ZKCalDavPrincipalAction();
    ~ZKCalDavPrincipalAction() override;

    static const char* accountCapabilityRequired() { return ZKCapabilityCalDAVCreateCalendars; }
    // The identifier under which a resource is paired ("%ld" of its
    // object identifier).
    static std::string resourceIdentifier(const ZKResource& resource);

    void principalLogin();
    // The logged-in principal, or null.
    Ref<VCDDavPrincipal> principal() const { return hasLoggedIn_ ? cachedPrincipal_ : nullptr; }
    const Ref<VCDDavPrincipal>& cachedPrincipal() const { return cachedPrincipal_; }
    void clearPrincipal() { cachedPrincipal_ = nullptr; }
    bool hasLoggedIn() const { return hasLoggedIn_; }

    // The rows of the resource list, built when missing.
    const std::vector<Ref<ZKCalDavPairingResourceInfo>>& resourceInfo();
    bool hasResourceInfo() const { return resourceInfo_.has_value(); }
    const std::optional<std::map<std::string, std::string>>& resourceIdToURNPairing() const
    {
        return resourceIdToURNPairing_;
    }
    void setResourceIdToURNPairing(std::optional<std::map<std::string, std::string>> pairing)
    {
        resourceIdToURNPairing_ = std::move(pairing);
    }
    const std::set<std::string>& disabledResourceIds() const { return disabledResourceIds_; }
    void setDisabledResourceIds(std::set<std::string> ids) { disabledResourceIds_ = std::move(ids); }

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;
    void setServerAccount(Ref<ZKServerAccount> account) override;

    // --- Principal answers
    void calDavPrincipalLoggedInWithError(VCDDavPrincipal& principal, const std::optional<Error>& error) override;
    void calDavPrincipalFoundPrincipalInfo(VCDDavPrincipal& principal, const std::vector<VCDPrincipalInfo>& info,
                                           const Ref<Object>& context) override;
    void calDavPrincipalDidReceiveFreebusy(VCDDavPrincipal&, const std::vector<VCDFreebusyPeriod>&,
                                           const Ref<Object>&) override
    {
    }
    void calDavPrincipalFreebusyFailed(VCDDavPrincipal&, const Error&, const Ref<Object>&) override {}

protected:
    void resetResourceInfo();
    void generateResourceIdToURNPairing();
    void emailAddressChanged(const Ref<ZKResource>& resource);

private:
    struct Watch {
        Ref<ZKResource> resource;
        KeyValueObserverToken token;
    };

    Ref<VCDDavPrincipal> cachedPrincipal_;
    std::optional<std::map<std::string, std::string>> resourceIdToURNPairing_;
    std::set<std::string> disabledResourceIds_;
    std::optional<std::vector<Ref<ZKCalDavPairingResourceInfo>>> resourceInfo_;
    std::vector<Watch> watches_;
    bool hasLoggedIn_ = false;
};

} // namespace zk
