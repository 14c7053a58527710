#pragma once
// A calendar kept in step with a set of the caller's objects, each object
// named by a key of the caller's choosing. Writing: the caller queues
// inserts, updates and deletes and saves them; the calendar asks its
// delegate for each object's item name, version and iCalendar data, and
// reports what it saved. Reading: the calendar reports the items that are
// new, changed or gone since the versions its delegate knows.
//
// Every delegate call arrives on the main thread. Each save ends in one
// completedSave, each fetch in one completedFetchExternalChanges, unless
// the calendar was cancelled first.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/Http/URLSession.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class VCDSynchingCalendar;

// Error domain of calendar requests; the code is the HTTP status.
inline constexpr const char* VCDDavConnectionErrorDomain = "VCDDavConnection";

class VCDSynchingCalendarDelegate {
public:
    // The window of dates whose items a fetch reports; none: no bound.
    virtual std::optional<SystemDate> synchingCalendarEarliestDate(VCDSynchingCalendar&) { return std::nullopt; }
    virtual std::optional<SystemDate> synchingCalendarLatestDate(VCDSynchingCalendar&) { return std::nullopt; }

    // --- Saving
    virtual std::optional<Data> icsDataForObject(VCDSynchingCalendar&, const std::string& object) = 0;
    virtual std::optional<std::string> uniqueNameForObject(VCDSynchingCalendar&, const std::string& object) = 0;
    virtual void setUniqueNameForObject(VCDSynchingCalendar&, const std::string& name, const std::string& object) = 0;
    virtual std::optional<std::string> versionStringForObject(VCDSynchingCalendar&, const std::string& object) = 0;
    virtual void didInsert(VCDSynchingCalendar&, const std::string& object, const std::string& version) = 0;
    virtual void didUpdate(VCDSynchingCalendar&, const std::string& object, const std::string& version) = 0;
    virtual void didDelete(VCDSynchingCalendar&, const std::string& object) = 0;
    virtual void failedSavingObject(VCDSynchingCalendar&, const std::string& object, const Error& error) = 0;
    virtual void completedSave(VCDSynchingCalendar&) = 0;

    // --- Fetching
    virtual void beganFetchExternalChanges(VCDSynchingCalendar&) {}
    // An item no known object stands for: the object that takes it up, or
    // none to leave it.
    virtual std::optional<std::string> newObjectNamed(VCDSynchingCalendar&, const std::string& name,
                                                      const std::string& version, VCDCalObject& data) = 0;
    virtual void updateForObject(VCDSynchingCalendar&, const std::string& object, const std::string& version,
                                 VCDCalObject& data) = 0;
    virtual void deletionForObject(VCDSynchingCalendar&, const std::string& object) = 0;
    virtual void completedFetchExternalChanges(VCDSynchingCalendar&, const std::optional<Error>& error) = 0;

    // The credential that answers the server's challenge, or none.
    virtual std::optional<URLCredential> credentialForChallenge(VCDSynchingCalendar&) { return std::nullopt; }

protected:
    ~VCDSynchingCalendarDelegate() = default;
};

class VCDSynchingCalendar : public Object {
public:
    VCDSynchingCalendar();
    ~VCDSynchingCalendar() override;

    void setDelegate(VCDSynchingCalendarDelegate* delegate) { delegate_ = delegate; }
    VCDSynchingCalendarDelegate* delegate() const { return delegate_; }
    // The objects the delegate knows; fetches report the others as new.
    void setObjects(std::optional<std::set<std::string>> objects) { objects_ = std::move(objects); }
    const std::optional<std::set<std::string>>& objects() const { return objects_; }
    // An opaque text naming the state the calendar was last seen in.
    const std::optional<std::string>& cachingString() const { return cachingString_; }
    void setCachingString(std::optional<std::string> text) { cachingString_ = std::move(text); }
    const std::optional<std::string>& calendarName() const { return calendarName_; }
    void setCalendarName(std::optional<std::string> name) { calendarName_ = std::move(name); }
    virtual bool isEqualToCalendar(const VCDSynchingCalendar& other) const = 0;
    // Requests still running are dropped; no delegate call follows.
    virtual void cancel();

    void insertObject(const std::string& object) { pending_.push_back({Change::Insert, object}); }
    void updateObject(const std::string& object) { pending_.push_back({Change::Update, object}); }
    void deleteObject(const std::string& object) { pending_.push_back({Change::Delete, object}); }
    bool hasPendingChanges() const { return !pending_.empty(); }
    virtual void saveChanges() = 0;
    virtual void fetchExternalChanges() = 0;

    // Seconds without an answer after which a request fails.
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // One item of a calendar file.
    struct Item {
        std::string name;       // its UID (with its RECURRENCE-ID for a changed occurrence)
        std::string version;    // a digest of its text
        std::string text;       // the item wrapped in a calendar, with the file's time zones
        std::string component;  // the item's own lines, "BEGIN:VEVENT" to "END:VEVENT"
    };
    // The events (and, when asked, the to-dos) of a calendar file.
    static std::vector<Item> itemsOfCalendar(std::string_view text, bool includeToDos);
    // FNV-1a, 64 bits, in hexadecimal: stable across runs and builds.
    static std::string digest(std::string_view text);

protected:
    enum class Change { Insert, Update, Delete };
    struct PendingChange {
        Change change;
        std::string object;
    };

    // Sends the request through the calendar's session; the completion is
    // dropped when the calendar is cancelled or gone.
    void send(URLRequest request, URLSessionHandlers::Completion completion);
    static Error statusError(long status);
    // Reports a fetch's items to the delegate against the versions it
    // knows (new, changed, gone), then completes the fetch; with `windowed`
    // only items between the delegate's earliest and latest dates count.
    void reportItems(const std::vector<Item>& items, bool windowed);
    // Whether the item's dates meet the delegate's window.
    bool isInWindow(VCDCalObject& item);
    double timeoutInterval() const { return timeoutInterval_; }

    VCDSynchingCalendarDelegate* delegate_ = nullptr;
    std::optional<std::set<std::string>> objects_;
    std::optional<std::string> cachingString_;
    std::optional<std::string> calendarName_;
    std::vector<PendingChange> pending_;

private:
    std::unique_ptr<URLSession> session_;
    std::vector<std::shared_ptr<URLSessionTask>> running_;
    std::map<uint64_t, URLSessionHandlers::Completion> completions_;
    uint64_t lastRequest_ = 0;
    double timeoutInterval_ = 60;
};

} // namespace zk
