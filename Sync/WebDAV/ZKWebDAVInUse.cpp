#include "Sync/WebDAV/ZKWebDAVInUse.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/WebDAV/DAVMultistatus.h"
#include "Sync/WebDAV/ZKHTTPStateMachine.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace zk {

namespace {

double unitsFromText(const std::optional<std::string>& text)
{
    if (!text)
        return 1.0;
    double units = 1.0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), units);
    return ec == std::errc() ? units : 1.0;
}

// The change-sync action of the plan that holds the resource, if any.
ZKWebDAVChangeSyncAction* changeSyncActionOfPlan(ZKProject* plan)
{
    if (!plan)
        return nullptr;
    for (const auto& action : plan->publishingActions())
        if (auto* sync = dynamic_cast<ZKWebDAVChangeSyncAction*>(action.get()))
            return sync;
    return nullptr;
}

ZKProject* planOfResource(const ZKResource& resource)
{
    Ref<ZKScenario> scenario = resource.scenario();
    return scenario ? scenario->project() : nullptr;
}

} // namespace

// --- One resource's bookings

Ref<VFXMLElement> ZKWebDAVInUseResource::newXMLElementForResource(ZKResource& resource)
{
    std::optional<std::string> email = resource.emailAddress();
    if (!email || email->empty())
        return {};
    auto element = make<VFXMLElement>("resource");
    element->setAttribute("email", *email);
    AssignedDatesEnumerator dates = resource.assignedDates()->enumeratorWithBeginningDate(*ZKDateTime::distantPast());
    // Each "use" is a stretch of constant, non-zero units of this plan's own
    // assignments; stretches without bookings are left out.
    auto emit = [&](const Ref<ZKDateTime>& start, const Ref<ZKDateTime>& end, double units) {
        auto use = make<VFXMLElement>("use");
        use->setAttribute("s", xmlString(start->nsDate()));
        use->setAttribute("e", xmlString(end->nsDate()));
        if (units != 1.0)
            use->setAttribute("u", float(units));
        element->appendChild(use);
    };
    double previous = 0;
    Ref<ZKDateTime> spanStart;
    while (!dates.isAtEnd()) {
        const double units = dates.locallyAssignedUnits();
        if (units != previous) {
            if (previous != 0 && spanStart)
                emit(spanStart, dates.currentStartDate(), previous);
            spanStart = units != 0 ? dates.currentStartDate() : Ref<ZKDateTime>();
            previous = units;
        }
        dates.nextDateRange();
    }
    if (previous != 0 && spanStart)
        emit(spanStart, dates.currentStartDate(), previous);
    return element;
}

void ZKWebDAVInUseResource::readFromXMLElement(const VFXMLElement& element)
{
    clearAllExternalSets();
    externalTasks_.clear();
    externalUnits_.clear();
    if (email_.empty())
        email_ = element.attributeNamed("email").value_or("");
    const std::string title = project_->title().value_or("");
    for (const auto& child : element.children()) {
        if (!child.isElement() || child.element()->name() != "use")
            continue;
        const auto& use = child.element();
        auto start = systemDateFromXMLString(use->attributeNamed("s").value_or(""));
        auto end = systemDateFromXMLString(use->attributeNamed("e").value_or(""));
        if (!start || !end)
            continue;
        auto task = make<ZKTask>();
        auto from = make<ZKDateTime>(*start);
        auto to = make<ZKDateTime>(*end);
        task->setStartLockedDate(from);
        task->setEndLockedDate(to);
        // A task of no plan computes no dates; the locked ones are its dates.
        task->setComputedDates(from, to);
        task->setTitle(title);
        externalTasks_.push_back(task);
        externalUnits_.push_back(unitsFromText(use->attributeNamed("u")));
    }
}

void ZKWebDAVInUseResource::dropInvalidSets()
{
    std::erase_if(externalSets_, [](const auto& set) { return set->isInvalid(); });
}

