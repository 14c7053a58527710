#include "App/ZKHTMLTemplatesController.h"

#include "App/ZKApplicationResources.h"
#include "App/ZKDocumentTypes.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <system_error>

namespace zk {

namespace fs = std::filesystem;

const char* const HTMLTemplateBookmarksKey = "HTMLTemplateBookmarks";

namespace {

// Whether `path` lies inside `folder` (both made absolute, links resolved
// where they exist).
bool isInside(const fs::path& path, const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code code;
    fs::path inner = fs::weakly_canonical(path, code);
    fs::path outer = fs::weakly_canonical(folder, code);
    auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

fs::path factoryFolder()
{
    fs::path resources = applicationResourcesFolder();
    return resources.empty() ? fs::path() : resources / "HTMLTemplates";
}

// The remembered folders: paths of the folders the user added.
std::vector<std::string> storedBookmarks()
{
    std::vector<std::string> bookmarks;
    Value stored = UserDefaults::standardUserDefaults().objectForKey(HTMLTemplateBookmarksKey);
    if (stored.isArray())
        for (const Value& bookmark : stored.arrayValue())
            if (bookmark.isString())
                bookmarks.push_back(bookmark.stringValue());
    return bookmarks;
}

void storeBookmarks(const std::vector<std::string>& bookmarks)
{
    ValueArray array;
    for (const std::string& bookmark : bookmarks)
        array.emplace_back(bookmark);
    UserDefaults::standardUserDefaults().setObject(Value(std::move(array)), HTMLTemplateBookmarksKey);
}

// The folder's entries, sorted by name so that the list is the same on
// every run; a folder that cannot be listed is logged and adds nothing.
std::vector<fs::path> folderEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code code;
    fs::directory_iterator it(folder, code);
    if (code) {
        logWarning("Error locating html templates at " + folder.string() + "\n" + code.message());
        return entries;
    }
    for (const fs::directory_entry& entry : it)
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

ZKHTMLTemplatesController& ZKHTMLTemplatesController::sharedController()
{
    static ZKHTMLTemplatesController shared;
    return shared;
}

std::string ZKHTMLTemplatesController::localizedDefaultTemplateName()
{
    return "Standard";
}

bool ZKHTMLTemplatesController::templateURLisValid(const fs::path& url)
{
    std::error_code code;
    return !url.empty() && fs::is_directory(url, code) && fs::is_regular_file(url / "index.html", code);
}

bool ZKHTMLTemplatesController::isURLInSandbox(const fs::path& url)
{
    return isInside(url, userDataFolder());
}

bool ZKHTMLTemplatesController::isFactoryTemplate(const fs::path& url)
{
    return isInside(url, factoryFolder());
}

const std::vector<fs::path>& ZKHTMLTemplatesController::htmlTemplates()
{
    if (templates_)
        return *templates_;
    std::vector<fs::path> templates;
    std::vector<std::string> bookmarks = storedBookmarks();
    std::vector<std::string> kept;
    for (const std::string& bookmark : bookmarks) {
        std::error_code code;
        // A folder that no longer exists is forgotten; one that exists but
        // is no template stays remembered, unlisted.
        if (!fs::exists(bookmark, code))
            continue;
        kept.push_back(bookmark);
        if (templateURLisValid(bookmark))
            templates.emplace_back(bookmark);
    }
    if (kept.size() != bookmarks.size())
        storeBookmarks(kept);
    std::error_code code;
    if (fs::path support = userDataFolder() / "HTMLTemplates"; fs::is_directory(support, code))
        for (const fs::path& entry : folderEntries(support))
            if (templateURLisValid(entry))
                templates.push_back(entry);
    if (fs::path factory = factoryFolder(); !factory.empty())
        for (const fs::path& entry : folderEntries(factory))
            templates.push_back(entry);
    templates_ = std::move(templates);
    return *templates_;
}

std::optional<fs::path> ZKHTMLTemplatesController::defaultTemplateURL()
{
    return URLForTemplateWithName(localizedDefaultTemplateName());
}

std::optional<fs::path> ZKHTMLTemplatesController::URLForTemplateWithPath(const std::string& path)
{
    for (const fs::path& url : htmlTemplates())
        if (url.string() == path)
            return url;
    return std::nullopt;
}

std::optional<fs::path> ZKHTMLTemplatesController::URLForTemplateWithName(const std::string& name)
{
    for (const fs::path& url : htmlTemplates())
        if (url.stem().string() == name)
            return url;
    return std::nullopt;
}

bool ZKHTMLTemplatesController::addHTMLTemplateWithURL(const fs::path& url)
{
    if (!templateURLisValid(url))
        return false;
    std::error_code code;
    fs::path absolute = fs::absolute(url, code);
    if (code)
        absolute = url;
    std::vector<std::string> bookmarks = storedBookmarks();
    bookmarks.push_back(absolute.string());
    storeBookmarks(bookmarks);
    htmlTemplates();
    templates_->push_back(absolute);
    if (observer_)
        observer_(static_cast<long>(templates_->size() - 1));
    return true;
}

void ZKHTMLTemplatesController::removeBookmarkForURL(const fs::path& url)
{
    std::vector<std::string> bookmarks = storedBookmarks();
    std::error_code code;
    fs::path target = fs::weakly_canonical(url, code);
    for (auto it = bookmarks.begin(); it != bookmarks.end(); ++it) {
        if (fs::weakly_canonical(*it, code) == target) {
            bookmarks.erase(it);
            storeBookmarks(bookmarks);
            return;
        }
    }
}

void ZKHTMLTemplatesController::removeHTMLTemplateWithURL(const fs::path& url)
{
    removeBookmarkForURL(url);
    htmlTemplates();
    auto at = std::find(templates_->begin(), templates_->end(), url);
    if (at != templates_->end()) {
        long index = static_cast<long>(at - templates_->begin());
        templates_->erase(at);
        if (observer_)
            observer_(-index - 1);
    }
    if (isURLInSandbox(url)) {
        Error error;
        if (!moveToTrash(url, &error))
            logWarning(error.localizedDescription);
    }
}

bool ZKHTMLTemplatesController::copyTemplate(const fs::path& url, const fs::path& to, Error* error)
{
    std::error_code code;
    fs::file_status existing = fs::symlink_status(to, code);
    code.clear();
    if (fs::exists(existing))
        fs::remove_all(to, code);
    if (code)
        return fail(error, ZKErrorDomain, 0, "\"" + to.string() + "\" cannot be replaced: " + code.message());
    // Links inside the template are copied as links, never followed.
    fs::copy(url, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code)
        return fail(error, ZKErrorDomain, 0,
                    "The template \"" + url.filename().string() + "\" cannot be copied: " + code.message());
    return addHTMLTemplateWithURL(to) ||
           fail(error, ZKErrorDomain, 0, "\"" + to.string() + "\" is not an HTML template (it has no index.html).");
}

bool moveToTrash(const fs::path& path, Error* error)
{
    std::error_code code;
    fs::path trash = userDataFolder().parent_path() / "Trash";
    fs::create_directories(trash / "files", code);
    fs::create_directories(trash / "info", code);
    std::string name = path.filename().string();
    fs::path target = trash / "files" / name;
    for (int n = 2; fs::exists(target, code) || fs::exists(trash / "info" / (target.filename().string() + ".trashinfo"), code); ++n)
        target = trash / "files" / (name + "." + std::to_string(n));
    char stamp[32] = {};
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::ofstream info(trash / "info" / (target.filename().string() + ".trashinfo"));
    info << "[Trash Info]\nPath=" << fs::absolute(path, code).string() << "\nDeletionDate=" << stamp << "\n";
    info.close();
    fs::rename(path, target, code);
    if (code) {
        fs::remove(trash / "info" / (target.filename().string() + ".trashinfo"));
        return fail(error, ZKErrorDomain, 0, "\"" + path.string() + "\" cannot be moved to the trash: " + code.message());
    }
    return true;
}

} // namespace zk
