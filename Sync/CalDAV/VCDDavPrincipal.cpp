#include "Sync/CalDAV/VCDDavPrincipal.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/CalDAV/VCDSynchingCalendar.h"
#include "Sync/WebDAV/DAVMultistatus.h"

#include <algorithm>

namespace zk {

namespace {

constexpr const char* kDAV = "DAV:";
constexpr const char* kCalDAV = "urn:ietf:params:xml:ns:caldav";
constexpr const char* kCalendarServer = "http://calendarserver.org/ns/";

std::string lowercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return result;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && lowercased(text.substr(0, prefix.size())) == prefix;
}

// The texts of the "href" children of a property.
std::vector<std::string> hrefsOf(const Ref<VFXMLElement>& property)
{
    std::vector<std::string> hrefs;
    if (!property)
        return hrefs;
    for (const auto& child : property->children())
        if (child.isElement() && child.element()->name() == "href")
            hrefs.push_back(child.element()->characterData());
    return hrefs;
}

Error statusError(const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error)
{
    if (error)
        return *error;
    const long status = response ? response->statusCode : 0;
    return Error(VCDDavConnectionErrorDomain, status, localizedStringForStatusCode(status));
}

bool isMultistatus(const std::optional<HTTPURLResponse>& response)
{
    return response && response->statusCode == 207;
}

// Addresses come from the server and the plan: no line break may reach a
// request line or header.
std::string clean(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return text;
}

std::optional<std::pair<SystemDate, SystemDate>> periodFromText(std::string_view text)
{
    auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    auto start = VCDCalObject::zuluStringAsDate(text.substr(0, slash));
    if (!start)
        return std::nullopt;
    std::string_view rest = text.substr(slash + 1);
    std::optional<SystemDate> end;
    if (!rest.empty() && (rest.front() == 'P' || rest.front() == '+')) {
        if (auto components = VCDCalObject::icalDurationAsDateComponents(rest))
            end = dateByAddingComponents(*start, *components);
    } else {
        end = VCDCalObject::zuluStringAsDate(rest);
    }
    if (!end || *end <= *start)
        return std::nullopt;
    return std::pair(*start, *end);
}

} // namespace

VCDDavConnection::VCDDavConnection(std::string calendarName, std::string description, std::string url,
                                   VCDDavPrincipal* principal)
    : calendarName_(std::move(calendarName)), description_(std::move(description)), url_(std::move(url)),
      principal_(principal)
{
}

VCDDavPrincipal::VCDDavPrincipal(VCDDavPrincipalDelegate* delegate, std::string username,
                                 std::optional<std::string> password, std::string serverURL)
    : delegate_(delegate), user_(std::move(username)), password_(std::move(password)), serverURL_(std::move(serverURL))
{
    URLSessionConfiguration configuration;
    // Read on the calling (main) thread when each request is made.
    configuration.credentialProvider = [this]() -> std::optional<URLCredential> {
        if (authorization_ || !password_)
            return std::nullopt;
        return URLCredential{user_, *password_};
    };
    configuration.maximumResponseSize = maximumAnswerSize;
    session_ = std::make_unique<URLSession>(std::move(configuration));
}

VCDDavPrincipal::~VCDDavPrincipal()
{
    cancel();
}

void VCDDavPrincipal::cancel()
{
    completions_.clear();
    for (const auto& task : running_)
        task->cancel();
    running_.clear();
}

