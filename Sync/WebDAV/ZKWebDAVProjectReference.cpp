#include "Sync/WebDAV/ZKWebDAVProjectReference.h"

#include "Platform/Foundation/VFXMLDocument.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/CalDAV/VCDCalObject.h"
#include "Sync/WebDAV/DAVMultistatus.h"
#include "Sync/WebDAV/ZKHTTPStateMachine.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

namespace zk {

namespace {

template <class T>
void setAnnounced(ZKWebDAVProjectReference& reference, T& field, T value, std::string_view key)
{
    if (field == value)
        return;
    reference.willChangeValueForKey(key);
    field = std::move(value);
    reference.didChangeValueForKey(key);
}

bool readNumber(std::string_view text, int& number)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

void ZKWebDAVProjectReference::setUuid(std::string uuid) { setAnnounced(*this, uuid_, std::move(uuid), "uuid"); }
void ZKWebDAVProjectReference::setName(std::string name) { setAnnounced(*this, name_, std::move(name), "name"); }
void ZKWebDAVProjectReference::setStart(std::optional<SystemDate> date) { setAnnounced(*this, start_, date, "start"); }
void ZKWebDAVProjectReference::setEnd(std::optional<SystemDate> date) { setAnnounced(*this, end_, date, "end"); }
void ZKWebDAVProjectReference::setCompleted(std::optional<std::string> completed)
{
    setAnnounced(*this, completed_, std::move(completed), "completed");
}
void ZKWebDAVProjectReference::setLastModification(std::optional<SystemDate> date)
{
    setAnnounced(*this, lastModification_, date, "lastModification");
}
void ZKWebDAVProjectReference::setLastTruncation(std::optional<SystemDate> date)
{
    setAnnounced(*this, lastTruncation_, date, "lastTruncation");
}
void ZKWebDAVProjectReference::setDataSize(std::optional<int64_t> size)
{
    setAnnounced(*this, dataSize_, size, "dataSize");
}
void ZKWebDAVProjectReference::setChangelogSize(std::optional<int64_t> size)
{
    setAnnounced(*this, changelogSize_, size, "changelogSize");
}
void ZKWebDAVProjectReference::setUsageIsPublished(bool published)
{
    setAnnounced(*this, usageIsPublished_, published, "usageIsPublished");
}

std::optional<SystemDate> ZKWebDAVProjectReference::dateForLastModifiedString(std::string_view text)
{
    // "EEE, dd MMM yyyy HH:mm:ss zzz": English names whatever the user's
    // language; servers write GMT (UTC is taken as the same).
    static constexpr std::array<std::string_view, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' '
        || text[19] != ':' || text[22] != ':' || text[25] != ' ')
        return std::nullopt;
    if (text.substr(26) != "GMT" && text.substr(26) != "UTC")
        return std::nullopt;
    if (std::find(days.begin(), days.end(), text.substr(0, 3)) == days.end())
        return std::nullopt;
    auto month = std::find(months.begin(), months.end(), text.substr(8, 3));
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (month == months.end() || !readNumber(text.substr(5, 2), day) || !readNumber(text.substr(12, 4), year)
        || !readNumber(text.substr(17, 2), hour) || !readNumber(text.substr(20, 2), minute)
        || !readNumber(text.substr(23, 2), second))
        return std::nullopt;
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = int(month - months.begin());
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return SystemDate::fromUnixTime(double(timegm(&fields)));
}

URLRequest ZKWebDAVProjectReference::propFindRequestForURL(std::string url)
{
    URLRequest request;
    request.url = std::move(url);
    request.httpMethod = "PROPFIND";
    request.timeoutInterval = ZKHTTPRequestTimeout();
    request.setValue("text/xml", "Content-Type");
    request.setValue("1", "Depth");
    VFXMLDocument body("propfind", "DAV:");
    body.pushElement("prop")->setAttribute("xmlns", "DAV:");
    body.appendElement("getcontentlength")->setAttribute("xmlns", "DAV:");
    body.appendElement("zarvik-log-info")->setAttribute("xmlns", ZKRepositoryNamespace);
    request.body = body.xmlData();
    return request;
}

void ZKWebDAVProjectReference::fetchExtendedInfoFromServerAccount(const Ref<ZKServerAccount>& account)
{
    if (dataSize_ || extendedInfoRequested_ || !account)
        return;
    std::optional<std::string> base = account->connectURL();
    std::optional<std::string> url = base ? resolveURL(*base, uuid_ + ".zklr/") : std::nullopt;
    if (!url)
        return;
    extendedInfoRequested_ = true;
    Weak<ZKWebDAVProjectReference> weakSelf(this);
    ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account)->fetchData(
        propFindRequestForURL(*url),
        [weakSelf](const Data& body, const std::optional<HTTPURLResponse>& response, const std::optional<Error>& error) {
            Ref<ZKWebDAVProjectReference> self = weakSelf.lock();
            if (!self)
                return;
            self->extendedInfoRequested_ = false;
            if (error || !response || response->statusCode != 207)
                return;
            self->readExtendedInfo(body);
        });
}

void ZKWebDAVProjectReference::readExtendedInfo(const Data& body)
{
    auto responses = parseMultistatus(body, nullptr);
    if (!responses)
        return;
    std::optional<SystemDate> modified = lastModification_, truncated = lastTruncation_;
    std::optional<int64_t> size = dataSize_, changelog = changelogSize_;
    for (const auto& response : *responses) {
        if (response.propstats.empty() || !response.propstats.front().isSuccess())
            continue;
        if (auto text = textOfChild(response.propstats.front().prop, "getlastmodified")) {
            auto date = dateForLastModifiedString(*text);
            if (date && (!modified || *modified < *date))
                modified = date;
        }
        if (auto text = textOfChild(response.propstats.front().prop, "getcontentlength")) {
            int64_t length = 0;
            auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), length);
            if (ec == std::errc() && length >= 0) {
                size = size.value_or(0) + length;
                if (lastPathComponent(response.href) == "__changelog.xml")
                    changelog = length;
            }
        }
        if (auto info = response.firstProperty("zarvik-log-info")) {
            auto text = textOfChild(info, "truncate-date");
            auto date = text ? VCDCalObject::dateFromICSString(*text, std::nullopt, nullptr) : std::nullopt;
            if (date && (!truncated || *truncated < *date))
                truncated = date;
        }
    }
    setLastModification(modified);
    setLastTruncation(truncated);
    setDataSize(size.value_or(0));
    setChangelogSize(changelog);
}

} // namespace zk
