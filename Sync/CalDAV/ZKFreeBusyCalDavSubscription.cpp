#include "Sync/CalDAV/ZKFreeBusyCalDavSubscription.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/StringTable.h"
#include "Sync/SyncText.h"

namespace zk {

void ZKFreeBusyCalDavSubscription::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKFreeBusyCalDavSubscription>();
}

std::string ZKFreeBusyCalDavSubscription::typeTitle()
{
    return syncText("free/busy times from Calendar Server");
}

std::string ZKFreeBusyCalDavSubscription::typeCategory()
{
    return syncText("Subscribe");
}

std::string ZKFreeBusyCalDavSubscription::title() const
{
    return syncText("Get free/busy times from Calendar Server");
}

std::string ZKFreeBusyCalDavSubscription::briefDescription() const
{
    const Ref<ZKServerAccount>& account = heldServerAccount();
    return formatLocalized(syncText("%@: %@"),
                           {typeTitle(), account ? account->accountDescription() : syncText("(unset)")});
}

void ZKFreeBusyCalDavSubscription::report(const std::optional<Error>& error)
{
    refreshing_ = false;
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, error);
}

Ref<ZKCalendar> ZKFreeBusyCalDavSubscription::busyCalendarForResource(const ZKResource& resource, bool makeIt) const
{
    const Ref<ZKSchedule>& schedule = resource.schedule();
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!schedule || !account)
        return nullptr;
    const std::string name = account->serverAddress().value_or("");
    for (const auto& calendar : schedule->calendars())
        if (calendar->name() == name)
            return calendar;
    if (!makeIt)
        return nullptr;
    auto calendar = make<ZKCalendar>(schedule.get());
    calendar->setName(name);
    calendar->setIsEditable(false);
    calendar->setIsOvertime(false);
    schedule->addCalendar(calendar);
    return calendar;
}

void ZKFreeBusyCalDavSubscription::performUpdate()
{
    resourceQueue_.clear();
    ZKProject* plan = project();
    Ref<ZKScenario> actual = plan ? plan->actualScenario() : nullptr;
    if (actual && resourceIdToURNPairing()) {
        for (const auto& [identifier, urn] : *resourceIdToURNPairing()) {
            if (disabledResourceIds().contains(identifier))
                continue;
            int64_t number = 0;
            try {
                number = std::stoll(identifier);
            } catch (const std::exception&) {
                continue;
            }
            if (Ref<ZKResource> resource = actual->resourceWithIdentifier(number))
                resourceQueue_.push_back(resource);
        }
    }
    lastQueriedEndDate_ = nullptr;
    refreshing_ = true;
    if (principal() && !principal()->calendars().empty()) {
        updateQueue();
        return;
    }
    // Without a verified account no login starts and no answer would come:
    // the refresh ends here, so that the plan's queue hears of it.
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!account || !account->verified() || !account->URLForCapability(std::string(ZKCapabilityCalDAVEvents))) {
        report(serverNotConfiguredErrorInAction(this));
        return;
    }
    principalLogin();
}

void ZKFreeBusyCalDavSubscription::calDavPrincipalLoggedInWithError(VCDDavPrincipal& principal,
                                                                    const std::optional<Error>& error)
{
    Ref<ZKFreeBusyCalDavSubscription> keepAlive(this);
    ZKCalDavPrincipalAction::calDavPrincipalLoggedInWithError(principal, error);
    if (error) {
        report(error);
        setLastError(error);
        return;
    }
    updateQueue();
}

