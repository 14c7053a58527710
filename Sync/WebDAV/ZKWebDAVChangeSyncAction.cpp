#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Sync/WebDAV/DAVMultistatus.h"
#include "Sync/WebDAV/ZKWebDAVInUse.h"

#include <algorithm>
#include <ctime>
#include <exception>

namespace zk {

namespace {

ZKWebDAVSyncDelegate*& sharedSyncDelegate()
{
    static ZKWebDAVSyncDelegate* delegate = nullptr;
    return delegate;
}

std::string webDavSyncText(std::string_view key)
{
    return localizedString(key, "ZarvikSync");
}

std::string stripWeak(std::string tag)
{
    if (tag.starts_with("W/"))
        tag.erase(0, 2);
    return tag;
}

// The change-log limit: 0 or absent means 100; negative never truncates.
uint64_t changeLogLimit()
{
    int64_t limit = UserDefaults::standardUserDefaults().integerForKey("ChangeLogLimitCount");
    return limit == 0 ? 100 : static_cast<uint64_t>(limit);
}

} // namespace

std::string zuluStringFromDate(SystemDate date)
{
    std::time_t seconds = static_cast<std::time_t>(date.unixTime());
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

std::optional<SystemDate> dateFromZuluString(std::string_view text)
{
    std::tm parts{};
    std::string copy(text);
    const char* end = strptime(copy.c_str(), "%Y%m%dT%H%M%SZ", &parts);
    if (!end || *end)
        return std::nullopt;
    return SystemDate::fromUnixTime(double(timegm(&parts)));
}

ZKWebDAVChangeSyncAction::ZKWebDAVChangeSyncAction()
{
    Weak<ZKWebDAVChangeSyncAction> weakSelf(this);
    NotificationCenter::defaultCenter().addObserver(
        ZKWebDAVChangeSyncActionDidPublish, nullptr, [weakSelf](const Notification& notification) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto* other = dynamic_cast<ZKWebDAVChangeSyncAction*>(notification.object);
            if (!other || other == self.get() || !self->heldServerAccount() ||
                other->heldServerAccount().get() != self->heldServerAccount().get())
                return;
            if (ZKProject* project = self->project())
                project->performAutoUpdateSubscriptions();
        });
}

ZKWebDAVChangeSyncAction::~ZKWebDAVChangeSyncAction()
{
    if (tester_)
        tester_->setDelegate(nullptr);
    if (stateMachine_)
        stateMachine_->invalidate();
}

void ZKWebDAVChangeSyncAction::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKWebDAVChangeSyncAction>();
}

std::string ZKWebDAVChangeSyncAction::typeTitle()
{
    return webDavSyncText("entire plan with Zarvik server repository");
}

std::string ZKWebDAVChangeSyncAction::typeCategory()
{
    return webDavSyncText("Sync");
}

void ZKWebDAVChangeSyncAction::setSyncDelegate(ZKWebDAVSyncDelegate* delegate)
{
    sharedSyncDelegate() = delegate;
}

ZKWebDAVSyncDelegate* ZKWebDAVChangeSyncAction::syncDelegate()
{
    return sharedSyncDelegate();
}

ValueDictionary ZKWebDAVChangeSyncAction::propertyList()
{
    ValueDictionary list = ZKGenericServerAccountAction::propertyList();
    if (eTag_)
        list["etag"] = *eTag_;
    if (lastSeenChangeDate_)
        list["lastSeenChange"] = *lastSeenChangeDate_;
    if (publishingUUID_)
        list["publishingUUID"] = *publishingUUID_;
    if (ZKProject* plan = project()) {
        list["publishAllocations"] = plan->publishAllocations();
        list["subscribeToAllocations"] = plan->subscribeToAllocations();
    }
    return list;
}

void ZKWebDAVChangeSyncAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKGenericServerAccountAction::setPropertyList(propertyList);
    if (!propertyList)
        return;
    const Value& list = *propertyList;  // lookups by key
    if (list["etag"].isString())
        setETag(list["etag"].stringValue());
    const Value& seen = list["lastSeenChange"];
    if (seen.isDate())
        lastSeenChangeDate_ = seen.dateValue();
    else if (auto dateTime = dynamicRefCast<ZKDateTime>(seen.isObject() ? seen.objectValue() : Ref<Object>()))
        lastSeenChangeDate_ = dateTime->nsDate();
    if (list["publishingUUID"].isString())
        publishingUUID_ = list["publishingUUID"].stringValue();
    if (ZKProject* plan = project()) {
        if (list.contains("publishAllocations"))
            plan->setPublishAllocations(list["publishAllocations"].boolValue());
        if (list.contains("subscribeToAllocations"))
            plan->setSubscribeToAllocations(list["subscribeToAllocations"].boolValue());
    }
}

std::string ZKWebDAVChangeSyncAction::title() const
{
    const auto& account = heldServerAccount();
    return formatLocalized(webDavSyncText("Sync with Zarvik server repository: %@"),
                           {account ? account->accountDescription() : std::string()});
}

std::string ZKWebDAVChangeSyncAction::briefDescription() const
{
    const auto& account = heldServerAccount();
    if (!account)
        return webDavSyncText("(server unset)");
    ZKProject* plan = project();
    return formatLocalized(webDavSyncText("Sync with %@ on %@"),
                           {plan ? plan->title() : std::string(), account->accountDescription()});
}

void ZKWebDAVChangeSyncAction::addedToProject()
{
    publishingUUID_ = VFXMLCreateID();
    if (ZKProject* plan = project()) {
        plan->setPublishAllocations(true);
        plan->setSubscribeToAllocations(true);
        if (plan->document())
            plan->document()->resourceLoadSubscriptionFlagDidChange();
    }
}

void ZKWebDAVChangeSyncAction::setServerAccount(Ref<ZKServerAccount> account)
{
    if (urlObservation_)
        NotificationCenter::defaultCenter().removeObserver(urlObservation_);
    urlObservation_ = 0;
    ZKGenericServerAccountAction::setServerAccount(account);
    if (tester_)
        tester_->setDelegate(nullptr);
    tester_ = {};
    if (account) {
        Weak<ZKWebDAVChangeSyncAction> weakSelf(this);
        urlObservation_ = NotificationCenter::defaultCenter().addObserver(
            ZKServerAccountDidChangeURLNotificationName, account.get(), [weakSelf](const Notification&) {
                if (auto self = weakSelf.lock()) {
                    if (self->tester_)
                        self->tester_->setDelegate(nullptr);
                    self->tester_ = {};
                }
            });
    }
}

std::string ZKWebDAVChangeSyncAction::publishingUUID() const
{
    if (publishingUUID_)
        return *publishingUUID_;
    if (ZKProject* plan = project())
        if (auto actual = plan->actualScenario())
            return actual->scenarioUUID();
    return {};
}

void ZKWebDAVChangeSyncAction::setETag(std::optional<std::string> eTag)
{
    eTag_ = eTag ? std::optional<std::string>(stripWeak(*eTag)) : std::nullopt;
}

std::optional<std::string> ZKWebDAVChangeSyncAction::baseURL()
{
    if (tester_ && tester_->resultURL())
        return tester_->resultURL();
    const auto& account = heldServerAccount();
    return account ? account->connectURL() : std::nullopt;
}

void ZKWebDAVChangeSyncAction::report(const std::optional<Error>& error)
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, error);
}

void ZKWebDAVChangeSyncAction::cancel()
{
    if (stateMachine_)
        stateMachine_->cancel();
    // A usage check still running no longer starts anything.
    ++usageCheckGeneration_;
    checkedForUsageChanges_ = false;
    report(std::nullopt);
}

