#include "Sync/WebDAV/ZKWebDAVProjectRepository.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/SyncText.h"
#include "Sync/WebDAV/DAVMultistatus.h"
#include "Sync/WebDAV/ZKHTTPStateMachine.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"
#include "Sync/WebDAV/ZKWebDAVTester.h"

#include <algorithm>

namespace zk {

namespace {


// A plan's UUID names its folder in every later request, so it must be a
// plain file name: a server's "//other.host/x" or ".." must not lead a
// request elsewhere.
bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() > 255)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.';
    });
}

URLRequest plainRequest(std::string url, std::string method)
{
    URLRequest request;
    request.url = std::move(url);
    request.httpMethod = std::move(method);
    request.timeoutInterval = ZKHTTPRequestTimeout();
    return request;
}

std::string statusText(const HTTPURLResponse& response)
{
    return ZKWebDAVTester::errorStringForHTTPURLResponse(response);
}

} // namespace

bool ZKWebDAVProjectRepository::debuggingEnabled()
{
    return UserDefaults::standardUserDefaults().boolForKey("ZKServerDebuggingEnabled");
}

URLRequest ZKWebDAVProjectRepository::listingRequest(std::string url)
{
    URLRequest request = plainRequest(std::move(url), "PROPFIND");
    request.setValue("text/xml", "Content-Type");
    request.setValue("1", "Depth");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop")->setAttribute("xmlns", "DAV:");
    body.appendElement("displayname")->setAttribute("xmlns", "DAV:");
    body.appendElement("getlastmodified")->setAttribute("xmlns", "DAV:");
    body.appendElement("zarvik-project-info")->setAttribute("xmlns", ZKRepositoryNamespace);
    request.body = body.xmlData();
    return request;
}

ZKWebDAVProjectRepository::ZKWebDAVProjectRepository(Ref<ZKServerAccount> account)
    : serverAccount_(std::move(account))
{
    if (!serverAccount_)
        return;
    Weak<ZKWebDAVProjectRepository> weakSelf(this);
    verifiedObservation_ = NotificationObservation(NotificationCenter::defaultCenter(),
                                                   ZKServerAccountDidChangeVerifiedNotificationName,
                                                   serverAccount_.get(), [weakSelf](const Notification&) {
                                                       if (auto self = weakSelf.lock())
                                                           self->refetch();
                                                   });
    referencesObservation_ = NotificationObservation(NotificationCenter::defaultCenter(),
                                                     ZKWebDAVProjectReferencesDidChangeNotification,
                                                     serverAccount_.get(), [weakSelf](const Notification&) {
                                                         auto self = weakSelf.lock();
                                                         if (self && !self->inProgress_)
                                                             self->refetch();
                                                     });
}

ZKWebDAVProjectRepository::~ZKWebDAVProjectRepository()
{
    if (sessionTask_)
        sessionTask_->cancel();
}

std::optional<std::string> ZKWebDAVProjectRepository::urlForPath(const std::string& path) const
{
    std::optional<std::string> base = serverAccount_ ? serverAccount_->connectURL() : std::nullopt;
    return base ? resolveURL(*base, path) : std::nullopt;
}

void ZKWebDAVProjectRepository::send(URLRequest request)
{
    if (debuggingEnabled())
        logInfo("ZKWebDAVProjectRepository: " + request.httpMethod + " " + request.url);
    Weak<ZKWebDAVProjectRepository> weakSelf(this);
    sessionTask_ = ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(serverAccount_)->fetchData(
        std::move(request),
        [weakSelf](const Data& body, const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error) {
            if (auto self = weakSelf.lock())
                self->requestCompleted(body, response, error);
        });
}

// --- Listing

void ZKWebDAVProjectRepository::refetch()
{
    if (inProgress_ || !serverAccount_)
        return;
    std::optional<std::string> url = serverAccount_->hasCompleteURL() ? serverAccount_->connectURL() : std::nullopt;
    if (!url) {
        errorReason_ = syncText("Account not configured correctly");
        return;
    }
    errorReason_.reset();
    state_ = FetchProjectReferences;
    inProgress_ = true;
    if (debuggingEnabled())
        logInfo("sending request for ZKWebDAVProjectRepository_FetchProjectReferences");
    send(listingRequest(*url));
}