void ZKFreeBusyCalDavSubscription::updateQueue()
{
    for (;;) {
        if (resourceQueue_.empty()) {
            report(std::nullopt);
            return;
        }
        Ref<ZKResource> resource = resourceQueue_.back();
        Ref<ZKScenario> scenario = resource->scenario();
        Ref<ZKDateTime> start = scenario ? scenario->startDate() : nullptr;
        Ref<ZKDateTime> end = scenario ? scenario->endDate() : nullptr;
        std::optional<std::string> urn;
        if (resourceIdToURNPairing())
            if (auto found = resourceIdToURNPairing()->find(resourceIdentifier(*resource));
                found != resourceIdToURNPairing()->end())
                urn = found->second;
        if (!start || !end || !urn) {
            resourceQueue_.pop_back();
            lastQueriedEndDate_ = nullptr;
            continue;
        }
        Ref<ZKDateTime> windowStart = scenario->hasFixedEndDate() ? start->dateByAddingDays(-14) : start;
        Ref<ZKDateTime> windowEnd = scenario->hasFixedEndDate() ? end : end->dateByAddingDays(14);
        auto now = make<ZKDateTime>(now_ ? now_() : SystemDate::now());
        windowStart = ZKDateTime::laterDate(windowStart, now);
        windowEnd = ZKDateTime::earlierDate(windowEnd, now->dateByAddingDays(horizonDays));
        if (lastQueriedEndDate_ && lastQueriedEndDate_->compare(*windowEnd) >= 0) {
            resourceQueue_.pop_back();
            lastQueriedEndDate_ = nullptr;
            continue;
        }
        Ref<ZKDateTime> from = lastQueriedEndDate_ ? lastQueriedEndDate_ : windowStart;
        initialQueryForThisResource_ = !lastQueriedEndDate_;
        lastQueriedEndDate_ = ZKDateTime::earlierDate(from->dateByAddingDays(windowDays), windowEnd);
        principal()->requestFreebusyForPrincipalURN(*urn, from->nsDate(), lastQueriedEndDate_->nsDate(), resource);
        return;
    }
}

void ZKFreeBusyCalDavSubscription::calDavPrincipalDidReceiveFreebusy(VCDDavPrincipal&,
                                                                     const std::vector<VCDFreebusyPeriod>& periods,
                                                                     const Ref<Object>& context)
{
    auto resource = dynamicRefCast<ZKResource>(context);
    const Ref<ZKSchedule> schedule = resource ? resource->schedule() : nullptr;
    if (!schedule)
        return;
    schedule->beginScheduleChanges();
    Ref<ZKCalendar> calendar = busyCalendarForResource(*resource, true);
    if (initialQueryForThisResource_)
        calendar->removeAllEvents();
    const std::string busy = syncText("Busy");
    for (const auto& period : periods) {
        auto first = make<ZKDateTime>(period.start);
        auto last = make<ZKDateTime>(period.end);
        int weekday = int(first->weekday());
        for (int64_t day = first->dayNumber(); day <= last->dayNumber(); ++day) {
            const double from = day == first->dayNumber() ? first->timeOfDay() : 0;
            const double to = day == last->dayNumber() ? last->timeOfDay() : 86400;
            if (to > from && schedule->normallyHasHoursBetweenStart(from, to, weekday)) {
                auto event = make<ZKCalendarEvent>(calendar.get());
                event->setTitle(busy);
                event->setStart(make<ZKDateTime>(day, from));
                event->setEnd(make<ZKDateTime>(day, to));
                calendar->addEvent(event);
            }
            weekday = (weekday + 1) % 7;
        }
    }
    schedule->finishedScheduleChanges();
    if (refreshing_)
        updateQueue();
}

void ZKFreeBusyCalDavSubscription::calDavPrincipalFreebusyFailed(VCDDavPrincipal&, const Error& error,
                                                                 const Ref<Object>&)
{
    // The refresh cannot go on without the server's answers; it ends once,
    // with the reason.
    resourceQueue_.clear();
    lastQueriedEndDate_ = nullptr;
    if (!refreshing_)
        return;
    setLastError(error);
    report(error);
}

void ZKFreeBusyCalDavSubscription::cancel()
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->cancelPendingActions();
    resourceQueue_.clear();
    report(std::nullopt);
}

void ZKFreeBusyCalDavSubscription::removeFromProject()
{
    ZKProject* plan = project();
    Ref<ZKScenario> actual = plan ? plan->actualScenario() : nullptr;
    if (actual && resourceIdToURNPairing()) {
        for (const auto& [identifier, urn] : *resourceIdToURNPairing()) {
            if (disabledResourceIds().contains(identifier))
                continue;
            int64_t number = 0;
            try {
                number = std::stoll(identifier);
            } catch (const std::exception&) {
                continue;
            }
            Ref<ZKResource> resource = actual->resourceWithIdentifier(number);
            Ref<ZKCalendar> calendar = resource ? busyCalendarForResource(*resource, false) : nullptr;
            if (!calendar)
                continue;
            resource->schedule()->beginScheduleChanges();
            resource->schedule()->removeCalendar(calendar);
            resource->schedule()->finishedScheduleChanges();
        }
    }
    ZKCalDavPrincipalAction::removeFromProject();
}

} // namespace zk
