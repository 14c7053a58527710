#include "Sync/CalDAV/VCDLocalCalendar.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/XMLIdentifier.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zk {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& folderOverride()
{
    static std::optional<fs::path> folder;
    return folder;
}

std::vector<std::string>& lastSeenIdentifiers()
{
    static std::vector<std::string> identifiers;
    return identifiers;
}

std::vector<std::string> identifiersInStore()
{
    std::vector<std::string> identifiers;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(VCDLocalCalendar::storeFolder(), error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".ics")
            continue;
        std::string identifier = entry.path().stem().string();
        if (VCDLocalCalendar::isValidIdentifier(identifier))
            identifiers.push_back(identifier);
    }
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

Error storeError(long code, std::string message)
{
    return Error(VCDDavConnectionErrorDomain, code, std::move(message));
}

// The component with its UID set to the name (an item's name is its UID in
// a local calendar).
std::string componentNamed(std::string component, const std::string& name)
{
    const size_t line = component.find("\r\nUID:");
    if (line == std::string::npos) {
        const size_t first = component.find("\r\n");
        return component.insert(first == std::string::npos ? component.size() : first + 2, "UID:" + name + "\r\n");
    }
    const size_t end = component.find("\r\n", line + 2);
    return component.replace(line + 2, end - line - 2, "UID:" + name);
}

} // namespace

fs::path VCDLocalCalendar::storeFolder()
{
    if (folderOverride())
        return *folderOverride();
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "zarvik" / "Calendars";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".local" / "share" / "zarvik" / "Calendars";
    return {};
}

void VCDLocalCalendar::setStoreFolder(std::optional<fs::path> folder)
{
    folderOverride() = std::move(folder);
}

bool VCDLocalCalendar::isValidIdentifier(std::string_view identifier)
{
    if (identifier.empty() || identifier.size() > 200 || identifier.front() == '.')
        return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.';
    });
}

std::vector<Ref<VCDLocalCalendar>> VCDLocalCalendar::localCalendars()
{
    std::vector<Ref<VCDLocalCalendar>> calendars;
    for (const auto& identifier : identifiersInStore())
        if (auto calendar = calendarWithIdentifier(identifier))
            calendars.push_back(calendar);
    return calendars;
}

void VCDLocalCalendar::noteCalendarsChanged()
{
    std::vector<std::string> now = identifiersInStore();
    if (now == lastSeenIdentifiers())
        return;
    lastSeenIdentifiers() = std::move(now);
    NotificationCenter::defaultCenter().post(VCDLocalCalendarsDidChangeNotification);
}

Ref<VCDLocalCalendar> VCDLocalCalendar::calendarWithIdentifier(const std::string& identifier)
{
    if (!isValidIdentifier(identifier))
        return nullptr;
    auto calendar = make<VCDLocalCalendar>(identifier);
    std::error_code error;
    if (!fs::is_regular_file(calendar->filePath(), error))
        return nullptr;
    auto contents = calendar->readContents(nullptr);
    if (!contents)
        return nullptr;
    return calendar;
}

VCDLocalCalendar::VCDLocalCalendar(std::string identifier) : identifier_(std::move(identifier))
{
    setCalendarName(identifier_);
}

fs::path VCDLocalCalendar::filePath() const
{
    if (!isValidIdentifier(identifier_))
        return {};
    return storeFolder() / (identifier_ + ".ics");
}