// The answer to a request that was cancelled: check the account again and
// repeat the request from the URL the check ends with.
Ref<ZKHTTPState> ZKWebDAVChangeSyncAction::interrupted()
{
    if (tester_)
        tester_->setDelegate(nullptr);
    tester_ = make<ZKWebDAVTester>(heldServerAccount());
    tester_->setDelegate(this);
    tester_->setShouldTestWritability(false);
    tester_->beginTesting();
    return ZKHTTPState::pause();
}

void ZKWebDAVChangeSyncAction::webDavTesterCompleted(ZKWebDAVTester& tester, const std::optional<Error>&)
{
    if (!stateMachine_)
        return;
    if (tester.resultURL())
        stateMachine_->setRootURL(*tester.resultURL());
    stateMachine_->start();
}

void ZKWebDAVChangeSyncAction::httpStateMachineCompleted(ZKHTTPStateMachine& machine)
{
    Ref<ZKWebDAVChangeSyncAction> keepAlive(this);
    if (didChangeReferences_) {
        didChangeReferences_ = false;
        NotificationCenter::defaultCenter().post(ZKWebDAVProjectReferencesDidChangeNotification,
                                                 heldServerAccount().get());
    }
    machine.invalidate();
    if (stateMachine_.get() == &machine)
        stateMachine_ = {};
}

void ZKWebDAVChangeSyncAction::httpStateMachineFailedWithError(ZKHTTPStateMachine& machine, const Error& error)
{
    Ref<ZKWebDAVChangeSyncAction> keepAlive(this);
    report(error);
    httpStateMachineCompleted(machine);
}

// --- Publish

void ZKWebDAVChangeSyncAction::runPublishStateMachine()
{
    const auto& account = heldServerAccount();
    if (!account) {
        report(serverNotSetErrorInAction(this));
        return;
    }
    if (!account->verified()) {
        report(serverNotConfiguredErrorInAction(this));
        return;
    }
    ZKProject* plan = project();
    if (!plan || !plan->actualScenario()) {
        report(notConfiguredErrorInAction(this));
        return;
    }
    if (plan->actualScenario()->hasConflicts()) {
        report(errorInAction(this, ZKWebDAVConflictingChangesError,
                             "This plan can not be published while there are conflicting changes. Resolve conflicts "
                             "in the Track Changes view, then republish."));
        return;
    }
    // A plan that shows the other plans' bookings takes in their latest
    // records first, since they may move its tasks.
    if (plan->subscribeToAllocations() && !checkedForUsageChanges_) {
        checkedForUsageChanges_ = true;
        Ref<ZKWebDAVChangeSyncAction> self(this);
        ZKWebDAVInUseRepository::repositoryForServerAccount(account)->checkForChangesWithResultBlock(
            [self, generation = usageCheckGeneration_](bool changed, const std::optional<Error>& error) {
                if (generation == self->usageCheckGeneration_)
                    self->publishAfterUsageCheck(changed, error);
            });
        return;
    }
    checkedForUsageChanges_ = false;
    attemptFullWrite_ = false;
    didChangeReferences_ = false;
    weakETagRetries_ = 0;
    stateMachine_ = newPublishStateMachine();
    stateMachine_->start();
}

void ZKWebDAVChangeSyncAction::publishAfterUsageCheck(bool changed, const std::optional<Error>& error)
{
    ZKProject* plan = project();
    if (error || !plan || !plan->actualScenario()) {
        // Nothing is written on a repository that cannot be read: the
        // failure is reported once and the next publish starts afresh.
        checkedForUsageChanges_ = false;
        report(error ? *error : notConfiguredErrorInAction(this));
        return;
    }
    // The others' bookings may move this plan's tasks: the scheduling pass
    // levels again when the plan levels automatically.
    if (changed && plan->autoLevelResources())
        plan->actualScenario()->recomputeSchedulingForTasks();
    runPublishStateMachine();
}

