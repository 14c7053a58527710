#include "Sync/CalDAV/VCDDavCalendar.h"

#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Sync/WebDAV/DAVMultistatus.h"

namespace zk {

namespace {

constexpr const char* kCalDAVNamespace = "urn:ietf:params:xml:ns:caldav";
constexpr const char* kCalendarServerNamespace = "http://calendarserver.org/ns/";
// Items read with one report.
constexpr size_t kItemsPerReport = 200;

std::string nameFromHref(std::string_view href)
{
    std::string name = lastPathComponent(href);
    if (name.size() > 4 && name.ends_with(".ics"))
        name.resize(name.size() - 4);
    return name;
}

std::string stripWeakETag(std::string etag)
{
    return etag.starts_with("W/") ? etag.substr(2) : etag;
}

bool isCollection(const DAVResponse& response)
{
    auto type = response.firstProperty("resourcetype");
    return type && type->firstChildNamed("collection");
}

// The ETag of a write, which some servers leave out of the answer.
std::optional<std::string> etagOf(const std::optional<HTTPURLResponse>& response)
{
    if (!response)
        return std::nullopt;
    auto etag = response->valueForHeader("ETag");
    return etag ? std::optional<std::string>(stripWeakETag(*etag)) : std::nullopt;
}

} // namespace

VCDDavCalendar::VCDDavCalendar(std::string collectionURL) : url_(std::move(collectionURL))
{
    if (!url_.empty() && url_.back() != '/')
        url_ += '/';
}

bool VCDDavCalendar::isEqualToCalendar(const VCDSynchingCalendar& other) const
{
    auto* dav = dynamic_cast<const VCDDavCalendar*>(&other);
    return dav && dav->url_ == url_;
}

std::string VCDDavCalendar::urlForName(const std::string& name) const
{
    if (auto found = hrefs_.find(name); found != hrefs_.end())
        if (auto resolved = resolveURL(url_, found->second))
            return *resolved;
    return url_ + percentEncodePathSegment(name + ".ics");
}

void VCDDavCalendar::cancel()
{
    saving_.clear();
    VCDSynchingCalendar::cancel();
}

// --- Saving

void VCDDavCalendar::saveChanges()
{
    saving_.insert(saving_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    saveNext();
}

void VCDDavCalendar::saveNext()
{
    if (!delegate_)
        return;
    if (saving_.empty()) {
        Ref<VCDDavCalendar> self(this);
        refreshCachingString([self] {
            if (self->delegate_)
                self->delegate_->completedSave(*self);
        });
        return;
    }
    PendingChange change = saving_.front();
    saving_.pop_front();
    std::optional<std::string> name = delegate_->uniqueNameForObject(*this, change.object);
    if (!name) {
        if (change.change == Change::Delete) {
            delegate_->didDelete(*this, change.object);
            saveNext();
            return;
        }
        name = VFXMLCreateID();
        delegate_->setUniqueNameForObject(*this, *name, change.object);
    }
    const std::string url = urlForName(*name);
    std::optional<std::string> version = delegate_->versionStringForObject(*this, change.object);
    if (change.change == Change::Delete) {
        URLRequest request;
        request.url = url;
        request.httpMethod = "DELETE";
        if (version)
            request.setValue(*version, "If-Match");
        Ref<VCDDavCalendar> self(this);
        send(std::move(request), [self, change](const Data&, const std::optional<HTTPURLResponse>& response,
                                               const std::optional<Error>& error) {
            if (error)
                return self->failed(change, *error);
            // Gone already is as good as deleted.
            if (response->isSuccess() || response->statusCode == 404) {
                if (self->delegate_)
                    self->delegate_->didDelete(*self, change.object);
                return self->saveNext();
            }
            self->failed(change, statusError(response->statusCode));
        });
        return;
    }
    // An update without a known version writes the item afresh.
    if (change.change == Change::Update && !version)
        change.change = Change::Insert;
    write(change, url, false);
}

void VCDDavCalendar::write(const PendingChange& change, const std::string& url, bool replaceExisting)
{
    std::optional<Data> data = delegate_->icsDataForObject(*this, change.object);
    if (!data) {
        failed(change, Error(VCDDavConnectionErrorDomain, 0, "The item could not be made."));
        return;
    }
    URLRequest request;
    request.url = url;
    request.httpMethod = "PUT";
    request.setValue("text/calendar; charset=utf-8", "Content-Type");
    request.body = std::move(*data);
    if (change.change == Change::Update) {
        if (auto version = delegate_->versionStringForObject(*this, change.object))
            request.setValue(*version, "If-Match");
    } else if (!replaceExisting) {
        request.setValue("*", "If-None-Match");
    }
    Ref<VCDDavCalendar> self(this);
    send(std::move(request), [self, change, url, replaceExisting](const Data&,
                                                                  const std::optional<HTTPURLResponse>& response,
                                                                  const std::optional<Error>& error) {
        if (error)
            return self->failed(change, *error);
        const long status = response->statusCode;
        if (response->isSuccess())
            return self->finishWrite(change, url, response);
        if (change.change == Change::Insert && status == 412 && !replaceExisting)
            return self->write(change, url, true);
        if (change.change == Change::Update && status == 404) {
            PendingChange again{Change::Insert, change.object};
            return self->write(again, url, false);
        }
        self->failed(change, statusError(status));
    });
}

void VCDDavCalendar::finishWrite(const PendingChange& change, const std::string& url,
                                 const std::optional<HTTPURLResponse>& response)
{
    auto report = [change](VCDDavCalendar& self, const std::string& version) {
        if (!self.delegate_)
            return;
        if (change.change == Change::Insert)
            self.delegate_->didInsert(self, change.object, version);
        else
            self.delegate_->didUpdate(self, change.object, version);
        self.saveNext();
    };
    if (auto etag = etagOf(response))
        return report(*this, *etag);
    URLRequest head;
    head.url = url;
    head.httpMethod = "HEAD";
    Ref<VCDDavCalendar> self(this);
    send(std::move(head), [self, change, report](const Data&, const std::optional<HTTPURLResponse>& answer,
                                                 const std::optional<Error>& error) {
        if (error)
            return self->failed(change, *error);
        auto etag = etagOf(answer);
        if (!etag)
            return self->failed(change, Error(VCDDavConnectionErrorDomain, 0, "The server gave the item no version."));
        report(*self, *etag);
    });
}

void VCDDavCalendar::failed(const PendingChange& change, const Error& error)
{
    if (delegate_)
        delegate_->failedSavingObject(*this, change.object, error);
    // A transport failure fails the rest the same way at once: the server
    // is out of reach.
    if (error.domain != VCDDavConnectionErrorDomain) {
        while (!saving_.empty()) {
            PendingChange next = saving_.front();
            saving_.pop_front();
            if (delegate_)
                delegate_->failedSavingObject(*this, next.object, error);
        }
        if (delegate_)
            delegate_->completedSave(*this);
        return;
    }
    saveNext();
}

void VCDDavCalendar::refreshCachingString(std::function<void()> then)
{
    URLRequest request;
    request.url = url_;
    request.httpMethod = "PROPFIND";
    request.setValue("0", "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop");
    body.appendElement("getctag")->setAttribute("xmlns", kCalendarServerNamespace);
    body.appendElement("sync-token");
    body.appendElement("displayname");
    request.body = body.xmlData();
    Ref<VCDDavCalendar> self(this);
    send(std::move(request), [self, then](const Data& data, const std::optional<HTTPURLResponse>& response,
                                          const std::optional<Error>& error) {
        if (!error && response && response->statusCode == 207) {
            if (auto responses = parseMultistatus(data, nullptr); responses && !responses->empty()) {
                const DAVResponse& collection = responses->front();
                for (const auto& propstat : collection.propstats) {
                    if (!propstat.isSuccess() || !propstat.prop)
                        continue;
                    if (auto tag = textOfChild(propstat.prop, "getctag"); tag && !tag->empty())
                        self->cachingString_ = *tag;
                    else if (auto token = textOfChild(propstat.prop, "sync-token"); token && !token->empty())
                        self->cachingString_ = *token;
                    if (auto name = textOfChild(propstat.prop, "displayname"); name && !name->empty()
                        && !self->calendarName_)
                        self->calendarName_ = *name;
                }
            }
        }
        then();
    });
}

// --- Fetching

void VCDDavCalendar::fetchExternalChanges()
{
    if (!delegate_)
        return;
    delegate_->beganFetchExternalChanges(*this);
    URLRequest request;
    request.url = url_;
    request.httpMethod = "PROPFIND";
    request.setValue("1", "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop");
    body.appendElement("getetag");
    body.appendElement("resourcetype");
    request.body = body.xmlData();
    Ref<VCDDavCalendar> self(this);
    send(std::move(request), [self](const Data& data, const std::optional<HTTPURLResponse>& response,
                                    const std::optional<Error>& error) {
        if (error)
            return self->finishFetch(error);
        if (response->statusCode != 207)
            return self->finishFetch(statusError(response->statusCode));
        self->listingArrived(data);
    });
}

void VCDDavCalendar::listingArrived(const Data& body)
{
    Error error;
    auto responses = parseMultistatus(body, &error);
    if (!responses) {
        finishFetch(Error(VCDDavConnectionErrorDomain, 0, "The server's listing could not be read: " + error.localizedDescription));
        return;
    }
    knownNames_.clear();
    listedNames_.clear();
    for (const auto& object : objects_.value_or(std::set<std::string>()))
        if (auto name = delegate_->uniqueNameForObject(*this, object))
            knownNames_.emplace(*name, object);
    std::vector<Listed> toRead;
    for (const auto& response : *responses) {
        if (isCollection(response) || response.propstats.empty() || !response.propstats.front().isSuccess())
            continue;
        auto etag = textOfChild(response.propstats.front().prop, "getetag");
        if (!etag)
            continue;
        Listed item{response.href, nameFromHref(response.href), stripWeakETag(*etag)};
        if (item.name.empty())
            continue;
        listedNames_.insert(item.name);
        hrefs_[item.name] = item.href;
        auto known = knownNames_.find(item.name);
        if (known != knownNames_.end()) {
            auto version = delegate_->versionStringForObject(*this, known->second);
            if (version && *version == item.etag)
                continue;
        }
        toRead.push_back(std::move(item));
    }
    fetchItems(std::move(toRead), 0);
}

void VCDDavCalendar::fetchItems(std::vector<Listed> items, size_t from)
{
    if (from >= items.size()) {
        // Known items the listing no longer has were deleted.
        for (const auto& [name, object] : knownNames_) {
            if (!listedNames_.contains(name) && delegate_) {
                hrefs_.erase(name);
                delegate_->deletionForObject(*this, object);
            }
        }
        Ref<VCDDavCalendar> self(this);
        refreshCachingString([self] { self->finishFetch(std::nullopt); });
        return;
    }
    const size_t to = std::min(items.size(), from + kItemsPerReport);
    VFXMLDocument body("calendar-multiget", kCalDAVNamespace);
    body.pushElement("prop")->setAttribute("xmlns", "DAV:");
    body.appendElement("getetag")->setAttribute("xmlns", "DAV:");
    body.appendElement("calendar-data")->setAttribute("xmlns", kCalDAVNamespace);
    body.popElement();
    for (size_t i = from; i < to; ++i)
        body.appendElement("href", items[i].href)->setAttribute("xmlns", "DAV:");
    URLRequest request;
    request.url = url_;
    request.httpMethod = "REPORT";
    request.setValue("1", "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    request.body = body.xmlData();
    Ref<VCDDavCalendar> self(this);
    send(std::move(request), [self, items = std::move(items), to](const Data& data,
                                                                 const std::optional<HTTPURLResponse>& response,
                                                                 const std::optional<Error>& error) mutable {
        if (error)
            return self->finishFetch(error);
        if (response->statusCode != 207)
            return self->finishFetch(statusError(response->statusCode));
        auto responses = parseMultistatus(data, nullptr);
        if (!responses)
            return self->finishFetch(Error(VCDDavConnectionErrorDomain, 0, "The server's items could not be read."));
        std::map<std::string, const DAVResponse*> byName;
        for (const auto& answer : *responses)
            byName[nameFromHref(answer.href)] = &answer;
        for (const auto& item : items) {
            auto found = byName.find(item.name);
            if (found == byName.end() || found->second->propstats.empty() || !found->second->propstats.front().isSuccess())
                continue;
            auto text = textOfChild(found->second->propstats.front().prop, "calendar-data");
            if (!text)
                continue;
            Listed read = item;
            if (auto etag = textOfChild(found->second->propstats.front().prop, "getetag"))
                read.etag = stripWeakETag(*etag);
            self->applyItem(read, *text);
            if (!self->delegate_)
                return;
        }
        self->fetchItems(std::move(items), to);
    });
}

void VCDDavCalendar::applyItem(const Listed& item, const std::string& data)
{
    VCDCalObject reader(data);
    if (!isInWindow(reader))
        return;
    auto known = knownNames_.find(item.name);
    if (known != knownNames_.end()) {
        delegate_->updateForObject(*this, known->second, item.etag, reader);
        return;
    }
    if (auto object = delegate_->newObjectNamed(*this, item.name, item.etag, reader)) {
        if (!objects_)
            objects_.emplace();
        objects_->insert(*object);
    }
}

void VCDDavCalendar::finishFetch(const std::optional<Error>& error)
{
    knownNames_.clear();
    listedNames_.clear();
    if (delegate_)
        delegate_->completedFetchExternalChanges(*this, error);
}

} // namespace zk
