#pragma once
// Knows where plan templates live, lists them and chooses the one a new plan
// starts from. A template is an ordinary plan file ("zklx" or "zarvik") in a
// template folder: the user's folder "Templates" in the program's data
// folder first, then the factory templates the program carries.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct Error;
class ZKDocument;

class ZKDocumentTemplatesController {
public:
    static ZKDocumentTemplatesController& sharedController();

    // The template folders, the user's first, the factory folder last.
    std::vector<std::filesystem::path> templateSearchPaths() const;
    // The folder new templates are written to (made when missing).
    static std::filesystem::path writableTemplatesFolder();
    // Every template, sorted by file name (case-sensitive); built on the
    // first call, then only added to.
    const std::vector<std::filesystem::path>& templateArray();
    // Appends every entry of the folder with a template extension (hidden
    // ones too, no recursion); a folder that cannot be listed adds nothing.
    static void addDocumentsFromDirectory(const std::filesystem::path& folder,
                                          std::vector<std::filesystem::path>& toArray);
    // Puts a new template at its sorted place and tells the observer; does
    // nothing before the list is built (it is then found on disk).
    void insertSortedTemplateURL(const std::filesystem::path& url);
    // Told the index of each insertion.
    void setTemplateArrayObserver(std::function<void(size_t)> observer) { observer_ = std::move(observer); }

    // The factory template of that name: "Templates/<name>.zklx" in the
    // program's resource folder (answered whether or not the file exists).
    std::filesystem::path factoryTemplateWithName(const std::string& name) const;
    bool isFactoryTemplate(const std::filesystem::path& url) const;

    // The template a new untitled plan starts from: the current template
    // when one is set, else the listed template the user default
    // "NewDocumentTemplate" names, else the factory "Empty Plan".
    std::filesystem::path defaultTemplate();
    const std::optional<std::filesystem::path>& currentTemplate() const { return currentTemplate_; }
    void setCurrentTemplate(std::optional<std::filesystem::path> url) { currentTemplate_ = std::move(url); }

    // What the template menu shows: the file name without extension; for a
    // factory template, that name in the user's language (the string table
    // "TemplateNames") followed by " — Built in".
    size_t numberOfItemsInMenu() { return templateArray().size(); }
    std::string menuTitleForTemplateAtIndex(size_t index);

    // Where a template typed as `filename` is written: the writable folder
    // joined with the name, ".zklx" appended unless it ends so already.
    static std::filesystem::path templateURLForFilename(const std::string& filename);
    // Saves the document as the template `filename` (replacing one of that
    // name), adds it to the list and answers its path; none on failure.
    std::optional<std::filesystem::path> saveDocumentAsTemplate(ZKDocument& document, const std::string& filename,
                                                               Error* error);

    // Forgets the list, so that the next request lists the folders again.
    void resetTemplateArray() { templateArray_.reset(); }

private:
    std::optional<std::vector<std::filesystem::path>> templateArray_;
    std::optional<std::filesystem::path> currentTemplate_;
    std::function<void(size_t)> observer_;
};

// The user default naming the template new plans start from.
extern const char* const NewDocumentTemplateKey;

} // namespace zk