void ZKWebDAVProjectRepository::noteListingStatus(const std::optional<HTTPURLResponse>& response)
{
    // The account's status line shows why the listing failed. The session
    // gives the response with the completion, on the main thread, where the
    // account may be touched.
    if (!response || response->isSuccess())
        return;
    if (response->statusCode == 404)
        serverAccount_->setConnectionStatus(formatLocalized(
            syncText("Server error %d: %@"),
            {"404", syncText("The server path appears to be invalid and does not exist on the server.")}));
    else
        serverAccount_->setConnectionStatus(statusText(*response));
    serverAccount_->setConnectionErrorEncountered(true);
}

void ZKWebDAVProjectRepository::parseProjectReferences(const Data& body)
{
    const bool debugging = debuggingEnabled();
    if (debugging)
        logInfo("> _parseProjectReferences:");
    willChangeValueForKey("projectReferences");
    projectReferences_.clear();
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        const bool success = !response.propstats.empty() && response.propstats.front().isSuccess();
        std::string component = lastPathComponent(response.href);
        if (!success && !(debugging && hasPathExtension(component, "zklr")))
            continue;
        auto displayName = response.firstProperty("displayname");
        auto info = response.firstProperty("zarvik-project-info");
        auto modified = response.firstProperty("getlastmodified");
        if ((response.href.empty() || !displayName || !info) && !debugging)
            continue;
        std::string uuid = deletingPathExtension(component);
        if (!isPlainFileName(uuid)) {
            logWarning("The repository lists a folder whose name is not a plan identifier: " + response.href);
            continue;
        }
        auto reference = make<ZKWebDAVProjectReference>();
        reference->setUuid(uuid);
        reference->setName(displayName ? displayName->characterData() : component);
        if (auto start = textOfChild(info, "start"))
            reference->setStart(VCDCalObject::zuluStringAsDate(*start));
        if (auto end = textOfChild(info, "end"))
            reference->setEnd(VCDCalObject::zuluStringAsDate(*end));
        reference->setCompleted(textOfChild(info, "completed"));
        if (modified)
            reference->setLastModification(ZKWebDAVProjectReference::dateForLastModifiedString(modified->characterData()));
        projectReferences_.push_back(reference);
        if (fetchExtendedInfo_)
            reference->fetchExtendedInfoFromServerAccount(serverAccount_);
    }
    std::stable_sort(projectReferences_.begin(), projectReferences_.end(),
                     [](const auto& a, const auto& b) { return a->compareName(*b); });
    didChangeValueForKey("projectReferences");
    if (debugging)
        logInfo("< _parseProjectReferences:");
}

void ZKWebDAVProjectRepository::parseUsageListing(const Data& body)
{
    staleUsageFiles_.clear();
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        std::string component = lastPathComponent(response.href);
        if (!hasPathExtension(component, "xml"))
            continue;
        std::string uuid = deletingPathExtension(component);
        auto match = std::find_if(projectReferences_.begin(), projectReferences_.end(),
                                  [&](const auto& reference) { return reference->uuid() == uuid; });
        if (match != projectReferences_.end())
            (*match)->setUsageIsPublished(true);
        else
            staleUsageFiles_.push_back(response.href);
    }
    if (!staleUsageFiles_.empty() && foundStaleUsageHandler_)
        foundStaleUsageHandler_(*this);
}

// --- Opening

void ZKWebDAVProjectRepository::openReference(const Ref<ZKWebDAVProjectReference>& reference,
                                              OpenHandler completionHandler)
{
    if (inProgress_ || !reference)
        return;
    auto url = urlForPath(reference->uuid() + ".zklr/__changelog.xml");
    if (!url) {
        errorReason_ = syncText("Account not configured correctly");
        if (completionHandler)
            completionHandler({});
        return;
    }
    savingReference_ = reference;
    completionHandler_ = std::move(completionHandler);
    state_ = FetchChangeLog;
    errorReason_.reset();
    inProgress_ = true;
    if (debuggingEnabled())
        logInfo("sending request for ZKWebDAVProjectRepository_FetchChangeLog");
    send(plainRequest(*url, "GET"));
}

