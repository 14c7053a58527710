#include "Model/Scheduling/ZKIssue.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace zk {

namespace {

// Pages are small; anything larger is not one of ours.
constexpr std::uintmax_t maximumPageSize = 1 << 20;

std::mutex& directoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& directoryOverride()
{
    static std::string directory;
    return directory;
}

std::string defaultDirectory()
{
    return (std::filesystem::path(ZK_MODEL_RESOURCE_DIR) / "ViolationsInfo").string();
}

std::string fileURLForDirectory(const std::string& directory)
{
    std::string url = "file://" + directory;
    if (url.back() != '/')
        url += '/';
    return url;
}

// The page's text, or none with the reason in `why`.
std::optional<std::string> readPage(const std::filesystem::path& path, std::string& why)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        why = error.message();
        return std::nullopt;
    }
    if (size > maximumPageSize) {
        why = "file too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with)
{
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

// The page named `file` (without extension) from the pages' folder.
std::string loadPage(const std::string& file, std::string* baseURL)
{
    const std::string directory = ZKIssue::violationsInfoDirectory();
    if (baseURL)
        *baseURL = fileURLForDirectory(directory);
    const std::filesystem::path path = std::filesystem::path(directory) / (file + ".html");
    std::string why;
    std::optional<std::string> text = readPage(path, why);
    if (!text) {
        logError(ZKIssue::fillTemplate("Unable to load violations HTML from %@: %@", {path.string(), why}));
        return "<h1>HTML Missing</h1>";
    }
    return replaceAll(std::move(*text), "css.css", "css-Mac.css");
}

} // namespace

ZKIssue::ZKIssue(ZKTask& task)
    : nonretainedTask_(&task)
{
}

ZKIssue::~ZKIssue() = default;

Ref<ZKTask> ZKIssue::task() const
{
    return nonretainedTask_.lock();
}

int32_t ZKIssue::type() const
{
    ZK_NOT_REACHED("issue class without a type");
    return 2;
}

std::string ZKIssue::issueKind() const
{
    ZK_NOT_REACHED("issue class without a kind");
    return "Generic";
}

std::string ZKIssue::shortDescription() const
{
    ZK_NOT_REACHED("issue class without a description");
    return "Generic Issue - this should never be seen";
}

std::optional<std::string> ZKIssue::longDescriptionHTMLFile() const
{
    ZK_NOT_REACHED("issue class without a page");
    return std::nullopt;
}

std::string ZKIssue::resultHTMLStringForRawHTMLString(const std::string& raw) const
{
    return raw;
}

void ZKIssue::performAction(std::string_view action)
{
    ZK_NOT_REACHED(std::string("issue action not handled: ") + std::string(action));
}

bool ZKIssue::shouldBeRegisteredForUndo() const
{
    return false;
}

std::string ZKIssue::longDescriptionHTMLAndBaseURL(std::string* baseURL) const
{
    const std::optional<std::string> file = longDescriptionHTMLFile();
    const std::string raw = loadPage(file.value_or(std::string()), baseURL);
    return resultHTMLStringForRawHTMLString(raw);
}

std::string ZKIssue::noViolationsHTMLAndBaseURL(std::string* baseURL)
{
    return loadPage("Blank", baseURL);
}

int ZKIssue::compareByType(const ZKIssue& other) const
{
    const int32_t a = type();
    const int32_t b = other.type();
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string ZKIssue::stringForDate(const Ref<ZKDateTime>& date) const
{
    Ref<ZKTask> owner = task();
    Ref<ZKScenario> scenario = owner ? owner->scenario() : nullptr;
    return stringForDate(date, scenario.get());
}

std::string ZKIssue::stringForDate(const Ref<ZKDateTime>& date, const ZKScenario* inScenario)
{
    if (!date)
        return {};
    char time[16];
    std::snprintf(time, sizeof time, "%02lld:%02lld", static_cast<long long>(date->hour()),
                  static_cast<long long>(date->minute()));
    if (inScenario && inScenario->hasGenericDates()) {
        // Working-day offsets from the plan's generic start.
        char day[32];
        std::snprintf(day, sizeof day, "T%+lldd ", static_cast<long long>(date->dayNumber()));
        return std::string(day) + time;
    }
    static const DateFormatter formatter("yyyy-MM-dd HH:mm");
    return formatter.stringFromDate(date->nsDate());
}

std::string ZKIssue::violationsInfoDirectory()
{
    std::lock_guard lock(directoryMutex());
    return directoryOverride().empty() ? defaultDirectory() : directoryOverride();
}

void ZKIssue::setViolationsInfoDirectory(std::string directory)
{
    std::lock_guard lock(directoryMutex());
    directoryOverride() = std::move(directory);
}

std::string ZKIssue::escapeHTML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ZKIssue::fillTemplate(std::string_view format, const std::vector<std::string>& arguments)
{
    std::string out;
    out.reserve(format.size());
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            ++i;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // "%N$@" or "%N$d": a position of at most four digits.
        size_t j = i + 1;
        size_t position = 0;
        while (j < format.size() && j - i <= 4 && format[j] >= '0' && format[j] <= '9')
            position = position * 10 + size_t(format[j++] - '0');
        size_t index = 0;
        size_t end = 0;
        if (j > i + 1 && j + 1 < format.size() && format[j] == '$' && (format[j + 1] == '@' || format[j + 1] == 'd')) {
            index = position;  // from 1; 0 is no argument
            end = j + 2;
        } else if (format[i + 1] == '@' || format[i + 1] == 'd') {
            index = ++next;
            end = i + 2;
        }
        if (end && index >= 1 && index <= arguments.size()) {
            out += arguments[index - 1];
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string ZKIssue::localized(std::string_view text)
{
    return localizedString(text, "ZarvikModel");
}

UndoManager* ZKIssue::taskUndoManager() const
{
    Ref<ZKTask> owner = task();
    return owner ? owner->undoManager() : nullptr;
}

std::string ZKIssue::escapedTaskTitle() const
{
    Ref<ZKTask> owner = task();
    return owner ? escapeHTML(owner->title()) : std::string();
}

} // namespace zk