void VCDDavPrincipal::send(URLRequest request, Completion completion)
{
    if (authorization_)
        request.setValue(*authorization_, "Authorization");
    const uint64_t number = ++lastRequest_;
    completions_.emplace(number, std::move(completion));
    // The worker holds the principal weakly, so it is never released on
    // the worker's thread.
    Weak<VCDDavPrincipal> weak(this);
    auto holder = std::make_shared<std::shared_ptr<URLSessionTask>>();
    URLSessionHandlers handlers;
    handlers.completion = [weak, number, holder](const Data& body, const std::optional<HTTPURLResponse>& response,
                                                 const std::optional<Error>& error) {
        Ref<VCDDavPrincipal> self = weak.lock();
        if (!self)
            return;
        std::erase(self->running_, *holder);
        auto found = self->completions_.find(number);
        if (found == self->completions_.end())
            return;
        Completion completion = std::move(found->second);
        self->completions_.erase(found);
        completion(body, response, error);
    };
    *holder = session_->dataTask(std::move(request), std::move(handlers));
    running_.push_back(*holder);
}

std::optional<std::string> VCDDavPrincipal::sameOrigin(const std::string& href) const
{
    auto url = resolveURL(serverURL_, href);
    if (!url || originOfURL(*url) != originOfURL(serverURL_))
        return std::nullopt;
    return url;
}

URLRequest VCDDavPrincipal::propfind(const std::string& url, const char* depth,
                                     const std::vector<std::pair<const char*, const char*>>& props) const
{
    URLRequest request;
    request.url = url;
    request.httpMethod = "PROPFIND";
    request.setValue(depth, "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("propfind", kDAV);
    body.pushElement("prop");
    for (const auto& [name, space] : props)
        body.appendElement(name)->setAttribute("xmlns", space);
    request.body = body.xmlData();
    return request;
}

// --- Login

void VCDDavPrincipal::login()
{
    loggedIn_ = false;
    calendars_.clear();
    readWriteProxies_.clear();
    Weak<VCDDavPrincipal> weak(this);
    send(propfind(serverURL_, "0", {{"current-user-principal", kDAV}}),
         [weak](const Data& body, const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error) {
             Ref<VCDDavPrincipal> self = weak.lock();
             if (!self)
                 return;
             if (!isMultistatus(response))
                 return self->loginFinished(statusError(response, error));
             self->loginFoundPrincipal(body);
         });
}

void VCDDavPrincipal::loginFoundPrincipal(const Data& body)
{
    std::optional<std::string> principal;
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        auto hrefs = hrefsOf(response.firstProperty("current-user-principal"));
        if (!hrefs.empty()) {
            principal = sameOrigin(hrefs.front());
            break;
        }
    }
    // A server without RFC 5397 is asked at the address itself.
    principalURL_ = principal.value_or(serverURL_);
    Weak<VCDDavPrincipal> weak(this);
    send(propfind(*principalURL_, "0",
                  {{"calendar-home-set", kCalDAV},
                   {"calendar-user-address-set", kCalDAV},
                   {"schedule-outbox-URL", kCalDAV},
                   {"principal-collection-set", kDAV},
                   {"calendar-proxy-write-for", kCalendarServer}}),
         [weak](const Data& body, const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error) {
             Ref<VCDDavPrincipal> self = weak.lock();
             if (!self)
                 return;
             if (!isMultistatus(response))
                 return self->loginFinished(statusError(response, error));
             self->loginReadPrincipal(body);
         });
}