std::optional<Error> ZKWebDAVChangeSyncAction::refusedProperty(const Data& body)
{
    // A PROPPATCH answers 207 even when the server refused a property; only
    // a 200 for every property means it was written.
    if (!firstRefusedPropertyStatus(body))
        return std::nullopt;
    return errorInAction(this, ZKWebDAVPropertyRefusedError, "The server refused to store the plan's properties.");
}

Ref<ZKHTTPStateMachine> ZKWebDAVChangeSyncAction::newPublishStateMachine()
{
    auto machine = make<ZKHTTPStateMachine>(baseURL().value_or(""), this);
    machine->setAccount(heldServerAccount());
    ZKHTTPStateMachine* m = machine.get();
    ZKProject* plan = project();
    const std::string folder = publishingUUID() + ".zklr/";
    const std::string zip = folder + "wrapper.zip";
    const std::string log = folder + "__changelog.xml";
    const std::string usage = "usage/" + publishingUUID() + ".xml";

    auto createFolder = machine->addStateWithName("createFolder");
    auto fullWrite = machine->addStateWithName("fullWrite");
    auto makeUsageFolder = machine->addStateWithName("makeUsageFolder");
    auto publishChangelog = machine->addStateWithName("publishChangelog");
    auto checkChangelogExists = machine->addStateWithName("checkChangelogExists");
    auto refetchETag = machine->addStateWithName("refetchETag");
    auto getUsageETag = machine->addStateWithName("getUsageETag");
    auto writeUsage = machine->addStateWithName("writeUsage");
    auto deleteUsage = machine->addStateWithName("deleteUsage");
    auto writeProperties = machine->addStateWithName("writeProperties");
    auto updateWrapper = machine->addStateWithName("updateWrapper");
    auto copyLog = machine->addStateWithName("copyLog");
    auto setLogProperties = machine->addStateWithName("setLogProperties");
    auto tester = [this] { return interrupted(); };

    auto zipBody = [this, plan](URLRequest& request) {
        ZKWebDAVSyncDelegate* delegate = syncDelegate();
        Error error;
        std::optional<Data> data = delegate ? delegate->zipDataForProject(*plan, &error) : std::nullopt;
        if (!data) {
            if (!delegate)
                error = notConfiguredErrorInAction(this);
            report(error);
            return false;
        }
        request.setValue("application/binary", "Content-Type");
        request.body = std::move(*data);
        return true;
    };
    // The log is missing: write the whole plan again, once.
    auto fullWriteFallback = [this, createFolder]() -> Ref<ZKHTTPState> {
        eTag_.reset();
        if (!attemptFullWrite_) {
            attemptFullWrite_ = true;
            return createFolder;
        }
        attemptFullWrite_ = false;
        Error error(ZKPublishSubscribeActionErrorDomain, ZKWebDAVChangeLogMissingError,
                    "Unknown WebDAV error. We're not able to read the document we just attempted to publish.");
        report(error);
        return {};
    };
    // What follows a written log: the plan's usage record is written, or
    // removed when the plan does not publish its allocations.
    auto afterLog = [plan, writeUsage, deleteUsage]() -> Ref<ZKHTTPState> {
        return plan->publishAllocations() ? writeUsage : deleteUsage;
    };

    createFolder->setHttpMethod("MKCOL");
    createFolder->setRelativePath(folder);
    createFolder->setSuccess([fullWrite] { return fullWrite; });
    createFolder->onStatus(405, [this, fullWrite, checkChangelogExists]() -> Ref<ZKHTTPState> {
        if (attemptFullWrite_) {
            attemptFullWrite_ = false;
            return fullWrite;
        }
        eTag_.reset();
        return checkChangelogExists;
    });
    createFolder->setRedirect(tester);

    fullWrite->setHttpMethod("PUT");
    fullWrite->setRelativePath(zip);
    fullWrite->setSetupRequest([plan, zipBody](URLRequest& request) {
        if (plan->title().empty() && plan->document())
            plan->setTitle(plan->title());
        return zipBody(request);
    });
    fullWrite->setSuccess([this, makeUsageFolder] {
        didChangeReferences_ = true;
        return makeUsageFolder;
    });

    makeUsageFolder->setHttpMethod("MKCOL");
    makeUsageFolder->setRelativePath("usage/");
    auto usageFolderMade = [this, publishChangelog] {
        usageETag_.reset();
        return publishChangelog;
    };
    makeUsageFolder->setSuccess(usageFolderMade);
    makeUsageFolder->onStatus(405, usageFolderMade);

    publishChangelog->setHttpMethod("PUT");
    publishChangelog->setRelativePath(log);
    publishChangelog->setSetupRequest([this, plan](URLRequest& request) {
        auto document = plan->actualScenario()->generateChangeLogDataIfModifiedSince(std::nullopt, false, false);
        request.setValue("text/xml", "Content-Type");
        if (document)
            request.body = document->xmlData();
        setLastUpdatedDate(SystemDate::now());
        if (eTag_)
            request.setValue(*eTag_, "If-Match");
        else
            request.setValue("*", "If-None-Match");
        return true;
    });
    publishChangelog->setSuccess([this, m, refetchETag, afterLog]() -> Ref<ZKHTTPState> {
        setETag(m->responseETag());
        if (!eTag_)
            return refetchETag;
        return afterLog();
    });
    publishChangelog->onStatus(404, fullWriteFallback);
    publishChangelog->onStatus(412, [checkChangelogExists] { return checkChangelogExists; });
    publishChangelog->setRedirect(tester);

    checkChangelogExists->setHttpMethod("HEAD");
    checkChangelogExists->setRelativePath(log);
    checkChangelogExists->setSuccess([this, m, plan, publishChangelog]() -> Ref<ZKHTTPState> {
        std::optional<std::string> answer = m->responseETag();
        // A server marks the tag of a file changed within the last second
        // as weak and refuses it for "If-Match" until that second has
        // passed; the tag is the same version all the same.
        bool same = eTag_ && answer && stripWeak(*answer) == *eTag_;
        if (!same) {
            report(serverVersionHasChangedErrorInAction(this));
            return {};
        }
        auto latest = plan->actualScenario()->latestChangesDate();
        if (lastSeenChangeDate_ && (!latest || *latest <= *lastSeenChangeDate_)) {
            report(std::nullopt);
            return {};
        }
        if (answer->starts_with("W/")) {
            if (++weakETagRetries_ > 5) {
                report(serverVersionHasChangedErrorInAction(this));
                return {};
            }
            // Write again once the tag has become strong.
            m->setCurrentState(publishChangelog);
            Weak<ZKHTTPStateMachine> weakMachine(m);
            RunLoop::main().scheduleTimer(1.0, [weakMachine] {
                if (auto machine = weakMachine.lock())
                    machine->start();
            });
            return ZKHTTPState::pause();
        }
        return publishChangelog;
    });
    checkChangelogExists->onStatus(404, fullWriteFallback);
    checkChangelogExists->setRedirect(tester);

    refetchETag->setHttpMethod("HEAD");
    refetchETag->setRelativePath(log);
    refetchETag->setSuccess([this, m, afterLog]() -> Ref<ZKHTTPState> {
        setETag(m->responseETag());
        if (!eTag_) {
            report(noEtagErrorInAction(this));
            return {};
        }
        return afterLog();
    });

    getUsageETag->setHttpMethod("HEAD");
    getUsageETag->setRelativePath(usage);
    getUsageETag->setSuccess([this, m, checkChangelogExists]() -> Ref<ZKHTTPState> {
        usageETag_ = m->responseETag();
        if (!usageETag_) {
            report(noEtagErrorInAction(this));
            return {};
        }
        return checkChangelogExists;
    });
    getUsageETag->onStatus(404, [this, makeUsageFolder] {
        usageETag_.reset();
        return makeUsageFolder;
    });
    getUsageETag->setRedirect(tester);

    writeUsage->setHttpMethod("PUT");
    writeUsage->setRelativePath(usage);
    writeUsage->setSetupRequest([this, plan](URLRequest& request) {
        if (usageETag_)
            request.setValue(*usageETag_, "If-Match");
        request.setValue("text/xml", "Content-Type");
        request.body = ZKWebDAVInUseProject::inUseDataForScenario(*plan->actualScenario());
        return true;
    });
    writeUsage->setSuccess([this, m, writeProperties] {
        usageETag_ = m->responseETag();
        return writeProperties;
    });
    // Someone else wrote the record since it was read: it is written again,
    // unconditionally, by the next publish.
    writeUsage->onStatus(412, [this]() -> Ref<ZKHTTPState> {
        usageETag_.reset();
        report(std::nullopt);
        return {};
    });

    deleteUsage->setHttpMethod("DELETE");
    deleteUsage->setRelativePath(usage);
    deleteUsage->setSuccess([writeProperties] { return writeProperties; });
    deleteUsage->setFailure([writeProperties] { return writeProperties; });

    writeProperties->setHttpMethod("PROPPATCH");
    writeProperties->setRelativePath(folder);
    writeProperties->setSetupRequest([plan](URLRequest& request) {
        auto actual = plan->actualScenario();
        VFXMLDocument document("propertyupdate", "DAV:");
        document.pushElement("set")->setAttribute("xmlns", "DAV:");
        document.pushElement("prop")->setAttribute("xmlns", "DAV:");
        document.appendElement("displayname", plan->title())->setAttribute("xmlns", "DAV:");
        document.pushElement("zarvik-project-info")->setAttribute("xmlns", ZKRepositoryNamespace);
        if (auto start = actual->startDate())
            document.appendElement("start", zuluStringFromDate(start->nsDate()));
        if (auto end = actual->endDate())
            document.appendElement("end", zuluStringFromDate(end->nsDate()));
        double completed = actual->rootTask() ? actual->rootTask()->completed() : 0;
        document.appendElement("completed", std::to_string(int(completed * 100)) + "%");
        request.setValue("text/xml", "Content-Type");
        request.body = document.xmlData();
        return true;
    });
    writeProperties->setSuccess([this, m, plan, updateWrapper]() -> Ref<ZKHTTPState> {
        if (auto refused = refusedProperty(m->responseData().value_or(Data()))) {
            report(refused);
            return {};
        }
        auto actual = plan->actualScenario();
        lastSeenChangeDate_ = actual->latestChangesDate();
        if (static_cast<uint64_t>(actual->totalNontruncatedChangeSets()) > changeLogLimit())
            return updateWrapper;
        Ref<ZKWebDAVChangeSyncAction> keepAlive(this);
        NotificationCenter::defaultCenter().post(ZKWebDAVChangeSyncActionDidPublish, this);
        report(std::nullopt);
        return {};
    });

    updateWrapper->setHttpMethod("PUT");
    updateWrapper->setRelativePath(zip);
    updateWrapper->setSetupRequest(zipBody);
    updateWrapper->setSuccess([copyLog] { return copyLog; });

    copyLog->setHttpMethod("COPY");
    copyLog->setRelativePath(log);
    copyLog->setSetupRequest([this, m, folder](URLRequest& request) {
        movedAsideChangelogURL_ = resolveURL(m->rootURL(), folder + VFXMLCreateID() + ".xml");
        if (!movedAsideChangelogURL_)
            return false;
        request.setValue(*movedAsideChangelogURL_, "Destination");
        return true;
    });
    copyLog->setSuccess([setLogProperties] { return setLogProperties; });

    setLogProperties->setHttpMethod("PROPPATCH");
    setLogProperties->setSetupRequest([this, plan](URLRequest& request) {
        if (!movedAsideChangelogURL_)
            return false;
        request.url = *movedAsideChangelogURL_;
        movedAsideChangelogURL_.reset();
        auto truncation = plan->actualScenario()->changeTruncationDate();
        VFXMLDocument document("propertyupdate", "DAV:");
        document.pushElement("set")->setAttribute("xmlns", "DAV:");
        document.pushElement("prop")->setAttribute("xmlns", "DAV:");
        document.pushElement("zarvik-log-info")->setAttribute("xmlns", ZKRepositoryNamespace);
        document.appendElement("truncate-date", zuluStringFromDate(truncation.value_or(SystemDate::fromUnixTime(0))));
        request.setValue("text/xml", "Content-Type");
        request.body = document.xmlData();
        return true;
    });
    setLogProperties->setSuccess([this, m, plan, publishChangelog]() -> Ref<ZKHTTPState> {
        if (auto refused = refusedProperty(m->responseData().value_or(Data()))) {
            report(refused);
            return {};
        }
        if (lastSeenChangeDate_)
            plan->actualScenario()->truncateChangeLogs(*lastSeenChangeDate_);
        return publishChangelog;
    });

    auto latest = plan->actualScenario()->latestChangesDate();
    const bool nothingNew = lastSeenChangeDate_ && (!latest || *latest <= *lastSeenChangeDate_);
    if (!eTag_)
        machine->setCurrentState(createFolder);
    else if (!nothingNew && plan->publishAllocations() && !usageETag_)
        machine->setCurrentState(getUsageETag);
    else
        machine->setCurrentState(checkChangelogExists);
    return machine;
}