// Read-only is what the file's and the folder's permissions say, whoever
// runs the program (access() answers yes to everything for root).
bool VCDLocalCalendar::isImmutable() const
{
    std::error_code error;
    const fs::path file = filePath();
    const auto status = file.empty() ? fs::file_status() : fs::status(file, error);
    return error || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool VCDLocalCalendar::allowsContentModifications() const
{
    std::error_code error;
    const auto status = fs::status(storeFolder(), error);
    return !isImmutable() && !error && (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

bool VCDLocalCalendar::isEqualToCalendar(const VCDSynchingCalendar& other) const
{
    auto* local = dynamic_cast<const VCDLocalCalendar*>(&other);
    return local && local->identifier_ == identifier_;
}

void VCDLocalCalendar::cancel()
{
    ++generation_;
    VCDSynchingCalendar::cancel();
}

std::optional<VCDLocalCalendar::Contents> VCDLocalCalendar::readContents(Error* error)
{
    const fs::path file = filePath();
    std::error_code code;
    const auto size = file.empty() ? 0 : fs::file_size(file, code);
    if (file.empty() || code) {
        if (error)
            *error = storeError(404, "The calendar \"" + identifier_ + "\" is not in the calendar store.");
        return std::nullopt;
    }
    if (size > maximumFileSize) {
        if (error)
            *error = storeError(413, "The calendar \"" + identifier_ + "\" is too large to read.");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (!text.starts_with("BEGIN:VCALENDAR")) {
        if (error)
            *error = storeError(0, "The file of the calendar \"" + identifier_ + "\" is not a calendar.");
        return std::nullopt;
    }
    Contents contents;
    // The calendar's own properties and its time zones, as written.
    int depth = 0;
    bool inZone = false, inHeaderLine = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        if (!continuation) {
            inHeaderLine = false;
            if (line.starts_with("BEGIN:")) {
                ++depth;
                inZone = inZone || (depth == 2 && line == "BEGIN:VTIMEZONE");
            } else if (line.starts_with("END:")) {
                if (inZone && depth == 2 && line == "END:VTIMEZONE") {
                    contents.timezones += std::string(line) + "\r\n";
                    inZone = false;
                    --depth;
                    continue;
                }
                --depth;
            } else if (depth == 1) {
                inHeaderLine = true;
                if (line.starts_with("X-WR-CALNAME:") && line.size() > 13)
                    setCalendarName(std::string(line.substr(13)));
            }
        }
        if (inZone)
            contents.timezones += std::string(line) + "\r\n";
        else if (inHeaderLine)
            contents.header += std::string(line) + "\r\n";
    }
    contents.items = itemsOfCalendar(text, true);
    return contents;
}

bool VCDLocalCalendar::writeContents(const Contents& contents, Error* error) const
{
    std::string text = "BEGIN:VCALENDAR\r\n";
    text += contents.header.empty() ? "VERSION:2.0\r\nPRODID:-//Zarvik//Local Calendar//EN\r\n" : contents.header;
    text += contents.timezones;
    for (const auto& item : contents.items)
        text += item.component;
    text += "END:VCALENDAR\r\n";
    const fs::path file = filePath();
    const fs::path temporary = file.string() + ".tmp-" + VFXMLCreateID();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            if (error)
                *error = storeError(500, "The calendar \"" + identifier_ + "\" could not be written.");
            return false;
        }
    }
    std::error_code code;
    fs::rename(temporary, file, code);
    if (code) {
        fs::remove(temporary, code);
        if (error)
            *error = storeError(500, "The calendar \"" + identifier_ + "\" could not be written.");
        return false;
    }
    return true;
}

void VCDLocalCalendar::saveChanges()
{
    Ref<VCDLocalCalendar> self(this);
    RunLoop::main().post([self, generation = generation_] {
        if (generation == self->generation_)
            self->performSave();
    });
}

void VCDLocalCalendar::performSave()
{
    if (!delegate_)
        return;
    Ref<VCDLocalCalendar> keepAlive(this);
    std::vector<PendingChange> changes = std::move(pending_);
    pending_.clear();
    Error readError;
    std::optional<Contents> contents = isImmutable() ? std::nullopt : readContents(&readError);
    if (contents && !allowsContentModifications())
        contents.reset();
    if (!contents) {
        if (!readError.isSet())
            readError = storeError(403, "The calendar \"" + identifier_ + "\" cannot be changed.");
        for (const auto& change : changes)
            if (delegate_)
                delegate_->failedSavingObject(*this, change.object, readError);
        if (delegate_)
            delegate_->completedSave(*this);
        return;
    }
    struct Outcome {
        PendingChange change;
        std::string version;
        std::optional<Error> error;
    };
    std::vector<Outcome> outcomes;
    auto itemNamed = [&](const std::string& name) {
        return std::find_if(contents->items.begin(), contents->items.end(),
                            [&](const Item& item) { return item.name == name; });
    };
    for (auto change : changes) {
        std::optional<std::string> name = delegate_->uniqueNameForObject(*this, change.object);
        if (!name) {
            if (change.change == Change::Delete) {
                outcomes.push_back({change, {}, std::nullopt});
                continue;
            }
            name = VFXMLCreateID();
            delegate_->setUniqueNameForObject(*this, *name, change.object);
        }
        auto existing = itemNamed(*name);
        if (change.change == Change::Delete) {
            if (existing != contents->items.end())
                contents->items.erase(existing);
            outcomes.push_back({change, {}, std::nullopt});
            continue;
        }
        std::optional<std::string> known = delegate_->versionStringForObject(*this, change.object);
        if (change.change == Change::Update && known && existing != contents->items.end()
            && existing->version != *known) {
            outcomes.push_back({change, {}, storeError(412, "The item was changed in the calendar meanwhile.")});
            continue;
        }
        std::optional<Data> data = delegate_->icsDataForObject(*this, change.object);
        std::vector<Item> written =
            data ? itemsOfCalendar(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), true)
                 : std::vector<Item>();
        if (written.empty()) {
            outcomes.push_back({change, {}, storeError(0, "The item could not be made.")});
            continue;
        }
        Item item = written.front();
        item.name = *name;
        item.component = componentNamed(item.component, *name);
        item.version = digest(item.component);
        // A write of an item the calendar no longer has adds it again.
        if (existing != contents->items.end()) {
            *existing = item;
        } else {
            contents->items.push_back(item);
            change.change = Change::Insert;
        }
        outcomes.push_back({change, item.version, std::nullopt});
    }
    Error writeError;
    const bool wrote = writeContents(*contents, &writeError);
    for (const auto& outcome : outcomes) {
        if (!delegate_)
            return;
        if (outcome.error || !wrote) {
            delegate_->failedSavingObject(*this, outcome.change.object, outcome.error.value_or(writeError));
        } else if (outcome.change.change == Change::Delete) {
            delegate_->didDelete(*this, outcome.change.object);
        } else if (outcome.change.change == Change::Insert) {
            delegate_->didInsert(*this, outcome.change.object, outcome.version);
        } else {
            delegate_->didUpdate(*this, outcome.change.object, outcome.version);
        }
    }
    if (delegate_)
        delegate_->completedSave(*this);
}

void VCDLocalCalendar::fetchExternalChanges()
{
    Ref<VCDLocalCalendar> self(this);
    RunLoop::main().post([self, generation = generation_] {
        if (generation == self->generation_)
            self->performFetch();
    });
}

void VCDLocalCalendar::performFetch()
{
    if (!delegate_)
        return;
    Ref<VCDLocalCalendar> keepAlive(this);
    delegate_->beganFetchExternalChanges(*this);
    Error error;
    std::optional<Contents> contents = readContents(&error);
    if (!contents) {
        if (delegate_)
            delegate_->completedFetchExternalChanges(*this, error);
        return;
    }
    reportItems(contents->items, true);
}

} // namespace zk