Ref<ZKExternalAssignmentSet> ZKWebDAVInUseResource::externalAssignmentSetForResource(const Ref<ZKResource>& resource)
{
    dropInvalidSets();
    for (const auto& set : externalSets_) {
        if (set->resource() == resource) {
            if (set->isEmpty())
                buildExternalSet(*set);
            return set;
        }
    }
    auto set = make<ZKExternalAssignmentSet>(resource);
    externalSets_.push_back(set);
    buildExternalSet(*set);
    return set;
}

void ZKWebDAVInUseResource::buildExternalSet(ZKExternalAssignmentSet& set)
{
    Ref<ZKResource> resource = set.resource();
    if (!resource)
        return;
    ZKProject* plan = planOfResource(*resource);
    if (!plan || !plan->subscribeToAllocations())
        return;
    // Only plans kept in this very account's repository see its bookings.
    ZKWebDAVChangeSyncAction* sync = changeSyncActionOfPlan(plan);
    if (!sync || sync->account() != project_->account())
        return;
    for (size_t i = 0; i < externalTasks_.size(); ++i)
        set.addAssignedUnits(externalUnits_[i], externalTasks_[i]);
}

void ZKWebDAVInUseResource::rebuildAllExternalSets()
{
    for (const auto& set : externalSets_)
        if (set->isEmpty())
            buildExternalSet(*set);
}

void ZKWebDAVInUseResource::clearAllExternalSets()
{
    for (const auto& set : externalSets_)
        set->removeAllExternalAssignments();
    dropInvalidSets();
}

// --- One record

Data ZKWebDAVInUseProject::inUseDataForScenario(ZKScenario& scenario)
{
    VFXMLDocument document("usage");
    ZKProject* plan = scenario.project();
    document.rootElement()->setAttribute("title", plan ? plan->title() : std::string());
    // Depth first from the root resource, every element straight under the
    // root.
    std::vector<Ref<ZKResource>> pending;
    if (scenario.rootResource())
        pending.push_back(scenario.rootResource());
    while (!pending.empty()) {
        Ref<ZKResource> resource = pending.back();
        pending.pop_back();
        if (auto element = ZKWebDAVInUseResource::newXMLElementForResource(*resource))
            document.rootElement()->appendChild(element);
        auto children = resource->childResources();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return document.xmlData();
}

ZKWebDAVInUseProject::ZKWebDAVInUseProject(std::string url, ZKWebDAVInUseRepository* repository)
    : repository_(repository), url_(std::move(url))
{
}

const Ref<ZKServerAccount>& ZKWebDAVInUseProject::account() const
{
    return repository_->account();
}

std::string ZKWebDAVInUseProject::planUUID() const
{
    return deletingPathExtension(lastPathComponent(url_));
}

void ZKWebDAVInUseProject::performUpdate()
{
    URLRequest request;
    request.url = url_;
    request.httpMethod = "GET";
    request.timeoutInterval = ZKHTTPRequestTimeout();
    // The worker holds the record weakly; the repository keeps it while it
    // is read, so that it is never released on the worker's thread.
    repository_->reading_.push_back(Ref<ZKWebDAVInUseProject>(this));
    Weak<ZKWebDAVInUseProject> weak(this);
    ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account())->fetchData(
        std::move(request), [weak](const Data& body, const std::optional<HTTPURLResponse>& response,
                                   const std::optional<Error>& error) {
            Ref<ZKWebDAVInUseProject> self = weak.lock();
            if (!self)
                return;
            Ref<ZKWebDAVInUseProject> keepAlive = self;
            if (auto found = std::find(self->repository_->reading_.begin(), self->repository_->reading_.end(), self);
                found != self->repository_->reading_.end())
                self->repository_->reading_.erase(found);
            if (error) {
                self->repository_->projectUpdateDidFinish(*self, ZKHTTPFailureError(0, error));
                return;
            }
            self->etag_ = response ? response->valueForHeader("Etag") : std::nullopt;
            self->readRecord(body);
            self->repository_->projectUpdateDidFinish(*self, std::nullopt);
        });
}

