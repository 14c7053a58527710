#pragma once
// A publish-and-subscribe action bound to a server account. The account is
// stored in the plan by its UUID ("serverAccount") and reference URL
// ("serverURL"); an account that left the saved list is dropped the next
// time it is asked for.
//
// Main thread only.

#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Sync/Accounts/ZKServerAccount.h"

namespace zk {

class ZKGenericServerAccountAction : public ZKPublishSubscribeAction {
public:
    // The held account, after dropping one that is no longer saved.
    Ref<ZKServerAccount> serverAccount();
    // A different account also clears the last-updated date.
    virtual void setServerAccount(Ref<ZKServerAccount> account);
    bool isFullyConfigured() const override { return bool(serverAccount_); }
    bool isResolvable() const override;
    void gibberize() override { setServerAccount({}); }

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;

    static Error serverNotConfiguredErrorInAction(ZKPublishSubscribeAction* action);
    static Error serverNotSetErrorInAction(ZKPublishSubscribeAction* action);

protected:
    // The account as held, without the saved-list check (for actions whose
    // account was given directly and never saved, as in tests).
    const Ref<ZKServerAccount>& heldServerAccount() const { return serverAccount_; }

private:
    Ref<ZKServerAccount> serverAccount_;
};

} // namespace zk
