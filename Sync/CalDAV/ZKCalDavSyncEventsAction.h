#pragma once
// Keeps the tasks of a plan in step with one calendar on a CalDAV server:
// a publish writes the matching tasks as events, a refresh applies the
// events edited on the server to their tasks. Each run first logs in to
// the account's CalDAV address (which checks the account's user name and
// password); the conversion and its cache belong to ZKTasksToCalDav, whose
// cache the action keeps with the plan as its cached data.
//
// Main thread only.

#include "Sync/Accounts/ZKGenericServerAccountAction.h"
#include "Sync/CalDAV/ZKTasksToCalDav.h"

#include <optional>
#include <string>

namespace zk {

class ZKFilter;

class ZKCalDavSyncEventsAction : public ZKGenericServerAccountAction, public ZKTasksToCalDavDelegate {
public:
    ZKCalDavSyncEventsAction();
    ~ZKCalDavSyncEventsAction() override;

    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    static const char* accountCapabilityRequired();
    std::string className() const override { return "ZKCalDavSyncEventsAction"; }
    std::string title() const override;
    int32_t actionDirection() const override { return ZKPublishAndSubscribeDirection; }
    bool isFullyConfigured() const override { return calendarURL_.has_value(); }

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;

    const std::optional<std::string>& calendarURL() const { return calendarURL_; }
    // A URL with another path drops the converter and its cache; one with
    // the same path (another host or scheme) keeps the old one.
    void setCalendarURL(const std::optional<std::string>& url);
    void setServerAccount(Ref<ZKServerAccount> account) override;
    const Ref<ZKFilter>& taskFilter() const { return taskFilter_; }
    void setTaskFilter(Ref<ZKFilter> filter) { taskFilter_ = std::move(filter); }
    const Ref<ZKFilter>& customFilter() const { return customFilter_; }
    const Ref<ZKTasksToCalDav>& worker() const { return worker_; }

    void performPublish() override;
    void performUpdate() override;
    void cancel() override;
    std::optional<Data> cachedData() const override;
    void loadCachedData(const Data& data) override;

    // --- Converter delegate
    void tasksToCalDavCompleted(ZKTasksToCalDav& converter, const std::optional<Error>& error) override;
    Ref<ZKServerAccount> accountForChallenge() override { return heldServerAccount(); }

private:
    void run(bool updating);
    void loggedIn(const std::optional<Error>& error);
    void report(const std::optional<Error>& error);

    std::optional<std::string> calendarURL_;
    Ref<ZKTasksToCalDav> worker_;
    Ref<ZKFilter> taskFilter_;
    Ref<ZKFilter> customFilter_;
    bool updating_ = false;
    uint64_t generation_ = 0;
};

} // namespace zk
