#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <algorithm>
#include <cstdio>

namespace zk {

VCDSynchingCalendar::VCDSynchingCalendar()
{
    URLSessionConfiguration configuration;
    // Asked when each request is made, so the delegate's current password
    // answers the challenge.
    configuration.credentialProvider = [this]() -> std::optional<URLCredential> {
        return delegate_ ? delegate_->credentialForChallenge(*this) : std::nullopt;
    };
    session_ = std::make_unique<URLSession>(std::move(configuration));
}

VCDSynchingCalendar::~VCDSynchingCalendar()
{
    for (const auto& task : running_)
        task->cancel();
}

void VCDSynchingCalendar::cancel()
{
    completions_.clear();
    for (const auto& task : running_)
        task->cancel();
    running_.clear();
}

void VCDSynchingCalendar::send(URLRequest request, URLSessionHandlers::Completion completion)
{
    request.timeoutInterval = timeoutInterval_;
    // The session's worker holds only a weak reference and the request's
    // number: the completion itself (which may hold the calendar) stays
    // here, so the calendar is never released on the worker's thread.
    const uint64_t number = ++lastRequest_;
    completions_.emplace(number, std::move(completion));
    Weak<VCDSynchingCalendar> weak(this);
    auto holder = std::make_shared<std::shared_ptr<URLSessionTask>>();
    URLSessionHandlers handlers;
    handlers.completion = [weak, number, holder](const Data& body, const std::optional<HTTPURLResponse>& response,
                                                 const std::optional<Error>& error) {
        Ref<VCDSynchingCalendar> self = weak.lock();
        if (!self)
            return;
        std::erase(self->running_, *holder);
        auto found = self->completions_.find(number);
        if (found == self->completions_.end())
            return;
        URLSessionHandlers::Completion completion = std::move(found->second);
        self->completions_.erase(found);
        completion(body, response, error);
    };
    *holder = session_->dataTask(std::move(request), std::move(handlers));
    running_.push_back(*holder);
}

std::string VCDSynchingCalendar::digest(std::string_view text)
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

std::vector<VCDSynchingCalendar::Item> VCDSynchingCalendar::itemsOfCalendar(std::string_view text, bool includeToDos)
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
    std::string endLine;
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
                if ((line == "BEGIN:VEVENT" || (includeToDos && line == "BEGIN:VTODO")) && depth == 2) {
                    inEvent = true;
                    endLine = line == "BEGIN:VEVENT" ? "END:VEVENT" : "END:VTODO";
                    current.clear();
                    uid.clear();
                    recurrence.clear();
                } else if (line == "BEGIN:VTIMEZONE" && depth == 2) {
                    inZone = true;
                }
            } else if (line.starts_with("END:")) {
                if (inEvent && depth == 2 && line == endLine) {
                    current += endLine + "\r\n";
                    std::string name = uid.empty() ? "item" : uid;
                    if (!recurrence.empty())
                        name += "-" + recurrence;
                    if (int count = seen[name]++; count > 0)
                        name += "-" + std::to_string(count);
                    std::string wrapped = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + timezones + current + "END:VCALENDAR\r\n";
                    items.push_back({name, digest(current), std::move(wrapped), current});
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

void VCDSynchingCalendar::reportItems(const std::vector<Item>& items, bool windowed)
{
    if (!delegate_)
        return;
    std::set<std::string> known = objects_.value_or(std::set<std::string>());
    std::set<std::string> listed;
    std::map<std::string, std::string> knownByName;
    for (const auto& object : known)
        if (auto name = delegate_->uniqueNameForObject(*this, object))
            knownByName.emplace(*name, object);
    for (const auto& item : items) {
        if (!delegate_)
            return;
        listed.insert(item.name);
        VCDCalObject reader(item.text);
        // Outside the window an item is neither new nor changed, nor gone.
        if (windowed && !isInWindow(reader))
            continue;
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

bool VCDSynchingCalendar::isInWindow(VCDCalObject& item)
{
    auto earliest = delegate_->synchingCalendarEarliestDate(*this);
    auto latest = delegate_->synchingCalendarLatestDate(*this);
    if (!earliest && !latest)
        return true;
    std::optional<SystemDate> start, end;
    int depth = 0;
    item.rewind();
    while (item.nextLine()) {
        if (item.key() == "BEGIN") {
            ++depth;
            continue;
        }
        if (item.key() == "END") {
            --depth;
            continue;
        }
        if (depth != 2)  // inside VCALENDAR and one item
            continue;
        if (item.key() == "DTSTART")
            start = item.valueAsDateIsFullDay(nullptr);
        else if (item.key() == "DTEND" || item.key() == "DUE")
            end = item.valueAsDateIsFullDay(nullptr);
    }
    item.rewind();
    if (!end)
        end = start;
    if (earliest && end && *end < *earliest)
        return false;
    if (latest && start && *latest < *start)
        return false;
    return true;
}

Error VCDSynchingCalendar::statusError(long status)
{
    return Error(VCDDavConnectionErrorDomain, status, localizedStringForStatusCode(status));
}

} // namespace zk
