// Texts about notes: the edit action's title and rules, dates of events,
// address checks and splitting, and support-ticket references.
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/UserDefaults.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <memory>

namespace zk {

namespace {

bool isAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string shortTime(SystemDate date)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
    if (!format)
        return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zk::Calendar::cachedCalendar().timeZoneName())));
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string_view trimmedView(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string MDKNote::dateStringForEvent(const MDKEvent& event)
{
    if (event.isUnsaved())
        return "unsaved";
    if (event.isDraft())
        return "draft";
    const std::optional<SystemDate> date = event.effectiveDate();
    std::string text = date ? dateStringForDate(*date) : std::string();
    return event.isObsolete() ? text + "\n(obsolete)" : text;
}

bool MDKNote::isEmailAddress(std::string_view text)
{
    size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    const auto run = [&] {
        skipSpace();
        const size_t start = i;
        while (i < text.size() && isAlphanumeric(text[i]))
            ++i;
        return i > start;
    };
    const auto literal = [&](char c) {
        skipSpace();
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    return run() && literal('@') && run() && literal('.') && run();
}

std::string MDKNote::rtLinkStringForRTNumberString(std::string_view number)
{
    MDKServer* server = MDKServer::sharedServerIfAny();
    const UserDefaults& defaults = server ? server->defaults() : UserDefaults::standardUserDefaults();
    return defaults.stringForKey("MDKTicketServerBaseURL") + "/Ticket/Display.html?id=" + std::string(number);
}

std::string MDKNote::rtTicketString() const
{
    const std::string body = text();
    size_t lineStart = 0;
    while (lineStart <= body.size()) {
        size_t lineEnd = body.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = body.size();
        std::string_view line(body.data() + lineStart, lineEnd - lineStart);
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (line.substr(i, 7) == "Ticket:")
            return std::string(trimmedView(line.substr(i + 7)));
        lineStart = lineEnd + 1;
    }
    return {};
}

std::string MDKNote::editNoteActionTitle(std::optional<SystemDate> now) const
{
    if (isUnsaved())
        return "Edit Unsaved Note";
    if (isDraft())
        return "Edit Draft";
    const std::optional<SystemDate> added = dateRecordAdded();
    if (!added)
        return {};
    const SystemDate until = added->dateByAddingTimeInterval(editableNoteTimeout);
    if (until <= now.value_or(SystemDate::now()))
        return {};
    std::string title = "Edit Note (available until %@)";
    title.replace(title.find("%@"), 2, shortTime(until));
    return title;
}

bool MDKNote::canToggleDraft(std::optional<SystemDate> now) const
{
    if (editNoteActionTitle(now).empty() || isSticky())
        return false;
    MDKServer* server = MDKServer::sharedServerIfAny();
    const Value me = server && server->loggedInPerson() ? server->loggedInPerson()->oid() : Value();
    return VSOidsEqual(personOid(), me);
}

void parseFullEmailStringIntoNameAndEmail(std::string_view text, std::string* name, std::string* email)
{
    const size_t open = text.find('<');
    if (open == std::string_view::npos)
        return;
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos)
        return;
    if (open > 0 && name)
        *name = std::string(text.substr(0, open));
    if (close > open + 1 && email)
        *email = std::string(text.substr(open + 1, close - open - 1));
}

} // namespace zk
