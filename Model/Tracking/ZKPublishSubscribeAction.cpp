#include "Model/Tracking/ZKPublishSubscribeAction.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/XMLIdentifier.h"

namespace zk {

ZKPublishSubscribeAction::ZKPublishSubscribeAction() = default;
ZKPublishSubscribeAction::~ZKPublishSubscribeAction() = default;

std::string ZKPublishSubscribeAction::typeCategory()
{
    return localizedModelText("General");
}

const std::string& ZKPublishSubscribeAction::uuid()
{
    if (!uuid_)
        uuid_ = VFXMLCreateID();
    return *uuid_;
}

ZKProject* ZKPublishSubscribeAction::project() const
{
    return project_.lock().get();
}

void ZKPublishSubscribeAction::setProject(ZKProject* project)
{
    project_ = project;
}

void ZKPublishSubscribeAction::setFilter(Ref<ZKFilter> filter)
{
    filter_ = std::move(filter);
}

ValueDictionary ZKPublishSubscribeAction::propertyList()
{
    ValueDictionary plist;
    plist["uuid"] = Value(uuid());
    plist["active"] = Value(active_ ? "YES" : "NO");
    plist["class"] = Value(className());
    if (lastUpdatedDate_)
        plist["last-updated"] = Value(*lastUpdatedDate_);
    return plist;
}

void ZKPublishSubscribeAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    if (!propertyList) {
        active_ = true;
        return;
    }
    const ValueDictionary& plist = *propertyList;
    auto uuid = plist.find("uuid");
    // Only a string can be an identifier; anything else reads as none (a
    // fresh one is made when asked).
    if (uuid != plist.end() && uuid->second.isString())
        uuid_ = uuid->second.stringValue();
    else
        uuid_.reset();
    auto active = plist.find("active");
    active_ = active != plist.end() && active->second.isString() && active->second.stringValue() == "YES";
    auto lastUpdated = plist.find("last-updated");
    if (lastUpdated != plist.end() && lastUpdated->second.isDate())
        lastUpdatedDate_ = lastUpdated->second.dateValue();
    else
        lastUpdatedDate_.reset();
}

std::string ZKPublishSubscribeAction::errorText() const
{
    if (lastError_)
        return localizedModelText("This action encountered an error. Open the action to review the error.");
    switch (actionDirection()) {
    case ZKPublishDirection:
        return localizedModelText("Publish only");
    case ZKSubscribeDirection:
        return localizedModelText("Refresh only");
    case ZKPublishAndSubscribeDirection:
        return localizedModelText("Publish and Refresh");
    default:
        return {};
    }
}

Ref<Color> ZKPublishSubscribeAction::errorTextColor() const
{
    if (lastError_)
        return Color::withRed(1, 0, 0);
    return Color::withWhite(0.4, 1);
}

// --- Errors

Error ZKPublishSubscribeAction::errorInAction(ZKPublishSubscribeAction* action, long code, const char* englishReason)
{
    const std::string reason = localizedModelText(englishReason);
    Error error(ZKPublishSubscribeActionErrorDomain, code, reason);
    error.userInfo[ZKFailureReasonErrorKey] = reason;
    if (action)
        error.userInfo[ZKPublishSubscribeActionError_ActionKey] = action->uuid();
    return error;
}

Error ZKPublishSubscribeAction::notConfiguredErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionNotConfiguredError, "Action not configured correctly.");
}

Error ZKPublishSubscribeAction::serverVersionHasChangedErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionServerVersionChangedError,
                         "Your Mac\u2019s copy of this project is out of date. Refresh the project before publishing "
                         "your changes.");
}

Error ZKPublishSubscribeAction::failedToAuthenticateErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionFailedToAuthenticateError,
                         "The server could not verify that you are authorized to access the document requested.  "
                         "Please verify your username and password and try again.");
}

Error ZKPublishSubscribeAction::serverFileMissingInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionServerFileMissingError,
                         "The document doesn't currently exist on the server.");
}

Error ZKPublishSubscribeAction::exportPathNotSetErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionExportPathNotSetError,
                         "The export location was not set. Please configure the action and choose a valid file "
                         "location.");
}

Error ZKPublishSubscribeAction::deprecatedPublishingMethodInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionDeprecatedError,
                         "This publishing action has been deprecated. Delete it and replace it with a new action.");
}

Error ZKPublishSubscribeAction::noEtagErrorInAction(ZKPublishSubscribeAction* action)
{
    return errorInAction(action, ZKPublishActionNoEtagError, "Server does not support required feature: ETags.");
}

// --- Rebuilding

Ref<ZKPublishSubscribeAction> ZKPublishSubscribeAction::actionWithProject(ZKProject* project,
                                                                          const ValueDictionary& properties)
{
    auto className = properties.find("class");
    if (className == properties.end() || !className->second.isString())
        return nullptr;
    Ref<ZKPublishSubscribeAction> action;
    if (Ref<ZKPublishSubscribeActionType> type =
            ZKPublishSubscribeActionType::typeForClassName(className->second.stringValue())) {
        action = type->newAction();
        if (!action)
            return nullptr;
    } else {
        action = make<ZKPlaceholderPublishSubscribeAction>();
    }
    action->setProject(project);
    action->setPropertyList(properties);
    return action;
}

// --- Placeholder

void ZKPlaceholderPublishSubscribeAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKPublishSubscribeAction::setPropertyList(propertyList);
    plist_ = propertyList.value_or(ValueDictionary{});
    setActive(false);
}

void ZKPlaceholderPublishSubscribeAction::completeUnconfigured()
{
    auto [keepAlive, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, notConfiguredErrorInAction(this));
}

} // namespace zk
