#include "Sync/CalDAV/ZKCalDavPrincipalAction.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/StringTable.h"
#include "Sync/SyncText.h"

#include <algorithm>

namespace zk {

// --- One row

std::optional<std::string> ZKCalDavPairingResourceInfo::email() const
{
    std::optional<std::string> address = resource_ ? resource_->emailAddress() : std::nullopt;
    if (address && address->empty())
        return std::nullopt;
    return address;
}

void ZKCalDavPairingResourceInfo::setFoundMatch(bool found)
{
    if (found == foundMatch_)
        return;
    willChangeValueForKey("status");
    willChangeValueForKey("eventMappingDescription");
    willChangeValueForKey("foundMatch");
    foundMatch_ = found;
    didChangeValueForKey("foundMatch");
    didChangeValueForKey("eventMappingDescription");
    didChangeValueForKey("status");
}

void ZKCalDavPairingResourceInfo::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    willChangeValueForKey("status");
    willChangeValueForKey("checked");
    checked_ = checked;
    didChangeValueForKey("checked");
    didChangeValueForKey("status");
}

void ZKCalDavPairingResourceInfo::setActive(bool active)
{
    if (active == active_)
        return;
    willChangeValueForKey("status");
    willChangeValueForKey("eventMappingDescription");
    willChangeValueForKey("active");
    active_ = active;
    didChangeValueForKey("active");
    didChangeValueForKey("eventMappingDescription");
    didChangeValueForKey("status");
}

void ZKCalDavPairingResourceInfo::setDidQuery(bool didQuery)
{
    if (didQuery == didQuery_)
        return;
    willChangeValueForKey("eventMappingDescription");
    willChangeValueForKey("didQuery");
    didQuery_ = didQuery;
    didChangeValueForKey("didQuery");
    didChangeValueForKey("eventMappingDescription");
}

std::string ZKCalDavPairingResourceInfo::status() const
{
    if (!email())
        return "No Email Address";
    if (active_)
        return "Checking...";
    if (checked_)
        return foundMatch_ ? "OK" : "No Match";
    return "";
}

std::string ZKCalDavPairingResourceInfo::eventMappingDescription() const
{
    std::optional<std::string> address = email();
    if (!address)
        return syncText("This resource does not have an email address");
    if (active_)
        return syncText("Checking\u2026");
    if (!didQuery_ || foundMatch_)
        return formatLocalized(syncText("Looks for events for %@"), {*address});
    return formatLocalized(syncText("No match found for %@"), {*address});
}

// --- The action

ZKCalDavPrincipalAction::ZKCalDavPrincipalAction() = default;

ZKCalDavPrincipalAction::~ZKCalDavPrincipalAction()
{
    for (const auto& watch : watches_)
        watch.resource->removeObserver(watch.token);
    if (cachedPrincipal_)
        cachedPrincipal_->setDelegate(nullptr);
}

std::string ZKCalDavPrincipalAction::resourceIdentifier(const ZKResource& resource)
{
    return std::to_string(resource.objectId());
}

void ZKCalDavPrincipalAction::principalLogin()
{
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!account || !account->verified())
        return;
    std::optional<std::string> url = account->URLForCapability(std::string(ZKCapabilityCalDAVEvents));
    if (!url)
        return;
    hasLoggedIn_ = false;
    if (cachedPrincipal_)
        cachedPrincipal_->setDelegate(nullptr);
    cachedPrincipal_ = make<VCDDavPrincipal>(this, account->username(), account->password(), *url);
    cachedPrincipal_->login();
}

void ZKCalDavPrincipalAction::calDavPrincipalLoggedInWithError(VCDDavPrincipal& principal,
                                                               const std::optional<Error>& error)
{
    if (&principal != cachedPrincipal_.get())
        return;
    if (error) {
        cachedPrincipal_->setDelegate(nullptr);
        cachedPrincipal_ = nullptr;
        resetResourceInfo();
        return;
    }
    hasLoggedIn_ = true;
    generateResourceIdToURNPairing();
}

const std::vector<Ref<ZKCalDavPairingResourceInfo>>& ZKCalDavPrincipalAction::resourceInfo()
{
    if (resourceInfo_)
        return *resourceInfo_;
    resourceInfo_.emplace();
    ZKProject* plan = project();
    Ref<ZKResource> root = plan && plan->actualScenario() ? plan->actualScenario()->rootResource() : nullptr;
    if (!root || root->childResources().empty())
        return *resourceInfo_;
    for (const auto& resource : root->leafResources()) {
        if (resource->isMaterial())
            continue;
        auto row = make<ZKCalDavPairingResourceInfo>(resource);
        const std::string identifier = resourceIdentifier(*resource);
        const bool paired = resourceIdToURNPairing_ && resourceIdToURNPairing_->contains(identifier);
        row->setFoundMatch(paired);
        row->setChecked(paired && !disabledResourceIds_.contains(identifier));
        resourceInfo_->push_back(row);
        Weak<ZKCalDavPrincipalAction> weak(this);
        Weak<ZKResource> weakResource(resource);
        KeyValueObserverToken token = resource->addObserver(
            [weak, weakResource](const KeyValueChangeInfo&) {
                auto self = weak.lock();
                auto changed = weakResource.lock();
                if (self && changed)
                    self->emailAddressChanged(changed);
            },
            "emailAddress");
        watches_.push_back({resource, token});
    }
    if (principal())
        generateResourceIdToURNPairing();
    else if (!cachedPrincipal_)
        principalLogin();
    return *resourceInfo_;
}

