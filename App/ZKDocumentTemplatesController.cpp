#include "App/ZKDocumentTemplatesController.h"

#include "App/ZKApplicationResources.h"
#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKTemplateNames.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <system_error>

namespace zk {

namespace fs = std::filesystem;

const char* const NewDocumentTemplateKey = "NewDocumentTemplate";

namespace {

bool hasTemplateExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    return extension == std::string(".") + ZKZarvik2FileExtension ||
           extension == std::string(".") + ZKZarvikFileExtension;
}

bool byFileName(const fs::path& a, const fs::path& b)
{
    return a.filename().string() < b.filename().string();
}

fs::path expandTilde(const fs::path& path)
{
    std::string text = path.string();
    if (text == "~" || text.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        return fs::path(home) / text.substr(text.size() > 1 ? 2 : 1);
    }
    return path;
}

} // namespace

ZKDocumentTemplatesController& ZKDocumentTemplatesController::sharedController()
{
    static ZKDocumentTemplatesController& shared = [] () -> ZKDocumentTemplatesController& {
        // The menu shows the factory templates in the user's language.
        registerTemplateNames(userMessagesLanguage());
        static ZKDocumentTemplatesController controller;
        return controller;
    }();
    return shared;
}

fs::path ZKDocumentTemplatesController::writableTemplatesFolder()
{
    return userDataFolder() / "Templates";
}

std::vector<fs::path> ZKDocumentTemplatesController::templateSearchPaths() const
{
    std::vector<fs::path> paths = {writableTemplatesFolder()};
    if (fs::path resources = applicationResourcesFolder(); !resources.empty())
        paths.push_back(resources / "Templates");
    return paths;
}

void ZKDocumentTemplatesController::addDocumentsFromDirectory(const fs::path& folder, std::vector<fs::path>& toArray)
{
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    if (code)
        return;
    for (const fs::directory_entry& entry : entries)
        if (hasTemplateExtension(entry.path()))
            toArray.push_back(entry.path());
}

const std::vector<fs::path>& ZKDocumentTemplatesController::templateArray()
{
    if (templateArray_)
        return *templateArray_;
    std::vector<fs::path> templates;
    for (const fs::path& searchPath : templateSearchPaths()) {
        std::error_code code;
        fs::path path = expandTilde(searchPath);
        if (path.empty())
            continue;
        // A link to a template or a template folder counts as what it
        // points to.
        fs::path resolved = fs::canonical(path, code);
        if (code)
            continue;
        if (hasTemplateExtension(resolved)) {
            if (fs::exists(resolved, code))
                templates.push_back(resolved);
        } else {
            addDocumentsFromDirectory(resolved, templates);
        }
    }
    std::stable_sort(templates.begin(), templates.end(), byFileName);
    templateArray_ = std::move(templates);
    return *templateArray_;
}

void ZKDocumentTemplatesController::insertSortedTemplateURL(const fs::path& url)
{
    if (!templateArray_)
        return;
    auto at = std::lower_bound(templateArray_->begin(), templateArray_->end(), url, byFileName);
    size_t index = static_cast<size_t>(at - templateArray_->begin());
    templateArray_->insert(at, url);
    if (observer_)
        observer_(index);
}

fs::path ZKDocumentTemplatesController::factoryTemplateWithName(const std::string& name) const
{
    return applicationResourcesFolder() / "Templates" / (name + "." + ZKZarvik2FileExtension);
}

bool ZKDocumentTemplatesController::isFactoryTemplate(const fs::path& url) const
{
    fs::path resources = applicationResourcesFolder();
    if (resources.empty())
        return false;
    std::error_code code;
    fs::path folder = fs::weakly_canonical(resources / "Templates", code);
    fs::path path = fs::weakly_canonical(url, code);
    auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

fs::path ZKDocumentTemplatesController::defaultTemplate()
{
    if (currentTemplate_)
        return *currentTemplate_;
    std::string preferred = UserDefaults::standardUserDefaults().stringForKey(NewDocumentTemplateKey);
    if (!preferred.empty()) {
        for (const fs::path& url : templateArray())
            if (url.string() == preferred)
                return url;
    }
    return factoryTemplateWithName("Empty Plan");
}

std::string ZKDocumentTemplatesController::menuTitleForTemplateAtIndex(size_t index)
{
    const std::vector<fs::path>& templates = templateArray();
    if (index >= templates.size())
        return {};
    std::string title = templates[index].stem().string();
    if (!isFactoryTemplate(templates[index]))
        return title;
    return localizedString(title, ZKTemplateNamesTable) + localizedString(" \u2014 Built in", "Localizable");
}

fs::path ZKDocumentTemplatesController::templateURLForFilename(const std::string& filename)
{
    std::string name = filename;
    if (fs::path(name).extension() != std::string(".") + ZKZarvik2FileExtension)
        name += std::string(".") + ZKZarvik2FileExtension;
    return writableTemplatesFolder() / name;
}

std::optional<fs::path> ZKDocumentTemplatesController::saveDocumentAsTemplate(ZKDocument& document,
                                                                             const std::string& filename, Error* error)
{
    // The name becomes one file in the template folder, never a path.
    if (filename.empty() || filename == "." || filename == ".." || filename.find('/') != std::string::npos) {
        fail(error, ZKErrorDomain, 0, "\"" + filename + "\" cannot be the name of a template.");
        return std::nullopt;
    }
    fs::path url = templateURLForFilename(filename);
    std::error_code code;
    fs::create_directories(url.parent_path(), code);
    if (code) {
        fail(error, ZKErrorDomain, 0, "The template folder " + url.parent_path().string() +
                                          " cannot be made: " + code.message());
        return std::nullopt;
    }
    bool existed = fs::exists(url, code);
    if (!document.writeToPath(url, ZKZarvik2DocumentType, error))
        return std::nullopt;
    if (!existed)
        insertSortedTemplateURL(url);
    return url;
}

} // namespace zk
