#pragma once
// Keeps the tasks of a plan in step with one calendar of the user's
// calendar store (VCDLocalCalendar), chosen by its identifier: the CalDAV
// event sync action without server or login. The converter and its cache
// stay when another calendar is chosen, so the next publish sends the new
// calendar only the tasks that changed.
//
// It names the items it wrote, so that a subscription of the same plan to
// the same calendar does not take the plan's own tasks for time off.
//
// Main thread only.

#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/NotificationObservation.h"
#include "Sync/CalDAV/VCDLocalCalendar.h"
#include "Sync/CalDAV/ZKTasksToCalDav.h"
#include "Sync/CalDAV/ZKVacationCalendarSubscriptionAction.h"

namespace zk {

class ZKFilter;

class ZKLocalCalendarSyncAction : public ZKPublishSubscribeAction,
                                  public ZKTasksToCalDavDelegate,
                                  public VacationCalendarExclusionProtocol {
public:
    ZKLocalCalendarSyncAction();
    ~ZKLocalCalendarSyncAction() override;

    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    std::string className() const override { return "ZKLocalCalendarSyncAction"; }
    std::string title() const override;
    int32_t actionDirection() const override { return ZKPublishAndSubscribeDirection; }
    bool isFullyConfigured() const override { return localCalendarUID_ && !localCalendarUID_->empty(); }

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;

    const std::optional<std::string>& localCalendarUID() const { return localCalendarUID_; }
    void setLocalCalendarUID(std::optional<std::string> identifier) { localCalendarUID_ = std::move(identifier); }
    // The store's calendars that may be written; the first call starts
    // watching the store's list, whose changes are passed on to
    // `setLocalCalendarsChangedHandler`'s block.
    std::vector<Ref<VCDLocalCalendar>> localCalendars();
    void setLocalCalendarsChangedHandler(std::function<void()> handler) { calendarsChanged_ = std::move(handler); }
    Ref<VCDLocalCalendar> localCalendar();
    void setLocalCalendar(const Ref<VCDLocalCalendar>& calendar);
    const Ref<ZKFilter>& taskFilter() const { return taskFilter_; }
    void setTaskFilter(Ref<ZKFilter> filter) { taskFilter_ = std::move(filter); }
    const Ref<ZKFilter>& customFilter() const { return customFilter_; }
    const Ref<ZKTasksToCalDav>& worker() const { return worker_; }

    void performPublish() override { run(false); }
    void performUpdate() override { run(true); }
    void cancel() override;
    std::optional<Data> cachedData() const override;
    void loadCachedData(const Data& data) override;

    // --- Converter delegate
    void tasksToCalDavCompleted(ZKTasksToCalDav& converter, const std::optional<Error>& error) override;
    Ref<ZKTask> newObjectMatchingTask(ZKTasksToCalDav&, const Ref<ZKTask>& task) override { return task; }

    // --- Exclusion
    Ref<VCDSynchingCalendar> exclusionCalendar() override;
    std::optional<std::set<std::string>> exclusionEventSet() override;

private:
    void run(bool updating);
    void report(const std::optional<Error>& error);

    std::optional<std::string> localCalendarUID_;
    Ref<ZKTasksToCalDav> worker_;
    Ref<ZKFilter> taskFilter_;
    Ref<ZKFilter> customFilter_;
    bool updating_ = false;
    NotificationObservation calendarsObservation_;
    std::function<void()> calendarsChanged_;
};

} // namespace zk