void VCDDavPrincipal::loginReadPrincipal(const Data& body)
{
    userAddresses_.clear();
    calendarHomeURL_.reset();
    scheduleOutboxURL_.reset();
    principalCollectionURL_.reset();
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        for (const auto& propstat : response.propstats) {
            if (!propstat.isSuccess() || !propstat.prop)
                continue;
            auto first = [&](std::string_view name) -> std::optional<std::string> {
                auto hrefs = hrefsOf(propstat.prop->firstChildNamed(name));
                return hrefs.empty() ? std::nullopt : sameOrigin(hrefs.front());
            };
            if (auto home = first("calendar-home-set"))
                calendarHomeURL_ = home;
            if (auto outbox = first("schedule-outbox-URL"))
                scheduleOutboxURL_ = outbox;
            if (auto collection = first("principal-collection-set"))
                principalCollectionURL_ = collection;
            for (const auto& address : hrefsOf(propstat.prop->firstChildNamed("calendar-user-address-set")))
                userAddresses_.push_back(address);
            for (const auto& proxy : hrefsOf(propstat.prop->firstChildNamed("calendar-proxy-write-for")))
                if (auto url = sameOrigin(proxy))
                    readWriteProxies_.push_back(*url);
        }
    }
    if (!principalCollectionURL_)
        principalCollectionURL_ = resolveURL(*principalURL_, "../");
    if (!calendarHomeURL_)
        return loginFinished(std::nullopt);
    Weak<VCDDavPrincipal> weak(this);
    send(propfind(*calendarHomeURL_, "1",
                  {{"resourcetype", kDAV},
                   {"displayname", kDAV},
                   {"calendar-description", kCalDAV},
                   {"supported-calendar-component-set", kCalDAV}}),
         [weak](const Data& body, const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error) {
             Ref<VCDDavPrincipal> self = weak.lock();
             if (!self)
                 return;
             if (!isMultistatus(response))
                 return self->loginFinished(statusError(response, error));
             self->loginReadCalendars(body);
         });
}

void VCDDavPrincipal::loginReadCalendars(const Data& body)
{
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        if (response.propstats.empty() || !response.propstats.front().isSuccess())
            continue;
        auto type = response.firstProperty("resourcetype");
        if (!type || !type->firstChildNamed("calendar"))
            continue;
        auto url = sameOrigin(response.href);
        if (!url)
            continue;
        auto name = textOfChild(response.propstats.front().prop, "displayname");
        auto description = textOfChild(response.propstats.front().prop, "calendar-description");
        auto calendar = make<VCDDavConnection>(name.value_or(lastPathComponent(response.href)),
                                               description.value_or(""), *url, this);
        if (auto set = response.firstProperty("supported-calendar-component-set")) {
            bool events = false, todos = false;
            for (const auto& child : set->children()) {
                if (!child.isElement() || child.element()->name() != "comp")
                    continue;
                auto kind = child.element()->attributeNamed("name").value_or("");
                events = events || kind == "VEVENT";
                todos = todos || kind == "VTODO";
            }
            calendar->setComponents(events, todos);
        }
        calendars_.push_back(calendar);
    }
    loginFinished(std::nullopt);
}

void VCDDavPrincipal::loginFinished(const std::optional<Error>& error)
{
    loggedIn_ = !error;
    Ref<VCDDavPrincipal> keepAlive(this);
    if (delegate_)
        delegate_->calDavPrincipalLoggedInWithError(*this, error);
}

// --- Calendars

Ref<VCDDavConnection> VCDDavPrincipal::createCalendarAtPath(const std::string& path, const std::string& name,
                                                           const std::string& description)
{
    std::string segment = path;
    while (!segment.empty() && segment.back() == '/')
        segment.pop_back();
    const bool plain = !segment.empty() && segment.front() != '.' && segment.size() <= 200
        && std::all_of(segment.begin(), segment.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                   || c == '_' || c == '.';
           });
    std::optional<std::string> url =
        plain && calendarHomeURL_ ? resolveURL(*calendarHomeURL_, segment + "/") : std::nullopt;
    if (!url)
        return nullptr;
    auto calendar = make<VCDDavConnection>(name, description, *url, this);
    URLRequest request;
    request.url = *url;
    request.httpMethod = "MKCALENDAR";
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("mkcalendar", kCalDAV);
    body.pushElement("set")->setAttribute("xmlns", kDAV);
    body.pushElement("prop");
    body.appendElement("displayname", name);
    body.appendElement("calendar-description", description)->setAttribute("xmlns", kCalDAV);
    request.body = body.xmlData();
    Weak<VCDDavPrincipal> weak(this);
    send(std::move(request), [weak, calendar](const Data&, const std::optional<HTTPURLResponse>& response,
                                              const std::optional<Error>& error) {
        Ref<VCDDavPrincipal> self = weak.lock();
        if (!self)
            return;
        std::optional<Error> failure;
        if (error || !response || !response->isSuccess())
            failure = statusError(response, error);
        else
            self->calendars_.push_back(calendar);
        if (self->delegate_)
            self->delegate_->calDavPrincipalCreatedCalendar(*self, calendar, failure);
    });
    return calendar;
}