void ZKWebDAVInUseProject::readRecord(const Data& body)
{
    const bool live = ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID(planUUID());
    // A body that is not a usage record (an error page) has no bookings.
    Error error;
    Ref<VFXMLDocument> document = body.empty() ? Ref<VFXMLDocument>() : VFXMLDocument::withData(body, &error);
    Ref<VFXMLElement> root = document ? document->rootElement() : Ref<VFXMLElement>();
    if (root && root->name() != "usage")
        root = {};
    if (!root && !body.empty())
        logWarning("The usage record " + url_ + " is not a usage record; its bookings are dropped.");
    title_ = root ? root->attributeNamed("title") : std::nullopt;
    std::map<std::string, Ref<ZKWebDAVInUseResource>> seen;
    for (const auto& child : root ? root->children() : std::vector<VFXMLChild>()) {
        if (!child.isElement() || child.element()->name() != "resource")
            continue;
        auto email = child.element()->attributeNamed("email");
        if (!email || email->empty())
            continue;
        Ref<ZKWebDAVInUseResource> entry;
        if (auto found = resources_.find(*email); found != resources_.end())
            entry = found->second;
        else if (auto again = seen.find(*email); again != seen.end())
            entry = again->second;
        else
            entry = make<ZKWebDAVInUseResource>(this);
        entry->readFromXMLElement(*child.element());
        if (!live)
            entry->rebuildAllExternalSets();
        seen.insert_or_assign(*email, entry);
    }
    for (const auto& [email, entry] : resources_)
        if (!seen.contains(email))
            entry->clearAllExternalSets();
    resources_ = std::move(seen);
    if (!registered_) {
        registered_ = true;
        ZKExternalAssignmentSet::registerExternalAssignmentSource(Ref<ZKExternalAssignmentSource>(this));
    }
}

void ZKWebDAVInUseProject::clearAllResources()
{
    for (const auto& [email, entry] : resources_)
        entry->clearAllExternalSets();
}

void ZKWebDAVInUseProject::invalidate()
{
    clearAllResources();
    resources_.clear();
    if (registered_) {
        registered_ = false;
        ZKExternalAssignmentSet::unregisterExternalAssignmentSource(Ref<ZKExternalAssignmentSource>(this));
    }
}

void ZKWebDAVInUseProject::findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource)
{
    // While the record's plan is open here, that document supplies its
    // bookings.
    if (ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID(planUUID())) {
        clearAllResources();
        return;
    }
    ZKWebDAVChangeSyncAction* sync = changeSyncActionOfPlan(planOfResource(*resource));
    // A plan never shows its own record.
    if (sync && sync->publishingUUID() == planUUID())
        return;
    std::optional<std::string> email = resource->emailAddress();
    if (!email || email->empty())
        return;
    auto found = resources_.find(*email);
    if (found == resources_.end())
        return;
    resource->addExternalAssignmentSet(found->second->externalAssignmentSetForResource(resource));
}

void ZKWebDAVInUseProject::didUnregisterExternalAssignmentsForLiveDocumentUUID(const std::string& uuid)
{
    if (uuid != planUUID())
        return;
    for (const auto& [email, entry] : resources_)
        entry->rebuildAllExternalSets();
}

// --- The repository's records

Ref<ZKWebDAVInUseRepository> ZKWebDAVInUseRepository::repositoryForServerAccount(const Ref<ZKServerAccount>& account)
{
    static auto* repositories = new std::unordered_map<std::string, Ref<ZKWebDAVInUseRepository>>;
    auto& repository = (*repositories)[account->uuid()];
    if (!repository)
        repository = make<ZKWebDAVInUseRepository>(account);
    return repository;
}

