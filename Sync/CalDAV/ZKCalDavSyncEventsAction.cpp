#include "Sync/CalDAV/ZKCalDavSyncEventsAction.h"

#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Sync/Accounts/ZKServerAccountType.h"
#include "Sync/CalDAV/VCDDavCalendar.h"
#include "Sync/CalDAV/ZKTaskFilterSettings.h"
#include "Sync/WebDAV/ZKHTTPStateMachine.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

namespace zk {

namespace {

std::string calDavSyncText(std::string_view key)
{
    return localizedString(key, "ZarvikSync");
}

// The path of a URL: what follows the authority, without query or fragment.
std::optional<std::string> pathOf(const std::optional<std::string>& url)
{
    if (!url)
        return std::nullopt;
    auto scheme = url->find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    auto slash = url->find('/', scheme + 3);
    if (slash == std::string::npos)
        return std::nullopt;
    return url->substr(slash, url->find_first_of("?#", slash) - slash);
}

} // namespace

void writeTaskFilterSettings(ValueDictionary& list, const Ref<ZKFilter>& taskFilter, const Ref<ZKFilter>& customFilter)
{
    if (!taskFilter)
        return;
    list.insert_or_assign("filterID", Value(taskFilter->filterId()));
    if (!customFilter)
        return;
    list.insert_or_assign("customFilterID", Value(customFilter->filterId()));
    if (customFilter->predicate())
        list.insert_or_assign("predicate", Value(customFilter->predicate()->predicateFormat()));
}

void readTaskFilterSettings(const ValueDictionary& list, ZKProject* project, Ref<ZKFilter>& taskFilter,
                            Ref<ZKFilter>& customFilter)
{
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        auto found = list.find(key);
        return found != list.end() && found->second.isString() ? std::optional(found->second.stringValue())
                                                               : std::nullopt;
    };
    const auto filterID = text("filterID");
    const auto customFilterID = text("customFilterID");
    taskFilter = {};
    customFilter = {};
    if (filterID && project)
        taskFilter = project->filterWithId(*filterID);
    if (auto format = text("predicate")) {
        Error error;
        Ref<Predicate> predicate = Predicate::predicateWithFormat(*format, &error);
        if (!predicate) {
            logError("Couldn't parse filter: " + error.description());
            taskFilter = {};
        } else {
            customFilter = ZKFilter::filterWithPredicate(predicate);
            if (customFilterID && !customFilterID->empty())
                customFilter->setFilterId(*customFilterID);
            else if (!taskFilter && filterID && !filterID->empty())
                customFilter->setFilterId(*filterID);
            else
                customFilter->setFilterId(VFXMLCreateID());
        }
    }
    if (!taskFilter && customFilter && (!customFilterID || customFilterID == filterID))
        taskFilter = customFilter;
}

ZKCalDavSyncEventsAction::ZKCalDavSyncEventsAction() = default;

ZKCalDavSyncEventsAction::~ZKCalDavSyncEventsAction()
{
    if (worker_)
        worker_->setDelegate(nullptr);
}

void ZKCalDavSyncEventsAction::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKCalDavSyncEventsAction>();
}

std::string ZKCalDavSyncEventsAction::typeTitle()
{
    return calDavSyncText("tasks to/from Calendar Server events");
}

std::string ZKCalDavSyncEventsAction::typeCategory()
{
    return calDavSyncText("Sync");
}

const char* ZKCalDavSyncEventsAction::accountCapabilityRequired()
{
    return ZKCapabilityCalDAVEvents;
}

std::string ZKCalDavSyncEventsAction::title() const
{
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!account || !account->accountType())
        return calDavSyncText("Sync tasks with Calendar Server events");
    return formatLocalized(calDavSyncText("Sync tasks to/from %@ events"), {account->accountType()->name()});
}

// --- Settings

ValueDictionary ZKCalDavSyncEventsAction::propertyList()
{
    ValueDictionary list = ZKGenericServerAccountAction::propertyList();
    writeTaskFilterSettings(list, taskFilter_, customFilter_);
    if (calendarURL_)
        list.insert_or_assign("calendarURL", Value(*calendarURL_));
    return list;
}

void ZKCalDavSyncEventsAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKGenericServerAccountAction::setPropertyList(propertyList);
    if (!propertyList)
        return;
    readTaskFilterSettings(*propertyList, project(), taskFilter_, customFilter_);
    auto url = propertyList->find("calendarURL");
    setCalendarURL(url != propertyList->end() && url->second.isString() ? std::optional(url->second.stringValue())
                                                                         : std::nullopt);
}

