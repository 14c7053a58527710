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
    // Fills an empty document from the file wrapper read from the path.
    bool readFromFileWrapper(const VFFileWrapper& fileWrapper, const std::string& ofType, Error* error);

    ZKProject* project() const { return project_.get(); }

    // ZKDocumentProtocol
    std::optional<std::filesystem::path> savingToURL() const override { return savingToURL_; }
    std::optional<std::filesystem::path> fileURL() const override { return fileURL_; }
    UndoManager* undoManager() const override;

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
    // What a save writes to the target: the exporter's package, or the
    // single-file form of the plan already there.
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
};

} // namespace zk
