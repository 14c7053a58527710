#pragma once
// The client's view of one WebDAV project repository, reached through one
// server account: the published plans as references (sorted by name), which
// of them publish their resource usage, usage records whose plan is gone
// (stale), and the operations on them: open a published plan (its zip with
// its change log merged in), delete a plan (its folder, then its usage
// record), remove the stale records.
//
// One request of the repository is outstanding at a time (`state` says
// which); while one is, `refetch`, `openReference` and `deleteReference`
// are ignored. The repository lists itself again when the account's
// verification changes and when a publish of the account announces new
// references. Extended information of a reference and the deletions of
// stale records run on requests of their own beside it.
//
// Names from the server never become URLs unchecked: a plan's UUID must be
// a plain file name, and a usage record is deleted only inside the
// account's own folder on its own host.
//
// Main thread only; the session manager answers on the main thread.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/Http/URLRequest.h"
#include "Sync/WebDAV/ZKWebDAVProjectReference.h"
#include "Sync/WebDAV/ZKWebDAVSyncDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class URLSessionTask;

class ZKWebDAVProjectRepository : public VFObject {
public:
    enum State : int32_t {
        FetchProjectReferences = 0,
        FetchUsage = 1,
        DeleteProject = 2,
        DeleteUsage = 3,
        FetchChangeLog = 4,
        FetchZip = 5,
    };
    using OpenHandler = std::function<void(const ZKSyncDocument& document)>;

    explicit ZKWebDAVProjectRepository(Ref<ZKServerAccount> account);
    ~ZKWebDAVProjectRepository() override;

    const Ref<ZKServerAccount>& serverAccount() const { return serverAccount_; }
    const Ref<ZKServerAccount>& account() const { return serverAccount_; }
    const std::vector<Ref<ZKWebDAVProjectReference>>& projectReferences() const { return projectReferences_; }
    // The "href" texts of usage records that match no listed plan.
    const std::vector<std::string>& staleUsageFiles() const { return staleUsageFiles_; }
    const std::optional<std::string>& errorReason() const { return errorReason_; }
    bool fetchExtendedInfo() const { return fetchExtendedInfo_; }
    void setFetchExtendedInfo(bool fetch) { fetchExtendedInfo_ = fetch; }
    bool inProgress() const { return inProgress_; }
    int32_t state() const { return state_; }
    std::shared_ptr<URLSessionTask> sessionTask() const { return sessionTask_; }

    // Lists the repository's plans, then its usage records.
    void refetch();
    // Fetches the plan's change log and zip and answers once with the plan
    // (the log merged in, its change-sync actions bound to this account),
    // or with no document on failure. Ignored while a request runs.
    void openReference(const Ref<ZKWebDAVProjectReference>& reference, OpenHandler completionHandler);
    // Deletes the plan's folder and then its usage record.
    void deleteReference(const Ref<ZKWebDAVProjectReference>& reference);
    void removeStaleUsageFiles();
    // Cancels the request in flight; the repository stays busy (a cancelled
    // request never answers), so a cancelled repository is not used again.
    void cancelConnection();

    void setDidFinishLoadingHandler(std::function<void()> handler) { didFinishLoadingHandler_ = std::move(handler); }
    void setFoundStaleUsageHandler(std::function<void(ZKWebDAVProjectRepository&)> handler)
    {
        foundStaleUsageHandler_ = std::move(handler);
    }
    // The error's reason text becomes `errorReason`; the listing is emptied.
    void setError(const std::optional<Error>& error);

    // The listing request of a repository (exposed for the tests).
    static URLRequest listingRequest(std::string url);
    // Whether the user default "ZKServerDebuggingEnabled" is on: requests
    // are logged and incomplete listing entries accepted.
    static bool debuggingEnabled();

    // Reads a listing answer into references (exposed for the tests).
    void parseProjectReferences(const Data& body);
    void parseUsageListing(const Data& body);

private:
    void send(URLRequest request);
    std::optional<std::string> urlForPath(const std::string& path) const;
    void requestCompleted(const Data& body, const std::optional<HTTPURLResponse>& response,
                          const std::optional<Error>& error);
    void finishOpening(const Data& zip, const HTTPURLResponse& response);
    void finishDeletion();
    void fail(const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error);
    void emptyListing();
    void noteListingStatus(const std::optional<HTTPURLResponse>& response);

    Ref<ZKServerAccount> serverAccount_;
    std::vector<Ref<ZKWebDAVProjectReference>> projectReferences_;
    std::vector<std::string> staleUsageFiles_;
    std::optional<std::string> errorReason_;
    bool fetchExtendedInfo_ = false;
    bool inProgress_ = false;
    int32_t state_ = FetchProjectReferences;
    std::shared_ptr<URLSessionTask> sessionTask_;
    Ref<ZKWebDAVProjectReference> savingReference_;
    Ref<ZKWebDAVProjectReference> deletingReference_;
    std::optional<Data> changeData_;
    std::optional<std::string> changelogETag_;
    std::optional<SystemDate> changelogFetchedDate_;
    OpenHandler completionHandler_;
    std::function<void()> didFinishLoadingHandler_;
    std::function<void(ZKWebDAVProjectRepository&)> foundStaleUsageHandler_;
    NotificationObservation verifiedObservation_;
    NotificationObservation referencesObservation_;
};

} // namespace zk