// --- Update

void ZKWebDAVChangeSyncAction::runUpdateStateMachine()
{
    const auto& account = heldServerAccount();
    if (!account || !account->verified()) {
        report(serverNotConfiguredErrorInAction(this));
        return;
    }
    if (!project() || !project()->actualScenario()) {
        report(notConfiguredErrorInAction(this));
        return;
    }
    // The other plans' bookings are brought up to date before the log.
    Ref<ZKWebDAVChangeSyncAction> self(this);
    ZKWebDAVInUseRepository::repositoryForServerAccount(account)->checkForChangesWithResultBlock(
        [self, generation = usageCheckGeneration_](bool, const std::optional<Error>& error) {
            if (generation != self->usageCheckGeneration_)
                return;
            if (error) {
                self->report(error);
                return;
            }
            if (!self->project() || !self->project()->actualScenario()) {
                self->report(notConfiguredErrorInAction(self.get()));
                return;
            }
            self->stateMachine_ = self->newUpdateStateMachine();
            self->stateMachine_->start();
        });
}

Error ZKWebDAVChangeSyncAction::missingChangesError()
{
    return Error(ZKPublishSubscribeActionErrorDomain, ZKWebDAVChangeLogTruncatedError,
                 "Too old! The changelog has been truncated since the last time this client saw updates, and "
                 "retrieving old logs failed.");
}