void ZKCalDavPrincipalAction::resetResourceInfo()
{
    for (const auto& watch : watches_)
        watch.resource->removeObserver(watch.token);
    watches_.clear();
    resourceInfo_.reset();
}

void ZKCalDavPrincipalAction::generateResourceIdToURNPairing()
{
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!account || !account->verified() || !resourceInfo_ || !cachedPrincipal_)
        return;
    for (const auto& row : *resourceInfo_) {
        std::optional<std::string> address = row->resource()->emailAddress();
        if (row->didQuery() || !address || address->empty())
            continue;
        row->setActive(true);
        cachedPrincipal_->reportPrincipalInfoForUserAddress("mailto:" + *address, row);
        return;
    }
}

void ZKCalDavPrincipalAction::calDavPrincipalFoundPrincipalInfo(VCDDavPrincipal&,
                                                                const std::vector<VCDPrincipalInfo>& info,
                                                                const Ref<Object>& context)
{
    auto row = dynamicRefCast<ZKCalDavPairingResourceInfo>(context);
    if (!row || !resourceInfo_ || std::find(resourceInfo_->begin(), resourceInfo_->end(), row) == resourceInfo_->end())
        return;
    if (info.size() == 1) {
        if (!resourceIdToURNPairing_)
            resourceIdToURNPairing_.emplace();
        std::optional<std::string> value = info.front().urn ? info.front().urn : info.front().email;
        if (value) {
            (*resourceIdToURNPairing_)[resourceIdentifier(*row->resource())] = *value;
            row->setFoundMatch(true);
            row->setChecked(true);
        }
    }
    row->setActive(false);
    row->setDidQuery(true);
    generateResourceIdToURNPairing();
}

void ZKCalDavPrincipalAction::emailAddressChanged(const Ref<ZKResource>& resource)
{
    if (!resourceInfo_)
        return;
    bool anyActive = false;
    for (const auto& row : *resourceInfo_) {
        if (row->resource() == resource) {
            row->setFoundMatch(false);
            row->setDidQuery(false);
            row->setChecked(false);
        }
        anyActive = anyActive || row->active();
    }
    if (!anyActive)
        generateResourceIdToURNPairing();
}

// --- Settings

ValueDictionary ZKCalDavPrincipalAction::propertyList()
{
    ValueDictionary list = ZKGenericServerAccountAction::propertyList();
    if (resourceIdToURNPairing_ && !resourceIdToURNPairing_->empty()) {
        ValueDictionary urns;
        for (const auto& [identifier, urn] : *resourceIdToURNPairing_)
            urns.insert_or_assign(identifier, Value(urn));
        list.insert_or_assign("urns", Value(std::move(urns)));
    }
    if (resourceInfo_) {
        disabledResourceIds_.clear();
        for (const auto& row : *resourceInfo_)
            if (row->foundMatch() && !row->checked())
                disabledResourceIds_.insert(resourceIdentifier(*row->resource()));
    }
    if (!disabledResourceIds_.empty()) {
        ValueArray disabled;
        for (const auto& identifier : disabledResourceIds_)
            disabled.push_back(Value(identifier));
        list.insert_or_assign("disabled", Value(std::move(disabled)));
    }
    return list;
}

void ZKCalDavPrincipalAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKGenericServerAccountAction::setPropertyList(propertyList);
    resourceIdToURNPairing_.emplace();
    disabledResourceIds_.clear();
    if (propertyList) {
        if (auto urns = propertyList->find("urns"); urns != propertyList->end() && urns->second.isDictionary())
            for (const auto& [identifier, urn] : urns->second.dictionaryValue())
                if (urn.isString())
                    (*resourceIdToURNPairing_)[identifier] = urn.stringValue();
        if (auto disabled = propertyList->find("disabled"); disabled != propertyList->end() && disabled->second.isArray())
            for (const auto& identifier : disabled->second.arrayValue())
                if (identifier.isString())
                    disabledResourceIds_.insert(identifier.stringValue());
    }
    resetResourceInfo();
}

void ZKCalDavPrincipalAction::setServerAccount(Ref<ZKServerAccount> account)
{
    if (heldServerAccount() && account) {
        if (resourceIdToURNPairing_)
            resourceIdToURNPairing_->clear();
        resetResourceInfo();
    }
    ZKGenericServerAccountAction::setServerAccount(std::move(account));
    resourceIdToURNPairing_.reset();
}

} // namespace zk
