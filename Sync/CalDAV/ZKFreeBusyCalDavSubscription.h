#pragma once
// Brings the busy times a CalDAV server knows for people into the plan as
// time off of the resources that are those people. For each paired
// resource that is not switched off, the server is asked for free/busy
// information in windows of at most 30 days, from now (or the plan's start)
// to the plan's end (clipped to 330 days ahead); each busy period becomes
// "Busy" events, on the days the resource normally works, in a calendar of
// the resource's schedule named after the server's address. The first
// window of each refresh replaces what an earlier refresh left.
//
// One request at a time; every refresh reports to the delegate once (a
// failed login or a free/busy question the server cannot answer with its
// error). Main thread only.

#include "Sync/CalDAV/ZKCalDavPrincipalAction.h"

#include <vector>

namespace zk {

class ZKCalendar;
class ZKDateTime;
class ZKResource;

class ZKFreeBusyCalDavSubscription : public ZKCalDavPrincipalAction {
public:
    static constexpr int64_t windowDays = 30;
    static constexpr int64_t horizonDays = 330;

    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    static bool typeSingleton() { return false; }
    static const char* accountCapabilityRequired() { return ZKCapabilityCalDAVFreebusy; }
    std::string className() const override { return "ZKFreeBusyCalDavSubscription"; }
    std::string title() const override;
    std::string briefDescription() const override;
    int32_t actionDirection() const override { return ZKSubscribeDirection; }

    void performUpdate() override;
    void cancel() override;
    void removeFromProject() override;

    // The resource's calendar of this server's busy times; made when asked
    // to and missing.
    Ref<ZKCalendar> busyCalendarForResource(const ZKResource& resource, bool make) const;
    const std::vector<Ref<ZKResource>>& resourceQueue() const { return resourceQueue_; }

    // The clock of the windows (tests set a fixed one).
    void setNow(std::function<SystemDate()> now) { now_ = std::move(now); }

    // --- Principal answers
    void calDavPrincipalLoggedInWithError(VCDDavPrincipal& principal, const std::optional<Error>& error) override;
    void calDavPrincipalDidReceiveFreebusy(VCDDavPrincipal& principal, const std::vector<VCDFreebusyPeriod>& periods,
                                           const Ref<Object>& context) override;
    void calDavPrincipalFreebusyFailed(VCDDavPrincipal& principal, const Error& error,
                                       const Ref<Object>& context) override;

private:
    void updateQueue();
    void report(const std::optional<Error>& error);

    std::vector<Ref<ZKResource>> resourceQueue_;
    Ref<ZKDateTime> lastQueriedEndDate_;
    bool initialQueryForThisResource_ = false;
    bool refreshing_ = false;
    std::function<SystemDate()> now_;
};

} // namespace zk
