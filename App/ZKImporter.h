#pragma once
// The base of every reader of a file format into a new plan, and the
// registry that maps a file type name to the reader that handles it.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zk {

class ZKDocument;
class ZKScenario;

class ZKImporter : public Object {
public:
    using Factory = std::function<Ref<ZKImporter>()>;

    static void registerImporterClass(Factory factory, const std::string& forTypeName);
    // A new importer for the type, or null. The first call fills the
    // registry, once even when two threads ask first.
    static Ref<ZKImporter> importerForFileType(const std::string& typeName);

    ZKImporter() = default;
    ~ZKImporter() override = default;

    // Whether the document first loads the factory template and then
    // imports into it.
    virtual bool shouldLoadDefaultTemplate() const { return true; }
    // Asks the user for the import's options; false cancels.
    virtual bool displayUIForFileWrapper(const VFFileWrapper&, const std::string& ofType, Error*) { return true; }
    virtual bool loadIntoScenario(ZKScenario&, const std::optional<Data>& fromData, Error*) { return false; }
    // The generic import: one new scenario filled from the file's data.
    virtual bool loadIntoDocument(ZKDocument& document, const VFFileWrapper& fromFileWrapper, Error* error);
    virtual bool loadIntoScenario(ZKScenario& scenario, const std::optional<Data>& fromData, ZKDocument& withDocument,
                                  Error* error);

    // Removes every scenario of the document's project and adds a new,
    // loading one.
    Ref<ZKScenario> createSingleDefaultScenarioForDocument(ZKDocument& document, const VFFileWrapper& fromFileWrapper);
    // The wrapper's bytes when it is a regular file, else none.
    std::optional<Data> loadDataFromFileWrapper(const VFFileWrapper& fileWrapper, ZKDocument& forDocument);
    void postprocessLoadedScenario(ZKScenario& scenario, ZKDocument& inDocument);

    // Reads the file or package at the path into a new document of the
    // native type; null with the failing step's error. Importers that
    // convert the file elsewhere first make the document their own way.
    virtual Ref<ZKDocument> documentFromLocation(const std::filesystem::path& url, const std::string& ofType, Error* error);
};

} // namespace zk