void ZKWebDAVProjectRepository::finishOpening(const Data& zip, const HTTPURLResponse&)
{
    if (didFinishLoadingHandler_)
        didFinishLoadingHandler_();
    ZKWebDAVSyncDelegate* delegate = ZKWebDAVChangeSyncAction::syncDelegate();
    Error error;
    ZKSyncDocument document;
    if (delegate)
        document = delegate->documentFromZipData(zip, &error);
    else
        error = Error(ZKHTTPErrorDomain, 0, "No plan reader is installed.");
    if (document.project) {
        ZKScenario* actual = document.project->actualScenario().get();
        std::optional<SystemDate> lastDate = actual->latestChangesDate();
        Error mergeError;
        Ref<VFXMLDocument> log = changeData_ ? VFXMLDocument::withData(*changeData_, &mergeError) : nullptr;
        if (log && !actual->mergeChangeLogData(log, &lastDate, &mergeError))
            logWarning("The change log of the opened plan did not merge: " + mergeError.description());
        for (const auto& action : document.project->publishingActions()) {
            auto* sync = dynamic_cast<ZKWebDAVChangeSyncAction*>(action.get());
            if (!sync)
                continue;
            sync->setServerAccount(serverAccount_);
            // The action's tag guards the change log (publishes write it
            // with If-Match), so it takes the tag of the log merged here.
            sync->setETag(changelogETag_);
            sync->setLastSeenChangeDate(lastDate);
            if (changelogFetchedDate_) {
                sync->setLastUpdatedDate(changelogFetchedDate_);
                changelogFetchedDate_.reset();
            }
        }
        if (UndoManager* undo = document.project->undoManager())
            undo->removeAllActions();
    } else {
        setError(error);
    }
    changeData_.reset();
    changelogETag_.reset();
    OpenHandler handler = std::move(completionHandler_);
    completionHandler_ = nullptr;
    if (handler)
        handler(document);
}

// --- Deleting

void ZKWebDAVProjectRepository::deleteReference(const Ref<ZKWebDAVProjectReference>& reference)
{
    if (inProgress_ || !reference)
        return;
    auto url = urlForPath(reference->uuid() + ".zklr/");
    if (!url) {
        errorReason_ = syncText("Account not configured correctly");
        return;
    }
    deletingReference_ = reference;
    state_ = DeleteProject;
    errorReason_.reset();
    inProgress_ = true;
    if (debuggingEnabled())
        logInfo("sending request for ZKWebDAVProjectRepository_DeleteProject");
    send(plainRequest(*url, "DELETE"));
}

void ZKWebDAVProjectRepository::finishDeletion()
{
    auto found = std::find(projectReferences_.begin(), projectReferences_.end(), deletingReference_);
    if (found != projectReferences_.end()) {
        willChangeValueForKey("projectReferences");
        projectReferences_.erase(found);
        didChangeValueForKey("projectReferences");
    }
    deletingReference_ = nullptr;
    Ref<ZKServerAccount> account = serverAccount_;
    RunLoop::main().post([account] {
        NotificationCenter::defaultCenter().post(ZKWebDAVProjectReferencesDidChangeNotification, account.get());
    });
}

// --- Stale usage records

void ZKWebDAVProjectRepository::removeStaleUsageFiles()
{
    if (staleUsageFiles_.empty())
        return;
    std::optional<std::string> base = serverAccount_ ? serverAccount_->connectURL() : std::nullopt;
    std::optional<URLOrigin> origin = base ? originOfURL(*base) : std::nullopt;
    std::optional<std::string> basePath = base ? pathOfURL(*base) : std::nullopt;
    errorReason_.reset();
    inProgress_ = true;
    state_ = DeleteUsage;
    Weak<ZKWebDAVProjectRepository> weakSelf(this);
    const std::vector<std::string> entries = staleUsageFiles_;
    for (const std::string& href : entries) {
        auto done = [weakSelf, href] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto& list = self->staleUsageFiles_;
            if (auto found = std::find(list.begin(), list.end(), href); found != list.end())
                list.erase(found);
            if (list.empty())
                self->inProgress_ = false;
        };
        // Only records inside the account's own folder on its own host: an
        // href of the listing that points elsewhere is not ours to delete.
        std::optional<std::string> url = base ? resolveURL(*base, href) : std::nullopt;
        std::optional<std::string> path = url ? pathOfURL(*url) : std::nullopt;
        if (!url || !origin || originOfURL(*url) != origin || !path || !basePath || !path->starts_with(*basePath)
            || path->find("/../") != std::string::npos) {
            logWarning("A stale usage record outside the repository is left alone: " + href);
            done();
            continue;
        }
        sessionTask_ = ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(serverAccount_)->fetchData(
            plainRequest(*url, "DELETE"),
            [done](const Data&, const std::optional<HTTPURLResponse>&, const std::optional<Error>&) { done(); });
    }
}

