#pragma once
// Keeps the tasks of one scenario in step with one synching calendar: a
// publish sends every matching task that is new, changed or no longer
// wanted; a refresh applies the items changed on the calendar to their
// tasks.
//
// A task is one item (an event, or a to-do when asked), named
// "<scenario UUID>_<task id>", which is also its UID. Between runs the
// converter remembers per task its item's name, version, last SEQUENCE and
// the task's start when last sent; cacheContents() is that memory as a
// property list, which the owning action stores with the plan, so a later
// run sends only what changed.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"
#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zk {

class ZKResource;
class ZKScenario;
class ZKServerAccount;
class ZKTask;
class ZKTasksToCalDav;

// User defaults: put the project's (the group's) title in front of each
// summary, joined by " : ".
inline constexpr const char* ZKCalendarPubIncludeProjectName = "CalendarPubIncludeProjectName";
inline constexpr const char* ZKCalendarPubIncludeGroupName = "CalendarPubIncludeGroupName";

class ZKTasksToCalDavDelegate {
public:
    // Once at the end of each publish or refresh.
    virtual void tasksToCalDavCompleted(ZKTasksToCalDav& converter, const std::optional<Error>& error) = 0;
    // An item the cache does not know, and the task its name points at (or
    // null): the task to pair it with, or null to leave the item.
    virtual Ref<ZKTask> newObjectMatchingTask(ZKTasksToCalDav&, const Ref<ZKTask>&) { return {}; }
    virtual void deletedTask(ZKTasksToCalDav&, const Ref<ZKTask>&) {}
    virtual std::optional<std::string> urnForOrganizer(ZKTasksToCalDav&) { return std::nullopt; }
    virtual std::optional<std::string> pairedURNForResource(ZKTasksToCalDav&, ZKResource&) { return std::nullopt; }
    virtual Ref<ZKResource> pairedResourceForURN(ZKTasksToCalDav&, const std::string&) { return {}; }
    // The account whose user name and password answer the server.
    virtual Ref<ZKServerAccount> accountForChallenge() { return {}; }

protected:
    ~ZKTasksToCalDavDelegate() = default;
};

class ZKTasksToCalDav : public Object, public VCDSynchingCalendarDelegate {
public:
    using TaskPredicate = std::function<bool(const ZKTask&)>;

    ZKTasksToCalDav();
    explicit ZKTasksToCalDav(const std::optional<ValueDictionary>& cacheContents);
    ~ZKTasksToCalDav();

    ValueDictionary cacheContents();

    void setCalendar(Ref<VCDSynchingCalendar> calendar);
    const Ref<VCDSynchingCalendar>& calendar() const { return calendar_; }
    void setDelegate(ZKTasksToCalDavDelegate* delegate) { delegate_ = delegate; }
    Ref<ZKScenario> scenario() const { return scenario_.lock(); }
    const std::optional<SystemDate>& lastSyncTime() const { return lastSyncTime_; }
    void setLastSyncTime(std::optional<SystemDate> date) { lastSyncTime_ = date; }
    bool writeAsToDo() const { return writeAsToDo_; }
    void setWriteAsToDo(bool toDo) { writeAsToDo_ = toDo; }
    bool includeProjectName() const { return includeProjectName_; }
    void setIncludeProjectName(bool on) { includeProjectName_ = on; }
    bool includeGroupName() const { return includeGroupName_; }
    void setIncludeGroupName(bool on) { includeGroupName_ = on; }
    // Which tasks are published; none restores "not a group".
    void setTaskMatchPredicate(TaskPredicate predicate);
    std::set<std::string> allCalDavNames() const;
    const std::map<std::string, std::string>& taskIDToCalDavName() const { return names_; }
    const std::map<std::string, std::string>& taskIDToSequence() const { return sequences_; }

    void publishFromScenario(const Ref<ZKScenario>& scenario);
    void subscribeToScenario(const Ref<ZKScenario>& scenario);
    void cancel();

    // --- One task as an item, and an item applied to a task
    Data icsEventForTask(ZKTask& task, const std::string& uid, const std::string& sequence);
    Data icsTodoForTask(ZKTask& task, const std::string& uid, const std::string& sequence);
    void updateTaskFromCalObject(ZKTask& task, VCDCalObject& item);

    // --- Synching-calendar delegate
    std::optional<SystemDate> synchingCalendarEarliestDate(VCDSynchingCalendar&) override;
    std::optional<SystemDate> synchingCalendarLatestDate(VCDSynchingCalendar&) override;
    std::optional<Data> icsDataForObject(VCDSynchingCalendar&, const std::string& object) override;
    std::optional<std::string> uniqueNameForObject(VCDSynchingCalendar&, const std::string& object) override;
    void setUniqueNameForObject(VCDSynchingCalendar&, const std::string& name, const std::string& object) override;
    std::optional<std::string> versionStringForObject(VCDSynchingCalendar&, const std::string& object) override;
    void didInsert(VCDSynchingCalendar&, const std::string& object, const std::string& version) override;
    void didUpdate(VCDSynchingCalendar&, const std::string& object, const std::string& version) override;
    void didDelete(VCDSynchingCalendar&, const std::string& object) override;
    void failedSavingObject(VCDSynchingCalendar&, const std::string& object, const Error& error) override;
    void completedSave(VCDSynchingCalendar&) override;
    std::optional<std::string> newObjectNamed(VCDSynchingCalendar&, const std::string& name,
                                              const std::string& version, VCDCalObject& data) override;
    void updateForObject(VCDSynchingCalendar&, const std::string& object, const std::string& version,
                         VCDCalObject& data) override;
    void deletionForObject(VCDSynchingCalendar&, const std::string& object) override;
    void completedFetchExternalChanges(VCDSynchingCalendar&, const std::optional<Error>& error) override;
    std::optional<URLCredential> credentialForChallenge(VCDSynchingCalendar&) override;

private:
    SystemDate commonForTask(ZKTask& task, VCDMutableCalObject& ics, const std::string& uid,
                             const std::string& sequence);
    std::string summaryForTask(ZKTask& task) const;
    std::string titleFromSummary(const std::string& summary) const;
    void setTaskFromEvent(ZKTask& task, VCDCalObject& item);
    void setTaskFromToDo(ZKTask& task, VCDCalObject& item);
    Ref<ZKTask> taskForKey(const std::string& key) const;
    void rememberStart(const std::string& key, ZKTask& task);
    bool hasChangesSinceLastSync(ZKTask& task) const;
    void report(const std::optional<Error>& error);

    std::map<std::string, std::string> names_;
    std::map<std::string, std::string> versions_;
    std::map<std::string, std::string> sequences_;
    std::map<std::string, double> startDates_;
    std::optional<SystemDate> lastSyncTime_;
    std::optional<std::string> calendarCachingString_;
    std::optional<Error> saveError_;
    TaskPredicate taskMatchPredicate_;
    Ref<VCDSynchingCalendar> calendar_;
    Weak<ZKScenario> scenario_;
    ZKTasksToCalDavDelegate* delegate_ = nullptr;
    bool writeAsToDo_ = false;
    bool includeProjectName_ = false;
    bool includeGroupName_ = false;
};

} // namespace zk
