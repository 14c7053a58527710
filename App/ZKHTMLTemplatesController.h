#pragma once
// Keeps the list of HTML report templates: folders holding an "index.html"
// page with its style sheets and images. The list holds, in order, the
// folders the user added (remembered in the user default
// "HTMLTemplateBookmarks"), the templates in the user's folder
// "HTMLTemplates" of the program's data folder, and the built-in templates
// the program carries.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct Error;

class ZKHTMLTemplatesController {
public:
    static ZKHTMLTemplatesController& sharedController();

    // "Standard", the template reports use by default.
    static std::string localizedDefaultTemplateName();

    // The list, built on the first call, then changed only by adding and
    // removing.
    const std::vector<std::filesystem::path>& htmlTemplates();
    std::optional<std::filesystem::path> defaultTemplateURL();
    // The first template at exactly that path.
    std::optional<std::filesystem::path> URLForTemplateWithPath(const std::string& path);
    // The first template whose folder name (without extension) is the name.
    std::optional<std::filesystem::path> URLForTemplateWithName(const std::string& name);

    // An existing folder that holds "index.html".
    static bool templateURLisValid(const std::filesystem::path& url);
    // A template in the user's own data folder ("migrated").
    static bool isURLInSandbox(const std::filesystem::path& url);
    // A template the program carries.
    static bool isFactoryTemplate(const std::filesystem::path& url);

    // Remembers and lists a folder the user chose; false (and no change)
    // for a folder that is not a valid template.
    bool addHTMLTemplateWithURL(const std::filesystem::path& url);
    // Unlists a template and forgets it; a template in the user's data
    // folder is moved to the trash as well.
    void removeHTMLTemplateWithURL(const std::filesystem::path& url);
    // Forgets the remembered folder at that path.
    static void removeBookmarkForURL(const std::filesystem::path& url);
    // Copies the template folder to `to` (replacing what is there) and adds
    // the copy to the list.
    bool copyTemplate(const std::filesystem::path& url, const std::filesystem::path& to, Error* error);

    // Told of each insertion (index) and removal (index, negated minus one).
    void setObserver(std::function<void(long)> observer) { observer_ = std::move(observer); }
    // Forgets the list, so that the next request builds it again.
    void resetHTMLTemplates() { templates_.reset(); }

private:
    std::optional<std::vector<std::filesystem::path>> templates_;
    std::function<void(long)> observer_;
};

// The user default holding the folders the user added.
extern const char* const HTMLTemplateBookmarksKey;

// Moves the file or folder into the user's trash (the freedesktop.org
// trash under the data folder); false with the reason when it cannot.
bool moveToTrash(const std::filesystem::path& path, Error* error);

} // namespace zk