bool ZKWebDAVChangeSyncAction::applyChangelogData(const Data& data, Error* error)
{
    try {
        Ref<VFXMLDocument> document = VFXMLDocument::withData(data, error);
        if (!document)
            return false;
        std::optional<SystemDate> last = lastSeenChangeDate_;
        bool merged = project()->actualScenario()->mergeChangeLogData(document, &last, error);
        if (merged)
            lastSeenChangeDate_ = last;
        return merged;
    } catch (const std::exception& exception) {
        if (error) {
            *error = Error(ZKPublishSubscribeActionErrorDomain, ZKWebDAVMergeExceptionError,
                           "An unexpected error occurred while retrieving changelogs.");
            error->userInfo[ZKFailureReasonErrorKey] = exception.what();
        }
        return false;
    }
}

bool ZKWebDAVChangeSyncAction::readOldLogs(const Data& body)
{
    auto localTruncation = project()->actualScenario()->changeTruncationDate();
    auto responses = parseMultistatus(body, nullptr);
    if (!responses)
        return false;
    auto base = baseURL().value_or("");
    for (const auto& response : *responses) {
        if (response.propstats.empty() || !response.propstats.front().isSuccess() || response.href.empty())
            continue;
        auto info = response.firstProperty("zarvik-log-info");
        if (!info)
            continue;
        auto date = dateFromZuluString(textOfChild(info, "truncate-date").value_or(""));
        if (!date)
            continue;
        if (localTruncation && !(*date > *localTruncation))
            continue;
        // Only logs inside this plan's folder on the same server are read.
        auto url = resolveURL(base, response.href);
        if (!url || originOfURL(*url) != originOfURL(base))
            continue;
        oldLogList_.push_back({*url, *date});
    }
    std::stable_sort(oldLogList_.begin(), oldLogList_.end(),
                     [](const auto& a, const auto& b) { return a.truncationDate < b.truncationDate; });
    return true;
}