void ZKCalDavSyncEventsAction::setCalendarURL(const std::optional<std::string>& url)
{
    if (pathOf(url) == pathOf(calendarURL_) && calendarURL_.has_value() == url.has_value())
        return;
    if (worker_)
        worker_->setDelegate(nullptr);
    worker_ = {};
    calendarURL_ = url;
}

void ZKCalDavSyncEventsAction::setServerAccount(Ref<ZKServerAccount> account)
{
    ZKGenericServerAccountAction::setServerAccount(std::move(account));
    if (worker_)
        worker_->setDelegate(nullptr);
    worker_ = {};
}

// --- Cache

std::optional<Data> ZKCalDavSyncEventsAction::cachedData() const
{
    if (!worker_)
        return std::nullopt;
    return xmlPropertyListData(Value(worker_->cacheContents()), nullptr);
}

void ZKCalDavSyncEventsAction::loadCachedData(const Data& data)
{
    std::optional<Value> contents = propertyListFromData(data, nullptr);
    if (worker_)
        worker_->setDelegate(nullptr);
    worker_ = make<ZKTasksToCalDav>(contents && contents->isDictionary() ? std::optional(contents->dictionaryValue())
                                                                         : std::nullopt);
}

// --- Running

void ZKCalDavSyncEventsAction::report(const std::optional<Error>& error)
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, error);
}

void ZKCalDavSyncEventsAction::performPublish()
{
    run(false);
}

void ZKCalDavSyncEventsAction::performUpdate()
{
    run(true);
}

void ZKCalDavSyncEventsAction::run(bool updating)
{
    updating_ = updating;
    const Ref<ZKServerAccount>& account = heldServerAccount();
    if (!calendarURL_ || !account || !account->verified()) {
        report(serverNotConfiguredErrorInAction(this));
        return;
    }
    // The login: the account's CalDAV address must answer as a principal
    // with the account's credentials.
    auto address = account->URLForCapability(std::string(ZKCapabilityCalDAVEvents));
    if (!address) {
        report(serverNotConfiguredErrorInAction(this));
        return;
    }
    URLRequest request;
    request.url = *address;
    request.httpMethod = "PROPFIND";
    request.timeoutInterval = ZKHTTPRequestTimeout();
    request.setValue("0", "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop");
    body.appendElement("current-user-principal");
    request.body = body.xmlData();
    Weak<ZKCalDavSyncEventsAction> weak(this);
    ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account)->fetchData(
        std::move(request), [weak, generation = generation_](const Data&, const std::optional<HTTPURLResponse>& response,
                                                             const std::optional<Error>& error) {
            Ref<ZKCalDavSyncEventsAction> self = weak.lock();
            if (!self || generation != self->generation_)
                return;
            if (error)
                return self->loggedIn(ZKHTTPFailureError(0, error));
            if (response->statusCode != 207 && !response->isSuccess())
                return self->loggedIn(ZKHTTPFailureError(response->statusCode, std::nullopt));
            self->loggedIn(std::nullopt);
        });
}

void ZKCalDavSyncEventsAction::loggedIn(const std::optional<Error>& error)
{
    if (error) {
        report(error);
        return;
    }
    ZKProject* plan = project();
    if (!plan || !plan->actualScenario()) {
        report(notConfiguredErrorInAction(this));
        return;
    }
    if (!worker_)
        worker_ = make<ZKTasksToCalDav>();
    if (!worker_->calendar())
        worker_->setCalendar(make<VCDDavCalendar>(*calendarURL_));
    worker_->setDelegate(this);
    if (taskFilter_ && taskFilter_->predicate()) {
        Ref<Predicate> predicate = taskFilter_->predicate();
        worker_->setTaskMatchPredicate([predicate](const ZKTask& task) { return predicate->evaluateWithObject(task); });
    } else {
        worker_->setTaskMatchPredicate(nullptr);
    }
    if (updating_)
        worker_->subscribeToScenario(plan->actualScenario());
    else
        worker_->publishFromScenario(plan->actualScenario());
}

void ZKCalDavSyncEventsAction::cancel()
{
    ++generation_;
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->cancelPendingActions();
    if (worker_)
        worker_->cancel();
    report(std::nullopt);
}

void ZKCalDavSyncEventsAction::tasksToCalDavCompleted(ZKTasksToCalDav&, const std::optional<Error>& error)
{
    Ref<ZKCalDavSyncEventsAction> keepAlive(this);
    report(error);
    setLastUpdatedDate(SystemDate::now());
}

} // namespace zk