URLRequest ZKWebDAVInUseRepository::propfindForURL(std::string url)
{
    URLRequest request;
    request.url = std::move(url);
    request.httpMethod = "PROPFIND";
    request.timeoutInterval = ZKHTTPRequestTimeout();
    request.setValue("text/xml", "Content-Type");
    request.setValue("1", "Depth");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop")->setAttribute("xmlns", "DAV:");
    body.appendElement("getetag")->setAttribute("xmlns", "DAV:");
    request.body = body.xmlData();
    return request;
}

void ZKWebDAVInUseRepository::checkForChangesWithResultBlock(ResultBlock block)
{
    if (block)
        callbacks_.push_back(std::move(block));
    std::optional<std::string> base = account_->connectURL();
    std::optional<std::string> url = base ? resolveURL(*base, "usage/") : std::nullopt;
    if (!url) {
        checkCompleted(false, Error(ZKHTTPErrorDomain, 0, "The server account has no address."));
        return;
    }
    Ref<ZKWebDAVInUseRepository> self(this);
    ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account_)->fetchData(
        propfindForURL(*url), [self](const Data& body, const std::optional<HTTPURLResponse>& response,
                                     const std::optional<Error>& error) {
            self->listingArrived(body, response, error);
        });
}

void ZKWebDAVInUseRepository::listingArrived(const Data& body, const std::optional<HTTPURLResponse>& response,
                                             const std::optional<Error>& error)
{
    if (error) {
        checkCompleted(false, ZKHTTPFailureError(0, error));
        return;
    }
    // A repository without "usage/" answers 404; that is no error. A server
    // failure is: taking its error page for an empty listing would drop
    // every booking until the next check.
    const long status = response ? response->statusCode : 0;
    if (status >= 500 || status == 401 || status == 403) {
        checkCompleted(false, ZKHTTPFailureError(status, std::nullopt));
        return;
    }
    std::vector<DAVResponse> entries;
    if (status == 207) {
        if (auto parsed = parseMultistatus(body, nullptr))
            entries = std::move(*parsed);
    }
    projectUpdatesInProgress_ = 0;
    std::map<std::string, Ref<ZKWebDAVInUseProject>> gone = projects_;
    std::vector<Ref<ZKWebDAVInUseProject>> toRead;
    const std::string base = account_->connectURL().value_or("");
    for (const auto& entry : entries) {
        if (entry.propstats.empty() || !entry.propstats.front().isSuccess())
            continue;
        auto etag = textOfChild(entry.propstats.front().prop, "getetag");
        if (entry.href.empty() || !etag || !hasPathExtension(lastPathComponent(entry.href), "xml"))
            continue;
        Ref<ZKWebDAVInUseProject> record;
        if (auto found = projects_.find(entry.href); found != projects_.end()) {
            record = found->second;
        } else {
            auto url = resolveURL(base, entry.href);
            if (!url)
                continue;
            record = make<ZKWebDAVInUseProject>(*url, this);
            projects_.emplace(entry.href, record);
        }
        gone.erase(entry.href);
        if (!record->etag() || *record->etag() != *etag)
            toRead.push_back(record);
    }
    for (const auto& [href, record] : gone) {
        record->invalidate();
        projects_.erase(href);
    }
    if (toRead.empty()) {
        checkCompleted(!gone.empty(), std::nullopt);
        return;
    }
    projectUpdatesInProgress_ = toRead.size();
    for (const auto& record : toRead)
        record->performUpdate();
}

void ZKWebDAVInUseRepository::projectUpdateDidFinish(ZKWebDAVInUseProject&, const std::optional<Error>& error)
{
    // A later listing resets the count; reads of an earlier one that finish
    // after that do not complete the later check.
    if (projectUpdatesInProgress_ == 0)
        return;
    if (--projectUpdatesInProgress_ == 0)
        checkCompleted(true, error);
}

void ZKWebDAVInUseRepository::checkCompleted(bool changed, const std::optional<Error>& error)
{
    std::vector<ResultBlock> waiting = std::move(callbacks_);
    callbacks_.clear();
    for (const auto& block : waiting)
        block(changed, error);
}

} // namespace zk
