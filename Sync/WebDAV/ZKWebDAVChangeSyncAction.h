#pragma once
// Keeps a plan in a WebDAV project repository: a folder on a WebDAV server
// in which every published plan has its own folder "<uuid>.zklr/" holding
// the plan as "wrapper.zip" and its change log "__changelog.xml" (guarded
// by its ETag), and older logs moved aside when the log was truncated.
//
// A publish writes the current change log (and the whole plan the first
// time); an update reads the log when its ETag changed and merges it into
// the actual scenario. Each runs as an HTTP state machine and reports to
// the action's delegate exactly once.
//
// Main thread only.

#include "Sync/Accounts/ZKGenericServerAccountAction.h"
#include "Sync/WebDAV/ZKHTTPStateMachine.h"
#include "Sync/WebDAV/ZKWebDAVSyncDelegate.h"
#include "Sync/WebDAV/ZKWebDAVTester.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

inline constexpr const char* ZKWebDAVChangeSyncActionDidPublish = "ZKWebDAVChangeSyncActionDidPublish";
inline constexpr const char* ZKWebDAVProjectReferencesDidChangeNotification =
    "ZKWebDAVProjectReferencesDidChangeNotification";
// The namespace of the repository's own DAV properties; never contacted.
inline constexpr const char* ZKRepositoryNamespace = "http://www.varoworks.com/xmlns/zk_repository";

enum ZKWebDAVChangeSyncErrorCode : long {
    ZKWebDAVChangeLogTruncatedError = 8,
    ZKWebDAVMergeExceptionError = 911,
    ZKWebDAVConflictingChangesError = 999,
    ZKWebDAVPropertyRefusedError = 9998,
    ZKWebDAVChangeLogMissingError = 9999,
};

// A moved-aside change log still to fetch during an update.
struct ZKWebDAVLogReference {
    std::string url;
    SystemDate truncationDate;
};

class ZKWebDAVChangeSyncAction : public ZKGenericServerAccountAction,
                                 public ZKHTTPStateMachineDelegate,
                                 public ZKWebDAVTesterDelegate {
public:
    ZKWebDAVChangeSyncAction();
    ~ZKWebDAVChangeSyncAction() override;

    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    static bool typeSingleton() { return true; }
    std::string className() const override { return "ZKWebDAVChangeSyncAction"; }
    static const char* accountCapabilityRequired() { return ZKCapabilityWebDAV; }

    static void setSyncDelegate(ZKWebDAVSyncDelegate* delegate);
    static ZKWebDAVSyncDelegate* syncDelegate();

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;
    std::string title() const override;
    std::string briefDescription() const override;
    int32_t actionDirection() const override { return ZKPublishAndSubscribeDirection; }
    bool wantsNetChangeNotification() const override { return true; }
    bool isSubscribeToServerDocument() const override { return true; }
    std::optional<SystemDate> lastSeenChangeDate() const override { return lastSeenChangeDate_; }
    void addedToProject() override;
    void setServerAccount(Ref<ZKServerAccount> account) override;

    void performPublish() override { runPublishStateMachine(); }
    void performUpdate() override { runUpdateStateMachine(); }
    void cancel() override;

    void runPublishStateMachine();
    void runUpdateStateMachine();

    // The folder of the plan in the repository (a new identifier when the
    // action is added to a plan; the actual scenario's UUID while none).
    std::string publishingUUID() const;
    void setPublishingUUID(std::string uuid) { publishingUUID_ = std::move(uuid); }
    bool hasBeenPublished() const { return eTag_.has_value(); }
    const std::optional<std::string>& eTag() const { return eTag_; }
    const std::optional<std::string>& usageETag() const { return usageETag_; }
    // The account as held, without the saved-list check of serverAccount().
    const Ref<ZKServerAccount>& account() const { return heldServerAccount(); }
    // Stored without a leading "W/".
    void setETag(std::optional<std::string> eTag);
    void setLastSeenChangeDate(std::optional<SystemDate> date) { lastSeenChangeDate_ = date; }
    const Ref<ZKHTTPStateMachine>& stateMachine() const { return stateMachine_; }
    // Where requests go: the tester's URL while one exists, else the
    // account's connect URL.
    std::optional<std::string> baseURL();

    // Merges a change log into the actual scenario; true when merged.
    bool applyChangelogData(const Data& data, Error* error);
    static Error missingChangesError();

    // --- Machine and tester callbacks
    void httpStateMachineCompleted(ZKHTTPStateMachine& machine) override;
    void httpStateMachineFailedWithError(ZKHTTPStateMachine& machine, const Error& error) override;
    void webDavTesterCompleted(ZKWebDAVTester& tester, const std::optional<Error>& error) override;

private:
    Ref<ZKHTTPStateMachine> newPublishStateMachine();
    Ref<ZKHTTPStateMachine> newUpdateStateMachine();
    void report(const std::optional<Error>& error);
    Ref<ZKHTTPState> interrupted();
    bool readOldLogs(const Data& body);
    std::optional<Error> refusedProperty(const Data& body);
    void publishAfterUsageCheck(bool changed, const std::optional<Error>& error);

    std::optional<std::string> eTag_;
    std::optional<std::string> usageETag_;
    std::optional<SystemDate> lastSeenChangeDate_;
    std::optional<std::string> publishingUUID_;
    std::vector<ZKWebDAVLogReference> oldLogList_;
    std::optional<std::string> movedAsideChangelogURL_;
    bool attemptFullWrite_ = false;
    bool didChangeReferences_ = false;
    bool checkedForUsageChanges_ = false;
    uint64_t usageCheckGeneration_ = 0;
    int weakETagRetries_ = 0;
    Ref<ZKHTTPStateMachine> stateMachine_;
    Ref<ZKWebDAVTester> tester_;
    uint64_t urlObservation_ = 0;
};

// UTC date-time texts of the repository's properties ("20260105T093000Z").
std::string zuluStringFromDate(SystemDate date);
std::optional<SystemDate> dateFromZuluString(std::string_view text);

} // namespace zk