Ref<ZKHTTPStateMachine> ZKWebDAVChangeSyncAction::newUpdateStateMachine()
{
    auto machine = make<ZKHTTPStateMachine>(baseURL().value_or(""), this);
    machine->setAccount(heldServerAccount());
    ZKHTTPStateMachine* m = machine.get();
    const std::string folder = publishingUUID() + ".zklr/";
    auto update = machine->addStateWithName("update");
    auto findOldLogs = machine->addStateWithName("findOldLogs");
    auto fetchOldLog = machine->addStateWithName("fetchOldLog");

    update->setHttpMethod("GET");
    update->setRelativePath(folder + "__changelog.xml");
    update->setSetupRequest([this](URLRequest& request) {
        request.setValue("text/xml", "Content-Type");
        if (eTag_)
            request.setValue(*eTag_, "If-None-Match");
        return true;
    });
    update->setSuccess([this, m, findOldLogs]() -> Ref<ZKHTTPState> {
        setETag(m->responseETag());
        Error error;
        bool merged = applyChangelogData(m->responseData().value_or(Data()), &error);
        if (merged || error.isSet()) {
            report(error.isSet() ? std::optional<Error>(error) : std::nullopt);
            return {};
        }
        return findOldLogs;
    });
    update->onStatus(304, [this]() -> Ref<ZKHTTPState> {
        report(std::nullopt);
        return {};
    });
    update->onStatus(404, [this]() -> Ref<ZKHTTPState> {
        report(serverFileMissingInAction(this));
        return {};
    });
    update->setRedirect([this] { return interrupted(); });

    findOldLogs->setHttpMethod("PROPFIND");
    findOldLogs->setRelativePath(folder);
    findOldLogs->setSetupRequest([](URLRequest& request) {
        VFXMLDocument document("propfind", "DAV:");
        document.pushElement("prop");
        document.appendElement("zarvik-log-info")->setAttribute("xmlns", ZKRepositoryNamespace);
        request.setValue("text/xml", "Content-Type");
        request.setValue("1", "Depth");
        request.body = document.xmlData();
        return true;
    });
    findOldLogs->setSuccess([this, m, fetchOldLog]() -> Ref<ZKHTTPState> {
        readOldLogs(m->responseData().value_or(Data()));
        if (oldLogList_.empty()) {
            report(missingChangesError());
            return {};
        }
        return fetchOldLog;
    });

    fetchOldLog->setSetupRequest([this](URLRequest& request) {
        if (oldLogList_.empty())
            return false;
        request.url = oldLogList_.front().url;
        oldLogList_.erase(oldLogList_.begin());
        return true;
    });
    fetchOldLog->setSuccess([this, m, fetchOldLog]() -> Ref<ZKHTTPState> {
        Error error;
        bool merged = applyChangelogData(m->responseData().value_or(Data()), &error);
        if (merged && !error.isSet() && !oldLogList_.empty())
            return fetchOldLog;
        if (merged)
            report(error.isSet() ? std::optional<Error>(error) : std::nullopt);
        else
            report(error.isSet() ? error : missingChangesError());
        return {};
    });

    machine->setCurrentState(update);
    return machine;
}

} // namespace zk
