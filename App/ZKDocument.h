#pragma once
// The plan document without its windows: it owns the project and the undo
// manager, knows its file, type and format version, keeps what a read file
// carried that the model does not hold (the tablet view state, the saved
// window states, carried-over files) and reads and writes itself through the
// importer and exporter registries. The application's window layer sits on
// top of it; the command-line program and the tests use it as it is.

#include "App/ZKDocumentTypes.h"
#include "App/ZKImporter.h"
#include "App/ZKWindowController.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class UndoManager;
class VFFileWrapper;
class ZKExporter;
class VFXMLElement;
class ZKProject;
class ZKScenario;

// Posted with the document as object before the document is written and
// before it publishes on save.
extern const std::string ZKDocumentWillSaveNotificationName;

// The type name of the full web report (a folder of pages).
extern const char* const ZKWebPage;

// What a person answers while a plan is saved; the window layer asks in
// alerts. Each answer comes through its callback, at once or later.
class ZKDocumentSaveDelegate {
public:
    virtual ~ZKDocumentSaveDelegate() = default;
    // Publishing before a save failed: true saves without publishing, false
    // cancels the save.
    virtual void askToSaveWithoutPublishing(const std::string& message, const std::string& informativeText,
                                            std::function<void(bool)> answer) = 0;
    // Save As of a plan with publishing actions, which the new file does not
    // take over: true goes on, false cancels.
    virtual void askToSaveAsWithoutPublishingActions(const std::string& message, const std::string& informativeText,
                                                     std::function<void(bool)> answer) = 0;
    // A web report is about to replace a folder that does not look like
    // one: true moves the folder to the trash and goes on, false cancels.
    virtual void askToReplaceFolder(const std::string& message, const std::string& informativeText,
                                    std::function<void(bool)> answer) = 0;
};

class ZKDocument : public Object, public ZKDocumentProtocol {
public:
    // An empty plan: a project with its actual scenario.
    ZKDocument();
    // A document whose project has no scenario yet, for a reader to fill.
    struct Unfilled {};
    explicit ZKDocument(Unfilled);
    ~ZKDocument() override;

    // Opens the plan file or package at the path, of the type its extension
    // names ("zklx" the native package, as a folder or a zip file; "zarvik"
    // the legacy property-list plan, which the document reads itself).
    static Ref<ZKDocument> openDocument(const std::filesystem::path& path, Error* error);

    // Writes the document to the path as the type, in one step: the old file
    // stays until the new one is complete. A failed write answers false with
    // the reason and leaves the document's file as it was.
    bool writeToPath(const std::filesystem::path& path, const std::string& ofType, Error* error);
    // The kinds of save, as the save chain numbers them.
    enum class SaveOperation { Save = 0, SaveAs = 1, Export = 2, AutosaveElsewhere = 3, AutosaveInPlace = 4 };
    // A save of the kind: Save and Save As write the document's own file
    // (Save As of a titled plan makes a new plan: new scenario identities,
    // no publishing actions, no title); Export and an autosave elsewhere
    // write a copy and leave the document's file as it is. The first save
    // of a native plan records its file's identifier and writes it again,
    // so that the file holds it. A failed save keeps the old file. While
    // the plan is still being read, an autosave writes nothing and answers
    // true (it comes again); any other save is refused.
    bool saveToURL(const std::filesystem::path& path, const std::string& ofType, SaveOperation operation,
                   Error* error);
    // Told when a save ends: saved, or not saved with the reason; a save
    // the person cancelled is not saved and has no error.
    using SaveCompletion = std::function<void(bool saved, const Error& error)>;
    // The Save action. When the plan publishes on save and has an active
    // publishing action, it publishes first (not for an autosave, unless
    // the user default "PublishOnAutosave" is on) and saves when that ends.
    // A publish that fails is put to the save delegate, which may cancel
    // the save; without a delegate the plan is saved all the same.
    void saveDocument(SaveCompletion completion);
    // The interactive step of a save: Save As of a titled plan with
    // publishing actions is put to the save delegate first (without one it
    // goes on), and so is a full web report that would replace a folder not
    // holding one (without a delegate that is refused); then the save runs.
    void saveToURL(const std::filesystem::path& path, const std::string& ofType, SaveOperation operation,
                   SaveCompletion completion);
    ZKDocumentSaveDelegate* saveDelegate() const { return saveDelegate_; }
    void setSaveDelegate(ZKDocumentSaveDelegate* delegate) { saveDelegate_ = delegate; }
    // Whether the plan is still being read (from its file or a template),
    // during which it cannot be saved.
    bool isLoading() const;
    // The types a save of the kind may write: the native package only for
    // Save and Save As, every registered type for the others.
    static std::vector<std::string> writableTypesForSaveOperation(SaveOperation operation);
    // A copy of the document, untitled, with new scenario identities.
    Ref<ZKDocument> duplicate(Error* error);

    // Fills an empty document from the file wrapper read from the path.
    // An import (every reader but the native one) first loads the factory
    // template "Empty Plan" and leaves the document untitled.
    bool readFromFileWrapper(const VFFileWrapper& fileWrapper, const std::string& ofType, Error* error);
    // Reads the template at the path into the document as the start of a
    // new plan: the plan gets no title (it takes the document's name), its
    // scenarios new identities and, when it has none, the locale's
    // currency; an actual scenario with fixed dates starts today.
    bool loadFromTemplate(const std::filesystem::path& templatePath, Error* error);

