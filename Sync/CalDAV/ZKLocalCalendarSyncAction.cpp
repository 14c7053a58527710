#include "Sync/CalDAV/ZKLocalCalendarSyncAction.h"

#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringTable.h"
#include "Sync/CalDAV/ZKTaskFilterSettings.h"
#include "Sync/SyncText.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"

namespace zk {

ZKLocalCalendarSyncAction::ZKLocalCalendarSyncAction() = default;

ZKLocalCalendarSyncAction::~ZKLocalCalendarSyncAction()
{
    if (worker_)
        worker_->setDelegate(nullptr);
}

void ZKLocalCalendarSyncAction::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKLocalCalendarSyncAction>();
}

std::string ZKLocalCalendarSyncAction::typeTitle()
{
    return syncText("tasks to/from Apple Calendar events");
}

std::string ZKLocalCalendarSyncAction::typeCategory()
{
    return syncText("Sync");
}

std::string ZKLocalCalendarSyncAction::title() const
{
    return syncText("Sync tasks to/from Apple Calendar events");
}

// --- Calendars

std::vector<Ref<VCDLocalCalendar>> ZKLocalCalendarSyncAction::localCalendars()
{
    if (!calendarsObservation_) {
        Weak<ZKLocalCalendarSyncAction> weak(this);
        calendarsObservation_ = NotificationObservation(NotificationCenter::defaultCenter(),
                                                        VCDLocalCalendarsDidChangeNotification, nullptr,
                                                        [weak](const Notification&) {
                                                            auto self = weak.lock();
                                                            if (self && self->calendarsChanged_)
                                                                self->calendarsChanged_();
                                                        });
    }
    std::vector<Ref<VCDLocalCalendar>> writable;
    for (const auto& calendar : VCDLocalCalendar::localCalendars())
        if (!calendar->isImmutable() && calendar->allowsContentModifications())
            writable.push_back(calendar);
    return writable;
}

Ref<VCDLocalCalendar> ZKLocalCalendarSyncAction::localCalendar()
{
    for (const auto& calendar : localCalendars())
        if (localCalendarUID_ && calendar->calendarIdentifier() == *localCalendarUID_)
            return calendar;
    return nullptr;
}

void ZKLocalCalendarSyncAction::setLocalCalendar(const Ref<VCDLocalCalendar>& calendar)
{
    setLocalCalendarUID(calendar ? std::optional<std::string>(calendar->calendarIdentifier()) : std::nullopt);
}

// --- Settings

ValueDictionary ZKLocalCalendarSyncAction::propertyList()
{
    ValueDictionary list = ZKPublishSubscribeAction::propertyList();
    writeTaskFilterSettings(list, taskFilter_, customFilter_);
    if (localCalendarUID_)
        list.insert_or_assign("localCalendarUID", Value(*localCalendarUID_));
    return list;
}

void ZKLocalCalendarSyncAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKPublishSubscribeAction::setPropertyList(propertyList);
    if (!propertyList)
        return;
    readTaskFilterSettings(*propertyList, project(), taskFilter_, customFilter_);
    auto found = propertyList->find("localCalendarUID");
    setLocalCalendarUID(found != propertyList->end() && found->second.isString()
                            ? std::optional(found->second.stringValue())
                            : std::nullopt);
}

// --- Cache

std::optional<Data> ZKLocalCalendarSyncAction::cachedData() const
{
    if (!worker_)
        return std::nullopt;
    return xmlPropertyListData(Value(worker_->cacheContents()), nullptr);
}

void ZKLocalCalendarSyncAction::loadCachedData(const Data& data)
{
    std::optional<Value> contents = propertyListFromData(data, nullptr);
    if (worker_)
        worker_->setDelegate(nullptr);
    worker_ = make<ZKTasksToCalDav>(contents && contents->isDictionary() ? std::optional(contents->dictionaryValue())
                                                                         : std::nullopt);
}

// --- Running

void ZKLocalCalendarSyncAction::report(const std::optional<Error>& error)
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, error);
}

void ZKLocalCalendarSyncAction::run(bool updating)
{
    updating_ = updating;
    Ref<VCDLocalCalendar> calendar =
        localCalendarUID_ ? VCDLocalCalendar::calendarWithIdentifier(*localCalendarUID_) : nullptr;
    ZKProject* plan = project();
    if (!calendar || !plan || !plan->actualScenario()) {
        report(notConfiguredErrorInAction(this));
        return;
    }
    if (!worker_)
        worker_ = make<ZKTasksToCalDav>();
    worker_->setDelegate(this);
    worker_->setCalendar(calendar);
    if (taskFilter_ && taskFilter_->predicate()) {
        Ref<Predicate> predicate = taskFilter_->predicate();
        worker_->setTaskMatchPredicate([predicate](const ZKTask& task) { return predicate->evaluateWithObject(task); });
    } else {
        worker_->setTaskMatchPredicate(nullptr);
    }
    if (updating_) {
        worker_->subscribeToScenario(plan->actualScenario());
        return;
    }
    worker_->publishFromScenario(plan->actualScenario());
    // The cache changed with the publish and goes with the plan.
    if (ZKWebDAVSyncDelegate* delegate = ZKWebDAVChangeSyncAction::syncDelegate())
        delegate->markDocumentChanged(*plan);
}

void ZKLocalCalendarSyncAction::cancel()
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->cancelPendingActions();
    if (worker_)
        worker_->cancel();
    report(std::nullopt);
}

void ZKLocalCalendarSyncAction::tasksToCalDavCompleted(ZKTasksToCalDav&, const std::optional<Error>& error)
{
    Ref<ZKLocalCalendarSyncAction> keepAlive(this);
    report(error);
    setLastUpdatedDate(SystemDate::now());
}

// --- Exclusion

Ref<VCDSynchingCalendar> ZKLocalCalendarSyncAction::exclusionCalendar()
{
    if (!localCalendarUID_ || !VCDLocalCalendar::isValidIdentifier(*localCalendarUID_))
        return nullptr;
    return make<VCDLocalCalendar>(*localCalendarUID_);
}

std::optional<std::set<std::string>> ZKLocalCalendarSyncAction::exclusionEventSet()
{
    if (!worker_)
        return std::nullopt;
    return worker_->allCalDavNames();
}

} // namespace zk