void ZKWebDAVProjectRepository::cancelConnection()
{
    if (sessionTask_)
        sessionTask_->cancel();
    sessionTask_ = nullptr;
}

// --- Answers

void ZKWebDAVProjectRepository::setError(const std::optional<Error>& error)
{
    errorReason_ = error ? std::optional<std::string>(reasonString(*error)) : std::nullopt;
    if (error)
        emptyListing();
}

void ZKWebDAVProjectRepository::emptyListing()
{
    willChangeValueForKey("projectReferences");
    projectReferences_.clear();
    didChangeValueForKey("projectReferences");
}

void ZKWebDAVProjectRepository::fail(const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error)
{
    if (error) {
        setError(error);
    } else {
        errorReason_ = response ? statusText(*response) : syncText("No answer from the server.");
        emptyListing();
    }
    savingReference_ = nullptr;
    deletingReference_ = nullptr;
    changeData_.reset();
    OpenHandler handler = std::move(completionHandler_);
    completionHandler_ = nullptr;
    inProgress_ = false;
    if (handler)
        handler({});
}

void ZKWebDAVProjectRepository::requestCompleted(const Data& body, const std::optional<HTTPURLResponse>& response,
                                                 const std::optional<Error>& error)
{
    sessionTask_ = nullptr;
    if (state_ == FetchProjectReferences)
        noteListingStatus(response);
    const bool success = !error && response && response->isSuccess();
    if (!success) {
        if (state_ == FetchUsage && !error && response && response->statusCode == 404) {
            inProgress_ = false;
            return;
        }
        fail(response, error);
        return;
    }
    switch (state_) {
    case FetchProjectReferences: {
        parseProjectReferences(body);
        auto url = urlForPath("usage");
        if (!url) {
            inProgress_ = false;
            return;
        }
        state_ = FetchUsage;
        URLRequest request = listingRequest(*url);
        VFXMLDocument empty("propfind", "DAV:");
        empty.pushElement("prop")->setAttribute("xmlns", "DAV:");
        request.body = empty.xmlData();
        send(std::move(request));
        return;
    }
    case FetchUsage:
        parseUsageListing(body);
        inProgress_ = false;
        return;
    case DeleteProject: {
        auto url = urlForPath("usage/" + deletingReference_->uuid() + ".xml");
        if (!url) {
            inProgress_ = false;
            return;
        }
        state_ = DeleteUsage;
        errorReason_.reset();
        send(plainRequest(*url, "DELETE"));
        return;
    }
    case DeleteUsage:
        finishDeletion();
        inProgress_ = false;
        return;
    case FetchChangeLog: {
        changeData_ = body;
        changelogETag_ = response->valueForHeader("Etag");
        changelogFetchedDate_ = SystemDate::now();
        auto url = urlForPath(savingReference_->uuid() + ".zklr/wrapper.zip");
        savingReference_ = nullptr;
        if (!url) {
            fail(std::nullopt, Error(ZKHTTPErrorDomain, 0, syncText("Account not configured correctly")));
            return;
        }
        state_ = FetchZip;
        send(plainRequest(*url, "GET"));
        return;
    }
    case FetchZip:
        inProgress_ = false;
        finishOpening(body, *response);
        return;
    default:
        inProgress_ = false;
        return;
    }
}

} // namespace zk
