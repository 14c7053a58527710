// The project's queue of publish and subscribe actions: passes that run the
// configured actions one after another, the single-action run, completion
// and cancelling, and the automatic refresh timer.

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <exception>

namespace zk {

const std::string ZKProjectPubSubActionsChangedNotificationName = "ZKProjectPubSubActionsChangedNotificationName";
const std::string ZKProjectCompletedPublishNotificationName = "ZKProjectCompletedPublishNotificationName";
const std::string ZKProjectCompletedUpdateSubscriptionsNotificationName =
    "ZKProjectCompletedUpdateSubscriptionsNotificationName";

namespace {

constexpr const char* CurrentlyActiveActionKey = "currentlyActiveAction";
constexpr const char* PublishingActionsKey = "publishingActions";

// What the WebDAV account check says for HTTP status 401.
constexpr const char* UnauthorizedReason =
    "The server denied access. Please check that your account details are correct and up-to-date.";

bool contains(const std::vector<Ref<ZKPublishSubscribeAction>>& list, const ZKPublishSubscribeAction* action)
{
    return std::any_of(list.begin(), list.end(), [action](const auto& a) { return a.get() == action; });
}

bool runsIn(const ZKPublishSubscribeAction& action, int32_t direction)
{
    return action.actionDirection() == direction || action.actionDirection() == ZKPublishAndSubscribeDirection;
}

} // namespace

// --- Configuration

void ZKProject::setPublishingActions(std::vector<Ref<ZKPublishSubscribeAction>> actions)
{
    willChangeValueForKey(PublishingActionsKey);
    publishingActions_ = std::move(actions);
    didChangeValueForKey(PublishingActionsKey);
}

void ZKProject::addAction(const Ref<ZKPublishSubscribeAction>& action)
{
    if (!action)
        return;
    willChangeValueForKey(PublishingActionsKey);
    publishingActions_.push_back(action);
    NotificationCenter::defaultCenter().post(ZKProjectPubSubActionsChangedNotificationName, this);
    didChangeValueForKey(PublishingActionsKey);
    if (action->isSubscribeToServerDocument())
        if (Ref<ZKScenario> actual = actualScenario())
            actual->setIsTrackingChanges(true);
}

void ZKProject::removeAction(const Ref<ZKPublishSubscribeAction>& action)
{
    auto it = std::find(publishingActions_.begin(), publishingActions_.end(), action);
    if (it == publishingActions_.end())
        return;
    willChangeValueForKey(PublishingActionsKey);
    publishingActions_.erase(it);
    NotificationCenter::defaultCenter().post(ZKProjectPubSubActionsChangedNotificationName, this);
    didChangeValueForKey(PublishingActionsKey);
}

void ZKProject::setActions(std::vector<Ref<ZKPublishSubscribeAction>> actions, bool publishOnSave,
                           int64_t andSubscribeRefresh)
{
    Ref<ZKProject> self(this);
    if (UndoManager* undo = undoManager()) {
        undo->registerUndo(self, [self, old = publishingActions_, oldPublish = publishOnSave_,
                                  oldMinutes = subscribeRefreshMinutes_] {
            self->setActions(old, oldPublish, oldMinutes);
        });
        undo->setActionName(localizedString("Publishing Settings", "ZarvikModel"));
    }
    std::vector<Ref<ZKPublishSubscribeAction>> removed, added;
    for (const auto& a : publishingActions_)
        if (!contains(actions, a.get()))
            removed.push_back(a);
    for (const auto& a : actions)
        if (!contains(publishingActions_, a.get()))
            added.push_back(a);
    for (const auto& a : removed)
        a->removeFromProject();
    for (const auto& a : added)
        if (a->isSubscribeToServerDocument())
            if (Ref<ZKScenario> actual = actualScenario())
                actual->setIsTrackingChanges(true);
    setPublishingActions(std::move(actions));
    setPublishOnSave(publishOnSave);
    setSubscribeRefreshMinutes(andSubscribeRefresh);
    for (const auto& a : added) {
        a->setProject(this);
        a->addedToProject();
    }
    NotificationCenter::defaultCenter().post(ZKProjectPubSubActionsChangedNotificationName, this);
}

void ZKProject::setSubscribeRefreshMinutes(int64_t minutes)
{
    subscribeRefreshMinutes_ = minutes;
    armRefreshTimer();
}

void ZKProject::armRefreshTimer()
{
    if (refreshTimer_) {
        RunLoop::main().cancelTimer(refreshTimer_);
        refreshTimer_ = 0;
    }
    // Negative minutes are as good as none: no timer that fires at once.
    refreshTimerInterval_ = 0;
    if (subscribeRefreshMinutes_ <= 0)
        return;
    refreshTimerInterval_ = double(subscribeRefreshMinutes_) * 60.0;
    Weak<ZKProject> weak(this);
    refreshTimer_ = RunLoop::main().scheduleTimer(refreshTimerInterval_, [weak] {
        if (Ref<ZKProject> self = weak.lock()) {
            self->refreshTimer_ = 0;
            self->refreshTimerInterval_ = 0;
            self->performAutoUpdateSubscriptions();
        }
    });
}


// --- Queries

Ref<ZKPublishSubscribeAction> ZKProject::currentlyActiveAction() const
{
    return remainingActions_.empty() ? nullptr : remainingActions_.front();
}

bool ZKProject::hasActivePublishActions() const
{
    return std::any_of(publishingActions_.begin(), publishingActions_.end(),
                       [](const auto& a) { return a->active() && runsIn(*a, ZKPublishDirection); });
}

bool ZKProject::hasActiveSubscribeActions() const
{
    return std::any_of(publishingActions_.begin(), publishingActions_.end(),
                       [](const auto& a) { return a->active() && runsIn(*a, ZKSubscribeDirection); });
}

Ref<ZKPublishSubscribeAction> ZKProject::serverDocumentSubscriptionAction() const
{
    for (const auto& a : publishingActions_)
        if (a->isSubscribeToServerDocument())
            return a;
    return nullptr;
}

std::optional<std::string> ZKProject::pubSubDirectionString() const
{
    switch (currentDirection_) {
    case ZKPublishDirection:
        return localizedString("publishing", "ZarvikModel");
    case ZKSubscribeDirection:
        return localizedString("refreshing", "ZarvikModel");
    case ZKPublishAndSubscribeDirection:
        return localizedString("syncing", "ZarvikModel");
    default:
        return std::nullopt;
    }
}

// --- Running

bool ZKProject::startPassIfAllowed(PublishHandler& handler)
{
    if (document_ && document_->isEditable())
        return true;
    // The caller may be a save waiting for the pass; tell it that nothing ran
    // rather than leaving it waiting for ever.
    if (handler)
        handler(*this, Error(ZKPublishSubscribeActionErrorDomain, ZKPublishActionNotConfiguredError,
                             localizedString("The document cannot be published or refreshed now.", "ZarvikModel")));
    return false;
}

void ZKProject::publishWithCompletionHandler(PublishHandler handler)
{
    if (!startPassIfAllowed(handler))
        return;
    publishHandler_ = std::move(handler);
    performActionsOfType(ZKPublishDirection);
}

void ZKProject::updateSubscriptionsWithCompletionHandler(PublishHandler handler)
{
    if (!startPassIfAllowed(handler))
        return;
    publishHandler_ = std::move(handler);
    performActionsOfType(ZKSubscribeDirection);
}

void ZKProject::performActionsOfType(int32_t type)
{
    willChangeValueForKey(CurrentlyActiveActionKey);
    for (const auto& a : publishingActions_) {
        if (a->active() && !contains(remainingActions_, a.get()) && runsIn(*a, type))
            remainingActions_.push_back(a);
        else
            a->setLastError(std::nullopt);
    }
    didChangeValueForKey(CurrentlyActiveActionKey);
    if (Ref<ZKScenario> actual = actualScenario()) {
        actual->setDelayAutoleveling(true);
        actual->changeTrackingMark();
        delayingLeveling_ = true;
    }
    currentDirection_ = type;
    performNextRemainingAction();
}

void ZKProject::performSingleAction(const Ref<ZKPublishSubscribeAction>& action, int32_t inDirection,
                                    PublishHandler handler)
{
    if (!action)
        return;
    willChangeValueForKey(CurrentlyActiveActionKey);
    remainingActions_.push_back(action);
    didChangeValueForKey(CurrentlyActiveActionKey);
    // The edits so far become a change set of their own, as in a full pass:
    // otherwise a publish of this action alone would find nothing new in the
    // change log and report success without sending them.
    if (Ref<ZKScenario> actual = actualScenario())
        actual->changeTrackingMark();
    currentDirection_ = inDirection;
    publishHandler_ = std::move(handler);
    performNextRemainingAction();
}

void ZKProject::performNextRemainingAction()
{
    // A completion that arrives while an action is being started (an action
    // that finishes synchronously) runs the next action from here, not
    // recursively, so a long queue of quick actions does not deepen the
    // stack.
    if (runningNext_) {
        runAgain_ = true;
        return;
    }
    runningNext_ = true;
    do {
        runAgain_ = false;
        if (remainingActions_.empty()) {
            finishPass();
            break;
        }
        Ref<ZKPublishSubscribeAction> action = remainingActions_.front();
        action->setDelegate(this);
        try {
            if (currentDirection_ != ZKPublishDirection)
                action->performUpdate();
            else
                action->performPublish();
        } catch (const std::exception& exception) {
            actionCompletedWithError(*action, Error(ZKPublishSubscribeActionErrorDomain,
                                                    ZKPublishActionExceptionError, exception.what()));
        } catch (...) {
            actionCompletedWithError(*action, Error(ZKPublishSubscribeActionErrorDomain,
                                                    ZKPublishActionExceptionError, "Unknown exception"));
        }
    } while (runAgain_);
    runningNext_ = false;
}

void ZKProject::finishPass()
{
    Ref<ZKProject> keepAlive(this);
    if (delayingLeveling_) {
        delayingLeveling_ = false;
        if (Ref<ZKScenario> actual = actualScenario()) {
            // Releasing the delay levels once for the requests that a
            // refresh made meanwhile.
            actual->changeTrackingMark();
            actual->setDelayAutoleveling(false);
        }
    }
    if (currentDirection_ != ZKPublishDirection)
        armRefreshTimer();
    if (PublishHandler handler = std::exchange(publishHandler_, nullptr))
        handler(*this, std::nullopt);
    NotificationCenter::defaultCenter().post(currentDirection_ == ZKSubscribeDirection
                                                 ? ZKProjectCompletedUpdateSubscriptionsNotificationName
                                                 : ZKProjectCompletedPublishNotificationName,
                                             this);
}

void ZKProject::actionCompletedWithError(ZKPublishSubscribeAction& action, const std::optional<Error>& error)
{
    // Only the running action may finish the head of the queue: a late
    // completion (after a cancel, or from an action no longer queued) would
    // otherwise remove the next action and give it a foreign error.
    if (remainingActions_.empty() || remainingActions_.front().get() != &action) {
        logWarning("Ignoring a completion from an action that is not running: " + action.className());
        return;
    }
    std::optional<Error> reported = error;
    if (error && error->domain == "org.w3.http" && error->code == 401) {
        Error replaced(ZKPublishSubscribeActionErrorDomain, ZKPublishActionAccountRefusedError,
                       localizedString(UnauthorizedReason, "ZarvikModel"));
        replaced.userInfo[ZKFailureReasonErrorKey] = replaced.localizedDescription;
        replaced.userInfo[ZKUnderlyingErrorDomainKey] = error->domain;
        replaced.userInfo[ZKUnderlyingErrorCodeKey] = std::to_string(error->code);
        replaced.userInfo[ZKUnderlyingErrorDescriptionKey] = error->localizedDescription;
        reported = std::move(replaced);
    }
    Ref<ZKPublishSubscribeAction> finished = remainingActions_.front();
    finished->setLastError(std::move(reported));
    finished->setDelegate(nullptr);
    willChangeValueForKey(CurrentlyActiveActionKey);
    remainingActions_.erase(remainingActions_.begin());
    didChangeValueForKey(CurrentlyActiveActionKey);
    performNextRemainingAction();
}

void ZKProject::actionChangedEditControls(ZKPublishSubscribeAction&)
{
    ZK_NOT_REACHED();
}

void ZKProject::cancelPendingActions()
{
    willChangeValueForKey(CurrentlyActiveActionKey);
    if (remainingActions_.size() > 1)
        remainingActions_.erase(remainingActions_.begin() + 1, remainingActions_.end());
    didChangeValueForKey(CurrentlyActiveActionKey);
}

void ZKProject::performAutoUpdateSubscriptions()
{
    if (!document_ || delayUpdatesCount_ > 0 || !remainingActions_.empty())
        return;
    updateSubscriptionsWithCompletionHandler([](ZKProject&, const std::optional<Error>&) {});
}

void ZKProject::invalidatePublishing()
{
    if (Ref<ZKPublishSubscribeAction> running = currentlyActiveAction())
        running->cancel();
    remainingActions_.clear();
    for (const auto& a : publishingActions_)
        a->invalidateProject();
    if (refreshTimer_) {
        RunLoop::main().cancelTimer(refreshTimer_);
        refreshTimer_ = 0;
        refreshTimerInterval_ = 0;
    }
    publishHandler_ = nullptr;
}

} // namespace zk
