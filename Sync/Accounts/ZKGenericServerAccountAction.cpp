#include "Sync/Accounts/ZKGenericServerAccountAction.h"

namespace zk {

Ref<ZKServerAccount> ZKGenericServerAccountAction::serverAccount()
{
    if (serverAccount_ && !serverAccount_->isValidAccount())
        serverAccount_ = {};
    return serverAccount_;
}

void ZKGenericServerAccountAction::setServerAccount(Ref<ZKServerAccount> account)
{
    if (account.get() != serverAccount_.get())
        setLastUpdatedDate(std::nullopt);
    serverAccount_ = std::move(account);
}

bool ZKGenericServerAccountAction::isResolvable() const
{
    return serverAccount_ && serverAccount_->isValidAccount() && ZKPublishSubscribeAction::isResolvable();
}

ValueDictionary ZKGenericServerAccountAction::propertyList()
{
    ValueDictionary list = ZKPublishSubscribeAction::propertyList();
    if (serverAccount_) {
        list["serverAccount"] = serverAccount_->uuid();
        if (auto url = serverAccount_->referenceURL())
            list["serverURL"] = *url;
    }
    return list;
}

void ZKGenericServerAccountAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKPublishSubscribeAction::setPropertyList(propertyList);
    if (!propertyList)
        return;
    Ref<ZKServerAccount> account;
    if (auto uuid = propertyList->find("serverAccount"); uuid != propertyList->end())
        account = ZKServerAccount::accountWithUUID(uuid->second.stringValue());
    if (!account)
        if (auto url = propertyList->find("serverURL"); url != propertyList->end())
            account = ZKServerAccount::accountWithURL(url->second.stringValue());
    serverAccount_ = account;
}

Error ZKGenericServerAccountAction::serverNotConfiguredErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionAccountRefusedError,
                         "The server denied access. Please check that your account details are correct and up-to-date.");
}

Error ZKGenericServerAccountAction::serverNotSetErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionNoServerAccountError,
                         "The server account for this action is not set or couldn't be found.");
}

} // namespace zk