// --- Who owns an address

std::vector<VCDPrincipalInfo> VCDDavPrincipal::principalInfoFromSearchAnswer(const Data& body,
                                                                             const std::string& address)
{
    std::vector<VCDPrincipalInfo> found;
    const std::string wanted = lowercased(address);
    for (const auto& response : parseMultistatus(body, nullptr).value_or(std::vector<DAVResponse>())) {
        if (response.propstats.empty() || !response.propstats.front().isSuccess())
            continue;
        auto addresses = hrefsOf(response.firstProperty("calendar-user-address-set"));
        if (std::none_of(addresses.begin(), addresses.end(),
                         [&](const std::string& each) { return lowercased(each) == wanted; }))
            continue;
        VCDPrincipalInfo info;
        for (const auto& each : addresses) {
            if (!info.urn && startsWithNoCase(each, "urn:"))
                info.urn = each;
            if (!info.email && startsWithNoCase(each, "mailto:"))
                info.email = each.substr(7);
        }
        found.push_back(std::move(info));
    }
    return found;
}

void VCDDavPrincipal::reportPrincipalInfoForUserAddress(const std::string& address, Ref<Object> context)
{
    URLRequest request;
    request.url = principalCollectionURL_.value_or(serverURL_);
    request.httpMethod = "REPORT";
    request.setValue("0", "Depth");
    request.setValue("application/xml; charset=utf-8", "Content-Type");
    VFXMLDocument body("principal-property-search", kDAV);
    body.pushElement("property-search");
    body.pushElement("prop");
    body.appendElement("calendar-user-address-set")->setAttribute("xmlns", kCalDAV);
    body.popElement();
    body.appendElement("match", address);
    body.popElement();
    body.pushElement("prop");
    body.appendElement("calendar-user-address-set")->setAttribute("xmlns", kCalDAV);
    body.appendElement("displayname");
    request.body = body.xmlData();
    Weak<VCDDavPrincipal> weak(this);
    send(std::move(request), [weak, address, context](const Data& data, const std::optional<HTTPURLResponse>& response,
                                                     const std::optional<Error>&) {
        Ref<VCDDavPrincipal> self = weak.lock();
        if (!self || !self->delegate_)
            return;
        // A server that cannot search answers no principal: the lookup
        // ends without a match.
        std::vector<VCDPrincipalInfo> found;
        if (isMultistatus(response))
            found = principalInfoFromSearchAnswer(data, address);
        self->delegate_->calDavPrincipalFoundPrincipalInfo(*self, found, context);
    });
}

// --- Free/busy

std::string VCDDavPrincipal::freebusyRequestBody(const std::string& organizer, const std::string& attendee,
                                                 SystemDate fromDate, SystemDate toDate, const std::string& uid)
{
    std::string body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zarvik//Sync//EN\r\nMETHOD:REQUEST\r\n"
                       "BEGIN:VFREEBUSY\r\n";
    body += "UID:" + clean(uid) + "\r\n";
    body += "DTSTAMP:" + VCDCalObject::datetimeAsZuluString(SystemDate::now()) + "\r\n";
    body += "DTSTART:" + VCDCalObject::datetimeAsZuluString(fromDate) + "\r\n";
    body += "DTEND:" + VCDCalObject::datetimeAsZuluString(toDate) + "\r\n";
    body += "ORGANIZER:" + clean(organizer) + "\r\n";
    body += "ATTENDEE:" + clean(attendee) + "\r\n";
    body += "END:VFREEBUSY\r\nEND:VCALENDAR\r\n";
    return body;
}

