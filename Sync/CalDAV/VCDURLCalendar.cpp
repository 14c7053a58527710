#include "Sync/CalDAV/VCDURLCalendar.h"

#include <cstdio>
#include <map>

namespace zk {

namespace {

// FNV-1a, 64 bits: a stable digest across runs and builds.
std::string digest(std::string_view text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

} // namespace

bool VCDURLCalendar::isEqualToCalendar(const VCDSynchingCalendar& other) const
{
    auto* web = dynamic_cast<const VCDURLCalendar*>(&other);
    return web && web->url_ == url_;
}

void VCDURLCalendar::saveChanges()
{
    std::vector<PendingChange> changes = std::move(pending_);
    pending_.clear();
    Ref<VCDURLCalendar> self(this);
    for (const auto& change : changes)
        if (delegate_)
            delegate_->failedSavingObject(*this, change.object,
                                          Error(VCDDavConnectionErrorDomain, 405, "A web calendar cannot be changed."));
    if (delegate_)
        delegate_->completedSave(*this);
}

std::vector<VCDURLCalendar::Item> VCDURLCalendar::itemsOfCalendar(std::string_view text)
{
    // Content lines are kept as written (folds included) between the
    // event's BEGIN and END; time zone definitions go with every item so
    // that TZID parameters still name them.
    std::vector<Item> items;
    std::string timezones;
    std::string current;
    std::string uid, recurrence;
    int depth = 0;
    bool inEvent = false, inZone = false;
    std::map<std::string, int> seen;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        if (!continuation) {
            if (line.starts_with("BEGIN:")) {
                ++depth;
                if (line == "BEGIN:VEVENT" && depth == 2) {
                    inEvent = true;
                    current.clear();
                    uid.clear();
                    recurrence.clear();
                } else if (line == "BEGIN:VTIMEZONE" && depth == 2) {
                    inZone = true;
                }
            } else if (line.starts_with("END:")) {
                if (inEvent && depth == 2 && line == "END:VEVENT") {
                    current += "END:VEVENT\r\n";
                    std::string name = uid.empty() ? "item" : uid;
                    if (!recurrence.empty())
                        name += "-" + recurrence;
                    if (int count = seen[name]++; count > 0)
                        name += "-" + std::to_string(count);
                    std::string wrapped = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + timezones + current + "END:VCALENDAR\r\n";
                    items.push_back({name, digest(current), std::move(wrapped)});
                    inEvent = false;
                    --depth;
                    continue;
                }
                if (inZone && depth == 2 && line == "END:VTIMEZONE") {
                    timezones += std::string(line) + "\r\n";
                    inZone = false;
                    --depth;
                    continue;
                }
                --depth;
            } else if (inEvent && depth == 2) {
                if (line.starts_with("UID:"))
                    uid = line.substr(4);
                else if (line.starts_with("RECURRENCE-ID"))
                    recurrence = line.substr(line.find(':') == std::string_view::npos ? line.size() : line.find(':') + 1);
            }
        }
        if (inEvent)
            current += std::string(line) + "\r\n";
        else if (inZone)
            timezones += std::string(line) + "\r\n";
    }
    return items;
}

void VCDURLCalendar::fetchExternalChanges()
{
    if (!delegate_)
        return;
    delegate_->beganFetchExternalChanges(*this);
    if (!url_) {
        delegate_->completedFetchExternalChanges(*this, Error(VCDDavConnectionErrorDomain, 0, "The calendar has no address."));
        return;
    }
    URLRequest request;
    request.url = *url_;
    Ref<VCDURLCalendar> self(this);
    send(std::move(request), [self](const Data& body, const std::optional<HTTPURLResponse>& response,
                                    const std::optional<Error>& error) {
        if (!self->delegate_)
            return;
        if (error)
            return self->delegate_->completedFetchExternalChanges(*self, error);
        if (!response->isSuccess())
            return self->delegate_->completedFetchExternalChanges(*self, statusError(response->statusCode));
        self->calendarArrived(body);
    });
}

void VCDURLCalendar::calendarArrived(const Data& body)
{
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!text.starts_with("BEGIN:VCALENDAR")) {
        delegate_->completedFetchExternalChanges(*this, Error(VCDDavConnectionErrorDomain, 0,
                                                               "The address does not hold a calendar."));
        return;
    }
    std::set<std::string> known = objects_.value_or(std::set<std::string>());
    std::set<std::string> listed;
    std::map<std::string, std::string> knownByName;
    for (const auto& object : known)
        if (auto name = delegate_->uniqueNameForObject(*this, object))
            knownByName.emplace(*name, object);
    for (const auto& item : itemsOfCalendar(text)) {
        if (!delegate_)
            return;
        listed.insert(item.name);
        VCDCalObject reader(item.text);
        auto found = knownByName.find(item.name);
        if (found != knownByName.end()) {
            auto version = delegate_->versionStringForObject(*this, found->second);
            if (!version || *version != item.version)
                delegate_->updateForObject(*this, found->second, item.version, reader);
            continue;
        }
        if (auto object = delegate_->newObjectNamed(*this, item.name, item.version, reader)) {
            if (!objects_)
                objects_.emplace();
            objects_->insert(*object);
        }
    }
    for (const auto& [name, object] : knownByName)
        if (!listed.contains(name) && delegate_)
            delegate_->deletionForObject(*this, object);
    if (delegate_)
        delegate_->completedFetchExternalChanges(*this, std::nullopt);
}

} // namespace zk
