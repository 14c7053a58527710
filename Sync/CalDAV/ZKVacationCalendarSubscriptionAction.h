#pragma once
// A plan's subscription to a calendar kept elsewhere as the time off (or
// the overtime) of one resource, or of the whole project. Each refresh
// reads every event of the remote calendar and rebuilds from them one
// calendar of the owner's schedule, named with the action's UUID, inside
// one schedule change.
//
// The base of the web calendar subscription; subclasses supply the remote
// calendar. Main thread only.

#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zk {

class ZKCalendar;
class ZKCalendarEvent;
class ZKResource;
class ZKScenario;
class ZKSchedule;

// Actions that write items into a calendar name it and the items, so that
// a subscription to the same calendar leaves those items out.
class VacationCalendarExclusionProtocol {
public:
    virtual Ref<VCDSynchingCalendar> exclusionCalendar() = 0;
    virtual std::optional<std::set<std::string>> exclusionEventSet() = 0;

protected:
    ~VacationCalendarExclusionProtocol() = default;
};

class ZKVacationCalendarSubscriptionAction : public ZKPublishSubscribeAction, public VCDSynchingCalendarDelegate {
public:
    ~ZKVacationCalendarSubscriptionAction() override;

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;
    int32_t actionDirection() const override { return ZKSubscribeDirection; }
    bool isFullyConfigured() const override;

    Ref<ZKScenario> scenario() const;
    // The owner: a resource of the actual scenario, or none for the project.
    Ref<ZKResource> resource() const;
    void setResource(const Ref<ZKResource>& resource);
    int64_t resourceId() const { return resourceId_; }
    Ref<ZKSchedule> schedule() const;
    bool isOvertime() const { return isOvertime_; }
    void setIsOvertime(bool overtime);
    // The leaf resources that are not material.
    std::vector<Ref<ZKResource>> resourceInfo() const;
    Ref<ZKCalendar> modelCalendarIfExists() const;

    virtual Ref<VCDSynchingCalendar> remoteCalendar() const { return remoteCalendar_; }
    void setRemoteCalendar(Ref<VCDSynchingCalendar> calendar) const;

    void performUpdate() override;
    void cancel() override;
    void removeFromProject() override;

    // --- Synching-calendar delegate
    std::optional<SystemDate> synchingCalendarEarliestDate(VCDSynchingCalendar&) override;
    std::optional<SystemDate> synchingCalendarLatestDate(VCDSynchingCalendar&) override;
    void beganFetchExternalChanges(VCDSynchingCalendar&) override;
    std::optional<std::string> newObjectNamed(VCDSynchingCalendar&, const std::string& name,
                                              const std::string& version, VCDCalObject& data) override;
    void updateForObject(VCDSynchingCalendar&, const std::string& object, const std::string& version,
                         VCDCalObject& data) override;
    void deletionForObject(VCDSynchingCalendar&, const std::string&) override {}
    void completedFetchExternalChanges(VCDSynchingCalendar&, const std::optional<Error>& error) override;
    // A subscription writes nothing.
    std::optional<Data> icsDataForObject(VCDSynchingCalendar&, const std::string&) override;
    std::optional<std::string> uniqueNameForObject(VCDSynchingCalendar&, const std::string& object) override;
    void setUniqueNameForObject(VCDSynchingCalendar&, const std::string&, const std::string&) override {}
    std::optional<std::string> versionStringForObject(VCDSynchingCalendar&, const std::string&) override;
    void didInsert(VCDSynchingCalendar&, const std::string&, const std::string&) override {}
    void didUpdate(VCDSynchingCalendar&, const std::string&, const std::string&) override {}
    void didDelete(VCDSynchingCalendar&, const std::string&) override {}
    void failedSavingObject(VCDSynchingCalendar&, const std::string&, const Error&) override {}
    void completedSave(VCDSynchingCalendar&) override {}

protected:
    // The event's lines read into it; start and end are set when the reader
    // gave them (always for a new event).
    void readEvent(ZKCalendarEvent& event, VCDCalObject& data, bool newEvent);
    void report(const std::optional<Error>& error);

private:
    Ref<ZKCalendar> findModelCalendar() const;

    int64_t resourceId_ = 0;
    Ref<ZKCalendar> modelCalendar_;
    mutable Ref<VCDSynchingCalendar> remoteCalendar_;
    bool isOvertime_ = false;
    bool refreshing_ = false;
    std::optional<std::set<std::string>> ignoreEventNames_;
    std::map<std::string, Ref<ZKCalendarEvent>> events_;
};

// Time off from an iCalendar file at a web address ("webcal:" addresses
// are read over http).
class ZKURLCalendarSubscriptionAction : public ZKVacationCalendarSubscriptionAction {
public:
    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    std::string className() const override { return "ZKURLCalendarSubscriptionAction"; }
    std::string title() const override;

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;

    const std::optional<std::string>& url() const { return url_; }
    std::optional<std::string> calendarURLString() const;
    // None leaves the address as it is.
    void setCalendarURLString(const std::optional<std::string>& text);
    // Made on demand; a new one for every change of address.
    Ref<VCDSynchingCalendar> remoteCalendar() const override;

private:
    std::optional<std::string> url_;
};

} // namespace zk