std::optional<std::vector<VCDFreebusyPeriod>> VCDDavPrincipal::freebusyFromAnswer(const Data& body)
{
    std::vector<std::string> calendars;
    const std::string text(body.begin(), body.end());
    if (text.find("BEGIN:VCALENDAR") != std::string::npos && text.find("<") == std::string::npos) {
        calendars.push_back(text);
    } else {
        Error error;
        auto document = VFXMLDocument::withData(body, &error);
        auto root = document ? document->rootElement() : nullptr;
        if (!root || root->name() != "schedule-response")
            return std::nullopt;
        for (const auto& child : root->children()) {
            if (!child.isElement() || child.element()->name() != "response")
                continue;
            auto status = textOfChild(child.element(), "request-status").value_or("");
            if (!status.starts_with("2."))
                continue;
            if (auto data = textOfChild(child.element(), "calendar-data"))
                calendars.push_back(*data);
        }
    }
    std::vector<VCDFreebusyPeriod> periods;
    for (const auto& calendar : calendars) {
        auto object = make<VCDCalObject>(calendar);
        while (object->nextLine() && periods.size() < maximumPeriods) {
            if (object->key() != "FREEBUSY")
                continue;
            // FREE time is not busy; the busy kinds all are.
            auto type = lowercased(object->valueForModifier("FBTYPE").value_or("BUSY"));
            if (type == "free")
                continue;
            std::string_view values = object->value();
            while (!values.empty() && periods.size() < maximumPeriods) {
                auto comma = values.find(',');
                if (auto period = periodFromText(values.substr(0, comma)))
                    periods.push_back({period->first, period->second});
                values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
            }
        }
    }
    return periods;
}

void VCDDavPrincipal::requestFreebusyForPrincipalURN(const std::string& urn, SystemDate fromDate, SystemDate toDate,
                                                     Ref<Object> context)
{
    Weak<VCDDavPrincipal> weak(this);
    auto failed = [weak, context](const Error& error) {
        Ref<VCDDavPrincipal> self = weak.lock();
        if (self && self->delegate_)
            self->delegate_->calDavPrincipalFreebusyFailed(*self, error, context);
    };
    auto organizer = std::find_if(userAddresses_.begin(), userAddresses_.end(),
                                  [](const std::string& each) { return startsWithNoCase(each, "mailto:"); });
    if (!scheduleOutboxURL_ || organizer == userAddresses_.end()) {
        // Reported on a later turn, as an answer would be.
        Error error(VCDDavConnectionErrorDomain, 501, "The calendar server does not answer free/busy requests.");
        RunLoop::main().post([failed, error] { failed(error); });
        return;
    }
    URLRequest request;
    request.url = *scheduleOutboxURL_;
    request.httpMethod = "POST";
    request.setValue("text/calendar; charset=utf-8", "Content-Type");
    request.setValue(clean(*organizer), "Originator");
    // A pairing may hold a bare e-mail address where the server gave no URN.
    const std::string recipient = urn.find(':') == std::string::npos ? "mailto:" + urn : urn;
    request.setValue(clean(recipient), "Recipient");
    std::string body = freebusyRequestBody(*organizer, recipient, fromDate, toDate, VFXMLCreateID());
    request.body.assign(body.begin(), body.end());
    send(std::move(request), [weak, context, failed](const Data& data, const std::optional<HTTPURLResponse>& response,
                                                     const std::optional<Error>& error) {
        Ref<VCDDavPrincipal> self = weak.lock();
        if (!self || !self->delegate_)
            return;
        if (error || !response || !response->isSuccess())
            return failed(statusError(response, error));
        auto periods = freebusyFromAnswer(data);
        if (!periods)
            return failed(Error(VCDDavConnectionErrorDomain, response->statusCode,
                                "The calendar server's free/busy answer could not be read."));
        self->delegate_->calDavPrincipalDidReceiveFreebusy(*self, *periods, context);
    });
}

} // namespace zk