    ZKProject* project() const { return project_.get(); }

    // The name the document shows: the project's title for a document
    // without a file, else the file's name.
    std::string displayName() const;
    // The display name without the file's extension.
    std::string displayNameSansFilenameExtension() const;
    // The project's title, else the display name without extension.
    std::string projectTitle() const;

    // ZKDocumentProtocol
    std::optional<std::filesystem::path> savingToURL() const override { return savingToURL_; }
    std::optional<std::filesystem::path> fileURL() const override { return fileURL_; }
    UndoManager* undoManager() const override;
    // The style attributes a plan's styles carry: the style system's own,
    // then the Gantt bar and chart colours.
    std::vector<Ref<VSStyleAttribute>> styleAttributes() const override;

    void setFileURL(std::optional<std::filesystem::path> url) { fileURL_ = std::move(url); }
    const std::string& fileType() const { return fileType_; }
    void setFileType(std::string type) { fileType_ = std::move(type); }
    int32_t fileFormatVersion() const { return fileFormatVersion_; }
    void setFileFormatVersion(int32_t version) { fileFormatVersion_ = version; }
    // The tablet view state read from a package, written back unchanged.
    const Ref<VFXMLElement>& iosViewState() const { return iosViewState_; }
    void setIosViewState(Ref<VFXMLElement> state);
    ValueDictionary& exportSettings() { return exportSettings_; }
    const ValueDictionary& exportSettings() const { return exportSettings_; }
    void setExportSettings(ValueDictionary settings) { exportSettings_ = std::move(settings); }

    bool isLoadingFromTemplate() const { return isLoadingFromTemplate_; }
    void setIsLoadingFromTemplate(bool on) { isLoadingFromTemplate_ = on; }
    bool isImportingToGibberize() const { return isImportingToGibberize_; }
    void setIsImportingToGibberize(bool on) { isImportingToGibberize_ = on; }

    // The document's windows, front first.
    const std::vector<Ref<ZKWindowController>>& windowControllers() const { return windowControllers_; }
    std::vector<Ref<ZKWindowController>> orderedWindowControllers() const { return windowControllers_; }
    // Adds a window, in front of the others, and loads it (it applies the
    // state it was given).
    void addWindowController(const Ref<ZKWindowController>& windowController);
    // The front window; a document without windows makes one (it edits the
    // actual scenario), so that writers always have a window to ask.
    Ref<ZKWindowController> frontWindowController();

    // Whether there are changes not yet saved.
    bool isDocumentEdited() const { return changeCount_ != 0; }
    void updateChangeCountDone() { ++changeCount_; }
    void updateChangeCountCleared() { changeCount_ = 0; }

    // Files of the package that the model does not read but that a save
    // carries over: those the user default "BaggageFilenames" names, and
    // every member the reader did not take (a user's notes, images), so that
    // saving a package writes back all it held.
    void addBaggageToWrapper(VFFileWrapper& wrapper) const;
    void keepBaggageFromWrapper(const VFFileWrapper& wrapper);
    // The names of the package members the reader took; set by the reader
    // of a folder package before the document keeps its baggage.
    void setReadMemberNames(std::set<std::string> names) { readMemberNames_ = std::move(names); }

    // The bytes of a change log that could not be read when the plan was
    // opened. A save writes them back as they were rather than replacing the
    // history by a new, empty log.
    const std::optional<Data>& unreadChangeLog() const { return unreadChangeLog_; }
    void setUnreadChangeLog(std::optional<Data> bytes) { unreadChangeLog_ = std::move(bytes); }

    // The importer reading into the document, kept while it reads.
    const Ref<ZKImporter>& importer() const { return importer_; }
    void setImporter(Ref<ZKImporter> importer) { importer_ = std::move(importer); }

private:
    // Writes the document to the path without making it the document's
    // file (exports and copies).
    bool writeCopyToPath(const std::filesystem::path& path, const std::string& ofType, Error* error);
    // What a save writes to the target: the exporter's package, or the
    // single-file form of the plan already there.
    // The Save without publishing: the document's own file, as its type.
    void saveInPlace(const SaveCompletion& completion);
    // Publishes, then saves (or not, as the delegate answers).
    void publishThenSave(SaveCompletion completion);
    // Checks the folder a full web report would replace, then saves.
    void exportWebReport(const std::filesystem::path& path, const std::string& ofType, SaveCompletion completion);
    Ref<VFFileWrapper> wrapperForSave(ZKExporter& exporter, ZKWindowController& window,
                                      const std::filesystem::path& target, const std::string& ofType, Error* error);

    Ref<UndoManager> undo_;
    Ref<ZKProject> project_;
    std::optional<std::filesystem::path> fileURL_;
    std::optional<std::filesystem::path> savingToURL_;
    std::string fileType_;
    int32_t fileFormatVersion_ = 0;
    Ref<VFXMLElement> iosViewState_;
    ValueDictionary exportSettings_;
    bool isLoadingFromTemplate_ = false;
    bool isImportingToGibberize_ = false;
    std::vector<Ref<ZKWindowController>> windowControllers_;
    long changeCount_ = 0;
    std::vector<std::pair<std::string, Ref<VFFileWrapper>>> baggage_;
    std::optional<std::set<std::string>> readMemberNames_;
    std::optional<Data> unreadChangeLog_;
    Ref<ZKImporter> importer_;
    ZKDocumentSaveDelegate* saveDelegate_ = nullptr;
};

} // namespace zk
